#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QSettings;

namespace kavro {

// The few settings that belong to this device's front-end rather than to the core. A thin typed layer
// over the preferences store: getters read the store's current value, setters write through.
class HostVault {
 public:
  // Keys and their values when absent.
  static inline const QString kThemeKey = QStringLiteral("kavro.theme");
  static inline const QString kLocaleKey = QStringLiteral("kavro.locale");
  static inline const QString kSellLayoutKey = QStringLiteral("kavro.sell_layout");
  static inline const QString kMotionKey = QStringLiteral("kavro.motion");
  static inline const QString kOrientationModeKey = QStringLiteral("kavro.orientation_mode");
  static inline const QString kTabletThresholdKey = QStringLiteral("kavro.tablet_threshold_inches");
  static inline const QString kLandscapeRightKey = QStringLiteral("kavro.landscape_right");
  static inline const QString kSignedInHereKey = QStringLiteral("kavro.signed_in_here");

  // Opens the application's preferences store. Throws when it cannot be opened: a KavroError::internal
  // with the core's words when its storage is full or read-only (storageRefusal), else a
  // std::runtime_error; neither names the file (the log does).
  static QCoro::Task<HostVault> open();
  // Opens a store kept in the given INI file (tests, or a store placed elsewhere).
  static HostVault openFile(const QString& path);

  QString themeMode() const;
  void setThemeMode(const QString& value);
  QString locale() const;
  void setLocale(const QString& value);
  QString sellLayout() const;
  void setSellLayout(const QString& value);
  QString motion() const;
  void setMotion(const QString& value);
  QString orientationMode() const;
  void setOrientationMode(const QString& value);
  double tabletThresholdInches() const;
  void setTabletThresholdInches(double value);
  bool landscapeRight() const;
  void setLandscapeRight(bool value);
  // Whether anyone has signed in on this device (absent: no one yet).
  bool signedInHere() const;
  void setSignedInHere();

 private:
  explicit HostVault(std::shared_ptr<QSettings> store);
  static HostVault checked(std::shared_ptr<QSettings> store);
  QString text(const QString& key, const QString& absent) const;

  std::shared_ptr<QSettings> _store;
};

// When `folder` (or the nearest level of it that exists) is on a read-only storage or one without room
// (blocks or entries), the core's words for that, so that the boot tells it as the core would; none for
// anything else.
std::optional<QString> storageRefusal(const QString& folder);

}  // namespace kavro
