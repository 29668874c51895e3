#pragma once
// Equality and hash helpers shared by the generated records: a record is equal to another when every
// field is, list fields by identity (the same list object, which for QList means shared data), and
// its hash is the exclusive or of its fields' hashes.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>
#include <variant>

namespace kavro::record {

// 0.0 and -0.0 are equal, so they must hash alike.
inline size_t hashDouble(double value) noexcept {
  return value == 0.0 ? 0 : qHash(value);
}

template <typename T>
size_t hashIdentity(const QList<T>& list) noexcept {
  return qHash(reinterpret_cast<quintptr>(list.constData())) ^ qHash(list.size());
}

template <typename T>
size_t hashOptional(const std::optional<T>& value) noexcept {
  if (!value) return 0;
  if constexpr (std::is_same_v<T, double>)
    return hashDouble(*value) ^ 1u;
  else
    return qHash(*value) ^ 1u;
}

template <typename T>
size_t hashOptional(const std::optional<QList<T>>& value) noexcept {
  return value ? hashIdentity(*value) ^ 1u : 0;
}

// Whether fields of these types move without throwing, as the records' noexcept moves promise.
template <typename... T>
inline constexpr bool nothrowMovable =
    (... && (std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>));

template <typename T>
bool sameOptionalList(const std::optional<QList<T>>& a, const std::optional<QList<T>>& b) noexcept {
  return a.has_value() == b.has_value() && (!a || a->isSharedWith(*b));
}

}  // namespace kavro::record
