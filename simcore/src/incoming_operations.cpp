/*
 * Carries out waste recording, manager review, the kitchen display and online orders for one
 * instance. Calls build short-lived area objects over the instance's site or store and pass the
 * arguments on. Two paths join several areas: recordWaste ties an approval to the write-off it
 * allows, and deliveryFinalize turns an online order into a sale on the seller's open till and
 * then closes the order. Both make their changes inside a single store write. The session is
 * looked up again on each call, so nothing is held here in between.
 */
#include "incoming_operations.h"

#include <QJsonArray>
#include <QJsonObject>

#include "approval_area.h"
#include "checkout_area.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/api/catalog.h"
#include "keys.h"
#include "kitchen_area.h"
#include "online_order_area.h"
#include "review_area.h"
#include "selling_access.h"
#include "sim_instance.h"
#include "simcore/session_core.h"
#include "waste_area.h"

namespace simcore {

namespace {

using namespace decision;

// Takes the session as an argument because the user's id becomes part of the area; callers get it
// from signedIn() in the same call.
WasteArea wasteOf(Instance& instance, const SessionInfo& session) {
  return WasteArea(simInstance(instance).site(), session.userId, sessionTexts(instance));
}

// approveWaste and recordWaste both build the act here, so giving an approval and using it refer
// to the same thing as long as the input is unchanged.
GuardedAct wasteAct(const WasteInput& input) {
  return GuardedAct{permission::kInventoryWasteRecord, permission::kInventoryWasteRecord,
                    WasteArea::approvalRef(input)};
}

// The tests run in a fixed order: a user with the permission is allowed with an empty reason, one
// who may ask a manager gets needs-approval, and anyone else is denied. The order matters, as a
// user for whom both tests hold must not be sent for an approval.
ActDecisionView wasteDecision(Instance& instance) {
  const SessionCore& session = simInstance(instance).session;
  if (session.can(permission::kInventoryWasteRecord)) return ActDecisionView(kAllow, QString());
  if (session.canAskManager(permission::kInventoryWasteRecord))
    return ActDecisionView(kNeedsApproval, session.tr(QStringLiteral("waste.needs_approval")));
  return ActDecisionView(kDeny, session.tr(QStringLiteral("waste.not_permitted")));
}

// Unlike the two helpers below, this one does not call signedIn(). Its callers deal with the
// session themselves, because pendingManagerActions has its own answer when there is no current
// session.
ReviewArea reviewOf(Instance& instance) {
  return ReviewArea(simInstance(instance).store(), sessionTexts(instance));
}

// The session is not needed to build the area; signedIn() runs first so that each online-order
// call passes through it.
OnlineOrderArea onlineOf(Instance& instance) {
  signedIn(instance);
  return OnlineOrderArea(simInstance(instance).site(), sessionTexts(instance));
}

KitchenArea kitchenOf(Instance& instance) {
  signedIn(instance);
  return KitchenArea(simInstance(instance).site());
}

}  // namespace

// --- waste ---------------------------------------------------------------------------------------

bool WasteOperations::canRecordWaste(Instance& instance) {
  // True also for a user who would need an approval, so it tells whether waste can be started, not
  // whether it goes through without a PIN. Without a current session the answer is simply false.
  const SessionCore& session = simInstance(instance).session;
  return session.current() && (session.can(permission::kInventoryWasteRecord) ||
                               session.canAskManager(permission::kInventoryWasteRecord));
}

// The area gets an empty user id and signedIn() is not called, so the list of reasons does not
// depend on who is using the instance.
QList<WasteReasonView> WasteOperations::wasteReasons(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  return WasteArea(sim.site(), QString(), sessionTexts(instance)).reasons();
}

QList<WasteItemView> WasteOperations::wasteItems(Instance& instance, const QString& query) {
  return wasteOf(instance, signedIn(instance)).items(query);
}

QList<WasteIngredientView> WasteOperations::wasteIngredients(Instance& instance, const QString& query) {
  return wasteOf(instance, signedIn(instance)).ingredients(query);
}

WastePreviewView WasteOperations::previewWaste(Instance& instance, const WasteInput& input) {
  return wasteOf(instance, signedIn(instance)).preview(input, wasteDecision(instance));
}

ApprovalView WasteOperations::approveWaste(Instance& instance, const QString& pin, const WasteInput& input) {
  const SessionInfo session = signedIn(instance);
  WasteArea waste = wasteOf(instance, session);
  waste.preview(input, wasteDecision(instance));  // nothing to approve for an input that names nothing
  ApprovalArea approvals(simInstance(instance).store(), session.userId, sessionTexts(instance));
  return approvals.approve(pin, wasteAct(input), simInstance(instance).session.tr(QStringLiteral("waste.title")));
}

WasteRecordedView WasteOperations::recordWaste(Instance& instance, const WasteInput& input,
                                               const std::optional<ApprovalView>& approval) {
  const SessionInfo session = signedIn(instance);
  SimInstance& sim = simInstance(instance);
  // Decided afresh at the time of recording instead of being taken from an earlier preview, as the
  // session may have changed since then.
  const ActDecisionView decided = wasteDecision(instance);
  if (decided.decision() == kDeny)
    throw KavroError::forbidden(ApprovalArea::resourceOf(permission::kInventoryWasteRecord),
                                decided.reason());
  WasteArea waste = wasteOf(instance, session);
  // The till may be absent: the empty value is passed on to record() and not refused here, whereas
  // deliveryFinalize insists on an open till.
  const std::optional<QString> till = CheckoutArea(sim.site()).openTillOf(session.userId);
  // The approval is used only if the write-off is kept.
  return sim.store().write({}, [&](SQLite::Database&) {
    // An approval sent by a user who is allowed without one is left unused. Otherwise consume()
    // runs before record(), and an exception from either leaves through the write.
    if (decided.decision() == kNeedsApproval)
      ApprovalArea(sim.store(), session.userId, sessionTexts(instance)).consume(approval, wasteAct(input));
    return waste.record(input, till);
  });
}

// --- manager review ------------------------------------------------------------------------------

ManagerActionsView WasteOperations::pendingManagerActions(Instance& instance) {
  if (!simInstance(instance).session.current()) return ManagerActionsView({});
  return reviewOf(instance).pending(World::offline());
}

quint32 WasteOperations::refreshReviewFlags(Instance& instance) {
  signedIn(instance);
  // A refresh needs the service, so being offline is an error here, while pendingManagerActions
  // passes the offline state on as an argument.
  if (World::offline()) throw KavroError::offline(QStringLiteral("the service cannot be reached"));
  return reviewOf(instance).refresh();
}

BatchAuthorizeView WasteOperations::authorizeManagerActions(Instance& instance, const QString& pin,
                                                            const QStringList& actionIds) {
  const SessionInfo session = signedIn(instance);
  // Checked before the PIN: an empty choice is a mistake of the caller, not a wrong PIN.
  if (actionIds.isEmpty())
    throw KavroError::validation(QStringLiteral("action_ids"), QStringLiteral("choose the actions to authorize"));
  SimInstance& sim = simInstance(instance);
  ApprovalArea approvals(sim.store(), session.userId, sessionTexts(instance));
  // The PIN is resolved to one manager for the whole batch. authorize() then gets a callback to
  // ask whether that manager holds a given act, so acts can be tested one by one without the PIN.
  const StaffMember manager = approvals.manager(pin);
  return reviewOf(instance).authorize(
      manager.id, [&](const QString& act) { return approvals.holds(manager, act); }, actionIds);
}

// --- kitchen display -----------------------------------------------------------------------------

std::optional<QString> KitchenOperations::kitchenRoutingMode(Instance& instance) {
  // An empty branch setting is reported as no value, so callers have one way to see that no mode
  // is set.
  const QString& mode = simInstance(instance).session.branch().kitchenRoutingMode;
  if (mode.isEmpty()) return std::nullopt;
  return mode;
}

QList<KdsTicketView> KitchenOperations::kdsList(Instance& instance, const std::optional<QString>& stationId) {
  return kitchenOf(instance).tickets(stationId);
}

QList<KdsStationView> KitchenOperations::kdsListStations(Instance& instance) {
  return kitchenOf(instance).stations();
}

void KitchenOperations::kdsBump(Instance& instance, const QString& lineId) {
  kitchenOf(instance).bump(lineId);
}

void KitchenOperations::kdsUnbump(Instance& instance, const QString& lineId) {
  kitchenOf(instance).unbump(lineId);
}

// --- online orders -------------------------------------------------------------------------------

QList<DeliveryOrderView> KitchenOperations::listDeliveryOrders(Instance& instance,
                                                               const std::optional<QString>& statuses) {
  return onlineOf(instance).list(statuses);
}

DeliveryOrderView KitchenOperations::deliveryOrderDetail(Instance& instance, const QString& deliveryId) {
  return onlineOf(instance).detail(deliveryId);
}

DeliveryOrderView KitchenOperations::deliverySetStatus(Instance& instance, const QString& deliveryId,
                                                       const QString& status) {
  return onlineOf(instance).setStatus(deliveryId, status);
}

DeliveryOrderView KitchenOperations::deliverySetPrepTime(Instance& instance, const QString& deliveryId,
                                                         quint32 addMinutes) {
  return onlineOf(instance).addPrepTime(deliveryId, addMinutes);
}

DeliveryOrderView KitchenOperations::deliveryCancel(Instance& instance, const QString& deliveryId,
                                                    const std::optional<QString>& reason, bool restoreStock) {
  return onlineOf(instance).cancel(deliveryId, reason, restoreStock);
}

DeliverySettingsView KitchenOperations::deliverySettings(Instance& instance) {
  return onlineOf(instance).settings();
}

DeliverySettingsView KitchenOperations::deliverySetAccepting(Instance& instance, const QString& channel,
                                                             const QString& mode) {
  return onlineOf(instance).setAccepting(channel, mode);
}

// The checks run before anything is written: permission, an open till, then the state of the
// order. A closed order is a 409 conflict, and one still at received is refused until it has been
// accepted; an order in another state goes on to be charged.
DeliveryFinalizeView KitchenOperations::deliveryFinalize(Instance& instance, const QString& deliveryId,
                                                         const QString& methodId) {
  const SessionInfo session = signedIn(instance);
  SimInstance& sim = simInstance(instance);
  if (!sim.session.can(permission::kPaymentsTake))
    throw KavroError::forbidden(QStringLiteral("PAYMENTS_TAKE"), QString());
  CheckoutArea checkout(sim.site(), [&sim](const QString& key) { return sim.session.tr(key); });
  const std::optional<QString> till = checkout.openTillOf(session.userId);
  if (!till) throw KavroError::validation(QStringLiteral("till"), QStringLiteral("no open shift"));
  OnlineOrderArea online = onlineOf(instance);
  const DeliveryOrderView order = online.detail(deliveryId);
  if (order.closed())
    throw KavroError::server(409, QStringLiteral("DELIVERY_STATUS_CONFLICT"), QStringLiteral("The order is already closed."));
  if (order.status() == DeliveryStatus::received)
    throw KavroError::validation(QStringLiteral("status"), QStringLiteral("accept the order before charging it"));

  // The order as the customer placed it: one payment on one method, nothing tendered beyond it.
  Sale sale;
  // An online order is an online sale however it leaves: a pickup is not a counter takeaway.
  sale.orderType = QStringLiteral("delivery");
  sale.paidOnline = online.paidOnline(deliveryId);
  sale.customerId = order.customerId();
  sale.note = order.note();
  sale.subtotalMinor = order.subtotalMinor();
  sale.discountMinor = order.discountMinor();
  sale.taxMinor = order.taxMinor();
  sale.deliveryFeeMinor = order.deliveryFeeMinor();
  sale.totalMinor = order.totalMinor();
  // The rate and the inclusive flag come from the session, while the tax amount above is the
  // order's own and is not computed again from them.
  sale.taxRate = session.taxRate;
  sale.taxInclusive = session.taxInclusive;
  // Modifiers are kept by name with a price of 0; the money on the line comes from the order
  // line's total alone, so nothing is counted twice.
  for (const TicketLineView& l : order.lines()) {
    QJsonArray modifiers;
    for (const QString& m : l.modifiers()) modifiers << QJsonObject{{"name", m}, {"priceMinor", 0}};
    QJsonObject config{{"modifiers", modifiers}};
    if (l.variant()) config.insert(QStringLiteral("size"), *l.variant());
    // The unit price is a whole-number division and can fall short of the total: 3 for 1000 gives
    // 333 each, while the line total stays 1000. A quantity of 0 gives a unit price of 0 instead
    // of a division by zero.
    sale.lines << SaleLine{l.itemId(), l.name(), QString(kavro::wireText(kavro::ItemKind::item)), l.qty(), l.qty() ? l.totalMinor() / l.qty() : 0,
                           l.totalMinor(), config, std::nullopt};
  }
  const CheckoutInput input({.methodId = MethodId(methodId),
                             .tenderedMinor = order.totalMinor(),
                             .customerName = order.customerName(),
                             .customerId = order.customerId()});
  // Recording the sale and closing the order share one write so that neither is kept without the
  // other. record() goes first because close() needs the id of the new order.
  return sim.store().write({}, [&](SQLite::Database&) {
    const QString orderId =
        checkout.record(sale, input, Seller{session.userId, *till}, outbox_kind::kFinalizeDelivery);
    online.close(deliveryId, orderId);
    return DeliveryFinalizeView(OrderId(orderId), checkout.displayRef(orderId), {});
  });
}

}  // namespace simcore
