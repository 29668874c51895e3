/*
 * Gives a scripted core's hooks small in-memory answers, so a test can drive the hub's table
 * actions and then look at what reached the core. Cart metas and lines sit in maps keyed by the
 * cart's wire id, and the hub reads back the metas it has set. The table actions do not alter the
 * floor: they append a line of text to the core's call list, in order of arrival. Calling loaded()
 * first reads the floor and empties that list, and run() then takes a task to its end.
 */
#pragma once
// A hub over a scripted core that keeps each cart's meta and records the table calls, with the
// tables and bookings the floor's and the tickets' tests seat, move and void.

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include "order_hub/floor_state.h"
#include "order_hub/hub_core.h"
#include "test_support/wire_of.h"
#include "toolkit/fake_clock.h"

namespace kavro::test {

const KavroError kRefused = KavroError::validation(QStringLiteral("table"), QStringLiteral("table is busy"));

// The status stays free even when covers or a booking are given, so a test that needs another
// status has to build its own view.
inline FloorTableStateView tableWith(const TableId& id, std::optional<qint32> covers = std::nullopt,
                              std::optional<QString> bookingId = std::nullopt,
                              std::optional<QString> bookingName = std::nullopt) {
  return FloorTableStateView({.id = id,
                              .label = QStringLiteral("Table ") + id.wire(),
                              .seats = 4,
                              .shape = QStringLiteral("square"),
                              .status = QStringLiteral("free"),
                              .width = 1,
                              .height = 1,
                              .bookingId = std::move(bookingId),
                              .bookingName = std::move(bookingName),
                              .covers = covers});
}

// The code repeats the id. Table ids and labels are passed separately and not checked against each
// other, so the caller keeps them matching.
inline BookingView bookingOf(const QString& id, qint32 party, const QString& guest, QList<TableId> tableIds = {},
                      QStringList tableLabels = {}) {
  return BookingView({.id = id,
                      .code = id,
                      .partySize = party,
                      .time = QStringLiteral("19:00"),
                      .endsAt = QStringLiteral("21:00"),
                      .status = QStringLiteral("booked"),
                      .guestName = guest,
                      .tableIds = std::move(tableIds),
                      .tableLabels = std::move(tableLabels),
                      .source = QStringLiteral("phone")});
}

// What a cart reads as before any meta has been set for it.
const CartMeta kBlankMeta({});

// A hub whose core keeps each cart's meta and records the table calls in `calls`.
struct TableScope : HubScope {
  // As a member it is created after the HubScope base and destroyed before it.
  ScopedFakeClock clock;
  QMap<QString, CartMeta> metas;  // "" is the counter cart
  QMap<QString, QList<CartLineView>> lines;
  // Looked up at each void, so a test can change the answer after construction.
  bool voidAnswer = true;

  CartMeta meta(const QString& key) const { return metas.value(key, kBlankMeta); }
  CartMeta meta(const TableId& table) const { return meta(table.wire()); }
  // No cart id gives a null string, which compares equal to the empty key of the counter cart.
  static QString keyOf(const std::optional<CartId>& id) { return id ? id->wire() : QString(); }

  // Most hooks capture this, so a scope must stay where it was built: in a copied or moved one
  // they would still use the old object's maps.
  TableScope() {
    core->floor = FloorLayoutView({}, {tableWith(TableId(QStringLiteral("T1"))), tableWith(TableId(QStringLiteral("T2")))});
    core->onCartLines = [this](const auto& id) { return lines.value(keyOf(id)); };
    core->onCartTotals = [](const auto&) { return CartTotals({}); };
    core->onCartMeta = [this](const auto& id) { return metas.value(keyOf(id), kBlankMeta); };
    // Replaces the whole meta and merges nothing, so a field the hub leaves out is lost.
    core->onCartSetMeta = [this](const auto& id, const CartMeta& m) { metas.insert(keyOf(id), m); };
    core->onCartAppliedDeals = [](const auto&) { return QList<AppliedDealView>(); };
    core->onCartDealSuggestions = [](const auto&) { return QList<DealSuggestion>(); };
    core->onTakeDealNotices = [](const auto&) { return QStringList(); };
    core->onTakeStaffDrinkNotices = [](const auto&) { return QStringList(); };
    // Clearing drops the lines but keeps the meta, so resetting the meta is visible only if the
    // hub does it itself.
    core->onCartClear = [this](const auto& id) {
      core->calls << QStringLiteral("cartClear ") + keyOf(id);
      lines.remove(keyOf(id));
    };
    // Missing covers are written as -1, so seating T1 without a count records "seatTable T1 -1".
    core->onSeatTable = [this](const TableId& idSent, const std::optional<qint32>& covers) {
      const QString id = idSent.wire();
      core->calls << QStringLiteral("seatTable %1 %2").arg(id).arg(covers.value_or(-1));
    };
    core->onSeatBooking = [this](const QString& id, const std::optional<TableId>& tableSent) {
      const std::optional<QString> table = test::wireOf(tableSent);
      core->calls << QStringLiteral("seatBooking ") + id + QLatin1Char(' ') + table.value_or(QStringLiteral("-"));
    };
    core->onNoShowBooking = [this](const QString& id) { core->calls << QStringLiteral("noShow ") + id; };
    core->onUnseatTable = [this](const TableId& idSent) {
      const QString id = idSent.wire();
      core->calls << QStringLiteral("unseat ") + id;
    };
    core->onSwapFloorTables = [this](const TableId& fromSent, const TableId& toSent) {
      const QString from = fromSent.wire();
      const QString to = toSent.wire();
      core->calls << QStringLiteral("swap ") + from + QLatin1Char(' ') + to;
    };
    core->onClearTable = [this](const TableId& idSent) {
      const QString id = idSent.wire();
      core->calls << QStringLiteral("clearTable ") + id;
    };
    core->onFulfillTransfer = [this](const QString& entry, const TableId& tableSent) {
      const QString table = tableSent.wire();
      core->calls << QStringLiteral("fulfill ") + entry + QLatin1Char(' ') + table;
    };
    core->onMirrorTableStatus = [this](const TableId& idSent, const QString& status) {
      const QString id = idSent.wire();
      core->calls << QStringLiteral("mirror ") + id + QLatin1Char(' ') + status;
    };
    // The second argument is neither checked nor recorded.
    core->onVoidTicket = [this](const TicketId& id, const std::optional<QString>&) {
      core->calls << QStringLiteral("void ") + id.wire();
      return voidAnswer;
    };
    core->onCompleteDraft = [](const QString&, const std::optional<QString>&) {};
  }
  // Runs the task to its end (its waits are the core's answers and the fake clock).
  template <class T>
  void run(QCoro::Task<T>& task) {
    // The task is taken by reference, so the caller can still collect its result. A failed ASSERT
    // leaves only this function, and the test goes on.
    clock.flush();
    ASSERT_TRUE(task.isReady());
  }
  // The floor read.
  FloorNotifier& loaded() {
    auto read = floor().loadFloor();
    run(read);
    // Forgets the floor's own reads, so a test can compare the list with just the calls its action
    // made.
    core->calls.clear();
    return floor();
  }
};

// The ids of the two tables the constructor puts on the floor.
const TableId kT1{QStringLiteral("T1")};
const TableId kT2{QStringLiteral("T2")};

}  // namespace kavro::test
