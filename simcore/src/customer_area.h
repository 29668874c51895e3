#pragma once
// The merchant's customers as the store holds them, and the loyalty member each may be; their delivery
// addresses; the customer linked to a past sale or to an open bill. An area over the store.
//
// A customer created here is pending until the service has it: while its "create_customer" waits in
// the outbox.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/customers.h"

namespace simcore {

class Store;

class CustomerArea {
 public:
  explicit CustomerArea(Store& store) : store_(store) {}

  // Queues a write for the service (its kind and JSON payload); called inside the store's write.
  using Send = std::function<void(const QString& kind, const QString& payload)>;

  std::optional<kavro::CustomerView> find(const QString& customerId) const;
  // The customer a loyalty member belongs to; none for a member without one. KavroError.validation
  // when no member has this id.
  std::optional<kavro::CustomerView> forMember(const QString& memberId) const;

  // By name or phone (case and surrounding blanks ignored), by name; nothing typed lists them all.
  static constexpr int kSearchLimit = 50;
  QList<kavro::CustomerView> search(const QString& query) const;
  // The name as typed (blank: KavroError.validation), the phone when given; sent through `send`.
  kavro::CustomerView create(const QString& name, const std::optional<QString>& phone, const Send& send);
  // KavroError.validation when no customer has this id.
  QList<kavro::CustomerAddressView> addresses(const QString& customerId) const;

  // The customer linked to a past sale; KavroError.validation when no sale has this id.
  std::optional<kavro::CustomerView> ofOrder(const QString& orderId) const;
  // Links the customer (none: unlinks) to a past sale, or to an open bill.
  void attachToOrder(const QString& orderId, const std::optional<QString>& customerId, const Send& send);
  void attachToTicket(const QString& ticketId, const std::optional<QString>& customerId);

 private:
  QList<kavro::CustomerView> read(const std::string& where, const QList<QString>& values, int limit) const;
  void requireCustomer(const std::optional<QString>& customerId) const;

  Store& store_;
};

}  // namespace simcore
