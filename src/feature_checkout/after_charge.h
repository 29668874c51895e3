#pragma once
// The steps a caller runs for a table right after its bill was charged (the floor's and the bill
// page's reloads, which leave the table dirty). Clearing the table from the done view waits for them,
// so a late dirty mark never undoes the clear.

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

#include "state/provider.h"
#include "toolkit/async.h"

namespace kavro {

class AfterChargeSteps : public std::enable_shared_from_this<AfterChargeSteps> {
 public:
  // Runs `step` as one of `tableId`'s after-charge steps: it counts as running until it has ended,
  // however it ends. Its failure is the caller's, passed on unchanged.
  QCoro::Task<> run(QString tableId, QCoro::Task<> step);
  // Completes once every step running for `tableId` now has ended; at once when none runs. Never fails.
  QCoro::Task<> settled(QString tableId);
  bool isRunning(const QString& tableId) const { return running_.contains(tableId); }

 private:
  QHash<QString, QList<Future<void>>> running_;
};

extern Provider<std::shared_ptr<AfterChargeSteps>> afterChargeStepsProvider;

}  // namespace kavro
