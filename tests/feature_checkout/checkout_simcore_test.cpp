// The checkout state holder against simcore through its real entry points: a cash sale with change,
// a split sale, a table bill settled with a tip, online and offline.
#include <gtest/gtest.h>

#include "app_core/app_state_support.h"
#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_checkout/checkout_provider.h"
#include "feature_checkout/done_view.h"
#include "feature_checkout/teller_shift.h"
#include "records/floor_rules.h"
#include "simcore/test_control.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

const QString kKarak = QStringLiteral("it-karak");          // 700
const QString kCroissant = QStringLiteral("it-croissant");  // 900

// Each test fills a cart through the bridge, opens the checkout on a target, sets the tender,
// charges, and then reads `state().outcome`. Members are built top to bottom and destroyed in
// reverse, so the fake clock is in place before the core and the container, and the subscription
// goes before the container it came from.
class CheckoutSimcore : public ::testing::Test {
 protected:
  ScopedFakeClock clock;
  test::SimcoreCore sim;
  // The holder is given the core owned by `sim`, so what the tests do through `sim.bridge()` and
  // what the checkout does meet in one place.
  ProviderContainer c{{coreProvider.overrideWithValue(sim.core())}};
  std::optional<Subscription> keep;

  void SetUp() override {
    test::openTellerShift(sim, c);
    ASSERT_TRUE(c.read(shellProvider).ownTill);
    // Kept as a member so the subscription outlasts SetUp; the callback has nothing to do because
    // tests read the state directly.
    keep.emplace(c.listen(checkoutProvider, [](const CheckoutState&) {}));
  }
  // The offline switch is static and outlives the fixture, so it is reset here even when a test
  // stops early on a failed ASSERT.
  void TearDown() override { simcore::TestControl::setOffline(false); }

  // Takes the task by reference, so callers must hold it in a named variable until its result has
  // been taken.
  template <class T>
  T settle(QCoro::Task<T>& task) {
    test::deliver();
    return test::takeResult(task);
  }
  // Alternates timers and deliveries because a delivered result may start a new timer, which the
  // next round flushes. The count is fixed, so a chain that never settles cannot hang the test.
  void pump() {
    for (int i = 0; i < 12; ++i) {
      clock.flush();
      test::deliver();
    }
  }
  // No table means the counter cart, the one charged through `kDefaultCartTarget`.
  void add(std::optional<QString> table, const QString& item) {
    auto added = sim.bridge().cartAdd(table ? std::optional(CartId(*table)) : std::nullopt, item, QString(), 1);
    settle(added);
  }
  CheckoutNotifier& holder() { return c.notifier(checkoutProvider); }
  const CheckoutState& state() { return holder().state(); }
  // `launch` does not wait for the task, so the pump has to carry the load through before the
  // state is checked.
  void start(ChargeTarget target) {
    launch(holder().start(std::move(target)));
    pump();
    ASSERT_TRUE(state().loaded) << (state().error ? state().error->toString().toStdString() : "");
  }
  void charge() {
    launch(holder().charging().charge());
    pump();
    ASSERT_TRUE(state().outcome) << (state().error ? state().error->toString().toStdString() : "");
  }
  // The table's bill, fired from its cart.
  BillChargeTarget bill(const QString& table) {
    // The table's cart must already hold a line. Firing turns it into a ticket, which is then
    // looked up among the open ones by table.
    auto fired = sim.bridge().fireTicket(TableId(table), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    settle(fired);
    auto open = sim.bridge().listOpenTickets();
    const std::optional<TicketView> ticket = floor::liveTicketOf(TableId(table), settle(open));
    // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void.
    EXPECT_TRUE(ticket);
    return BillChargeTarget{*ticket, QStringLiteral("T1")};
  }
};

TEST_F(CheckoutSimcore, ACashSaleGivesChangeAndItsReceipt) {
  add(std::nullopt, kKarak);
  add(std::nullopt, kCroissant);
  start(ChargeTarget(kDefaultCartTarget));
  // 700 for the karak plus 900 for the croissant.
  EXPECT_EQ(state().summary.totalMinor, 1600);
  holder().tender().selectMethod(MethodId(QStringLiteral("cash")));
  holder().tender().setTendered(2000);
  EXPECT_EQ(state().tender.changeMinor(), 400);
  charge();
  const ChargeOutcome& sale = *state().outcome;
  EXPECT_FALSE(sale.queued);
  EXPECT_TRUE(sale.isCash);
  EXPECT_EQ(sale.amountMinor, 1600);
  EXPECT_EQ(sale.changeMinor, 400);
  ASSERT_TRUE(sale.receipt);
  EXPECT_EQ(sale.receiptId, sale.receipt->orderId());
  EXPECT_EQ(c.read(drawerTickProvider), 1);
  auto cart = sim.bridge().cartLines(std::nullopt);
  EXPECT_TRUE(settle(cart).isEmpty()) << "the cart was sold";
}

TEST_F(CheckoutSimcore, ASplitSaleSendsItsLegs) {
  add(std::nullopt, kKarak);
  add(std::nullopt, kCroissant);
  start(ChargeTarget(kDefaultCartTarget));
  holder().tender().toggleSplit();
  // Only the card leg is typed: 1000 of 1600, leaving 600. The receipt must still show two
  // payments.
  holder().tender().setSplitAmount(MethodId(QStringLiteral("card")), 1000);
  ASSERT_EQ(state().block(), ChargeBlock::none) << state().splitAmounts.size();
  charge();
  ASSERT_TRUE(state().outcome->receipt);
  EXPECT_EQ(state().outcome->amountMinor, 1600);
  EXPECT_EQ(state().outcome->receipt->payments().size(), 2);
}

TEST_F(CheckoutSimcore, ABillSettledWithATip) {
  add(QStringLiteral("tb-1"), kKarak);
  start(ChargeTarget(bill(QStringLiteral("tb-1"))));
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  holder().tender().setTip(300);
  charge();
  const ChargeOutcome& sale = *state().outcome;
  EXPECT_FALSE(sale.queued);
  ASSERT_TRUE(sale.orderId);
  ASSERT_TRUE(sale.receipt);
  EXPECT_EQ(sale.receipt->tipMinor(), 300);
  // The tip sits on top of the receipt's total: a 700 bill with a 300 tip is charged as 1000.
  EXPECT_EQ(sale.amountMinor, sale.receipt->totalMinor() + 300);
  EXPECT_EQ(sale.tableId, TableId(QStringLiteral("tb-1")));
}

TEST_F(CheckoutSimcore, ABillSettledOfflineIsQueuedAndPrintsNothing) {
  add(QStringLiteral("tb-1"), kKarak);
  start(ChargeTarget(bill(QStringLiteral("tb-1"))));
  holder().tender().selectMethod(MethodId(QStringLiteral("cash")));
  holder().tender().setTendered(1000);
  // Switched only after the bill is fired and loaded, so the charge alone meets the outage.
  simcore::TestControl::setOffline(true);
  charge();
  const ChargeOutcome& sale = *state().outcome;
  EXPECT_TRUE(sale.queued);
  EXPECT_FALSE(sale.orderId);
  EXPECT_FALSE(sale.receipt);
  // With no receipt to read from, the outcome still carries the sums: 1000 tendered less 700
  // leaves 300 change.
  EXPECT_EQ(sale.amountMinor, 700);
  EXPECT_EQ(sale.changeMinor, 300);
  EXPECT_EQ(state().printState, PrintState::idle);
}

TEST_F(CheckoutSimcore, ASaleQueuedOfflineTurnsSentOnTheDoneCardOnceOnline) {
  add(std::nullopt, kKarak);
  start(ChargeTarget(kDefaultCartTarget));
  holder().tender().selectMethod(MethodId(QStringLiteral("cash")));
  holder().tender().setTendered(1000);
  simcore::TestControl::setOffline(true);
  charge();
  // A copy, not a reference as in the other tests, so it stays as it was while later pumps may
  // change the state.
  const ChargeOutcome sale = *state().outcome;
  ASSERT_TRUE(sale.queued);
  QWidget window;
  provideContainer(&window, c);
  auto* card = new DoneCard(sale, [](DoneCardResult) {}, {}, &window);
  window.show();
  pump();
  // A sync tick while still offline must not be enough to mark the sale as sent.
  c.notifier(syncTickProvider).bump();
  pump();
  EXPECT_TRUE(card->isQueued()) << "still offline";
  simcore::TestControl::setOffline(false);
  // The card is expected to turn once a tick arrives with the core reachable, so the bump follows
  // the switch.
  c.notifier(syncTickProvider).bump();
  pump();
  EXPECT_FALSE(card->isQueued());
  ASSERT_TRUE(card->receipt());
  EXPECT_EQ(card->saleRef(), QLatin1Char('#') + card->receipt()->displayRef());
}

}  // namespace
}  // namespace kavro
