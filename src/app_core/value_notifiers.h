#pragma once
// Small state holders that several application-wide providers share.

#include <QtGlobal>

#include <utility>

#include "state/provider.h"

namespace kavro {

// A counter that starts at 0 and only grows; watchers react to its changes, never to its value.
class CounterNotifier : public Notifier<qint64> {
 public:
  qint64 build(Ref&) override { return 0; }
  // Adds one and returns the value it had before.
  qint64 bump() {
    const qint64 before = state();
    setState(before + 1);
    return before;
  }
};

// A value that its owner sets directly, starting from `initial`.
template <class S>
class SettableNotifier : public Notifier<S> {
 public:
  explicit SettableNotifier(S initial = S{}) : initial_(std::move(initial)) {}
  S build(Ref&) override { return initial_; }
  void set(S value) { this->setState(std::move(value)); }

 protected:
  const S& initial() const { return initial_; }

 private:
  S initial_;
};

}  // namespace kavro
