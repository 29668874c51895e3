/*
 * Gives till tests ready-made views and a container whose bridge the test controls. A gated call
 * from a holder enters TillCore, waits at a gate keyed by the method's name and then goes on to
 * the base fake, except that the printer call is answered in TillCore itself. The view builders
 * fix ordinary values and take as parameters only what tests vary. TillScope shares one core
 * between the test and the container, so a field changed in the middle of a test is seen by later
 * calls. Holds, failures and answers therefore have to be set before the call they should affect,
 * which for a holder's first read means before watch().
 */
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

// Only the id varies, so tests tell tills apart by it; teller, float and opening stamp agree with
// summaryOf.
inline TillView tillOf(const QString& id) {
  return TillView({.tillId = id,
                   .tellerName = QStringLiteral("Sara"),
                   .openingFloatMinor = 10000,
                   .openedAt = QStringLiteral("2026-12-14T06:00:00Z"),
                   .status = QStringLiteral("open"),
                   .open = true});
}

// `open` drives both the status text and the flag, so the two cannot disagree. No closing stamp,
// declared amount or difference is set even when `open` is false; a test that needs those builds
// its own view.
inline TillSummaryView summaryOf(const QString& id, bool open) {
  return TillSummaryView({.tillId = id,
                          .tellerName = QStringLiteral("Sara"),
                          .openedAt = QStringLiteral("2026-12-14T06:00:00Z"),
                          .openingFloatMinor = 10000,
                          .status = open ? QStringLiteral("open") : QStringLiteral("closed"),
                          .open = open});
}

// Each order has number 1 and the same amounts, so the id, repeated as the display reference, is
// what distinguishes two of them. Subtotal equals total, which keeps sums simple: two orders make
// 2000.
inline OrderSummaryView orderOf(const QString& id, bool queued) {
  return OrderSummaryView({.id = OrderId(id),
                           .number = 1,
                           .subtotalMinor = 1000,
                           .totalMinor = 1000,
                           .paymentMethod = MethodId(QStringLiteral("cash")),
                           .status = QStringLiteral("paid"),
                           .createdAt = QStringLiteral("2026-12-14T08:00:00Z"),
                           .queued = queued,
                           .orderType = QStringLiteral("takeaway"),
                           .displayRef = id});
}

inline TillElsewhereView elsewhereOf(const QString& tillId) {
  return TillElsewhereView({.tillId = tillId,
                            .deviceCode = QStringLiteral("POS-2"),
                            .deviceName = QStringLiteral("Front counter"),
                            .openedAt = QStringLiteral("2026-12-14T06:00:00Z")});
}

// The fallback stamp lies twelve hours before the 06:00 opening of tillOf, in step with
// `oldHours`. With `old` left out the notice counts no old bills.
inline OpenBillsNoticeView noticeOf(qint64 open, qint64 old = 0) {
  return OpenBillsNoticeView({.billCount = open,
                              .sinceFallback = QStringLiteral("2026-12-13T18:00:00Z"),
                              .oldBillCount = old,
                              .oldHours = 12});
}

inline SessionSnapshot sessionOf(bool online) {
  return SessionSnapshot({.userId = QStringLiteral("u-1"),
                          .displayName = QStringLiteral("Sara"),
                          .role = QStringLiteral("teller"),
                          .currency = QStringLiteral("SAR"),
                          .taxRate = 0.15,
                          .taxInclusive = true,
                          .online = online});
}

// Each override waits at its gate before it hands over to the base, so while a test holds a call
// the base has not yet been asked and its answer is made only after the release. An override's
// gate name must equal the method's name, since that is the word tests pass to hold().
class TillCore : public FakeKavroBridge, public HeldCalls {
 public:
  // An entry starts with the method's name, followed where useful by a space and arguments, as in
  // "tillReportFor t-1". step() and TillScope::callsOf both split at the first space, so the name
  // itself must contain none.
  QStringList calls;
  // Bare method names only: step() compares the first word of a call, so an entry with arguments
  // such as "tillReportFor t-1" would match nothing.
  QSet<QString> failing;
  // One error serves all the names in `failing`; a test that needs another kind replaces it before
  // the call runs.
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
  ManagerActionsView reviewView{ManagerActionsView::Fields{}};            // the acts waiting for review
  QStringList sent;                             // what reached the printer, as "host bytes"

  // Its hooks are defined in till_fakes.cpp, compiled once for all the tests that use it.
  TillCore();

  // `openedAt` is display text here, not the ISO stamp the till views carry.
  static TillReportView reportOf(qint64 expected) {
    return TillReportView({.tellerName = QStringLiteral("Sara"),
                           .openedAt = QStringLiteral("06:00"),
                           .expectedCashMinor = expected,
                           .openingFloatMinor = 10000,
                           .online = true,
                           .verification = QStringLiteral("verified")});
  }

  // Three methods with different expected amounts, 20000, 4000 and 900, so a mixed-up row shows;
  // together 24900 over four orders. Only the first is marked as cash. An empty `warning` gives a
  // preview without the last-till warning.
  static CloseTillPreviewView previewOf(std::optional<LastTillWarningView> warning) {
    return CloseTillPreviewView({.till = tillOf(QStringLiteral("till-1")),
                                 .methods = {CloseTillMethodView({.methodId = MethodId(QStringLiteral("cash")),
                                                                  .label = QStringLiteral("Cash"),
                                                                  .isCash = true,
                                                                  .expectedMinor = 20000,
                                                                  .orderCount = 2}),
                                             CloseTillMethodView({.methodId = MethodId(QStringLiteral("card")),
                                                                  .label = QStringLiteral("Card"),
                                                                  .expectedMinor = 4000,
                                                                  .orderCount = 1}),
                                             CloseTillMethodView({.methodId = MethodId(QStringLiteral("wallet")),
                                                                  .label = QStringLiteral("Wallet"),
                                                                  .expectedMinor = 900,
                                                                  .orderCount = 1})},
                                 .lastTillWarning = warning});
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
    // A coroutine keeps a reference parameter as a reference, so the object behind it has to be
    // copied before the first suspension; `in` and `a` live in the coroutine's own frame.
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
    // Recorded before the gate, so a held print already counts as a call while nothing has been
    // added to `sent`.
    calls << QStringLiteral("sendToPrinter");
    co_await gate(QStringLiteral("sendToPrinter"));
    // Checked after the wait, so a test can still decide on failure while the print is held. A
    // throw here leaves `sent` untouched, which makes that list the successful prints only.
    if (failing.contains(QStringLiteral("sendToPrinter"))) throw failure;
    sent << host + QLatin1Char(' ') + QString::fromLatin1(bytes);
  }
  QCoro::Task<CloseTillOutcomeView> closeTill(qint64 counted, const std::optional<QString>& reason,
                                              const QList<ReconciliationInput>& inputs, bool confirmed) override {
    co_await gate(QStringLiteral("closeTill"));
    co_return co_await FakeKavroBridge::closeTill(counted, reason, inputs, confirmed);
  }

 private:
  // Records a call, then either throws or passes `value` through. The caller has built `value` by
  // then, so whatever building it changed stays changed even when the call fails.
  template <class T>
  T step(const QString& call, T value) {
    // Comes before the failure check so that failed attempts count too: one failed read and its
    // retry leave two entries.
    calls << call;
    const QString op = call.section(QLatin1Char(' '), 0, 0);
    if (failing.contains(op)) throw failure;
    return value;
  }
};

// A container over a TillCore, with the test's own overrides on top.
struct TillScope {
  explicit TillScope(std::vector<Override> more = {}) : container(withBridge(core, std::move(more))) {}
  // Static because it runs while `container` is being initialised, and takes the core as an
  // argument for the same reason.
  static std::vector<Override> withBridge(const std::shared_ptr<TillCore>& core, std::vector<Override> more) {
    // The container gets the same object the test holds in `core`, not a copy, cast to the
    // interface type that the provider deals in.
    more.push_back(bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core)));
    return more;
  }
  // Must stay declared above `container`: members are initialised in declaration order, and the
  // container's initialiser already passes this pointer on.
  std::shared_ptr<TillCore> core = std::make_shared<TillCore>();
  ProviderContainer container;

  // Calls of `prefix` (the first word) in order.
  QStringList callsOf(const QString& prefix) const {
    QStringList out;
    // The whole first word has to match, so "listTills" does not pick up "listTillOrders". Matches
    // are returned with their arguments.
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
  // Declared before `scope`, so the fake clock is there when the container is built and outlives
  // it on the way down.
  ScopedFakeClock clock;
  TillScope scope;
  TillCore& core = *scope.core;
  ProviderContainer& c = scope.container;
  // Declared after `scope`, so the subscription is destroyed before the container it belongs to.
  // Empty until watch() runs, which leaves the test time to prepare the core.
  std::optional<Subscription> watching;

  void watch() {
    // The callback does nothing because tests read the state directly; the subscription is there
    // to keep the holder alive. On a second watch() the new subscription is made before the old
    // one is destroyed.
    watching.emplace(c.listen(holder_, [](const auto&) {}));
    // Lets the work queued by the listen run before the test's first check.
    clock.flush();
  }

 private:
  // Kept by reference, so the handle passed in must outlive the test; a temporary would leave this
  // dangling.
  const Handle& holder_;
};

}  // namespace kavro::test
