#pragma once
// The queue's flows that ask a person first, apart from its widgets: a bill or an online order
// charged on the charge sheet, then the queue and the shell read again (money came in, even when the
// segment went meanwhile); an online order's details, charged from there when the person asks; the
// kitchen's refused bumps discarded once confirmed. The sheets go through the views handed in.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/delivery.h"
#include "core_bridge/generated/api/tickets.h"
#include "feature_checkout/checkout_state.h"
#include "toolkit/alive.h"

namespace kavro {

class WidgetRef;

struct QueueViews {
  // The charge sheet: its outcome, none when it closed without a charge.
  std::function<QCoro::Task<std::optional<ChargeOutcome>>(ChargeTarget target)> charge;
  // An online order's details: true when the person chose to charge it there.
  std::function<QCoro::Task<bool>(DeliveryOrderView order)> details;
  // A question with its cancel and confirm words, its title and body; true when confirmed.
  std::function<QCoro::Task<bool>(QString cancel, QString confirm, QString title, QString body)> confirm;
};

class QueueController {
 public:
  // `ref` reaches the queue's holders and outlives the controller.
  QueueController(WidgetRef& ref, QueueViews views);

  // An open bill charged; nothing for one not yet sent. `label` names it on the sheet.
  QCoro::Task<> chargeBill(TicketView ticket, std::optional<QString> label);
  // An online order charged, one at a time.
  QCoro::Task<> chargeOnline(DeliveryOrderView order);
  bool chargingOnline() const { return chargingOnline_; }
  // The order's details; charged when the person asks there.
  QCoro::Task<> viewOnline(DeliveryOrderView order);
  // Asks, then drops the kitchen's refused bumps.
  QCoro::Task<> discardRefused();

 private:
  QString text(const char* key) const;

  WidgetRef& ref_;
  QueueViews views_;
  bool chargingOnline_ = false;
  AliveGuard alive_;
};

}  // namespace kavro
