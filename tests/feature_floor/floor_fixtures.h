/*
 * Gives the floor tests their input: plain specs with a default for every member, so a test names
 * only what it changes. A spec is edited as an ordinary struct and then becomes the core's view
 * through view() or the implicit conversion, which lets it stand directly where a view or a list
 * of views is wanted. The default ticket sits on the default table, as both use the id tb-1, so
 * the two match without further setup. Stamps stay strings inside the specs and are read against
 * the fixed kFloorNow, which keeps waits equal from run to run.
 */
#pragma once
// Tables and tickets of the floor built up from a free table and an open ticket, for the floor's tests.

#include <QDateTime>

#include <chrono>
#include <optional>

#include "core_bridge/generated/api/floor.h"
#include "core_bridge/generated/api/tickets.h"
#include "toolkit/clock.h"

namespace kavro::test {

// The trailing Z is what makes Qt read the stamp as UTC; without it the text would be taken as
// local time. The result stops at milliseconds, so finer stamps have to go to the code under test
// as strings.
inline WallTime utcAt(const char* iso) {
  const QDateTime at = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
  return WallTime(std::chrono::milliseconds(at.toMSecsSinceEpoch()));
}
inline const WallTime kFloorNow = utcAt("2026-12-14T12:00:00Z");

struct TableSpec {
  QString id = QStringLiteral("tb-1");
  QString label = QStringLiteral("T1");
  std::optional<QString> section = QStringLiteral("sec-hall");
  qint32 seats = 4;
  QString shape = QStringLiteral("square");
  QString status = QStringLiteral("free");
  double x = 0, y = 0, w = 100, h = 100, rotation = 0;
  std::optional<QString> draft = {}, partyName = {}, partySince = {}, bookingId = {}, bookingName = {},
                         bookingTime = {}, holdFrom = {}, bookingStatus = {}, seatedAt = {};
  std::optional<qint32> bookingParty = {}, covers = {};

  FloorTableStateView view() const {
    return FloorTableStateView({.id = TableId(id),
                                .sectionId = section,
                                .label = label,
                                .seats = seats,
                                .shape = shape,
                                .status = status,
                                .x = x,
                                .y = y,
                                .width = w,
                                .height = h,
                                .rotation = rotation,
                                .heldDraftId = draft,
                                .partyName = partyName,
                                .partySince = partySince,
                                .bookingId = bookingId,
                                .bookingName = bookingName,
                                .bookingPartySize = bookingParty,
                                .bookingTime = bookingTime,
                                .bookingHoldFrom = holdFrom,
                                .bookingStatus = bookingStatus,
                                .seatedAt = seatedAt,
                                .covers = covers});
  }
  operator FloorTableStateView() const { return view(); }

  // A confirmed booking held from `from`.
  TableSpec booked(const char* from, const char* status = "confirmed") const {
    // Works on a copy, so the spec it is called on keeps its values and the call can follow a
    // factory or a temporary.
    TableSpec t = *this;
    t.bookingId = QStringLiteral("bk-1");
    t.bookingName = QStringLiteral("Hind");
    // Only booking fields change. The table's own status stays as it was, so
    // TableSpec{}.booked(...) is still a free table that happens to carry a booking.
    t.holdFrom = QString::fromLatin1(from);
    t.bookingStatus = QString::fromLatin1(status);
    return t;
  }
};

struct TicketSpec {
  QString id = QStringLiteral("tk-1");
  // Without a value the ticket's view has no tableId, so it belongs to no table.
  std::optional<QString> table = QStringLiteral("tb-1");
  QString status = QStringLiteral("open");
  bool ready = false;
  bool queued = false;
  std::optional<QString> guest = {}, waiter = {};
  std::optional<qint32> covers = {};
  qint64 total = 2500;
  std::optional<qint64> billTotal = {};
  QString openedAt = QStringLiteral("2026-12-14T11:30:00Z");

  TicketView view() const {
    std::optional<TicketBillView> bill;
    // A billTotal of 0 still produces a bill; only an empty billTotal leaves the ticket without
    // one. The ticket's own total is set independently of it.
    if (billTotal) bill = TicketBillView({.subtotalMinor = *billTotal, .totalMinor = *billTotal});
    return TicketView({.id = TicketId(id),
                       .ref = QStringLiteral("A-1"),
                       .tableId = table ? std::optional(TableId(*table)) : std::nullopt,
                       .status = status,
                       .ready = ready,
                       .guestName = guest,
                       .waiterName = waiter,
                       .covers = covers,
                       .totalMinor = total,
                       .bill = bill,
                       .openedAt = openedAt,
                       .queued = queued});
  }
  operator TicketView() const { return view(); }
};

}  // namespace kavro::test
