#pragma once
// What the teller sees once a charge has finished: the sale's reference, amount, method, change,
// queued state, notices and print state, with the follow-ups (reprint, add points, clear the table,
// next sale). A compact card dropping in from the top, or a page in the side panel where there is one.
// Both close themselves after six seconds unless something needs the teller (a sale at a table, a
// print that failed or found no printer) or the teller touched them; a sale queued offline watches
// the sync until the core has sent it.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "feature_checkout/checkout_state.h"
#include "state/widget_ref.h"
#include "toolkit/clock.h"
#include "toolkit/painted_control.h"
#include "toolkit/pointer.h"

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace kavro {

class KavroBridge;
class KavroButton;
class KavroRoleText;
class MoneyText;
class NoticeBanner;
class SquareMark;

enum class DoneCardResult { notYet, cleared };
// "DoneCardResult.notYet"
QString toString(DoneCardResult result);

// How the done views name the sale: with a receipt, the receipt's own name for it; while queued
// without one, "#" and the first 8 characters of the receipt id, or a bill's own reference (a bill
// charged offline has no receipt id); else "#" and the number, else nothing (never a bare "#").
QString doneSaleRef(const ChargeOutcome& outcome, const std::optional<ReceiptView>& receipt, bool queued);

// The print state in one line: hidden without a receipt or before any print. With no printer and a
// way to the printer settings it ends in a chevron and the whole row opens them.
class PrintStatusRow : public PaintedControl {
 public:
  explicit PrintStatusRow(QWidget* parent = nullptr);
  void setStatus(PrintResult result, bool hasReceipt, KavroBridge& core, std::function<void()> onPrinterSettings);
  QString text() const { return text_; }
  bool opensSettings() const { return bool(onSettings_); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;

 private:
  PrintState state_ = PrintState::idle;
  QString text_;
  std::function<void()> onSettings_;
};

// The facts both layouts show: the mark, the headline with the reference, the amount, the details with
// the notices and the print status. The page's sizes are larger and its amount has a line of its own.
class DoneFacts;
class FlowLayout;

// The behaviour both views share; each lays it out in its own rebuild().
class DoneSale : public QWidget {
 public:
  static constexpr Millis kCloseAfter{6000};
  using Finish = std::function<void(DoneCardResult)>;

  ~DoneSale() override;

  const ChargeOutcome& outcome() const { return outcome_; }
  PrintState printState() const { return print_.state; }
  const PrintResult& printResult() const { return print_; }
  bool isQueued() const { return queued_; }
  const std::optional<ReceiptView>& receipt() const { return receipt_; }
  const std::optional<QString>& staffNotice() const { return staffNotice_; }
  bool isClearing() const { return clearing_; }
  const std::optional<QString>& clearError() const { return clearError_; }
  // The close timer runs.
  bool isCounting() const { return dismiss_.isActive(); }
  QString saleRef() const { return doneSaleRef(outcome_, receipt_, queued_); }
  bool offersPoints() const;

  DoneFacts* facts() const { return facts_; }

  // Closes the view's route with the result unless the caller says otherwise.
  void setOnFinish(Finish onFinish) { onFinish_ = std::move(onFinish); }

  // The follow-ups, as the buttons run them. A reprint after an unconfirmed print asks first.
  void reprint();
  void addPoints();
  void clear();
  void finish(DoneCardResult result);

 protected:
  DoneSale(ChargeOutcome outcome, Finish onFinish, std::function<void()> onPrinterSettings, QWidget* parent);
  // Lays out the facts again after any change of the state above.
  virtual void rebuild() = 0;
  void showEvent(QShowEvent* event) override;
  std::shared_ptr<KavroBridge> core();
  // Adds the facts and the clear error to `column`, and makes the wrap of the add-points and reprint
  // buttons, which the layout places itself.
  FlowLayout* addParts(QVBoxLayout* column, QWidget* parent, bool page);
  // Shows the state in those parts.
  void showParts(KavroBridge& core);
  WidgetRef ref_;
  DoneFacts* facts_ = nullptr;
  NoticeBanner* banner_ = nullptr;
  KavroButton* points_ = nullptr;
  KavroButton* reprint_ = nullptr;

 private:
  void open();
  void armDismiss();
  void holdOpen();
  QCoro::Task<> awaitPrint(Future<PrintResult> printing);
  QCoro::Task<> checkSynced();
  QCoro::Task<> runReprint();
  // A reprint after a print the printer did not confirm: asks the person first.
  QCoro::Task<> askThenReprint();
  QCoro::Task<> runClear(TableId tableId);

  ChargeOutcome outcome_;
  Finish onFinish_;
  std::function<void()> onPrinterSettings_;
  PrintResult print_;
  bool queued_;
  std::optional<ReceiptView> receipt_;
  std::optional<QString> staffNotice_;
  bool clearing_ = false;
  std::optional<QString> clearError_;
  bool syncing_ = false;
  bool asking_ = false;  // the reprint question is open
  Subscription syncSub_;
  Timer dismiss_;
  PointerWatch touches_;
  bool opened_ = false;
  bool finished_ = false;
};

// What the facts show now, each as one text (the read-out and tests).
QString doneHeadline(const DoneFacts& facts);
QString doneDetails(const DoneFacts& facts);
PrintStatusRow* donePrintStatus(const DoneFacts& facts);
SquareMark* doneMark(const DoneFacts& facts);

class DoneCard : public DoneSale {
 public:
  DoneCard(ChargeOutcome outcome, Finish onFinish = {}, std::function<void()> onPrinterSettings = {},
           QWidget* parent = nullptr);

 protected:
  void rebuild() override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeActions();
  QWidget* secondary_;
  KavroButton* clear_;
  KavroButton* newSale_;
  QBoxLayout* actions_;
  std::optional<bool> phone_;
};

class DonePage : public DoneSale {
 public:
  DonePage(ChargeOutcome outcome, Finish onFinish = {}, std::function<void()> onPrinterSettings = {},
           QWidget* parent = nullptr);

 protected:
  void rebuild() override;

 private:
  KavroRoleText* question_;
  KavroButton* newSale_;
  KavroButton* cleared_;
  KavroButton* notYet_;
};

// The card from the top of the screen; a press outside it closes it with notYet.
QCoro::Task<DoneCardResult> showDoneCard(QWidget* context, ChargeOutcome outcome,
                                         std::function<void()> onPrinterSettings = {});
// The page in the panel host above `context` when it can present one, else the card.
QCoro::Task<DoneCardResult> showDonePage(QWidget* context, ChargeOutcome outcome,
                                         std::function<void()> onPrinterSettings = {});

}  // namespace kavro
