#pragma once
// The translated words the floor's plan and list show, read once per build; the table tests that
// choose a status word are the floor rules'.

#include <QString>

#include <functional>

#include "core_bridge/generated/api/floor.h"
#include "core_bridge/uitext.h"
#include "toolkit/clock.h"

namespace kavro {
class KavroBridge;
class TicketView;
}

namespace kavro::floor {

enum class FloorUrgency;  // records/floor_rules.h

// "1 guest", "4 guests": the count with the word's form for it ("tables.guests").
QString guestsText(KavroBridge& core, qint64 count);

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
  // The word of a table's reading: a lookup, the reading being the floor rules' (urgencyOf, drawnHeld).
  QString wordFor(FloorUrgency urgency, bool held) const;
  // The word of a table with its live ticket (or none) at `now`.
  QString wordFor(const FloorTableStateView& table, const std::optional<TicketView>& ticket, WallTime now) const;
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
  PluralText seats;
  PluralText guests;

  static FloorListWords of(KavroBridge& core);
};

}  // namespace kavro::floor
