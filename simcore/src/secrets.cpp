#include "simcore/secrets.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <mutex>
#include <stdexcept>

#include "simcore/demo_data.h"

namespace simcore {

namespace {

// Set by tests; none (0 passes) means the demo data's.
std::mutex costLock;
SecretCost setCostValue;

void startSodium() {
  static const int started = sodium_init();
  if (started < 0) throw std::runtime_error("libsodium could not start");
}

bool isCurrentForm(const SecretHash& stored) {
  return stored.salt.isEmpty() && stored.hash.startsWith(crypto_pwhash_argon2id_STRPREFIX);
}

bool legacyMatches(const SecretHash& stored, const QString& secret) {
  const int iterations = DemoData::get().kdfIterations;
  if (stored.salt.isEmpty() || stored.hash.isEmpty() || iterations <= 0) return false;
  const QByteArray utf8 = secret.toUtf8();
  QByteArray derived(stored.hash.size(), '\0');
  if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                        reinterpret_cast<const unsigned char*>(stored.salt.constData()),
                        int(stored.salt.size()), iterations, EVP_sha256(), int(derived.size()),
                        reinterpret_cast<unsigned char*>(derived.data())) != 1)
    return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < derived.size(); ++i)
    diff |= static_cast<unsigned char>(derived[i] ^ stored.hash[i]);
  return diff == 0;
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
  std::lock_guard guard(costLock);
  setCostValue = cost;
}

bool Secrets::matches(const SecretHash& stored, const QString& secret) {
  if (!isCurrentForm(stored)) return legacyMatches(stored, secret);
  startSodium();
  // The string must end inside libsodium's bound, with its terminating NUL (QByteArray keeps one).
  if (stored.hash.size() >= qsizetype(crypto_pwhash_STRBYTES)) return false;
  const QByteArray utf8 = secret.toUtf8();
  return crypto_pwhash_str_verify(stored.hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

bool Secrets::isOutdated(const SecretHash& stored) {
  if (!isCurrentForm(stored)) return true;
  startSodium();
  const SecretCost now = cost();
  return crypto_pwhash_str_needs_rehash(stored.hash.constData(), now.passes, now.memoryKiB * 1024) != 0;
}

SecretHash Secrets::derive(const QString& secret) {
  startSodium();
  const SecretCost now = cost();
  const QByteArray utf8 = secret.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()), now.passes, now.memoryKiB * 1024,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("no memory to derive a secret's verifier");
  SecretHash made;
  made.hash = QByteArray(out);
  sodium_memzero(out, sizeof out);
  return made;
}

}  // namespace simcore
