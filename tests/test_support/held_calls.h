#pragma once
// Calls a fake core holds until the test lets them go: a fake awaits `gate(op)` before it answers,
// and the test holds an operation, counts the calls waiting and releases them in order.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include "toolkit/async.h"

namespace kavro::test {

class HeldCalls {
 public:
  // Calls of `op` from now on wait, each until released; the oldest waiting is index 0.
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
