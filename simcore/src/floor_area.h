#pragma once
// The dining room as the store holds it: the plan with each table's live state, seating walk-ins,
// moving and swapping parties, a table's own status, clearing, a table's history from its tickets,
// the waitlist of parties that asked to move, and the bookings due to arrive. An area over the store,
// for the signed-in person; tables announce "floor", bookings "bookings".
//
// A party at a table is the table's own state (status "seated", since when, covers, its name), its
// live ticket (one not yet closed), a held order parked on it, or a seated booking. A table is taken
// while it has any of them; a "dirty" table takes nobody until it is cleared. Ending a party (clearing,
// unseating, a settled or voided bill) completes its seated booking.

#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/bookings.h"
#include "core_bridge/generated/api/floor.h"

namespace simcore {

class SessionCore;
class Store;

class FloorArea {
 public:
  // How long before its time a booking holds its table.
  static constexpr int kHoldMinutes = 30;

  // The session must have someone signed in.
  FloorArea(Store& store, const SessionCore& session);

  kavro::FloorLayoutView layout() const;

  // Walk-ins at a free table (a reserved one too); covers below 1 are not kept.
  void seat(const QString& tableId, std::optional<qint32> covers);
  // The party leaves without a bill: refused while the table has a live ticket.
  void unseat(const QString& tableId);
  // The party at `fromTableId` moves to `toTableId`, exchanging places with a party there.
  void swap(const QString& fromTableId, const QString& toTableId);
  // The table's own status on this device: "free", "seated", "dirty" or "held".
  void mirror(const QString& tableId, const QString& status);
  void clear(const QString& tableId);
  kavro::TableHistoryView history(const QString& tableId) const;

  QList<kavro::TransferQueueView> waitlist() const;
  void fulfillTransfer(const QString& entryId, const QString& tableId);
  void cancelTransfer(const QString& entryId);

  QList<kavro::BookingView> arrivals() const;
  void seatBooking(const QString& bookingId, const std::optional<QString>& tableId);
  void noShow(const QString& bookingId);

  // For the tickets: a bill opened on the table seats it (keeping a party already there); a bill
  // ended leaves the table with `status` ("dirty" after a charge, "free" after a void).
  void partyOrdered(const QString& tableId, std::optional<qint32> covers, const std::optional<QString>& bookingId);
  void partyEnded(const QString& tableId, const QString& status);
  // The table's label; KavroError.validation when there is no such table.
  QString label(const QString& tableId) const;

 private:
  bool occupied(const QString& tableId) const;
  QString statusOf(const QString& tableId) const;
  // A table that can take a party: not occupied, not waiting to be cleared.
  void requireFree(const QString& tableId) const;
  bool heldForBooking(const QString& tableId) const;
  void setParty(const QString& tableId, const QString& status, std::optional<qint32> covers,
                const std::optional<QString>& partyName);

  Store& store_;
  QString staffId_;
  QString deviceId_;  // whose locks are this device's
};

}  // namespace simcore
