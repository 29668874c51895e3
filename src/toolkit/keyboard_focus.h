#pragma once
// The keyboard's way through a window: Tab and Shift+Tab move in reading order (right to left in a
// right-to-left window) among the controls of the open modal route, or of the window when none is
// open, wrapping at the ends; arrows move among the controls of one group (a grid, a row of chips);
// the focused control shows its mark only while the person works by keys.

#include <QList>
#include <Qt>

class QWidget;

namespace kavro {

struct KeyboardFocus {
  // Installs the application-wide key handling once.
  static void ensure();
  // Whether the focused control draws its mark: the last input was a key, not a press.
  static bool marksShown();
  // The control the last press landed on, when no key has been pressed since; else none.
  static QWidget* pressedControl();
  // Where the focus stays now: the view of the top-most modal route that is open, else the window.
  static QWidget* scopeOf(QWidget* window);
  // The widgets of `scope` that Tab reaches, in reading order.
  static QList<QWidget*> order(QWidget* scope);
  // One Tab step in `window` from the focused widget; false when nothing can take the focus.
  static bool step(QWidget* window, bool forward);
  // The nearest Tab stop of `from`'s group that lies the way of the arrow `key`; none when none does.
  static QWidget* arrowTarget(QWidget* from, Qt::Key key);
  // Gives `widget` the focus as a key would, scrolled into view.
  static void focus(QWidget* widget, Qt::FocusReason reason);
};

}  // namespace kavro
