/*
 * Turns a floor table's status, booking and hold time into one translated word, and reads the word
 * sets the plan and the list draw with. The small table tests feed wordFor, which ranks them so
 * that a table matching several still gets a single word. The forms without a time take the
 * current wall time from the clock, so a build that must judge its tables by one instant passes
 * its own.
 */
#include "feature_order/floor_words.h"

#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "records/stamp.h"

namespace kavro::floor {

bool tableNeedsClearing(const FloorTableStateView& table) {
  return table.status() == TableStatus::dirty;
}

bool tableHasBooking(const FloorTableStateView& table) {
  return table.bookingId() && table.bookingStatus() == QLatin1String("confirmed");
}

bool tableBookingSeated(const FloorTableStateView& table) {
  return table.bookingId() && table.bookingStatus() == QLatin1String("seated");
}

// An attached booking alone does not reserve the table: with a hold from 18:00 this is false at
// 17:59 and true from 18:00 on, and it is false with no hold time at all.
bool tableIsReserved(const FloorTableStateView& table, WallTime now) {
  if (!tableHasBooking(table) || !table.bookingHoldFrom()) return false;
  const std::optional<WallTime> from = parseStamp(*table.bookingHoldFrom());
  return from && *from <= now;
}

bool tableIsReserved(const FloorTableStateView& table) {
  return tableIsReserved(table, clock().wallNow());
}

TableStatusWords TableStatusWords::of(KavroBridge& core) {
  TableStatusWords w;
  w.free = trKey(core, QStringLiteral("tables.free"));
  w.held = trKey(core, QStringLiteral("tables.held_res"));
  w.seated = trKey(core, QStringLiteral("tables.seated"));
  w.needsClearing = trKey(core, QStringLiteral("tables.needs_clearing"));
  w.reserved = trKey(core, QStringLiteral("tables.reserved"));
  w.ready = trKey(core, QStringLiteral("bill.ready"));
  w.locale = core.locale();
  // The time function keeps a plain pointer to the core, so the core must outlive every copy of
  // these words.
  KavroBridge* bridge = &core;
  w.time = [bridge](const QString& stamp) { return bridge->formatTime(stamp, TimeStyle::time); };
  return w;
}

// The first match wins: an occupied table reads as seated even while dirty, and a dirty one with a
// due booking still asks for clearing.
QString TableStatusWords::wordFor(const FloorTableStateView& table, bool occupied, WallTime now) const {
  if (occupied || table.status() == TableStatus::seated || tableBookingSeated(table)) return seated;
  if (tableNeedsClearing(table)) return needsClearing;
  if (tableIsReserved(table, now)) return reserved;
  if (table.status() == TableStatus::held) return held;
  return free;
}

QString TableStatusWords::wordFor(const FloorTableStateView& table, bool occupied) const {
  return wordFor(table, occupied, clock().wallNow());
}

FloorListWords FloorListWords::of(KavroBridge& core) {
  FloorListWords w;
  w.cleared = trKey(core, QStringLiteral("floor.cleared"));
  w.charge = trKey(core, QStringLiteral("sell.charge"));
  w.seatBooking = trKey(core, QStringLiteral("tables.seat_booking"));
  w.free = trKey(core, QStringLiteral("tables.free"));
  w.seated = trKey(core, QStringLiteral("tables.seated"));
  w.reserved = trKey(core, QStringLiteral("tables.reserved"));
  w.needsClearing = trKey(core, QStringLiteral("tables.needs_clearing"));
  w.ready = trKey(core, QStringLiteral("ticket.status.ready"));
  w.seats = PluralText::read(core, QStringLiteral("tables.seats"));
  w.guests = PluralText::read(core, QStringLiteral("tables.guests"));
  return w;
}

QString guestsText(KavroBridge& core, qint64 count) {
  return PluralText::read(core, QStringLiteral("tables.guests")).numbered(count);
}

}  // namespace kavro::floor
