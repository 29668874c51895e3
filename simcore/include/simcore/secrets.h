#pragma once
// PINs and passwords are kept as memory-hard verifiers, never in the clear, so that a copied database
// costs a guesser one Argon2id derivation (its passes over its memory) per guess.
//
// - A PIN is kept as its key in the device's PIN index: Argon2id of the PIN under the index's salt and
//   cost (PinIndexSetting), a salt the device made when it was activated, so that the keys of one device
//   say nothing of another's. One derivation of a typed PIN finds its owner with one lookup however
//   many people the branch has, and two people can never hold the same PIN unnoticed.
// - A password is kept as libsodium's Argon2id string ("$argon2id$v=19$m=...,t=...,p=1$salt$key"), with
//   a salt of its own and its cost inside: it is looked up by the e-mail address beside it.
// - Databases made before kept PBKDF2-HMAC-SHA256 keys beside their salts, a form a guesser checks
//   almost for free. Their upgrade turns each into the Argon2id string of that key (the secret itself is
//   not known then); the first time the secret is proved right it is kept in the current form again.

#include <QByteArray>
#include <QHash>
#include <QString>


#include "simcore/export.h"
#include "simcore/secret_cost.h"

namespace simcore {

// How a verifier is kept; the store's pin_form and password_form columns name it (formName).
enum class SecretForm {
  pbkdf2,         // the older form: PBKDF2-HMAC-SHA256 key in `hash`, its salt in `salt`; only read to upgrade it
  argon2id,       // Argon2id string of the secret in `hash`, no `salt`
  argon2idPbkdf2, // Argon2id string of the older form's key in `hash`, that key's PBKDF2 salt in `salt`
  pinKey,         // a PIN's key in the PIN index in `hash`, no `salt`; or one made under the salt the
                  // device had before its own, with that salt in `salt` (renewed at the next sign-in)
};

struct SecretHash {
  SecretForm form = SecretForm::argon2id;
  QByteArray salt;
  QByteArray hash;
};

class SIMCORE_EXPORT Secrets {
 public:
  // The cost new password verifiers (and upgraded older ones) are made with: the demo data's
  // (branch.json "kdf" "current"), unless set.
  static SecretCost cost();
  // Tests turn it down (a check then takes well under a millisecond); it stays for the process.
  static void setCost(SecretCost cost);

  // Whether `secret` is the one `stored` was made from, for the forms checked one by one (argon2id,
  // argon2idPbkdf2), in constant time. A PIN key is found by lookup (pinKey), and the older form is
  // no longer accepted: both, and an empty or damaged verifier, match nothing.
  static bool matches(const SecretHash& stored, const QString& secret);
  // Whether a verifier that matched should be made again: any form but argon2id, or another cost.
  static bool isOutdated(const SecretHash& stored);
  // A new verifier of the argon2id form, with a fresh salt. Throws std::runtime_error when the
  // memory it needs cannot be had (as every derivation here does).
  static SecretHash derive(const QString& secret);
  // `pin`'s key in the index `setting` describes.
  static QByteArray pinKey(const QString& pin, const PinIndexSetting& setting);
  // A fresh random salt for a PIN index.
  static QByteArray newPinSalt();
  // The older form's verifier made memory-hard without its secret: the argon2idPbkdf2 form.
  static SecretHash overOlderForm(const SecretHash& older);

  // How many memory-hard derivations this process has made: what the checks cost, for tests and
  // benchmarks.
  static unsigned long long derivations();

  static QString formName(SecretForm form);
  // The form a stored name gives; false for a name that is none.
  static bool formNamed(const QString& name, SecretForm* form);

  // Tests: the demo staff's secrets in the clear (PINs and passwords by staff id), so that a new
  // database seeds keys and verifiers made from them at cost() instead of the demo data's, which are
  // made at the data's cost and take a tenth of a second or more to check. Empty (the default): the
  // demo data's.
  struct ClearSecrets {
    QHash<QString, QString> pins;
    QHash<QString, QString> passwords;
  };
  static void seedDemoFrom(const ClearSecrets& secrets);
  static ClearSecrets demoSeedSecrets();
};

}  // namespace simcore
