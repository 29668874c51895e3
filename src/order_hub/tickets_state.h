#pragma once
// The open tickets and bills of the order family, with the acts that void them and their lines, set a
// bill's customer, start a counter bill and tidy after a charged bill. A state of its own, so a screen
// that watches the tickets rebuilds only when they change, not with the catalogue, the parked orders
// or the floor. The order hub reads it once per start; the carts find their ticket in it.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "core_bridge/generated/api/customers.h"
#include "core_bridge/generated/api/tickets.h"
#include "order_hub/hub_domain.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;
class OrderNotifier;

// Published anew on every change (no equality of its own).
struct TicketsState {
  // Copied in many files: its copies and moves are compiled once, in tickets_state.cpp.
  TicketsState() = default;
  TicketsState(const TicketsState&);
  TicketsState(TicketsState&&) noexcept;
  TicketsState& operator=(const TicketsState&);
  TicketsState& operator=(TicketsState&&) noexcept;
  ~TicketsState();

  QList<TicketView> openTickets;
};

class TicketsNotifier : public HubDomainNotifier<TicketsState> {
 public:

  // ---- reads (quiet: a read that fails keeps the previous value) ----------------------------------
  QCoro::Task<> loadOpenTickets();
  // The same; whether the list was read.
  QCoro::Task<bool> readOpenTickets();

  // ---- tickets and bills ---------------------------------------------------------------------
  // The table is freed only when the core voided the ticket.
  QCoro::Task<> voidTicket(TicketId ticketId, std::optional<QString> reason);
  QCoro::Task<> voidTicketLine(TicketId ticketId, QString lineId, std::optional<QString> reason);
  QCoro::Task<> setBillCustomer(TicketId ticketId, std::optional<CustomerView> customer);
  // The counter cart's next fire opens a new ticket under this name and customer.
  QCoro::Task<> startNewBill(QString guestName, std::optional<CustomerView> customer);
  QCoro::Task<> afterBillCharged(TicketId ticketId);

 private:
  // The table of an open ticket, if it has one.
  std::optional<TableId> tableOf(const TicketId& ticketId) const;
};

extern NotifierProvider<TicketsNotifier> ticketsProvider;

// ---- a cart's ticket -----------------------------------------------------------------------------

struct CartState;
// The active ticket when it is open; else, for a table cart, the table's first open ticket.
std::optional<TicketView> cartTicket(const TicketsState& tickets, const CartState& cart);

}  // namespace kavro
