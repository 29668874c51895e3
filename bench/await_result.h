#pragma once

#include <QApplication>
#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <exception>
#include <optional>
#include <utility>
#include <variant>

namespace kavro::bench {

// Waits for `task` on a nested event loop and gives its result; a task that fails throws its failure
// here. (QCoro::waitFor needs a default-constructible result, which the core's records are not, and
// never returns when the task throws.) A benchmark registered with KAVRO_BENCHMARK ends with that
// failure's text.
template <typename T>
T awaitResult(QCoro::Task<T> task) {
  using Outcome = std::variant<std::monostate, T, std::exception_ptr>;
  auto settled = [](QCoro::Task<T> t) -> QCoro::Task<Outcome> {
    try {
      co_return Outcome(std::in_place_index<1>, co_await std::move(t));
    } catch (...) {
      co_return Outcome(std::in_place_index<2>, std::current_exception());
    }
  };
  Outcome outcome = QCoro::waitFor(settled(std::move(task)));
  if (outcome.index() == 2) std::rethrow_exception(std::get<2>(outcome));
  return std::move(std::get<1>(outcome));
}

// Runs a benchmark's body; a failure that leaves it (an awaited call the core refused) ends the
// benchmark with the failure's text instead of the whole run.
template <void (*Body)(benchmark::State&)>
void guarded(benchmark::State& state) {
  try {
    Body(state);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  } catch (...) {
    state.SkipWithError("a call failed with an exception that is not a std::exception");
  }
}

// The widgets application, made once, on the offscreen platform unless another is set. `name` is a
// literal (it stays the program's name).
inline QApplication& offscreenApplication(const char* name) {
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(name), nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static auto* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace kavro::bench

// BENCHMARK(fn) for a body that awaits core calls: a call that fails ends that benchmark with its
// error (shown in place of its figures) and the run goes on with the next.
#define KAVRO_BENCHMARK_CONCAT_(a, b) a##b
#define KAVRO_BENCHMARK_NAME_(line) KAVRO_BENCHMARK_CONCAT_(kavroBenchmark_, line)
#define KAVRO_BENCHMARK(fn)                                                             \
  [[maybe_unused]] static ::benchmark::internal::Benchmark* KAVRO_BENCHMARK_NAME_(__LINE__) = \
      ::benchmark::RegisterBenchmark(#fn, &::kavro::bench::guarded<fn>)
