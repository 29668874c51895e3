/*
 * Finds where an overlay belongs: closing walks up the widget parents to the nearest surface that
 * can dismiss itself, and opening takes the root navigator or throws.
 */
#include "design_system/sheet_surface.h"

#include <QWidget>

#include <stdexcept>

#include "toolkit/navigator.h"

namespace kavro {

double heightFactor(SheetSize size) {
  switch (size) {
    case SheetSize::auto_:
      return 0.88;
    case SheetSize::large:
      return 0.94;
    case SheetSize::hug:
      return 0.92;
  }
  return 0.88;
}

void KavroSheet::close(const QWidget* context, std::any result) {
  for (QWidget* w = const_cast<QWidget*>(context); w; w = w->parentWidget()) {
    if (auto* surface = dynamic_cast<DismissibleSurface*>(w)) {
      surface->dismissWith(std::move(result));
      return;
    }
  }
  // Reached only when no ancestor took the result, so `result` has not been moved from yet.
  Navigator* nav = Navigator::maybeOf(context);
  if (nav && nav->canPop()) nav->maybePop(std::move(result));
}

Navigator* overlayNavigatorOf(QWidget* context) {
  Navigator* root = Navigator::rootOf(context);
  if (!root) root = qobject_cast<Navigator*>(context);
  if (!root) throw std::logic_error("an overlay needs a navigator above the widget that opens it");
  return root;
}

}  // namespace kavro
