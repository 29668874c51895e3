#pragma once
// A recording fake core for the till's state holders: every till call the holders make answers from
// fields the test sets, names itself in `calls`, fails with `failure` when its name is in `failing`,
// and waits for `release` when the test held it.

#include <gtest/gtest.h>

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

inline TillView tillOf(const QString& id) {
  return TillView(id, QString(), QString(), QStringLiteral("Sara"), 10000, QStringLiteral("2026-12-14T06:00:00Z"),
                  QStringLiteral("open"), true, std::nullopt, std::nullopt, QString(), false);
}

inline TillSummaryView summaryOf(const QString& id, bool open) {
  return TillSummaryView(id, std::nullopt, QStringLiteral("Sara"), QStringLiteral("2026-12-14T06:00:00Z"), std::nullopt,
                         10000, std::nullopt, std::nullopt, std::nullopt,
                         open ? QStringLiteral("open") : QStringLiteral("closed"), open, std::nullopt, QString(),
                         false, std::nullopt);
}

inline OrderSummaryView orderOf(const QString& id, bool queued) {
  return OrderSummaryView(id, 1, 1000, 0, 1000, QStringLiteral("cash"), QStringLiteral("paid"),
                          QStringLiteral("2026-12-14T08:00:00Z"), queued, std::nullopt, QStringLiteral("takeaway"),
                          std::nullopt, false, std::nullopt, id);
}

inline TillElsewhereView elsewhereOf(const QString& tillId) {
  return TillElsewhereView(tillId, QStringLiteral("POS-2"), QStringLiteral("Front counter"),
                           QStringLiteral("2026-12-14T06:00:00Z"), QString());
}

inline OpenBillsNoticeView noticeOf(qint64 open, qint64 old = 0) {
  return OpenBillsNoticeView(open, 0, QStringLiteral("2026-12-13T18:00:00Z"), old, 12, 0, std::nullopt);
}

inline SessionSnapshot sessionOf(bool online) {
  return SessionSnapshot(QStringLiteral("u-1"), QStringLiteral("Sara"), QStringLiteral("teller"), std::nullopt,
                         std::nullopt, QStringLiteral("SAR"), 0.15, true, 0, false, false, online, false);
}

class TillCore : public FakeKavroBridge, public HeldCalls {
 public:
  QStringList calls;
  QSet<QString> failing;
  KavroError failure = KavroError::offline(QStringLiteral("no network"));
  QSet<QString> allowed{QStringLiteral("till.read.branch"), QStringLiteral("till.force_close")};
  std::optional<TillView> ownTill;
  bool figuresVisible = true;
  QList<OrderSummaryView> orders;
  QList<TillSummaryView> tills;
  QList<BranchOpenTillView> branchTills;
  std::optional<OpenBillsNoticeView> notice;
  QStringList payOutNotices;
  QList<qint64> suggestions{0};  // one per read; the last repeats
  std::optional<TillElsewhereView> elsewhere;
  std::optional<SessionSnapshot> session = sessionOf(false);
  SyncStatusView status = syncStatusOf(0, 0, true);
  OpenTillOutcome openOutcome{tillOf(QStringLiteral("till-new")), QString(), std::nullopt, false};
  bool openSetsOwnTill = true;
  std::optional<LastTillWarningView> lastTill;  // the preview's
  QList<ReconciliationInput> reconciliationSent;
  std::optional<bool> confirmedSent;
  bool refuseUnconfirmedLastTill = false;  // as the core does for the branch's last till
  std::optional<TillOpenSyncView> syncView;     // none: the read fails
  std::optional<QString> printerHost;           // the device's network printer; none: no printer
  ManagerActionsView reviewView{0, {}, QString(), false, QString()};  // the acts waiting for review
  QStringList sent;                             // what reached the printer, as "host bytes"

  TillCore() {
    onAppRoute = [] { return AppRoute::openTill; };
    onTr = [](const QString& key) { return key; };
    onCurrentSession = [this] { return session; };
    onTillLock = [] { return freeTillLock(); };
    onOwnOpenTill = [this] { return ownTill; };
    onRefreshTill = [this] { return step(QStringLiteral("refreshTill"), ownTill); };
    onCan = [this](const QString& key) {
      calls << QStringLiteral("can ") + key;
      return allowed.contains(key);
    };
    onBranchOpenTills = [this] { return step(QStringLiteral("branchOpenTills"), branchTills); };
    onTillReport = [this] { return step(QStringLiteral("tillReport"), reportOf(20000)); };
    onListTillOrders = [this] { return step(QStringLiteral("listTillOrders"), orders); };
    onListCashMovements = [this] {
      return step(QStringLiteral("listCashMovements"),
                  QList<CashMovementView>{CashMovementView(QStringLiteral("m-1"), QStringLiteral("in"), 500,
                                                           QStringLiteral("float"), QStringLiteral("Sara"),
                                                           QStringLiteral("2026-12-14T07:00:00Z"))});
    };
    onListTills = [this] { return step(QStringLiteral("listTills"), tills); };
    onOpenBillsNotice = [this] { return step(QStringLiteral("openBillsNotice"), notice); };
    onTillFiguresVisible = [this] { return step(QStringLiteral("tillFiguresVisible"), figuresVisible); };
    onTillStatsChecked = [this](const QList<OrderSummaryView>& o) {
      return step(QStringLiteral("tillStatsChecked"), TillStatsView(1000 * o.size(), o.size()));
    };
    onTakePayOutNotices = [this] { return step(QStringLiteral("takePayOutNotices"), std::exchange(payOutNotices, {})); };
    onTillReportFor = [this](const QString& id) { return step(QStringLiteral("tillReportFor ") + id, reportOf(100)); };
    onForceCloseTill = [this](const QString& id, const QString& reason) {
      step(QStringLiteral("forceCloseTill %1 %2").arg(id, reason), 0);
      elsewhere.reset();
    };
    onTillOrvelOn = [this] { return step(QStringLiteral("tillOrvelOn"), false); };
    onPendingManagerActions = [this] { return reviewView; };
    onRefreshReviewFlags = [this] { return step(QStringLiteral("refreshReviewFlags"), quint32(reviewView.count())); };
    onSuggestedOpeningCashMinor = [this] {
      const qint64 s = suggestions.size() > 1 ? suggestions.takeFirst() : suggestions.first();
      return step(QStringLiteral("suggestedOpeningCashMinor"), s);
    };
    onCheckTillElsewhere = [this] { return step(QStringLiteral("checkTillElsewhere"), elsewhere); };
    onRefreshConnectivity = [this] { return step(QStringLiteral("refreshConnectivity"), true); };
    onSyncStatus = [this] { return step(QStringLiteral("syncStatus"), status); };
    onOpenTill = [this](qint64 amount, const std::optional<QString>& reason) {
      step(QStringLiteral("openTill %1 [%2]").arg(amount).arg(reason.value_or(QStringLiteral("none"))), 0);
      if (openSetsOwnTill && !openOutcome.elsewhere()) ownTill = tillOf(QStringLiteral("till-new"));
      return openOutcome;
    };
    onCloseTillPreview = [this] { return step(QStringLiteral("closeTillPreview"), previewOf(lastTill)); };
    onClosePreflight = [this] {
      return step(QStringLiteral("closePreflight"), ClosePreflightView(0, 0, {}, QString(), QString()));
    };
    onCloseTill = [this](qint64 counted, const std::optional<QString>& reason, const QList<ReconciliationInput>& inputs,
                         bool confirmed) {
      step(QStringLiteral("closeTill %1 [%2]").arg(counted).arg(reason.value_or(QStringLiteral("none"))), 0);
      if (refuseUnconfirmedLastTill && !confirmed)
        throw KavroError::validation(QStringLiteral("last_till"),
                                     QStringLiteral("closing the last till must be confirmed"));
      reconciliationSent = inputs;
      confirmedSent = confirmed;
      return CloseTillOutcomeView(false, {}, std::nullopt);
    };
    onSyncOnTillOpenStatus = [this] {
      calls << QStringLiteral("syncOnTillOpenStatus");
      if (!syncView || failing.contains(QStringLiteral("syncOnTillOpenStatus"))) throw failure;
      return *syncView;
    };
    onSyncNow = [this] { return step(QStringLiteral("syncNow"), status); };
    onUnsubscribeRealtime = [this] { step(QStringLiteral("unsubscribeRealtime"), 0); };
    onLanStop = [this] { step(QStringLiteral("lanStop"), 0); };
    onPaymentMethodLabel = [](const QString& id) { return id.left(1).toUpper() + id.mid(1); };
    onFormatMoney = [](qint64 minor, const QString& currency, bool) {
      return QStringLiteral("%1 %2").arg(currency).arg(QString::number(double(minor) / 100, 'f', 2));
    };
    onTillCashSalesMinor = [](const TillReportView& r) { return r.paymentsMinor(); };
    onDeviceConfig = [this] {
      return DeviceConfigView(QStringLiteral("br-1"), QStringLiteral("Olaya"), std::nullopt, printerHost, std::nullopt,
                              std::nullopt, QStringLiteral("lan"), std::nullopt, std::nullopt, std::nullopt, false,
                              std::nullopt, std::nullopt, true, false, false);
    };
    onListOrdersForTill = [this](const QString& id) { return step(QStringLiteral("listOrdersForTill ") + id, orders); };
    onRenderTillReport = [this](const TillReportView& r, const QString& branch, const QString& currency, qint32 width,
                                PrinterBrand, const QList<OrderSummaryView>& o) {
      step(QStringLiteral("renderTillReport %1 %2|%3|%4 orders %5")
               .arg(r.expectedCashMinor())
               .arg(branch, currency)
               .arg(width)
               .arg(o.size()),
           0);
      return QByteArray("report");
    };
    onRenderOrderReceipt = [this](const QString& id, const QString&, const QString&, qint32, PrinterBrand) {
      step(QStringLiteral("renderOrderReceipt ") + id, 0);
      return QByteArray("order ") + id.toLatin1();
    };
    // A stored order's receipt, and what its preview paper reads.
    onOrderReceiptView = [this](const QString& id) {
      return step(QStringLiteral("orderReceiptView ") + id,
                  ReceiptView(id, 7, QStringLiteral("7"), std::nullopt, false, {}, QStringLiteral("Cash"), 1000, 0, 0, 0,
                              true, 0.15, 0, std::nullopt, 0, 1000, 0, 1000, 0, true, std::nullopt, std::nullopt, false,
                              std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                              std::nullopt, std::nullopt, false, QStringLiteral("2026-12-14T13:05:00Z"), {}, std::nullopt,
                              std::nullopt, {}));
    };
    onOrgLogoLocalPath = [] { return std::optional<QString>(); };
    onFormatTime = [](const QString& stamp, TimeStyle) { return stamp; };
    onFormatElapsed = [](qint64 seconds) { return QStringLiteral("%1h %2m").arg(seconds / 3600).arg(seconds / 60 % 60); };
    onFormatElapsedSince = [](const QString&) { return QStringLiteral("6h 0m"); };
    onReceiptFooter = [] { return QStringLiteral("Thank you"); };
    onLogout = [this](bool b) {
      step(QStringLiteral("logout %1").arg(b ? "true" : "false"), 0);
      session.reset();
    };
  }

  static TillReportView reportOf(qint64 expected) {
    return TillReportView(QStringLiteral("Sara"), QStringLiteral("06:00"), std::nullopt, QString(), false, expected,
                          10000, false, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0, 0, {}, {}, true, std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt,
                          std::nullopt, std::nullopt, std::nullopt, false, QStringLiteral("verified"), {});
  }

  static CloseTillPreviewView previewOf(std::optional<LastTillWarningView> warning) {
    return CloseTillPreviewView(tillOf(QStringLiteral("till-1")), 0,
                                {CloseTillMethodView(QStringLiteral("cash"), QStringLiteral("Cash"), true, 20000, 2),
                                 CloseTillMethodView(QStringLiteral("card"), QStringLiteral("Card"), false, 4000, 1),
                                 CloseTillMethodView(QStringLiteral("wallet"), QStringLiteral("Wallet"), false, 900, 1)},
                                warning, false, false);
  }


  QCoro::Task<QList<BranchOpenTillView>> branchOpenTills() override {
    co_await gate(QStringLiteral("branchOpenTills"));
    co_return co_await FakeKavroBridge::branchOpenTills();
  }
  QCoro::Task<qint64> suggestedOpeningCashMinor() override {
    co_await gate(QStringLiteral("suggestedOpeningCashMinor"));
    co_return co_await FakeKavroBridge::suggestedOpeningCashMinor();
  }
  QCoro::Task<OpenTillOutcome> openTill(qint64 amount, const std::optional<QString>& reason) override {
    co_await gate(QStringLiteral("openTill"));
    co_return co_await FakeKavroBridge::openTill(amount, reason);
  }
  QCoro::Task<SyncStatusView> syncNow() override {
    co_await gate(QStringLiteral("syncNow"));
    co_return co_await FakeKavroBridge::syncNow();
  }
  QCoro::Task<void> forceCloseTill(const QString& id, const QString& reason) override {
    co_await gate(QStringLiteral("forceCloseTill"));
    co_await FakeKavroBridge::forceCloseTill(id, reason);
  }
  QCoro::Task<TillReportView> tillReportFor(const QString& id) override {
    co_await gate(QStringLiteral("tillReportFor"));
    co_return co_await FakeKavroBridge::tillReportFor(id);
  }
  QCoro::Task<CashMovementView> recordCashMovement(qint64 amount, const QString& note, const std::optional<QString>& kind,
                                                   const std::optional<QString>& reference) override {
    // Copied before waiting: the caller's arguments may be gone by then.
    const QString n = note;
    const std::optional<QString> k = kind;
    const std::optional<QString> r = reference;
    co_await gate(QStringLiteral("recordCashMovement"));
    co_return co_await FakeKavroBridge::recordCashMovement(amount, n, k, r);
  }
  QCoro::Task<WasteRecordedView> recordWaste(const WasteInput& input, const std::optional<ApprovalView>& approval) override {
    const WasteInput in = input;
    const std::optional<ApprovalView> a = approval;
    co_await gate(QStringLiteral("recordWaste"));
    co_return co_await FakeKavroBridge::recordWaste(in, a);
  }
  QCoro::Task<QList<TillSummaryView>> listTills() override {
    co_await gate(QStringLiteral("listTills"));
    co_return co_await FakeKavroBridge::listTills();
  }
  QCoro::Task<QList<OrderSummaryView>> listOrdersForTill(const QString& tillId) override {
    const QString id = tillId;
    co_await gate(QStringLiteral("listOrdersForTill"));
    co_return co_await FakeKavroBridge::listOrdersForTill(id);
  }
  QCoro::Task<QList<OrderSummaryView>> listTillOrders() override {
    co_await gate(QStringLiteral("listTillOrders"));
    co_return co_await FakeKavroBridge::listTillOrders();
  }
  QCoro::Task<void> sendToPrinter(const QString& host, quint16, const QByteArray& bytes) override {
    calls << QStringLiteral("sendToPrinter");
    co_await gate(QStringLiteral("sendToPrinter"));
    if (failing.contains(QStringLiteral("sendToPrinter"))) throw failure;
    sent << host + QLatin1Char(' ') + QString::fromLatin1(bytes);
  }
  QCoro::Task<CloseTillOutcomeView> closeTill(qint64 counted, const std::optional<QString>& reason,
                                              const QList<ReconciliationInput>& inputs, bool confirmed) override {
    co_await gate(QStringLiteral("closeTill"));
    co_return co_await FakeKavroBridge::closeTill(counted, reason, inputs, confirmed);
  }

 private:
  template <class T>
  T step(const QString& call, T value) {
    calls << call;
    const QString op = call.section(QLatin1Char(' '), 0, 0);
    if (failing.contains(op)) throw failure;
    return value;
  }
};

// A container over a TillCore, with the test's own overrides on top.
struct TillScope {
  explicit TillScope(std::vector<Override> more = {}) : container(withBridge(core, std::move(more))) {}
  static std::vector<Override> withBridge(const std::shared_ptr<TillCore>& core, std::vector<Override> more) {
    more.push_back(bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core)));
    return more;
  }
  std::shared_ptr<TillCore> core = std::make_shared<TillCore>();
  ProviderContainer container;

  // Calls of `prefix` (the first word) in order.
  QStringList callsOf(const QString& prefix) const {
    QStringList out;
    for (const QString& c : core->calls)
      if (c.section(QLatin1Char(' '), 0, 0) == prefix) out << c;
    return out;
  }
};

// A test over a TillScope that watches one holder (so it builds, and refreshes right after).
template <class Handle>
class TillHolderTest : public ::testing::Test {
 protected:
  explicit TillHolderTest(const Handle& holder, std::vector<Override> more = {})
      : scope(std::move(more)), holder_(holder) {}
  ScopedFakeClock clock;
  TillScope scope;
  TillCore& core = *scope.core;
  ProviderContainer& c = scope.container;
  std::optional<Subscription> watching;

  void watch() {
    watching.emplace(c.listen(holder_, [](const auto&) {}));
    clock.flush();
  }

 private:
  const Handle& holder_;
};

}  // namespace kavro::test
