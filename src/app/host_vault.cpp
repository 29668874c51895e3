#include "app/host_vault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <stdexcept>

#include <sys/statvfs.h>

#include "core_bridge/generated/api/error.h"
#include "platform/owner_only.h"

namespace kavro {

std::optional<QString> storageRefusal(const QString& folder) {
  QFileInfo level(QDir::cleanPath(QDir(folder).absolutePath()));
  while (!level.exists() && !level.isRoot()) level = QFileInfo(level.absolutePath());
  struct statvfs room {};
  if (::statvfs(QFile::encodeName(level.absoluteFilePath()).constData(), &room) != 0) return std::nullopt;
  if ((room.f_flag & ST_RDONLY) != 0) return QStringLiteral("database: the storage is read-only");
  // A place with no blocks at all (a kernel's own file system) is not a full one.
  if ((room.f_blocks > 0 && room.f_bavail == 0) || (room.f_files > 0 && room.f_favail == 0))
    return QStringLiteral("database: database or disk is full");
  return std::nullopt;
}

HostVault::HostVault(std::shared_ptr<QSettings> store) : _store(std::move(store)) {}

HostVault HostVault::checked(std::shared_ptr<QSettings> store) {
  // The owner's alone before anything is written: QSettings keeps the mode of the file it replaces.
  makeOwnerOnlyFile(store->fileName());
  if (store->status() != QSettings::NoError || !store->isWritable()) {
    // Where the file lives is for the log; the person is told what stops it, in the storage's own words
    // when it is full or read-only.
    qWarning("the device preferences %s could not be opened", qPrintable(store->fileName()));
    if (std::optional<QString> refusal = storageRefusal(QFileInfo(store->fileName()).absolutePath()))
      throw KavroError::internal(*refusal);
    throw std::runtime_error("The device preferences could not be opened.");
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

bool HostVault::signedInHere() const {
  return _store->value(kSignedInHereKey).toString() == QLatin1String("true");
}
void HostVault::setSignedInHere() {
  _store->setValue(kSignedInHereKey, true);
}

}  // namespace kavro
