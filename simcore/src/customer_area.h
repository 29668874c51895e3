#pragma once
// The merchant's customers as the store holds them, and the loyalty member each may be. An area over
// the store.

#include <QString>

#include <optional>

#include "core_bridge/generated/api/customers.h"

namespace simcore {

class Store;

class CustomerArea {
 public:
  explicit CustomerArea(Store& store) : store_(store) {}

  std::optional<kavro::CustomerView> find(const QString& customerId) const;
  // The customer a loyalty member belongs to; none for a member without one. KavroError.validation
  // when no member has this id.
  std::optional<kavro::CustomerView> forMember(const QString& memberId) const;

 private:
  Store& store_;
};

}  // namespace simcore
