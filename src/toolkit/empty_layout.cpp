/*
 * Drains a layout item by item, going down into inner layouts first, and disposes of each widget
 * as asked.
 */
#include "toolkit/empty_layout.h"

#include <QLayout>
#include <QWidget>

namespace kavro {

void emptyLayout(QLayout* layout, Emptying how, const std::function<bool(QWidget*)>& keep) {
  if (!layout) return;
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QLayout* inner = item->layout()) emptyLayout(inner, how, keep);
    if (QWidget* w = item->widget(); w && how != Emptying::keepWidgets && !(keep && keep(w))) {
      if (how == Emptying::deleteNow) {
        delete w;
      } else {
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
      }
    }
    // Deleting a widget's item leaves the widget alone; an inner layout is its own item and is
    // empty by now.
    delete item;
  }
}

}  // namespace kavro
