// Firing a table's cart against a scripted core: a new ticket (queued or not) or a further round, a
// refusal, another failure, nothing while empty or busy; the round's chits printed from the lines as
// they were when the fire started; which lines have a recipe; the whole cart's chit printed or
// previewed; the line's kitchen sheet following its line; and fires through simcore.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <stdexcept>

#include "app_core/fake_bluetooth_link.h"
#include "app_core/printer_service.h"
#include "order_hub/cart_notes.h"
#include "order_hub/hub_core.h"
#include "order_hub/hub_window.h"
#include "order_hub/kitchen_printing.h"
#include "feature_order/kitchen_chits.h"
#include "simcore/runtime.h"
#include "order_hub/simcore_hub.h"
#include "simcore/test_control.h"
#include "test_support/wire_of.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// The key is also the name, and the scripted chits print the name, so an expected list such as
// {"a", "b"} can be read as line keys.
CartLineView line(const QString& key, const QString& item = QStringLiteral("latte")) {
  return CartLineView({.lineKey = key,
                       .itemId = item,
                       .name = key,
                       .qty = 1,
                       .lineTotalMinor = 1400,
                       .kind = QStringLiteral("item")});
}

// The hub's core with a network printer that logs what it is sent; fires and rounds held or failed
// by name like the hub's other calls.
class FireCore : public test::HubCore {
 public:
  // One entry for each send, in the order the printer got them.
  QStringList sent;
  QStringList fired;  // "fire table name covers" or "round table ticket"
  // Read when the reply is made and not when the call comes in, so a test can set it up to that
  // moment.
  bool queued = false;
  bool breaks = false;  // a failure that is not the core's
  // What the core says the cart holds. Changing it does not touch a cart already loaded; the test
  // has to call load() for the change to show.
  QList<CartLineView> lines;

  FireCore() {
    // The carts get a function and not a copy of the list, so each read sees `lines` as it is
    // then.
    test::plainCarts(*this, [this] { return lines; });
    // The network transport and host bring the chits to sendToPrinter below, where they are
    // logged.
    onDeviceConfig = [] {
      return DeviceConfigView({.branchId = QStringLiteral("br-1"),
                               .branchName = QStringLiteral("Olaya"),
                               .printerHost = QStringLiteral("10.0.0.7"),
                               .printerTransport = QStringLiteral("lan"),
                               .receiptStub = true});
    };
    // One chit for each line, whatever the line holds, and its bytes are just the name; a round of
    // a and b is therefore sent as "a" and then "b".
    onKitchenChitsForLine = [](const CartLineView& l, const auto&, const auto&) {
      return QList<KitchenChit>{KitchenChit({.name = l.name(), .qty = l.qty()})};
    };
    onRenderKitchenChit = [](const KitchenChit& chit, qint32, PrinterBrand) { return chit.name().toLatin1(); };
  }
  QCoro::Task<TicketFiredView> fireTicket(const std::optional<TableId>& tableId, const std::optional<QString>& name,
                                          const std::optional<QString>&, const std::optional<qint32>& covers,
                                          const std::optional<QString>&, const std::optional<QString>&) override {
    // Logged before the answer is made, so a call that is held or refused still counts as having
    // reached the core. A missing value is written as "-": table t1 without a name and with three
    // covers gives "fire t1 - 3".
    fired << QStringLiteral("fire %1 %2 %3")
                 .arg(test::wireOf(tableId).value_or("-"), name.value_or("-"), covers ? QString::number(*covers) : "-");
    // The name given here is the one a test puts in `holding` or `failing` to hold or refuse this
    // call.
    return answer<TicketFiredView>(QStringLiteral("fireTicket"), [this]() -> TicketFiredView {
      // Not a KavroError, so it does not take the path of a refusal by the core, which ends in a
      // toast and false.
      if (breaks) throw std::runtime_error("bad state");
      return TicketFiredView(TicketId(QStringLiteral("tk-9")), std::nullopt, queued);
    });
  }
  QCoro::Task<TicketFiredView> addTicketRound(const std::optional<TableId>& tableId, const TicketId& ticketId) override {
    fired << QStringLiteral("round %1 %2").arg(test::wireOf(tableId).value_or("-"), ticketId.wire());
    return answer<TicketFiredView>(QStringLiteral("addTicketRound"),
                                   [] { return TicketFiredView(TicketId(QStringLiteral("tk-1")), std::nullopt, false); });
  }
  QCoro::Task<void> sendToPrinter(const QString&, quint16, const QByteArray& bytes) override {
    sent << QString::fromLatin1(bytes);
    co_return;
  }
};

// The order of the members matters, as they are destroyed in reverse: the clock is there before
// the hub and outlives it, `watching` goes before the container it listens on, and `context` goes
// first of all.
struct FireScope {
  ScopedFakeClock clock;
  std::shared_ptr<FireCore> core = std::make_shared<FireCore>();
  test::HubScope hub{core,
                     {printerServiceProvider.overrideWithValue(std::make_shared<PrinterService>(
                         core, std::make_shared<BtBackend>(std::make_shared<test::FakeBluetoothLink>())))}};
  TableId table{QStringLiteral("t1")};
  // The callback does nothing; the subscription is there so that the table's cart has a listener
  // for as long as the scope lives.
  Subscription watching = hub.container.listen(cartProvider(table), [](const CartState&) {});

  FireScope() {
    // The lines are in the core before the clock first moves, since the scope does not call load()
    // itself.
    core->lines = {line(QStringLiteral("a")), line(QStringLiteral("b"))};
    settle();
  }
  CartNotifier& cart() { return hub.container.notifier(cartProvider(table)); }
  CartState state() { return hub.container.read(cartProvider(table)); }
  void settle() { clock.advance(Millis{1000}); }
  // Gives no value when the fire has not ended within the settle, so comparing with false asks for
  // a finished fire that sent nothing. The callback writes to a local by reference, so a fire that
  // is to stay open is started with launch() instead.
  std::optional<bool> fire() {
    std::optional<bool> answer;
    launchFor(&context, cart().fireOrAddRound(), [&answer](bool fired) { answer = fired; });
    settle();
    return answer;
  }
  QObject context;
};

// `withTicket` decides which of the two calls the cart has to make. `done` is the expected result,
// and the expected sequence number, chits and covers follow from it.
struct FireRow {
  const char* name;
  bool withTicket;
  bool queued;
  std::optional<KavroError> refusal;
  QStringList fired;
  const char* toast;
  ChipTone tone;
  bool done;
};

// Only the TEST_P cases run on this class. The plain TESTs below share its name but derive from
// gtest's own Test and take no row.
class FireOrAddRound : public ::testing::TestWithParam<FireRow> {};

TEST_P(FireOrAddRound, FiresSaysAndPrintsOnlyWhenTheCoreTookIt) {
  const FireRow& row = GetParam();
  FireScope scope;
  if (row.withTicket) {
    // An open ticket on the same table is what turns the next fire into a further round. The load
    // started here finishes in the settle below.
    scope.core->tickets = {test::ticket(QStringLiteral("tk-1"), QStringLiteral("open"), scope.table.wire())};
    launch(scope.hub.tickets().loadOpenTickets());
  }
  scope.core->queued = row.queued;
  // Both calls are refused, so the row does not depend on which one the cart picks.
  if (row.refusal) {
    scope.core->failing.emplace(QStringLiteral("fireTicket"), *row.refusal);
    scope.core->failing.emplace(QStringLiteral("addTicketRound"), *row.refusal);
  }
  // Three covers wait for the table's first ticket. They are the last number in "fire t1 - 3",
  // while a further round is sent without covers.
  scope.hub.floor().setPendingCovers(TableId(QStringLiteral("t1")), 3);
  scope.settle();
  EXPECT_EQ(scope.fire(), row.done);
  EXPECT_EQ(scope.core->fired, row.fired);
  ASSERT_TRUE(scope.hub.toast());
  EXPECT_EQ(scope.hub.toast()->message, QString::fromUtf8(row.toast));
  EXPECT_EQ(scope.hub.toast()->tone, row.tone);
  EXPECT_FALSE(scope.state().isBusy);
  // The sequence moves only with an accepted fire: from 0 to 1 here, and not at all after a
  // refusal.
  EXPECT_EQ(scope.state().firedSeq, row.done ? 1 : 0);
  EXPECT_EQ(scope.core->sent, row.done ? QStringList({"a", "b"}) : QStringList()) << "the round's chits";
  // A new ticket uses the covers up and a refused one leaves all 3 for the next try. A further
  // round is not checked here.
  const std::optional<int> covers = scope.hub.floor().coversOn(TableId(QStringLiteral("t1")));
  if (row.done && !row.withTicket) {
    EXPECT_EQ(covers, std::nullopt) << "the new ticket took the waiting covers";
  } else if (!row.done) {
    EXPECT_EQ(covers, 3) << "covers still wait for a first round";
  }
}

// The toasts are text keys because the scripted core has no wording for them. A queued ticket
// joins two keys with a dot, and the refusal puts the field before its message: "table" and
// "closed" give "table closed".
INSTANTIATE_TEST_SUITE_P(
    Fires, FireOrAddRound,
    ::testing::Values(
        FireRow{"newTicket", false, false, std::nullopt, {"fire t1 - 3"}, "waiter.fired", ChipTone::success, true},
        FireRow{"newTicketQueued", false, true, std::nullopt, {"fire t1 - 3"}, "waiter.fired · waiter.queued",
                ChipTone::success, true},
        FireRow{"furtherRound", true, false, std::nullopt, {"round t1 tk-1"}, "waiter.fired", ChipTone::success, true},
        FireRow{"refused", false, false, KavroError::validation(QStringLiteral("table"), QStringLiteral("closed")),
                {"fire t1 - 3"}, "table closed", ChipTone::danger, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FireOrAddRound, NothingWithoutLinesOrWhileAFireRuns) {
  FireScope scope;
  // The first fire stays open until release(), which is the only time the cart can be seen busy.
  scope.core->holding << QStringLiteral("fireTicket");
  // Started with launch() because it cannot finish within one settle.
  launch(scope.cart().fireOrAddRound());
  scope.settle();
  EXPECT_TRUE(scope.state().isBusy);
  // The second fire comes back with false straight away and does not wait its turn; the log still
  // holds one call.
  EXPECT_EQ(scope.fire(), false) << "a second fire while the first runs";
  EXPECT_EQ(scope.core->fired.size(), 1);
  scope.core->release();
  scope.settle();
  EXPECT_FALSE(scope.state().isBusy);

  scope.core->lines.clear();
  // Emptying the core's list is not enough, as the cart goes on showing the lines it loaded last.
  launch(scope.cart().load());
  scope.settle();
  // Drops the fire from the first half, so that the check below speaks only for the empty cart.
  scope.core->fired.clear();
  EXPECT_EQ(scope.fire(), false);
  EXPECT_TRUE(scope.core->fired.isEmpty());
}

TEST(FireOrAddRound, TheRoundPrintedIsTheCartAsItWasWhenTheFireStarted) {
  FireScope scope;
  scope.core->holding << QStringLiteral("fireTicket");
  launch(scope.cart().fireOrAddRound());
  scope.settle();
  // The cart holds a, b and c while the call is still open. A round read from the cart after the
  // reply would print three chits; the one taken at the start prints two.
  scope.core->lines << line(QStringLiteral("c"));
  launch(scope.cart().load());
  scope.settle();
  scope.core->release();
  scope.settle();
  EXPECT_EQ(scope.state().firedSeq, 1);
  EXPECT_EQ(scope.core->sent, QStringList({"a", "b"})) << "c joined after the fire began";
}

TEST(FireOrAddRound, AFailureThatIsNotTheCoresPassesOnWithTheCartNoLongerBusy) {
  FireScope scope;
  scope.core->breaks = true;
  bool failed = false;
  // Catches the exception where the fire is awaited, to show that it comes out to the caller. The
  // lambda has a name because its coroutine reads the captures from it and needs it alive until
  // the fire ends.
  auto run = [&]() -> QCoro::Task<> {
    try {
      co_await scope.cart().fireOrAddRound();
    } catch (const std::runtime_error&) {
      failed = true;
    }
  };
  launch(run());
  scope.settle();
  EXPECT_TRUE(failed);
  // The busy mark has to go on this path too; left set, it would turn down each later fire for the
  // table.
  EXPECT_FALSE(scope.state().isBusy);
  EXPECT_TRUE(scope.core->sent.isEmpty());
}

struct RecipeRow {
  const char* name;
  CartLineView line;
  bool has;
};

class LineHasRecipe : public ::testing::TestWithParam<RecipeRow> {};

TEST_P(LineHasRecipe, LooksAtTheItemOrEveryPartsItem) {
  ScopedFakeClock clock;
  auto core = std::make_shared<test::HubCore>();
  const QList<RecipeLineView> recipe{RecipeLineView({.auxText1 = QStringLiteral("flour"),
                                                     .auxValue = 200,
                                                     .auxText2 = QStringLiteral("g"),
                                                     .auxText4 = QStringLiteral("Flour")})};
  // Of the two items only the cake has recipe lines, so a row's result depends on which of them
  // its line names.
  core->items = {test::menuItem(QStringLiteral("latte")), MenuItemView({.id = QStringLiteral("cake"),
                                                                        .name = QStringLiteral("cake"),
                                                                        .categoryId = QStringLiteral("c1"),
                                                                        .priceMinor = 900,
                                                                        .active = true,
                                                                        .recipeLines = recipe,
                                                                        .kind = QStringLiteral("item")})};
  test::HubScope scope(core);
  // Cart lines carry only item ids and the recipes come with the menu items, so the catalog has to
  // be loaded before the question is asked.
  launch(scope.catalog().loadCatalog());
  clock.advance(Millis{100});
  EXPECT_EQ(scope.container.notifier(kitchenProvider).lineHasRecipe(GetParam().line), GetParam().has);
}

// The combo's own item, "meal", is not on the menu, so a yes can come only from its parts.
CartLineView comboOf(QStringList items) {
  QList<CartPartView> parts;
  for (const QString& item : items) {
    parts << CartPartView({.itemId = item, .itemName = item, .qty = 1});
  }
  return CartLineView({.lineKey = QStringLiteral("m"),
                       .itemId = QStringLiteral("meal"),
                       .name = QStringLiteral("Meal"),
                       .qty = 1,
                       .lineTotalMinor = 2000,
                       .kind = QStringLiteral("combo"),
                       .parts = parts});
}

// One part with a recipe is enough: latte and cake together give true, latte alone gives false.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineHasRecipe,
    ::testing::Values(RecipeRow{"plainWithout", line(QStringLiteral("a"), QStringLiteral("latte")), false},
                      RecipeRow{"plainWith", line(QStringLiteral("a"), QStringLiteral("cake")), true},
                      RecipeRow{"comboWithAPartThatHasOne", comboOf({"latte", "cake"}), true},
                      RecipeRow{"comboWithout", comboOf({"latte"}), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole cart's chit, printed or previewed: the cached kitchen note and the cart are read again once
// the notes may have gone (after a print that printed; after the preview closed, printed or not).
TEST(KitchenChits, TheWholeCartPrintAndPreviewReadTheNotesAndTheCartAgain) {
  FireScope scope;
  int loads = 0;
  // Takes the place of the scope's cart function: the lines are the same, but each read of the
  // cart is counted.
  test::plainCarts(*scope.core, [&] {
    ++loads;
    return scope.core->lines;
  });
  QStringList cleared;
  // The chit arrives with its bytes ready, so the printer gets the single text "whole" and not one
  // chit for each line.
  scope.core->onCartKitchenChit = [](const auto&, const auto&, const auto&, qint32, PrinterBrand) {
    return CartKitchenChit(
        KitchenSlip({.auxLabel = QStringLiteral("T1"), .auxTitle = QStringLiteral("Kitchen")}), std::nullopt,
        QByteArray("whole"), {ChitLineView(QStringLiteral("Latte"), false, true, false)});
  };
  scope.core->onCartClearAllKitchenNotes = [&](const std::optional<CartId>& idSent) {
    const std::optional<QString> id = test::wireOf(idSent);
    cleared << id.value_or("-");
  };
  QStringList onPaper;
  // Table and line key are noted together, so the check covers both which lines were marked and on
  // which cart.
  scope.core->onCartMarkLinesPrinted = [&](const std::optional<CartId>& idSent, const QList<CartLineView>& lines) {
    for (const CartLineView& l : lines) onPaper << test::wireOf(idSent).value_or("-") + QLatin1Char(' ') + l.lineKey();
  };
  // Declared after the scope, so the window and its page are gone before the container they use.
  test::HubWindow screen(scope.hub.container);
  WidgetRef ref(screen.page, [] {});
  const auto tick = [&] { return scope.hub.container.read(cartKitchenNotesReadTickProvider); };
  const qint64 before = tick();
  // The reads made while the scope and the window were set up do not count.
  loads = 0;
  launch(printWholeCartToKitchen(screen.page, ref, scope.table, QStringLiteral("T1"), std::nullopt));
  scope.settle();
  EXPECT_EQ(scope.core->sent, QStringList{"whole"});
  EXPECT_EQ(cleared, QStringList{"t1"});
  EXPECT_EQ(onPaper, (QStringList{"t1 a", "t1 b"})) << "the round leaves out what went on this chit";
  EXPECT_EQ(tick(), before + 1);
  // At least one, as the number of reads is not part of the rule.
  EXPECT_GE(loads, 1);
  ASSERT_TRUE(scope.hub.toast());
  EXPECT_EQ(scope.hub.toast()->message, QStringLiteral("printing.chit_sent"));

  loads = 0;
  launch(previewWholeCartKitchenChit(screen.page, ref, scope.table, QStringLiteral("T1"), std::nullopt));
  scope.settle();
  EXPECT_EQ(screen.nav->routes().size(), 2) << "the preview is open";
  // Opening the preview does not move the tick; it still stands where the print left it.
  EXPECT_EQ(tick(), before + 1);
  // The preview's flow waits for its page to close, so this pop is what lets the reading go on.
  screen.nav->pop();
  scope.settle();
  EXPECT_EQ(tick(), before + 2) << "closed without printing: read again all the same";
  EXPECT_GE(loads, 1);
}

// The line's kitchen sheet shows the line as the cart has it now, and the line it opened with once the
// cart has it no more.
TEST(KitchenChits, TheRowSheetFollowsItsLine) {
  FireScope scope;
  test::HubWindow screen(scope.hub.container);
  // The sheet opens with one latte and no note. The route's builder hands this same widget to the
  // navigator, so the pointer is good only while the page is there.
  auto* sheet = new RowKitchenSheet(scope.table, line(QStringLiteral("a")), QStringLiteral("T1"), std::nullopt);
  screen.nav->pushRoute(std::make_unique<PageRoute>([sheet] { return sheet; }, Route::Settings{"sheet"}));
  scope.settle();
  EXPECT_EQ(sheet->current().kitchenNote(), std::nullopt);
  // The key is still "a", which is how the sheet knows the line again; the quantity goes from 1 to
  // 2 and a note is added.
  scope.core->lines = {CartLineView({.lineKey = QStringLiteral("a"),
                                     .itemId = QStringLiteral("latte"),
                                     .name = QStringLiteral("a"),
                                     .qty = 2,
                                     .lineTotalMinor = 2800,
                                     .kitchenNote = QStringLiteral("No foam"),
                                     .kind = QStringLiteral("item")})};
  launch(scope.cart().load());
  scope.settle();
  EXPECT_EQ(sheet->current().qty(), 2);
  EXPECT_EQ(sheet->current().kitchenNote(), QStringLiteral("No foam"));
  auto* chip = sheet->findChild<QWidget*>(QStringLiteral("row-kitchen-note"));
  ASSERT_TRUE(chip);
  // isVisibleTo asks whether the button would show if the sheet did, so the answer does not depend
  // on the window being on screen.
  EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("row-kitchen-recipe"))->isVisibleTo(sheet), false)
      << "the latte has no recipe";
  scope.core->lines.clear();
  launch(scope.cart().load());
  scope.settle();
  EXPECT_EQ(sheet->current().qty(), 1) << "gone from the cart: the line it opened with";
}

// Through simcore's real entry points: a table's first round opens its ticket, the second joins it, and
// a fire while the core is offline is kept and said to be waiting to sync.
class FireOnSimcore : public test::SimcoreHubFixture {
 protected:
  void SetUp() override {
    SimcoreHubFixture::SetUp();
    startHub();
  }
  void TearDown() override {
    // The offline switch is static and would stay on for the tests that follow, so it is turned
    // back here even when a check has failed.
    simcore::TestControl::setOffline(false);
    // The subscription was made on the container, so it goes before the base takes the session
    // down.
    watching.reset();
    SimcoreHubFixture::TearDown();
  }
  // Adds one item and fires the table's cart. False means either that the fire was turned down or
  // that it did not finish within the pump.
  bool fireWith(const QString& table, const QString& item) {
    settled(core->cartAdd(CartId(table), item, QString(), 1));
    CartNotifier& cart = container->notifier(cartProvider(TableId(table)));
    // Made once, for the table of the first call; a test that fires two tables would have a
    // listener on the first one only.
    if (!watching) watching = container->listen(cartProvider(TableId(table)), [](const CartState&) {});
    launch(cart.load());
    pump();
    std::optional<bool> fired;
    launchFor(&context, cart.fireOrAddRound(), [&fired](bool done) { fired = done; });
    pump();
    return fired.value_or(false);
  }
  // Gives the first open ticket on the table, or no value when there is none.
  std::optional<TicketView> ticketOf(const QString& table) {
    for (const TicketView& t : settled(core->listOpenTickets()))
      if (t.tableId() == TableId(table)) return t;
    return std::nullopt;
  }

  std::optional<Subscription> watching;
  QObject context;
};

TEST_F(FireOnSimcore, TheSecondRoundJoinsTheTablesTicket) {
  ASSERT_TRUE(fireWith(QStringLiteral("tb-1"), QStringLiteral("it-croissant")));
  ASSERT_TRUE(fireWith(QStringLiteral("tb-1"), QStringLiteral("it-karak")));
  const std::optional<TicketView> ticket = ticketOf(QStringLiteral("tb-1"));
  ASSERT_TRUE(ticket);
  QList<qint32> rounds;
  for (const TicketLineView& l : ticket->lines()) rounds << l.round();
  // One line from each fire on a single ticket: the croissant in round 1 and the karak in round 2.
  EXPECT_EQ(rounds, QList<qint32>({1, 2}));
  EXPECT_TRUE(container->read(cartProvider(TableId(QStringLiteral("tb-1")))).lines.isEmpty()) << "the cart was sent";
  EXPECT_EQ(container->read(cartProvider(TableId(QStringLiteral("tb-1")))).firedSeq, 2);
}

TEST_F(FireOnSimcore, AFireWhileOfflineIsKeptAndSaidToWait) {
  simcore::TestControl::setOffline(true);
  ASSERT_TRUE(fireWith(QStringLiteral("tb-2"), QStringLiteral("it-croissant")));
  const std::optional<ToastData> toast = container->read(appToastProvider);
  ASSERT_TRUE(toast);
  // Simcore has real wording, so this is the same pair that shows as "waiter.fired ·
  // waiter.queued" with the scripted core.
  EXPECT_EQ(toast->message, QStringLiteral("Sent to the kitchen · Waiting to sync"));
  // Still offline at this point, so the ticket can be listed before anything has synced.
  EXPECT_TRUE(ticketOf(QStringLiteral("tb-2")));
}

}  // namespace
}  // namespace kavro
