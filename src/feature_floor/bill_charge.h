#pragma once
// The charge of an open ticket and what follows it, written once for every page that charges a bill.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>

#include "core_bridge/generated/api/tickets.h"

namespace kavro {

class WidgetRef;

// The charge sheet of a ticket: true once charged. `onDone` runs when its done card closes.
using TicketCharge =
    std::function<QCoro::Task<bool>(TicketView ticket, QString tableLabel, std::function<void()> onDone)>;

// Charges the ticket through `charge`, then marks it charged in the hub, through its table's
// after-charge steps when it has a table (the done card's clear of the table waits for them); the
// floor is read again once the done card has closed. True once charged. Runs on while the hub lives,
// whatever became of the page that started it.
QCoro::Task<bool> chargeBill(WidgetRef& ref, TicketCharge charge, TicketView ticket, QString tableLabel);

}  // namespace kavro
