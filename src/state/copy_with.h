#pragma once
<<<<<<< HEAD
// What a state's copyWith takes for a field that may be cleared: left out keeps the current value,
// std::nullopt clears it, a value replaces it. Fields that cannot be cleared take a plain
// std::optional, where none keeps the current value.
//
//   struct Change { std::optional<bool> busy; Clearable<QString> ticketId; };
//   next = state.copyWith({.ticketId = std::nullopt});  // clears the ticket id, keeps busy

#include <optional>
=======
// One field of a state's partial copy: not given keeps the field, given replaces it, and for an
// optional field "given as none" clears it. A state lists its copy's fields in a struct of these and
// applies them in one place:
//
//   struct Change { Given<std::optional<UiText>> error = {}; Given<bool> busy = {}; };  // "= {}": may be left out
//   next = state().with({.error = std::nullopt, .busy = true});   // clears error, sets busy
//
// (A plain std::optional argument cannot tell "not given" from "given as none" for an optional field.)

#include <optional>
#include <type_traits>
>>>>>>> main
#include <utility>

namespace kavro {

template <class T>
<<<<<<< HEAD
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

=======
class Given {
 public:
  Given() = default;  // not given
  template <class U>
    requires std::is_constructible_v<T, U&&> && (!std::is_same_v<std::remove_cvref_t<U>, Given>)
  Given(U&& value) : value_(std::in_place, std::forward<U>(value)) {}  // NOLINT: given implicitly

  bool given() const { return value_.has_value(); }
  // Replaces `field` when given.
  void applyTo(T& field) const {
    if (value_) field = *value_;
  }

 private:
  std::optional<T> value_;
};

>>>>>>> main
}  // namespace kavro
