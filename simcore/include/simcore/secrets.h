#pragma once
// PINs and passwords are kept as verifiers, never in the clear. The current form is an Argon2id string
// as libsodium writes it ("$argon2id$v=19$m=...,t=...,p=1$salt$key"): memory-hard, with a salt of its
// own and its cost inside, so a stolen database gives a guesser about one try per check's cost. The
// older form, which the demo data and earlier databases hold, is a PBKDF2-HMAC-SHA256 key beside its
// salt; it is still read, and replaced by the current form when its secret is next proved right.

#include <QByteArray>
#include <QString>

#include <cstddef>

#include "simcore/export.h"

namespace simcore {

// How a verifier is kept: the current form has its whole string in `hash` and no `salt`.
struct SecretHash {
  QByteArray salt;
  QByteArray hash;
};

// What one new verifier costs to check: Argon2id passes over `memoryKiB` of memory.
struct SecretCost {
  unsigned long long passes = 0;
  std::size_t memoryKiB = 0;
  bool operator==(const SecretCost&) const = default;
};

class SIMCORE_EXPORT Secrets {
 public:
  // The cost new verifiers are made with: the demo data's (branch.json "kdf"), unless set.
  static SecretCost cost();
  // Tests turn it down (a check then takes well under a millisecond); it stays for the process.
  static void setCost(SecretCost cost);

  // Whether `secret` is the one `stored` was made from. Checks in the current form compare in
  // constant time; an empty or damaged verifier matches nothing.
  static bool matches(const SecretHash& stored, const QString& secret);
  // Whether a verifier that matched should be made again: the older form, or another cost.
  static bool isOutdated(const SecretHash& stored);
  // A new verifier of the current form, with a fresh salt. Throws std::runtime_error when the
  // memory it needs cannot be had.
  static SecretHash derive(const QString& secret);
};

}  // namespace simcore
