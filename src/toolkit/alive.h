#pragma once
// Lets a coroutine find out, after each co_await, whether its owner still lives. The owner holds an
// AliveGuard; the coroutine copies a token before its first co_await and returns at once when the
// token has gone dead. The token never touches the owner, so checking it after the owner was
// destroyed is safe.

#include <memory>

namespace kavro {

class AliveToken {
 public:
  AliveToken() = default;
  bool alive() const { return !flag_.expired(); }
  explicit operator bool() const { return alive(); }

 private:
  friend class AliveGuard;
  explicit AliveToken(std::weak_ptr<const int> flag) : flag_(std::move(flag)) {}
  std::weak_ptr<const int> flag_;
};

class AliveGuard {
 public:
  AliveGuard() = default;
  AliveGuard(const AliveGuard&) = delete;
  AliveGuard& operator=(const AliveGuard&) = delete;

  AliveToken token() const { return AliveToken(flag_); }
  // Ends every token early (a disposed notifier whose object still exists).
  void kill() { flag_.reset(); }
  bool alive() const { return flag_ != nullptr; }

 private:
  std::shared_ptr<const int> flag_ = std::make_shared<const int>(0);
};

}  // namespace kavro
