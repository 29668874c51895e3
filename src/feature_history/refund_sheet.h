#pragma once
// The refund sheet: quantities of the sold lines propose an amount, which may also be typed; the
// method the money goes back to, one of the fixed reasons and a note. Confirming runs the form's
// checks, the core's decision and a manager's approval when asked for, then one refund call; the
// sheet closes with true after it. The amount is held within what is left to refund of this sale:
// when the history holds no refunds record of it, the sheet reads one on opening and confirming
// waits for it.

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "core_bridge/generated/api/drawer.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/uitext.h"
#include "feature_history/act_sheet_parts.h"
#include "records/order_act_rules.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroAmountField;
class KavroButton;
class KavroChip;
class KavroField;
class KavroHeaderAction;
class KavroSectionHeader;
class KavroStepper;
class KavroTextController;
class NoticeBanner;

class RefundSheet : public ActSheetFrame {
 public:
  RefundSheet(OrderSummaryView sale, ManagerAsker ask, QWidget* parent = nullptr);
  ~RefundSheet() override;

  qint64 amount() const { return amount_; }
  const std::optional<UiText>& error() const { return error_; }
  bool busy() const { return busy_; }
  // The confirm button waits for what is left to refund.
  bool waitingForRefunds() const { return refundsPending_; }
  const std::optional<QList<RefundableLineView>>& lines() const { return lines_; }
  std::optional<qint64> remaining() const { return remaining_; }

  // What the controls do.
  void pick(const QString& lineId, int qty);
  void setAmount(qint64 minor);
  void chooseMethod(const MethodId& methodId);
  void chooseReason(const QString& code);
  QCoro::Task<> confirm();

 private:
  void start();
  QCoro::Task<> loadLines();
  QCoro::Task<> loadRefunds();
  void takeRefunds(const OrderRefundsView& refunds);
  qint64 cap() const;
  void buildLines();
  void rebuild();

  OrderSummaryView sale_;
  ManagerAsker ask_;
  WidgetRef ref_;

  std::optional<RefundMethodPlan> plan_;
  std::optional<MethodId> methodId_;
  std::optional<QString> reason_;
  bool busy_ = false;
  std::optional<UiText> error_;
  std::optional<OrderRefundsView> refunds_;  // this sale's, when known
  std::optional<qint64> remaining_;
  bool refundsPending_ = false;
  std::optional<UiText> refundsFailure_;
  std::optional<QList<RefundableLineView>> lines_;
  order_acts::RefundPicks picks_;
  qint64 amount_ = 0;
  bool amountChosen_ = false;  // edited or picked: what is left no longer replaces it

  KavroHeaderAction* close_;
  MutedText* teach_;
  QWidget* linesBox_;
  QHash<QString, KavroStepper*> steppers_;
  QWidget* amountBox_;
  KavroAmountField* amountField_ = nullptr;
  NoticeBanner* otherShift_;
  QWidget* methodBox_;
  QList<KavroChip*> methodChips_;
  QList<KavroChip*> reasonChips_;
  KavroTextController* note_;
  KavroField* noteField_;
  KavroButton* cancel_;
  KavroButton* confirm_;
  KavroSectionHeader* itemsHeader_;
  MutedText* itemsHint_;
  KavroSectionHeader* amountHeader_;
  KavroSectionHeader* methodHeader_;
  KavroSectionHeader* reasonHeader_;
  bool started_ = false;
};

// Opens the sheet from `context`; true after a refund went through.
QCoro::Task<bool> showRefundSheet(QWidget* context, OrderSummaryView sale, ManagerAsker ask);

}  // namespace kavro
