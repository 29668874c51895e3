#pragma once
// What deriving a secret's verifier costs, and the branch's PIN index: plain values that the demo data
// carries (branch.json "kdf") and the secrets are derived with (simcore/secrets.h).

#include <QByteArray>

#include <cstddef>

namespace simcore {

// What one derivation costs: Argon2id passes over `memoryKiB` of memory.
struct SecretCost {
  unsigned long long passes = 0;
  std::size_t memoryKiB = 0;
  bool operator==(const SecretCost&) const = default;
};

// The branch's PIN index: one salt and cost for every PIN of the branch (the store's pin_index row).
struct PinIndexSetting {
  QByteArray salt;  // crypto_pwhash_SALTBYTES (16) bytes
  SecretCost cost;
};

}  // namespace simcore
