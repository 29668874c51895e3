#pragma once
// One field of a state's partial copy: not given keeps the field, given replaces it, and for an
// optional field "given as none" clears it. A state's copy lists its fields as these and applies them
// in one place (both written from the state's fields by kavro_state_changes):
//
//   struct Change { Given<std::optional<UiText>> error = {}; Given<bool> busy = {}; };  // "= {}": may be left out
//   next = state().with({.error = std::nullopt, .busy = true});   // clears error, sets busy
//
// (A plain std::optional argument cannot tell "not given" from "given as none" for an optional field.)

#include <optional>
#include <type_traits>
#include <utility>

namespace kavro {

template <class T>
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

}  // namespace kavro
