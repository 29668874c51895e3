#pragma once
// One core call of a settings or sync holder that may fail without harm: its result, or none when it
// failed (a call without a result gives true). The failure goes to the connectivity service, so an
// offline core is probed again, while the holder lives; a programming error, and a coroutine
// unwinding because its owner went, pass through.

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "app_core/connectivity_state.h"
#include "state/provider.h"

namespace kavro {

template <class Start>
auto quietCall(Ref* ref, AliveToken alive, Start start) {
  using T = typename decltype(start())::value_type;
  using Out = std::conditional_t<std::is_void_v<T>, bool, T>;
  return [](Ref* ref, AliveToken alive, Start start) -> QCoro::Task<std::optional<Out>> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await start();
        co_return true;
      } else {
        co_return co_await start();
      }
    } catch (const std::logic_error&) {
      throw;
    } catch (const std::exception& error) {
      if (alive) ref->notifier(connectivityRefreshProvider).reportError(error);
    }
    co_return std::nullopt;
  }(ref, std::move(alive), std::move(start));
}

// Runs `clear` when the scope ends however it ends (a flag that must not stay set), unless released.
template <class Clear>
class ClearOnExit {
 public:
  explicit ClearOnExit(Clear clear) : clear_(std::move(clear)) {}
  ~ClearOnExit() {
    if (armed_) clear_();
  }
  void release() { armed_ = false; }
  ClearOnExit(const ClearOnExit&) = delete;
  ClearOnExit& operator=(const ClearOnExit&) = delete;

 private:
  Clear clear_;
  bool armed_ = true;
};

}  // namespace kavro
