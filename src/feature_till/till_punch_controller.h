#pragma once
// The till punch sheet's act, apart from its widgets: the PIN sent as typed, busy while it runs, the
// core's refusal kept (offline has its own words).

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/till.h"
#include "core_bridge/uitext.h"
#include "toolkit/alive.h"

namespace kavro {

class WidgetRef;

struct TillPunchViews {
  // The punch went through: the sheet closes with it (busy stays while it goes).
  std::function<void(TillPunchView punch)> punched;
  // The core refused it: the touch's feel, the PIN cleared.
  std::function<void()> refused;
};

class TillPunchController {
 public:
  // `ref` reaches the core and outlives the controller; `changed` runs after every change of the state.
  TillPunchController(WidgetRef& ref, TillPunchViews views, std::function<void()> changed);

  bool busy() const { return busy_; }
  const std::optional<UiText>& error() const { return error_; }

  // Nothing while busy.
  QCoro::Task<> punch(QString pin);

 private:
  WidgetRef& ref_;
  TillPunchViews views_;
  std::function<void()> changed_;
  bool busy_ = false;
  std::optional<UiText> error_;
  AliveGuard alive_;
};

}  // namespace kavro
