#include "records/incoming_rules.h"

#include <chrono>

#include "records/stamp.h"

namespace kavro::kds {

qint64 ageMinutes(const QString& createdAt, WallTime now, qint32 skewMinutes) {
  const std::optional<WallTime> since = parseStamp(createdAt);
  if (!since) return 0;
  const auto age = now + std::chrono::minutes(skewMinutes) - *since;
  if (age.count() < 0) return 0;
  return std::chrono::duration_cast<std::chrono::minutes>(age).count();
}

bool isReady(const KdsTicketView& ticket) {
  if (ticket.status() == KdsTicketStatus::ready) return true;
  for (const KdsLineView& line : ticket.lines())
    if (!line.bumped()) return false;
  return true;
}

CardTone cardTone(const KdsTicketView& ticket, qint64 ageMinutes) {
  if (isReady(ticket)) return CardTone::success;
  if (ageMinutes < 5) return CardTone::accent;
  if (ageMinutes < 10) return CardTone::warning;
  return CardTone::danger;
}

QString title(const KdsTicketView& ticket) {
  if (ticket.tableLabel()) return *ticket.tableLabel();
  if (ticket.ref()) return *ticket.ref();
  return QLatin1Char('#') + QString::number(ticket.number());
}

bool showsWaiterMark(const KdsTicketView& ticket) {
  return ticket.source() == KdsTicketSource::openTicket;
}

bool showsRoundTag(const KdsTicketView& ticket) {
  return showsWaiterMark(ticket) && (ticket.tableLabel() || ticket.ref());
}

QList<QString> linesToBump(const KdsTicketView& ticket) {
  QList<QString> ids;
  for (const KdsLineView& line : ticket.lines())
    if (!line.bumped()) ids << line.id();
  return ids;
}

bool isFiring(const KdsTicketView& ticket) {
  return ticket.status() == KdsTicketStatus::firing;
}

}  // namespace kavro::kds

namespace kavro::delivery {

std::optional<QString> nextStatus(const DeliveryOrderView& order) {
  const QString& status = order.status();
  if (status == DeliveryStatus::received) return QString(wireText(DeliveryStatus::confirmed));
  if (order.fulfilment() == Fulfilment::pickup) return std::nullopt;
  if (status == DeliveryStatus::confirmed) return QString(wireText(DeliveryStatus::preparing));
  if (status == DeliveryStatus::preparing) return QString(wireText(DeliveryStatus::ready));
  if (status == DeliveryStatus::ready) return QString(wireText(DeliveryStatus::outForDelivery));
  return std::nullopt;
}

bool chargesNext(const DeliveryOrderView& order) {
  return !order.closed() && !nextStatus(order);
}

StatusTone statusTone(const QString& status, bool onSheet) {
  if (status == DeliveryStatus::received) return StatusTone::accent;
  if (status == DeliveryStatus::preparing) return StatusTone::warning;
  if (status == DeliveryStatus::ready || status == DeliveryStatus::delivered) return StatusTone::success;
  if (status == DeliveryStatus::cancelled || status == DeliveryStatus::rejected) return StatusTone::danger;
  return onSheet ? StatusTone::accent : StatusTone::neutral;
}

QString chargeTitle(const DeliveryOrderView& order) {
  if (order.ref()) return *order.ref();
  return QLatin1Char('#') + order.id().left(6);
}

QString nextAcceptingMode(const QString& mode) {
  if (mode == AcceptingMode::auto_) return wireText(AcceptingMode::open);
  if (mode == AcceptingMode::open) return wireText(AcceptingMode::closed);
  return wireText(AcceptingMode::auto_);
}

qint64 prepBase(const DeliveryOrderView& order, const DeliverySettingsView& settings) {
  // The core promised the order its own channel's time on arrival; what is added counts from there.
  if (order.prepMinutes() > 0) return order.prepMinutes();
  return order.channel() == QLatin1String("in_mall") ? settings.inMallPrepMinutes() : settings.outsidePrepMinutes();
}

QList<qint64> prepChoices(const DeliveryOrderView& order, const DeliverySettingsView& settings) {
  const qint64 base = prepBase(order, settings);
  return {base, base + 10, base + 25, base + 40};
}

std::optional<quint32> prepAddMinutes(qint64 chosenMinutes, const DeliveryOrderView& order,
                                      const DeliverySettingsView& settings) {
  const qint64 extra = chosenMinutes - prepBase(order, settings);
  if (extra <= 0) return std::nullopt;
  return static_cast<quint32>(extra);
}

}  // namespace kavro::delivery
