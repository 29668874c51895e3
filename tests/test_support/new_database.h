#pragma once
// A new branch database as simcore makes one, made once per test process and copied for each test
// that starts on a new one: making the schema and its seed from nothing costs a test under the
// sanitizer more than most of what it checks.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "simcore/secrets.h"
#include "simcore/store.h"

namespace kavro::test {

// Puts a new database at `path`, with the media folder its seed fills beside it, unless a file is
// there already (a test reopening its own). What a new database gets at its making (an identity, the
// demo floor around now) the copy gets again; its PIN salt is made again when the device is activated.
// After a test changed the secrets' cost, the core makes the database from nothing, at that cost.
inline void placeNewDatabase(const QString& path) {
  struct Made {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("kavro.db"));
    simcore::SecretCost cost = simcore::Secrets::cost();
    // Closed as it is made, the whole database is in its file, the log emptied into it.
    Made() { simcore::Store::open(file); }
  };
  static const Made made;
  if (QFileInfo::exists(path) || !(simcore::Secrets::cost() == made.cost)) return;
  const QDir from(made.dir.filePath(QStringLiteral("media")));
  const QDir to(QFileInfo(path).dir().filePath(QStringLiteral("media")));
  if (!QDir().mkpath(to.path())) return;
  for (const QString& name : from.entryList(QDir::Files))
    if (!QFile::copy(from.filePath(name), to.filePath(name))) return;
  if (!QFile::copy(made.file, path)) return;
  simcore::Store::renewCopy(path);
}

}  // namespace kavro::test
