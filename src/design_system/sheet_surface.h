#pragma once
// What a sheet and a panel page share, below both: the sizes and tones of the card, the builder of its
// content, the surface that closes with a result, and the navigator overlays go on. showKavroSheet
// (sheet.h) chooses between them.

#include <QtGlobal>

#include <any>
#include <functional>

class QWidget;

namespace kavro {

class Navigator;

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

}  // namespace kavro
