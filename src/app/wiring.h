#pragma once
// Widgets that read state but may be built before they sit in the widget tree (a sheet's content is
// placed in its card after it is built): their first rebuild waits until a container is above them.

#include <QEvent>
#include <QWidget>

#include "state/widget_ref.h"

namespace kavro {

// Call from the constructor and from event(): runs `wire` once, as soon as `widget` sits below a
// provided container (at once when it already does).
template <class Wire>
void wireWhenPlaced(QWidget* widget, bool& wired, const QEvent* event, Wire wire) {
  if (wired) return;
  if (event && event->type() != QEvent::ParentChange && event->type() != QEvent::Show) return;
  if (!containerFor(widget)) return;
  wired = true;
  wire();
}

}  // namespace kavro
