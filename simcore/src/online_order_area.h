#pragma once
// Online orders as the store holds them: they arrive from the branch's channels on simcore's clock
// (the demo orders of floor.json, one every few minutes while a realtime subscription is open and the
// service can be reached), each announced with a `notify` alert. A channel set to "closed" takes none,
// one set to "auto" accepts them on arrival. Status steps, preparation time, cancelling and the
// accepting modes are kept here; an accepted order goes to the kitchen. Orders announce "delivery".
// An area over the store.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/delivery.h"

namespace simcore {

class Site;
class Store;

class OnlineOrderArea {
 public:
  // `tr`: texts in the session's language.
  OnlineOrderArea(Site& site, std::function<QString(const QString&)> tr);

  // Orders not closed whose status is one of the comma-separated `statuses` (all when none), oldest
  // first.
  QList<kavro::DeliveryOrderView> list(const std::optional<QString>& statuses) const;
  // KavroError.validation when no order has this id.
  kavro::DeliveryOrderView detail(const QString& id) const;

  // One step: accept ("confirmed") or reject a new order, then preparing, ready, out for delivery and
  // delivered. A step from a status the order no longer has is a conflict (server error 409).
  kavro::DeliveryOrderView setStatus(const QString& id, const QString& status);
  kavro::DeliveryOrderView addPrepTime(const QString& id, quint32 addMinutes);
  // Declines a new order (a reason is required) or cancels an accepted one; closes it.
  kavro::DeliveryOrderView cancel(const QString& id, const std::optional<QString>& reason, bool restoreStock);

  kavro::DeliverySettingsView settings() const;
  kavro::DeliverySettingsView setAccepting(const QString& channel, const QString& mode);

  // The customer paid on the ordering platform: the order is charged with the online tender.
  bool paidOnline(const QString& id) const;
  // The online tender's name as the payment methods list gives it in the language in use.
  QString paidTender() const;

  // The order was charged into the sale `orderId`: it is closed.
  void close(const QString& id, const QString& orderId);

  // The next demo order arrives now (unless its channel takes none); its id when one arrived.
  std::optional<QString> arrive(int sequence);

 private:
  kavro::DeliveryOrderView write(const QString& id, const std::function<void(const kavro::DeliveryOrderView&)>& change);
  void toKitchen(const kavro::DeliveryOrderView& order);

  Site& site_;
  Store& store_;
  std::function<QString(const QString&)> tr_;
};

// The clock that brings the demo orders: a realtime subscription arms it for its instance's database,
// and every tick (each advance of the manual clock; on the system clock, when the next order is due)
// lets the orders that are due arrive.
namespace arrivals {
// `tr` gives the subscriber's texts for the alert.
void arm(const void* subscriber, Site& site, std::function<QString(const QString&)> tr);
void disarm(const void* subscriber);
// Minutes after arming until the first order, and between orders.
inline constexpr int kFirstAfterMinutes = 2;
inline constexpr int kEveryMinutes = 12;
}  // namespace arrivals

}  // namespace simcore
