#pragma once
// A controller tested without its widgets: a demo person signed in on simcore (by their PIN), the
// state container over that core (with a test's overrides) and a WidgetRef over it as a placed screen
// has one, on the fake clock; a script stands in for the controller's views.

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

#include "app_core/app_state_support.h"
#include "app_core/app_toast.h"
#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro::test {

// A view's answer, given at once.
template <class T>
QCoro::Task<T> answered(T value) {
  co_return value;
}

// What `task` ended with once `pump` ran; none while it still runs.
template <class T, class Pump>
std::optional<T> endOf(QCoro::Task<T> task, Pump pump) {
  std::optional<T> out;
  QCoro::connect(std::move(task), qApp, [&out](T value) { out = value; });
  pump();
  return out;
}

class SignedInFlows {
 public:
  explicit SignedInFlows(const char* pin, std::vector<Override> overrides = {}) : c(withCore(std::move(overrides))) {
    auto signIn = sim.bridge().signIn(LoginRequest(
        {.mode = LoginMode::pin, .pin = QString::fromLatin1(pin), .branchId = QStringLiteral("br-olaya")}));
    deliver();
    takeResult(signIn);
    c.notifier(shellProvider).refresh();
    ref.emplace(c, [] {});
  }
  virtual ~SignedInFlows() {
    simcore::Runtime::instance().clearInterceptions();
    simcore::Runtime::instance().releaseHeld();
    pump();
  }
  SignedInFlows(const SignedInFlows&) = delete;
  SignedInFlows& operator=(const SignedInFlows&) = delete;

  // simcore answers and the answers are delivered, the fake clock's timers run between rounds.
  void pump() {
    for (int i = 0; i < 20; ++i) {
      clock.flush();
      deliver();
    }
  }
  void run(QCoro::Task<> task) {
    launch(std::move(task), "controller flow");
    pump();
  }
  template <class T>
  std::optional<T> run(QCoro::Task<T> task) {
    return endOf(std::move(task), [this] { pump(); });
  }
  // The signed-in person's drawer opened here with the suggested float, as the shell then knows it.
  void openTill() {
    auto suggested = sim.bridge().suggestedOpeningCashMinor();
    deliver();
    auto opening = sim.bridge().openTill(takeResult(suggested), std::nullopt);
    deliver();
    takeResult(opening);
    c.notifier(shellProvider).refresh();
    pump();
  }
  bool signedIn() { return c.read(shellProvider).session.has_value(); }
  QString toast() {
    const std::optional<ToastData> shown = c.read(appToastProvider);
    return shown ? shown->message : QString();
  }
  QString text(const char* key) { return trKey(sim.bridge(), QString::fromLatin1(key)); }

  ScopedFakeClock clock;
  SimcoreCore sim;
  ProviderContainer c;
  // Reset by a test's controller before the container goes.
  std::optional<WidgetRef> ref;

 private:
  std::vector<Override> withCore(std::vector<Override> overrides) {
    overrides.push_back(coreProvider.overrideWithValue(sim.core()));
    return overrides;
  }
};

}  // namespace kavro::test
