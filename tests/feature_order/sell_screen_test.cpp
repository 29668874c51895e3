// The selling screen: the header and layout rules, taps serialised with the slow-tap toast, one way of
// telling failures (a report carries the library and the context, scrubbed), the quick add, the
// remembered needs-sheet answers, combos with and without a one-tap draft, the fast layout's charge
// hold and a charge closed without an outcome, a fired round closing only a pushed page, and answers that
// arrive after the screen went.
#include <gtest/gtest.h>

#include <QTest>

#include "app_core/app_toast.h"
#include "app_core/appearance_state.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "design_system/button.h"
#include "design_system/sheet.h"
#include "feature_items/combo_sheet.h"
#include "feature_items/item_detail_sheet.h"
#include "feature_order/menu_grid.h"
#include "feature_order/sell_cart.h"
#include "feature_order/sell_scene.h"
#include "feature_order/sell_screen.h"
#include "feature_till/till_sync.h"
#include "harness/report_capture.h"
#include "feature_items/cart_anchor.h"
#include "order_hub/catalog_state.h"
#include "order_hub/drafts_state.h"
#include "order_hub/floor_state.h"
#include "order_hub/tickets_state.h"
#include "test_support/wire_of.h"
#include "toolkit/bidi_text.h"

namespace kavro {
namespace {

using test::sellLine;

// The name equals the id, so a message about the item "tea" can be checked as "Could not add tea".
// Without milk or sizes the item has nothing to choose, unless the core returns option groups for
// it.
MenuItemView item(const QString& id, QString kind = QStringLiteral("item"), std::optional<QString> milk = std::nullopt,
                  QList<ItemSizeView> sizes = {}) {
  return MenuItemView({.id = id,
                       .name = id,
                       .categoryId = QStringLiteral("c1"),
                       .priceMinor = 1400,
                       .active = true,
                       .defaultMilkId = std::move(milk),
                       .sizes = std::move(sizes),
                       .kind = std::move(kind)});
}

// `required` and `minPicks` are set apart so a test can use one without the other; group(true, 0)
// is a group that calls for the sheet by its flag alone.
ModifierGroupView group(bool required, qint32 minPicks) {
  return ModifierGroupView({.id = QStringLiteral("g"),
                            .name = QStringLiteral("Milk"),
                            .kind = ModifierGroupKind(0),
                            .required = required,
                            .minPicks = minPicks});
}

// Makes one line per round, numbered from 1, so bill("t5", 2) has rounds 1 and 2 and the header
// counts the next as round 3. The total stays 900 however many lines there are; only the rounds
// matter to these tests. The id is fixed to tk-1, which a cart has to name to be on this ticket.
TicketView bill(std::optional<QString> table, int rounds, std::optional<QString> guest = std::nullopt,
                std::optional<qint32> covers = std::nullopt) {
  QList<TicketLineView> lines;
  for (int r = 1; r <= rounds; ++r) {
    lines << TicketLineView({.id = QStringLiteral("l%1").arg(r),
                             .name = QStringLiteral("Tea"),
                             .qty = 1,
                             .totalMinor = 900,
                             .round = r});
  }
  return TicketView({.id = TicketId(QStringLiteral("tk-1")),
                     .ref = QStringLiteral("B4"),
                     .tableId = test::tableOf(table),
                     .status = QStringLiteral("open"),
                     .guestName = std::move(guest),
                     .covers = covers,
                     .totalMinor = 900,
                     .openedAt = QStringLiteral("2026-12-14T10:00:00Z"),
                     .lines = lines});
}

// `expected` holds the round label first, nullopt where the sale has no rounds, and the title
// second.
struct HeaderRow {
  const char* name;
  bool waiter;
  std::optional<QString> table;
  std::optional<TicketView> ticket;
  QString cartName;
  bool wide;
  bool dineIn;
  OrderHeader expected;
};

class OrderHeaderFor : public ::testing::TestWithParam<HeaderRow> {};

TEST_P(OrderHeaderFor, TitlesAndRounds) {
  const HeaderRow& row = GetParam();
  test::FakeKavroBridge core;
  // Texts come back as their keys, so the expected headers name keys and do not depend on a
  // language.
  core.onTr = [](const QString& key) { return key; };
  OrderState order;
  order.isWaiter = row.waiter;
  FloorState floor;
  // Only T4 is given a count, 3, which is why its title carries the guests part and T5's does not.
  floor.floorLayout = FloorLayoutView({}, {test::floorTable(QStringLiteral("t4"), QStringLiteral("T4"), 3),
                                           test::floorTable(QStringLiteral("t5"), QStringLiteral("T5"))});
  TicketsState tickets;
  // The ticket itself goes into the open tickets while the cart names it by id only, so a row with
  // a ticket needs both to match.
  if (row.ticket) tickets.openTickets = {*row.ticket};
  CartState cart;
  cart.place = test::placeOf(row.table);
  if (row.ticket) cart.activeTicketId = row.ticket->id();
  cart.meta = CartMeta({.name = row.cartName});
  EXPECT_EQ(orderHeaderFor(core, order, tickets, floor, cart, row.wide, row.dineIn), row.expected);
}

// The rows vary one thing at a time. A counter sale without a ticket has no round and the same
// title on phone and tablet. A cart named "12:30" looks like a time and is left out of the title,
// while "Omar" is kept. A table without a ticket starts at round 1; with one, the header shows the
// ticket's last round plus one, so 2 rounds give 3. A counter ticket goes by its guest's name.
INSTANTIATE_TEST_SUITE_P(
    Headers, OrderHeaderFor,
    ::testing::Values(
        // The tablet's header says what the sale is too: no blank band.
        HeaderRow{"counterWideDineIn", false, std::nullopt, std::nullopt, QString(), true, true,
                  {std::nullopt, QStringLiteral("charge.dine_in")}},
        HeaderRow{"counterWideTakeaway", false, std::nullopt, std::nullopt, QString(), true, false,
                  {std::nullopt, QStringLiteral("sell.takeaway")}},
        HeaderRow{"counterPhoneTakeaway", false, std::nullopt, std::nullopt, QString(), false, false,
                  {std::nullopt, QStringLiteral("sell.takeaway")}},
        HeaderRow{"counterPhoneDineIn", false, std::nullopt, std::nullopt, QString(), false, true,
                  {std::nullopt, QStringLiteral("charge.dine_in")}},
        HeaderRow{"waiterNamedCart", true, std::nullopt, std::nullopt, QStringLiteral("Omar"), true, false,
                  {std::nullopt, QStringLiteral("bills.new_bill · Omar")}},
        HeaderRow{"waiterTimeLikeCart", true, std::nullopt, std::nullopt, QStringLiteral("12:30"), true, false,
                  {std::nullopt, QStringLiteral("bills.new_bill")}},
        HeaderRow{"tableWithGuests", true, QStringLiteral("t4"), std::nullopt, QString(), true, true,
                  {QStringLiteral("tables.round 1"),
                   bidi::joinIsolated({QStringLiteral("T4"), QStringLiteral("tables.guests")}, QStringLiteral(" · "))}},
        HeaderRow{"tableWithoutGuests", true, QStringLiteral("t5"), std::nullopt, QString(), true, true,
                  {QStringLiteral("tables.round 1"), QStringLiteral("T5")}},
        HeaderRow{"tableTicketWithTwoRounds", true, QStringLiteral("t5"), bill(QStringLiteral("t5"), 2), QString(), true,
                  true, {QStringLiteral("tables.round 3"), QStringLiteral("T5")}},
        HeaderRow{"counterTicketByGuest", false, std::nullopt, bill(std::nullopt, 1, QStringLiteral("Lina")), QString(),
                  true, false, {QStringLiteral("tables.round 2"), QStringLiteral("Lina")}}),
    [](const auto& info) { return std::string(info.param.name); });

// The third argument is the charge hold. It wins over the setting, so a change of setting during a
// charge cannot swap the layout under the open charge sheet.
TEST(SellScreenLayout, FastOnlyOnATabletWithTheSettingOrWhileAChargeHoldsIt) {
  EXPECT_EQ(sellScreenLayout(true, SellLayout::fast, false), SellScreenLayout::fast);
  EXPECT_EQ(sellScreenLayout(true, SellLayout::standard, false), SellScreenLayout::tablet);
  EXPECT_EQ(sellScreenLayout(false, SellLayout::fast, false), SellScreenLayout::phone) << "phones never";
  EXPECT_EQ(sellScreenLayout(true, SellLayout::standard, true), SellScreenLayout::fast) << "held by a charge";
}

// Starts from the one state that shows the button and then changes a single condition for each
// refusal, so a failing line names the rule that broke. The last argument is true for a phone.
TEST(ParkedButton, OnlyATellersCounterCartOnAPhoneWithParkedOrders) {
  OrderState order;
  const TicketsState none;
  DraftsState parked;
  parked.drafts = {test::draft(QStringLiteral("d1"))};
  CartState counter;
  EXPECT_TRUE(showsParkedButton(order, none, parked, counter, true));
  EXPECT_FALSE(showsParkedButton(order, none, parked, counter, false)) << "tablet";
  CartState table;
  table.place = TableId(QStringLiteral("t1"));
  EXPECT_FALSE(showsParkedButton(order, none, parked, table, true));
  OrderState waiter = order;
  waiter.isWaiter = true;
  EXPECT_FALSE(showsParkedButton(waiter, none, parked, counter, true));
  EXPECT_FALSE(showsParkedButton(order, none, DraftsState(), counter, true));
  // The parked draft is still passed here, so the refusal comes from the cart's open ticket and
  // not from a lack of drafts.
  TicketsState withTicket;
  withTicket.openTickets = {bill(std::nullopt, 1)};
  CartState ticketed;
  ticketed.activeTicketId = TicketId(QStringLiteral("tk-1"));
  EXPECT_FALSE(showsParkedButton(order, withTicket, parked, ticketed, true));
}

// The sell tab on a tablet over the scripted core, the teller's till open.
struct ScreenScene : test::SellScene {
  // Item ids added by the plain call, in order. Adds that carry milk or addons go to `configured`
  // and combos to `combos`, so a test can tell which way a tap went.
  QStringList adds;
  QList<std::pair<QString, QList<AddonSelection>>> configured;
  // Counts every read of option groups, whether for the tap's own question or for the sheet that
  // opens after it. Tests compare against the count taken once the screen is up.
  int groupReads = 0;
  QList<ModifierGroupView> groups;
  std::optional<KavroError> groupsFail;
  // While this is empty the core offers no ready draft, and a tap on a combo has to open the combo
  // sheet.
  std::optional<ComboDraft> oneTap;
  QStringList combos;
  // Runs after the id is recorded but before the line enters the cart.
  std::function<void()> onAdd;

  explicit ScreenScene(QSize size = test::kTablet.size) : SellScene(test::kLooks[0], size) {
    core.onOwnOpenTill = [] {
      return std::optional(TillView({.tillId = QStringLiteral("till-1"),
                                     .tellerName = QStringLiteral("Sara"),
                                     .openedAt = QStringLiteral("2026-12-14T08:00:00Z"),
                                     .status = QStringLiteral("open"),
                                     .open = true}));
    };
    // The handler changes the same map that the scene's cart reads use, so a later reload agrees
    // with the list returned here. Each new line costs 1400, whatever the item.
    core.onCartAdd = [this](const std::optional<CartId>& idSent, const QString& itemId, const QString&, qint64) {
      const std::optional<QString> id = test::wireOf(idSent);
      adds << itemId;
      if (onAdd) onAdd();
      carts[id] << sellLine(itemId, itemId);
      return carts.value(id);
    };
    core.onCartAddConfigured = [this](const std::optional<CartId>& idSent, const QString& itemId,
                                      const std::optional<QString>&, const QList<AddonSelection>& addons,
                                      const QStringList&, qint64, const std::optional<QString>&) {
      const std::optional<QString> id = test::wireOf(idSent);
      configured << std::pair(itemId, addons);
      carts[id] << sellLine(itemId, itemId);
      return carts.value(id);
    };
    core.onListItemModifierGroups = [this](const QString&) {
      // Counted before the failure is thrown, so a failed read shows up in the count as well.
      ++groupReads;
      if (groupsFail) throw *groupsFail;
      return groups;
    };
    core.onComboOneTapDraft = [this](const QString&) { return oneTap; };
    core.onCartAddCombo = [this](const std::optional<CartId>& idSent, const QString& comboId, const auto&, qint64,
                                 const auto&) {
      const std::optional<QString> id = test::wireOf(idSent);
      combos << comboId;
      carts[id] << sellLine(comboId, comboId);
      return carts.value(id);
    };
  }
  // The layout setting goes in before the screen is built, so the screen starts in the wanted
  // layout. show() settles once by itself and the call after it settles again, which moves the
  // clock 1300 ms in all.
  OrderScreen* showScreen(bool fast = false) {
    if (fast) container.notifier(sellLayoutProvider).set(SellLayout::fast);
    container.notifier(shellProvider).refresh();
    auto* screen = show(new TakeawaySellScreen(false));
    settle();
    return screen;
  }
  std::optional<ToastData> toast() { return container.read(appToastProvider); }
};

// The held group read keeps the first tap running. Taps at 1000 ms and 1600 ms fall on either side
// of the 1500 ms limit: the first is dropped without a word, the second is answered with the
// toast. Both are dropped for good, neither is queued.
TEST(SellScreen, ASecondTapWhileOneRunsIsDroppedThenToldOnceTheTapIsSlow) {
  ScreenScene scene;
  scene.core.holding << QStringLiteral("listItemModifierGroups");
  OrderScreen* screen = scene.showScreen();
  scene.onAdd = nullptr;
  screen->onTileTap(item(QStringLiteral("latte")), QPointF(10, 10));
  EXPECT_TRUE(screen->isBusy());
  scene.clock.advance(Millis{1000});
  screen->onTileTap(item(QStringLiteral("tea")), QPointF(10, 10));
  EXPECT_FALSE(scene.toast()) << "dropped silently within 1500 ms";
  scene.clock.advance(Millis{600});
  screen->onTileTap(item(QStringLiteral("tea")), QPointF(10, 10));
  ASSERT_TRUE(scene.toast());
  EXPECT_EQ(scene.toast()->message, QStringLiteral("Still working on the last tap…"));
  EXPECT_EQ(scene.toast()->icon, QStringLiteral("clock"));
  // The held read now answers with no groups, so the latte needs no sheet and the first tap ends
  // in a plain add.
  scene.core.release();
  scene.settle();
  EXPECT_FALSE(screen->isBusy());
  EXPECT_EQ(scene.adds, QStringList{QStringLiteral("latte")}) << "the dropped taps added nothing";
}

// Two ways to add without a sheet: an item with nothing set goes through the plain call, one with
// a default milk through the configured call, with the milk sent as an addon of quantity 1.
TEST(SellScreen, AQuickAddUsesTheDefaultMilkAndBaseSizeOrAddsThePlainItem) {
  ScreenScene scene;
  OrderScreen* screen = scene.showScreen();
  screen->onTileTap(item(QStringLiteral("tea")), QPointF(10, 10));
  scene.settle();
  EXPECT_EQ(scene.adds, QStringList{QStringLiteral("tea")});
  // A single active size leaves nothing to pick, so it does not open the sheet the way two sizes
  // do in the next test.
  screen->onTileTap(item(QStringLiteral("latte"), QStringLiteral("item"), QStringLiteral("oat"),
                         {ItemSizeView(QStringLiteral("m"), QStringLiteral("Medium"), 1600, true)}),
                    QPointF(10, 10));
  scene.settle();
  ASSERT_EQ(scene.configured.size(), 1);
  EXPECT_EQ(scene.configured[0].first, QStringLiteral("latte"));
  EXPECT_EQ(scene.configured[0].second, QList<AddonSelection>{AddonSelection(QStringLiteral("oat"), 1)});
}

// Counts group reads to see when the answer is asked again. The first latte costs 2 (the question
// and the sheet), the second 1 (the sheet only), which makes 3. The item with two sizes adds 1,
// making 4. After the catalog tick the latte costs 2 again, making 6.
TEST(SellScreen, TheNeedsSheetAnswerIsRememberedUntilTheMenuOrCatalogMoves) {
  ScreenScene scene;
  OrderScreen* screen = scene.showScreen();
  const int base = scene.groupReads;
  // Required with no minimum: the flag alone must be enough to send the tap to the sheet.
  scene.groups = {group(true, 0)};
  // Each tap that needs it opens the item sheet, which reads the groups for itself; it is closed again.
  const auto tapAndClose = [&](const MenuItemView& tapped) {
    // A failed ASSERT inside a lambda leaves only the lambda, so if the sheet is missing the lines
    // after the call still run and may fail too.
    screen->onTileTap(tapped, QPointF(10, 10));
    scene.settle();
    QWidget* sheet = scene.page.findChild<QWidget*>(QStringLiteral("item-detail-sheet"));
    ASSERT_NE(sheet, nullptr);
    KavroSheet::close(sheet);
    scene.settle();
  };
  tapAndClose(item(QStringLiteral("latte")));
  tapAndClose(item(QStringLiteral("latte")));
  EXPECT_EQ(scene.groupReads - base, 3) << "the answer asked once, the sheet's groups read twice";
  EXPECT_TRUE(scene.adds.isEmpty()) << "a tap that needs the sheet adds nothing by itself";
  EXPECT_TRUE(screen->needsSheetAnswers().value(QStringLiteral("latte")));

  tapAndClose(item(QStringLiteral("sized"), QStringLiteral("item"), std::nullopt,
                  {ItemSizeView(QStringLiteral("s"), QStringLiteral("S"), 1, true),
                   ItemSizeView(QStringLiteral("l"), QStringLiteral("L"), 2, true)}));
  EXPECT_EQ(scene.groupReads - base, 4) << "a size to pick needs no core call; the sheet reads its groups";

  scene.container.notifier(catalogTickProvider).bump();
  scene.settle();
  EXPECT_TRUE(screen->needsSheetAnswers().isEmpty()) << "forgotten on the catalog tick";
  tapAndClose(item(QStringLiteral("latte")));
  EXPECT_EQ(scene.groupReads - base, 6);

  // The tap just before has put the latte's answer back, so the map found empty below was cleared
  // by this reload and not by the earlier tick.
  scene.core.items = {test::menuItem(QStringLiteral("latte")), test::menuItem(QStringLiteral("scone"))};
  launch(scene.container.notifier(catalogProvider).loadCatalog());
  scene.settle();
  EXPECT_TRUE(screen->needsSheetAnswers().isEmpty()) << "forgotten when the menu items change";
}

// Each layout gets a scene of its own, because the setting has to be in place before the screen is
// built. The sheet's content is the same class in both; only where it stands differs.
TEST(SellScreen, TheItemSheetIsAPanelPageInTheFastLayoutAndABottomSheetElsewhere) {
  for (const bool fast : {false, true}) {
    ScreenScene scene;
    scene.groups = {group(true, 0)};
    OrderScreen* screen = scene.showScreen(fast);
    screen->onTileTap(item(QStringLiteral("latte")), QPointF(10, 10));
    scene.settle();
    auto* sheet = dynamic_cast<ItemDetailSheet*>(scene.page.findChild<QWidget*>(QStringLiteral("item-detail-sheet")));
    ASSERT_NE(sheet, nullptr) << fast;
    EXPECT_EQ(sheet->inPanelPage(), fast);
    KavroSheet::close(sheet);
    scene.settle();
  }
}

// A failure must not be stored as an answer. If it were, the second tap would not read the groups
// again and the count would stay at 1 instead of 2.
TEST(SellScreen, AFailedGroupReadAddsNothingAndIsAskedAgain) {
  ScreenScene scene;
  OrderScreen* screen = scene.showScreen();
  const int base = scene.groupReads;
  scene.groupsFail = KavroError::offline(QStringLiteral("down"));
  screen->onTileTap(item(QStringLiteral("latte")), QPointF(10, 10));
  scene.settle();
  EXPECT_TRUE(scene.adds.isEmpty());
  // With the error gone the read gives an empty list, so the second tap adds the item directly.
  scene.groupsFail.reset();
  screen->onTileTap(item(QStringLiteral("latte")), QPointF(10, 10));
  scene.settle();
  EXPECT_EQ(scene.groupReads - base, 2);
  EXPECT_EQ(scene.adds, QStringList{QStringLiteral("latte")});
}

// The same tile is tapped twice and only the core's one-tap draft changes in between: first none,
// so the sheet opens and nothing is added, then a draft, so the combo goes straight into the cart.
TEST(SellScreen, AComboWithAOneTapDraftIsAddedAndFliesAndOneWithoutOpensTheComboSheet) {
  ScreenScene scene;
  OrderScreen* screen = scene.showScreen();
  // A slot that needs exactly one pick, so the combo cannot count as complete while the picks are
  // empty.
  const ComboSlotDetail drink({.id = QStringLiteral("s1"),
                               .name = QStringLiteral("Drink"),
                               .minPicks = 1,
                               .maxPicks = 1,
                               .hint = QStringLiteral("Choose 1"),
                               .choices = {ComboChoiceDetail({.itemId = QStringLiteral("tea"),
                                                              .name = QStringLiteral("Tea"),
                                                              .auxFlag = true,
                                                              .available = true})}});
  scene.core.onComboDetail = [&](const QString& id) {
    return std::optional(ComboDetail(
        {.id = id, .name = QStringLiteral("Meal"), .priceMinor = 1500, .available = true, .slots_ = {drink}}));
  };
  // The sheet asks the core for a starting draft and gets none; it then has to open on an empty
  // one rather than fail.
  scene.core.onComboNewDraft = [](const QString&) { return std::optional<ComboDraft>(); };
  scene.core.onComboQuote = [](const auto&, const QString&, const auto&, qint64 qty) {
    return ComboQuoteView({.eachMinor = 1500, .totalMinor = 1500 * qty, .ok = true});
  };
  screen->onTileTap(item(QStringLiteral("meal"), QStringLiteral("combo")), QPointF(200, 200));
  scene.settle();
  EXPECT_TRUE(scene.combos.isEmpty());
  auto* sheet = dynamic_cast<ComboSheet*>(scene.page.findChild<QWidget*>(QStringLiteral("combo-sheet")));
  ASSERT_NE(sheet, nullptr) << "a combo without a one-tap draft opens the sheet";
  EXPECT_TRUE(sheet->picks().isEmpty()) << "an empty draft when the core gives none";
  KavroSheet::close(sheet);
  // Longer than the usual settle, so the first sheet is gone before the same tile is tapped again.
  scene.settle(Millis{1500});
  scene.oneTap = ComboDraft({.comboId = QStringLiteral("meal"), .qty = 1});
  screen->onTileTap(item(QStringLiteral("meal"), QStringLiteral("combo")), QPointF(200, 200));
  // The flight takes time as well, and the pulse is counted only when it lands on the cart.
  scene.settle(Millis{1500});
  EXPECT_EQ(scene.combos, QStringList{QStringLiteral("meal")});
  EXPECT_EQ(screen->anchors()->pulse(), 1) << "the flight landed on the cart";
}

// Two kinds of failure take two ways. A KavroError is an answer the core may give, so the seller
// is told and no report is made. Another exception is unexpected, so the seller gets a plain
// message with the item's name and exactly one report goes out.
TEST(SellScreen, FailuresOfATapAreSaidAndOnlyUnexpectedOnesReportedScrubbed) {
  ScreenScene scene;
  OrderScreen* screen = scene.showScreen();
  // Must be in place before the taps that fail, or their reports would not be collected here.
  test::ReportCapture reports;
  scene.core.onCartAdd = [](const auto&, const QString&, const QString&, qint64) -> QList<CartLineView> {
    throw KavroError::validation(QStringLiteral("item"), QStringLiteral("cart is empty"));
  };
  screen->onTileTap(item(QStringLiteral("tea")), QPointF(10, 10));
  scene.settle();
  ASSERT_TRUE(scene.toast());
  EXPECT_EQ(scene.toast()->tone, ChipTone::danger);
  EXPECT_TRUE(reports.reports.empty()) << "a core error is said, not reported";

  scene.core.onCartAdd = [](const auto&, const QString&, const QString&, qint64) -> QList<CartLineView> {
    // The text carries a phone number on purpose: the report must keep the context but not the
    // number, and the toast must show none of this text.
    throw std::runtime_error("bad state for customer phone +966 55 123 4567");
  };
  screen->onTileTap(item(QStringLiteral("tea")), QPointF(10, 10));
  scene.settle();
  ASSERT_TRUE(scene.toast());
  EXPECT_EQ(scene.toast()->message, QStringLiteral("Could not add tea"));
  ASSERT_EQ(reports.reports.size(), 1u);
  // rfind with position 0 can match only at the start, so a result of 0 means that the report
  // begins with the library and the context.
  EXPECT_EQ(reports.reports[0].rfind("feature_order: while answering a tap on the Sell screen: ", 0), 0u);
  EXPECT_EQ(reports.reports[0].find("123 4567"), std::string::npos) << "the phone number is scrubbed";
  // An exception must still end the tap; a busy flag left set would block all further taps on the
  // screen.
  EXPECT_FALSE(screen->isBusy());
}

// Follows one charge from opening to closing without an outcome. The hold and the lock over the
// cart come on together and go off together, and the cart is read again afterwards because it may
// have changed while the sheet was open.
TEST(SellScreen, TheFastLayoutHoldsAndLocksTheCartWhileTheChargeIsOpenAndAClosedChargeReloads) {
  ScreenScene scene;
  // The cart is filled before the screen is built, so there is a line to charge from the start.
  scene.carts[std::nullopt] = {sellLine(QStringLiteral("a"))};
  int completed = 0;
  scene.core.onCompleteDraft = [&](const QString&, const std::optional<QString>&) { ++completed; };
  OrderScreen* screen = scene.showScreen(true);
  EXPECT_EQ(screen->currentLayout(), SellScreenLayout::fast);
  screen->terminal();
  scene.settle();
  EXPECT_TRUE(screen->chargeHold());
  QWidget* locked = screen->findChild<QWidget*>(QStringLiteral("cart-locked"));
  ASSERT_TRUE(locked);
  EXPECT_TRUE(locked->isVisible());
  QWidget* sheet = scene.page.findChild<QWidget*>(QStringLiteral("charge-sheet"));
  ASSERT_TRUE(sheet) << "the charge opened";
  // Changed in the core's data only, without telling the screen, so the second line can appear in
  // the state only if the closed charge led to a new read.
  scene.carts[std::nullopt] = {sellLine(QStringLiteral("a")), sellLine(QStringLiteral("b"))};
  KavroSheet::close(sheet);
  scene.settle(Millis{1000});
  EXPECT_FALSE(screen->chargeHold());
  // The same widget as before is looked at, so the lock is hidden when the charge ends and not
  // destroyed.
  EXPECT_FALSE(locked->isVisible());
  EXPECT_EQ(scene.container.read(cartProvider(CartPlace::counter())).lines.size(), 2) << "closed without a charge: read again";
  EXPECT_EQ(completed, 0) << "and not settled";
  EXPECT_FALSE(screen->isBusy());
}

// Fires one round at the counter and one at a table, each with its page pushed over the home page.
// The counter page stays and the table page closes, so the number of routes is 2 after both.
TEST(SellScreen, AFiredRoundClosesAPushedPageOnly) {
  ScreenScene scene;
  scene.carts[QStringLiteral("t1")] = {sellLine(QStringLiteral("a"))};
  scene.carts[std::nullopt] = {sellLine(QStringLiteral("b"))};
  QStringList fired;
  scene.core.onFireTicket = [&](const auto& table, const auto&, const auto&, const auto&, const auto&, const auto&) {
    // A round without a table is written as "counter", which gives the order checked at the end:
    // counter first, then t1.
    fired << (table ? table->wire() : QStringLiteral("counter"));
    return TicketFiredView(TicketId(QStringLiteral("tk-1")), std::nullopt, false);
  };
  scene.core.onDeviceConfig = [] {  // no printer: the round's chits go nowhere
    return DeviceConfigView({.branchId = QStringLiteral("br-1"),
                             .branchName = QStringLiteral("Olaya"),
                             .printerTransport = QStringLiteral("lan"),
                             .receiptStub = true});
  };
  scene.showScreen();
  auto* counter = new TakeawaySellScreen(false);
  scene.root->pushRoute(std::make_unique<PageRoute>([counter] { return counter; }, Route::Settings{"counter"}));
  scene.settle();
  // Fired through the cart's notifier and not through a button, so the page learns of it only by
  // the state it watches.
  launch(scene.container.notifier(cartProvider(CartPlace::counter())).fireOrAddRound());
  scene.settle();
  // Proves that the round really went out; without this, a page that stays open could just mean
  // that nothing was fired.
  EXPECT_EQ(scene.container.read(cartProvider(CartPlace::counter())).firedSeq, 1);
  EXPECT_EQ(scene.root->routes().size(), 2) << "a page that was not pushed for a bill stays";
  // Pushed as the third route, so falling back to 2 means that this page closed and the counter
  // page beneath it did not.
  auto* table = new TableOrderScreen(TableId(QStringLiteral("t1")));
  scene.root->pushRoute(std::make_unique<PageRoute>([table] { return table; }, Route::Settings{"table"}));
  scene.settle();
  table->terminal();
  scene.settle(Millis{1500});
  EXPECT_EQ(fired, QStringList({"counter", "t1"}));
  EXPECT_EQ(scene.root->routes().size(), 2) << "the table page closed after its round";
}

// The tap is left waiting on the held read, the screen is deleted, and only then is the answer let
// go. The rest of the tap must notice that its screen is gone; an add here would mean that it ran
// on without one.
TEST(SellScreen, AnAnswerAfterTheScreenWentOpensAndFliesNothing) {
  ScreenScene scene;
  scene.core.holding << QStringLiteral("listItemModifierGroups");
  // A QPointer turns null once the widget is deleted, so the test keeps no dangling pointer to the
  // screen.
  QPointer<OrderScreen> screen = scene.showScreen();
  screen->onTileTap(item(QStringLiteral("latte")), QPointF(10, 10));
  scene.settle();
  delete screen.data();
  scene.core.release();
  scene.settle();
  EXPECT_TRUE(scene.adds.isEmpty());
}

// A sell screen whose till-sync status the test sets; without one the read fails.
struct SyncedScreen {
  // The status handler is set before the screen is shown, so even the first read meets it. As no
  // status is given yet, that read fails and the strip starts hidden.
  explicit SyncedScreen(QSize size = test::kTablet.size) : scene(size) {
    scene.core.onSyncOnTillOpenStatus = [this] {
      if (!status) throw KavroError::internal(QStringLiteral("no status"));
      return *status;
    };
    screen = scene.showScreen();
    // Found by its object name and possibly null, so the tests assert on it before use.
    strip = screen->findChild<TillSyncStrip*>(QStringLiteral("till.sync_strip"));
  }
  // Stores the status first and then has the provider read it, since the handler returns whatever
  // is stored at that moment. Passing nullopt makes the read fail again.
  void read(std::optional<TillOpenSyncView> next) {
    status = std::move(next);
    scene.container.notifier(tillSyncProvider).read();
    scene.settle();
  }
  ScreenScene scene;
  std::optional<TillOpenSyncView> status;
  OrderScreen* screen = nullptr;
  TillSyncStrip* strip = nullptr;
};

// The header's sync strip keeps to its own rule; opening and closing the search does not bring back a
// strip that has nothing to say (it showed a spinner and a tick without text).
TEST(SellScreen, TheSyncStripShowsOnlyWhileTheTillSyncHasSomethingToSay) {
  // Goes through the strip's states in turn: no status, a sync finished long ago, and one still
  // running. The first two must stay hidden after the search has been opened and closed, and the
  // third must come back when the search closes.
  SyncedScreen synced;
  ScreenScene& scene = synced.scene;
  OrderScreen* screen = synced.screen;
  TillSyncStrip* strip = synced.strip;
  ASSERT_TRUE(strip);
  auto* toggle = screen->findChild<QWidget*>(QStringLiteral("sell-search-toggle"));
  ASSERT_TRUE(toggle);
  const auto searchOpenAndClosed = [&] {
    // One click opens the search and the next closes it, so the screen ends as it began and a
    // strip left visible would be wrong.
    for (int i = 0; i < 2; ++i) {
      QTest::mouseClick(toggle, Qt::LeftButton);
      scene.settle();
    }
  };
  EXPECT_FALSE(strip->isVisible()) << "no status read";
  searchOpenAndClosed();
  EXPECT_FALSE(strip->isVisible());

  // Finished at 08:01 against the scene's noon, so the news is some four hours old and no longer
  // worth a line.
  synced.read(TillOpenSyncView({.phase = QStringLiteral("done"),
                                .tillId = QStringLiteral("till-1"),
                                .startedAt = QStringLiteral("2026-12-14T08:00:00Z"),
                                .finishedAt = QStringLiteral("2026-12-14T08:01:00Z")}));
  searchOpenAndClosed();
  EXPECT_FALSE(strip->isVisible()) << "done hours ago";

  // No finish time and 2 items pending: a running sync has something to say for as long as it
  // lasts.
  synced.read(TillOpenSyncView({.phase = QStringLiteral("running"),
                                .tillId = QStringLiteral("till-1"),
                                .startedAt = QStringLiteral("2026-12-14T11:59:00Z"),
                                .pendingCount = 2}));
  EXPECT_TRUE(strip->isVisible());
  EXPECT_EQ(strip->text(), QStringLiteral("Syncing the till with the server…"));
  QTest::mouseClick(toggle, Qt::LeftButton);
  scene.settle();
  EXPECT_FALSE(strip->isVisible()) << "the search takes its place";
  QTest::mouseClick(toggle, Qt::LeftButton);
  scene.settle();
  EXPECT_TRUE(strip->isVisible());
}

// The line comes after the page has shown: the chips and the tiles stay where a person saw them, on a
// phone and beside the cart.
TEST(SellScreen, TheSyncLineMovesNothingAPersonIsAboutToTap) {
  // The narrow size gives the phone layout and the wide one the cart beside the menu; the line has
  // to find room in both without pushing anything.
  for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
    SyncedScreen synced(size);
    OrderScreen* screen = synced.screen;
    TillSyncStrip* strip = synced.strip;
    ASSERT_TRUE(strip);
    ASSERT_FALSE(strip->isVisible());
    // Positions are mapped to the screen's own coordinates, so a shift in any parent between the
    // widget and the screen shows up as well.
    const auto placeOf = [screen](const QWidget* w) { return QRect(w->mapTo(screen, QPoint(0, 0)), w->size()); };
    const QWidget* all = screen->findChild<QWidget*>(QStringLiteral("category-chip-all"));
    ASSERT_TRUE(all) << size.width();
    // Taken while the strip is hidden, so the comparison below covers the very moment the line
    // appears.
    const QRect chipBefore = placeOf(all);
    const QRect gridBefore = placeOf(screen->menu());

    // Finished half a minute before the scene's noon, recent enough for the line to be shown,
    // unlike the 08:01 one in the test before.
    synced.read(TillOpenSyncView({.phase = QStringLiteral("done"),
                                  .tillId = QStringLiteral("till-1"),
                                  .startedAt = QStringLiteral("2026-12-14T11:59:00Z"),
                                  .finishedAt = QStringLiteral("2026-12-14T11:59:30Z")}));
    ASSERT_TRUE(strip->isVisible()) << size.width();
    EXPECT_EQ(strip->text(), QStringLiteral("Till synced with the server"));
    EXPECT_EQ(placeOf(all), chipBefore) << size.width();
    EXPECT_EQ(placeOf(screen->menu()), gridBefore) << size.width();
    EXPECT_FALSE(placeOf(strip).intersects(placeOf(screen->menu()))) << "the line covers no tile either";
  }
}

// Opening the search beside the cart leaves the cart column and its tabs where the finger left them;
// on a phone the field comes under the header.
TEST(SellScreen, OpeningTheSearchBesideTheCartMovesNothingInTheCart) {
  // Both sizes are wide enough for the cart column; the assertion on cart() stops the test if one
  // of them has none.
  for (const QSize size : {QSize(1280, 800), QSize(1180, 820)}) {
    SyncedScreen synced(size);
    OrderScreen* screen = synced.screen;
    const auto placeOf = [screen](const QWidget* w) { return QRect(w->mapTo(screen, QPoint(0, 0)), w->size()); };
    ASSERT_TRUE(screen->cart()) << size.width();
    // Measured before the click, so a field that took its width or height from the cart column
    // would change this rectangle.
    const QRect cartBefore = placeOf(screen->cart());
    auto* toggle = screen->findChild<QWidget*>(QStringLiteral("sell-search-toggle"));
    ASSERT_TRUE(toggle);
    QTest::mouseClick(toggle, Qt::LeftButton);
    synced.scene.settle();
    auto* field = screen->findChild<QWidget*>(QStringLiteral("sell-search"));
    // Checked for being visible as well as found, since a hidden field would leave the cart in
    // place and prove nothing.
    ASSERT_TRUE(field && field->isVisible()) << size.width();
    EXPECT_EQ(placeOf(screen->cart()), cartBefore) << size.width();
    EXPECT_FALSE(placeOf(field).intersects(placeOf(screen->cart()))) << "the field stands over the menu";
  }
}

}  // namespace
}  // namespace kavro
