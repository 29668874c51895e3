// The cart column and the phone bar for people to look at: the column at each density with lines, an
// open bill with two rounds and an empty round, the empty counter cart with its toggle, the no-till
// notice and the table-required reason, the phone bar and the cart sheet; both themes and directions.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app_core/shell_state.h"
#include "design_system/sheet.h"
#include "feature_order/sell_cart.h"
#include "feature_order/sell_scene.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

// The last argument is the price of one unit, so line a comes to 2 × 16.00 = 32.00. With 12.00 and
// 18.00 the cart totals 62.00 over 2 + 1 + 1 = 4 units, the figures the tests below look for.
QList<CartLineView> someLines(bool ar) {
  return {test::sellLine(QStringLiteral("a"), test::pick(ar, "Flat white", QStringLiteral("فلات وايت")), 2, 1600),
          test::sellLine(QStringLiteral("b"), test::pick(ar, "Croissant", QStringLiteral("كرواسون")), 1, 1200),
          test::sellLine(QStringLiteral("c"), test::pick(ar, "Orange juice", QStringLiteral("عصير برتقال")), 1, 1800)};
}

// Handed out by the scenes that need a till of the teller's own; a scene that leaves it out gets
// the no-till notice instead.
TillView openTill() {
  return TillView({.tillId = QStringLiteral("till-1"),
                   .tellerName = QStringLiteral("Sara"),
                   .openedAt = QStringLiteral("2026-12-14T08:00:00Z"),
                   .status = QStringLiteral("open"),
                   .open = true});
}

// The price and quantity are the same for each line, so the bill lines differ only in name, round
// and whether they are voided.
TicketLineView billLine(const QString& id, const QString& name, qint32 round, bool voided = false) {
  return TicketLineView({.id = id,
                         .name = name,
                         .qty = 1,
                         .totalMinor = 1500,
                         .voided = voided,
                         .round = round,
                         .firedAt = QStringLiteral("2026-12-14T10:00:00Z")});
}

// Columns side by side, each a SellCart of its own width.
TEST(SellCartGallery, ColumnsAtEachDensityAndState) {
  for (const test::Look& look : test::kLooks) {
    const bool ar = look.rtl;
    // A new scene for each look keeps carts, tickets and routes of one theme or direction out of
    // the next picture.
    test::SellScene scene(look, {1100, 820});
    scene.core.onOwnOpenTill = [] { return std::optional(openTill()); };
    // The empty key stands for the counter; the other keys are table ids, so t2 has new lines of
    // its own beside its open bill.
    scene.carts[std::nullopt] = someLines(ar);
    scene.carts[QStringLiteral("t2")] = {test::sellLine(QStringLiteral("d"), test::pick(ar, "Lentil soup", QStringLiteral("شوربة عدس")))};
    scene.core.floor = FloorLayoutView({}, {test::floorTable(QStringLiteral("t2"), QStringLiteral("T2")),
                                            test::floorTable(QStringLiteral("t3"), QStringLiteral("T3"))});
    // The two bills cover different states: t2 has lines in rounds 1 and 2, one of them voided,
    // while t3 has an open ticket with no lines and no cart, which gives the empty round.
    scene.core.tickets = {
        TicketView({.id = TicketId(QStringLiteral("tk-2")),
                    .ref = QStringLiteral("B7"),
                    .tableId = TableId(QStringLiteral("t2")),
                    .status = QStringLiteral("open"),
                    .covers = 2,
                    .totalMinor = 4500,
                    .openedAt = QStringLiteral("2026-12-14T10:00:00Z"),
                    .lines = {billLine(QStringLiteral("x1"),
                                       test::pick(ar, "Mint tea", QStringLiteral("شاي بالنعناع")), 1),
                              billLine(QStringLiteral("x2"), test::pick(ar, "Hummus", QStringLiteral("حمص")),
                                       1, true),
                              billLine(QStringLiteral("x3"),
                                       test::pick(ar, "Grilled halloumi", QStringLiteral("حلوم مشوي")), 2)}}),
        TicketView({.id = TicketId(QStringLiteral("tk-3")),
                    .ref = QStringLiteral("B8"),
                    .tableId = TableId(QStringLiteral("t3")),
                    .status = QStringLiteral("open"),
                    .covers = 2,
                    .openedAt = QStringLiteral("2026-12-14T10:00:00Z")})};
    // Both calls come after the till, carts, floor and tickets are scripted, so whatever they read
    // from the core is already the data for this picture.
    launch(scene.container.notifier(orderProvider).ensureInit());
    scene.container.notifier(shellProvider).refresh();
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setSpacing(12);
    // The widths go down from 380 to 300 with the same counter cart in each column, so any
    // difference between the columns in the picture comes from the width alone.
    const auto add = [&](std::optional<QString> table, int width) {
      auto* cart = new SellCart({.place = test::placeOf(table)});
      cart->setFixedWidth(width);
      row->addWidget(cart);
      return cart;
    };
    add(std::nullopt, 380);
    add(std::nullopt, 320);
    add(std::nullopt, 300);
    row->addStretch();
    // Built now but left out of the first page: it has no parent until the route pushed further
    // down hands it over as its body.
    auto* bills = new QWidget;
    auto* billRow = new QHBoxLayout(bills);
    const auto addBill = [&](std::optional<QString> table, int width) {
      auto* cart = new SellCart({.place = test::placeOf(table)});
      cart->setFixedWidth(width);
      billRow->addWidget(cart);
      return cart;
    };
    addBill(QStringLiteral("t2"), 340);
    SellCart* emptyRound = addBill(QStringLiteral("t3"), 300);
    billRow->addStretch();
    scene.show(page);
    scene.settle(Millis{1500});
    // The first picture has to be taken before the bills route is pushed, since that route then
    // becomes the top page of the same scene.
    test::renderScreen(&scene.page, QStringLiteral("sell_cart_densities_%1").arg(QLatin1String(look.name)));
    // The builder returns the one widget made above instead of making a new one, so this route can
    // build its page only once.
    scene.root->pushRoute(std::make_unique<PageRoute>([bills] { return bills; }, Route::Settings{"bills"}));
    scene.settle(Millis{1500});
    // A table with an open bill and nothing new to send still has fire as its main action, rather
    // than falling back to charging.
    EXPECT_EQ(emptyRound->cta().fire, true);
    test::renderScreen(&scene.page, QStringLiteral("sell_cart_bills_%1").arg(QLatin1String(look.name)));
  }
}

TEST(SellCartGallery, EmptyCartNoTillAndTableRequired) {
  for (const test::Look& look : test::kLooks) {
    const bool ar = look.rtl;
    // Each pass shows one reason for not charging. Without a required table no till is scripted,
    // so the no-till notice appears; with one, a till is open, so the missing table is the only
    // thing left in the way.
    for (const bool tableRequired : {false, true}) {
      test::SellScene scene(look, {760, 700});
      if (tableRequired) {
        // The whole session is replaced, so the currency and tax settings have to be given again
        // along with the table rule.
        scene.core.session = SessionSnapshot({.userId = QStringLiteral("u-1"),
                                              .displayName = QStringLiteral("Sara"),
                                              .role = QStringLiteral("teller"),
                                              .currency = QStringLiteral("SAR"),
                                              .taxRate = 0.15,
                                              .taxInclusive = true,
                                              .requireTableForOrders = true,
                                              .online = true});
        scene.core.onOwnOpenTill = [] { return std::optional(openTill()); };
      }
      // The empty list is for the second column, whose table id is "unused"; the counter's lines
      // go under the empty key and must not show up there.
      scene.carts[QStringLiteral("unused")] = {};
      scene.carts[std::nullopt] = someLines(ar);
      scene.container.notifier(shellProvider).refresh();
      auto* page = new QWidget;
      auto* row = new QHBoxLayout(page);
      // No place is given, so the column uses the default one; the line checks below hold only if
      // that is the counter.
      auto* filled = new SellCart({});
      filled->setFixedWidth(360);
      row->addWidget(filled);
      auto* empty = new SellCart({.place = TableId(QStringLiteral("unused"))});
      empty->setFixedWidth(340);
      row->addWidget(empty);
      scene.show(page);
      // The second column shows an empty counter-like cart: its table has neither lines nor a ticket.
      scene.settle(Millis{1500});
      const test::Shown shown =
          test::Shown::render(&scene.page, QStringLiteral("sell_cart_%1_%2")
                                               .arg(QLatin1String(tableRequired ? "table_required" : "no_till"),
                                                    QLatin1String(look.name)));
      // The lines with their amounts and the total on the charge button, and why it cannot charge yet;
      // beside it the empty cart.
      const QJsonObject texts = test::textsOf(ar ? QStringLiteral("ar") : QStringLiteral("en"));
      // The names are compared inside each line's own tap area, so a name drawn in a neighbouring
      // line would not pass.
      for (const CartLineView& line : someLines(ar))
        EXPECT_TRUE(shown.whole({line.name()}, QStringLiteral("line-tap-") + line.lineKey())) << look.name;
      // Two flat whites at 16.00 make 32.00, so this fails if the line shows its unit price.
      EXPECT_TRUE(shown.whole({QStringLiteral("32.00")}, QStringLiteral("line-tap-a"))) << look.name;
      // When a table is required, the charge button carries the reason in place of the amount.
      // With no till it keeps the total of 32.00 + 12.00 + 18.00 = 62.00, and the reason stands in
      // a notice of its own.
      EXPECT_TRUE(shown.whole(tableRequired ? test::Shown::Sees{{"cart-charge", "sell.table_required"}}
                                            : test::Shown::Sees{{"cart-charge", "62.00"}, {"sell-no-till", "sell.no_shift"}},
                              texts))
          << look.name;
      // The two texts belong to different columns: parking is offered by the filled cart, and the
      // empty message comes from the table without lines.
      EXPECT_TRUE(shown.whole({{"cart-park", "sell.park"}, {"cart-empty", "order.cart_empty"}}, texts)) << look.name;
    }
  }
}

TEST(SellCartGallery, PhoneBarAndCartSheet) {
  for (const test::Look& look : test::kLooks) {
    const bool ar = look.rtl;
    test::SellScene scene(look, test::kPhone.size);
    scene.core.onOwnOpenTill = [] { return std::optional(openTill()); };
    scene.carts[std::nullopt] = someLines(ar);
    scene.container.notifier(shellProvider).refresh();
    auto* page = new QWidget;
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    // The stretch comes before the bar and takes the spare height, which holds the bar at the
    // bottom edge as on a phone.
    stack->addStretch();
    // Both callbacks do nothing because the bar is only drawn here; the sheet is opened directly
    // below, not by a tap on the bar.
    auto* bar = new SellBar(CartPlace::counter(), [] {}, [] {});
    stack->addWidget(bar);
    scene.show(page);
    const test::Shown shownBar = test::Shown::render(&scene.page, QStringLiteral("sell_bar_phone_%1").arg(QLatin1String(look.name)));
    // The count is of units, not lines: three lines hold 2 + 1 + 1 = 4.
    EXPECT_TRUE(shownBar.whole({QStringLiteral("4"), QStringLiteral("62.00")}, QStringLiteral("sell-bar-body"))) << look.name;
    // Launched without waiting for its bool result, because nothing in this test closes the sheet
    // and the picture needs it open.
    launch(showKavroSheet<bool>(
        page,
        [] {
          return new SellCart({.onClose = [] {}});
        },
        SheetOptions{.size = SheetSize::large, .tone = KavroSheetTone::ground}));
    scene.settle(Millis{1500});
    const test::Shown sheet =
        test::Shown::render(&scene.page, QStringLiteral("sell_cart_sheet_phone_%1").arg(QLatin1String(look.name)));
    // The sheet reads the same counter cart as the bar, so the same three names must be whole in
    // it at phone width.
    for (const CartLineView& line : someLines(ar))
      EXPECT_TRUE(sheet.whole({line.name()}, QStringLiteral("line-tap-") + line.lineKey())) << look.name;
  }
}

}  // namespace
}  // namespace kavro
