/*
 * Makes and checks the stored verifiers of passwords and PINs with libsodium's Argon2id, and still
 * accepts an older PBKDF2 form once it is wrapped in Argon2id. A password gets a self-describing
 * string with a random salt, checked by verifying; a PIN gets a raw key under a salt shared by its
 * index, so equal PINs give equal keys that can be compared directly. The cost comes from a test
 * override or the demo data. One mutex guards that override and the tests' clear secrets, while an
 * atomic counts the Argon2id runs.
 */
#include "simcore/secrets.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "simcore/demo_data.h"

namespace simcore {

namespace {

// Set by tests; none (0 passes) means the demo data's.
std::mutex costLock;
SecretCost setCostValue;
Secrets::ClearSecrets demoSecrets;
// Raised before each Argon2id run, so a failed run counts too; PBKDF2 runs do not. Relaxed order
// is enough, as no other data is published through it.
std::atomic<unsigned long long> derived{0};

void startSodium() {
  // The static runs sodium_init once, even with threads racing here. It returns 1 when already
  // started, so only a negative result is a failure, and that result is kept for later calls.
  static const int started = sodium_init();
  if (started < 0) throw std::runtime_error("libsodium could not start");
}

bool isArgon2idString(const QByteArray& hash) {
  // The string must end inside libsodium's bound, with its terminating NUL (QByteArray keeps one).
  return hash.startsWith(crypto_pwhash_argon2id_STRPREFIX) && hash.size() < qsizetype(crypto_pwhash_STRBYTES);
}

bool verifyString(const QByteArray& hash, const QByteArray& secret) {
  if (!isArgon2idString(hash)) return false;
  startSodium();
  derived.fetch_add(1, std::memory_order_relaxed);
  return crypto_pwhash_str_verify(hash.constData(), secret.constData(), quint64(secret.size())) == 0;
}

QByteArray makeString(const QByteArray& secret, const SecretCost& cost) {
  startSodium();
  derived.fetch_add(1, std::memory_order_relaxed);
  char out[crypto_pwhash_STRBYTES];
  // libsodium takes the memory limit in bytes: 65536 KiB becomes 67108864.
  if (crypto_pwhash_str_alg(out, secret.constData(), quint64(secret.size()), cost.passes, cost.memoryKiB * 1024,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("no memory to derive a secret's verifier");
  QByteArray made(out);
  sodium_memzero(out, sizeof out);
  return made;
}

// The older form's key of `secret` under `salt`; empty when it cannot be made.
QByteArray olderKey(const QString& secret, const QByteArray& salt) {
  const DemoData& data = DemoData::get();
  // An empty key tells matches() to refuse without running Argon2id.
  if (salt.isEmpty() || data.kdfIterations <= 0 || data.olderKeyLength <= 0) return {};
  const QByteArray utf8 = secret.toUtf8();
  QByteArray key(data.olderKeyLength, '\0');
  if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                        int(salt.size()), data.kdfIterations, EVP_sha256(), int(key.size()),
                        reinterpret_cast<unsigned char*>(key.data())) != 1)
    return {};
  return key;
}

}  // namespace

SecretCost Secrets::cost() {
  {
    std::lock_guard guard(costLock);
    if (setCostValue.passes > 0) return setCostValue;
  }
  return DemoData::get().secretCost;
}

void Secrets::setCost(SecretCost cost) {
  // Passing 0 passes drops the override, and cost() falls back to the demo data.
  std::lock_guard guard(costLock);
  setCostValue = cost;
}

bool Secrets::matches(const SecretHash& stored, const QString& secret) {
  switch (stored.form) {
    case SecretForm::argon2id:
      return stored.salt.isEmpty() && verifyString(stored.hash, secret.toUtf8());
    case SecretForm::argon2idPbkdf2: {
      // Repeats the two layers overOlderForm() built: PBKDF2 of the typed secret, then Argon2id
      // over that key. Changing the demo data's iterations or key length would make every such
      // verifier fail.
      QByteArray key = olderKey(secret, stored.salt);
      const bool right = !key.isEmpty() && verifyString(stored.hash, key);
      sodium_memzero(key.data(), size_t(key.size()));
      return right;
    }
    // Neither is verified here: a PIN key needs its index's salt and cost, which SecretHash does
    // not carry in full.
    case SecretForm::pbkdf2:
    case SecretForm::pinKey:
      break;
  }
  return false;
}

bool Secrets::isOutdated(const SecretHash& stored) {
  if (stored.form != SecretForm::argon2id || !isArgon2idString(stored.hash)) return true;
  startSodium();
  const SecretCost now = cost();
  // Gives 1 for any other cost, lower or higher, and -1 for an unreadable string; both count as
  // outdated.
  return crypto_pwhash_str_needs_rehash(stored.hash.constData(), now.passes, now.memoryKiB * 1024) != 0;
}

SecretHash Secrets::derive(const QString& secret) {
  return {SecretForm::argon2id, {}, makeString(secret.toUtf8(), cost())};
}

QByteArray Secrets::pinKey(const QString& pin, const PinIndexSetting& setting) {
  // crypto_pwhash reads exactly this many salt bytes without being told a length, so a default,
  // empty index must stop here.
  if (setting.salt.size() != qsizetype(crypto_pwhash_SALTBYTES))
    throw std::runtime_error("the branch's PIN index has no usable salt");
  startSodium();
  const QByteArray utf8 = pin.toUtf8();
  QByteArray key(32, '\0');
  derived.fetch_add(1, std::memory_order_relaxed);
  if (crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), quint64(key.size()), utf8.constData(),
                    quint64(utf8.size()), reinterpret_cast<const unsigned char*>(setting.salt.constData()),
                    setting.cost.passes, setting.cost.memoryKiB * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("no memory to derive a PIN's key");
  return key;
}

QByteArray Secrets::newPinSalt() {
  startSodium();
  QByteArray salt(qsizetype(crypto_pwhash_SALTBYTES), '\0');
  randombytes_buf(salt.data(), size_t(salt.size()));
  return salt;
}

SecretHash Secrets::overOlderForm(const SecretHash& older) {
  // Needs no clear secret, since the old hash itself is the input; its salt is kept because
  // matches() must remake that hash.
  return {SecretForm::argon2idPbkdf2, older.salt, makeString(older.hash, cost())};
}

unsigned long long Secrets::derivations() {
  return derived.load(std::memory_order_relaxed);
}

// These names are stored in the staff table, and the seeding SQL spells 'key' out itself, so
// renaming one orphans existing rows.
QString Secrets::formName(SecretForm form) {
  switch (form) {
    case SecretForm::pbkdf2:
      return QStringLiteral("pbkdf2");
    case SecretForm::argon2id:
      return QStringLiteral("argon2id");
    case SecretForm::argon2idPbkdf2:
      return QStringLiteral("argon2id-pbkdf2");
    case SecretForm::pinKey:
      return QStringLiteral("key");
  }
  return {};
}

// On an unknown name `form` is left untouched. A new form must join both this list and formName().
bool Secrets::formNamed(const QString& name, SecretForm* form) {
  for (SecretForm f : {SecretForm::pbkdf2, SecretForm::argon2id, SecretForm::argon2idPbkdf2, SecretForm::pinKey}) {
    if (formName(f) != name) continue;
    *form = f;
    return true;
  }
  return false;
}

void Secrets::seedDemoFrom(const ClearSecrets& secrets) {
  std::lock_guard guard(costLock);
  demoSecrets = secrets;
}

Secrets::ClearSecrets Secrets::demoSeedSecrets() {
  std::lock_guard guard(costLock);
  return demoSecrets;
}

}  // namespace simcore
