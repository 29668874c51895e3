/*
 * Works out how a table on the floor plan is shown and builds the arguments for firing and
 * settling its ticket. A table's state comes from its own record together with the ticket the
 * caller passes in, which `liveTicketOf` can find. `urgencyOf` ranks the competing signals, and
 * `isOccupied`, `drawnHeld` and `occupiedFor` rest on its answer. The settle arguments take the
 * method, cash and split legs from the checkout rules, so both kinds of sale follow the same
 * tender logic. Nothing is sent or stored here.
 */
#include "records/floor_rules.h"

#include "records/cart_rules.h"
#include "records/stamp.h"
#include "core_bridge/uitext.h"

namespace kavro::floor {

namespace {

bool hasText(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

}  // namespace

bool isLiveTicket(const TicketView& ticket) {
  const QString& s = ticket.status();
  return s == TicketStatus::open || s == TicketStatus::queued || s == TicketStatus::ready;
}

std::optional<TicketView> liveTicketOf(const TableId& tableId, const QList<TicketView>& tickets) {
  // The first live ticket in list order wins when a table has more than one.
  for (const TicketView& t : tickets)
    if (t.tableId() == tableId && isLiveTicket(t)) return t;
  return std::nullopt;
}

bool tableNeedsClearing(const FloorTableStateView& table) {
  return table.status() == TableStatus::dirty;
}

bool tableHasBooking(const FloorTableStateView& table) {
  return table.bookingId() && table.bookingStatus() == BookingStatus::confirmed;
}

bool tableBookingSeated(const FloorTableStateView& table) {
  return table.bookingId() && table.bookingStatus() == BookingStatus::seated;
}

// Reserved starts at the hold time itself, not at the booking. A missing or unreadable hold time
// means not reserved, and a booking that is already seated fails the first test.
bool tableIsReserved(const FloorTableStateView& table, WallTime now) {
  if (!tableHasBooking(table) || !table.bookingHoldFrom()) return false;
  const std::optional<WallTime> from = parseStamp(*table.bookingHoldFrom());
  return from && *from <= now;
}

bool tableIsReserved(const FloorTableStateView& table) {
  return tableIsReserved(table, clock().wallNow());
}

FloorUrgency urgencyOf(const FloorTableStateView& table, const std::optional<TicketView>& ticket, WallTime now) {
  // The order of these tests is the ranking. Any ticket passed in outranks the table's own status,
  // and its status is not checked here, so pass only a live one.
  if (ticket) return ticket->ready() ? FloorUrgency::foodReady : FloorUrgency::seated;
  // Guests can be present before a ticket exists: a held draft or a seated booking is enough. This
  // comes before the clearing test, so a dirty table with a held draft still reads as seated.
  if (table.heldDraftId() || table.status() == TableStatus::seated || tableBookingSeated(table))
    return FloorUrgency::seated;
  if (tableNeedsClearing(table)) return FloorUrgency::needsClearing;
  if (tableIsReserved(table, now)) return FloorUrgency::reserved;
  return FloorUrgency::free;
}

bool isOccupied(FloorUrgency urgency) {
  return urgency == FloorUrgency::seated || urgency == FloorUrgency::foodReady;
}

bool drawnHeld(const FloorTableStateView& table, FloorUrgency urgency) {
  // Held is drawn only when no stronger state applies; a held table whose booking hold has begun
  // is reserved instead.
  return urgency == FloorUrgency::free && table.status() == TableStatus::held;
}

std::optional<QString> occupiedSince(const FloorTableStateView& table, const std::optional<TicketView>& ticket) {
  // Empty text is passed over like a missing value, so the next source gets its turn.
  if (hasText(table.seatedAt())) return table.seatedAt();
  if (hasText(table.partySince())) return table.partySince();
  if (ticket && !ticket->openedAt().isEmpty()) return ticket->openedAt();
  return std::nullopt;
}

std::optional<std::chrono::microseconds> seatedFor(const FloorTableStateView& table,
                                                   const std::optional<TicketView>& ticket, WallTime now) {
  const std::optional<QString> since = occupiedSince(table, ticket);
  if (!since) return std::nullopt;
  const std::optional<WallTime> from = parseStamp(*since);
  if (!from) return std::nullopt;
  // A start later than `now`, as when two devices' clocks differ, gives zero instead of a negative
  // time.
  return std::max(std::chrono::microseconds(0), std::chrono::duration_cast<std::chrono::microseconds>(now - *from));
}

std::optional<std::chrono::microseconds> occupiedFor(const FloorTableStateView& table,
                                                     const std::optional<TicketView>& ticket, WallTime now) {
  // The occupancy test comes first because a table can still carry a start time when it is no
  // longer occupied.
  if (!isOccupied(urgencyOf(table, ticket, now))) return std::nullopt;
  return seatedFor(table, ticket, now);
}

std::optional<qint32> guestsShown(const FloorTableStateView& table, const std::optional<TicketView>& ticket,
                                  std::optional<qint32> pendingCovers) {
  std::optional<qint32> covers = table.covers();
  if (!covers && ticket) covers = ticket->covers();
  if (!covers) covers = pendingCovers;
  // The check comes after the source is chosen: a table that records 0 covers shows none, even
  // when its ticket says 4.
  if (!covers || *covers < 1) return std::nullopt;
  return covers;
}

QString sectionKeyOf(const FloorTableStateView& table, const QList<FloorSectionInfo>& sections) {
  if (table.sectionId())
    for (const FloorSectionInfo& s : sections)
      if (s.id() == *table.sectionId()) return s.id();
  // A section id that is not in the list also lands here, so the table stays in a group instead of
  // disappearing.
  return kNoSection;
}

bool hasFloorPlan(const FloorLayoutView& layout) {
  return !layout.sections().isEmpty() || !layout.tables().isEmpty();
}

DurationUnits DurationUnits::of(KavroBridge& core) {
  return {trKey(core, "common.hours_short"), trKey(core, "common.minutes_short")};
}

QString formatMinutes(qint64 minutes, const DurationUnits& units) {
  if (minutes < 1) return QStringLiteral("0") + units.minutes;
  if (minutes < 60) return QString::number(minutes) + units.minutes;
  // Minutes are padded to two digits: 125 with units "h" and "m" gives "2h 05m".
  return QStringLiteral("%1%2 %3%4")
      .arg(minutes / 60)
      .arg(units.hours)
      .arg(minutes % 60, 2, 10, QLatin1Char('0'))
      .arg(units.minutes);
}

QString formatSeatedFor(std::chrono::microseconds duration, const DurationUnits& units) {
  // The cast drops the part minute, so 59 seconds shows as 0 and 119 seconds as 1.
  return formatMinutes(std::chrono::duration_cast<std::chrono::minutes>(duration).count(), units);
}

QString turnsText(qint64 hundredths) {
  // Tenths, rounded half away from zero.
  const qint64 tenths = (hundredths + (hundredths < 0 ? -5 : 5)) / 10;
  // The sign is written separately because dividing by 10 would lose it for values between -1 and
  // 0: -30 hundredths is -3 tenths, shown as "-0.3". 125 becomes 13 tenths, "1.3".
  const qint64 magnitude = tenths < 0 ? -tenths : tenths;
  return QStringLiteral("%1%2.%3").arg(tenths < 0 ? QStringLiteral("-") : QString()).arg(magnitude / 10).arg(magnitude % 10);
}

qint64 ticketAmountMinor(const TicketView& ticket) {
  // Once there is a bill its total replaces the ticket's own.
  return ticket.bill() ? ticket.bill()->totalMinor() : ticket.totalMinor();
}

std::optional<QString> voidReason(const std::optional<QString>& reasonText, const QString& note) {
  QStringList parts;
  if (hasText(reasonText)) parts << *reasonText;
  const QString trimmed = note.trimmed();
  if (!trimmed.isEmpty()) parts << trimmed;
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(QStringLiteral(" — "));
}

FireTicketArgs fireTicketArgs(const CartPlace& place, const CartMeta& meta,
                              std::optional<qint32> tableCovers, std::optional<qint32> pendingCovers) {
  FireTicketArgs args;
  args.tableId = place.table();
  args.guestName = cart::cartTitle(meta);
  if (!args.guestName) args.guestName = meta.guestName();
  // The table's count comes first, then the pending one, then the cart's. Unlike `guestsShown`,
  // values below 1 are passed on.
  args.covers = tableCovers ? tableCovers : pendingCovers ? pendingCovers : meta.covers();
  args.bookingId = meta.bookingId();
  args.customerId = meta.customerId();
  return args;
}

BillDiscountSent billDiscountSent(const std::optional<DiscountView>& picked, bool cleared) {
  // A picked discount wins over the cleared flag. "none" is an explicit removal, while the default
  // value at the end says nothing about the discount.
  if (picked) return {picked->id(), picked->kind(), picked->value()};
  if (cleared) return {std::nullopt, QStringLiteral("none"), std::nullopt};
  return {};
}

std::optional<SettleTicketArgs> settleTicketArgs(const TicketView& ticket, const std::optional<QString>& tillId,
                                                 const checkout::Tender& tender, const BillChoices& choices) {
  // In split mode this is the method of the largest leg, so a split without a leg above 0 has no
  // method and cannot be settled.
  const std::optional<MethodId> method = checkout::saleMethodId(tender);
  if (!method || !tillId) return std::nullopt;
  SettleTicketArgs args;
  args.ticketId = ticket.id();
  args.tillId = *tillId;
  args.methodId = *method;
  // Cash is 0 for split and non-cash sales, so the field stays unset for them.
  if (const qint64 tendered = checkout::tenderedToSend(tender); tendered >= 1) args.tenderedMinor = tendered;
  if (tender.tipMinor >= 1) args.tipMinor = tender.tipMinor;
  args.tipMethodId = checkout::tipMethodToSend(tender);
  const BillDiscountSent discount = billDiscountSent(choices.discount, choices.discountCleared);
  args.billDiscountId = discount.id;
  args.billDiscountKind = discount.kind;
  args.billDiscountValue = discount.value;
  args.redemptions = choices.redemptions;
  // The member id goes along only when there is something to redeem.
  if (!args.redemptions.isEmpty()) args.loyaltyMemberId = choices.loyaltyMemberId;
  // With legs of 500, 300 and 0, the first two are sent and `methodId` is the 500 leg's.
  if (tender.splitMode) args.splits = checkout::splitLegs(tender.splitAmounts);
  args.waiveService = choices.waiveService;
  args.billDiscountApproval = choices.discountApproval;
  args.customerId = choices.customerId;
  return args;
}

}  // namespace kavro::floor
