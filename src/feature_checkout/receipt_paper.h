#pragma once
// Receipts and kitchen chits drawn on screen as paper before they print: a white card whatever the
// theme, at most 360 wide. The receipt is drawn from its record (the core renders the printer's bytes
// apart); the chit from the lines the core returned with it.

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/printing.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroClippedText;

// The card every paper is drawn on: white, a grey 1-wide border, radius 10.
class PaperCard : public QWidget {
 public:
  static constexpr int kMaxWidth = 360;
  static constexpr int kPadding = 18;
  explicit PaperCard(QWidget* parent = nullptr);
  // As wide as it may be: a narrower sheet narrows it, never the other way.
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The logo of a receipt: only a local file, every opaque pixel in ink, fitted into `box`. A path with
// a URL scheme, a missing or unreadable file give none (nothing is fetched).
std::optional<QImage> receiptLogo(const std::optional<QString>& path, QSize box);

// One receipt on paper, block by block: head (voided banner, logo), store, order number, delivery,
// the lines, the order note, the money rows, the foot, and the product stub when the device prints it.
// Rows that are looked up carry their key as object name ("receipt-deal-" + name, "receipt-staff-comp",
// "receipt-combo-" + name).
class ReceiptPaper : public PaperCard {
 public:
  ReceiptPaper(ReceiptView receipt, QString storeName, QString currency, std::optional<QString> logoPath,
               QWidget* parent = nullptr);
  // What the paper shows, top to bottom: one text per block row (a money row is "label | value").
  QStringList texts() const;
  bool showsLogo() const { return logo_ != nullptr; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build();

  WidgetRef ref_;
  ReceiptView receipt_;
  QString storeName_;
  QString currency_;
  std::optional<QString> logoPath_;
  QWidget* logo_ = nullptr;
  bool built_ = false;
};

// The chit's printed lines on the paper: one line each, cut at the card's edge, centred or at the
// start, heavy or regular, heading or small size.
class KitchenChitPaper : public PaperCard {
 public:
  explicit KitchenChitPaper(QList<ChitLineView> lines, QWidget* parent = nullptr);
  const QList<KavroClippedText*>& lineViews() const { return views_; }

 private:
  QList<KavroClippedText*> views_;
};

}  // namespace kavro
