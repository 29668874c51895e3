#include "platform/owner_only.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kavro {

namespace {

constexpr QFileDevice::Permissions kFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool narrowTo(const QString& path, QFileDevice::Permissions mode) {
  const QFileInfo info(path);
  if (info.isSymLink() || !info.exists()) return false;
  return QFile::setPermissions(path, mode);
}

}  // namespace

bool makeOwnerOnlyFolder(const QString& folder) {
  // The levels that are missing now are the ones made here, and so ours to narrow.
  QStringList missing;
  for (QFileInfo level(QDir::cleanPath(QDir(folder).absolutePath())); !level.exists() && !level.isRoot();
       level = QFileInfo(level.absolutePath()))
    missing.prepend(level.absoluteFilePath());
  if (!QDir().mkpath(folder)) return false;
  for (const QString& made : missing) narrowTo(made, kFolder);
  return narrowTo(folder, kFolder);
}

bool makeOwnerOnlyFile(const QString& path) {
  if (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path)) {
    QFile file(path);
    // Made with no rights for others from the start, not narrowed after.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kFile)) return false;
  }
  return narrowTo(path, kFile);
}

void narrowFilesIn(const QString& folder) {
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
    narrowTo(dir.filePath(name), kFile);
}

}  // namespace kavro
