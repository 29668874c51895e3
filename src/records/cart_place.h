#pragma once
// Where a cart stands: the counter's own cart, or a table's. The core keeps one cart per place and
// names a table's cart by the table's id; the counter's cart it takes with no id at all.

#include <QHashFunctions>

#include <iosfwd>
#include <optional>
#include <utility>

#include "core_bridge/generated/api/ids.h"

class QDebug;

namespace kavro {

class CartPlace {
 public:
  static CartPlace counter() { return CartPlace(); }
  // A table is a place: a TableId stands wherever a place is taken.
  CartPlace(TableId table) noexcept : table_(std::move(table)) {}  // NOLINT(google-explicit-constructor)
  // A record's table, none meaning the counter (a parked order's, a ticket's, a switched cart's).
  static CartPlace at(std::optional<TableId> table) { return table ? CartPlace(std::move(*table)) : counter(); }

  bool isCounter() const noexcept { return !table_; }
  const std::optional<TableId>& table() const noexcept { return table_; }
  // The cart as the core's cart calls take it: a table's cart carries the table's id.
  std::optional<CartId> cart() const { return table_ ? std::optional(CartId(table_->wire())) : std::nullopt; }

  friend bool operator==(const CartPlace& a, const CartPlace& b) noexcept = default;
  friend size_t qHash(const CartPlace& place, size_t seed = 0) noexcept {
    return place.table_ ? qHash(*place.table_, seed) : ::qHash(0x636f756eU, seed);
  }
  friend QDebug operator<<(QDebug debug, const CartPlace& place);  // in cart_place.cpp
  friend void PrintTo(const CartPlace& place, std::ostream* out);  // in test failures

 private:
  CartPlace() = default;
  std::optional<TableId> table_;
};

}  // namespace kavro
