// The parked orders: the held-order actions bound to the hub and its carts (reloads, toasts,
// one park at a time) against a scripted core, and through simcore's real entry points.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app_core/realtime_signals.h"
#include "core_bridge/kavro_error_message.h"
#include "order_hub/hub_core.h"
#include "simcore/simcore_fixture.h"
#include "simcore/store.h"
#include "test_support/wire_of.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// Exercises parking, reopening and discarding held orders in two ways. In the scripted half,
// DraftScope keeps lines per cart and writes line reads, holds and switches into one call list, so
// a test can clear that list, run an act and check the order of what follows. The fake clock has
// to be flushed before a task's result is taken. The simcore half drives the same notifiers over a
// real store, where one long test carries drafts from step to step, so its later checks depend on
// the earlier ones.
CartLineView karak(const QString& key) {
  return CartLineView({.lineKey = key,
                       .itemId = QStringLiteral("karak"),
                       .name = QStringLiteral("Karak"),
                       .qty = 1,
                       .lineTotalMinor = 500,
                       .kind = QStringLiteral("item")});
}

// A hub whose core keeps each cart's lines and records the cart reads beside the hub's calls.
struct DraftScope : test::HubScope {
  ScopedFakeClock clock;
  QMap<QString, QList<CartLineView>> lines;  // "" is the counter cart
  int shellRefreshes = 0;
  bool taken = false;

  // A cart without an id becomes "counter". The same text keys lines and appears in the recorded
  // calls, so a test that inserts lines under "counter" later looks for "cartLines counter".
  static QString keyOf(const std::optional<CartId>& id) { return id ? id->wire() : QStringLiteral("counter"); }

  DraftScope() {
    core->onCartLines = [this](const auto& id) {
      // The read is recorded before it is answered, and a cart with no entry in lines gives an
      // empty list, which is how a parked cart reads.
      core->calls << QStringLiteral("cartLines ") + keyOf(id);
      return lines.value(keyOf(id));
    };
    core->onCartTotals = [](const auto&) { return CartTotals({}); };
    core->onCartMeta = [](const auto&) {
      return CartMeta({.name = QStringLiteral("Ali"), .startedAt = QStringLiteral("2026-12-14T10:00:00Z")});
    };
    core->onCartSetMeta = [](const auto&, const CartMeta&) {};
    core->onCartAppliedDeals = [](const auto&) { return QList<AppliedDealView>(); };
    core->onCartDealSuggestions = [](const auto&) { return QList<DealSuggestion>(); };
    core->onTakeDealNotices = [](const auto&) { return QStringList(); };
    core->onTakeStaffDrinkNotices = [](const auto&) { return QStringList(); };
    // Holding drops the cart's lines whatever taken says, so a later read of that cart finds it
    // empty. An absent target table is written as "-". Parking table T1 on itself gives "hold T1
    // Ali on T1", with Ali coming from the scripted meta.
    core->onHoldCartOnTable = [this](const auto& id, const QString& name, const auto&, const auto&, const auto& on) {
      core->calls << QStringLiteral("hold %1 %2 on %3").arg(keyOf(id), name, test::wireOf(on).value_or(QStringLiteral("-")));
      lines.remove(keyOf(id));
      return taken;
    };
    core->onDecideDraftAct = [](const QString&, const QString&) {
      return ActDecisionView(QStringLiteral("allow"), QString());
    };
    // Whatever draft is asked for, the answer names table T2, so an open started from the counter
    // ends in a different cart.
    core->onSwitchToDraft = [this](const auto& from, const QString& draft, const auto&, const auto&, const auto&) {
      core->calls << QStringLiteral("switch %1 to %2").arg(keyOf(from), draft);
      return DraftSwitchView({.tableId = TableId(QStringLiteral("T2")), .name = QStringLiteral("Ali")});
    };
    core->drafts = {test::draft(QStringLiteral("d1"))};
  }
  // Runs the task to its end.
  template <class T>
  void run(QCoro::Task<T>& task) {
    clock.flush();
    // The task comes in by reference so that the caller can still take its result. A failed
    // assertion returns from run alone, and the calling test goes on.
    ASSERT_TRUE(task.isReady());
  }
  CartNotifier& loadedCart(const CartPlace& place) {
    // Reading the provider first brings the cart into use, and the flush lets its loading finish,
    // so the notifier returned already has the scripted lines.
    container.read(cartProvider(place));
    clock.flush();
    return hub().cartOf(place);
  }
};

TEST(HubDrafts, AParkReadsThatCartAgainThenTheDraftsAndTheFloor) {
  DraftScope scope;
  scope.lines.insert(QStringLiteral("T1"), {karak(QStringLiteral("a"))});
  CartNotifier& cart = scope.loadedCart(TableId(QStringLiteral("T1")));
  auto drafts = scope.drafts().loadDrafts();
  scope.run(drafts);
  // The first load also recorded "cartLines T1". Without this clear, indexOf would find that older
  // read and the order checks below would compare the wrong calls.
  scope.core->calls.clear();
  // Keeps the drafts reload pending, so the first park is still under way when the second tap is
  // made and the clock flushed.
  scope.core->holding.insert(QStringLiteral("listDrafts"));

  auto first = cart.hold();
  auto second = cart.hold();  // a second tap while the first runs
  scope.clock.flush();
  scope.core->release(QStringLiteral("listDrafts"));
  scope.run(first);
  scope.run(second);
  EXPECT_TRUE(test::takeResult(first));
  EXPECT_TRUE(test::takeResult(second)) << "the running park's answer";
  const QStringList calls = scope.core->calls;
  EXPECT_EQ(calls.count(QStringLiteral("hold T1 Ali on T1")), 1) << "parked once";
  const qsizetype reread = calls.indexOf(QStringLiteral("cartLines T1"));
  // indexOf gives -1 for a call that was not made, so the two checks after this one also fail when
  // a reload is missing.
  ASSERT_GT(reread, calls.indexOf(QStringLiteral("hold T1 Ali on T1")));
  EXPECT_GT(calls.indexOf(QStringLiteral("listDrafts")), reread);
  EXPECT_GT(calls.indexOf(QStringLiteral("floorLayout")), reread);
  EXPECT_TRUE(scope.draftsState().drafts.size() == 1);
  EXPECT_TRUE(scope.container.read(cartProvider(TableId(QStringLiteral("T1")))).lines.isEmpty());
}

TEST(HubDrafts, ATakenTableIsSaidAsTheApplicationToast) {
  DraftScope scope;
  scope.taken = true;
  scope.lines.insert(QStringLiteral("counter"), {karak(QStringLiteral("a"))});
  CartNotifier& cart = scope.loadedCart(CartPlace::counter());
  // The cart is the counter's but the target is T2. The scripted core answers true for taken,
  // which has to come back as a false result and a warning toast.
  auto parked = cart.holdOn(TableId(QStringLiteral("T2")), QStringLiteral("Window"));
  scope.run(parked);
  EXPECT_FALSE(test::takeResult(parked));
  ASSERT_TRUE(scope.toast());
  EXPECT_EQ(scope.toast()->message, QStringLiteral("tables.taken"));
  EXPECT_EQ(scope.toast()->tone, ChipTone::warning);
}

TEST(HubDrafts, AnOpenOnAnotherTableReadsBothCartsOnceAndRefreshesTheShell) {
  DraftScope scope;
  int armed = 0;
  // A separate container is needed to count the armer's calls; it uses the scope's core and fake
  // clock. The counter is declared before it because the lambda holds a reference to it.
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(scope.core)),
                               realtimeArmerProvider.overrideWithValue(std::function<void()>([&] { ++armed; }))}};
  container.notifier(connectivityRefreshProvider).set(std::function<void()>([] {}));
  DraftsNotifier& parked = container.notifier(draftsProvider);
  // Both carts are read beforehand so that each is in use when the draft opens; the clear further
  // down keeps these first reads out of the counts.
  for (const CartPlace& place : {CartPlace::counter(), CartPlace(TableId(QStringLiteral("T2")))}) {
    container.read(cartProvider(place));
  }
  auto drafts = parked.loadDrafts();
  scope.run(drafts);
  scope.core->calls.clear();
  auto opened = parked.resumeDraft(QStringLiteral("d1"), CartPlace::counter(), true);
  scope.run(opened);
  const std::optional<HeldOrders::Opened> result = test::takeResult(opened);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->place, CartPlace(TableId(QStringLiteral("T2"))));
  EXPECT_EQ(scope.core->calls.count(QStringLiteral("cartLines counter")), 1);
  EXPECT_EQ(scope.core->calls.count(QStringLiteral("cartLines T2")), 1);
  EXPECT_EQ(armed, 1) << "the shell refreshed once";
}

// ---- through simcore -------------------------------------------------------------------------------

class HubDraftsSimcore : public test::SimcoreTellerFixture {
 protected:
  ScopedFakeClock clock;
  // Optional so that it can be built after the base SetUp and dropped before the base TearDown,
  // while the fixture still holds the core it is bound to.
  std::optional<ProviderContainer> container;

  void SetUp() override {
    SimcoreTellerFixture::SetUp();
    container.emplace(std::vector<Override>{bridgeProvider.overrideWithValue(core)});
    container->notifier(connectivityRefreshProvider).set(std::function<void()>([] {}));
  }
  void TearDown() override {
    container.reset();
    SimcoreTellerFixture::TearDown();
  }
  OrderNotifier& hub() { return container->notifier(orderProvider); }
  DraftsNotifier& parked() { return container->notifier(draftsProvider); }
  template <class T>
  T finish(QCoro::Task<T> task) {
    // Hands over the clock flush as well, since work waiting on the fake clock would not move by
    // itself.
    return finished(std::move(task), [this] { clock.flush(); });
  }
  void add(const CartPlace& place) {
    finish(hub().cartOf(place).add(test::menuItem(QStringLiteral("it-karak"), 500)));
  }
  QList<DraftView> drafts() {
    // Loads before reading, so the list reflects the store now and not what the notifier last saw.
    finish(parked().loadDrafts());
    return container->read(draftsProvider).drafts;
  }
  std::optional<ToastData> toast() { return container->read(appToastProvider); }
  QString human(const KavroError& e) { return KavroErrorMessage::humanMessage(*core, e); }
};

// Plays the person at the PIN prompt. The core and the strings are taken by value because they
// must live in the coroutine while it is suspended. A refusal by the core becomes no approval, the
// same answer as a dismissed prompt.
QCoro::Task<std::optional<ApprovalView>> askWith(std::shared_ptr<KavroBridge> core, QString pin, QString draftId) {
  try {
    co_return co_await core->approveDraftAct(pin, QStringLiteral("discard"), draftId);
  } catch (const KavroError&) {
    co_return std::nullopt;
  }
}

TEST_F(HubDraftsSimcore, ParkOpenInExchangeDiscardWithTheManagersPinAndALockedDraft) {
  container->read(cartProvider(CartPlace::counter()));
  finish(hub().cartOf(CartPlace::counter()).setName(QStringLiteral("Ali")));
  add(CartPlace::counter());
  EXPECT_TRUE(finish(hub().cartOf(CartPlace::counter()).hold()));
  ASSERT_EQ(drafts().size(), 1);
  EXPECT_TRUE(container->read(cartProvider(CartPlace::counter())).lines.isEmpty());
  const QString ali = drafts().first().id();

  // Another order in hand is parked in exchange when Ali's is opened.
  finish(hub().cartOf(CartPlace::counter()).setName(QStringLiteral("Lina")));
  add(CartPlace::counter());
  const std::optional<HeldOrders::Opened> opened = finish(parked().resumeDraft(ali, CartPlace::counter(), true));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->place, CartPlace::counter());
  EXPECT_EQ(container->read(cartProvider(CartPlace::counter())).meta.name(), QStringLiteral("Ali"));
  // The opened order stays listed (open here) until its sale completes it.
  QString lina;
  QStringList names;
  for (const DraftView& d : drafts()) {
    names << d.name();
    // With two drafts listed, the one whose id is not Ali's must be Lina's; the name check after
    // the loop confirms the pair and its order.
    if (d.id() != ali) lina = d.id();
  }
  EXPECT_EQ(names, (QStringList{QStringLiteral("Ali"), QStringLiteral("Lina")}));

  // A teller discards only with a manager's approval: a wrong PIN gives none, the manager's does.
  int asked = 0;
  ApprovalAsker wrong = [&](const QString&) {
    ++asked;
    return askWith(core, QStringLiteral("0000"), lina);
  };
  finish(parked().discardDraft(lina, wrong));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(drafts().size(), 2) << "dismissed approval: nothing discarded";
  ApprovalAsker manager = [&](const QString&) { return askWith(core, QStringLiteral("9999"), lina); };
  finish(parked().discardDraft(lina, manager));
  EXPECT_EQ(drafts().size(), 1);

  // The core itself refuses a discard carrying no approval, and one given for another order.
  EXPECT_TRUE(finish(hub().cartOf(CartPlace::counter()).hold())) << "Ali's order parked again";
  // The test counts on the reopened order keeping its id when parked again, so Ali's id still
  // names the draft to refuse and, later, to lock.
  const QString next = ali;
  add(CartPlace::counter());
  EXPECT_TRUE(finish(hub().cartOf(CartPlace::counter()).hold()));
  QString other;
  for (const DraftView& d : drafts()) {
    if (d.id() != ali) other = d.id();
  }
  // The manager's PIN gives a real approval, but one asked for the other draft's id, which is what
  // the core has to notice.
  const std::optional<ApprovalView> forAnother = finish(askWith(core, QStringLiteral("9999"), other));
  ASSERT_TRUE(forAnother);
  for (const std::optional<ApprovalView>& approval : {std::optional<ApprovalView>(), forAnother}) {
    // Goes straight to the core, past the notifier that would ask for an approval first.
    auto refused = core->discardDraft(next, approval);
    // Drains the runtime and delivers queued calls by hand for at most 20 rounds, stopping as soon
    // as the answer is in. The result is taken inside the expectation because that is where the
    // refusal is thrown.
    for (int i = 0; i < 20 && !refused.isReady(); ++i) {
      simcore::Runtime::instance().drain();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    EXPECT_THROW(test::takeResult(refused), KavroError);
  }
  EXPECT_EQ(drafts().size(), 2);

  // A draft open on another till is not opened here.
  SQLite::Statement lock(site->store().db(), "UPDATE held_orders SET locked_by = 'till-other' WHERE id = ?");
  // SQLite counts bound parameters from 1.
  lock.bind(1, next.toStdString());
  lock.exec();
  // Called for its reload alone: the lock was written directly into the store, so the notifier has
  // to load again to see it.
  drafts();
  EXPECT_FALSE(finish(parked().resumeDraft(next)));
  ASSERT_TRUE(toast());
  EXPECT_EQ(toast()->tone, ChipTone::warning);
}

}  // namespace
}  // namespace kavro
