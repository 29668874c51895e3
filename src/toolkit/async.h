#pragma once
// Coroutine helpers on QCoro. Rules: README.md beside this file.

#include <QCoro/QCoroTask>

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/clock.h"
#include "toolkit/failure.h"

namespace kavro {

// Starts a task from an event handler without awaiting it. What it throws is reported (never
// reaches Qt's event loop). `where` is a string literal naming the entry point.
void launch(QCoro::Task<> task, const char* where = "task");

template <class T>
void launch(QCoro::Task<T> task, const char* where = "task") {
  launch([](QCoro::Task<T> t) -> QCoro::Task<> { co_await std::move(t); }(std::move(task)), where);
}

namespace detail {

// What a void task gives once it ended well (not std::monostate: QCoro's promise stores its own
// "no value yet" as one).
struct Ended {};
template <class T>
using Outcome = std::optional<std::conditional_t<std::is_void_v<T>, Ended, T>>;

// A task's value, or nothing once its failure has been reported.
template <class T>
QCoro::Task<Outcome<T>> reportedOutcome(QCoro::Task<T> task, const char* where) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      co_return Outcome<T>(Ended{});
    } else {
      co_return Outcome<T>(co_await std::move(task));
    }
  } catch (...) {
    reportUnhandled(std::current_exception(), where);
  }
  co_return Outcome<T>();
}

}  // namespace detail

// Waits for tasks that were started together (a task runs from its creation) until every one has
// ended; then rethrows the failure that came first, if any. The caller checks that its
// owner still lives after the wait, as after any other.
QCoro::Task<> whenAll(std::vector<QCoro::Task<>> tasks);

template <class... Tasks>
requires(std::same_as<Tasks, QCoro::Task<>>&&...) QCoro::Task<> whenAll(Tasks... tasks) {
  std::vector<QCoro::Task<>> all;
  all.reserve(sizeof...(tasks));
  (all.push_back(std::move(tasks)), ...);
  return whenAll(std::move(all));
}

// Starts `task` for `context` (the widget its continuation touches): `then` runs with the result
// only if `context` still lives when the task completes. A failure of either is reported, never
// dropped (QCoro::connect alone loses it).
template <class T, class Context, class Then>
void launchFor(Context* context, QCoro::Task<T> task, Then then, const char* where = "task") {
  QCoro::connect(detail::reportedOutcome(std::move(task), where), context,
                 [then = std::move(then), where](detail::Outcome<T> outcome) {
                   if (!outcome) return;
                   runReported(where, [&] {
                     if constexpr (std::is_void_v<T>) {
                       then();
                     } else {
                       then(std::move(*outcome));
                     }
                   });
                 });
}

namespace detail {

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
struct CompletionState {
  std::variant<std::monostate, Stored<T>, std::exception_ptr> result;
  std::vector<std::coroutine_handle<>> waiters;
  bool done = false;

  void finish() {
    done = true;
    // Resumed in order; a waiter may drop the last other reference to this state.
    auto keep = std::move(waiters);
    waiters.clear();
    for (auto h : keep) h.resume();
  }
};

// Fails the state when the last producer copy goes without completing it.
template <class T>
struct ProducerToken {
  ProducerToken() : state(std::make_shared<CompletionState<T>>()) {}
  ProducerToken(const ProducerToken&) = delete;
  ProducerToken& operator=(const ProducerToken&) = delete;
  std::shared_ptr<CompletionState<T>> state;
  ~ProducerToken() {
    if (!state->done) {
      state->result = std::make_exception_ptr(CompleterAbandoned());
      state->finish();
    }
  }
};

}  // namespace detail

// co_await-able result of a Completer; any number of coroutines may await it.
template <class T>
class Future {
 public:
  explicit Future(std::shared_ptr<detail::CompletionState<T>> state) : state_(std::move(state)) {}

  bool isReady() const { return state_->done; }
  // The same result: futures of one completer.
  friend bool operator==(const Future& a, const Future& b) { return a.state_ == b.state_; }
  bool await_ready() const noexcept { return state_->done; }
  void await_suspend(std::coroutine_handle<> h) { state_->waiters.push_back(h); }
  T await_resume() const {
    if (auto* e = std::get_if<2>(&state_->result)) std::rethrow_exception(*e);
    if constexpr (std::is_void_v<T>) {
      return;
    } else {
      return std::get<1>(state_->result);
    }
  }

 private:
  std::shared_ptr<detail::CompletionState<T>> state_;
};

// A one-shot result (a route's or a sheet's). Copies share the result. Completing twice is ignored.
template <class T = void>
class Completer {
 public:
  Completer() : token_(std::make_shared<detail::ProducerToken<T>>()) {}

  template <class U = T>
  requires(!std::is_void_v<U>) void complete(U value) {
    if (done()) return;
    state().result.template emplace<1>(std::move(value));
    state().finish();
  }
  void complete() requires std::is_void_v<T> {
    if (done()) return;
    state().result.template emplace<1>();
    state().finish();
  }
  void fail(std::exception_ptr error) {
    if (done()) return;
    state().result = std::move(error);
    state().finish();
  }
  bool isCompleted() const { return token_->state->done; }
  Future<T> future() const { return Future<T>(token_->state); }

 private:
  bool done() const { return token_->state->done; }
  detail::CompletionState<T>& state() const { return *token_->state; }
  // Hold the state through the token: the whole chain stays alive while a finish() resumes waiters.
  std::shared_ptr<detail::ProducerToken<T>> token_;
};

// Asks work to stop: the work checks it between its steps (check() throws Cancelled). Copies share
// the request.
class Cancelled : public std::runtime_error {
 public:
  Cancelled() : std::runtime_error("cancelled") {}
};

class Cancellation {
 public:
  Cancellation() : state_(std::make_shared<State>()) {}
  bool isCancelled() const { return state_->cancelled; }
  void cancel() { state_->cancelled = true; }
  void check() const {
    if (state_->cancelled) throw Cancelled();
  }
  // The work has begun a step that cannot be stopped and that bounds itself (a printer send the core
  // gives up on only when the printer stops taking bytes). A wait that runs out after this waits for
  // the work's own end instead of calling a job failed that may still be printed.
  void commit() { state_->committed = true; }
  bool isCommitted() const { return state_->committed; }

 private:
  struct State {
    bool cancelled = false;
    bool committed = false;
  };
  std::shared_ptr<State> state_;
};

// Completes after `delay` on the clock (one turn of the event loop for no delay).
QCoro::Task<> delayFor(Millis delay);

namespace detail {

// Awaits `work` (a task or a future) and hands how it ended to `done`; a failure that comes after the
// wait gave up is dropped with it.
template <class T, class Awaitable>
QCoro::Task<> settle(Awaitable work, Completer<Outcome<T>> done) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(work);
      done.complete(Outcome<T>(Ended{}));
    } else {
      done.complete(Outcome<T>(co_await std::move(work)));
    }
  } catch (...) {
    done.fail(std::current_exception());
  }
}

// How `work` ended, or none once `limit` has passed on the toolkit clock.
template <class T, class Awaitable>
QCoro::Task<Outcome<T>> bounded(Millis limit, Awaitable work) {
  Completer<Outcome<T>> done;
  launch(settle<T>(std::move(work), done), "wait at most");
  const Timer timer = clock().after(limit, [done]() mutable { done.complete(Outcome<T>()); });
  co_return co_await done.future();
}

}  // namespace detail

// Waits for `future` at most `limit`: its value (an ended void future gives detail::Ended), or none
// when the limit came first. Its failure within the limit comes out here. A future only watches a
// result, so nothing is cancelled; to bound work, give the work itself (below).
template <class T>
QCoro::Task<detail::Outcome<T>> waitAtMost(Millis limit, Future<T> future) {
  co_return co_await detail::bounded<T>(limit, std::move(future));
}

// Starts `work` and waits for it at most `limit`: true when it ended in time, false when the limit came
// first. Work given up on is cancelled: it stops at its next check, and how it then ends is dropped.
// Work that has committed (Cancellation::commit) when the limit comes is waited for to its end. Its
// failure within the wait comes out here.
QCoro::Task<bool> waitAtMost(Millis limit, std::function<QCoro::Task<>(Cancellation)> work);

// Runs one call at a time; callers that arrive while it runs get the same result.
template <class T>
class SingleFlight {
 public:
  QCoro::Task<T> run(std::function<QCoro::Task<T>()> call) {
    if (current_ && !current_->isCompleted()) return await(current_->future());
    current_ = std::make_shared<Completer<T>>();
    return lead(std::move(call), *current_);
  }
  bool isRunning() const { return current_ && !current_->isCompleted(); }

 private:
  static QCoro::Task<T> await(Future<T> f) { co_return co_await f; }
  static QCoro::Task<T> lead(std::function<QCoro::Task<T>()> call, Completer<T> done) {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await call();
        done.complete();
      } else {
        T value = co_await call();
        done.complete(value);
        co_return value;
      }
    } catch (...) {
      done.fail(std::current_exception());
      throw;
    }
  }
  std::shared_ptr<Completer<T>> current_;
};

// Runs steps one after another in the order given; a failed step does not block the next one, and
// its caller still receives the failure.
class SerialQueue {
 public:
  template <class T>
  QCoro::Task<T> run(std::function<QCoro::Task<T>()> step) {
    Completer<> mine;
    Future<void> previous = std::exchange(tail_, mine.future());
    return runAfter<T>(std::move(previous), std::move(step), std::move(mine));
  }

 private:
  template <class T>
  static QCoro::Task<T> runAfter(Future<void> previous, std::function<QCoro::Task<T>()> step,
                                 Completer<> mine) {
    co_await previous;  // never fails: every step completes its slot
    try {
      if constexpr (std::is_void_v<T>) {
        co_await step();
        mine.complete();
      } else {
        T value = co_await step();
        mine.complete();
        co_return value;
      }
    } catch (...) {
      mine.complete();
      throw;
    }
  }
  static Future<void> done() {
    Completer<> c;
    c.complete();
    return c.future();
  }
  Future<void> tail_ = done();
};

}  // namespace kavro
