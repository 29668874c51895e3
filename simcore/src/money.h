#pragma once
// Amounts as operations take them: integer minor units within the till's ceiling either way, and
// sums that are checked rather than left to wrap.

#include <QString>

#include "core_bridge/generated/api/error.h"

namespace simcore::money {

// The largest amount any operation takes (a thousand million in major units).
constexpr qint64 kMaxAmountMinor = 100'000'000'000;

[[noreturn]] inline void outOfRange(const char* field) {
  throw kavro::KavroError::validation(QString::fromLatin1(field), QStringLiteral("amount is out of range"));
}

inline void check(const char* field, qint64 amount) {
  if (amount > kMaxAmountMinor || amount < -kMaxAmountMinor) outOfRange(field);
}

inline void check(const char* field, const std::optional<qint64>& amount) {
  if (amount) check(field, *amount);
}

// a + b, refused when the sum leaves the ceiling.
inline qint64 add(const char* field, qint64 a, qint64 b) {
  qint64 sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) outOfRange(field);
  check(field, sum);
  return sum;
}

}  // namespace simcore::money
