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
#include "test_support/sync_status.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro::test {

struct SaleSpec {
  const char* id;
  std::optional<qint32> number = std::nullopt;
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
  return OrderSummaryView(QString::fromLatin1(s.id), s.number, s.total, 0, s.total, QStringLiteral("cash"),
                          QString::fromLatin1(s.status), QString::fromLatin1(s.createdAt), s.queued, std::nullopt,
                          QString::fromLatin1(s.type), s.paymentNote, s.priceFlagged, std::nullopt,
                          QString::fromLatin1(s.displayRef));
}

inline QStringList idsOf(const QList<OrderSummaryView>& rows) {
  QStringList ids;
  for (const OrderSummaryView& r : rows) ids << r.id();
  return ids;
}

inline TillView ownTillOf(const QString& id) {
  return TillView(id, QString(), QString(), QStringLiteral("Sara"), 10000, QStringLiteral("2026-12-14T06:00:00Z"),
                  QStringLiteral("open"), true, std::nullopt, std::nullopt, QString(), false);
}

inline OrderSearchPage pageOf(QList<OrderSummaryView> rows, bool hasMore, quint32 total = 100) {
  return OrderSearchPage(std::move(rows), 1, total, hasMore);
}

class HistoryCore : public FakeKavroBridge {
 public:
  QStringList calls;
  QSet<QString> failing;
  KavroError failure = KavroError::offline(QStringLiteral("no network"));
  std::optional<TillView> ownTill = ownTillOf(QStringLiteral("till-1"));
  std::optional<SessionSnapshot> session =
      SessionSnapshot(QStringLiteral("u-1"), QStringLiteral("Sara"), QStringLiteral("teller"), std::nullopt,
                      std::nullopt, QStringLiteral("SAR"), 0.15, true, 0, false, false, true, false);
  QList<OrderSummaryView> tillOrders;
  QHash<qint32, OrderSearchPage> pages;
  bool online = true;
  bool loyalty = true;

  HistoryCore() {
    onTr = [](const QString& key) { return key; };
    onFormatStamp = [](const QString&) { return QStringLiteral("14/12 08:00"); };
    onPaymentMethodLabel = [](const QString& key) { return key; };
    onAppRoute = [] { return AppRoute::order; };
    onCurrentSession = [this] { return session; };
    onTillLock = [] { return freeTillLock(); };
    onOwnOpenTill = [this] { return ownTill; };
    onSyncStatus = [this] { return syncStatusOf(0, 0, online); };
    onListTillOrders = [this] { return step(QStringLiteral("listTillOrders"), tillOrders); };
    onTillStatsChecked = [this](const QList<OrderSummaryView>& o) {
      qint64 sum = 0;
      for (const OrderSummaryView& s : o) sum += s.totalMinor();
      return step(QStringLiteral("tillStatsChecked"), TillStatsView(sum, o.size()));
    };
    onSearchOrders = [this](const std::optional<QString>& status, qint32 page) {
      return step(QStringLiteral("searchOrders %1 %2").arg(status.value_or(QStringLiteral("-"))).arg(page),
                  pages.value(page, pageOf({}, false)));
    };
    onOrderDetail = [this](const QString& id) {
      return step(QStringLiteral("orderDetail ") + id,
                  OrderDetailView(id, 1, QString(), QString(), 1000, 1000, 0, 0, 0, QString(), {}, {}));
    };
    onOrderReceiptView = [this](const QString& id) { return step(QStringLiteral("orderReceiptView ") + id, receiptOf(id)); };
    onListOrderRefunds = [this](const QString& id) {
      return step(QStringLiteral("listOrderRefunds ") + id, OrderRefundsView(id, QString(), 0, 0, 0, 1000, {}));
    };
    onLoyaltySettings = [this] {
      return step(QStringLiteral("loyaltySettings"), LoyaltyProgrammeView(loyalty, QString(), QString(), QString()));
    };
  }

  static ReceiptView receiptOf(const QString& id) {
    return ReceiptView(id, 1, QString(), std::nullopt, false, {}, QStringLiteral("Cash"), 1000, 0, 0, 0, true, 0.15, 0,
                       std::nullopt, 0, 1000, 0, 0, 0, true, std::nullopt, std::nullopt, false, std::nullopt,
                       std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       std::nullopt, false, QStringLiteral("2026-12-14T08:00:00Z"), {}, std::nullopt, std::nullopt,
                       {});
  }

  // Branch pages from now on wait until released, oldest first.
  void hold() { holding_ = true; }
  int waiting() const { return int(waiting_.size()); }
  void release(int index = 0) {
    Completer<> gate = waiting_.takeAt(index);
    gate.complete();
  }

  QCoro::Task<OrderSearchPage> searchOrders(const std::optional<QString>& status, qint32 page) override {
    // Asked (and named) at once; answered when released.
    QCoro::Task<OrderSearchPage> answer = FakeKavroBridge::searchOrders(status, page);
    if (holding_) {
      Completer<> mine;
      waiting_.append(mine);
      co_await mine.future();
    }
    co_return co_await std::move(answer);
  }

  QStringList callsOf(const QString& op) const {
    QStringList out;
    for (const QString& c : calls)
      if (c.section(QLatin1Char(' '), 0, 0) == op) out << c;
    return out;
  }

 private:
  template <class T>
  T step(const QString& call, T value) {
    calls << call;
    if (failing.contains(call.section(QLatin1Char(' '), 0, 0))) throw failure;
    return value;
  }
  bool holding_ = false;
  QList<Completer<>> waiting_;
};

}  // namespace kavro::test
