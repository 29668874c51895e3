#pragma once
// Core calls whose failure the caller can do without (a quiet background read, a pull that may find
// the service away). A failure the core answers (KavroError) gives the fallback quietly; anything
// else (a core panic, an undecodable reply, a fault on this side) is reported, and the fallback holds
// as well. A coroutine unwinding because its owner went passes through.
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

// Runs a synchronous call for its effect alone.
template <class Run>
void runTolerated(Run run, const char* where) {
  runTolerating<KavroError>(where, run);
}

template <class T, class Read>
T readOr(T fallback, Read read, const char* where) {
  std::optional<T> value;
  runTolerating<KavroError>(where, [&] { value.emplace(read()); });
  return value ? std::move(*value) : std::move(fallback);
}

// `start` returns the call's task; a failure in starting it counts like one in awaiting it.
template <class T, class Start>
QCoro::Task<T> awaitOr(T fallback, Start start, const char* where) {
  try {
    co_return co_await start();
  } catch (const KavroError&) {
  } catch (const OwnerGone&) {
    throw;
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
  } catch (const KavroError&) {
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    reportUnhandled(std::current_exception(), where);
  }
}

// A synchronous lookup whose KavroError gives none, unreported; any other failure goes on.
template <class Read>
auto tried(Read read) -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (const KavroError&) {
    return std::nullopt;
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
