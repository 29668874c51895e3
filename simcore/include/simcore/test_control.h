#pragma once
// Test controls of simcore, in C++ only (never on the wire): make an operation fail or panic, delay
// or drop its replies, take the service away, push alerts and table changes, put the device clock
// off. Every control stays until changed; reset() puts everything back.

#include <QString>
#include <QStringList>

#include <cstdint>

#include "simcore/core_error.h"
#include "simcore/export.h"
#include "simcore/feeds.h"

namespace simcore {

class SIMCORE_EXPORT TestControl {
 public:
  // Calls of `operation` answer with `error` (or a panic carrying `message`) instead of running.
  static void failWith(int32_t operation, const CoreError& error);
  static void panicWith(int32_t operation, const QString& message);
  // Replies of the asynchronous `operation` are held until releaseDelayed(), or never sent.
  static void delayReplies(int32_t operation);
  static void dropReplies(int32_t operation);
  static int releaseDelayed();

  // The service becomes unreachable (or reachable again): sessions report it, e-mail sign-in fails
  // offline, and every realtime subscriber hears that the link went down (or up).
  static void setOffline(bool offline);
  static void pushAlert(const Alert& alert);
  static void pushTableChange(const QStringList& areas);
  static void setClockSkewMinutes(qint32 minutes);

  // Clears every control above, the cached sessions and the manual clock.
  static void reset();
};

}  // namespace simcore
