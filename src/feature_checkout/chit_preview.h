#pragma once
// The kitchen chits on screen before they print: the chit's lines on a paper card, in the shared
// preview frame with a print and a done button. Each sheet has a small holder whose only state is
// whether a print is in flight; after a chit printed, the kitchen notes it carried are cleared in the
// core's cart. Results that arrive after the sheet closed change nothing but still show their toast.

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/generated/api/printing.h"
#include "state/provider.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroBridge;
class KavroButton;
class KavroClippedText;
class PrinterService;
enum class PrintState;

struct ChitPreviewState {
  bool printing = false;
  bool operator==(const ChitPreviewState&) const = default;
};

// What both chit holders share: one print at a time, then, once printed, the notes it carried cleared
// in the core; a clearing that fails leaves them there and goes to the connectivity service.
class ChitPrintHolder : public Notifier<ChitPreviewState> {
 public:
  ChitPreviewState build(Ref&) override { return {}; }

 protected:
  using Print = std::function<QCoro::Task<PrintState>(std::shared_ptr<KavroBridge>, std::shared_ptr<PrinterService>)>;
  using Clear = std::function<QCoro::Task<>(std::shared_ptr<KavroBridge>)>;
  QCoro::Task<> run(Print print, Clear clear);
};

// One line's chit: printed to its own kitchen printer (or the active one), then the line's note cleared.
class ChitPreviewNotifier : public ChitPrintHolder {
 public:
  QCoro::Task<> print(CartLineChit chit, QString lineId, std::optional<QString> cartId);
};
extern NotifierProvider<ChitPreviewNotifier> chitPreviewProvider;

// The whole cart's chit: printed to the active printer, then every kitchen note of the cart cleared.
class CartChitPreviewNotifier : public ChitPrintHolder {
 public:
  QCoro::Task<> print(CartKitchenChit chit, std::optional<QString> cartId);
};
extern NotifierProvider<CartChitPreviewNotifier> cartChitPreviewProvider;

// The chit's printed lines on a white card (whatever the theme) at most 360 wide: one line each, cut
// at the card's edge, centred or at the start, heavy or regular, heading or small size.
class KitchenChitPaper : public QWidget {
 public:
  static constexpr int kMaxWidth = 360;
  explicit KitchenChitPaper(QList<ChitLineView> lines, QWidget* parent = nullptr);
  const QList<KavroClippedText*>& lineViews() const { return views_; }
  // As wide as it may be: a narrower sheet narrows it, and its lines are cut, never the other way.
  QSize sizeHint() const override;

 private:
  QList<KavroClippedText*> views_;
};

// The frame every print preview shares: the title and a close control, the paper scrolling in the
// middle, and the print and done buttons at the foot. Both the close control and done close the sheet.
class PrintPreviewFrame : public QWidget {
 public:
  PrintPreviewFrame(const QString& title, const QString& printLabel, std::function<void()> onPrint,
                    QWidget* paper, QWidget* parent = nullptr);
  void setTexts(const QString& title, const QString& printLabel, const QString& doneLabel);
  void setPrinting(bool printing);
  KavroButton* printButton() const { return print_; }
  KavroButton* doneButton() const { return done_; }
  QWidget* closeControl() const { return close_; }

 private:
  KavroClippedText* title_;
  KavroButton* print_;
  KavroButton* done_;
  QWidget* close_;
};

// A chit's sheet: the frame with the chit's paper; its texts and busy state follow the holder.
class ChitSheet : public QWidget {
 public:
  PrintPreviewFrame* frame() const { return frame_; }

 protected:
  ChitSheet(const char* titleKey, const char* printKey, const QList<ChitLineView>& lines, QWidget* parent);
  // Watches the sheet's holder.
  virtual bool printing() = 0;
  virtual void print() = 0;
  void showEvent(QShowEvent* event) override;
  WidgetRef ref_;

 private:
  void rebuild();
  const char* titleKey_;
  const char* printKey_;
  PrintPreviewFrame* frame_;
  bool built_ = false;
};

class KitchenChitSheet : public ChitSheet {
 public:
  KitchenChitSheet(CartLineChit chit, std::optional<QString> cartId, QString lineId, QWidget* parent = nullptr);

 protected:
  bool printing() override;
  void print() override;

 private:
  CartLineChit chit_;
  std::optional<QString> cartId_;
  QString lineId_;
};

class CartKitchenChitSheet : public ChitSheet {
 public:
  CartKitchenChitSheet(CartKitchenChit chit, std::optional<QString> cartId, QWidget* parent = nullptr);

 protected:
  bool printing() override;
  void print() override;

 private:
  CartKitchenChit chit_;
  std::optional<QString> cartId_;
};

// Open the previews in a large sheet; complete when the sheet has closed.
QCoro::Task<> showKitchenChitSheet(QWidget* context, CartLineChit chit, std::optional<QString> cartId,
                                   QString lineId);
QCoro::Task<> showCartKitchenChitSheet(QWidget* context, CartKitchenChit chit, std::optional<QString> cartId);

}  // namespace kavro
