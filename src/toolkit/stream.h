#pragma once
// A buffered stream with one listener: items, errors and one end. Events sent before anyone
// listens are kept and delivered, in order, to the listener when it comes.
//
//   StreamController<Update> updates;            // producer side; dropping it ends the stream
//   Stream<Update> s = updates.stream();          // consumer side, taken once
//   while (auto u = co_await s.next()) { ... }    // or s.listen(onItem, onError, onEnd)

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

#include "toolkit/failure.h"

namespace kavro {
namespace detail {

template <class T>
struct StreamState {
  std::deque<std::variant<T, std::exception_ptr>> buffer;
  bool closed = false;
  bool endDelivered = false;
  bool cancelled = false;
  bool taken = false;
  std::coroutine_handle<> waiter;
  std::function<void(const T&)> onItem;
  std::function<void(std::exception_ptr)> onError;
  std::function<void()> onEnd;
  std::function<void()> onCancel;
  bool pushing = false;

  void wake() {
    if (auto h = std::exchange(waiter, {})) h.resume();
  }
  // Delivers buffered events to a push listener; stops if the listener cancels.
  void drain() {
    if (!onItem || pushing) return;
    pushing = true;
    while (!cancelled && !buffer.empty()) {
      auto event = std::move(buffer.front());
      buffer.pop_front();
      try {
        if (auto* item = std::get_if<0>(&event)) {
          onItem(*item);
        } else if (onError) {
          onError(std::get<1>(event));
        }
      } catch (...) {
        reportUnhandled(std::current_exception(), "stream listener");
      }
    }
    if (!cancelled && closed && !endDelivered) {
      endDelivered = true;
      // Also reached from the producer's destructor, where nothing may throw.
      if (onEnd) runReported("stream listener", onEnd);
    }
    pushing = false;
  }
};

}  // namespace detail

template <class T>
class Stream {
 public:
  Stream() = default;
  Stream(Stream&&) noexcept = default;
  Stream& operator=(Stream&& other) noexcept {
    if (this != &other) {
      cancel();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Stream() { cancel(); }

  struct Next {
    std::shared_ptr<detail::StreamState<T>> s;
    std::coroutine_handle<> self;
    explicit Next(std::shared_ptr<detail::StreamState<T>> state) : s(std::move(state)) {}
    // The coroutine machinery may copy the awaiter before it suspends: a copy waits for nothing yet.
    Next(const Next& other) : s(other.s) {}
    Next& operator=(const Next&) = delete;
    // A reader whose frame is destroyed while it waits must never be resumed.
    ~Next() {
      if (self && s->waiter == self) s->waiter = {};
    }
    bool await_ready() const noexcept { return !s->buffer.empty() || s->closed; }
    void await_suspend(std::coroutine_handle<> h) {
      if (s->waiter) throw std::logic_error("stream already has a waiting reader");
      s->waiter = self = h;
    }
    // The next item, or nothing at the end; a delivered error is thrown. A reader whose stream was
    // cancelled while it waited unwinds with OwnerGone.
    std::optional<T> await_resume() {
      self = {};
      if (s->cancelled) throw OwnerGone();
      if (s->buffer.empty()) return std::nullopt;
      auto event = std::move(s->buffer.front());
      s->buffer.pop_front();
      if (auto* error = std::get_if<1>(&event)) std::rethrow_exception(*error);
      return std::move(std::get<0>(event));
    }
  };
  Next next() {
    if (!state_ || state_->onItem) throw std::logic_error("stream is not readable");
    return Next(state_);
  }

  // Push style: buffered events are delivered at once, later ones as they come.
  void listen(std::function<void(const T&)> onItem, std::function<void(std::exception_ptr)> onError = {},
              std::function<void()> onEnd = {}) {
    if (!state_ || state_->onItem || state_->waiter) throw std::logic_error("stream already has a listener");
    state_->onItem = std::move(onItem);
    state_->onError = std::move(onError);
    state_->onEnd = std::move(onEnd);
    auto keep = state_;
    keep->drain();
  }

  // Stops listening; the producer drops later events and its cancel callback runs. A reader waiting
  // in next() (its owner dropped the stream) unwinds at once: its frame ends without running what
  // follows its co_await.
  void cancel() {
    if (!state_) return;
    auto s = std::exchange(state_, nullptr);
    if (s->cancelled) return;
    s->cancelled = true;
    s->buffer.clear();
    s->onItem = nullptr;
    s->onError = nullptr;
    s->onEnd = nullptr;
    if (auto fn = std::exchange(s->onCancel, nullptr)) runReported("stream cancel", fn);
    s->wake();
  }

 private:
  template <class>
  friend class StreamController;
  explicit Stream(std::shared_ptr<detail::StreamState<T>> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::StreamState<T>> state_;
};

template <class T>
class StreamController {
 public:
  StreamController() = default;
  StreamController(const StreamController&) = delete;
  StreamController& operator=(const StreamController&) = delete;
  ~StreamController() { close(); }

  // The consumer side; there is only one.
  Stream<T> stream() {
    if (state_->taken) throw std::logic_error("stream already taken");
    state_->taken = true;
    return Stream<T>(state_);
  }
  void add(T item) { push(std::variant<T, std::exception_ptr>(std::in_place_index<0>, std::move(item))); }
  void addError(std::exception_ptr error) {
    push(std::variant<T, std::exception_ptr>(std::in_place_index<1>, error));
  }
  void close() {
    if (state_->closed) return;
    state_->closed = true;
    auto keep = state_;
    keep->wake();
    keep->drain();
  }
  bool isClosed() const { return state_->closed; }
  bool isCancelled() const { return state_->cancelled; }
  void onCancel(std::function<void()> fn) { state_->onCancel = std::move(fn); }

 private:
  void push(std::variant<T, std::exception_ptr> event) {
    if (state_->closed || state_->cancelled) return;
    state_->buffer.push_back(std::move(event));
    auto keep = state_;
    keep->wake();
    keep->drain();
  }
  std::shared_ptr<detail::StreamState<T>> state_ = std::make_shared<detail::StreamState<T>>();
};

}  // namespace kavro
