/*
 * Derives the list of preferred orientations from the screen size, the tablet threshold, the mode
 * and the chosen landscape side. A change to an input that affects the list goes through apply,
 * which rebuilds it. setMode, flip and setTabletThresholdInches pass the new value to their
 * persister if one is installed; the restore methods do not, so loading a saved value never writes
 * it back. setMode and flip emit changed at once, while the other paths defer it to a microtask.
 */
#include "app_core/orientation.h"

#include <QPointer>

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
  // Written as negated comparisons so that a NaN side also gives 0.
  if (!(size.width() > 0) || !(size.height() > 0)) return 0;
  // At 160 logical pixels per inch, 960 x 1280 has a diagonal of 1600 pixels, or 10 inches, a
  // tablet under the initial threshold of 7; 360 x 800 comes to about 5.5, a phone.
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
  // An unusable size falls back on the last good one; with none so far, the device counts as a
  // tablet.
  const bool tablet = _lastSize.isEmpty() || diagonalInches(_lastSize) >= _tabletThresholdInches;
  // The _applied test lets the first call through even when the class matches the initial one,
  // since no orientations have been set until then.
  if (!_applied || tablet != _isTablet) {
    _isTablet = tablet;
    apply();
    notifyDeferred();
  }
}

void OrientationController::changeThreshold(double inches, bool persist) {
  if (inches == _tabletThresholdInches) return;
  _tabletThresholdInches = inches;
  // Without a known size there is nothing to classify, so the class stays and the new threshold is
  // used at the next setDeviceClass.
  if (_lastSize.width() > 0 && _lastSize.height() > 0) {
    const bool tablet = diagonalInches(_lastSize) >= inches;
    if (tablet != _isTablet) {
      _isTablet = tablet;
      apply();
    }
  }
  if (persist && onTabletThresholdChanged) onTabletThresholdChanged(inches);
  // Listeners are told even when the class did not change, because the threshold itself did.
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
  // In portrait there is no side to swap, so the stored side is neither changed nor persisted.
  if (!landscapeSetInForce()) return;
  _landscapeRight = !_landscapeRight;
  apply();
  if (onLandscapeRightChanged) onLandscapeRightChanged(_landscapeRight);
  Q_EMIT changed();
}

void OrientationController::restoreFlip(bool landscapeRight) {
  if (landscapeRight == _landscapeRight) return;
  _landscapeRight = landscapeRight;
  // In portrait the side is only remembered; the next apply in landscape uses it.
  if (landscapeSetInForce()) apply();
  notifyDeferred();
}

}  // namespace kavro
