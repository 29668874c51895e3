#pragma once
// How the front-end reads the floor, bookings and tickets: a table's state from its record and its live
// ticket, since when it is occupied and the guests shown, durations and table turns as texts, the
// amount of a ticket, and what the fire and void calls send. Pure functions shared by the floor, its
// sheets, the bill screen and the order state.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

#include "records/cart_place.h"
#include "records/checkout_rules.h"
#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/bookings.h"
#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/floor.h"
#include "core_bridge/generated/api/tickets.h"
#include "toolkit/clock.h"

namespace kavro {

class KavroBridge;

namespace floor {

// How a table reads, in the floor's sort order.
enum class FloorUrgency {
  needsClearing,
  foodReady,
  seated,
  reserved,
  free,
};

// "open", "queued" and "ready" tickets are live for their table.
bool isLiveTicket(const TicketView& ticket);
// The first live ticket of the list on the table.
std::optional<TicketView> liveTicketOf(const TableId& tableId, const QList<TicketView>& tickets);

// The table tests the readings, the status words and the moves share. A "dirty" table needs clearing.
bool tableNeedsClearing(const FloorTableStateView& table);
// A confirmed booking is attached.
bool tableHasBooking(const FloorTableStateView& table);
bool tableBookingSeated(const FloorTableStateView& table);
// A confirmed booking whose hold time has come (an unreadable hold time has not).
bool tableIsReserved(const FloorTableStateView& table, WallTime now);
// The same at the clock's wall time.
bool tableIsReserved(const FloorTableStateView& table);

// The table's reading with its live ticket (or none) at `now`: the ticket wins over the table's own
// status; a held draft, a "seated" status or a seated booking seat it; a "dirty" one needs clearing; a
// confirmed booking whose hold time has come reserves it.
FloorUrgency urgencyOf(const FloorTableStateView& table, const std::optional<TicketView>& ticket, WallTime now);
bool isOccupied(FloorUrgency urgency);
// A free table set apart ("held") is drawn as held.
bool drawnHeld(const FloorTableStateView& table, FloorUrgency urgency);

// The occupied-since stamp: the first non-empty of the table's seatedAt and partySince and the ticket's
// openedAt (an unreadable first choice is not passed over).
std::optional<QString> occupiedSince(const FloorTableStateView& table, const std::optional<TicketView>& ticket);
// Time since then, never below zero; none when the stamp is missing or unreadable.
std::optional<std::chrono::microseconds> seatedFor(const FloorTableStateView& table,
                                                   const std::optional<TicketView>& ticket, WallTime now);
// seatedFor while the table is occupied at `now`, else none.
std::optional<std::chrono::microseconds> occupiedFor(const FloorTableStateView& table,
                                                     const std::optional<TicketView>& ticket, WallTime now);

// Guests shown: the table's covers, else the ticket's, else the covers this side keeps for the table;
// the first present one decides, and below 1 nothing is shown.
std::optional<qint32> guestsShown(const FloorTableStateView& table, const std::optional<TicketView>& ticket,
                                  std::optional<qint32> pendingCovers);

// The section a table is grouped under: its own when the plan has it, else kNoSection.
inline const QString kNoSection = QStringLiteral("__no_section__");
QString sectionKeyOf(const FloorTableStateView& table, const QList<FloorSectionInfo>& sections);
// A plan with a section or a table.
bool hasFloorPlan(const FloorLayoutView& layout);

// The unit words of a duration ("common.hours_short", "common.minutes_short").
struct DurationUnits {
  QString hours;
  QString minutes;
  static DurationUnits of(KavroBridge& core);
};
// "0m" below a minute, "45m" below an hour, else "2h 05m".
QString formatMinutes(qint64 minutes, const DurationUnits& units);
// The same for a duration, in whole minutes (truncated).
QString formatSeatedFor(std::chrono::microseconds duration, const DurationUnits& units);
// Table turns from hundredths, with exactly one decimal: 250 is "2.5", 300 "3.0".
QString turnsText(qint64 hundredths);

// The amount of a ticket: its bill's total when it has a bill, else its running total.
qint64 ticketAmountMinor(const TicketView& ticket);

// What voiding sends as its reason: the chosen reason's text and the trimmed note, joined with " — ";
// none when both are missing or empty.
std::optional<QString> voidReason(const std::optional<QString>& reasonText, const QString& note);

// The arguments of fireTicket for a cart.
struct FireTicketArgs {
  std::optional<TableId> tableId;  // none at the counter
  std::optional<QString> guestName;
  std::optional<QString> note;  // never sent
  std::optional<qint32> covers;
  std::optional<QString> bookingId;
  std::optional<QString> customerId;
  friend bool operator==(const FireTicketArgs&, const FireTicketArgs&) = default;
};
// The cart's name unless empty or a clock time, else its order details' guest name; covers from the
// floor plan's table, else the covers kept for the table, else the order details'.
FireTicketArgs fireTicketArgs(const CartPlace& place, const CartMeta& meta,
                              std::optional<qint32> tableCovers, std::optional<qint32> pendingCovers);

// What the charge sheet holds about a table bill besides the tender.
// How a bill's discount choice is sent everywhere (rewards pricing, decision, approval, settle): the
// picked preset's id, kind and value; the kind "none" alone once the user took the discount off;
// nothing otherwise.
struct BillDiscountSent {
  std::optional<QString> id;
  std::optional<QString> kind;
  std::optional<double> value;
};
BillDiscountSent billDiscountSent(const std::optional<DiscountView>& picked, bool cleared);

struct BillChoices {
  std::optional<DiscountView> discount;  // the preset chosen for the bill
  bool discountCleared = false;          // the user took the bill's discount off
  std::optional<QString> loyaltyMemberId;
  QList<CheckoutRedemption> redemptions;
  bool waiveService = false;
  std::optional<ApprovalView> discountApproval;
  std::optional<QString> customerId;
};

// The arguments of settleTicket, in wire order.
struct SettleTicketArgs {
  TicketId ticketId;
  QString tillId;
  MethodId methodId;
  std::optional<qint64> tenderedMinor;
  std::optional<qint64> tipMinor;
  std::optional<MethodId> tipMethodId;
  std::optional<QString> billDiscountId;
  std::optional<QString> billDiscountKind;
  std::optional<double> billDiscountValue;
  std::optional<QString> loyaltyMemberId;
  QList<CheckoutRedemption> redemptions;
  QList<CheckoutSplit> splits;
  bool waiveService = false;
  std::optional<ApprovalView> billDiscountApproval;
  std::optional<QString> customerId;
  friend bool operator==(const SettleTicketArgs&, const SettleTicketArgs&) = default;
};

// The charge of a table bill; none without a method of the sale or without a till open on this device.
// Cash handed over only outside split mode for a cash method and from 1; the tip from 1 with its
// method; the chosen preset, or the kind "none" alone when the bill's discount was taken off; the
// member only with redemptions; the split legs above 0 in the order they were first given.
std::optional<SettleTicketArgs> settleTicketArgs(const TicketView& ticket, const std::optional<QString>& tillId,
                                                 const checkout::Tender& tender, const BillChoices& choices);

}  // namespace floor
}  // namespace kavro
