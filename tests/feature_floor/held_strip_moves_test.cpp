// The parked orders strip's moves to a table: the rename sheets' table button opens the floor's
// picker, and an order parked on a table opens that table's order screen.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/field.h"
#include "design_system/list_row.h"
#include "design_system/sheet.h"
#include "feature_floor/floor_canvas.h"
#include "feature_floor/floor_fixtures.h"
#include "feature_floor/table_glyph_canvas.h"
#include "feature_floor/table_picker.h"
#include "feature_order/parked_scene.h"
#include "feature_order/sell_screen.h"
#include "feature_order/teller_held_strip.h"
#include "order_hub/order_providers.h"
#include "test_support/wire_of.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

using test::ParkedScene;
using test::parkedOn;

// ---- moves to a table from the rename sheets ------------------------------------------------------

// Two tables on the floor; the calls that name, park and move orders in the order they came.
struct MoveScene : ParkedScene {
  // The callbacks below write here and the tests compare the whole list, so an extra call or
  // another order fails as well as a missing one. The callbacks capture this, so a scene has to
  // stay where it was built.
  QStringList calls;
  MoveScene()
      : ParkedScene(test::kLooks[0], {420, 760},
                    {tablePickerProvider.overrideWithValue(&showTablePickerSheet),
                     tableOrderScreenProvider.overrideWithValue(
                         [](const TableId& tableId) -> QWidget* { return new TableOrderScreen(tableId); })}) {
    test::TableSpec t4, t5;
    t4.id = QStringLiteral("t-T4");
    t4.label = QStringLiteral("T4");
    t4.section = std::nullopt;
    t4.x = 40;
    t4.y = 40;
    // The second table starts as a copy, so the two differ in id, label and x alone. At the same
    // height, x 40 and x 240 keep them apart for the clicks of pickTable.
    t5 = t4;
    t5.id = QStringLiteral("t-T5");
    t5.label = QStringLiteral("T5");
    t5.x = 240;
    scene.core.floor = FloorLayoutView({}, {t4.view(), t5.view()});
    // Apart from logging the name, this stores the meta where the scene keeps them. The customer
    // test relies on that: it reads back what the sheet wrote after the removal.
    scene.core.onCartSetMeta = [this](const std::optional<CartId>& idSent, const CartMeta& meta) {
      const std::optional<QString> id = test::wireOf(idSent);
      calls << QStringLiteral("name ") + meta.name();
      scene.metas.insert(id, meta);
    };
    // Only the table is looked at. A park without one would be logged as "park on -", so it could
    // not be taken for a park on T4 or T5.
    scene.core.onHoldCartOnTable = [this](const auto&, const auto&, const auto&, const auto&,
                                          const std::optional<TableId>& tableSent) {
      const std::optional<QString> table = test::wireOf(tableSent);
      calls << QStringLiteral("park on ") + table.value_or(QStringLiteral("-"));
      return false;
    };
    scene.core.onAssignDraftTable = [this](const QString& id, const std::optional<TableId>& tableSent) {
      const std::optional<QString> table = test::wireOf(tableSent);
      calls << QStringLiteral("move ") + id + QStringLiteral(" to ") + table.value_or(QStringLiteral("-"));
    };
    // No test here expects a rename. It is logged so that one sent along with a move would show up
    // in the compared list.
    scene.core.onRenameDraft = [this](const QString& id, const QString& name) {
      calls << QStringLiteral("rename ") + id + QLatin1Char('=') + name;
    };
    // The floor is read before a test starts, because the picker opens no sheet while there is no
    // floor to show.
    launch(scene.container.notifier(floorProvider).loadFloor());
    scene.settle();
  }
  QWidget* top() { return scene.root->top() ? scene.root->top()->page() : nullptr; }
  // Searches the whole page and gives null when nothing has that name. The tests use it both to
  // reach a control and to show that a sheet has gone.
  template <class W = QWidget>
  W* find(const char* name) { return scene.page.findChild<W*>(QString::fromLatin1(name)); }
  // A failed ASSERT leaves this helper and not the test that called it, so the test goes on and
  // its later checks may fail too. The first message is the one to read.
  void press(const char* name) {
    auto* button = find<KavroButton>(name);
    ASSERT_TRUE(button) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    scene.settle();
  }
  // Looks in the top page alone, so the picker must be the topmost sheet. The tables are drawn on
  // one glyph widget and not as widgets of their own, which is why the click goes to the centre of
  // the table's rectangle.
  void pickTable(const char* id) {
    auto* canvas = top()->findChild<floor::FloorCanvas*>();
    ASSERT_TRUE(canvas) << "the table picker";
    floor::TableGlyphCanvas* glyphs = canvas->glyphs();
    QTest::mouseClick(glyphs, Qt::LeftButton, {}, glyphs->screenRectOf(QString::fromLatin1(id)).center());
    scene.settle();
  }
};

TEST(ParkedStripMoves, TheLiveOrderKeepsItsTypedNameMovesAndTheSameTableKeepsTheSheet) {
  MoveScene moves;
  // The empty key is the counter's own cart. With a line in it, the strip shows the live order as
  // its last tab once the cart is loaded below.
  moves.scene.carts[std::nullopt] = {test::sellLine(QStringLiteral("l1"))};
  TellerHeldStrip* strip = moves.show(false);
  launch(moves.scene.container.notifier(cartProvider(CartPlace::counter())).load());
  moves.scene.settle();
  // Checked before the callback is used: if the last tab were a parked order, onRename would open
  // the other rename sheet and the names looked up below would not exist.
  ASSERT_TRUE(strip->tabs().back().isCurrent);
  strip->tabs().back().onRename();
  moves.scene.settle();
  auto* field = moves.find<KavroField>("live-order-name");
  ASSERT_TRUE(field);
  // The text is typed but not confirmed. It should reach the core only together with the move,
  // which the order of the calls checked at the end shows.
  field->controller()->setText(QStringLiteral("Omar"));
  EXPECT_EQ(moves.find<KavroButton>("live-order-table")->label(), QStringLiteral("Put on a table"));

  // The picker's "no table" is where the counter cart already is: nothing happens, the sheet stays.
  moves.press("live-order-table");
  moves.press("tables.no_table");
  EXPECT_TRUE(moves.calls.isEmpty());
  ASSERT_TRUE(moves.find("live-order-sheet"));
  EXPECT_EQ(moves.find<KavroField>("live-order-name")->text(), QStringLiteral("Omar"));

  moves.press("live-order-table");
  moves.pickTable("t-T5");
  moves.scene.settle();
  // The name has to come before the park, while the order is still the counter's cart. The list
  // also shows that the earlier "no table" choice left no call behind.
  EXPECT_EQ(moves.calls, (QStringList{"name Omar", "park on t-T5"})) << "the typed name goes with the order";
  EXPECT_FALSE(moves.find("live-order-sheet"));
}

TEST(ParkedStripMoves, TheLiveSheetsTableButtonFollowsTheCart) {
  MoveScene moves;
  moves.scene.carts[std::nullopt] = {test::sellLine(QStringLiteral("l1"))};
  TellerHeldStrip* strip = moves.show(false);
  launch(moves.scene.container.notifier(cartProvider(CartPlace::counter())).load());
  moves.scene.settle();
  strip->tabs().back().onRename();
  moves.scene.settle();
  // The pointer is taken once and used again after the reload, so the test asks for the same
  // button to change its label while the sheet stays open.
  auto* table = moves.find<KavroButton>("live-order-table");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->label(), QStringLiteral("Put on a table"));
  // The meta is changed behind the cart's back, and nothing on screen can know of it until the
  // load that follows brings it in.
  moves.scene.metas.insert(std::nullopt, CartMeta({.tableLabel = QStringLiteral("T4")}));
  launch(moves.scene.container.notifier(cartProvider(CartPlace::counter())).load());
  moves.scene.settle();
  EXPECT_EQ(table->label(), QStringLiteral("Table · T4"));
}

// The customer row shows the cart's customer while the sheet is open: after a removal through its tile,
// and after a customer lands in the cart.
TEST(ParkedStripMoves, TheLiveSheetsCustomerRowFollowsTheCart) {
  MoveScene moves;
  moves.scene.carts[std::nullopt] = {test::sellLine(QStringLiteral("l1"))};
  moves.scene.metas.insert(std::nullopt, CartMeta({.name = QStringLiteral("Nora"), .customerId = QStringLiteral("cu-1")}));
  // One customer is known, cu-1. The row gets the name through this lookup by id, and any other id
  // finds nobody.
  moves.scene.core.onCustomerById = [](const QString& id) {
    if (id != QLatin1String("cu-1")) return std::optional<CustomerView>();
    return std::optional(CustomerView({.customerId = id, .name = QStringLiteral("Nora")}));
  };
  // Grants attaching customers and refuses any other permission asked for.
  moves.scene.core.onCan = [](const QString& key) { return key == QLatin1String("customers.attach"); };
  TellerHeldStrip* strip = moves.show(false);
  launch(moves.scene.container.notifier(cartProvider(CartPlace::counter())).load());
  moves.scene.settle();
  strip->tabs().back().onRename();
  moves.scene.settle();
  auto* row = moves.find<KavroListRow>("order.customer");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->trailingText(), QStringLiteral("Nora"));

  auto* remove = moves.find<KavroGlyphTile>("order.customer.remove");
  ASSERT_TRUE(remove);
  QTest::mouseClick(remove, Qt::LeftButton);
  moves.scene.settle();
  ASSERT_TRUE(moves.scene.metas.contains(std::nullopt));
  // Read from the stored meta, so this shows that the removal was sent to the core and did not
  // merely change the row. The meta itself must still be there, without its customer.
  EXPECT_FALSE(moves.scene.metas.find(std::nullopt)->customerId());
  EXPECT_EQ(row->trailingText(), QStringLiteral("Search by name or phone"));
  // Looked up afresh because the tile may have been deleted or only hidden; either counts as no
  // removal being offered.
  const QPointer<KavroGlyphTile> gone = moves.find<KavroGlyphTile>("order.customer.remove");
  EXPECT_TRUE(!gone || gone->isHidden()) << "no removal without a customer";

  moves.scene.metas.insert(std::nullopt, CartMeta({.name = QStringLiteral("Nora"), .customerId = QStringLiteral("cu-1")}));
  launch(moves.scene.container.notifier(cartProvider(CartPlace::counter())).load());
  moves.scene.settle();
  EXPECT_EQ(row->trailingText(), QStringLiteral("Nora"));
  ASSERT_TRUE(moves.find("live-order-sheet"));
}

TEST(ParkedStripMoves, AParkedOrderMovesWithoutTheTypedNameAndItsOwnTableKeepsTheSheet) {
  MoveScene moves;
  TellerHeldStrip* strip = moves.show(false);
  // The tab's id is checked before its callbacks are used, since the rest of the test depends on
  // it being d2, the order parked on T4.
  ASSERT_EQ(strip->tabs()[1].id, QStringLiteral("d2"));
  strip->tabs()[1].onRename();
  moves.scene.settle();
  moves.find<KavroField>("draft-rename-name")->controller()->setText(QStringLiteral("Lina"));
  EXPECT_EQ(moves.find<KavroButton>("draft-rename-table")->label(), QStringLiteral("Table · T4"));

  moves.press("draft-rename-table");
  moves.pickTable("t-T4");
  // The typed name is pending at this point too, so the empty list says that picking the order's
  // own table sends neither a move nor a rename.
  EXPECT_TRUE(moves.calls.isEmpty()) << "its own table";
  ASSERT_TRUE(moves.find("draft-rename-sheet"));

  moves.press("draft-rename-table");
  moves.pickTable("t-T5");
  moves.scene.clock.advance(Millis{400});
  // Were the typed name sent as well, "rename d2=Lina" would stand in this list and the comparison
  // would fail.
  EXPECT_EQ(moves.calls, QStringList{"move d2 to t-T5"}) << "the name typed before the move is dropped";
  EXPECT_FALSE(moves.find("draft-rename-sheet"));
}

// From inside a sheet (the phone's cart), an order parked on a table gives way to that table's screen.
TEST(ParkedStripMoves, OpeningAnOrderOnATableClosesTheSheetAndPushesTheTable) {
  MoveScene moves;
  QStringList switched;
  moves.scene.core.onSwitchToDraft = [&](const std::optional<CartId>& fromSent, const QString& id,
                                        const std::optional<HeldParkInput>& inHand, const auto&, const auto&) {
    const std::optional<QString> from = test::wireOf(fromSent);
    // The three parts make one string, so a plain "d2" says three things: this draft was asked
    // for, no cart was handed over to be parked, and no cart id came along. With a cart in hand it
    // would read "d2 parking the cart".
    switched << id + (inHand ? QStringLiteral(" parking the cart") : QString()) + (from ? *from : QString());
    // The answer names a table, and that is what leads on to the table's order screen, which the
    // provider override in MoveScene builds.
    return DraftSwitchView({.tableId = TableId(QStringLiteral("t-T4"))});
  };
  auto* home = moves.scene.show(new QWidget);
  // The strip belongs to the sheet and dies with it, so it is held by a pointer that turns null by
  // itself. The builder fills it when the sheet is built, hence the check after settling.
  QPointer<TellerHeldStrip> inSheet;
  SheetBuilder build = [&inSheet] {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("a-cart-sheet"));
    auto* column = new QVBoxLayout(body);
    inSheet = new TellerHeldStrip(CartPlace::counter(), HeldChipStyle::full, false);
    column->addWidget(inSheet);
    return body;
  };
  // Started and not waited for: the task ends when the sheet closes, and closing it is what the
  // tap on the tab further down has to do.
  launch(showKavroSheet<bool>(home, std::move(build), SheetOptions{.size = SheetSize::hug}));
  moves.scene.settle();
  ASSERT_TRUE(inSheet);
  ASSERT_EQ(inSheet->tabs()[1].id, QStringLiteral("d2"));
  inSheet->tabs()[1].onOpen();
  moves.scene.settle();
  EXPECT_EQ(switched, QStringList{"d2"}) << "opened alone, nothing parked in exchange";
  EXPECT_FALSE(moves.find("a-cart-sheet")) << "the sheet gave way";
  ASSERT_TRUE(moves.top());
  EXPECT_EQ(moves.top()->objectName(), QStringLiteral("screen.table_order"));
}

}  // namespace
}  // namespace kavro
