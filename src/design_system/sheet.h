#pragma once
// The bottom sheet, the system's main overlay: a card that springs up from the bottom edge over the
// shared scrim, can be dragged down by its grabber to dismiss, sits above the on-screen keyboard and
// hands a result back to its caller. Inside a side-panel host the same call opens a panel page
// instead, so a feature written once runs as a sheet on phones and as a panel on the tablet.

#include <memory>
#include <optional>

#include "design_system/sheet_surface.h"
#include "toolkit/navigator.h"

namespace kavro {

// Where a sheet opened from `context` goes: a panel page on the panel host's navigator when a host
// with a mounted navigator lies above `context` (panel pages that should give way are popped first),
// else a sheet route on the root navigator, covering the whole shell. Throws std::logic_error when no
// navigator lies above `context`.
struct SheetPlacement {
  Navigator* navigator;
  std::unique_ptr<Route> route;
};
SheetPlacement placeKavroSheet(QWidget* context, SheetBuilder builder, const SheetOptions& options);

// Opens the content as above; completes with the result, or with nothing when the surface closed
// without one (a panel page that gave way, a scrim tap).
template <class T>
QCoro::Task<std::optional<T>> showKavroSheet(QWidget* context, SheetBuilder builder,
                                             SheetOptions options = {}) {
  SheetPlacement placement = placeKavroSheet(context, std::move(builder), options);
  return placement.navigator->push<T>(std::move(placement.route));
}

}  // namespace kavro
