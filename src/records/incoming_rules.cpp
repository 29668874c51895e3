/*
 * Holds the rules for two kinds of incoming work: kitchen tickets and delivery orders. For a
 * ticket, readiness and age decide the card's tone, and its lines give what is left to bump. For a
 * delivery order, a single step table drives both the next status and the question whether
 * charging comes next. Preparation times offered and the extra minutes sent are measured from the
 * same base, so the two agree. Nothing is stored between calls.
 */
#include "records/incoming_rules.h"

#include <chrono>

#include "records/stamp.h"
#include "toolkit/bidi_text.h"

namespace kavro::kds {

// The skew is added to now before the stamp is subtracted. An unreadable stamp or one still ahead
// of the corrected time gives 0, and part minutes are dropped: 4 min 59 s counts as 4, which
// matters at the limits of cardTone.
qint64 ageMinutes(const QString& createdAt, WallTime now, qint32 skewMinutes) {
  const std::optional<WallTime> since = parseStamp(createdAt);
  if (!since) return 0;
  const auto age = now + std::chrono::minutes(skewMinutes) - *since;
  if (age.count() < 0) return 0;
  return std::chrono::duration_cast<std::chrono::minutes>(age).count();
}

// A ticket without lines counts as ready, because no line is left unbumped.
bool isReady(const KdsTicketView& ticket) {
  if (ticket.status() == KdsTicketStatus::ready) return true;
  for (const KdsLineView& line : ticket.lines())
    if (!line.bumped()) return false;
  return true;
}

// Readiness wins over age, so a ready ticket stays in the success tone however old it is.
// Otherwise 4 minutes is accent, 5 is warning and 10 is danger.
CardTone cardTone(const KdsTicketView& ticket, qint64 ageMinutes) {
  if (isReady(ticket)) return CardTone::success;
  if (ageMinutes < 5) return CardTone::accent;
  if (ageMinutes < 10) return CardTone::warning;
  return CardTone::danger;
}

QString title(const KdsTicketView& ticket) {
  if (ticket.tableLabel()) return *ticket.tableLabel();
  if (ticket.ref()) return bidi::ltr(*ticket.ref());
  return bidi::ltr(QLatin1Char('#') + QString::number(ticket.number()));
}

bool showsWaiterMark(const KdsTicketView& ticket) {
  return ticket.source() == KdsTicketSource::openTicket;
}

// Without a table label or a reference, title() already falls back to the ticket's number, and no
// tag is shown.
bool showsRoundTag(const KdsTicketView& ticket) {
  return showsWaiterMark(ticket) && (ticket.tableLabel() || ticket.ref());
}

// Looks at the lines alone: a ticket whose status is ready can still return lines not yet bumped.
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

namespace {

// The status an order steps to from `status`; none at the end of its road. A pickup order's road ends
// at acceptance: it is charged next.
std::optional<DeliveryStatus> stepFrom(DeliveryStatus status, bool pickup) {
  // The cases are spelled out without a default, which lets a compiler warn when a new status has
  // no step; the return below covers a value outside the enum.
  switch (status) {
    case DeliveryStatus::received:
      return DeliveryStatus::confirmed;
    case DeliveryStatus::confirmed:
      return pickup ? std::nullopt : std::optional(DeliveryStatus::preparing);
    case DeliveryStatus::preparing:
      return pickup ? std::nullopt : std::optional(DeliveryStatus::ready);
    case DeliveryStatus::ready:
      return pickup ? std::nullopt : std::optional(DeliveryStatus::outForDelivery);
    case DeliveryStatus::outForDelivery:
    case DeliveryStatus::delivered:
    case DeliveryStatus::cancelled:
    case DeliveryStatus::rejected:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

bool inProgress(DeliveryStatus status) {
  switch (status) {
    case DeliveryStatus::received:
    case DeliveryStatus::confirmed:
    case DeliveryStatus::preparing:
    case DeliveryStatus::ready:
    case DeliveryStatus::outForDelivery:
      return true;
    case DeliveryStatus::delivered:
    case DeliveryStatus::cancelled:
    case DeliveryStatus::rejected:
      return false;
  }
  return false;
}

QString inProgressStatuses() {
  QStringList statuses;
  // The list is derived from inProgress(), so a change there also changes this text; the order is
  // that of kDeliveryStatusMembers.
  for (const DeliveryStatus status : kDeliveryStatusMembers)
    if (inProgress(status)) statuses << QString(wireText(status));
  return statuses.join(u',');
}

std::optional<QString> nextStatus(const DeliveryOrderView& order) {
  const std::optional<DeliveryStatus> status = order.statusWord();
  if (!status) return std::nullopt;
  const std::optional<DeliveryStatus> next = stepFrom(*status, order.fulfilment() == Fulfilment::pickup);
  if (!next) return std::nullopt;
  return QString(wireText(*next));
}

// Follows from the step table: a pickup order still received has a next status and is not charged
// yet, but once confirmed it has none and is, unless closed. Other orders get there at
// outForDelivery.
bool chargesNext(const DeliveryOrderView& order) {
  return !order.closed() && !nextStatus(order);
}

StatusTone statusTone(const QString& status, bool onSheet) {
  const StatusTone plain = onSheet ? StatusTone::accent : StatusTone::neutral;
  const std::optional<DeliveryStatus> word = deliveryStatusFromWire(status);
  // A word that cannot be read takes the same plain tone as confirmed and outForDelivery.
  if (!word) return plain;
  switch (*word) {
    case DeliveryStatus::received:
      return StatusTone::accent;
    case DeliveryStatus::preparing:
      return StatusTone::warning;
    case DeliveryStatus::ready:
    case DeliveryStatus::delivered:
      return StatusTone::success;
    case DeliveryStatus::cancelled:
    case DeliveryStatus::rejected:
      return StatusTone::danger;
    case DeliveryStatus::confirmed:
    case DeliveryStatus::outForDelivery:
      return plain;
  }
  return plain;
}

QString chargeTitle(const DeliveryOrderView& order) {
  if (order.ref()) return bidi::ltr(*order.ref());
  return bidi::ltr(QLatin1Char('#') + order.id().left(6));
}

// Cycles auto, open, closed and back to auto; an unknown mode enters the cycle at auto.
QString nextAcceptingMode(const QString& mode) {
  const std::optional<AcceptingMode> now = acceptingModeFromWire(mode);
  if (!now) return wireText(AcceptingMode::auto_);
  switch (*now) {
    case AcceptingMode::auto_:
      return wireText(AcceptingMode::open);
    case AcceptingMode::open:
      return wireText(AcceptingMode::closed);
    case AcceptingMode::closed:
      return wireText(AcceptingMode::auto_);
  }
  return wireText(AcceptingMode::auto_);
}

qint64 prepBase(const DeliveryOrderView& order, const DeliverySettingsView& settings) {
  // The core promised the order its own channel's time on arrival; what is added counts from there.
  if (order.prepMinutes() > 0) return order.prepMinutes();
  return order.channel() == DeliveryMode::inMall ? settings.inMallPrepMinutes() : settings.outsidePrepMinutes();
}

QList<qint64> prepChoices(const DeliveryOrderView& order, const DeliverySettingsView& settings) {
  const qint64 base = prepBase(order, settings);
  // The first choice is the base itself and adds nothing: a base of 15 offers 15, 25, 40 and 55.
  return {base, base + 10, base + 25, base + 40};
}

std::optional<quint32> prepAddMinutes(qint64 chosenMinutes, const DeliveryOrderView& order,
                                      const DeliverySettingsView& settings) {
  // Needs the same order and settings that prepChoices() was given, or the difference is taken
  // from another base. With a base of 15, choosing 40 sends 25 and choosing 15 sends nothing. The
  // test also keeps negative differences away from the unsigned cast.
  const qint64 extra = chosenMinutes - prepBase(order, settings);
  if (extra <= 0) return std::nullopt;
  return static_cast<quint32>(extra);
}

}  // namespace kavro::delivery
