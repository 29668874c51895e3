#include "app/host_vault.h"

#include <QFileInfo>
#include <QSettings>

#include <stdexcept>

#include "platform/owner_only.h"

namespace kavro {

HostVault::HostVault(std::shared_ptr<QSettings> store) : _store(std::move(store)) {}

HostVault HostVault::checked(std::shared_ptr<QSettings> store) {
  // The owner's alone before anything is written: QSettings keeps the mode of the file it replaces.
  makeOwnerOnlyFile(store->fileName());
  if (store->status() != QSettings::NoError || !store->isWritable()) {
    throw std::runtime_error("The device preferences could not be opened: " +
                             store->fileName().toStdString());
  }
  return HostVault(std::move(store));
}

QCoro::Task<HostVault> HostVault::open() {
  auto store = std::make_shared<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kavro"),
                                           QStringLiteral("Kavro Cashier"));
  // The folder named for the application is its own: made, or narrowed, owner-only.
  makeOwnerOnlyFolder(QFileInfo(store->fileName()).absolutePath());
  co_return checked(std::move(store));
}

HostVault HostVault::openFile(const QString& path) {
  return checked(std::make_shared<QSettings>(path, QSettings::IniFormat));
}

QString HostVault::text(const QString& key, const QString& absent) const {
  const QVariant value = _store->value(key);
  return value.isValid() ? value.toString() : absent;
}

QString HostVault::themeMode() const {
  return text(kThemeKey, QStringLiteral("light"));
}
void HostVault::setThemeMode(const QString& value) {
  _store->setValue(kThemeKey, value);
}

QString HostVault::locale() const {
  return text(kLocaleKey, QString());
}
void HostVault::setLocale(const QString& value) {
  _store->setValue(kLocaleKey, value);
}

QString HostVault::sellLayout() const {
  return text(kSellLayoutKey, QStringLiteral("standard"));
}
void HostVault::setSellLayout(const QString& value) {
  _store->setValue(kSellLayoutKey, value);
}

QString HostVault::motion() const {
  return text(kMotionKey, QStringLiteral("full"));
}
void HostVault::setMotion(const QString& value) {
  _store->setValue(kMotionKey, value);
}

QString HostVault::orientationMode() const {
  return text(kOrientationModeKey, QStringLiteral("device"));
}
void HostVault::setOrientationMode(const QString& value) {
  _store->setValue(kOrientationModeKey, value);
}

double HostVault::tabletThresholdInches() const {
  bool ok = false;
  const double value = _store->value(kTabletThresholdKey).toDouble(&ok);
  return ok ? value : 7.0;
}
void HostVault::setTabletThresholdInches(double value) {
  _store->setValue(kTabletThresholdKey, value);
}

bool HostVault::landscapeRight() const {
  // An unreadable value counts as absent rather than as false.
  const QString value = _store->value(kLandscapeRightKey).toString();
  if (value == QLatin1String("false")) return false;
  return true;
}
void HostVault::setLandscapeRight(bool value) {
  _store->setValue(kLandscapeRightKey, value);
}

}  // namespace kavro
