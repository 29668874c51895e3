#include "app/orientation_probe.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace kavro {

namespace {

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
          if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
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
