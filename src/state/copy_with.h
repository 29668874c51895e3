#pragma once
// The replacement a state's copyWith takes for an optional field that a copy may clear. Left out, the
// copy keeps the old value; given a value, it takes that; given none (std::nullopt), it clears. A
// field a copy may not clear takes a plain std::optional, where none also keeps.
//
//   state.copyWith({.error = std::nullopt, .loaded = true});  // clears error, sets loaded, keeps the rest

#include <optional>
#include <utility>

namespace kavro {

template <class T>
class Clearable {
 public:
  Clearable() = default;  // not given: keep
  Clearable(std::nullopt_t) : given_(true) {}
  Clearable(T value) : given_(true), value_(std::move(value)) {}
  Clearable(std::optional<T> value) : given_(true), value_(std::move(value)) {}

  bool given() const { return given_; }
  std::optional<T> applyTo(const std::optional<T>& old) const { return given_ ? value_ : old; }

 private:
  bool given_ = false;
  std::optional<T> value_;
};

// A field that none keeps: the replacement when given, else the old value.
template <class T>
T keepOr(const std::optional<T>& replacement, const T& old) {
  return replacement ? *replacement : old;
}

}  // namespace kavro
