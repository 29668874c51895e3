// The held orders tab strip and the parked orders strip: numbering and merging the user's order with
// the changing tabs, a drop, what a chip shows, a long-press drag and a tap; the tabs made from parked
// orders and the live cart, the folded list's order, and a discard through simcore with the demo
// manager's PIN; and the strips rendered for people to look at. The moves to a table, through the
// floor's picker, are tested in feature_floor.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>

#include "design_system/button.h"
#include "design_system/field.h"
#include "design_system/looks.h"
#include "design_system/sheet.h"
#include "design_system/theme.h"
#include "feature_checkout/manager_approval.h"
#include "feature_order/held_orders_strip.h"
#include "feature_order/parked_scene.h"
#include "feature_order/sell_cart.h"
#include "feature_order/sell_scene.h"
#include "feature_order/teller_held_strip.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "order_hub/catalog_state.h"
#include "order_hub/drafts_state.h"
#include "order_hub/order_providers.h"
#include "order_hub/tickets_state.h"
#include "simcore/simcore_fixture.h"
#include "toolkit/async.h"
#include "toolkit/reorder_strip.h"

namespace kavro {
namespace {

// Checks the held orders strip from its plain rules up to a discard through the core. Drafts and
// the live cart are turned into tabs, reconcileHeldTabs merges those with the saved order of ids,
// HeldOrdersStrip draws a HeldChip for each tab, and a drop that changes the order saves a new
// list of ids. The rules run on tabs made by hand, the widgets on mouse events, and
// TellerHeldStrip over a fake hub or simcore. Long presses, sheets and loads run on fake time, so
// a test moves the clock between an action and its check.
HeldOrderTab tab(const char* id, const char* startedAt, std::optional<QString> label = std::nullopt,
                 bool live = false) {
  HeldOrderTab t;
  t.id = QString::fromLatin1(id);
  t.startedAt = QString::fromLatin1(startedAt);
  t.label = std::move(label);
  t.isCurrent = live;
  t.onOpen = [] {};
  return t;
}

// Reduces tabs to their ids, so an order can be compared as one list.
QStringList idsOf(const QList<HeldOrderTab>& tabs) {
  QStringList ids;
  for (const HeldOrderTab& t : tabs) ids << t.id;
  return ids;
}

// ---- order and numbers ----------------------------------------------------------------------------

struct ReconcileCase {
  const char* name;
  // The order the user dragged the tabs into. It may name tabs that are gone and lack ones that
  // are new.
  QStringList saved;
  QList<HeldOrderTab> tabs;
  QStringList shown;
};
class Reconcile : public ::testing::TestWithParam<ReconcileCase> {};

TEST_P(Reconcile, KeepsTheUsersOrderAndPlacesNewTabsByTheirNeighbourInTime) {
  EXPECT_EQ(idsOf(reconcileHeldTabs(GetParam().saved, GetParam().tabs)), GetParam().shown);
}

// In the second case the saved order is b, c, a and "d" started at 12. Its nearest earlier
// neighbour is c at 11, so it lands right after c and before the a that was dragged to the end. An
// empty stamp sorts before "09", has no earlier neighbour and goes to the front. The saved "x" has
// no tab and drops out.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reconcile,
    ::testing::Values(
        ReconcileCase{"NoSavedOrderIsStartOrder", {}, {tab("b", "10"), tab("a", "09"), tab("c", "11")}, {"a", "b", "c"}},
        ReconcileCase{"ANewTabFollowsItsNeighbour",
                      {"b", "c", "a"},  // the oldest moved to the end
                      {tab("a", "09"), tab("b", "10"), tab("c", "11"), tab("d", "12")},
                      {"b", "c", "d", "a"}},
        ReconcileCase{"AnEmptyStampComesFirst", {"a"}, {tab("a", "09"), tab("e", "")}, {"e", "a"}},
        ReconcileCase{"VanishedIdsAreIgnored", {"x", "b", "a"}, {tab("a", "09"), tab("b", "10")}, {"b", "a"}},
        ReconcileCase{"ALiveTabSharingAnIdIsOne", {}, {tab("a", "09"), tab("a", "09", QStringLiteral("Live"), true)},
                      {"a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeldStripRules, TheLiveTabWinsItsIdAndNumbersFollowStartTime) {
  // The parked copy comes first in the input and the live copy second, so keeping the first one
  // found would fail here.
  const QList<HeldOrderTab> shown =
      reconcileHeldTabs({}, {tab("a", "09"), tab("a", "09", QStringLiteral("Live"), true)});
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.first().isCurrent);
  // Given as b, a, e but numbered by stamp: "" before "09" before "10" gives e 1, a 2, b 3. The
  // numbers do not depend on the order of the list.
  const QHash<QString, int> numbers = heldTabNumbers({tab("b", "10"), tab("a", "09"), tab("e", "")});
  EXPECT_EQ(numbers.value(QStringLiteral("e")), 1);
  EXPECT_EQ(numbers.value(QStringLiteral("a")), 2);
  EXPECT_EQ(numbers.value(QStringLiteral("b")), 3);
}

struct MoveCase {
  const char* name;
  int from;
  // The index the chip ends at, not a gap between chips: moving a from 0 to 1 in a, b, c gives b,
  // a, c.
  int to;
  QStringList ids;
};
class Reorder : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Reorder, MovesTheIdClampingTheDrop) {
  const QList<HeldOrderTab> shown{tab("a", "1"), tab("b", "2"), tab("c", "3")};
  EXPECT_EQ(reorderedHeldIds(shown, GetParam().from, GetParam().to), GetParam().ids);
}

// A drop at 9 in a list of three is clamped to the last place, so a ends after c. A drop where the
// chip already stands returns the same ids.
INSTANTIATE_TEST_SUITE_P(Drops, Reorder,
                         ::testing::Values(MoveCase{"Forward", 0, 1, {"b", "a", "c"}},
                                           MoveCase{"PastTheEnd", 0, 9, {"b", "c", "a"}},
                                           MoveCase{"ToTheFront", 2, 0, {"c", "a", "b"}},
                                           MoveCase{"InPlace", 1, 1, {"a", "b", "c"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- chips ----------------------------------------------------------------------------------------

struct ChipCase {
  const char* name;
  HeldChipStyle style;
  bool live;
  const char* label;  // nullptr: none
  int number;
  // Kept apart from the spoken text, as the two can differ: in number style a parked chip shows
  // "#2" while a screen reader says "Ali".
  const char* shown;
  const char* spoken;
};
class ChipContent : public ::testing::TestWithParam<ChipCase> {};

TEST_P(ChipContent, NameOrNumberByStyleAndLabel) {
  const ChipCase& c = GetParam();
  // A null label in the case becomes an absent label on the tab. A blank one stays a string, so
  // the chip itself has to treat it as none.
  HeldOrderTab t = tab("d1", "1", c.label ? std::optional(QString::fromUtf8(c.label)) : std::nullopt, c.live);
  HeldChip chip(t, c.number, c.style);
  EXPECT_EQ(chip.shownText(), QString::fromUtf8(c.shown));
  // The name is asked of the body, which is also the widget that the strip tests press.
  QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(chip.body());
  ASSERT_NE(a11y, nullptr);
  EXPECT_EQ(a11y->text(QAccessible::Name), QString::fromUtf8(c.spoken));
}

// " Ali " is trimmed to "Ali". The live chip shows "Lina" even in number style and falls back to
// "#4" only for want of a label; a label of two blanks gives "#1".
INSTANTIATE_TEST_SUITE_P(
    Chips, ChipContent,
    ::testing::Values(ChipCase{"FullShowsTheName", HeldChipStyle::full, false, " Ali ", 2, "Ali", "Ali"},
                      ChipCase{"NumberStyleSaysTheLabel", HeldChipStyle::number, false, "Ali", 2, "#2", "Ali"},
                      ChipCase{"LiveShowsItsLabelInEitherStyle", HeldChipStyle::number, true, "Lina", 3, "Lina", "Lina"},
                      ChipCase{"LiveWithoutALabelShowsItsNumber", HeldChipStyle::full, true, nullptr, 4, "#4", "#4"},
                      ChipCase{"BlankLabelIsNone", HeldChipStyle::full, false, "  ", 1, "#1", "#1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeldChips, OnlyTheLiveChipRenamesAndOnlyADiscardableOneCloses) {
  HeldOrderTab parked = tab("d1", "1", QStringLiteral("Ali"));
  // The parked tab has a rename callback and the chip still offers no rename, so the callback
  // alone is not enough: the tab must also be live.
  parked.onRename = [] {};
  parked.onDiscard = [] {};
  HeldChip chip(parked, 1, HeldChipStyle::full);
  EXPECT_EQ(chip.renameAct(), nullptr);
  ASSERT_NE(chip.closeAct(), nullptr);
  EXPECT_EQ(chip.closeAct()->objectName(), QStringLiteral("held-close-d1"));
  HeldOrderTab live = tab("__current__", "2", std::nullopt, true);
  live.onRename = [] {};
  HeldChip liveChip(live, 2, HeldChipStyle::full);
  ASSERT_NE(liveChip.renameAct(), nullptr);
  EXPECT_EQ(liveChip.renameAct()->objectName(), QStringLiteral("held-rename-__current__"));
  // Here the live tab has no discard callback, and that is what leaves out the close button; with
  // one it would be discardable too.
  EXPECT_EQ(liveChip.closeAct(), nullptr);
}

// ---- the strip with a finger ----------------------------------------------------------------------

class StripDrag : public ::testing::Test {
 protected:
  // Brings its own container and fake clock, so each test starts with no saved order.
  test::SellScene scene;
  // Counts opens of whichever tab, so a drag can be shown to have opened none.
  int opened = 0;
  HeldOrdersStrip* strip = nullptr;

  void SetUp() override {
    QList<HeldOrderTab> tabs{tab("a", "09", QStringLiteral("Ali")), tab("b", "10", QStringLiteral("Badr")),
                             tab("c", "11", QStringLiteral("Cala"))};
    // Taken by reference, so the callback lands in the list's own tabs and not in copies. It has
    // to be set before the strip is given the list.
    for (HeldOrderTab& t : tabs) t.onOpen = [this] { ++opened; };
    auto* host = new QWidget;
    strip = new HeldOrdersStrip(tabs, HeldChipStyle::full, host);
    strip->setGeometry(0, 0, 400, HeldOrdersStrip::kHeight);
    scene.show(host);
  }
  // The saved ids, which stay empty until a drop changes the order. An empty list therefore means
  // that start order still applies.
  QStringList saved() { return scene.container.read(heldStripOrderProvider); }
  // Read from the chips on screen, so a test can tell an order that was saved from one that was
  // also drawn.
  QStringList shownIds() {
    QStringList ids;
    for (HeldChip* c : strip->chips()) ids << c->tab().id;
    return ids;
  }
  // In the coordinates of the chip's parent, which the drag test takes as those of the row.
  QPoint centreOf(int index) { return strip->chips()[index]->geometry().center(); }
};

TEST_F(StripDrag, ALongPressDragMovesTheChipAndTheOrderFollows) {
  ReorderStrip* row = strip->row();
  const QPoint from = centreOf(0);
  QWidget* first = strip->chips()[0]->body();
  QTest::mousePress(first, Qt::LeftButton, {}, first->rect().center());
  // The press is held for 600 ms of fake time without moving, and that lifts the chip. The
  // assertion comes before the moves, since moving a chip that was never lifted would prove
  // nothing.
  scene.clock.advance(Millis{600});
  ASSERT_TRUE(row->dragging());
  // 40 px past the middle of the last chip, so the drop falls behind c and a, b, c becomes b, c,
  // a.
  const QPoint to = centreOf(2) + QPoint(40, 0);
  // Goes in six equal steps, as a finger would, so the row sees the places in between. Step 3 is
  // half way and step 6 is exactly the target.
  for (int step = 1; step <= 6; ++step) {
    const QPoint at = from + (to - from) * step / 6;
    // The event goes to the pressed body, so the row's point is mapped into the body's
    // coordinates. That is done anew at each step because the lifted chip may have moved. A move
    // names no button as changed but the left one as held.
    QMouseEvent move(QEvent::MouseMove, first->mapFrom(row, at), first->mapTo(first->window(), first->mapFrom(row, at)),
                     row->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(first, &move);
  }
  QTest::mouseRelease(first, Qt::LeftButton, {}, first->mapFrom(row, to));
  scene.settle();
  EXPECT_FALSE(row->dragging());
  EXPECT_EQ(saved(), (QStringList{"b", "c", "a"}));
  EXPECT_EQ(shownIds(), (QStringList{"b", "c", "a"}));
  EXPECT_EQ(opened, 0) << "a drag opens nothing";
}

TEST_F(StripDrag, ATapOpensAndNeverLifts) {
  // Press and release follow each other with no fake time between them, so the long press cannot
  // come due.
  QTest::mouseClick(strip->chips()[1]->body(), Qt::LeftButton);
  scene.settle();
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(strip->row()->dragging());
  EXPECT_TRUE(saved().isEmpty());
}

TEST_F(StripDrag, ADropInPlaceSavesNothing) {
  // From 1 to 1 leaves the ids as they are, and nothing is written. Saving here would turn plain
  // start order into an order of the user's own.
  strip->handleReorder(1, 1);
  EXPECT_TRUE(saved().isEmpty());
  // The target 99 is clamped to the last place, so a ends up behind c.
  strip->handleReorder(0, 99);
  EXPECT_EQ(saved(), (QStringList{"b", "c", "a"}));
}

// The live chip is whole and clear of the fade at the reading end, wherever it stands among many.
struct LiveInViewCase {
  const char* name;
  // Compared as text: "20" falls behind "15" and puts the live tab last, while "13" ties with the
  // fourth guest and puts it in the middle.
  const char* liveStartedAt;  // where the live tab falls in start order among the parked "10".."15"
  bool rtl;
};
class LiveInView : public ::testing::TestWithParam<LiveInViewCase> {};

TEST_P(LiveInView, TheStripKeepsTheLiveChipInSightAsTabsComeAndTheWidthChanges) {
  const LiveInViewCase& c = GetParam();
  // Look 1 stands for right to left and look 0 for left to right, so the flag in the case must
  // agree with that order in kLooks.
  test::SellScene scene(c.rtl ? test::kLooks[1] : test::kLooks[0]);
  QList<HeldOrderTab> tabs;
  for (int i = 0; i < 6; ++i)
    tabs << tab(QByteArray::number(i).constData(), QByteArray::number(10 + i).constData(),
                QStringLiteral("Guest %1").arg(i));
  // With both callbacks set the live chip carries its rename and close controls, and has to fit in
  // sight together with them.
  HeldOrderTab live = tab("live", c.liveStartedAt, QStringLiteral("Walk-in"), true);
  live.onRename = [] {};
  live.onDiscard = [] {};
  tabs << live;
  auto* host = new QWidget;
  auto* strip = new HeldOrdersStrip(tabs, HeldChipStyle::full, host);
  strip->setGeometry(0, 0, 260, HeldOrdersStrip::kHeight);
  scene.show(host);
  ReorderStrip* row = strip->row();
  // If all the chips fitted, the checks below would pass without any scrolling.
  ASSERT_GT(row->contentWidth(), row->width()) << "the chips overflow the strip";
  // The reading end is the right edge from left to right and the left edge from right to left, so
  // the 24 px come off that side: a row 260 px wide leaves 236. The whole chip must lie inside,
  // and having no live chip counts as a failure.
  const auto liveInSight = [&] {
    for (HeldChip* chip : strip->chips()) {
      if (!chip->tab().isCurrent) continue;
      const QRect r = chip->geometry();
      // Clear of the 24 px fade at the reading end.
      const QRect sight = c.rtl ? row->rect().adjusted(24, 0, 0, 0) : row->rect().adjusted(0, 0, -24, 0);
      return sight.contains(r);
    }
    return false;
  };
  EXPECT_TRUE(liveInSight()) << "on first show";

  // A newly parked order arrives and the strip is rebuilt.
  tabs.insert(0, tab("new", "16", QStringLiteral("Later")));
  // The new tab stands first in the list but is placed by its stamp "16": ahead of a live tab of
  // "20", behind one of "13". In the first case the live chip is pushed along, and its old scroll
  // position no longer fits.
  strip->setTabs(tabs, HeldChipStyle::full);
  scene.settle();
  EXPECT_TRUE(liveInSight()) << "after a new tab";

  // Going from 260 to 200 px changes no tab, so the strip must bring the live chip back into sight
  // on a resize alone.
  strip->setGeometry(0, 0, 200, HeldOrdersStrip::kHeight);
  scene.settle();
  EXPECT_TRUE(liveInSight()) << "after the strip narrowed";
}

INSTANTIATE_TEST_SUITE_P(Places, LiveInView,
                         ::testing::Values(LiveInViewCase{"LastLeftToRight", "20", false},
                                           LiveInViewCase{"LastRightToLeft", "20", true},
                                           LiveInViewCase{"MiddleLeftToRight", "13", false},
                                           LiveInViewCase{"MiddleRightToLeft", "13", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the parked orders' tabs ----------------------------------------------------------------------

DraftView draft(const char* id, const char* name, std::optional<QString> table = std::nullopt, bool locked = false,
                std::optional<QString> by = std::nullopt) {
  // One table argument fills both fields: "T4" gives the id "t-T4" and the label "T4". Likewise
  // the name of the starter also sets the flag that another person started the order. The start
  // stamp is the same for each draft.
  return DraftView({.id = QString::fromLatin1(id),
                    .name = QString::fromUtf8(name),
                    .itemCount = 2,
                    .startedAt = QStringLiteral("2026-12-14T09:00:00Z"),
                    .tableId = table ? std::optional(TableId(QStringLiteral("t-") + *table)) : std::nullopt,
                    .tableLabel = table,
                    .locked = locked,
                    .startedByOther = by.has_value(),
                    .startedByName = by});
}

struct TabsCase {
  const char* name;
  DraftView draft;
  std::optional<QString> label;
  bool acts;  // rename and discard offered
  std::optional<QString> startedBy;
};
class ParkedTabs : public ::testing::TestWithParam<TabsCase> {};

TEST_P(ParkedTabs, FromTheDraft) {
  // These hand out a working callback whatever the draft, so an empty one on the tab means that
  // tellerHeldTabs held it back, as it does for a locked draft.
  const TellerTabActions acts{.open = [](const DraftView&) { return std::function<void()>([] {}); },
                              .rename = [](const DraftView&) { return std::function<void()>([] {}); },
                              .discard = [](const DraftView&) { return std::function<void()>([] {}); },
                              .renameLive = {}};
  // Only this key gets a template, so "by Omar" shows that {name} was filled in. Other keys come
  // back unchanged.
  const auto tr = [](const QString& key) {
    return key == QLatin1String("drafts.started_by") ? QStringLiteral("by {name}") : key;
  };
  const QList<HeldOrderTab> tabs = tellerHeldTabs({GetParam().draft}, CartState{}, std::nullopt, tr, acts);
  ASSERT_EQ(tabs.size(), 1) << "an empty cart adds no live tab";
  EXPECT_EQ(tabs[0].label, GetParam().label);
  EXPECT_EQ(bool(tabs[0].onRename), GetParam().acts);
  EXPECT_EQ(bool(tabs[0].onDiscard), GetParam().acts);
  EXPECT_EQ(tabs[0].startedBy, GetParam().startedBy);
  EXPECT_FALSE(tabs[0].isCurrent);
}

// A clock time such as "12:30" does not count as a name, so the table's label stands alone. A name
// and a table are joined with each part between U+2068 and U+2069, which keeps a name in one
// writing direction from reordering the text around the dot.
INSTANTIATE_TEST_SUITE_P(
    Drafts, ParkedTabs,
    ::testing::Values(
        TabsCase{"TimeNameShowsTheTable", draft("d1", "12:30", QStringLiteral("T4")), QStringLiteral("T4"), true, {}},
        TabsCase{"BlankNameNoTable", draft("d1", "  "), std::nullopt, true, {}},
        TabsCase{"NameAndTable", draft("d1", "Ali", QStringLiteral("T4")), QStringLiteral("\u2068Ali\u2069 · \u2068T4\u2069"), true, {}},
        TabsCase{"Locked", draft("d1", "Ali", std::nullopt, true), QStringLiteral("Ali"), false, {}},
        TabsCase{"StartedByAnother", draft("d1", "Ali", std::nullopt, false, QStringLiteral("Omar")),
                 QStringLiteral("Ali"), true, QStringLiteral("by Omar")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParkedTabsLive, TheLiveCartComesLastUnderItsDraftIdOrTheCurrentId) {
  CartState cart;
  cart.lines = {test::sellLine(QStringLiteral("l1"))};
  cart.totals = CartTotals({.itemCount = 3, .subtotalMinor = 4200, .totalMinor = 4200});
  // The draft id is the one the parked draft below uses: the state of a resumed order that the
  // list of drafts still holds.
  cart.meta = CartMeta({.name = QStringLiteral("Lina"),
                        .draftId = QStringLiteral("d1"),
                        .startedAt = QStringLiteral("2026-12-14T09:00:00Z")});
  const auto tr = [](const QString& key) { return key; };
  QList<HeldOrderTab> tabs = tellerHeldTabs({draft("d1", "Lina")}, cart, QStringLiteral("T2"), tr, {});
  ASSERT_EQ(tabs.size(), 2);
  EXPECT_TRUE(tabs[1].isCurrent);
  EXPECT_EQ(tabs[1].id, QStringLiteral("d1")) << "a resumed parked order still listed";
  EXPECT_EQ(tabs[1].label, QStringLiteral("\u2068Lina\u2069 · \u2068T2\u2069"));
  EXPECT_EQ(tabs[1].itemCount, 3);
  // Both tabs carry "d1", so the merge that the strip relies on leaves a single chip.
  EXPECT_EQ(reconcileHeldTabs({}, tabs).size(), 1) << "one chip, the live one";
  // Without a draft id the tab falls back to "__current__", and without a start its stamp is
  // empty. "09:15" is a clock time and no table is given, so there is no label.
  cart.meta = CartMeta({.name = QStringLiteral("09:15")});
  tabs = tellerHeldTabs({}, cart, std::nullopt, tr, {});
  EXPECT_EQ(tabs[0].id, QStringLiteral("__current__"));
  EXPECT_EQ(tabs[0].startedAt, QString());
  EXPECT_EQ(tabs[0].label, std::nullopt);
}

TEST(ParkedListOrder, RowsFollowTheNumbersNotTheDragOrder) {
  ScopedFakeClock clock;
  // Given in a dragged order of 11, 09, 10; the rows come out by stamp as a, live, c, with the
  // live order among the parked ones and not at the end.
  QList<HeldOrderTab> tabs{tab("c", "11"), tab("a", "09"), tab("live", "10", std::nullopt, true)};
  ParkedList list(QStringLiteral("Parked"), QStringLiteral("Rename"), QStringLiteral("Discard"), tabs);
  EXPECT_EQ(idsOf(list.rows()), (QStringList{"a", "live", "c"}));
  EXPECT_NE(list.findChild<QWidget*>(QStringLiteral("parked-row-live")), nullptr);
}

// ---- the parked orders strip over the hub ---------------------------------------------------------

using test::ParkedScene;
using test::parkedOn;

TEST(ParkedStrip, FoldsOnlyWithParkedOrdersAndCountsThemAlone) {
  ParkedScene parked;
  // The entry without a key is the cart that the counter's provider loads below, so the strip gets
  // a live tab beside the two parked ones.
  parked.scene.carts[std::nullopt] = {test::sellLine(QStringLiteral("l1"))};
  TellerHeldStrip* strip = parked.show(true);
  launch(parked.scene.container.notifier(cartProvider(CartPlace::counter())).load());
  parked.scene.settle();
  EXPECT_TRUE(strip->foldedPill()->isVisible());
  EXPECT_FALSE(strip->strip()->isVisible());
  EXPECT_EQ(strip->tabs().size(), 3) << "two parked and the live order";
  // Three tabs but a count of 2: the live order is listed in the fold and left out of its number.
  EXPECT_EQ(strip->foldedSummary(), QStringLiteral("2 parked"));
  // Emptying the core's list changes nothing on screen by itself; the strip follows once the
  // drafts are loaded again.
  parked.scene.core.drafts.clear();
  launch(parked.scene.container.notifier(draftsProvider).loadDrafts());
  parked.scene.settle();
  EXPECT_FALSE(strip->foldedPill()->isVisible()) << "nothing parked: the tab strip, with the live tab";
  EXPECT_EQ(strip->strip()->chips().size(), 1);
}

TEST(ParkedStrip, RebuildsWithTheParkedOrdersNotWithTheTicketsOrTheCatalogue) {
  ParkedScene parked;
  TellerHeldStrip* strip = parked.show(false);
  parked.scene.settle();
  // Taken after the first settle, so the builds from opening the page are not counted.
  const int builds = strip->builds();
  parked.scene.core.tickets = {test::ticket(QStringLiteral("k1"))};
  launch(parked.scene.container.notifier(ticketsProvider).loadOpenTickets());
  launch(parked.scene.container.notifier(catalogProvider).loadCatalog());
  parked.scene.settle();
  EXPECT_EQ(strip->builds(), builds);
  parked.scene.core.drafts.removeLast();
  launch(parked.scene.container.notifier(draftsProvider).loadDrafts());
  parked.scene.settle();
  // Exactly one more: loading the shorter list of drafts must cause one rebuild, not one for each
  // value that changes on the way.
  EXPECT_EQ(strip->builds(), builds + 1);
  EXPECT_EQ(strip->tabs().size(), 1);
}

TEST(ParkedStrip, OpeningInPlaceParksTheCartInHand) {
  ParkedScene parked;
  TellerHeldStrip* strip = parked.show(false);
  ASSERT_EQ(strip->tabs().size(), 2);
  strip->tabs()[0].onOpen();
  parked.scene.settle();
  ASSERT_EQ(parked.switched.size(), 1);
  // The entry for the switch begins with the id of the draft that was opened; only that beginning
  // is compared.
  EXPECT_TRUE(parked.switched[0].startsWith(QStringLiteral("d1")));
}

TEST(ParkedStrip, AnEmptyRenameIsSentAndTheSameTableKeepsTheSheet) {
  ParkedScene parked;
  TellerHeldStrip* strip = parked.show(false);
  // The second draft is named by a clock time, which is why its field opens empty.
  strip->tabs()[1].onRename();
  parked.scene.settle();
  auto* field = parked.scene.page.findChild<KavroField*>(QStringLiteral("draft-rename-name"));
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->text().isEmpty()) << "a clock-time name starts empty";
  field->controller()->setText(QStringLiteral("   "));
  field->submit();
  parked.scene.settle();
  // Three blanks are trimmed to nothing and still sent, so the entry has the id and an empty name.
  EXPECT_EQ(parked.renamed, QStringList{QStringLiteral("d2=")});
}

// ---- the discard through simcore ------------------------------------------------------------------

class HeldStripSimcore : public test::SimcoreTellerFixture {
 protected:
  ScopedFakeClock clock;
  // Optional, because it can be made only once the fixture has started the core, and must be
  // dropped before the fixture stops it.
  std::optional<ProviderContainer> container;
  std::unique_ptr<QWidget> window;
  Navigator* nav = nullptr;
  TellerHeldStrip* strip = nullptr;

  // The order matters: the base starts the core, the container is built over it, and the container
  // is provided on the window before the navigator and the strip are made, so that they can find
  // it there.
  void SetUp() override {
    SimcoreTellerFixture::SetUp();
    container.emplace(std::vector<Override>{bridgeProvider.overrideWithValue(core)});
    // Replaced by a function that does nothing, so no connectivity refresh runs during the test.
    container->notifier(connectivityRefreshProvider).set(std::function<void()>([] {}));
    window = std::make_unique<QWidget>();
    window->resize(420, 800);
    provideContainer(window.get(), *container);
    nav = new Navigator(window.get());
    nav->setGeometry(window->rect());
    strip = new TellerHeldStrip(CartPlace::counter(), HeldChipStyle::full, false);
    TellerHeldStrip* s = strip;
    // The builder hands over the strip made above, so the test keeps a pointer to the very widget
    // on the page.
    nav->pushRoute(std::make_unique<PageRoute>([s] { return s; }, Route::Settings{"home"}));
    window->show();
  }
  // Undone in reverse: the widgets go first, the pump lets work they left behind end while the
  // container still exists, and the core stops last.
  void TearDown() override {
    window.reset();
    pump();
    container.reset();
    SimcoreTellerFixture::TearDown();
  }
  OrderNotifier& hub() { return container->notifier(orderProvider); }
  // Each of the three can give work to the others: a core result posts an event, an event starts a
  // timer. So they take turns, 60 rounds of 50 ms, which makes 3 seconds of fake time.
  void pump() {
    for (int i = 0; i < 60; ++i) {
      simcore::Runtime::instance().drain();
      QCoreApplication::sendPostedEvents();
      clock.advance(Millis{50});
    }
  }
  template <class T>
  T finish(QCoro::Task<T> task) {
    return finished(std::move(task), [this] { clock.flush(); });
  }
  // The name is set before the hold, as the hold turns the cart into the draft that will bear it.
  // A failed hold is reported here and not in a later count.
  void park(const char* name) {
    container->read(cartProvider(CartPlace::counter()));
    finish(hub().cartOf(CartPlace::counter()).setName(QString::fromLatin1(name)));
    finish(hub().cartOf(CartPlace::counter()).add(test::menuItem(QStringLiteral("it-karak"), 500)));
    EXPECT_TRUE(finish(hub().cartOf(CartPlace::counter()).hold()));
  }
  // Loads from the core on each call, so the list shows what is stored and not what the state last
  // held.
  QList<DraftView> drafts() {
    finish(container->notifier(draftsProvider).loadDrafts());
    return container->read(draftsProvider).drafts;
  }
  // Presses the confirm dialog's button that reads `label`.
  bool press(const QString& label) {
    // Hidden buttons are skipped, as others with the same label may exist in the window. False
    // means nothing was pressed, so a caller can go on to try another label.
    for (KavroButton* b : window->findChildren<KavroButton*>()) {
      if (b->isVisible() && b->label() == label) {
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
      }
    }
    return false;
  }
};

TEST_F(HeldStripSimcore, ADiscardAsksFirstThenTheManagerWithTheDemoPin) {
  park("Ali");
  const QList<DraftView> parked = drafts();
  ASSERT_EQ(parked.size(), 1);
  // Lets the strip rebuild from the loaded drafts before its tabs are used.
  pump();
  ASSERT_EQ(strip->tabs().size(), 1);
  ASSERT_TRUE(strip->tabs()[0].onDiscard);

  // Declined: nothing asked of the core.
  strip->tabs()[0].onDiscard();
  pump();
  // Accepts the translated word or the bare key. The second press is tried only if the first found
  // no button, so there is never more than one click.
  ASSERT_TRUE(press(QStringLiteral("Cancel")) || press(QStringLiteral("common.cancel")));
  pump();
  EXPECT_EQ(drafts().size(), 1);

  // Confirmed, the manager's sheet dismissed: nothing discarded.
  const auto confirmed = [&] {
    // The tab is fetched anew each time because a rebuild of the strip replaces its tabs, and with
    // them their callbacks.
    strip->tabs()[0].onDiscard();
    pump();
    EXPECT_TRUE(press(QStringLiteral("Discard")) || press(QStringLiteral("drafts.discard")));
    pump();
    // Null if no approval sheet came up, so the callers check the result before going on.
    return window->findChild<ApprovalSheet*>(QStringLiteral("approval-sheet"));
  };
  ASSERT_NE(confirmed(), nullptr);
  // Leaves the manager's sheet without an approval. The draft must survive although the discard
  // itself was confirmed.
  nav->maybePop();
  pump();
  EXPECT_EQ(drafts().size(), 1);

  // Confirmed and approved with the demo manager's PIN.
  ApprovalSheet* manager = confirmed();
  ASSERT_NE(manager, nullptr);
  manager->pinField()->controller()->setText(QStringLiteral("9999"));
  manager->approve();
  pump();
  // The list is loaded from the core again, so this shows that the draft is gone there and not
  // just from the strip.
  EXPECT_TRUE(drafts().isEmpty());
}

// ---- screens --------------------------------------------------------------------------------------

TEST(HeldStripGallery, BothStylesADraggedChipAndTheFade) {
  for (const test::Look& look : {test::kLooks[0], test::kLooks[1], test::kLooks[2], test::kLooks[3]}) {
    for (const HeldChipStyle style : {HeldChipStyle::full, HeldChipStyle::number}) {
      test::SellScene scene(look, {420, 120});
      // The third tab has no label, so its chip reads "#3" in full style as well.
      QList<HeldOrderTab> tabs{tab("a", "09", QStringLiteral("Ali · T4")), tab("b", "10", QStringLiteral("Badr")),
                               tab("c", "11"), tab("d", "12", QStringLiteral("Dana Al-Harbi")),
                               tab("__current__", "13", QStringLiteral("Lina"), true)};
      tabs[1].onDiscard = [] {};
      tabs[4].onRename = [] {};
      auto* host = new QWidget;
      auto* strip = new HeldOrdersStrip(tabs, style, host);
      strip->setGeometry(8, 8, 404, HeldOrdersStrip::kHeight);
      scene.show(host);
      const QString name = QStringLiteral("held_strip_%1_%2")
                               .arg(style == HeldChipStyle::full ? QStringLiteral("full") : QStringLiteral("number"),
                                    QLatin1String(look.name));
      const test::Shown shown = test::Shown::render(&scene.page, name);
      // The strip holds the newest chips in sight and fades the oldest at its edge; the current order
      // keeps its name, the others theirs (or, as numbers, their place).
      const QStringList chips = style == HeldChipStyle::full
                                    ? QStringList{QStringLiteral("Badr"), QStringLiteral("#3"), QStringLiteral("Dana Al-Harbi")}
                                    : QStringList{QStringLiteral("#2"), QStringLiteral("#3"), QStringLiteral("#4")};
      // Ali is the oldest tab and is not in the list, since that chip may be cut by the fade. Lina
      // is added for both styles because the live chip keeps its name even among numbers.
      EXPECT_TRUE(shown.whole(chips + QStringList{QStringLiteral("Lina")}, QStringLiteral("held-strip"))) << name.toStdString();
      if (style == HeldChipStyle::full) {
        QWidget* body = strip->chips()[1]->body();
        QTest::mousePress(body, Qt::LeftButton, {}, body->rect().center());
        // Held for 700 ms without moving, longer than the press that lifts a chip in the drag
        // test.
        scene.clock.advance(Millis{700});
        const test::Shown dragged =
            test::Shown::render(&scene.page, QStringLiteral("held_strip_dragged_%1").arg(QLatin1String(look.name)));
        // Badr is the chip being lifted, so only the ones beside it are required to be whole.
        EXPECT_TRUE(dragged.whole({QStringLiteral("#3"), QStringLiteral("Dana Al-Harbi"), QStringLiteral("Lina")},
                                  QStringLiteral("held-strip")))
            << look.name;
        // Released where it was pressed, which ends the drag before the scene is destroyed.
        QTest::mouseRelease(body, Qt::LeftButton, {}, body->rect().center());
        scene.settle();
      }
    }
  }
}

TEST(HeldStripGallery, InTheCartHeaderAndItsSheets) {
  struct Form {
    const char* name;
    QSize size;
  };
  for (const test::Look& look : test::kLooks) {
    for (const Form& form : {Form{"tablet", {1180, 560}}, Form{"phone", {390, 760}}}) {
      ParkedScene parked(look, form.size);
      // A floor without content, so the header and its sheets are drawn with no tables.
      parked.scene.core.floor = FloorLayoutView({}, {});
      // Two lines in the counter's cart give the strip a live tab next to the parked ones.
      parked.scene.carts[std::nullopt] = {test::sellLine(QStringLiteral("l1")),
                                          test::sellLine(QStringLiteral("l2"), QStringLiteral("Karak"), 2, 700)};
      auto* page = new QWidget;
      auto* row = new QHBoxLayout(page);
      row->setAlignment(Qt::AlignTop);
      const bool tablet = QLatin1String(form.name) == QLatin1String("tablet");
      // Wide enough for names, narrower for numbers, and folded at icon density.
      for (const int width : tablet ? QList<int>{520, 360, 300} : QList<int>{370}) {
        // On the tablet three carts stand side by side over the same container, so one picture
        // shows the same orders at three widths.
        auto* cart = new SellCart({});
        cart->setFixedSize(width, 420);
        row->addWidget(cart, 0, Qt::AlignTop);
      }
      parked.scene.show(page);
      launch(parked.scene.container.notifier(cartProvider(CartPlace::counter())).load());
      parked.scene.settle(Millis{1200});
      const QString suffix = QStringLiteral("%1_%2").arg(QLatin1String(form.name), QLatin1String(look.name));
      test::renderScreen(&parked.scene.page, QStringLiteral("held_header_") + suffix);
      QList<TellerHeldStrip*> strips;  // not a QObject type of its own: found by name
      for (QWidget* w : page->findChildren<QWidget*>(QStringLiteral("teller-held-strip")))
        strips << static_cast<TellerHeldStrip*>(w);
      ASSERT_FALSE(strips.isEmpty());
      TellerHeldStrip* strip = strips.first();
      // Opens, draws and closes, with a settle after the opening and after the closing, so each
      // sheet is drawn at rest and the next one starts from the plain page.
      const auto shoot = [&](const char* name, const std::function<void()>& open) {
        open();
        parked.scene.settle(Millis{900});
        test::renderScreen(&parked.scene.page, QStringLiteral("held_%1_").arg(QLatin1String(name)) + suffix);
        parked.scene.root->maybePop();
        parked.scene.settle(Millis{900});
      };
      shoot("list", [&] {
        // The last strip is in the narrowest cart, the one that folds. On the phone there is a
        // single cart, so first and last are the same strip.
        QTest::mouseClick(strips.last()->foldedPill(), Qt::LeftButton);

      });
      // The live order comes last among the tabs, so this opens the rename of the live cart, while
      // the indexes 0 and 1 below reach parked orders.
      shoot("rename_live", [&] { strip->tabs().last().onRename(); });
      shoot("rename_parked", [&] { strip->tabs()[0].onRename(); });
      shoot("discard", [&] { strip->tabs()[1].onDiscard(); });
    }
  }
}

}  // namespace
}  // namespace kavro
