/*
 * Puts a permission check in front of the dining-room and bill calls, then hands the work to a
 * FloorArea or TicketArea built for that one call. Reads ask only for a signed-in person, changes
 * to the floor also for the ticket-opening role, and voiding and settling for permissions of their
 * own. Nothing is kept here between calls: what one call leaves for the next lies in the store and
 * the session. Refreshing goes to the device's outbox instead, and settling adds till, discount
 * and approval checks before the bill is closed.
 */
#include "floor_operations.h"

#include "approval_area.h"
#include "checkout_area.h"
#include "core_bridge/generated/api/all.h"
#include "floor_area.h"
#include "keys.h"
#include "selling_access.h"
#include "sim_instance.h"
#include "simcore/device_sync.h"
#include "simcore/feeds.h"
#include "simcore/session_core.h"
#include "ticket_area.h"

namespace simcore {

namespace {

// Reading needs someone signed in; changing the floor or a bill, a role that serves tables.
FloorArea floorFor(Instance& instance, bool changes) {
  SimInstance& sim = simInstance(instance);
  // The returned session is dropped: the call is made for its check, which has to come first
  // because the FloorArea constructor requires someone signed in.
  signedIn(instance);
  // Reads pass `changes` as false and skip this, so a person without kTicketsOpen can still see
  // the layout, a table's history and the arrivals.
  if (changes && !sim.session.can(permission::kTicketsOpen))
    throw KavroError::forbidden(ApprovalArea::resourceOf(permission::kTicketsOpen),
                                sim.session.tr(QStringLiteral("err.not_allowed")));
  return FloorArea(sim.store(), sim.session);
}

// Builds a FloorArea only to run its checks and lets it go, so floor and ticket calls follow one
// rule. Voiding and settling pass false, because they check a permission of their own and must not
// demand kTicketsOpen as well.
TicketArea ticketsFor(Instance& instance, bool changes) {
  floorFor(instance, changes);
  SimInstance& sim = simInstance(instance);
  return TicketArea(sim.site(), sim.session);
}

// A void is for whoever may void alone: the calls carry no manager's approval.
void requireVoid(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  signedIn(instance);
  if (sim.session.can(permission::kOrdersVoid)) return;
  // Both cases are refused with the same kind of error; only the text differs, telling a person
  // who could ask a manager from one who could not.
  const QString why = sim.session.canAskManager(permission::kOrdersVoid) ? QStringLiteral("approval.needed")
                                                                         : QStringLiteral("err.not_allowed");
  throw KavroError::forbidden(ApprovalArea::resourceOf(permission::kOrdersVoid), sim.session.tr(why));
}

TicketFiredView firedView(const FiredRound& round) {
  return TicketFiredView(TicketId(round.ticketId), round.ref, round.queued);
}

}  // namespace

FloorLayoutView FloorOperations::floorLayout(Instance& instance) {
  return floorFor(instance, false).layout();
}

void FloorOperations::refreshFloor(Instance& instance) {
  signedIn(instance);
  // Thrown before the outbox is touched, so a refresh without a connection does not switch it to
  // online.
  if (World::offline()) throw KavroError::offline(QStringLiteral("could not reach the service"));
  // Up to date with the service: what waited is sent, and the floor and bills are read again.
  Outbox& outbox = simInstance(instance).site().deviceSync().outbox();
  // The count is read on both sides of setOnline, and the difference tells whether anything went
  // out: 12 before and 15 after announces a change, 12 and 12 stays silent. Only what is sent by
  // the time setOnline returns is counted.
  const quint64 before = outbox.syncedCount();
  outbox.setOnline(true);
  const bool sent = outbox.syncedCount() != before;
  // Only a pull that changed something announces it: the floor page answers a floor change with a pull.
  if (sent) Feeds::instance().tablesChanged({QStringLiteral("floor"), QStringLiteral("open_tickets")});
}

void FloorOperations::seatTable(Instance& instance, const QString& tableId, const std::optional<qint32>& covers) {
  floorFor(instance, true).seat(tableId, covers);
}

void FloorOperations::unseatTable(Instance& instance, const QString& tableId) {
  floorFor(instance, true).unseat(tableId);
}

void FloorOperations::swapFloorTables(Instance& instance, const QString& fromTableId, const QString& toTableId) {
  floorFor(instance, true).swap(fromTableId, toTableId);
}

// Counts as a change, so it needs the ticket-opening role even though the status is this device's
// own.
void FloorOperations::mirrorTableStatus(Instance& instance, const QString& tableId, const QString& status) {
  floorFor(instance, true).mirror(tableId, status);
}

void FloorOperations::clearTable(Instance& instance, const QString& tableId) {
  floorFor(instance, true).clear(tableId);
}

TableHistoryView FloorOperations::tableHistory(Instance& instance, const QString& tableId) {
  return floorFor(instance, false).history(tableId);
}

QList<TransferQueueView> FloorOperations::listTransferQueue(Instance& instance) {
  return floorFor(instance, false).waitlist();
}

void FloorOperations::fulfillTransfer(Instance& instance, const QString& entryId, const QString& tableId) {
  floorFor(instance, true).fulfillTransfer(entryId, tableId);
}

void FloorOperations::cancelTransfer(Instance& instance, const QString& entryId) {
  floorFor(instance, true).cancelTransfer(entryId);
}

QList<BookingView> FloorOperations::listArrivals(Instance& instance) {
  return floorFor(instance, false).arrivals();
}

void FloorOperations::seatBooking(Instance& instance, const QString& bookingId, const std::optional<QString>& tableId) {
  floorFor(instance, true).seatBooking(bookingId, tableId);
}

void FloorOperations::noShowBooking(Instance& instance, const QString& bookingId) {
  floorFor(instance, true).noShow(bookingId);
}

QList<TicketView> FloorOperations::listOpenTickets(Instance& instance) {
  return ticketsFor(instance, false).openTickets();
}

// The role is checked while the area is being built, so a refusal is thrown before fire is
// reached.
TicketFiredView FloorOperations::fireTicket(Instance& instance, const std::optional<QString>& tableId,
                                            const std::optional<QString>& guestName,
                                            const std::optional<QString>& note, const std::optional<qint32>& covers,
                                            const std::optional<QString>& bookingId,
                                            const std::optional<QString>& customerId) {
  return firedView(ticketsFor(instance, true).fire(tableId, guestName, note, covers, bookingId, customerId));
}

TicketFiredView FloorOperations::addTicketRound(Instance& instance, const std::optional<QString>& tableId,
                                                const QString& ticketId) {
  return firedView(ticketsFor(instance, true).addRound(tableId, ticketId));
}

// Passes two checks: requireVoid for the permission, then ticketsFor with false for the sign-in
// alone, so someone who may void but not open tickets gets through. The result is true whenever
// the call returns; a refusal arrives as an exception.
bool FloorOperations::voidTicket(Instance& instance, const QString& ticketId, const std::optional<QString>& reason) {
  requireVoid(instance);
  ticketsFor(instance, false).voidTicket(ticketId, reason);
  return true;
}

bool FloorOperations::voidTicketLine(Instance& instance, const QString& ticketId, const QString& lineId,
                                     const std::optional<QString>& reason) {
  requireVoid(instance);
  ticketsFor(instance, false).voidLine(ticketId, lineId, reason);
  return true;
}

// Checks run from the person to the bill: the right to take payments, an open till, the same till
// as the caller named, then the right to waive service. Only after these is the charge put
// together and the store written, so a refusal up to that point changes nothing.
std::optional<QString> FloorOperations::settleTicket(
    Instance& instance, const QString& ticketId, const QString& tillId, const QString& methodId,
    const std::optional<qint64>& tenderedMinor, const std::optional<qint64>& tipMinor,
    const std::optional<QString>& tipMethodId, const std::optional<QString>& billDiscountId,
    const std::optional<QString>& billDiscountKind, const std::optional<double>& billDiscountValue,
    const std::optional<QString>& loyaltyMemberId, const QList<CheckoutRedemption>& redemptions,
    const QList<CheckoutSplit>& splits, bool waiveService, const std::optional<ApprovalView>& billDiscountApproval,
    const std::optional<QString>& customerId) {
  const SessionInfo session = signedIn(instance);
  SimInstance& sim = simInstance(instance);
  // Builds the error and leaves the throwing to the caller, so that each `throw` shows where the
  // method ends.
  const auto refused = [&](const QString& permission) {
    return KavroError::forbidden(ApprovalArea::resourceOf(permission), sim.session.tr(QStringLiteral("err.not_allowed")));
  };
  if (!sim.session.can(permission::kPaymentsTake)) throw refused(permission::kPaymentsTake);
  // The till is looked up from the signed-in person, not taken from the argument. With no open
  // till the call fails on "till"; with till A open and B sent, it fails on "till_id".
  const std::optional<QString> till = CheckoutArea(sim.site()).openTillOf(session.userId);
  if (!till) throw KavroError::validation(QStringLiteral("till"), QStringLiteral("no open shift"));
  if (*till != tillId) throw KavroError::validation(QStringLiteral("till_id"), QStringLiteral("is not your open till"));
  // Waiving the service charge takes money off the bill: whoever may give any amount off.
  if (waiveService && !sim.session.can(permission::kOrdersDiscountManualAmount))
    throw refused(permission::kOrdersDiscountManualAmount);

  TicketArea tickets = ticketsFor(instance, false);
  // A missing tender or tip becomes 0, so settling cannot tell "not given" from zero. A bill
  // settled here is marked as dine-in.
  const BillCharge charge{CheckoutInput({.methodId = MethodId(methodId),
                                         .tenderedMinor = tenderedMinor.value_or(0),
                                         .tipMinor = tipMinor.value_or(0),
                                         .tipMethodId = tipMethodId ? std::optional(MethodId(*tipMethodId)) : std::nullopt,
                                         .splits = splits,
                                         .loyaltyMemberId = loyaltyMemberId,
                                         .redemptions = redemptions,
                                         .dineIn = true,
                                         .customerId = customerId}),
                          billDiscountId, billDiscountKind, billDiscountValue, waiveService};
  // An id with kind "none" is no discount. An id with no kind at all does count, since an empty
  // optional differs from "none", and so it goes through the permission check below.
  const bool discounted = billDiscountId && billDiscountKind != QLatin1String("none");
  // The approval is consumed and the bill settled inside one store write, in that order, so
  // anything thrown over the discount stops the call before settle runs.
  return sim.store().write({}, [&](SQLite::Database&) {
    // Three cases: a person with the preset permission needs no approval, one who can ask a
    // manager must have an approval consumed, and anyone else is refused.
    if (discounted && !sim.session.can(permission::kOrdersDiscountPreset)) {
      if (!sim.session.canAskManager(permission::kOrdersDiscountPreset))
        throw refused(permission::kOrdersDiscountPreset);
      // The reference is made from the ticket, the discount's id, its kind and its value; an
      // absent kind goes in as an empty string and an absent value as 0.
      ApprovalArea(sim.store(), session.userId, sessionTexts(instance))
          .consume(billDiscountApproval,
                   GuardedAct{QStringLiteral("bill_discount"), permission::kOrdersDiscountPreset,
                              billDiscountRef(ticketId, *billDiscountId, billDiscountKind.value_or(QString()),
                                              billDiscountValue.value_or(0))});
    }
    return tickets.settle(ticketId, charge, Seller{session.userId, *till});
  });
}

}  // namespace simcore
