#pragma once
// What the refund and void sheets share: how they ask a manager, the bookkeeping after an act went
// through, the tab's currency, and the sheet's scrolling column with its muted paragraphs, chip rows
// and the error banner.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/approvals.h"
#include "design_system/clipped_text.h"
#include "feature_history/order_acts.h"
#include "state/provider.h"

class QScrollArea;
class QVBoxLayout;

namespace kavro {

class KavroButton;
class KavroChip;
class KavroHeader;
class NoticeBanner;
struct ShellState;

// Lives with the container, so what follows a refund or void runs even after its sheet has gone.
class OrderActBookkeepingNotifier : public Notifier<qint64> {
 public:
  // The acts settled so far.
  qint64 build(Ref&) override { return 0; }
  // After the act: the shell refreshed and the drawer tick bumped. An unauthenticated failure asks
  // for a new sign-in while someone is signed in.
  OrderActHooks hooks();
};
extern NotifierProvider<OrderActBookkeepingNotifier> orderActBookkeepingProvider;

// True when the sheet closed with true.
QCoro::Task<bool> sheetClosedWithTrue(QCoro::Task<std::optional<bool>> shown);

// The signed-in user's currency; empty when nobody is signed in.
QString tabCurrency(const ShellState& shell);

// A paragraph in the muted text colour, wrapping.
class MutedText : public KavroClippedText {
 public:
  explicit MutedText(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The sheets' body: a header, then a column 16 apart that scrolls when the sheet is shorter than it;
// the sheet hugs the column's height.
class ActSheetFrame : public QWidget {
 public:
  explicit ActSheetFrame(QWidget* parent = nullptr);

  KavroHeader* header() const { return header_; }
  QVBoxLayout* column() const { return column_; }
  // Chips wrapped 8 apart both ways.
  QWidget* chipWrap(const QList<KavroChip*>& chips);
  // The danger banner, shown only with a text.
  NoticeBanner* errorBanner() const { return error_; }
  void showError(const std::optional<QString>& text);
  // Two buttons of equal width, 12 apart.
  void addButtons(KavroButton* cancel, KavroButton* confirm);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 private:
  KavroHeader* header_;
  QScrollArea* scroll_;
  QWidget* body_;
  QVBoxLayout* column_;
  NoticeBanner* error_;
};

}  // namespace kavro
