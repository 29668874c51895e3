// The extras page and its step row: section letters and order for Latin and Arabic names, the grid's
// columns, the rail's rows; against simcore's demo bagel: the tap rules with the refusal at the
// maximum, a rail drag with one haptic per letter, watching only the own group, opening from the row;
// their looks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app_core/app_toast.h"
#include "app_core/core_access.h"
#include "core_bridge/uitext.h"
#include "design_system/clipped_text.h"
#include "design_system/looks.h"
#include "design_system/panel.h"
#include "design_system/sheet.h"
#include "design_system/status.h"
#include "design_system/theme.h"
#include "design_system/touch.h"
#include "feature_items/extras_page.h"
#include "harness/screens.h"
#include "order_hub/catalog_state.h"
#include "order_hub/hub_window.h"
#include "order_hub/order_providers.h"
#include "order_scene.h"
#include "panel_window.h"
#include "simcore/runtime.h"
#include "simcore/simcore_fixture.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// ---- letters and sections -------------------------------------------------------------------------

struct LetterRow {
  // Becomes the test's name suffix through the lambda at the end of the suite, so it must be
  // unique and hold ASCII letters, digits or underscores; gtest rejects spaces and dashes.
  const char* name;
  const char* text;
  // The expected section letter as UTF-8. It may be longer than one character, as the "SS" case
  // shows, so it is compared as a string.
  const char* letter;
};

class ExtrasLetter : public ::testing::TestWithParam<LetterRow> {};

// Both sides go through fromUtf8 because the Arabic, Persian and emoji rows are multi-byte;
// reading them as Latin-1 would compare broken text.
TEST_P(ExtrasLetter, OfAName) {
  EXPECT_EQ(extrasIndexLetter(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().letter));
}

// Leading spaces are skipped before the letter is taken. An accented capital is not reduced to its
// base letter and lands in "#", while ß upper-cases to "SS" and keeps that as its letter. The four
// marked alef forms fold to plain alef, but teh marbuta and alef maksura stay themselves. Persian
// letters outside the Arabic set, blank text and empty text give "#".
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtrasLetter,
    ::testing::Values(LetterRow{"LatinLower", "apple", "A"}, LetterRow{"LeadingSpaces", "  banana", "B"},
                      LetterRow{"AccentedCapital", "\u00C9clair", "#"}, LetterRow{"Digit", "7up", "#"},
                      LetterRow{"Sign", "(house) sauce", "#"}, LetterRow{"UpperCaseOfTwoLetters", "\u00DFe", "SS"},
                      LetterRow{"AlefHamzaAbove", "أرز", "ا"}, LetterRow{"AlefHamzaBelow", "إكليل", "ا"},
                      LetterRow{"AlefMadda", "آيس", "ا"}, LetterRow{"AlefWasla", "ٱلف", "ا"},
                      LetterRow{"PlainAlef", "اوريغانو", "ا"}, LetterRow{"TehMarbutaKeepsItsOwn", "ةلة", "ة"},
                      LetterRow{"AlefMaksuraKeepsItsOwn", "ىى", "ى"}, LetterRow{"PersianPehOutside", "پنیر", "#"},
                      LetterRow{"PersianGafOutside", "گل", "#"}, LetterRow{"Blank", "   ", "#"},
                      LetterRow{"Empty", "", "#"}, LetterRow{"OutsideTheBasicPlane", "\U0001F600 smile", "#"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SectionRow {
  const char* name;
  // Given in an order that differs from the expected one in each row, so a grouping that forgot to
  // sort would fail.
  QList<std::pair<const char*, const char*>> addons;  // id, name
  const char* sections;                               // "letter:id,id|letter:id"
};

class ExtrasSections : public ::testing::TestWithParam<SectionRow> {};

// The sections are flattened into one string, so a single comparison covers the letters, the order
// of the sections and the order inside them, and a failure prints the whole result.
TEST_P(ExtrasSections, SortAndGroup) {
  QList<ItemAddonView> addons;
  // Section name and price are the same for each add-on, so only id and name can influence the
  // order.
  for (const auto& [id, name] : GetParam().addons)
    addons << ItemAddonView(QString::fromLatin1(id), QString::fromUtf8(name), QStringLiteral("extra"), 0);
  QStringList shown;
  for (const ExtrasSection& s : extrasSections(addons)) {
    QStringList ids;
    for (const ItemAddonView& a : s.addons) ids << a.id();
    shown << s.letter + QLatin1Char(':') + ids.join(QLatin1Char(','));
  }
  EXPECT_EQ(shown.join(QLatin1Char('|')), QString::fromUtf8(GetParam().sections));
}

// Sorting uses the folded name. The alef row compares as اب, ابرة, ابن, ارز, الف, which gives
// x1,x4,x3,x2,x5. In the tatweel row بـيض counts as بيض and follows بيت; were the stretch
// character compared, t1 would come before t3. "Mint", "mint" and "MINT " are equal once trimmed
// and case-folded, so the id decides: b, m, z. The "#" section leads, then Latin, then Arabic.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtrasSections,
    ::testing::Values(
        SectionRow{"LatinCaseFolded", {{"b1", "  banana"}, {"a2", "Avocado"}, {"a1", "apple"}}, "A:a1,a2|B:b1"},
        SectionRow{"OtherComesFirst",
                   {{"o", "olive"}, {"d", "7up"}, {"p", "(house) sauce"}, {"e", "\u00C9clair"}},
                   "#:p,d,e|O:o"},
        SectionRow{"AlefFormsFoldTogetherAndSortAsPlain",
                   {{"x2", "أرز"}, {"x5", "ٱلف"}, {"x3", "ابن"}, {"x1", "آب"}, {"x4", "إبرة"}},
                   "ا:x1,x4,x3,x2,x5"},
        SectionRow{"TatweelIgnored", {{"t1", "بـيض"}, {"t2", "بطاطا"}, {"t3", "بيت"}}, "ب:t2,t3,t1"},
        SectionRow{"ArabicLettersOwnPersianOutside",
                   {{"m4", "گل"}, {"m3", "پنیر"}, {"m2", "ى"}, {"m1", "ة"}},
                   "#:m3,m4|ة:m1|ى:m2"},
        SectionRow{"BlankName", {{"s2", "apple"}, {"s1", "   "}}, "#:s1|A:s2"},
        SectionRow{"TiesById", {{"z", "Mint"}, {"b", "mint"}, {"m", "MINT "}}, "M:b,m,z"},
        SectionRow{"LettersInOrderOfFirstAppearance", {{"l2", "زعتر"}, {"l1", "zaatar"}, {"l3", "apple"}},
                   "A:l3|Z:l1|ز:l2"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ColumnRow {
  const char* name;
  qreal width;
  int columns;
};

class ExtrasColumns : public ::testing::TestWithParam<ColumnRow> {};

TEST_P(ExtrasColumns, FromTheWidth) {
  EXPECT_EQ(extrasColumns(GetParam().width), GetParam().columns);
}

// The expected values fit one column per full 150 of width, held between 2 and 5: 299 gives 1 and
// is raised to 2, 749 gives 4, 750 gives 5, and 1600 would give 10 but stays at 5. The pairs on
// either side of a step catch rounding up.
INSTANTIATE_TEST_SUITE_P(Cases, ExtrasColumns,
                         ::testing::Values(ColumnRow{"Narrow", 180, 2}, ColumnRow{"JustUnder300", 299, 2},
                                           ColumnRow{"Middle", 450, 3}, ColumnRow{"Six100", 600, 4},
                                           ColumnRow{"JustUnder750", 749, 4}, ColumnRow{"Wide", 750, 5},
                                           ColumnRow{"VeryWide", 1600, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RailRow {
  const char* name;
  qreal height;
  int letters;
  // Measured from the top of the rail; it may lie outside the rail, as during a drag that has left
  // it.
  qreal y;
  int index;
};

class ExtrasRail : public ::testing::TestWithParam<RailRow> {};

// The hit is the row number (y - top) / rowHeight, cut to a whole number and held within the
// letters. With top 28 and rows of 36, y 64 gives 1, y 171 gives 3.97 and so 3, and y 199 gives
// 4.75, held at 3. In the short rail 20 rows of 14 need 280 in a height of 100, so the centred
// block starts at -90 and y 0 falls in row 6.
TEST_P(ExtrasRail, HitTest) {
  const RailRow& r = GetParam();
  EXPECT_EQ(IndexRailRows::of(r.height, r.letters).hit(r.y), r.index);
}

// 200 high with 4 letters: rows of 36 from 28.
INSTANTIATE_TEST_SUITE_P(Cases, ExtrasRail,
                         ::testing::Values(RailRow{"AboveTheLetters", 200, 4, 3, 0},
                                           RailRow{"InsideTheFirst", 200, 4, 30, 0},
                                           RailRow{"StartOfTheSecond", 200, 4, 64, 1},
                                           RailRow{"EndOfTheLast", 200, 4, 171, 3},
                                           RailRow{"BelowTheLetters", 200, 4, 199, 3},
                                           RailRow{"FarOutside", 200, 4, -500, 0},
                                           RailRow{"ShortRailRowsKeep14", 100, 20, 0, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// The page shown in `window` (the page has no meta-object of its own to find it by type).
ExtrasPage* pageIn(QWidget& window) {
  // Found by object name and then cast. The result is null when no page is open, which is how the
  // tests see that a page has closed.
  return dynamic_cast<ExtrasPage*>(window.findChild<QWidget*>(QStringLiteral("extras-page")));
}

// ---- against simcore -------------------------------------------------------------------------------

class ExtrasOnSimcore : public test::OrderScene {
 protected:
  // The base goes first because makeArgs reads its container and core, and the arguments come
  // before the subscription because they are the provider's key. A fatal failure here makes gtest
  // skip the test body, so a missing toppings group is reported once, at its cause.
  void SetUp() override {
    OrderScene::SetUp();
    args.emplace(makeArgs());
    watch.emplace(container->listen(itemConfigProvider(*args), [](const ItemConfigState&) {}));
    toppings = toppingsOf(*args);
    ASSERT_FALSE(toppings.addons.isEmpty());
  }
  // A new sheet's arguments for the demo bagel, its names in the language in force.
  ItemSheetArgs makeArgs() {
    // ASSERT cannot be used in a function that returns a value, so the check is an EXPECT, and
    // value() below throws if the bagel is absent rather than going on without it.
    const std::optional<MenuItemView> bagel =
        container->read(catalogProvider).menuItemById(QStringLiteral("it-bagel"));
    EXPECT_TRUE(bagel.has_value());
    return ItemSheetArgs::make(std::nullopt, CartPlace::counter(), bagel.value(),
                               settled(core->listItemAddons(QStringLiteral("it-bagel"))),
                               settled(core->listItemModifierGroups(QStringLiteral("it-bagel"))), std::nullopt);
  }
  // Builds the groups as a sheet would, with names translated by the core, and picks the toppings.
  // An absent group comes back default-constructed, which SetUp detects by its empty add-on list.
  AddonGroup toppingsOf(const ItemSheetArgs& a) {
    for (const AddonGroup& g : fromCoreGroups(a, [this](const QString& key) { return trKey(*core, key); }))
      if (g.id == QLatin1String("mg-toppings")) return g;
    return {};
  }
  // Reverse order of building: the widgets made on the container go first, then the subscription,
  // and the base that was set up first goes last.
  void TearDown() override {
    screen.reset();
    watch.reset();
    OrderScene::TearDown();
  }
  // Looks the notifier up by the current arguments at each call, so after `args` is replaced, as
  // in Screens, it reaches the new sheet's state and not the old one.
  ItemConfigNotifier& config() { return container->notifier(itemConfigProvider(*args)); }
  // Searches the item's own add-ons and gives 0 for an unknown id. An add-on put only into a group
  // by a test, such as "long", is therefore charged 0 whatever price it carries.
  qint64 charged(const QString& id) const {
    for (const ItemAddonView& a : args->itemAddons)
      if (a.id() == id) return a.priceMinor();
    return 0;
  }
  // The lambda holds the fixture and reads `args` when called, not when made, so it follows a
  // later replacement of the arguments. Widgets that keep it must not outlive the fixture.
  ChargedOf chargedOf() {
    return [this](const QString& id) { return charged(id); };
  }
  // Each call replaces the screen, so a page or cell pointer from an earlier call must not be used
  // afterwards. The pump at the end lets layout and first builds finish before the caller reads
  // sizes or counters.
  ExtrasPage* openPage(AddonGroup group, QSize size = {420, 700}) {
    screen.emplace(*container);
    auto* page = new ExtrasPage(*args, std::move(group), QStringLiteral("SAR"), chargedOf(), screen->page);
    page->resize(size);
    page->show();
    pump();
    return page;
  }
  void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    pump();
  }

  std::optional<Subscription> watch;
  // Optional so that it can be replaced when the language changes. It identifies the sheet's
  // state, so `watch` has to be renewed along with it.
  std::optional<ItemSheetArgs> args;
  AddonGroup toppings;
};

TEST_F(ExtrasOnSimcore, ChosenCellsAddOneMinusLowersAndTheMaximumRefuses) {
  AddonGroup two = toppings;
  // Set on a copy, so the fixture's group stays as the core gave it. The limit counts different
  // add-ons, not quantities: avocado alone may go to 2 above.
  two.maxPicks = 2;
  ExtrasPage* page = openPage(two);
  ExtraCell* avocado = page->cell(QStringLiteral("ad-tp-avocado"));
  ExtraCell* basil = page->cell(QStringLiteral("ad-tp-basil"));
  ExtraCell* capers = page->cell(QStringLiteral("ad-tp-capers"));
  ASSERT_TRUE(avocado && basil && capers);
  EXPECT_EQ(avocado->priceText(), QStringLiteral("+SAR 4.00"));
  EXPECT_EQ(basil->priceText(), QString()) << "a free add-on shows no price";
  EXPECT_TRUE(avocado->badge()->isHidden());

  click(avocado);
  click(avocado);
  EXPECT_EQ(avocado->qty(), 2) << "a chosen cell adds one, never removes";
  EXPECT_TRUE(avocado->badge()->isVisible());
  EXPECT_EQ(avocado->badge()->accessibleName(), QStringLiteral("2"));
  click(avocado->less());
  EXPECT_EQ(avocado->qty(), 1);
  // Lowering from 1 takes the add-on out altogether, which frees its place under the maximum and
  // hides both the badge and the minus button.
  click(avocado->less());
  EXPECT_EQ(avocado->qty(), 0);
  EXPECT_TRUE(avocado->badge()->isHidden());
  EXPECT_TRUE(avocado->less()->isHidden());

  click(avocado);
  click(basil);
  // No toast may exist yet, otherwise the check after the third add-on could not tell that the
  // refusal raised it.
  EXPECT_FALSE(container->read(appToastProvider).has_value());
  click(capers);
  EXPECT_EQ(capers->qty(), 0) << "a third add-on is refused at a maximum of 2";
  EXPECT_TRUE(container->read(appToastProvider).has_value()) << "the refusal is said";
  auto* count = page->findChild<StatusChip*>(QStringLiteral("extras-count"));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->labelPiece().text(), QStringLiteral("2 chosen"));
  EXPECT_EQ(count->tone(), ChipTone::accent);
  // Reads the notifier's state as well as the widgets: the refused add-on must not have been
  // stored behind a cell that merely shows 0.
  EXPECT_EQ(config().state().multi.find(QStringLiteral("mg-toppings"))->size(), 2);
}

TEST_F(ExtrasOnSimcore, TheRowAndThePageWatchOnlyTheirOwnGroup) {
  ExtrasPage* page = openPage(toppings);
  auto* row = new ExtrasStepRow(*args, toppings, QStringLiteral("SAR"), chargedOf(), false, screen->page);
  row->show();
  pump();
  // Counted after the pump, so the first builds are not mistaken for reactions to the changes that
  // follow.
  const int pageBefore = page->rebuilds();
  const int rowBefore = row->rebuilds();

  config().setQty(3);
  // A different group id with the same add-on id. A page that matched on the add-on instead of the
  // group would rebuild here and fail.
  AddonGroup other = toppings;
  other.id = QStringLiteral("other");
  config().toggleMulti(other, QStringLiteral("ad-tp-dill"));
  pump();
  EXPECT_EQ(page->rebuilds(), pageBefore);
  EXPECT_EQ(row->rebuilds(), rowBefore);

  // The toggle chooses dill with quantity 1 and the two increments bring it to 3. That is still
  // one add-on, hence "Dill ×3" in the summary but 1 in the chip.
  config().toggleMulti(toppings, QStringLiteral("ad-tp-dill"));
  config().incMulti(toppings, QStringLiteral("ad-tp-dill"));
  config().incMulti(toppings, QStringLiteral("ad-tp-dill"));
  pump();
  EXPECT_GT(page->rebuilds(), pageBefore);
  EXPECT_EQ(page->cell(QStringLiteral("ad-tp-dill"))->qty(), 3);
  EXPECT_EQ(row->summaryText(), QStringLiteral("Dill ×3"));
  auto* count = row->findChild<StatusChip*>(QStringLiteral("extras-step-count"));
  EXPECT_EQ(count->labelPiece().text(), QStringLiteral("1")) << "distinct add-ons, not quantities";
  EXPECT_FALSE(count->isHidden());
}

TEST_F(ExtrasOnSimcore, TheFocusedBorderAnimatesAndJumpsUnderReducedMotion) {
  screen.emplace(*container);
  auto* row = new ExtrasStepRow(*args, toppings, QStringLiteral("SAR"), chargedOf(), false, screen->page);
  row->show();
  pump();
  EXPECT_EQ(row->summaryText(), QStringLiteral("Nothing chosen"));
  EXPECT_TRUE(row->findChild<StatusChip*>(QStringLiteral("extras-step-count"))->isHidden());
  EXPECT_DOUBLE_EQ(row->borderWidth(), 1.0);
  // The fake clock steps the animation from 1 to 2. At 150 ms the width must lie strictly between
  // them and at 350 ms it must have arrived, so a duration outside that span breaks the test.
  row->setFocused(true);
  clock.advance(150ms);
  EXPECT_GT(row->borderWidth(), 1.0);
  EXPECT_LT(row->borderWidth(), 2.0);
  clock.advance(200ms);
  EXPECT_DOUBLE_EQ(row->borderWidth(), 2.0);

  // With reduced motion, one 16 ms frame is enough to be back at exactly 1; a running animation
  // would still be somewhere in between.
  overrideMedia(&screen->window, MediaOverride{.reducedMotion = true});
  row->setFocused(false);
  clock.advance(16ms);
  EXPECT_DOUBLE_EQ(row->borderWidth(), 1.0);
}

// Keys reach the rail as a Tab stop and walk it letter by letter; leaving it ends the jump.
TEST_F(ExtrasOnSimcore, TheRailIsWalkedByKeys) {
  ExtrasPage* page = openPage(toppings);
  ExtrasIndexRail* rail = page->rail();
  ASSERT_NE(rail, nullptr);
  EXPECT_TRUE(rail->focusPolicy() & Qt::TabFocus);
  const QStringList letters = rail->letters();
  ASSERT_GE(letters.size(), 3);
  rail->setFocus();
  // With no letter active yet, the first Down lands on the first letter, not the second.
  QTest::keyClick(rail, Qt::Key_Down);
  EXPECT_EQ(page->activeLetter(), std::optional(letters.at(0)));
  QTest::keyClick(rail, Qt::Key_Down);
  EXPECT_EQ(page->activeLetter(), std::optional(letters.at(1)));
  QScrollBar* bar = page->scroll()->verticalScrollBar();
  // A scroll bar cannot pass its maximum, so a section near the end may not reach the top of the
  // view. The smaller of the two values is what a correct jump gives.
  EXPECT_EQ(bar->value(), std::min(page->anchor(letters.at(1))->y(), bar->maximum()));
  QTest::keyClick(rail, Qt::Key_End);
  EXPECT_EQ(page->activeLetter(), std::optional(letters.last()));
  QTest::keyClick(rail, Qt::Key_Up);
  EXPECT_EQ(page->activeLetter(), std::optional(letters.at(letters.size() - 2)));
  rail->clearFocus();
  EXPECT_FALSE(page->activeLetter().has_value());
}

TEST_F(ExtrasOnSimcore, ARailDragJumpsWithOneHapticPerLetter) {
  ExtrasPage* page = openPage(toppings);
  ExtrasIndexRail* rail = page->rail();
  ASSERT_NE(rail, nullptr);
  const QStringList letters = rail->letters();
  // Four letters are needed so that the third, where the drag starts, is not also the last;
  // otherwise the second haptic expected below would never come.
  ASSERT_GE(letters.size(), 4);
  EXPECT_EQ(letters.first(), QStringLiteral("#")) << "the digit-led name's section comes first";
  const IndexRailRows rows = rail->rows();
  // Gives a y inside row i, with `within` as the fraction of its height. For top 28 and rows of
  // 36, row 2 at 0.2 is 107 and at 0.8 is 128, both in the same row.
  const auto rowY = [&](int i, qreal within) { return int(rows.top + i * rows.rowHeight + within * rows.rowHeight); };
  pulses.clear();

  QTest::mousePress(rail, Qt::LeftButton, {}, QPoint(18, rowY(2, 0.2)));
  // Built by hand to look like a drag: no button caused the event, but the left one is listed as
  // held.
  QMouseEvent move(QEvent::MouseMove, QPointF(18, rowY(2, 0.8)), rail->mapToGlobal(QPointF(18, rowY(2, 0.8))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(rail, &move);
  EXPECT_EQ(page->activeLetter(), std::optional(letters.at(2)));
  EXPECT_EQ(pulses.size(), 1) << "moving within one row gives one haptic";
  ExtraCell* anchor = page->anchor(letters.at(2));
  ASSERT_NE(anchor, nullptr);
  EXPECT_EQ(anchor->letter(), letters.at(2));
  QScrollBar* bar = page->scroll()->verticalScrollBar();
  EXPECT_EQ(bar->value(), std::min(anchor->y(), bar->maximum()));

  QMouseEvent below(QEvent::MouseMove, QPointF(18, rail->height() + 40),
                    rail->mapToGlobal(QPointF(18, rail->height() + 40)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(rail, &below);
  EXPECT_EQ(page->activeLetter(), std::optional(letters.last())) << "beyond the bottom keeps the last letter";
  EXPECT_EQ(bar->value(), bar->maximum());
  // One haptic for the row pressed and one for the last letter. The letters jumped over between
  // the two events give none.
  EXPECT_EQ(pulses.size(), 2);
  QTest::mouseRelease(rail, Qt::LeftButton, {}, QPoint(18, rail->height() - 1));
  EXPECT_FALSE(page->activeLetter().has_value());
}

TEST_F(ExtrasOnSimcore, OneSectionHasNoRailAndEveryCellIsLaidOut) {
  AddonGroup c = toppings;
  // Keeps the names starting with a capital C, which leaves a single section. An index with one
  // letter has nothing to jump to, so no rail is made.
  c.addons.removeIf([](const ItemAddonView& a) { return !a.name().startsWith(QLatin1Char('C')); });
  ASSERT_GE(c.addons.size(), 3);
  ExtrasPage* single = openPage(c, {300, 500});
  EXPECT_EQ(single->rail(), nullptr);
  EXPECT_EQ(single->columns(), 2);

  // This replaces the screen, so `single` is no longer valid from here on.
  ExtrasPage* page = openPage(toppings, {820, 500});
  ASSERT_NE(page->rail(), nullptr);
  // Compared with the viewport's width, not the page's 820, because the grid gets only what the
  // scroll area leaves for it.
  EXPECT_EQ(page->columns(), extrasColumns(page->scroll()->viewport()->width()));
  // Every cell exists with its place, none built lazily.
  for (const ItemAddonView& a : toppings.addons) {
    ExtraCell* cell = page->cell(a.id());
    ASSERT_NE(cell, nullptr) << a.id().toStdString();
    EXPECT_EQ(cell->height(), ExtraCell::kHeight);
  }
}

TEST_F(ExtrasOnSimcore, ACutNameIsHeldForItsFullTextAndTheHoldAddsNothing) {
  AddonGroup group = toppings;
  // Only the page's group gets this add-on; the item's own list does not. The name is far too long
  // for a cell in a page 300 wide.
  group.addons.prepend(ItemAddonView(QStringLiteral("long"),
                                     QStringLiteral("Slow-roasted heirloom tomatoes with basil and a little sea salt"),
                                     QStringLiteral("extra"), 300));
  ExtrasPage* page = openPage(group, {300, 600});
  ExtraCell* cell = page->cell(QStringLiteral("long"));
  ASSERT_NE(cell, nullptr);
  cell->grab();  // painting measures the name
  pump();
  ASSERT_TRUE(cell->nameIsCut());
  QTest::mousePress(cell, Qt::LeftButton, {}, cell->rect().center());
  // Long enough for the press to count as a hold. The time passes on the fake clock, and the
  // release then has to leave the quantity alone.
  clock.advance(800ms);
  pump();
  QTest::mouseRelease(cell, Qt::LeftButton, {}, cell->rect().center());
  pump();
  KavroHoldHint* hint = cell->nameHint();
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->isShowing()) << "the hold shows the whole name";
  EXPECT_EQ(hint->message(), QStringLiteral("Slow-roasted heirloom tomatoes with basil and a little sea salt"));
  EXPECT_EQ(cell->qty(), 0) << "a hold is not a tap";
}

TEST_F(ExtrasOnSimcore, TheStepRowOpensThePageAndDoneClosesIt) {
  screen.emplace(*container);
  auto* row = new ExtrasStepRow(*args, toppings, QStringLiteral("SAR"), chargedOf(), false, screen->page);
  row->resize(360, 80);
  row->show();
  pump();
  click(row);
  // Lets the opening transition end, so the page is in place before it is searched and clicked.
  clock.advance(600ms);
  pump();
  auto* page = pageIn(screen->window);
  ASSERT_NE(page, nullptr);
  click(page->cell(QStringLiteral("ad-tp-feta")));
  // The row already shows the choice while the page is open: both work on the same state, and Done
  // has nothing to apply.
  EXPECT_EQ(row->summaryText(), QStringLiteral("Feta"));
  click(page->findChild<QWidget*>(QStringLiteral("extras-done")));
  clock.advance(600ms);
  pump();
  EXPECT_EQ(pageIn(screen->window), nullptr);
  EXPECT_EQ(row->summaryText(), QStringLiteral("Feta")) << "closing undoes nothing";
}

TEST_F(ExtrasOnSimcore, Screens) {
  for (const test::Look& look : test::kLooks) {
    // The locale has to change before makeArgs, as the names are fetched in the language in force
    // at that moment.
    core->setLocale(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    args.emplace(makeArgs());
    watch.emplace(container->listen(itemConfigProvider(*args), [](const ItemConfigState&) {}));
    // Derived again because the fixture's `toppings` still carries the names read in SetUp.
    const AddonGroup group = toppingsOf(*args);
    config().toggleMulti(group, QStringLiteral("ad-tp-halloumi"));
    config().toggleMulti(group, QStringLiteral("ad-tp-egg"));
    config().incMulti(group, QStringLiteral("ad-tp-egg"));
    config().toggleMulti(group, QStringLiteral("ad-tp-zaatar"));
    // A second sheet with its own state, in which nothing has been chosen; it feeds the first two
    // rows of the picture.
    const ItemSheetArgs empty = makeArgs();

    KavroThemeManager theme;
    theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
    // Gives a bare window the container, theme and reading direction that the widgets inside
    // depend on. Auto-fill makes the background part of the rendered picture.
    const auto dressed = [&](QWidget& w) {
      provideContainer(&w, *container);
      theme.attach(&w);
      w.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
      w.setAutoFillBackground(true);
    };

    {
      // Nothing and some chosen, each not focused and focused.
      QWidget rows;
      dressed(rows);
      rows.resize(520, 400);
      int y = 16;
      // The cast gives both list entries the type const ItemSheetArgs*; a braced list with two
      // different pointer types would not compile in a range-for.
      for (const ItemSheetArgs* a : {&empty, static_cast<const ItemSheetArgs*>(&*args)})
        for (bool focused : {false, true}) {
          auto* row = new ExtrasStepRow(*a, group, QStringLiteral("SAR"), chargedOf(), focused, &rows);
          // The four rows start at 16, 112, 208 and 304, and the last ends at 388, inside the
          // window's 400. Another row would need a taller window.
          row->setGeometry(16, y, 488, 84);
          y += 96;
        }
      rows.show();
      pump();
      test::renderScreen(&rows, QStringLiteral("extras_step_rows_%1").arg(QLatin1String(look.name)));
    }
    {
      // A tablet panel page: the page pushed on a panel host's navigator.
      QWidget window;
      dressed(window);
      QWidget* home = test::mountPanelHost(window);
      window.show();
      pump();
      launch(openExtrasPage(home, *args, chargedOf(), QStringLiteral("SAR"), group));
      clock.advance(600ms);
      pump();
      auto* page = pageIn(window);
      ASSERT_NE(page, nullptr);
      test::renderScreen(&window, QStringLiteral("extras_page_tablet_%1").arg(QLatin1String(look.name)));
      ExtrasIndexRail* rail = page->rail();
      ASSERT_NE(rail, nullptr);
      const IndexRailRows r = rail->rows();
      // The middle of the fifth row, so the rail needs at least five letters for the picture to
      // show that letter held.
      const QPoint held(18, int(r.top + 4.5 * r.rowHeight));
      QTest::mousePress(rail, Qt::LeftButton, {}, held);
      pump();
      // Rendered between press and release, because the release ends the jump and clears the
      // active letter.
      test::renderScreen(&window, QStringLiteral("extras_page_letter_held_%1").arg(QLatin1String(look.name)));
      QTest::mouseRelease(rail, Qt::LeftButton, {}, held);
      KavroSheet::close(page);
      // The closing transition runs to its end while the window still exists; the window is
      // destroyed with this block.
      clock.advance(600ms);
      pump();
    }
    {
      // A phone: the large sheet.
      screen.emplace(*container);
      theme.attach(&screen->window);
      screen->window.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
      launch(openExtrasPage(screen->page, *args, chargedOf(), QStringLiteral("SAR"), group));
      clock.advance(600ms);
      pump();
      test::renderScreen(&screen->window, QStringLiteral("extras_page_phone_%1").arg(QLatin1String(look.name)));
      KavroSheet::close(pageIn(screen->window));
      clock.advance(600ms);
      pump();
      // Dropped while `theme`, which is attached to its window, is still alive; the theme goes at
      // the end of this pass.
      screen.reset();
    }
    // Ends this look's subscription before the next pass replaces the arguments it was made for.
    watch.reset();
  }
}

}  // namespace
}  // namespace kavro
