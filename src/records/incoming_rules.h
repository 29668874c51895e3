#pragma once
// How the front-end reads the kitchen display's tickets and the online orders: a ticket's age, tone and
// title, which lines a bump of all lines sends, an order's next status step and its tone, the accepting
// modes' cycle and the preparation times offered on acceptance. Pure functions shared by the queue tab
// and the kitchen board.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "core_bridge/generated/api/delivery.h"
#include "core_bridge/generated/api/kds.h"
#include "toolkit/clock.h"

namespace kavro::kds {

// Whole minutes since the ticket reached the kitchen, by the device's clock corrected by the core's
// skew; 0 for an unreadable stamp or one in the future.
qint64 ageMinutes(const QString& createdAt, WallTime now, qint32 skewMinutes);

// "ready", or every line bumped.
bool isReady(const KdsTicketView& ticket);

enum class CardTone { accent, warning, danger, success };
CardTone cardTone(const KdsTicketView& ticket, qint64 ageMinutes);

// The card's title: the table, else the order's reference, else "#" and the round number.
QString title(const KdsTicketView& ticket);
// A table bill's ticket carries the waiter mark, and its round tag when it has a title of its own.
bool showsWaiterMark(const KdsTicketView& ticket);
bool showsRoundTag(const KdsTicketView& ticket);

// The lines "kds.bump_all" sends, in order: those not bumped yet.
QList<QString> linesToBump(const KdsTicketView& ticket);

// Tickets the queue's kitchen badge counts.
bool isFiring(const KdsTicketView& ticket);

}  // namespace kavro::kds

namespace kavro::delivery {

// Whether an order in `status` is still in progress: the queue lists it.
bool inProgress(DeliveryStatus status);
// The statuses in progress as the list's filter sends them, comma-separated in the set's order.
QString inProgressStatuses();

// The status the order's step sends: acceptance of a "received" order, then preparing, ready and out
// for delivery; a pickup order takes no step after acceptance. None when the order has no step.
std::optional<QString> nextStatus(const DeliveryOrderView& order);
// Not closed and without a further step: charged next.
bool chargesNext(const DeliveryOrderView& order);

enum class StatusTone { neutral, accent, success, warning, danger };
// The status's tone; a status without a tone of its own is neutral in lists and accent on the sheet.
StatusTone statusTone(const QString& status, bool onSheet);

// The charge sheet's title: the reference, else "#" and the first six characters of the id.
QString chargeTitle(const DeliveryOrderView& order);

// The accepting mode a tap on a channel's chip asks for: auto, open, closed, and auto again.
QString nextAcceptingMode(const QString& mode);

// The order's own preparation time: what the core counts its ready time from on acceptance (an in-mall
// order's is shorter than an outside one's).
qint64 prepBase(const DeliveryOrderView& order, const DeliverySettingsView& settings);
// The preparation times offered on accepting the order, its own time first.
QList<qint64> prepChoices(const DeliveryOrderView& order, const DeliverySettingsView& settings);
// What acceptance sends after the status: the minutes chosen above the order's own time, none for that
// time (or anything below it).
std::optional<quint32> prepAddMinutes(qint64 chosenMinutes, const DeliveryOrderView& order,
                                      const DeliverySettingsView& settings);

}  // namespace kavro::delivery
