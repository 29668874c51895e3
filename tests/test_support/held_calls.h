#pragma once
// Calls a fake core holds back until the test releases them: `hold(op)` makes each later call of `op`
// wait at its gate, the oldest waiting being index 0.

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "toolkit/async.h"

namespace kavro::test {

class HeldCalls {
 public:
  void hold(const QString& op) { held_.insert(op); }
  void unhold(const QString& op) { held_.remove(op); }
  int waiting(const QString& op) const { return int(waiting_.value(op).size()); }
  void release(const QString& op, int index = 0) {
    Completer<> gate = waiting_[op].takeAt(index);
    gate.complete();
  }
  void releaseAll(const QString& op) {
    unhold(op);
    while (waiting(op) > 0) release(op);
  }

 protected:
  QCoro::Task<> gate(const QString& op) {
    if (!held_.contains(op)) co_return;
    Completer<> mine;
    waiting_[op].append(mine);
    co_await mine.future();
  }

 private:
  QSet<QString> held_;
  QHash<QString, QList<Completer<>>> waiting_;
};

}  // namespace kavro::test
