/*
 * Looks up the translated words for the floor's plan and list in one go, so that naming a table's
 * state later is a plain choice among texts already held. Each of() fills its struct through the
 * core; the status words then turn a reading from the floor rules into one of those texts. The
 * texts stay in the language they were read in, so a change of language needs a new of().
 */
#include "records/floor_words.h"

#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "records/floor_rules.h"

namespace kavro::floor {

namespace {

// The word of a table whose food is ready, for the plan and the list alike. A language without it reads
// the table as seated rather than blank.
QString readyWord(KavroBridge& core) {
  const QString ready = trKey(core, QStringLiteral("bill.ready"));
  return ready.isEmpty() ? trKey(core, QStringLiteral("tables.seated")) : ready;
}

}  // namespace

TableStatusWords TableStatusWords::of(KavroBridge& core) {
  TableStatusWords w;
  w.free = trKey(core, QStringLiteral("tables.free"));
  w.held = trKey(core, QStringLiteral("tables.held_res"));
  w.seated = trKey(core, QStringLiteral("tables.seated"));
  w.needsClearing = trKey(core, QStringLiteral("tables.needs_clearing"));
  w.reserved = trKey(core, QStringLiteral("tables.reserved"));
  w.ready = readyWord(core);
  w.locale = core.locale();
  // The closure stores a pointer to the core, so the core must outlive each copy of these words
  // whose time may still be called.
  KavroBridge* bridge = &core;
  w.time = [bridge](const QString& stamp) { return bridge->formatTime(stamp, TimeStyle::time); };
  return w;
}

QString TableStatusWords::wordFor(FloorUrgency urgency, bool held) const {
  switch (urgency) {
    case FloorUrgency::needsClearing: return needsClearing;
    case FloorUrgency::foodReady: return ready;
    case FloorUrgency::seated: return seated;
    case FloorUrgency::reserved: return reserved;
    case FloorUrgency::free: break;
  }
  // held counts for a free table alone: a seated one with held set still reads as seated. The
  // parameter hides the field of the same name, hence this->.
  return held ? this->held : free;
}

QString TableStatusWords::wordFor(const FloorTableStateView& table, const std::optional<TicketView>& ticket,
                                  WallTime now) const {
  const FloorUrgency urgency = urgencyOf(table, ticket, now);
  return wordFor(urgency, drawnHeld(table, urgency));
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
  w.ready = readyWord(core);
  w.seats = readPlural(core, QStringLiteral("tables.seats"));
  w.guests = readPlural(core, QStringLiteral("tables.guests"));
  return w;
}

QString guestsText(KavroBridge& core, qint64 count) {
  return readPlural(core, QStringLiteral("tables.guests")).counted(count);
}

}  // namespace kavro::floor
