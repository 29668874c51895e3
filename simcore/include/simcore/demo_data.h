#pragma once
// What simcore reads from the JSON files of simcore/data (compiled in as resources) beside the branch
// database: how this device starts, the sign-in throttling rule, how secrets are derived, and the
// texts in every language. The branch itself (settings, staff, roles, menu, ...) is seeded into the
// store from the same files and read from there.

#include <QByteArray>
#include <QHash>
#include <QString>

#include "simcore/export.h"
#include "simcore/secret_cost.h"

namespace simcore {

struct ThrottleRule {
  int freeAttempts = 5;
  int firstWaitSeconds = 30;
  int maxWaitSeconds = 300;
};

class SIMCORE_EXPORT DemoData {
 public:
  // The compiled-in demo data; a file that does not parse is a build mistake and aborts loudly.
  static const DemoData& get();

  ThrottleRule throttle;
  // Role -> the largest share of a cart (basis points) a manual discount of that role's may take
  // without a manager (roles.json "discountLimitBps"); a role not listed has no such limit.
  QHash<QString, qint64> discountLimitBps;
  bool coversDiscount(const QString& role, qint64 shareBps) const {
    return !discountLimitBps.contains(role) || shareBps <= discountLimitBps.value(role);
  }
  // Language code -> key -> text.
  QHash<QString, QHash<QString, QString>> texts;

  // One language's texts as `tr` answers them, English filling its gaps: made with the data, never
  // changed, so any thread may read one without a lock.
  struct Language {
    QString code;
    bool rtl = false;
    QHash<QString, QString> texts;
    // The same texts by the UTF-8 bytes of the key, as UTF-8: what the wire carries, unconverted.
    QHash<QByteArray, QByteArray> utf8;
  };
  // The language of `code`, or null when there are no texts in it.
  const Language* language(const QString& code) const;
  QHash<QString, Language> languages;

  // branch.json "kdf": the older form's PBKDF2 iterations and key length (what upgraded verifiers are
  // made over), the cost of new verifiers, and the cost of the branch's PIN index. No salt ships: each
  // device makes its own.
  int kdfIterations = 0;
  int olderKeyLength = 0;
  SecretCost secretCost;
  PinIndexSetting pinIndex;
  // The demo staff's PINs by staff id: the demo's published sign-ins, from which each device makes its
  // keys under its own salt.
  QHash<QString, QString> demoPins;
};

}  // namespace simcore
