/*
 * Turns short descriptions of sales into the generated view types and serves them through a bridge
 * that tests can steer. The public fields are the state a test shares with the bridge, so they are
 * set before the read that should see them. Some operations also stop at a gate, where a test can
 * hold them and look at the screen in between. A call is logged before it answers or throws, so
 * the log tells what was asked even when the answer was a failure. Whatever is still held has to
 * be released before the scene goes.
 */
#pragma once
// A recording fake core for the order history: own-till sales, branch pages by number (a page the
// test has not set is empty and last), calls named in `calls`, failures by operation name, and
// branch pages held until the test releases them.

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

#include "app_core/app_state_support.h"
#include "app_core/core_access.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "state/provider.h"
#include "test_support/fake_kavro_bridge.h"
#include "test_support/held_calls.h"
#include "test_support/sync_status.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro::test {

// Designated initialisers must follow the declaration order, so a new field goes where existing
// uses such as {.id, .total, .status} still compile. The C strings are read as Latin-1, so text
// beyond that has to be set on the view afterwards.
struct SaleSpec {
  const char* id;
  std::optional<qint32> number = std::nullopt;
  // Minor units, used for both the subtotal and the total: 2070 here gives a sale whose summary
  // shows 2070 in both places, with no tax split out.
  qint64 total = 1000;
  const char* status = "paid";
  const char* createdAt = "2026-12-14T08:00:00Z";
  bool queued = false;
  const char* type = "takeaway";
  const char* displayRef = "";
  std::optional<QString> paymentNote = std::nullopt;
  bool priceFlagged = false;
};

inline OrderSummaryView saleOf(const SaleSpec& s) {
  return OrderSummaryView({.id = OrderId(QString::fromLatin1(s.id)),
                           .number = s.number,
                           .subtotalMinor = s.total,
                           .totalMinor = s.total,
                           .paymentMethod = MethodId(QStringLiteral("cash")),
                           .status = QString::fromLatin1(s.status),
                           .createdAt = QString::fromLatin1(s.createdAt),
                           .queued = s.queued,
                           .orderType = QString::fromLatin1(s.type),
                           .paymentNote = s.paymentNote,
                           .priceFlagged = s.priceFlagged,
                           .displayRef = QString::fromLatin1(s.displayRef)});
}

// Keeps the row order, so comparing the result with a list checks the sorting as well as the
// contents.
inline QStringList idsOf(const QList<OrderSummaryView>& rows) {
  QStringList ids;
  for (const OrderSummaryView& r : rows) ids << r.id().wire();
  return ids;
}

inline TillView ownTillOf(const QString& id) {
  return TillView({.tillId = id,
                   .tellerName = QStringLiteral("Sara"),
                   .openingFloatMinor = 10000,
                   .openedAt = QStringLiteral("2026-12-14T06:00:00Z"),
                   .status = QStringLiteral("open"),
                   .open = true});
}

// The total is independent of the rows: a page with one sale still reports 100 unless the test
// passes another figure.
inline OrderSearchPage pageOf(QList<OrderSummaryView> rows, bool hasMore, quint32 total = 100) {
  return OrderSearchPage(std::move(rows), 1, total, hasMore);
}

class HistoryCore : public FakeKavroBridge, public HeldCalls {
 public:
  QStringList calls;
  QSet<QString> failing;
  KavroError failure = KavroError::offline(QStringLiteral("no network"));
  std::optional<TillView> ownTill = ownTillOf(QStringLiteral("till-1"));
  std::optional<SessionSnapshot> session = SessionSnapshot({.userId = QStringLiteral("u-1"),
                                                            .displayName = QStringLiteral("Sara"),
                                                            .role = QStringLiteral("teller"),
                                                            .currency = QStringLiteral("SAR"),
                                                            .taxRate = 0.15,
                                                            .taxInclusive = true,
                                                            .online = true});
  QList<OrderSummaryView> tillOrders;
  QHash<qint32, OrderSearchPage> pages;
  // A plain flag that tells no listener. A test that goes offline after a load also has to bump
  // connectivityPulseProvider for the screen to notice.
  bool online = true;
  bool loyalty = true;
  // The acts on a sale.
  QString decision = QStringLiteral("allow");
  RefundMethodPlan plan{{PaymentMethodChoice(MethodId(QStringLiteral("cash")), QStringLiteral("Cash"), false),
                         PaymentMethodChoice(MethodId(QStringLiteral("card")), QStringLiteral("Card"), false)},
                        MethodId(QStringLiteral("cash")),
                        false};
  QList<RefundableLineView> refundable;
  std::optional<OrderRefundsView> refundsRecord;  // none: the sale's own with 1000 left
  // The printer: a network one unless `printerHost` is none; sends fail with `refusePrints`.
  std::optional<QString> printerHost = QStringLiteral("10.0.0.7");
  bool refusePrints = false;
  // Gets an entry once a send has passed both the gate and the refusal, so a held or refused print
  // leaves it unchanged.
  QStringList printed;
  bool taxInclusive = false;
  bool figuresVisible = true;

  // Its hooks are defined in history_fakes.cpp, compiled once for all the tests that use it.
  HistoryCore();

  static ReceiptView receiptOf(const QString& id) {
    return ReceiptView({.orderId = OrderId(id),
                        .number = 1,
                        .methodLabel = QStringLiteral("Cash"),
                        .subtotalMinor = 1000,
                        .taxInclusive = true,
                        .taxRate = 0.15,
                        .totalMinor = 1000,
                        .paidCash = true,
                        .createdAt = QStringLiteral("2026-12-14T08:00:00Z")});
  }


  // Lets every held call go (a test's end: a frame waiting on a gate would keep the core alive).
  void releaseAllCalls() {
    // Has to name each operation that awaits a gate below. A new gated override needs its name
    // here too, or its held frame outlives the test.
    for (const char* op : {"searchOrders", "listOrderRefunds", "refundOrderLinesApproved", "voidOrderApproved",
                           "sendToPrinter"})
      releaseAll(QString::fromLatin1(op));
  }
  QCoro::Task<OrderRefundsView> listOrderRefunds(const OrderId& orderId) override {
    // The base is asked before the gate, so the request goes out at once and what a test holds
    // back is the answer.
    QCoro::Task<OrderRefundsView> answer = FakeKavroBridge::listOrderRefunds(orderId);
    co_await gate(QStringLiteral("listOrderRefunds"));
    co_return co_await std::move(answer);
  }
  QCoro::Task<void> refundOrderLinesApproved(const OrderId& orderId, qint64 amountMinor, const MethodId& methodId,
                                             const QString& reason, const std::optional<QString>& note,
                                             const QList<RefundLinePick>& lines,
                                             const std::optional<ApprovalView>& approval) override {
    // The gate comes first here, unlike in the reads: while held, the refund has not reached the
    // base fake at all. The arguments are references used after the wait, so the caller must keep
    // them alive until the call ends, as awaiting it in the same expression does.
    co_await gate(QStringLiteral("refundOrderLinesApproved"));
    co_await FakeKavroBridge::refundOrderLinesApproved(orderId, amountMinor, methodId, reason, note, lines, approval);
  }
  QCoro::Task<void> voidOrderApproved(const OrderId& orderId, const QString& reason, const std::optional<QString>& note,
                                      bool restoreStock, const std::optional<ApprovalView>& approval) override {
    co_await gate(QStringLiteral("voidOrderApproved"));
    co_await FakeKavroBridge::voidOrderApproved(orderId, reason, note, restoreStock, approval);
  }

  QCoro::Task<void> sendToPrinter(const QString&, quint16, const QByteArray& bytes) override {
    // The refusal is looked at after the gate, so a test may still change `refusePrints` while the
    // send is held.
    co_await gate(QStringLiteral("sendToPrinter"));
    if (refusePrints) throw KavroError::transient(QStringLiteral("could not reach the printer"));
    printed << QString::fromUtf8(bytes);
  }

  QCoro::Task<OrderSearchPage> searchOrders(const std::optional<QString>& status, qint32 page) override {
    // Asked (and named) at once; answered when released.
    QCoro::Task<OrderSearchPage> answer = FakeKavroBridge::searchOrders(status, page);
    co_await gate(QStringLiteral("searchOrders"));
    co_return co_await std::move(answer);
  }

  QStringList callsOf(const QString& op) const {
    QStringList out;
    // Matches the whole first word and returns the full entries, so asking for "orderDetail" gives
    // "orderDetail s" with its argument.
    for (const QString& c : calls)
      if (c.section(QLatin1Char(' '), 0, 0) == op) out << c;
    return out;
  }

 private:
  template <class T>
  T step(const QString& call, T value) {
    // Logged before the failure check, so a failing call still counts as made. The first word of
    // the call is what `failing` is matched against: "orderReceiptView s" fails when the set holds
    // "orderReceiptView".
    calls << call;
    if (failing.contains(call.section(QLatin1Char(' '), 0, 0))) throw failure;
    return value;
  }
};

}  // namespace kavro::test
