#include "app_core/orientation.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cmath>

#include "toolkit/clock.h"

namespace kavro {

QString orientationModeName(OrientationMode mode) {
  switch (mode) {
    case OrientationMode::portrait:
      return QStringLiteral("portrait");
    case OrientationMode::landscape:
      return QStringLiteral("landscape");
    case OrientationMode::device:
      break;
  }
  return QStringLiteral("device");
}

OrientationMode parseOrientationMode(const QString& text) {
  if (text == QLatin1String("portrait")) return OrientationMode::portrait;
  if (text == QLatin1String("landscape")) return OrientationMode::landscape;
  return OrientationMode::device;
}

OrientationController::OrientationController() = default;

OrientationController& OrientationController::instance() {
  static OrientationController* controller = new OrientationController();  // lives for the process
  return *controller;
}

double OrientationController::diagonalInches(QSizeF size) {
  if (!(size.width() > 0) || !(size.height() > 0)) return 0;
  return std::sqrt(size.width() * size.width() + size.height() * size.height()) / kLogicalPixelsPerInch;
}

bool OrientationController::landscapeSetInForce() const {
  return _mode == OrientationMode::landscape || (_mode == OrientationMode::device && _isTablet);
}

void OrientationController::apply() {
  _applied = true;
  if (landscapeSetInForce()) {
    _preferred =
        _landscapeRight
            ? QList<DeviceOrientation>{DeviceOrientation::landscapeRight, DeviceOrientation::landscapeLeft}
            : QList<DeviceOrientation>{DeviceOrientation::landscapeLeft, DeviceOrientation::landscapeRight};
  } else {
    _preferred = {DeviceOrientation::portraitUp};
  }
}

void OrientationController::notifyDeferred() {
  // Classifying can happen while a page is being built: tell listeners once the caller has returned.
  QPointer<OrientationController> self(this);
  clock().microtask([self] {
    if (self) Q_EMIT self->changed();
  });
}

void OrientationController::setDeviceClass(QSizeF size) {
  if (size.width() > 0 && size.height() > 0) _lastSize = size;
  const bool tablet = _lastSize.isEmpty() || diagonalInches(_lastSize) >= _tabletThresholdInches;
  if (!_applied || tablet != _isTablet) {
    _isTablet = tablet;
    apply();
    notifyDeferred();
  }
}

void OrientationController::changeThreshold(double inches, bool persist) {
  if (inches == _tabletThresholdInches) return;
  _tabletThresholdInches = inches;
  if (_lastSize.width() > 0 && _lastSize.height() > 0) {
    const bool tablet = diagonalInches(_lastSize) >= inches;
    if (tablet != _isTablet) {
      _isTablet = tablet;
      apply();
    }
  }
  if (persist && onTabletThresholdChanged) onTabletThresholdChanged(inches);
  notifyDeferred();
}

void OrientationController::setTabletThresholdInches(double inches) {
  changeThreshold(inches, true);
}
void OrientationController::restoreTabletThresholdInches(double inches) {
  changeThreshold(inches, false);
}

void OrientationController::setMode(OrientationMode mode) {
  if (mode == _mode) return;
  _mode = mode;
  apply();
  if (onModeChanged) onModeChanged(mode);
  Q_EMIT changed();
}

void OrientationController::restoreMode(OrientationMode mode) {
  _mode = mode;
  apply();
  notifyDeferred();
}

void OrientationController::flip() {
  if (!landscapeSetInForce()) return;
  _landscapeRight = !_landscapeRight;
  apply();
  if (onLandscapeRightChanged) onLandscapeRightChanged(_landscapeRight);
  Q_EMIT changed();
}

void OrientationController::restoreFlip(bool landscapeRight) {
  if (landscapeRight == _landscapeRight) return;
  _landscapeRight = landscapeRight;
  if (landscapeSetInForce()) apply();
  notifyDeferred();
}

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
