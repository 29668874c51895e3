#pragma once
// The reconfigure panel's state and acts, apart from its widgets: the core's readiness (read again on
// demand), pushing what waits to the server, and the reconfiguration itself once confirmed, which
// resets the device. The question and closing the panel go through the views handed in.

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/device.h"
#include "core_bridge/uitext.h"
#include "toolkit/alive.h"

namespace kavro {

class WidgetRef;

struct ReconfigureViews {
  // The question before the reconfiguration: true to go ahead.
  std::function<QCoro::Task<bool>()> confirm;
  // Closes the panel once the reconfiguration started.
  std::function<void()> close;
};

class ReconfigureController {
 public:
  // `ref` reaches the core and outlives the controller; `changed` runs after every change of the state.
  ReconfigureController(WidgetRef& ref, ReconfigureViews views, std::function<void()> changed);

  const std::optional<ReconfigureReadinessView>& readiness() const { return ready_; }
  bool pushing() const { return pushing_; }
  bool starting() const { return starting_; }
  const std::optional<UiText>& failure() const { return failure_; }

  // A failed read keeps the last readiness.
  void reread();
  // A failure other than the core's goes on, once the buttons are back.
  QCoro::Task<> pushNow();
  QCoro::Task<> confirmAndStart();

 private:
  void changed();

  WidgetRef& ref_;
  ReconfigureViews views_;
  std::function<void()> changed_;
  std::optional<ReconfigureReadinessView> ready_;
  bool pushing_ = false;
  bool starting_ = false;
  std::optional<UiText> failure_;
  AliveGuard alive_;
};

}  // namespace kavro
