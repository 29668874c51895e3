#pragma once
// The add-points sheet's act, apart from its widgets: the sale's points awarded to the member the
// charge knew, or to the card or phone the sheet took; busy while it runs, the core's refusal kept.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/ids.h"
#include "core_bridge/generated/api/loyalty.h"
#include "core_bridge/uitext.h"
#include "toolkit/alive.h"

namespace kavro {

class WidgetRef;

// Which sale: `receiptId` is a cart sale's, given only without `orderId`; `memberId` the member
// attached at the charge.
struct AwardedSale {
  QString occurredAt;
  std::optional<OrderId> orderId;
  std::optional<OrderId> receiptId;
  std::optional<QString> memberId;
};

class LoyaltyAwardController {
 public:
  // `ref` reaches the core and outlives the controller; `landed` runs once points were awarded;
  // `changed` after every change of the state.
  LoyaltyAwardController(WidgetRef& ref, AwardedSale sale, std::function<void()> landed,
                         std::function<void()> changed);

  const AwardedSale& sale() const { return sale_; }
  bool busy() const { return busy_; }
  const std::optional<UiText>& error() const { return error_; }
  const std::optional<LoyaltyAwardOutcome>& result() const { return result_; }

  // A scan names its own member; the charge's member counts only without one.
  QCoro::Task<> award(std::optional<QString> token, std::optional<QString> phone);

 private:
  void changed();

  WidgetRef& ref_;
  AwardedSale sale_;
  std::function<void()> landed_;
  std::function<void()> changed_;
  bool busy_ = false;
  std::optional<UiText> error_;
  std::optional<LoyaltyAwardOutcome> result_;
  AliveGuard alive_;
};

}  // namespace kavro
