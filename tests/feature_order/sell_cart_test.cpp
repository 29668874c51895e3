// The cart column and the phone bar: the one decision between firing and charging, the density and
// footer rules, the sheet's title, the staff marks dropped after a rebuild, the clear confirmation,
// the bar leaving with the last item, and the rows kept by key across every change.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "app_core/shell_state.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/theme.h"
#include "design_system/states.h"
#include "design_system/sheet_route.h"
#include "feature_order/sell_cart.h"
#include "feature_order/sell_cart_lines.h"
#include "feature_order/sell_scene.h"
#include "order_hub/tickets_state.h"
#include "test_support/wire_of.h"

namespace kavro {
namespace {

using test::sellLine;

// Builds a cart from its place and totals alone, with no lines. Subtotal and total are the same
// figure, so no discount or tax enters the sums. The default of 2800 is the amount SellCtaFor
// expects back when the cart charges, so change both together.
CartState cartOf(std::optional<QString> tableId, qint64 items, qint64 total = 2800) {
  CartState cart;
  cart.place = test::placeOf(tableId);
  cart.totals = CartTotals({.itemCount = items, .subtotalMinor = total, .totalMinor = total});
  return cart;
}

// The id is fixed at tk-1 because SellCtaFor links a cart to this ticket by setting the same id as
// its active ticket. A ticket can have a table, a guest, both or neither, and the title rows rely
// on that.
TicketView openTicket(std::optional<QString> tableId, QList<TicketLineView> lines = {},
                      std::optional<QString> guest = std::nullopt) {
  return TicketView({.id = TicketId(QStringLiteral("tk-1")),
                     .ref = QStringLiteral("B12"),
                     .tableId = test::tableOf(tableId),
                     .status = QStringLiteral("open"),
                     .guestName = std::move(guest),
                     .totalMinor = 5000,
                     .openedAt = QStringLiteral("2026-12-14T10:00:00Z"),
                     .lines = std::move(lines)});
}

// The id doubles as the name, as the title tests depend only on the round number.
TicketLineView billLine(const QString& id, qint32 round) {
  return TicketLineView({.id = id,
                         .name = id,
                         .qty = 1,
                         .totalMinor = 1000,
                         .round = round,
                         .firedAt = QStringLiteral("2026-12-14T10:00:00Z")});
}

// The fields down to items set up the case, and those from fire onwards are what the decision must
// return. Rows are filled by position, so a field added or moved here shifts the values in the
// whole table below.
struct CtaRow {
  const char* name;
  bool waiter;
  std::optional<QString> table;
  // Stands for two things at once: an open ticket in the tickets state and the cart's active
  // ticket id pointing to it.
  bool ticket;
  bool requireTable;
  bool tillOpen;
  qint64 items;
  bool fire;
  bool enabled;
  // Holds a translation key, not display text. It is empty for an enabled button and also for one
  // that is disabled merely because the cart has no items.
  std::optional<QString> reason;
  bool noShift;
};

class SellCtaFor : public ::testing::TestWithParam<CtaRow> {};

// Builds the three states by hand and calls sellCtaFor directly, so the decision is checked
// without any widget.
TEST_P(SellCtaFor, FiresOrChargesWithTheFirstBlockingReason) {
  const CtaRow& row = GetParam();
  test::FakeKavroBridge core;
  // Echoing the key back lets the expectations compare keys and stay independent of the wording of
  // any language.
  core.onTr = [](const QString& key) { return key; };
  OrderState order;
  order.isWaiter = row.waiter;
  order.requireTableForOrders = row.requireTable;
  CartState cart = cartOf(row.table, row.items);
  TicketsState tickets;
  if (row.ticket) {
    // The ticket is on no table, so a counter cart that fires in this case does so because of its
    // active ticket and not because of a table.
    tickets.openTickets = {openTicket(std::nullopt)};
    cart.activeTicketId = TicketId(QStringLiteral("tk-1"));
  }
  const SellCta cta = sellCtaFor(order, tickets, cart, core, row.tillOpen);
  EXPECT_EQ(cta.fire, row.fire);
  EXPECT_EQ(cta.label, row.fire ? QStringLiteral("sell.fire") : QStringLiteral("sell.charge"));
  EXPECT_EQ(cta.enabled, row.enabled);
  EXPECT_EQ(cta.reason, row.reason);
  EXPECT_EQ(cta.noShift, row.noShift);
  // Firing takes no money, so its amount is 0. Charging reports the cart total even when disabled:
  // the row with an open till and no items still expects 2800 with a count of 0.
  EXPECT_EQ(cta.amountMinor, row.fire ? 0 : 2800);
  EXPECT_EQ(cta.count, row.items);
}

// The rows pin the order of the rules. A waiter, a table or an active ticket leads to firing,
// which ignores both the till and the table requirement but still needs an item. Otherwise the
// cart charges, and a missing table blocks it even with the till open. A missing till blocks next
// and is the one case that sets noShift. An empty cart disables the button without a reason.
INSTANTIATE_TEST_SUITE_P(
    Carts, SellCtaFor,
    ::testing::Values(
        CtaRow{"waiterFiresWhateverTheRules", true, std::nullopt, false, true, false, 2, true, true, std::nullopt, false},
        CtaRow{"tableCartFires", false, QStringLiteral("t1"), false, true, false, 1, true, true, std::nullopt, false},
        CtaRow{"counterCartWithATicketFires", false, std::nullopt, true, false, true, 1, true, true, std::nullopt, false},
        CtaRow{"firingNeedsAnItem", true, std::nullopt, false, false, true, 0, true, false, std::nullopt, false},
        CtaRow{"tableRequiredEvenWithATill", false, std::nullopt, false, true, true, 2, false, false,
               QStringLiteral("sell.table_required"), false},
        CtaRow{"noTill", false, std::nullopt, false, false, false, 2, false, false, QStringLiteral("sell.no_shift"), true},
        CtaRow{"tillOpenWithItems", false, std::nullopt, false, false, true, 2, false, true, std::nullopt, false},
        CtaRow{"tillOpenNoItems", false, std::nullopt, false, false, true, 0, false, false, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Each threshold belongs to the wider form: 380 is still full and 320 is still short. The values
// just below are fractions, so rounding the width to a whole number first would turn 379.9 into
// 380 and fail.
TEST(CartDensity, AtAndJustBelowEachThreshold) {
  EXPECT_EQ(cartDensityFor(380), CartDensity::full);
  EXPECT_EQ(cartDensityFor(379.9), CartDensity::short_);
  EXPECT_EQ(cartDensityFor(320), CartDensity::short_);
  EXPECT_EQ(cartDensityFor(319.9), CartDensity::icons);
}

// The first flag turns on when the first argument is under 320 or the second is under 900; the
// second flag needs the latter to be under 640. So 340 with 640 gives only the first flag, and 340
// with 639 gives both.
TEST(CartFooter, CompactTightAndTheSingleScroll) {
  EXPECT_EQ(cartFooterFit(320, 900), (CartFooterFit{false, false}));
  EXPECT_EQ(cartFooterFit(319, 900), (CartFooterFit{true, false})) << "narrow";
  EXPECT_EQ(cartFooterFit(340, 899), (CartFooterFit{true, false})) << "a screen that is not roomy";
  EXPECT_EQ(cartFooterFit(340, 639), (CartFooterFit{true, true}));
  EXPECT_EQ(cartFooterFit(340, 640), (CartFooterFit{true, false}));
  // The limit is 560, exclusive, and it counts only when the second argument says there are lines.
  // Without them even 300 does not switch to the single scroll.
  EXPECT_TRUE(cartScrollsAsOne(559, true));
  EXPECT_FALSE(cartScrollsAsOne(560, true));
  EXPECT_FALSE(cartScrollsAsOne(300, false)) << "an empty cart keeps its empty state";
}

// Everything before expected is input. The table id places the cart and the ticket, while
// tableLabel is the text the title may show for it.
struct TitleRow {
  const char* name;
  bool waiter;
  std::optional<QString> table;
  std::optional<QString> tableLabel;
  // Zero would make a ticket with no lines, which differs from having no ticket at all.
  int rounds;  // -1: no ticket
  QString cartName;
  QString expected;
};

class SellCartTitle : public ::testing::TestWithParam<TitleRow> {};

// Calls sellCartTitle directly with echoed translation keys, so an expected title such as "T4 ·
// tables.round 3" mixes a real label with a key.
TEST_P(SellCartTitle, NamesTheBillAndItsNextRound) {
  const TitleRow& row = GetParam();
  test::FakeKavroBridge core;
  core.onTr = [](const QString& key) { return key; };
  OrderState order;
  order.isWaiter = row.waiter;
  CartState cart = cartOf(row.table, 1);
  cart.meta = CartMeta({.name = row.cartName});
  std::optional<TicketView> ticket;
  if (row.rounds >= 0) {
    QList<TicketLineView> lines;
    // Each round gets two lines, so counting lines cannot pass for counting rounds. Two rounds
    // make four lines, and the title must still announce round 3.
    for (int r = 1; r <= row.rounds; ++r) lines << billLine(QStringLiteral("l%1").arg(r), r) << billLine(QStringLiteral("m%1").arg(r), r);
    // Each ticket carries the guest Lina, including the one at a table. That is how the first row
    // shows that the table label wins over the guest name.
    ticket = openTicket(row.table, lines, QStringLiteral("Lina"));
  }
  EXPECT_EQ(sellCartTitle(core, order, cart, ticket, row.tableLabel), row.expected);
}

// A ticket or a table gives a name and the next round, starting at 1 when no ticket exists.
// Without either, a teller sees the plain order title even if the cart is named Omar. A waiter
// sees the new bill title with the cart's name, trimmed of its spaces, but a name that looks like
// a time, such as 9:45, is left out.
INSTANTIATE_TEST_SUITE_P(
    Titles, SellCartTitle,
    ::testing::Values(
        TitleRow{"ticketWithTwoRounds", true, QStringLiteral("t4"), QStringLiteral("T4"), 2, QString(),
                 QStringLiteral("T4 · tables.round 3")},
        TitleRow{"ticketNamedByItsGuest", false, std::nullopt, std::nullopt, 1, QString(),
                 QStringLiteral("Lina · tables.round 2")},
        TitleRow{"tableWithoutTicket", true, QStringLiteral("t4"), QStringLiteral("T4"), -1, QString(),
                 QStringLiteral("T4 · tables.round 1")},
        TitleRow{"teller", false, std::nullopt, std::nullopt, -1, QStringLiteral("Omar"), QStringLiteral("sell.order_title")},
        TitleRow{"waiterNamedCart", true, std::nullopt, std::nullopt, -1, QStringLiteral(" Omar "),
                 QStringLiteral("bills.new_bill · Omar")},
        TitleRow{"waiterTimeLikeCart", true, std::nullopt, std::nullopt, -1, QStringLiteral("9:45"),
                 QStringLiteral("bills.new_bill")}),
    [](const auto& info) { return std::string(info.param.name); });

// A counter cart on a tablet-sized window, the teller's till open.
struct CartScene : test::SellScene {
  int ctas = 0;
  QList<CartLineView> edited;
  // The lines are stored under the table id, with no id meaning the counter. A test that passes a
  // table here must pass the same one to showCart, or the cart opens on a different key.
  explicit CartScene(QList<CartLineView> lines = {sellLine(QStringLiteral("a")), sellLine(QStringLiteral("b"), QStringLiteral("Tea"))},
                     std::optional<QString> table = std::nullopt)
      : SellScene(test::kLooks[0], {420, 820}) {
    carts[table] = std::move(lines);
    // Gives the scene an open till by default. A test that needs another answer replaces this hook
    // before it calls showCart.
    core.onOwnOpenTill = [] {
      return std::optional(TillView({.tillId = QStringLiteral("till-1"),
                                     .tellerName = QStringLiteral("Sara"),
                                     .openedAt = QStringLiteral("2026-12-14T08:00:00Z"),
                                     .status = QStringLiteral("open"),
                                     .open = true}));
    };
  }
  // Refreshes the shell state before the cart is built, so hooks on the core should be in place by
  // the time this is called.
  SellCart* showCart(std::optional<QString> table = std::nullopt, std::function<void()> onClose = nullptr) {
    container.notifier(shellProvider).refresh();
    return show(new SellCart({.place = test::placeOf(table), .onCta = [this] { ++ctas; },
                              .onEditLine = [this](const CartLineView& line) { edited << line; },
                              .onClose = std::move(onClose)}));
  }
  // Searches the whole page by object name, so it also reaches menus and dialogs outside the cart.
  // It returns null when nothing matches, and it finds hidden buttons too, so visibility has to be
  // checked separately.
  KavroButton* button(const char* name) { return page.findChild<KavroButton*>(name); }
};

// Changes the stored lines behind the cart, reloads, and compares widget pointers before and
// after. Row keys are the line key with a "round-" prefix, and that key is what ties a line to its
// widget.
TEST(SellCart, RowsKeepTheirWidgetsAndTheSelectionAcrossUpdatesInsertionsRemovalsAndReorders) {
  CartScene scene;
  SellCart* cart = scene.showCart();
  // QPointer turns null once its widget is deleted, which lets the end of the test prove that a
  // row is really gone without touching freed memory.
  QPointer<QWidget> a = cart->lines()->childFor(QStringLiteral("round-a"));
  QPointer<QWidget> b = cart->lines()->childFor(QStringLiteral("round-b"));
  ASSERT_TRUE(a && b);
  // The selection is made through the provider by line key, not by clicking the row, so it should
  // follow line b wherever that line moves.
  scene.container.notifier(selectedCartLineProvider(CartPlace::counter())).toggle(QStringLiteral("b"));

  // One reload covers three changes: c is inserted at the front, a and b swap places, and b goes
  // from its former quantity to 3.
  scene.carts[std::nullopt] = {sellLine(QStringLiteral("c"), QStringLiteral("Cake")), sellLine(QStringLiteral("b"), QStringLiteral("Tea"), 3),
                               sellLine(QStringLiteral("a"))};
  // The load is only started here. Settling the scene lets it finish and the rows rebuild, so the
  // checks have to come after that.
  launch(scene.container.notifier(cartProvider(CartPlace::counter())).load());
  scene.settle();
  EXPECT_EQ(cart->lines()->keys(), QStringList({"round-c", "round-b", "round-a", "cart-notes"}));
  EXPECT_EQ(cart->lines()->childFor(QStringLiteral("round-a")), a.data());
  EXPECT_EQ(cart->lines()->childFor(QStringLiteral("round-b")), b.data());
  EXPECT_EQ(static_cast<RoundLine*>(b.data())->line().qty(), 3) << "a kept row shows the new line";
  EXPECT_TRUE(static_cast<RoundLine*>(b.data())->isSelected());

  // Now both c and a disappear, while b must keep its widget and its selection as the rows around
  // it go.
  scene.carts[std::nullopt] = {sellLine(QStringLiteral("b"), QStringLiteral("Tea"), 3)};
  launch(scene.container.notifier(cartProvider(CartPlace::counter())).load());
  scene.settle();
  EXPECT_TRUE(a.isNull()) << "a vanished line's row goes";
  EXPECT_EQ(cart->lines()->childFor(QStringLiteral("round-b")), b.data());
  EXPECT_TRUE(static_cast<RoundLine*>(b.data())->isSelected());
}

// Covers the widget side of cartScrollsAsOne, at 560 and 559 high, and then the empty cart that is
// exempt from it.
TEST(SellCart, ScrollsAsOneBelowTheThresholdAndShowsTheToggleAloneOnAnEmptyCounterCart) {
  CartScene scene;
  SellCart* cart = scene.showCart();
  cart->resize(380, 560);
  scene.settle();
  EXPECT_FALSE(cart->scrollsAsOne());
  cart->resize(380, 559);
  scene.settle();
  EXPECT_TRUE(cart->scrollsAsOne());
  // The width stays at 380, so losing height alone must not change the density.
  EXPECT_EQ(cart->density(), CartDensity::full);

  // The cart is still 559 high here, so the return to separate scrolling can come only from the
  // lines being gone.
  scene.carts[std::nullopt] = {};
  launch(scene.container.notifier(cartProvider(CartPlace::counter())).load());
  scene.settle();
  EXPECT_FALSE(cart->scrollsAsOne()) << "nothing to scroll";
  EXPECT_TRUE(cart->emptyState()->isVisible());
  EXPECT_TRUE(cart->footer()->findChild<QWidget*>(QStringLiteral("cart-service-mode"))->isVisible());
  // The fire button may be missing or merely hidden. The lookup is tested first because it can
  // return null.
  EXPECT_FALSE(scene.button("cart-fire") && scene.button("cart-fire")->isVisible());
}

TEST(SellCart, ItsTitleTakesAThemeChosenWhileItShows) {
  CartScene scene;
  SellCart* cart = scene.showCart();
  KavroClippedText* title = nullptr;
  // Finds the title by its text, casting each widget under the header. If the wording of a counter
  // order changes, the assertion below stops the test before a null title is used.
  for (QWidget* w : cart->findChild<QWidget*>(QStringLiteral("cart-header"))->findChildren<QWidget*>())
    if (auto* text = dynamic_cast<KavroClippedText*>(w); text && text->label().text() == QStringLiteral("Order")) title = text;
  ASSERT_NE(title, nullptr);
  scene.page.theme().setChoice(ThemeChoice::dark);
  scene.settle();
  // The title's ink is the dark theme's text colour, not the light theme's it was built with.
  const QColor ink = KavroColors::of(title).text;
  const QImage shot = title->grab().toImage();
  bool inked = false;
  for (int y = 0; y < shot.height() && !inked; ++y)
    for (int x = 0; x < shot.width() && !inked; ++x) {
      const QColor c = shot.pixelColor(x, y);
      // Adds up the differences of the three colour channels and accepts a pixel below 24, since
      // smoothed text edges blend with the background. Differences of 7, 7 and 7 make 21 and pass;
      // 8, 8 and 8 make 24 and do not. One matching pixel is enough.
      inked = std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 24;
    }
  EXPECT_TRUE(inked);
}

// The foot of the cart is the theme's surface whether the cart has lines or not, chosen before the cart
// showed or while it shows: no light band under an empty cart in the dark theme.
TEST(SellCart, ItsFootIsTheThemesSurfaceEmptyOrNot) {
  // Runs four cases, each in a fresh scene, so a theme chosen in one cannot carry over into the
  // next.
  for (const bool empty : {true, false}) {
    for (const bool switched : {false, true}) {
      CartScene scene(empty ? QList<CartLineView>{} : QList<CartLineView>{sellLine(QStringLiteral("a"))});
      if (!switched) scene.page.theme().setChoice(ThemeChoice::dark);
      SellCart* cart = scene.showCart();
      // Switching after the cart is shown checks that the footer repaints, whereas the line above
      // the cart's creation checks that it is built with the right colour.
      if (switched) scene.page.theme().setChoice(ThemeChoice::dark);
      scene.settle();
      QWidget* foot = cart->footer();
      const QColor surface = KavroColors::of(foot).surface;
      // Samples near the bottom right corner to read the footer's own background instead of its
      // contents.
      const QColor ground = foot->grab().toImage().pixelColor(foot->width() - 3, foot->height() - 3);
      EXPECT_EQ(ground.name(), surface.name()) << (empty ? "empty" : "with lines") << (switched ? ", switched" : "");
    }
  }
  // The phone's bar under the menu likewise takes the canvas of a theme chosen while it shows.
  CartScene scene({sellLine(QStringLiteral("a"))});
  auto* bar = scene.show(new SellBar(CartPlace::counter(), [] {}, [] {}));
  scene.page.theme().setChoice(ThemeChoice::dark);
  scene.settle();
  // The bar is compared with the canvas colour, not the surface used for the footer. The sample
  // sits close to the left and bottom edges, clear of the bar's middle.
  EXPECT_EQ(bar->grab().toImage().pixelColor(1, bar->height() - 2).name(), KavroColors::of(bar).canvas.name());
}

// The number is wrapped in the Unicode marks U+2066 and U+2069, which isolate it as left-to-right
// text, so the expected label must contain them as well.
TEST(SellCart, TheFireButtonCountsItemsInTheSingularForOne) {
  CartScene scene({sellLine(QStringLiteral("a"))}, QStringLiteral("t1"));
  scene.showCart(QStringLiteral("t1"));
  KavroButton* fire = scene.button("cart-fire");
  ASSERT_TRUE(fire);
  EXPECT_EQ(fire->label(), QStringLiteral("Send · \u20661\u2069 item"));
  // Still one line, but with quantity 3, so the label must count quantities and not lines. The
  // button pointer from before the reload is used again, which also requires the button to survive
  // it.
  scene.carts[QStringLiteral("t1")] = {sellLine(QStringLiteral("a"), QStringLiteral("Latte"), 3)};
  launch(scene.container.notifier(cartProvider(TableId(QStringLiteral("t1")))).load());
  scene.settle();
  EXPECT_EQ(fire->label(), QStringLiteral("Send · \u20663\u2069 items"));
}

TEST(SellCart, TheChargeBarWaitsForATillAndTheNoticeSaysWhy) {
  CartScene scene;
  // Replaces the scene's open till with none, and must run before showCart refreshes the shell.
  scene.core.onOwnOpenTill = [] { return std::optional<TillView>(); };
  SellCart* cart = scene.showCart();
  EXPECT_FALSE(cart->cta().enabled);
  QWidget* notice = cart->footer()->findChild<QWidget*>(QStringLiteral("sell-no-till"));
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->isVisible());
  auto* charge = cart->footer()->findChild<KavroMoneyBar*>(QStringLiteral("cart-charge"));
  EXPECT_FALSE(charge->isBarEnabled());
  // The bar is disabled for the same reason the notice shows, so its own note stays off to avoid
  // saying it twice.
  EXPECT_FALSE(charge->showsNote()) << "the notice already gives the reason";
}

// Returns the name a screen reader would announce. The widget must not be null, as the interface
// is used without a check; callers assert that first.
QString spoken(QWidget* widget) {
  return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// The hooks supply one applied deal, one suggestion and two notes, so a single cart shows both
// kinds of deal row around its lines.
TEST(SellCart, DealsComeBeforeTheLinesTheNotesAfterAndTheirActionsReachTheCore) {
  CartScene scene;
  QStringList applied;
  scene.core.onCartAppliedDeals = [](const auto&) {
    return QList<AppliedDealView>{AppliedDealView(
        {.dealId = QStringLiteral("d1"), .name = QStringLiteral("Two teas"), .discountMinor = 300})};
  };
  scene.core.onCartDealSuggestions = [](const auto&) {
    return QList<DealSuggestion>{DealSuggestion({.dealId = QStringLiteral("d2"),
                                                 .dealName = QStringLiteral("Cake and tea"),
                                                 .count = 1,
                                                 .savingMinor = 200})};
  };
  // This hook and the removal one record the call and return the stored lines unchanged. The list
  // therefore shows which action reached the core, with which deal and in what order.
  scene.core.onCartApplyDeal = [&](const std::optional<CartId>& idSent, const QString& deal) {
    const std::optional<QString> id = test::wireOf(idSent);
    applied << QStringLiteral("apply ") + deal;
    return scene.carts.value(id);
  };
  scene.core.onCartRemoveDeal = [&](const std::optional<CartId>& idSent, const QString& deal) {
    const std::optional<QString> id = test::wireOf(idSent);
    applied << QStringLiteral("remove ") + deal;
    return scene.carts.value(id);
  };
  scene.core.onCartNote = [](const auto&) { return std::optional<QString>(QStringLiteral("No sugar")); };
  // A note made only of spaces must be treated as missing, so the kitchen tile speaks its prompt
  // and not an empty value.
  scene.core.onCartKitchenNote = [](const auto&) { return std::optional<QString>(QStringLiteral("  ")); };
  SellCart* cart = scene.showCart();
  scene.settle();
  EXPECT_EQ(cart->lines()->keys(),
            QStringList({"deal-applied-d1", "deal-suggest-d2", "round-a", "round-b", "cart-notes"}));
  auto* note = cart->footer()->findChild<QWidget*>(QStringLiteral("cart-order-note"));
  auto* kitchen = cart->footer()->findChild<QWidget*>(QStringLiteral("cart-kitchen-note"));
  ASSERT_TRUE(note && kitchen);
  EXPECT_EQ(spoken(note), QStringLiteral("Order note: No sugar"));
  EXPECT_EQ(spoken(kitchen), QStringLiteral("Kitchen note for the order")) << "a blank note reads as none";
  test::tap(cart->lines()->findChild<QWidget*>(QStringLiteral("deal-apply-d2")), scene.clock);
  scene.settle();
  test::tap(cart->lines()->findChild<QWidget*>(QStringLiteral("deal-remove-d1")), scene.clock);
  scene.settle();
  EXPECT_EQ(applied, QStringList({"apply d2", "remove d1"}));
}

// lines says whether the cart has an item, and parks whether the tile should be offered.
struct ParkRow {
  const char* name;
  std::optional<QString> table;
  bool lines;
  bool parks;
};

class SellCartPark : public ::testing::TestWithParam<ParkRow> {};

TEST_P(SellCartPark, OnlyACounterCartWithLinesParksAndTheTileParksIt) {
  const ParkRow& row = GetParam();
  CartScene scene(row.lines ? QList<CartLineView>{sellLine(QStringLiteral("a"))} : QList<CartLineView>(), row.table);
  int parked = 0;
  // Counts the attempt and answers false; the test checks that the tap reaches the core exactly
  // once, not what follows from the answer.
  scene.core.onHoldCartOnTable = [&](const auto&, const QString&, const auto&, const auto&, const auto&) {
    ++parked;
    return false;
  };
  SellCart* cart = scene.showCart(row.table);
  scene.settle();
  auto* park = cart->footer()->findChild<QWidget*>(QStringLiteral("cart-park"));
  // The tile must exist in each case, as it is hidden and not removed when the cart cannot be
  // parked.
  ASSERT_TRUE(park);
  EXPECT_EQ(park->isVisible(), row.parks);
  if (!row.parks) return;
  EXPECT_EQ(spoken(park), QStringLiteral("Park this order"));
  test::tap(park, scene.clock);
  scene.settle();
  EXPECT_EQ(parked, 1);
}

// The last two rows each break one condition: a counter cart without lines, and a table cart that
// has them.
INSTANTIATE_TEST_SUITE_P(Carts, SellCartPark,
                         ::testing::Values(ParkRow{"counterWithLines", std::nullopt, true, true},
                                           ParkRow{"counterEmpty", std::nullopt, false, false},
                                           ParkRow{"tableCart", QStringLiteral("t1"), true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Dropping the marks changes the cart, so it has to wait until the rebuild that noticed them has
// ended. The test looks at the count once before settling and once after.
TEST(SellCart, StaffMarksOfAFiredCartDropRightAfterTheRebuildNotDuringIt) {
  CartLineView marked({.lineKey = QStringLiteral("a"),
                       .itemId = QStringLiteral("latte"),
                       .name = QStringLiteral("Latte"),
                       .qty = 1,
                       .lineTotalMinor = 1400,
                       .staffDrink = CartStaffDrinkView(QString(), QStringLiteral("staff"), 0, 0),
                       .kind = QStringLiteral("item")});
  CartScene scene({marked}, QStringLiteral("t1"));
  int drops = 0;
  // Puts an unmarked line in place of the marked one, as a real drop would. A later rebuild then
  // finds no marks, and the count stays at 1.
  scene.core.onDropStaffMarksForBill = [&](const std::optional<CartId>& idSent) {
    const std::optional<QString> id = test::wireOf(idSent);
    ++drops;
    scene.carts[id] = {sellLine(QStringLiteral("a"))};
    return QStringList();
  };
  // Loads the marked cart before any widget exists, so the first build already sees the staff
  // mark.
  scene.container.read(cartProvider(TableId(QStringLiteral("t1"))));
  scene.settle();
  // The route is pushed by hand here, not through showCart, which leaves a point between showing
  // the page and settling where the count can be read.
  auto* cart = new SellCart({.place = TableId(QStringLiteral("t1"))});
  scene.root->pushRoute(std::make_unique<PageRoute>([cart] { return cart; }, Route::Settings{"cart"}));
  scene.page.show();
  EXPECT_EQ(drops, 0) << "never inside the rebuild";
  scene.settle();
  EXPECT_EQ(drops, 1);
  EXPECT_TRUE(cart->cta().fire);
}

// Cancelling comes first and confirming second, both on the same scene. The first pass must leave
// the count at 0 with the lines in place, and the second brings it to 1 and empties the cart.
TEST(SellCart, ClearingAsksFirstAndCancellingChangesNothing) {
  CartScene scene;
  int clears = 0;
  // Empties the stored cart as well as counting, so the empty state checked at the end comes from
  // a real change of lines.
  scene.core.onCartClear = [&](const std::optional<CartId>& idSent) {
    const std::optional<QString> id = test::wireOf(idSent);
    ++clears;
    scene.carts[id] = {};
  };
  SellCart* cart = scene.showCart();
  for (const bool confirm : {false, true}) {
    // The menu is opened again on each pass, since the clear action is reached through it.
    QTest::mouseClick(cart->moreButton(), Qt::LeftButton);
    scene.settle();
    ASSERT_TRUE(scene.button("cart-clear"));
    QTest::mouseClick(scene.button("cart-clear"), Qt::LeftButton);
    scene.settle();
    KavroButton* answer = scene.button(confirm ? "modal-primary" : "modal-secondary");
    ASSERT_TRUE(answer);
    QTest::mouseClick(answer, Qt::LeftButton);
    scene.settle();
    EXPECT_EQ(clears, confirm ? 1 : 0);
  }
  EXPECT_TRUE(cart->emptyState()->isVisible());
}

TEST(SellBar, ShowsWithItemsAndLeavesWithTheLastOne) {
  CartScene scene({sellLine(QStringLiteral("a"))});
  int opened = 0;
  // The first callback opens the cart and is the one a click on the body must run; the other does
  // nothing in this test.
  auto* bar = scene.show(new SellBar(CartPlace::counter(), [&] { ++opened; }, [] {}));
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->bodyText(), QStringLiteral("\u20661\u2069 item"));
  QTest::mouseClick(bar->body(), Qt::LeftButton);
  scene.settle();
  EXPECT_EQ(opened, 1);
  // Removes the line through the cart's own notifier. The line is built afresh, with the same key
  // as the one in the cart.
  launch(scene.container.notifier(cartProvider(CartPlace::counter())).swipeRemove(sellLine(QStringLiteral("a"))));
  scene.settle();
  EXPECT_FALSE(bar->isVisible());
  // Besides being hidden, the bar must ask for no space, so a layout that reads its size hint
  // reserves no strip for it.
  EXPECT_EQ(bar->sizeHint(), QSize(0, 0));
}

}  // namespace
}  // namespace kavro
