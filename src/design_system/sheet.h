#pragma once
// The bottom sheet, the system's main overlay: a card that springs up from the bottom edge over the
// shared scrim, can be dragged down by its grabber to dismiss, sits above the on-screen keyboard and
// hands a result back to its caller. Inside a side-panel host the same call opens a panel page
// instead, so a feature written once runs as a sheet on phones and as a panel on the tablet.

#include <QtGlobal>

#include <any>
#include <functional>
#include <memory>
#include <optional>

#include "toolkit/navigator.h"

class QWidget;

namespace kavro {

// How tall the card is; `heightFactor` is the share of the height left above the keyboard that the
// card may use.
enum class SheetSize {
  auto_,  // `auto` (a keyword here): exactly the maximum card height
  large,  // exactly the maximum card height
  hug,    // its content's height, at most the maximum card height
};
double heightFactor(SheetSize size);

// The card's fill: `surface`, or `canvas` for `ground`.
enum class KavroSheetTone { surface, ground };

struct SheetOptions {
  SheetSize size = SheetSize::auto_;
  qreal maxWidth = 600;
  KavroSheetTone tone = KavroSheetTone::surface;
};

// Builds a sheet's content. The widget is placed inside the card (or the panel page), so
// KavroSheet::close called from it or anything below it finds that surface.
using SheetBuilder = std::function<QWidget*()>;

// A surface that can close itself with a result: the sheet page, the panel page, the top card.
class DismissibleSurface {
 public:
  virtual ~DismissibleSurface() = default;
  virtual void dismissWith(std::any result) = 0;
};

struct KavroSheet {
  // Closes whichever sheet, panel page or top card holds `context`, with `result`; outside any, asks
  // the nearest navigator to pop politely when it can.
  static void close(const QWidget* context, std::any result = {});
};

// The root navigator that overlays opened from `context` go on (sheets, dialogs, top cards). Throws
// std::logic_error when no navigator lies above `context` (nor is it one).
Navigator* overlayNavigatorOf(QWidget* context);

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
