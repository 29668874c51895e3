#pragma once
// Amounts as operations take them: integer minor units within the till's ceiling either way, and
// sums that are checked rather than left to wrap.

#include <QString>

#include "core_bridge/generated/api/error.h"
#include "core_bridge/wire/bounds.h"

namespace simcore::money {

// The largest amount any operation takes (a thousand million in major units).
using kavro::kMaxAmountMinor;

[[noreturn]] inline void outOfRange(const char* field) {
  throw kavro::KavroError::validation(QString::fromLatin1(field), QStringLiteral("amount is out of range"));
}

inline void check(const char* field, qint64 amount) {
  if (amount > kMaxAmountMinor || amount < -kMaxAmountMinor) outOfRange(field);
}

inline void check(const char* field, const std::optional<qint64>& amount) {
  if (amount) check(field, *amount);
}

// The amount held to the ceiling: for what cannot refuse (a slip, a figure worked out from records the
// front-end holds).
constexpr qint64 clamp(qint64 amount) {
  return amount > kMaxAmountMinor ? kMaxAmountMinor : amount < -kMaxAmountMinor ? -kMaxAmountMinor : amount;
}

// a + b held to the ceiling: a sum of clamped amounts over any number of records never wraps.
constexpr qint64 clampedAdd(qint64 a, qint64 b) {
  qint64 sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return a > 0 ? kMaxAmountMinor : -kMaxAmountMinor;
  return clamp(sum);
}

// a × b held to the ceiling (a count times a unit price).
constexpr qint64 clampedTimes(qint64 a, qint64 b) {
  qint64 product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return (a > 0) == (b > 0) ? kMaxAmountMinor : -kMaxAmountMinor;
  return clamp(product);
}

// a + b, refused when the sum leaves the ceiling.
inline qint64 add(const char* field, qint64 a, qint64 b) {
  qint64 sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) outOfRange(field);
  check(field, sum);
  return sum;
}

}  // namespace simcore::money
