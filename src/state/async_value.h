#pragma once
// The state of an asynchronous provider: loading, a value or an error. While a rebuild loads, the
// previous value or error stays readable, so a page that was showing can stay up.

#include <concepts>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace kavro {

template <class T>
class AsyncValue {
 public:
  enum class Status { loading, data, error };

  static AsyncValue loading() { return AsyncValue(Status::loading, std::nullopt, nullptr); }
  static AsyncValue data(T value) { return AsyncValue(Status::data, std::move(value), nullptr); }
  // Keeps `previousValue` readable beside the error.
  static AsyncValue error(std::exception_ptr e, std::optional<T> previousValue = std::nullopt) {
    return AsyncValue(Status::error, std::move(previousValue), std::move(e));
  }

  // Loading again, keeping what is known.
  AsyncValue asLoading() const { return AsyncValue(Status::loading, value_, error_); }

  Status status() const { return status_; }
  bool isLoading() const { return status_ == Status::loading; }
  bool hasValue() const { return value_.has_value(); }
  // Also while a rebuild loads after an error.
  bool hasError() const { return error_ != nullptr; }

  const std::optional<T>& valueOrNone() const { return value_; }
  // The value; throws the error (or a logic_error while loading with no value).
  const T& value() const {
    if (status_ == Status::error || (!value_ && error_)) std::rethrow_exception(error_);
    if (!value_) throw std::logic_error("asynchronous value read while loading");
    return *value_;
  }
  std::exception_ptr error() const { return error_; }

  bool operator==(const AsyncValue& other) const requires std::equality_comparable<T> {
    return status_ == other.status_ && value_ == other.value_ && error_ == other.error_;
  }

 private:
  AsyncValue(Status s, std::optional<T> v, std::exception_ptr e)
      : status_(s), value_(std::move(v)), error_(std::move(e)) {}
  Status status_;
  std::optional<T> value_;
  std::exception_ptr error_;
};

}  // namespace kavro
