#pragma once

#include <QList>
#include <QObject>
#include <QSizeF>

#include <functional>

namespace kavro {

enum class OrientationMode { device, portrait, landscape };

// The orientations the application asks the system for. On a desktop they are recorded and reported,
// not enforced.
enum class DeviceOrientation { portraitUp, landscapeLeft, landscapeRight };

QString orientationModeName(OrientationMode mode);
// Lenient: any text but "portrait" or "landscape" is the device mode.
OrientationMode parseOrientationMode(const QString& text);

// Classifies the device as phone or tablet from its diagonal, keeps the orientation mode and the
// preferred landscape side, and applies them as the preferred orientations. One per process.
class OrientationController : public QObject {
  Q_OBJECT

 public:
  static constexpr double kLogicalPixelsPerInch = 160.0;

  OrientationController();
  static OrientationController& instance();

  static double diagonalInches(QSizeF size);

  double tabletThresholdInches() const { return _tabletThresholdInches; }
  QSizeF lastSize() const { return _lastSize; }
  bool isTablet() const { return _isTablet; }
  bool landscapeRight() const { return _landscapeRight; }
  bool applied() const { return _applied; }
  OrientationMode mode() const { return _mode; }
  // The list last handed to the system, preferred first.
  QList<DeviceOrientation> preferredOrientations() const { return _preferred; }
  bool landscapeSetInForce() const;

  void setDeviceClass(QSizeF size);
  void setMode(OrientationMode mode);
  void flip();
  void setTabletThresholdInches(double inches);

  void restoreMode(OrientationMode mode);
  void restoreFlip(bool landscapeRight);
  void restoreTabletThresholdInches(double inches);

  // Persisters installed by the boot; each is empty until then.
  std::function<void(OrientationMode mode)> onModeChanged;
  std::function<void(bool landscapeRight)> onLandscapeRightChanged;
  std::function<void(double tabletThresholdInches)> onTabletThresholdChanged;

 Q_SIGNALS:
  void changed();

 private:
  void apply();
  void notifyDeferred();
  void changeThreshold(double inches, bool persist);

  double _tabletThresholdInches = 7.0;
  QSizeF _lastSize;
  bool _isTablet = true;
  bool _landscapeRight = true;
  bool _applied = false;
  OrientationMode _mode = OrientationMode::device;
  QList<DeviceOrientation> _preferred;
};

}  // namespace kavro
