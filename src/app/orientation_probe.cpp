#include "app/orientation_probe.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace kavro {

namespace {

// Whether a press on `target` lands on what holds the focus or gives it to something, as Qt decides
// before the press is delivered: the nearest enabled ancestor, up to the window, that takes click
// focus (with its focus proxy). Such a press keeps what Qt gave; only a press on nothing focusable
// closes the keyboard.
bool pressTakesFocus(QWidget* target) {
  for (QWidget* w = target; w; w = w->parentWidget()) {
    QWidget* proxy = w;
    while (proxy->focusProxy()) proxy = proxy->focusProxy();
    if (proxy->hasFocus()) return true;
    if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) && (proxy->focusPolicy() & Qt::ClickFocus))
      return true;
    if (w->isWindow()) break;
  }
  return false;
}

// Watches the page for its size and the whole application for presses that land inside the page.
class OrientationProbe : public QObject {
 public:
  OrientationProbe(QWidget* page, OrientationController& controller)
      : QObject(page), _page(page), _controller(controller) {
    page->installEventFilter(this);
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Resize:
      case QEvent::Show:
        if (watched == _page) _controller.setDeviceClass(_page->size());
        break;
      case QEvent::MouseButtonPress:
      case QEvent::TouchBegin:
        if (watched == _page ||
            (watched->isWidgetType() && _page->isAncestorOf(static_cast<QWidget*>(watched)))) {
          if (QWidget* focused = QApplication::focusWidget();
              focused && !pressTakesFocus(static_cast<QWidget*>(watched)))
            focused->clearFocus();
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QWidget* _page;
  OrientationController& _controller;
};

}  // namespace

void installOrientationProbe(QWidget* page, OrientationController& controller) {
  new OrientationProbe(page, controller);
  controller.setDeviceClass(page->size());
}

}  // namespace kavro
