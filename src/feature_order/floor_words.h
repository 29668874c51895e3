#pragma once
// The translated words the floor's plan and list show, and the table tests that choose a status word
// (and that moves share).

#include <QString>

#include <functional>

#include "core_bridge/generated/api/floor.h"
#include "toolkit/clock.h"

namespace kavro {
class KavroBridge;
}

namespace kavro::floor {

bool tableNeedsClearing(const FloorTableStateView& table);
// "1 guest", "4 guests": the count with the word for one or for more ("tables.guest", "tables.guests").
QString guestsText(qint64 count, const std::function<QString(const QString& key)>& tr);
// "1 seat", "4 seats" likewise ("tables.seat", "tables.seats").
QString seatsText(qint64 count, const std::function<QString(const QString& key)>& tr);
// A confirmed booking is attached.
bool tableHasBooking(const FloorTableStateView& table);
bool tableBookingSeated(const FloorTableStateView& table);
// A confirmed booking whose hold time has come (an unreadable hold time has not).
bool tableIsReserved(const FloorTableStateView& table, WallTime now);
bool tableIsReserved(const FloorTableStateView& table);

// The status words handed to every glyph of the plan, read once per build.
struct TableStatusWords {
  QString free;
  QString held;
  QString seated;
  QString needsClearing;
  QString reserved;
  QString ready;
  QString locale;
  // A stamp as a clock time in the core's time style.
  std::function<QString(const QString& stamp)> time;

  static TableStatusWords of(KavroBridge& core);
  // The word of a table; `occupied` when it has a live ticket or a held draft.
  QString wordFor(const FloorTableStateView& table, bool occupied, WallTime now) const;
  QString wordFor(const FloorTableStateView& table, bool occupied) const;
};

// The words of the floor's list, read once per build of the floor's body.
struct FloorListWords {
  QString cleared;
  QString charge;
  QString seatBooking;
  QString free;
  QString seated;
  QString reserved;
  QString needsClearing;
  QString ready;
  QString seats;
  QString guests;
  QString guest;
  QString seat;
  QString seatsText(qint64 count) const { return QString::number(count) + QLatin1Char(' ') + (count == 1 ? seat : seats); }
  QString guestsText(qint64 count) const { return QString::number(count) + QLatin1Char(' ') + (count == 1 ? guest : guests); }

  static FloorListWords of(KavroBridge& core);
};

}  // namespace kavro::floor
