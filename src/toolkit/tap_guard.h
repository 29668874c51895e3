#pragma once
// A tap aimed at what the screen showed a moment ago must not act on what took its place. Where a
// screen changes by itself under a finger (a card that closes on its own, a list whose rows move), it
// marks the area that changed; a press that lands there within the hold is dropped with the rest of its
// gesture (moves and release), so nothing that appeared there takes it. The next press goes through.
// Time is the clock's, so tests drive the hold with the fake clock.

#include <QPointF>
#include <QRect>

#include <optional>

#include "toolkit/clock.h"

class QWidget;

namespace kavro::tap_guard {

// How long after a change a press in its area still counts as aimed at what was there: about the time
// a person takes to see the change and hold back a tap already on its way.
inline constexpr Millis kSettle{500};

// `area` changed by itself: presses inside its rectangle (as it is now, in its window) are dropped for
// `hold` from now. A longer hold covers an area that keeps moving for a while (a card sliding away).
void changedBySelf(const QWidget* area, Millis hold = kSettle);
// The same for a rectangle in `window`'s coordinates.
void changedBySelf(const QWidget* window, const QRect& rect, Millis hold = kSettle);

// Whether a press at `globalPos` on `window` would be dropped now.
bool holds(const QWidget* window, QPointF globalPos);

// When a person last pressed (or scrolled) inside `area`, by the clock: none when the window's latest
// press or scroll fell elsewhere, or none came since presses are watched. `watchPresses` starts the
// watch; an area that asks later calls it when made.
void watchPresses();
std::optional<Millis> lastTouchIn(const QWidget* area);

}  // namespace kavro::tap_guard
