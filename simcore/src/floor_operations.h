/*
 * Declares the handler through which the floor, booking and ticket calls reach the simulated
 * store. Each override takes the Instance it acts on, and refusals come back as KavroError
 * exceptions, not as return values.
 */
#pragma once
// The floor, booking and ticket operations over FloorArea and TicketArea, with the checkout's areas
// for settling a bill.

#include "simcore/generated/handler_floor.h"

namespace simcore {

// Has no fields of its own, so nothing is carried from one call to the next here; state is reached
// through the Instance passed in.
class FloorOperations final : public FloorHandler {
 public:
  // floor and tables
  FloorLayoutView floorLayout(Instance&) override;
  // Throws an offline error when there is no connection, and announces "floor" and "open_tickets"
  // only if something waiting was sent.
  void refreshFloor(Instance&) override;
  void seatTable(Instance&, const QString& tableId, const std::optional<qint32>& covers) override;
  void unseatTable(Instance&, const QString& tableId) override;
  void swapFloorTables(Instance&, const QString& fromTableId, const QString& toTableId) override;
  // Needs the same role as seating or clearing a table.
  void mirrorTableStatus(Instance&, const QString& tableId, const QString& status) override;
  void clearTable(Instance&, const QString& tableId) override;
  TableHistoryView tableHistory(Instance&, const QString& tableId) override;

  // waitlist and bookings
  QList<TransferQueueView> listTransferQueue(Instance&) override;
  void fulfillTransfer(Instance&, const QString& entryId, const QString& tableId) override;
  void cancelTransfer(Instance&, const QString& entryId) override;
  QList<BookingView> listArrivals(Instance&) override;
  void seatBooking(Instance&, const QString& bookingId, const std::optional<QString>& tableId) override;
  void noShowBooking(Instance&, const QString& bookingId) override;

  // tickets and rounds
  QList<TicketView> listOpenTickets(Instance&) override;
  TicketFiredView fireTicket(Instance&, const std::optional<QString>& tableId, const std::optional<QString>& guestName,
                             const std::optional<QString>& note, const std::optional<qint32>& covers,
                             const std::optional<QString>& bookingId, const std::optional<QString>& customerId) override;
  TicketFiredView addTicketRound(Instance&, const std::optional<QString>& tableId, const QString& ticketId) override;
  // A person who would need a manager's approval is refused too, as there is no parameter to carry
  // one. Never returns false.
  bool voidTicket(Instance&, const QString& ticketId, const std::optional<QString>& reason) override;
  bool voidTicketLine(Instance&, const QString& ticketId, const QString& lineId,
                      const std::optional<QString>& reason) override;
  // `tillId` must be the signed-in person's own open till. `waiveService` needs the permission for
  // manual discounts. `billDiscountApproval` is used only when a discount is given and the person
  // may not give preset discounts alone but can ask a manager.
  std::optional<QString> settleTicket(Instance&, const QString& ticketId, const QString& tillId, const QString& methodId,
                                      const std::optional<qint64>& tenderedMinor, const std::optional<qint64>& tipMinor,
                                      const std::optional<QString>& tipMethodId,
                                      const std::optional<QString>& billDiscountId,
                                      const std::optional<QString>& billDiscountKind,
                                      const std::optional<double>& billDiscountValue,
                                      const std::optional<QString>& loyaltyMemberId,
                                      const QList<CheckoutRedemption>& redemptions, const QList<CheckoutSplit>& splits,
                                      bool waiveService, const std::optional<ApprovalView>& billDiscountApproval,
                                      const std::optional<QString>& customerId) override;
};

}  // namespace simcore
