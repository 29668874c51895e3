#pragma once
// Table bills (tickets) as the store holds them: opened from a cart's lines as its first round, more
// rounds added from the cart, lines or whole bills voided, and the bill settled into a sale. An area
// over the store for the signed-in person; tickets announce "open_tickets".
//
// A ticket is live until it is settled or voided (closed_at). Each round is one outbox item
// ("open_ticket", "ticket_add_round"): while the service cannot be reached the round stays queued
// and the ticket reads "queued"; the next call once it is back sends it. A settled bill's sale is the
// outbox item "settle_open_ticket": its order id is answered once sent, none while it waits.

#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/tickets.h"

namespace simcore {

class SessionCore;
class Site;
class Store;
struct Seller;

// A round sent to the kitchen: the ticket and the lines it took, in order.
struct FiredRound {
  QString ticketId;
  std::optional<QString> ref;
  std::optional<QString> tableId;
  qint32 round = 0;
  QStringList lineIds;
  bool queued = false;
};

// How a bill is charged, as settleTicket sends it.
struct BillCharge {
  kavro::CheckoutInput tender;  // method, tender, tip, splits, member, redemptions, customer
  std::optional<QString> discountId;
  std::optional<QString> discountKind;  // "none" takes the bill's discount off
  std::optional<double> discountValue;
  bool waiveService = false;
};

class TicketArea {
 public:
  // The session must have someone signed in.
  TicketArea(Site& site, const SessionCore& session);

  QList<kavro::TicketView> openTickets() const;

  // The cart of `tableId` (the counter cart without one) as the first round of a new bill.
  FiredRound fire(const std::optional<QString>& tableId, const std::optional<QString>& guestName,
                  const std::optional<QString>& note, std::optional<qint32> covers,
                  const std::optional<QString>& bookingId, const std::optional<QString>& customerId);
  // The same cart as the next round of the live ticket `ticketId`.
  FiredRound addRound(const std::optional<QString>& tableId, const QString& ticketId);

  void voidTicket(const QString& ticketId, const std::optional<QString>& reason);
  void voidLine(const QString& ticketId, const QString& lineId, const std::optional<QString>& reason);

  // Charges the live ticket into a sale and closes it; the table is left to be cleared. The sale's
  // order id, or none while it waits to be sent.
  std::optional<QString> settle(const QString& ticketId, const BillCharge& charge, const Seller& seller);
  // The live bill's figures: its lines, the rewards taken off first, then the discount of `kind`
  // ("percentage" with a fraction, "amount" in minor units; "none" or nothing for none), the service
  // charge unless waived.
  kavro::TicketBillView priced(const QString& ticketId, qint64 rewardsMinor, const std::optional<QString>& kind,
                               const std::optional<double>& value, bool waiveService) const;

  // Whether the store holds a ticket of this id, open or closed.
  static bool exists(Store& store, const QString& ticketId);

 private:
  struct Live;
  Live live(const QString& ticketId) const;
  FiredRound sendRound(const std::optional<QString>& tableId, const QString& ticketId, qint32 round,
                       const QString& outboxKind);
  bool waiting(const QString& ticketId) const;

  Site& site_;
  Store& store_;
  const SessionCore& session_;
  QString staffId_;
};

}  // namespace simcore
