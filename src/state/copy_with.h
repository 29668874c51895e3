#pragma once
// What a state's copyWith takes for a field that may be cleared: left out keeps the current value,
// std::nullopt clears it, a value replaces it. Fields that cannot be cleared take a plain
// std::optional, where none keeps the current value.
//
//   struct Change { std::optional<bool> busy; Clearable<QString> ticketId; };
//   next = state.copyWith({.ticketId = std::nullopt});  // clears the ticket id, keeps busy

#include <optional>
#include <utility>

namespace kavro {

template <class T>
class Clearable {
 public:
  Clearable() = default;                                            // not given: keep
  Clearable(std::nullopt_t) : given_(std::optional<T>()) {}         // NOLINT: given as none: clear
  Clearable(T value) : given_(std::optional<T>(std::move(value))) {}  // NOLINT: replace
  Clearable(std::optional<T> value) : given_(std::move(value)) {}   // NOLINT: replace or clear

  bool given() const { return given_.has_value(); }
  // The field after the change.
  std::optional<T> applyTo(const std::optional<T>& current) const { return given_ ? *given_ : current; }

 private:
  std::optional<std::optional<T>> given_;
};

// A field that none keeps.
template <class T>
T keptOr(const std::optional<T>& given, const T& current) {
  return given ? *given : current;
}

}  // namespace kavro
