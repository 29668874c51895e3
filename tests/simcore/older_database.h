#pragma once
// A branch database as builds before the PIN index left it (schema 14): the demo's PINs and the
// manager's password kept as PBKDF2-HMAC-SHA256 keys (4,000 iterations) beside their salts, then the
// waiter's PIN renewed by a sign-in into an Argon2id string, with the older keys still in the -wal file
// and in the database file. Copied while the connection that wrote it is open, as a copied device (or
// one whose application died) leaves it.

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <openssl/evp.h>

#include "simcore/secrets.h"
#include "simcore/store.h"

namespace simcore::test {

struct OlderSecret {
  const char* staffId;
  const char* secret;
  bool password;
};

inline constexpr OlderSecret kOlderSecrets[] = {{"stf-teller-01", "1111", false},
                                                {"stf-waiter-01", "2222", false},
                                                {"stf-manager-01", "9999", false},
                                                {"stf-kitchen-01", "5555", false},
                                                {"stf-manager-01", "demo-manager-pass", true}};

// The older form's key, as those builds made it.
inline QByteArray olderKey(const QByteArray& secret, const QByteArray& salt) {
  QByteArray key(32, '\0');
  PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                    int(salt.size()), 4000, EVP_sha256(), int(key.size()), reinterpret_cast<unsigned char*>(key.data()));
  return key;
}

inline QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct OlderDatabase {
  QTemporaryDir dir;
  QString path;                 // the copy, to be opened
  QList<QByteArray> olderKeys;  // every older key it holds, in kOlderSecrets' order

  OlderDatabase() {
    const QString made = dir.filePath(QStringLiteral("made.db"));
    Store::open(made, 14);
    SQLite::Database db(made.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA wal_autocheckpoint = 0");
    for (const OlderSecret& s : kOlderSecrets) {
      QByteArray salt(16, '\0');
      QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(salt.data()), 4);
      olderKeys << olderKey(s.secret, salt);
      SQLite::Statement q(db, s.password ? "UPDATE staff SET password_salt = ?, password_hash = ? WHERE id = ?"
                                         : "UPDATE staff SET pin_salt = ?, pin_hash = ? WHERE id = ?");
      q.bind(1, salt.constData(), int(salt.size()));
      q.bind(2, olderKeys.last().constData(), int(olderKeys.last().size()));
      q.bind(3, s.staffId);
      q.exec();
    }
    db.exec("PRAGMA wal_checkpoint(PASSIVE)");
    const QByteArray renewed = Secrets::derive(QStringLiteral("2222")).hash;
    SQLite::Statement q(db, "UPDATE staff SET pin_salt = x'', pin_hash = ? WHERE id = 'stf-waiter-01'");
    q.bind(1, renewed.constData(), int(renewed.size()));
    q.exec();
    path = dir.filePath(QStringLiteral("branch.db"));
    QFile::copy(made, path);
    QFile::copy(made + QStringLiteral("-wal"), path + QStringLiteral("-wal"));
  }

  // The older keys found in the database file or its -wal file.
  QList<QByteArray> olderKeysLeft() const {
    const QByteArray files = fileBytes(path) + fileBytes(path + QStringLiteral("-wal"));
    QList<QByteArray> left;
    for (const QByteArray& key : olderKeys)
      if (files.contains(key)) left << key;
    return left;
  }
};

}  // namespace simcore::test
