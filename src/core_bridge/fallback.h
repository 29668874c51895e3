#pragma once
// Core calls whose failure the caller can do without (a quiet background read, a pull that may find
// the service away). The core's own failures (BridgeException) give the fallback quietly; anything
// else is a fault on this side: it is reported, and the fallback holds as well.
//
//   QString text = readOr(key, [&] { return trKey(core, key); }, "lock text");
//   bool probed = co_await awaitOr(false, [&] { return core->probeConnectivity(); }, "probe");

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

#include "core_bridge/bridge_exception.h"
#include "core_bridge/generated/api/error.h"
#include "toolkit/failure.h"

namespace kavro {

template <class T, class Read>
T readOr(T fallback, Read read, const char* where) {
  try {
    return read();
  } catch (const BridgeException&) {
  } catch (...) {
    reportUnhandled(std::current_exception(), where);
  }
  return fallback;
}

// `start` returns the call's task; a failure in starting it counts like one in awaiting it.
template <class T, class Start>
QCoro::Task<T> awaitOr(T fallback, Start start, const char* where) {
  try {
    co_return co_await start();
  } catch (const BridgeException&) {
  } catch (...) {
    reportUnhandled(std::current_exception(), where);
  }
  co_return fallback;
}

// The same when the caller needs no value, only that the call has ended.
template <class Start>
QCoro::Task<> awaitTolerated(Start start, const char* where) {
  try {
    co_await start();
  } catch (const BridgeException&) {
  } catch (...) {
    reportUnhandled(std::current_exception(), where);
  }
}

// A quiet background read: the core's refusal (KavroError) goes to `report` and gives none; any other
// failure, the call layer's included, goes on to the caller.
template <class T, class Start>
QCoro::Task<std::optional<T>> quietly(std::function<void(const KavroError&)> report, Start start) {
  try {
    co_return co_await start();
  } catch (const KavroError& e) {
    if (report) report(e);
  }
  co_return std::nullopt;
}

}  // namespace kavro
