/*
 * Gives a widget the focus from a post-frame callback, either directly or through a route status
 * listener that disconnects itself when the entrance ends, with guarded pointers covering
 * deletions in between.
 */
#include "design_system/focus.h"

#include <QPointer>
#include <QWidget>

#include <memory>

#include "toolkit/clock.h"
#include "toolkit/failure.h"
#include "toolkit/navigator.h"

namespace kavro {

void EntranceFocus::focusAfterEntrance(QWidget* owner, QWidget* node) {
  clock().postFrame([owner = QPointer<QWidget>(owner), node = QPointer<QWidget>(node)] {
    if (!owner || !node) return;
    Route* route = Route::of(owner);
    if (!route || route->animation().status() == AnimationStatus::completed) {
      node->setFocus(Qt::OtherFocusReason);
      return;
    }
    // Heard once: the listener goes at the end of the entrance, or with the owner.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(route, &Route::statusChanged, owner, [connection, node](AnimationStatus s) {
      if (s != AnimationStatus::completed && s != AnimationStatus::dismissed) return;
      // Disconnected before the focus moves, so a status change set off by focus handlers cannot
      // enter here again.
      QObject::disconnect(*connection);
      if (s == AnimationStatus::completed && node)
        runReported("entrance focus", [&] { node->setFocus(Qt::OtherFocusReason); });
    });
  });
}

}  // namespace kavro
