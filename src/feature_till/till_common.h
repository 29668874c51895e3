#pragma once
// Two small rules the till's screens share: how a caught failure reads, and whether the attendance
// punch is offered.

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

#include "core_bridge/fallback.h"
#include "core_bridge/uitext.h"

namespace kavro {

class KavroBridge;

// A KavroError shows as its own sentence; anything else as "err.generic" and is reported, since it is
// a fault rather than the core's answer. An owner gone passes through.
UiText tillFailure(std::exception_ptr error);

// The core's switch; when it cannot be read the punch is offered.
bool tillOrvelOn(KavroBridge& core);

// The core's permission test; an unreadable answer refuses.
bool tillAllows(KavroBridge& core, const QString& key);

// A quiet read: the call's value, or none when it was not asked or failed. The core's refusal is
// quiet; any other failure is reported as well. `start` returns the call's task.
template <class Start>
auto quietRead(bool ask, Start start) -> QCoro::Task<std::optional<typename decltype(start())::value_type>> {
  using Value = std::optional<typename decltype(start())::value_type>;
  if (!ask) co_return std::nullopt;
  co_return co_await awaitOr(Value{}, [&]() -> QCoro::Task<Value> { co_return co_await start(); }, "till read");
}

}  // namespace kavro
