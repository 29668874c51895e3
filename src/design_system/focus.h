#pragma once
// Focus that waits for a page to arrive: a field that should take the focus by itself takes it only
// once the route holding it has finished its entrance, so the keyboard does not rise mid-slide.

class QWidget;

namespace kavro {

struct EntranceFocus {
  // After the current frame: gives `node` the focus at once when `owner` lies in no route or its
  // route has already come in, else when the route's entrance completes. A route that leaves before
  // it completes never gives the focus; nor does anything once `owner` or `node` is gone.
  static void focusAfterEntrance(QWidget* owner, QWidget* node);
};

}  // namespace kavro
