// The cart's lines: a combo part's up-charge, the tools row's two arrangements, the shared selection
// and the editor on tap, removing at once and by a confirmed swipe; the customer row and the bill's
// customer text; the cart anchors' landing point and flights.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/format.h"
#include "design_system/list_row.h"
#include "design_system/playful.h"
#include "design_system/stepper.h"
#include "feature_order/order_customer_row.h"
#include "feature_order/sell_cart_lines.h"
#include "feature_items/cart_anchor.h"
#include "order_hub/hub_core.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"
#include "toolkit/navigator.h"
#include "toolkit/swipe_dismiss.h"

namespace kavro {
namespace {

// The total follows the quantity at 14.00 each. The item id is the same whatever the name, so only
// the key tells two lines apart.
CartLineView cartLine(const QString& key, const QString& name = QStringLiteral("Latte"), qint64 qty = 1) {
  return CartLineView({.lineKey = key,
                       .itemId = QStringLiteral("latte"),
                       .name = name,
                       .qty = qty,
                       .lineTotalMinor = 1400 * qty,
                       .kind = QStringLiteral("item")});
}

// Only the up-charge varies, so the text before it is "Latte · Large" in all the cases.
CartPartView part(qint64 upcharge) {
  return CartPartView({.itemId = QStringLiteral("latte"),
                       .itemName = QStringLiteral("Latte"),
                       .sizeLabel = QStringLiteral("Large"),
                       .qty = 1,
                       .upchargeMinor = upcharge});
}

// One case of the table below; name becomes the ending of the test's name, so it must be unique
// and use only letters and digits.
struct UpchargeRow {
  const char* name;
  qint64 upcharge;
  const char* language;
};

class PartUpcharge : public ::testing::TestWithParam<UpchargeRow> {};

TEST_P(PartUpcharge, FollowsThePartTextOnlyAboveZero) {
  const UpchargeRow& row = GetParam();
  const QString shown = partFirstLine(part(row.upcharge), QStringLiteral("SAR"), QString::fromLatin1(row.language));
  // Zero is the edge case: nothing at all may follow the size, not even "+0.00" or trailing
  // spaces.
  if (row.upcharge == 0) {
    EXPECT_EQ(shown, QStringLiteral("Latte · Large"));
  } else {
    QString money = KavroFormat::money(row.upcharge, QStringLiteral("SAR"), QString::fromLatin1(row.language));
    // The formatted money may hold ordinary spaces, but the cart text must have no-break ones, so
    // the expected text is converted before comparing. Two ordinary spaces still stand before the
    // plus, and a line may break there.
    money.replace(QLatin1Char(' '), QChar(0x00A0));
    EXPECT_EQ(shown, QStringLiteral("Latte · Large  +") + money);
    // U+2212 is the true minus sign that the deal cut uses, so a mix-up of the two formats would
    // show here.
    EXPECT_FALSE(shown.contains(QChar(0x2212))) << "an up-charge is never written as a minus";
    // Nowhere inside "+SAR 2.50" may a narrow cart column break the line.
    const qsizetype plus = shown.lastIndexOf(QLatin1Char('+'));
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, shown);
    // Searching on from the plus sign, the next place where a line may break has to be the end of
    // the text, or there must be none. With an ordinary space in "+SAR 2.50", the finder would
    // stop before the 2.
    breaks.setPosition(plus);
    const qsizetype nextBreak = breaks.toNextBoundary();
    EXPECT_TRUE(nextBreak == -1 || nextBreak == shown.size()) << "breaks at " << nextBreak;
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, PartUpcharge,
                         ::testing::Values(UpchargeRow{"noneEnglish", 0, "en"}, UpchargeRow{"noneArabic", 0, "ar"},
                                           UpchargeRow{"moneyEnglish", 250, "en"},
                                           UpchargeRow{"moneyArabic", 250, "ar"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CartLineLook, ShowsTheDealOnlyWhileItCutsAndTheNotesTrimmed) {
  // Keys come back untranslated, so expected texts can name them directly. Only common.quoted
  // needs a real pattern, because the note is placed into its {text} slot.
  const auto tr = [](const QString& key) {
    return key == QLatin1String("common.quoted") ? QStringLiteral("“{text}”") : key;
  };
  // The deal has a label but no cut, and the notes hold spare spaces: one keeps its text once
  // trimmed, the other ends up empty.
  const CartLineView noCut({.lineKey = QStringLiteral("a"),
                            .itemId = QStringLiteral("latte"),
                            .name = QStringLiteral("Latte"),
                            .note = QStringLiteral("  no sugar "),
                            .qty = 2,
                            .lineTotalMinor = 2800,
                            .kitchenNote = QStringLiteral("  "),
                            .kind = QStringLiteral("item"),
                            .dealLabel = QStringLiteral("Two for one")});
  const CartLineLook plain = cartLineLook(noCut, QStringLiteral("SAR"), QStringLiteral("en"), tr);
  EXPECT_FALSE(plain.dealName) << "a deal that cuts nothing is not named";
  EXPECT_FALSE(plain.dealCut);
  EXPECT_FALSE(plain.kitchenNote) << "a blank kitchen note shows nothing";
  EXPECT_EQ(plain.note, QStringLiteral("“no sugar”"));

  // Now the same label comes with a cut of 700 minor units, which has to read as −SAR 7.00 with
  // the true minus sign.
  const CartLineView cut({.lineKey = QStringLiteral("a"),
                          .itemId = QStringLiteral("latte"),
                          .name = QStringLiteral("Latte"),
                          .qty = 2,
                          .lineTotalMinor = 2800,
                          .kitchenNote = QStringLiteral(" hot "),
                          .kind = QStringLiteral("item"),
                          .dealCutMinor = 700,
                          .dealLabel = QStringLiteral("Two for one")});
  const CartLineLook dealt = cartLineLook(cut, QStringLiteral("SAR"), QStringLiteral("en"), tr);
  EXPECT_EQ(dealt.dealName, QStringLiteral("Two for one"));
  EXPECT_EQ(dealt.dealCut, QStringLiteral("\u2212SAR 7.00"));
  // The label is the bare key because tr returns it as it is; the note after it has lost the
  // spaces around "hot".
  EXPECT_EQ(dealt.kitchenNote, QStringLiteral("sell.kitchen_note: hot"));
}

TEST(CartLineTools, OneRowExactlyAtTheCompactWidthAndTwoRowsOneUnitBelow) {
  CartLineTools tools(1, [](qint64) {}, [] {}, [] {});
  const int compact = compactToolsWidth(tools.tiles());
  // 3 × 40 + 86 = 206, so the pair of checks below sits right on the edge: 206 still gives one row
  // and 205 gives two.
  EXPECT_EQ(compact, 3 * 40 + 86) << "edit and remove, and the kitchen control's unit";
  tools.resize(compact, 48);
  EXPECT_TRUE(tools.isCompact());
  tools.resize(compact - 1, 48);
  EXPECT_FALSE(tools.isCompact());
}

// A counter cart of two lines over the hub's scripted core, shown in a window with a navigator (for
// the confirmation).
struct LinesScope : test::HubScope {
  ScopedFakeClock clock;
  // The cart as the scripted core sees it. Its callbacks read and change this list, so it must
  // outlive the widgets that call them.
  QList<CartLineView> lines{cartLine(QStringLiteral("a")), cartLine(QStringLiteral("b"), QStringLiteral("Tea"))};
  // Keys in the order the core was asked to remove them; an empty list means no removal got that
  // far.
  QStringList removed;
  // Each quantity sent to the core, kept without its line key.
  QList<qint64> quantities;
  QWidget window;
  Navigator* nav;
  QWidget* home;
  // Made once from the starting lines. Nothing here rebuilds the column after a removal, so tests
  // check removed instead of counting rows.
  QList<RoundLine*> rows;
  int edits = 0;

  // The core is scripted before any widget exists, because the lines may ask it for cart data as
  // soon as they are built or shown.
  explicit LinesScope(bool editOnTap = false) {
    core->onCartLines = [this](const auto&) { return lines; };
    // Fixed at two lines of 14.00 each; the totals do not follow a removal, so they are no use for
    // checking one.
    core->onCartTotals = [](const auto&) {
      return CartTotals({.itemCount = 2, .subtotalMinor = 2800, .totalMinor = 2800});
    };
    core->onCartMeta = [](const auto&) { return CartMeta({}); };
    core->onCartAppliedDeals = [](const auto&) { return QList<AppliedDealView>(); };
    core->onCartDealSuggestions = [](const auto&) { return QList<DealSuggestion>(); };
    core->onTakeDealNotices = [](const auto&) { return QStringList(); };
    core->onTakeStaffDrinkNotices = [](const auto&) { return QStringList(); };
    // Records the key first, then drops the line and returns what is left, so later reads of the
    // cart agree with the answer.
    core->onCartRemove = [this](const auto&, const QString& key) {
      removed << key;
      lines.removeIf([&](const CartLineView& l) { return l.lineKey() == key; });
      return lines;
    };
    core->onCartSetMeta = [](const auto&, const CartMeta&) {};
    // Only records the request: the cart stays as it was, even at quantity 0, so a test can step
    // down to 0 and still use the same line afterwards.
    core->onCartSetQty = [this](const auto&, const QString&, qint64 qty) {
      quantities << qty;
      return lines;
    };
    window.resize(420, 700);
    // The container is attached to the window before the navigator and the page go into it, so the
    // lines below can find it through their parents.
    provideContainer(&window, container);
    nav = new Navigator(&window);
    nav->setGeometry(window.rect());
    home = new QWidget;
    auto* column = new QVBoxLayout(home);
    for (const CartLineView& line : lines) {
      // Every line counts its edit requests in the one counter, whichever row was tapped.
      rows << new RoundLine({.place = CartPlace::counter(), .line = line, .currency = QStringLiteral("SAR"), .editOnTap = editOnTap,
                             .onEdit = [this] { ++edits; }});
      column->addWidget(rows.last());
    }
    column->addStretch();
    // The page must sit in a navigator route because the swipe's confirmation opens over it.
    nav->pushRoute(std::make_unique<PageRoute>([this] { return home; }, Route::Settings{"home"}));
    window.show();
    settle();
  }
  // The navigator is deleted by hand, taking its pages along while the window, the lists and the
  // container are still alive. The clock is flushed after that, before any member the callbacks
  // capture is gone.
  ~LinesScope() {
    delete nav;
    clock.flush();
  }
  // One second of fake time, meant to outlast the animations and dialogs that the tests set off;
  // no real time is spent waiting.
  void settle() { clock.advance(Millis{1000}); }
  void tap(int row) {
    // With no position given, the click lands in the middle of the face, away from the tools.
    QTest::mouseClick(rows[row]->face(), Qt::LeftButton);
    settle();
  }
  // Empty when no line of the counter cart is selected.
  std::optional<QString> selected() { return container.read(selectedCartLineProvider(CartPlace::counter())); }
  // A press on the line's face dragged sideways by `dx` over a few frames, then released.
  void swipe(int row, qreal dx) {
    QWidget* face = rows[row]->face();
    // A negative dx goes left and a positive one right on the screen, whatever the layout
    // direction; the starting point at 80 percent does not change with it either.
    const QPointF from(face->width() * 0.8, face->height() / 2.0);
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
      QMouseEvent event(type, at, face->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(face, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Eight moves, 40 ms apart, share out the distance: a dx of -300 goes in steps of 37.5 over
    // 320 ms. The clock moves on before each event, so no two moves fall on the same instant.
    for (int step = 1; step <= 8; ++step) {
      clock.advance(Millis{40});
      send(QEvent::MouseMove, from + QPointF(dx * step / 8, 0), Qt::LeftButton);
    }
    // The release repeats the last position, so it adds no travel, and it reports no button held,
    // as Qt does once a button is up.
    send(QEvent::MouseButtonRelease, from + QPointF(dx, 0), Qt::NoButton);
    settle();
  }
  // Null while no button of that name exists, which the tests use to tell whether a confirmation
  // is open.
  KavroButton* dialogButton(const char* name) { return window.findChild<KavroButton*>(name); }
};

TEST(CartLineSelection, ATapSelectsMovesOrClearsAndNeverOpensTheEditorWithoutEditOnTap) {
  LinesScope scope;
  scope.tap(0);
  EXPECT_EQ(scope.selected(), QStringLiteral("a"));
  EXPECT_TRUE(scope.rows[0]->isSelected());
  EXPECT_TRUE(scope.rows[0]->tools()->isVisible());
  EXPECT_FALSE(scope.rows[1]->tools()->isVisible());
  // The tiles sit clear of the selected card's 2-wide border.
  const QWidget* remove = scope.rows[0]->tools()->removeTile();
  // Takes the bottom edge of the tile in the card's coordinates and measures what is left beneath
  // it: more than 6, that is the border of 2 and a gap of over 4.
  const int under = scope.rows[0]->height() - remove->mapTo(scope.rows[0], QPoint(0, remove->height())).y();
  EXPECT_GT(under, 2 + 4);
  scope.tap(1);
  EXPECT_EQ(scope.selected(), QStringLiteral("b")) << "a tap elsewhere moves the selection";
  EXPECT_FALSE(scope.rows[0]->isSelected());
  scope.tap(1);
  EXPECT_EQ(scope.selected(), std::nullopt) << "a tap on the selected line deselects it";
  EXPECT_EQ(scope.edits, 0);
}

TEST(CartLineSelection, WithEditOnTapOnlyATapThatSelectsOpensTheEditor) {
  LinesScope scope(true);
  // The first tap selects line a and opens the editor; the second clears the selection and must
  // leave the count at 1.
  scope.tap(0);
  EXPECT_EQ(scope.edits, 1);
  scope.tap(0);
  EXPECT_EQ(scope.selected(), std::nullopt);
  EXPECT_EQ(scope.edits, 1) << "deselecting never opens the editor";
}

TEST(CartLineTools, TheStepperGoesDownToZeroAndTheRemoveTileRemovesAtOnce) {
  LinesScope scope;
  scope.tap(0);
  CartLineTools* tools = scope.rows[0]->tools();
  // The line starts at quantity 1, so one press on minus asks for 0. The scripted core keeps the
  // line, and the remove tile can then be tried on the same row.
  QTest::mouseClick(tools->stepper()->minusKey(), Qt::LeftButton);
  scope.settle();
  EXPECT_EQ(scope.quantities, QList<qint64>{0}) << "stepping down from 1 sends 0";
  QTest::mouseClick(tools->removeTile(), Qt::LeftButton);
  scope.settle();
  // Exactly one entry: stepping to 0 went through the quantity call alone and did not also remove
  // the line.
  EXPECT_EQ(scope.removed, QStringList{QStringLiteral("a")});
  EXPECT_EQ(scope.dialogButton("modal-primary"), nullptr) << "no confirmation for the tile";
}

TEST(CartLineSwipe, ASwipeTowardsTheStartAsksAndADeclineSpringsTheLineBack) {
  LinesScope scope;
  // In this left-to-right window a positive dx runs towards the end, so the line stays put and
  // nothing is asked.
  scope.swipe(0, 60);
  EXPECT_EQ(scope.dialogButton("modal-primary"), nullptr) << "towards the end nothing moves";
  EXPECT_EQ(scope.rows[0]->swipe()->offset(), 0);

  scope.swipe(0, -300);
  ASSERT_NE(scope.dialogButton("modal-secondary"), nullptr);
  EXPECT_GT(scope.rows[0]->swipe()->offset(), 0) << "held out while the teller decides";
  QTest::mouseClick(scope.dialogButton("modal-secondary"), Qt::LeftButton);
  scope.settle();
  EXPECT_EQ(scope.rows[0]->swipe()->offset(), 0);
  // Declining must leave the cart alone as well as put the line back.
  EXPECT_TRUE(scope.removed.isEmpty());

  // The same swipe once more shows that a declined line can still be swiped, and that only the
  // primary button leads to a removal.
  scope.swipe(0, -300);
  ASSERT_NE(scope.dialogButton("modal-primary"), nullptr);
  QTest::mouseClick(scope.dialogButton("modal-primary"), Qt::LeftButton);
  scope.settle();
  EXPECT_EQ(scope.removed, QStringList{QStringLiteral("a")});
}

TEST(CartLineSwipe, RightToLeftSwipesTheOtherWay) {
  LinesScope scope;
  // The direction changes after the lines are built and shown, so they have to follow the live
  // layout direction and not one stored at construction.
  scope.window.setLayoutDirection(Qt::RightToLeft);
  scope.settle();
  // The same leftward drag that asks in left-to-right now runs towards the end and is ignored.
  scope.swipe(1, -300);
  EXPECT_EQ(scope.dialogButton("modal-primary"), nullptr);
  scope.swipe(1, 300);
  EXPECT_NE(scope.dialogButton("modal-primary"), nullptr);
}

TEST(OnBillLine, AVoidedLineIsStruckWithItsTagUnchanged) {
  const TicketLineView voided({.id = QStringLiteral("l1"),
                               .name = QStringLiteral("Tea"),
                               .qty = 2,
                               .totalMinor = 900,
                               .voided = true,
                               .round = 1,
                               .firedAt = QStringLiteral("2026-12-14T10:00:00Z")});
  OnBillLine line(QStringLiteral("R1"), voided, QStringLiteral("SAR"), QStringLiteral("13:00"));
  EXPECT_TRUE(line.isStruck());
  // U+2066 and U+2069 wrap the time as a left-to-right run, so it keeps its order inside
  // right-to-left text. The time comes from the text passed in, not from the line's fired time.
  EXPECT_EQ(line.tagText(), QStringLiteral("R1 \u206613:00\u2069"));
  EXPECT_EQ(line.lineText(), QStringLiteral("\u20662×\u2069 Tea"));
  OnBillLine untimed(QStringLiteral("R2"), voided, QStringLiteral("SAR"), QString());
  // Without a time the tag is the round alone, with no trailing space and no empty pair of marks.
  EXPECT_EQ(untimed.tagText(), QStringLiteral("R2"));
}

// ---- customers -------------------------------------------------------------------------------------

CustomerView customer(const QString& name, bool member, std::optional<QString> phone = std::nullopt) {
  return CustomerView({.customerId = QStringLiteral("cu-1"),
                       .name = name,
                       .phone = std::move(phone),
                       .altContact = QStringLiteral("+20 100"),
                       .member = member});
}

TicketView bill(std::optional<QString> guest, std::optional<QString> customerId) {
  return TicketView({.id = TicketId(QStringLiteral("t1")),
                     .status = QStringLiteral("open"),
                     .guestName = std::move(guest),
                     .customerId = std::move(customerId),
                     .openedAt = QStringLiteral("2026-12-14T10:00:00Z")});
}

struct LabelRow {
  const char* name;
  std::optional<QString> guest;
  std::optional<CustomerView> known;  // none: the core no longer finds the customer
  // Kept apart from known so that a bill can point to a customer the core no longer returns, as in
  // customerGone.
  bool linked;
  // True when the guest name already stands as the title; the label then has to leave that name
  // out.
  bool guestNameIsTitle;
  // None means that the bill shows no customer text at all.
  std::optional<QString> expected;
};

class BillCustomerLabel : public ::testing::TestWithParam<LabelRow> {};

TEST_P(BillCustomerLabel, NamesTheCustomerOnceAndFallsBackToTheGuest) {
  const LabelRow& row = GetParam();
  test::FakeKavroBridge core;
  core.onTr = [](const QString& key) { return key; };
  core.onCustomerById = [&row](const QString&) { return row.known; };
  EXPECT_EQ(billCustomerLabel(core, bill(row.guest, row.linked ? std::optional(QStringLiteral("cu-1")) : std::nullopt),
                              row.guestNameIsTitle),
            row.expected);
}

// Names are compared without the spaces around them, so "Lina" and "  Lina " count as one. Under a
// title with that name only the member tag is left, or nothing for a non-member; a different name
// is shown in full. Under a table label the name is not yet on screen, so it appears even when
// both agree, and a bill without a found customer falls back to its guest.
INSTANTIATE_TEST_SUITE_P(
    Bills, BillCustomerLabel,
    ::testing::Values(
        LabelRow{"sameNameMember", QStringLiteral("Lina"), customer(QStringLiteral("  Lina "), true), true, true,
                 QStringLiteral("customers.member")},
        LabelRow{"sameNameNotMember", QStringLiteral(" Lina"), customer(QStringLiteral("Lina"), false), true, true,
                 std::nullopt},
        LabelRow{"otherNameMember", QStringLiteral("Table guest"), customer(QStringLiteral("Lina"), true), true, true,
                 QStringLiteral("\u2068Lina\u2069 · customers.member")},
        LabelRow{"tableLabelGuestNoCustomer", QStringLiteral("Omar"), std::nullopt, false, false,
                 QStringLiteral("Omar")},
        LabelRow{"titleGuestNoCustomer", QStringLiteral("Omar"), std::nullopt, false, true, std::nullopt},
        LabelRow{"customerGone", QStringLiteral("Omar"), std::nullopt, true, false, QStringLiteral("Omar")},
        LabelRow{"sameNameShownUnderTableLabel", QStringLiteral("Lina"), customer(QStringLiteral("Lina"), false), true,
                 false, QStringLiteral("Lina")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BillCustomerLabel, ACoreFailureReadsAsNoCustomer) {
  test::FakeKavroBridge core;
  // The lookup throws where the customerGone case returns none; both must give the guest name, and
  // the error must not leave the label function.
  core.onCustomerById = [](const QString&) -> std::optional<CustomerView> {
    throw KavroError::offline(QStringLiteral("down"));
  };
  EXPECT_EQ(billCustomerLabel(core, bill(QStringLiteral("Omar"), QStringLiteral("cu-1")), false), QStringLiteral("Omar"));
}

// Across the four cases the row is shown if there is a customer or the right to attach one, and it
// is removable only with both.
struct RowCase {
  const char* name;
  bool linked;
  bool mayAttach;
  bool shown;
  bool removable;
};

class CustomerRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(CustomerRow, ShownAndRemovableByCustomerAndPermission) {
  const RowCase& row = GetParam();
  test::HubScope scope;
  ScopedFakeClock clock;
  // Only customers.attach can be granted, so a row that asked for some other right would fail the
  // cases that expect it.
  scope.core->onCan = [&row](const QString& key) { return row.mayAttach && key == QLatin1String("customers.attach"); };
  scope.core->onCustomerById = [](const QString&) { return customer(QStringLiteral("Lina"), true, QStringLiteral("+966 5")); };
  QWidget window;
  provideContainer(&window, scope.container);
  // Two levels are needed: the outer one tells whether the callback ran at all, the inner one
  // holds the customer it was given, where none means removed.
  std::optional<std::optional<CustomerView>> changed;
  auto* rowWidget = new OrderCustomerRow(row.linked ? std::optional(QStringLiteral("cu-1")) : std::nullopt,
                                         [&](const std::optional<CustomerView>& c) { changed = c; }, &window);
  window.show();
  clock.advance(Millis{500});
  EXPECT_EQ(rowWidget->isVisible(), row.shown);
  // The tile does not exist at all without the right to remove, rather than being there but
  // disabled or hidden.
  EXPECT_EQ(rowWidget->removeTile() != nullptr, row.removable);
  if (row.shown) {
    EXPECT_EQ(rowWidget->row()->objectName(), QStringLiteral("order.customer"));
    // The name stands between isolation marks, so its direction cannot disturb the member tag
    // beside it. The phone number is known here but is not part of the value.
    EXPECT_EQ(rowWidget->row()->data().value,
              row.linked ? QStringLiteral("\u2068Lina\u2069 · customers.member") : QStringLiteral("customers.search_hint"));
  }
  if (row.removable) {
    QTest::mouseClick(rowWidget->removeTile(), Qt::LeftButton);
    clock.advance(Millis{500});
    ASSERT_TRUE(changed);
    EXPECT_FALSE(*changed) << "removing hands back none";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, CustomerRow,
                         ::testing::Values(RowCase{"nothingWithoutRight", false, false, false, false},
                                           RowCase{"searchWithRight", false, true, true, false},
                                           RowCase{"customerWithoutRight", true, false, true, false},
                                           RowCase{"customerWithRight", true, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- anchors -------------------------------------------------------------------------------------

struct AnchorScope {
  ScopedFakeClock clock;
  QWidget window;
  CartAnchors anchors;
  CartFlightLayer* layer;
  QWidget* page;
  CartAnchorPad* panel;
  CartAnchorPad* bar;

  AnchorScope() {
    window.resize(400, 600);
    page = new QWidget;
    layer = new CartFlightLayer(page, &window);
    layer->setGeometry(window.rect());
    // The scope is provided on the layer, an ancestor of the page, before the pads are made, so
    // that they can find these anchors through their parents.
    CartAnchorScope::provide(layer, &anchors);
    // Gives the anchors the layer on which their flights are drawn and counted.
    anchors.attachOverlay(layer);
    // The flag tells the two apart: false is the cart panel and true the bar. Both are 40 × 40, so
    // the middle of each is at (20, 20) in its own coordinates.
    panel = new CartAnchorPad(new QWidget, false, page);
    panel->setGeometry(20, 20, 40, 40);
    bar = new CartAnchorPad(new QWidget, true, page);
    bar->setGeometry(300, 540, 40, 40);
    window.show();
    clock.advance(Millis{100});
  }
};

TEST(CartAnchors, ThePanelWinsWhenBothAreLaidOutAndTheBarServesAlone) {
  AnchorScope scope;
  EXPECT_EQ(scope.panel->anchors(), &scope.anchors);
  // The landing point is in global coordinates, hence the mapping. With both pads laid out it is
  // the panel's middle; hiding the panel hands it to the bar, and hiding both leaves none.
  EXPECT_EQ(scope.anchors.center(), QPointF(scope.panel->mapToGlobal(QPointF(20, 20))));
  scope.panel->hide();
  EXPECT_EQ(scope.anchors.center(), QPointF(scope.bar->mapToGlobal(QPointF(20, 20))));
  scope.bar->hide();
  EXPECT_EQ(scope.anchors.center(), std::nullopt);
}

TEST(CartAnchors, NoFlightOutsideAScopeOrWithoutATarget) {
  ScopedFakeClock clock;
  QWidget window;
  // This window provides no scope, so the pad has to work without anchors and report null.
  auto* pad = new CartAnchorPad(new QWidget, false, &window);
  window.show();
  EXPECT_EQ(pad->anchors(), nullptr) << "outside any scope the icon stands alone";
  EXPECT_EQ(CartAnchors::maybeOf(pad), nullptr);

  AnchorScope scope;
  scope.panel->hide();
  scope.bar->hide();
  // With both pads hidden there is nowhere to land, so the request is dropped: even a second later
  // no landing has been counted.
  scope.anchors.fly(QPointF(100, 100));
  scope.clock.advance(Millis{1000});
  EXPECT_EQ(scope.anchors.pulse(), 0);
}

TEST(CartAnchors, TwoQuickFlightsEachLandAndDipTheIconOnce) {
  AnchorScope scope;
  int dips = 0;
  QObject::connect(&scope.panel->nudge()->play(), &AnimationController::statusChanged, [&](AnimationStatus status) {
    // Each dip starts with the animation running forward, so counting that status counts dips and
    // leaves out their way back and their end.
    if (status == AnimationStatus::forward) ++dips;
  });
  scope.anchors.fly(QPointF(200, 300));
  scope.clock.advance(Millis{50});
  // The second flight is asked for 50 ms after the first, while that one is still in the air, so
  // this also checks that it neither replaces the first nor merges with it.
  scope.anchors.fly(QPointF(200, 300));
  EXPECT_EQ(scope.layer->flightsUnderway(), 1) << "a flight starts after the current frame";
  scope.clock.advance(Millis{20});
  EXPECT_EQ(scope.layer->flightsUnderway(), 2);
  // Two seconds are enough for both to land; each landing adds one to the pulse and gives one dip,
  // so both counts end at 2.
  scope.clock.advance(Millis{2000});
  EXPECT_EQ(scope.anchors.pulse(), 2);
  EXPECT_EQ(dips, 2);
}

}  // namespace
}  // namespace kavro
