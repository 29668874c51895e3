#pragma once
// The confirm steps of the refund and void sheets, in their fixed orders: the form's checks, the
// core's decision, a manager's approval when it asks for one, and the one guarded call. Only the
// exact decision "allow" goes ahead alone (`clearAct`). A refund is checked against what is left to
// refund of the sale: when the refunds record at hand is not this sale's, it is read again first, and
// the refund is refused when that read does not give it; the sale's total is never the cap.
//
// Both run on the event loop and touch no widget: the sheet checks that it still lives before using
// the outcome. `settled` runs after a refund or void went through, whether or not the sheet is still
// there (the shell is refreshed and the drawer tick bumped).

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "app_core/act_clearance.h"
#include "feature_checkout/manager_acts.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/uitext.h"

namespace kavro {

// A sheet's manager for an act on its sale (`ManagerAsker`): the act key and, for a refund, the
// amount; the sale's id is the asker's to add.

class KavroBridge;

struct OrderActHooks {
  std::function<void()> settled;
  // An unauthenticated failure: asks for a new sign-in while someone is signed in.
  std::function<void()> reauthenticate;
  // The act was cleared and its call is about to go (the form turns busy only now, not while a
  // manager is asked).
  std::function<void()> sending = {};
};

struct OrderActResult {
  enum class Outcome {
    done,     // the act went through
    stopped,  // nothing to do, or the manager's sheet was dismissed: the form stays as it was
    refused,  // `error` says why; the form may be changed and confirmed again
  };
  Outcome outcome = Outcome::stopped;
  std::optional<UiText> error;
  // The sale's refunds record when it was read again to find what is left.
  std::optional<OrderRefundsView> refunds;
};

struct RefundRequest {
  OrderSummaryView sale;
  std::optional<OrderRefundsView> refunds;  // the record the sheet holds, possibly another sale's
  qint64 amountMinor = 0;
  std::optional<QString> reason;
  std::optional<MethodId> methodId;
  QString note;  // as typed
  QList<RefundLinePick> lines;
};
QCoro::Task<OrderActResult> confirmRefund(std::shared_ptr<KavroBridge> core, RefundRequest request, ApprovalAsker ask,
                                          OrderActHooks hooks);

struct VoidRequest {
  OrderId orderId;
  std::optional<QString> reason;
  QString note;  // as typed
};
QCoro::Task<OrderActResult> confirmVoid(std::shared_ptr<KavroBridge> core, VoidRequest request, ApprovalAsker ask,
                                        OrderActHooks hooks);

// The sale's refunds so far; the core's failure in its place.
struct OrderRefundsRead {
  std::optional<OrderRefundsView> refunds;
  std::optional<UiText> failure;
};
QCoro::Task<OrderRefundsRead> readOrderRefunds(std::shared_ptr<KavroBridge> core, OrderId orderId);
// The sale's lines a refund may pick; none when the core could not tell (the amount alone then).
QCoro::Task<std::optional<QList<RefundableLineView>>> readRefundableLines(std::shared_ptr<KavroBridge> core,
                                                                         OrderId orderId);

}  // namespace kavro
