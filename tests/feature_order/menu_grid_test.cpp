// The menu grid: its metrics, the catalog's filter and states, the in-cart counts and colours of the
// tiles, the two forms of category navigation, scroll offsets kept per category, and a large menu that
// builds only the tiles in view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <set>

#include "design_system/chips.h"
#include "design_system/skeleton.h"
#include "design_system/states.h"
#include "feature_order/menu_grid.h"
#include "feature_order/sell_tile.h"
#include "harness/paint_log.h"
#include "order_hub/hub_core.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"
#include "toolkit/text_scaler.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// ---- metrics -----------------------------------------------------------------------------------------

struct MetricsCase {
  // Becomes the last part of the test's name through the lambda below, so it must be unique in the
  // list and hold only letters, digits or underscores.
  const char* name;
  // Decides the side padding too: the expected widths leave 32 unused on a phone and 48 on a
  // tablet. Phone390: 390 - 32 - 12 for the one gap = 346, over 2 columns = 173.
  bool tablet;
  qreal width;  // the width the grid is given
  qreal scale;
  // Not a matter of width alone: a tablet grid of 427 is compact, while a phone grid of 80 is not.
  bool compact;
  // Columns are 12 apart. Tablet1000: 1000 - 48 = 952, less five gaps of 12 = 892, over 6 columns
  // = 148.667.
  int columns;
  qreal tileWidth;
  // The expected heights follow 0.75 * tileWidth + 82.3 * scale + 2. Phone390: 129.75 + 82.3 + 2 =
  // 214.05; at scale 1.3 the middle term becomes 106.99 and the sum 238.74.
  qreal tileHeight;
};

class GridMetrics : public ::testing::TestWithParam<MetricsCase> {};

TEST_P(GridMetrics, FollowTheWidthAndTheTextScale) {
  const MetricsCase& c = GetParam();
  const SellGridMetrics m = sellGridMetrics(c.tablet, c.width, c.scale);
  EXPECT_EQ(m.compact, c.compact);
  EXPECT_EQ(m.columns, c.columns);
  // The table holds rounded thirds such as 118.333 for 355 / 3, so the sizes are compared with a
  // tolerance.
  EXPECT_NEAR(m.tileWidth, c.tileWidth, 0.01);
  EXPECT_NEAR(m.tileHeight, c.tileHeight, 0.01);
}

// The two estimate cases sit where one column breaks the upper limit. Width 331 leaves 299, above
// 210, and two columns give (299 - 12) / 2 = 143.5. Compact 271 leaves 223, above 160, and two
// columns give (223 - 12) / 2 = 105.5.
INSTANTIATE_TEST_SUITE_P(
    Widths, GridMetrics,
    ::testing::Values(MetricsCase{"Phone390", false, 390, 1, false, 2, 173, 214.05},
                      MetricsCase{"TabletCompact427", true, 427, 1, true, 3, 118.333, 173.05},
                      MetricsCase{"Tablet1000", true, 1000, 1, false, 6, 148.667, 195.8},
                      MetricsCase{"Tablet939", true, 939, 1, false, 5, 168.6, 210.75},
                      MetricsCase{"TabletJustAboveCompact", true, 528, 1, false, 3, 152, 198.3},
                      MetricsCase{"TooNarrowForOneTile", false, 80, 1, false, 1, 48, 120.3},
                      // One tile of 299 would be wider than 210: a second column is added.
                      MetricsCase{"FirstEstimateTooWide", false, 331, 1, false, 2, 143.5, 191.925},
                      MetricsCase{"CompactFirstEstimateTooWide", true, 271, 1, true, 2, 105.5, 163.425},
                      // Only the text part grows with the text scaler.
                      MetricsCase{"Phone390Scaled", false, 390, 1.3, false, 2, 173, 238.74}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST that does not use the fixture of the same name. The parameterised cases are
// registered under the prefix Widths/, so the two suites do not clash.
TEST(GridMetrics, ColumnsGrowUntilNoTileIsWiderThanTheLargest) {
  // Here the width goes straight to the column count, and the check below subtracts only the gaps,
  // so w stands for the space left after the side padding. Zero is included: even then there must
  // be one column.
  for (qreal w = 0; w < 3000; w += 7) {
    for (bool compact : {false, true}) {
      const int c = sellGridColumns(compact, w);
      // Asserted rather than expected because the next line divides by c.
      ASSERT_GE(c, 1);
      EXPECT_LE((w - (c - 1) * 12) / c, compact ? 160 : 210) << w;
    }
  }
}

// ---- the catalog's filter ----------------------------------------------------------------------------

MenuItemView item(const QString& id, const QString& name, const QString& category, bool active = true,
                  std::optional<QString> description = std::nullopt, const QString& kind = QStringLiteral("item")) {
  // The description travels in altName, the field through which the search below finds
  // "chocolate". Price is the same for every item, as no test here depends on it.
  return MenuItemView({.id = id,
                       .name = name,
                       .altName = std::move(description),
                       .categoryId = category,
                       .priceMinor = 1400,
                       .active = active,
                       .kind = kind});
}

// The inactive "Old Latte" shares a word with "Latte", so a filter that forgot the active flag
// would fail the search for it. The description in capitals does the same for a search that
// compares case.
const QList<MenuItemView> kMenu{
    item(QStringLiteral("latte"), QStringLiteral("Latte"), QStringLiteral("hot")),
    item(QStringLiteral("mocha"), QStringLiteral("Mocha"), QStringLiteral("hot"), true, QStringLiteral("Dark CHOCOLATE")),
    item(QStringLiteral("old"), QStringLiteral("Old Latte"), QStringLiteral("hot"), false),
    item(QStringLiteral("tea"), QStringLiteral("Iced tea"), QStringLiteral("cold")),
};

struct FilterCase {
  const char* name;
  // No value means every category, which differs from naming a category that has no items.
  std::optional<const char*> category;
  const char* query;
  QStringList ids;
};

class CatalogFilter : public ::testing::TestWithParam<FilterCase> {};

// The ids are compared as a list, so the test also fixes the order: items come out in the order of
// the menu.
TEST_P(CatalogFilter, ListsActiveItemsOfTheCategoryHoldingTheSearch) {
  const FilterCase& c = GetParam();
  const std::optional<QString> category =
      c.category ? std::optional(QString::fromLatin1(*c.category)) : std::nullopt;
  QStringList ids;
  for (const MenuItemView& i : listedItems(kMenu, category, QString::fromUtf8(c.query))) ids << i.id();
  EXPECT_EQ(ids, c.ids);
}

// Category and search must both hold: "latte" inside "cold" finds nothing although the item exists
// under "hot". "  LATTE " is trimmed and compared without case, and still leaves out the inactive
// "Old Latte".
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogFilter,
    ::testing::Values(FilterCase{"AllActive", std::nullopt, "", {"latte", "mocha", "tea"}},
                      FilterCase{"OneCategory", "hot", "", {"latte", "mocha"}},
                      FilterCase{"CapitalsAndSpaces", std::nullopt, "  LATTE ", {"latte"}},
                      FilterCase{"Description", std::nullopt, "chocolate", {"mocha"}},
                      FilterCase{"SearchInsideCategory", "cold", "latte", {}},
                      FilterCase{"CategoryWithoutActiveItems", "none", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The checks go in order of precedence: loading wins over a search text, then any item at all
// means items, and only with none does the text decide. A text of spaces counts as no search, so
// it gives the empty catalog.
TEST(CatalogStates, SearchWithoutResultIsToldApartFromAnEmptyCatalog) {
  EXPECT_EQ(catalogShows(true, 0, QStringLiteral("x")), CatalogShows::loading);
  EXPECT_EQ(catalogShows(false, 2, QStringLiteral("x")), CatalogShows::items);
  EXPECT_EQ(catalogShows(false, 0, QStringLiteral("x")), CatalogShows::noResults);
  EXPECT_EQ(catalogShows(false, 0, QStringLiteral("   ")), CatalogShows::empty);
  EXPECT_EQ(catalogShows(false, 0, QString()), CatalogShows::empty);
}

// ---- the grid on a hub -------------------------------------------------------------------------------

CartLineView cartLine(const QString& key, const QString& itemId, qint64 qty) {
  // lineKey tells lines apart while itemId ties them to a tile, so two lines with different keys
  // can add to the count of one item.
  return CartLineView({.lineKey = key,
                       .itemId = itemId,
                       .name = itemId,
                       .qty = qty,
                       .lineTotalMinor = 1400,
                       .kind = QStringLiteral("item")});
}

// The base holds the core and the container. Members are destroyed before it and in reverse order,
// so the window, and the grid it owns, go while the hub, the clock and the lines are still there.
struct GridScope : test::HubScope {
  ScopedFakeClock clock;
  QList<CartLineView> lines;
  QWidget window;
  // Owned by the window as its child; null until open() has run.
  MenuGrid* grid = nullptr;
  QList<QString> tapped;

  GridScope() {
    // Each category has its part: "gone" leaves visible unset and must get neither chip nor box,
    // and "none" is visible but has no items, which leads to the empty state.
    core->categories = {
        CategoryView({.id = QStringLiteral("hot"), .name = QStringLiteral("Hot drinks"), .visible = true}),
        CategoryView(
            {.id = QStringLiteral("cold"), .name = QStringLiteral("Cold"), .visible = true, .auxNumber = 1}),
        CategoryView({.id = QStringLiteral("gone"), .name = QStringLiteral("Gone"), .auxNumber = 2}),
        CategoryView({.id = QStringLiteral("none"),
                      .name = QStringLiteral("Nothing yet"),
                      .visible = true,
                      .auxNumber = 3})};
    core->items = kMenu;
    // Its category id matches no category above, which exercises the fallback for the colour, and
    // its kind is the one that carries a badge.
    core->items << item(QStringLiteral("box"), QStringLiteral("Lunch box"), QStringLiteral("missing"), true,
                        std::nullopt, QStringLiteral("combo"));
    // The lambda reads lines when it is called, so a test changes the cart by editing lines and
    // loading the cart again.
    test::plainCarts(*core, [this] { return lines; });
    // Done before open() makes the grid, whose constructor is given only options and this parent.
    provideContainer(&window, container);
  }

  // Changes to the core's items, categories or style hook belong before this call, since it loads
  // the catalog and builds the grid. Pass false for loadCatalog when the test has started a load
  // itself and wants the grid to meet it unfinished.
  void open(MenuGrid::Options options, QSize size = {390, 844}, bool loadCatalog = true) {
    if (loadCatalog) {
      launch(catalog().loadCatalog());
      settle();
    }
    // Replaces any onTap the caller passed, so taps are read from tapped.
    options.onTap = [this](const MenuItemView& i, QPointF) { tapped << i.id(); };
    grid = new MenuGrid(std::move(options), &window);
    window.resize(size);
    // The window has no layout, so the grid is sized by hand to fill it.
    grid->setGeometry(QRect(QPoint(0, 0), size));
    window.show();
    settle();
  }
  void settle() {
    // Four steps of 20 ms rather than one of 80, so that work scheduled during one step can still
    // run in a later one.
    for (int i = 0; i < 4; ++i) clock.advance(20ms);
  }
  // Gives null when no tile bears that name, for instance when the item is not listed.
  SellTile* tile(const QString& id) { return grid->findChild<SellTile*>(QStringLiteral("sell-tile.") + id); }
  QStringList shownTiles() {
    QStringList ids;
    // built() also holds the row kept ready below the view, so "shown" means built, not strictly
    // on screen. The cast relies on this grid's cells all being sell tiles.
    for (const auto& [index, widget] : grid->catalog()->grid()->built())
      ids << static_cast<SellTile*>(widget)->data().item.id();
    return ids;
  }
};

TEST(MenuGridOnHub, TilesCountEveryLineOfTheirItemAndTakeTheirCategoryColour) {
  GridScope scope;
  scope.lines = {cartLine(QStringLiteral("a"), QStringLiteral("latte"), 2),
                 cartLine(QStringLiteral("b"), QStringLiteral("tea"), 1),
                 cartLine(QStringLiteral("c"), QStringLiteral("latte"), 1)};
  // The hook counts its own calls, which the cache check further down reads. One colour is given
  // with a leading # and one without, and both have to be understood.
  scope.core->onCategoryStyle = [&scope](const QString& name, bool) {
    ++scope.core->syncCalls[QStringLiteral("categoryStyle")];
    return CatStyleView({.auxText1 = name,
                         .color = name == QLatin1String("Hot drinks") ? QStringLiteral("#8B5E3C")
                                                                      : QStringLiteral("112233")});
  };
  scope.open({});
  ASSERT_NE(scope.tile(QStringLiteral("latte")), nullptr);
  // "old" is missing because it is inactive. The extra parentheses keep the commas of the braced
  // list from splitting the macro's arguments.
  EXPECT_EQ(scope.shownTiles(), (QStringList{"latte", "mocha", "tea", "box"}));
  // Two lines hold the latte, 2 + 1 = 3.
  EXPECT_EQ(scope.tile(QStringLiteral("latte"))->data().inCart, 3);
  EXPECT_EQ(scope.tile(QStringLiteral("mocha"))->data().inCart, 0);
  EXPECT_EQ(scope.tile(QStringLiteral("latte"))->data().color, QColor(0x8B, 0x5E, 0x3C));
  // A category that is missing gives the item's own name as the colour's key.
  EXPECT_EQ(scope.tile(QStringLiteral("box"))->data().color, QColor(0x11, 0x22, 0x33));
  EXPECT_EQ(scope.tile(QStringLiteral("box"))->data().badge, std::optional(QStringLiteral("combo.badge")));
  EXPECT_EQ(scope.tile(QStringLiteral("tea"))->data().badge, std::nullopt);

  // Rebuilds ask the hub's cache, not the core: one call per name and theme.
  const int styles = scope.core->syncCalls[QStringLiteral("categoryStyle")];
  // Appending alone changes nothing on screen; the load on the next line makes the hub read the
  // lines again.
  scope.lines << cartLine(QStringLiteral("d"), QStringLiteral("mocha"), 1);
  launch(scope.container.notifier(cartProvider(CartPlace::counter())).load());
  scope.settle();
  EXPECT_EQ(scope.tile(QStringLiteral("mocha"))->data().inCart, 1);
  EXPECT_EQ(scope.core->syncCalls[QStringLiteral("categoryStyle")], styles);

  QTest::mouseClick(scope.tile(QStringLiteral("tea")), Qt::LeftButton);
  EXPECT_EQ(scope.tapped, QStringList{"tea"});
}

// A tile repaints when what it shows changed: a new line of one item repaints that tile alone, and
// the focus a tap gives the grid repaints no tile.
TEST(MenuGridOnHub, OnlyTheTileThatChangedRepaints) {
  GridScope scope;
  scope.lines = {cartLine(QStringLiteral("a"), QStringLiteral("latte"), 1)};
  scope.open({});
  // Paint events reach only an exposed window, and the focus check below needs an active one.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&scope.window));
  QApplication::setActiveWindow(&scope.window);
  // Until the tiles' own motions (the count's pop) have ended.
  const auto rest = [&scope] {
    // Ten rounds of settle() pass 800 ms on the fake clock, and processEvents() delivers the
    // paints that each round has asked for.
    for (int i = 0; i < 10; ++i) {
      scope.settle();
      QApplication::processEvents();
    }
  };
  rest();
  // The pointers are kept across the reload because the paint log is keyed by widget.
  SellTile* latte = scope.tile(QStringLiteral("latte"));
  SellTile* mocha = scope.tile(QStringLiteral("mocha"));
  SellTile* tea = scope.tile(QStringLiteral("tea"));
  ASSERT_TRUE(latte && mocha && tea);
  {
    // A fresh log per block, so each part counts only the paints it causes itself.
    test::PaintLog log;
    scope.lines << cartLine(QStringLiteral("b"), QStringLiteral("mocha"), 2);
    launch(scope.container.notifier(cartProvider(CartPlace::counter())).load());
    rest();
    EXPECT_EQ(mocha->data().inCart, 2);
    // At least one and not exactly one: the motion of the count may paint the tile several times.
    EXPECT_GE(log.paints[mocha], 1);
    EXPECT_EQ(log.paints.count(latte), 0u);
    EXPECT_EQ(log.paints.count(tea), 0u);
  }
  {
    test::PaintLog log;
    QTest::mouseClick(tea, Qt::LeftButton);
    rest();
    // Without a registered tap, the absence of paints below would prove nothing. The tapped tile
    // itself is left out of the checks.
    ASSERT_EQ(scope.tapped, QStringList{"tea"});
    EXPECT_TRUE(scope.grid->catalog()->grid()->hasFocus());
    EXPECT_EQ(log.paints.count(latte), 0u);
    EXPECT_EQ(log.paints.count(mocha), 0u);
  }
}

TEST(MenuGridOnHub, SkeletonsWhileLoadingThenTheTwoEmptyStates) {
  GridScope scope;
  // The load is held at this call and started before the grid exists, so the grid opens on a
  // catalog that is still loading. open() is told not to load again.
  scope.core->holding << QStringLiteral("listCategories");
  launch(scope.catalog().loadCatalog());
  scope.open({}, {390, 844}, false);
  MenuCatalog* catalog = scope.grid->catalog();
  EXPECT_EQ(catalog->shows(), CatalogShows::loading);
  EXPECT_TRUE(catalog->skeletons()->isVisible());
  int placeholders = 0;
  // Only the placeholders are counted among all the nested widgets. isVisible() is also true for
  // one outside the visible area, so the twelve need not all fit on the screen.
  for (QWidget* w : catalog->skeletons()->findChildren<QWidget*>())
    placeholders += dynamic_cast<SellTileSkeleton*>(w) && w->isVisible() ? 1 : 0;
  EXPECT_EQ(placeholders, 12);
  EXPECT_FALSE(catalog->grid()->isVisible());
  // Cleared before the release, so later calls of the same name are not held as well.
  scope.core->holding.clear();
  scope.core->release();
  scope.settle();
  EXPECT_EQ(catalog->shows(), CatalogShows::items);
  EXPECT_FALSE(catalog->skeletons()->isVisible());

  // A chosen category without active items: the empty menu with its sync action.
  scope.grid->setCategory(QStringLiteral("none"));
  scope.settle();
  ASSERT_EQ(catalog->shows(), CatalogShows::empty);
  EXPECT_NE(catalog->emptyState()->actionButton(), nullptr);
  // Counted from here, so the check below sees only what the button's click adds.
  const int pulls = int(scope.core->calls.count(QStringLiteral("refreshCatalog")));
  QTest::mouseClick(catalog->emptyState()->actionButton(), Qt::LeftButton);
  scope.settle();
  EXPECT_EQ(scope.core->calls.count(QStringLiteral("refreshCatalog")), pulls + 1);

  // A search without result: its own state, no action; it ignores the chosen category.
  scope.grid->setOptions({.query = QStringLiteral("zzz")});
  scope.settle();
  ASSERT_EQ(catalog->shows(), CatalogShows::noResults);
  EXPECT_EQ(catalog->emptyState()->objectName(), QStringLiteral("menu-no-results"));
  EXPECT_EQ(catalog->emptyState()->actionButton(), nullptr);
  // "none" is still the chosen category and holds no items, so finding the tea shows that the
  // search spans all categories. The text is also trimmed and compared without case.
  scope.grid->setOptions({.query = QStringLiteral(" TEA")});
  scope.settle();
  EXPECT_EQ(scope.shownTiles(), QStringList{"tea"});
}

TEST(MenuGridOnHub, SearchHidesTheChipsAndTheCategoryComesBackWhenItCloses) {
  GridScope scope;
  scope.open({});
  QTest::mouseClick(scope.grid->findChild<KavroChip*>(QStringLiteral("category-chip-cold")), Qt::LeftButton);
  scope.settle();
  EXPECT_EQ(scope.grid->category(), std::optional(QStringLiteral("cold")));
  EXPECT_EQ(scope.shownTiles(), QStringList{"tea"});
  // Inactive categories get no chip.
  EXPECT_EQ(scope.grid->findChild<KavroChip*>(QStringLiteral("category-chip-gone")), nullptr);

  // Latte, Mocha and Iced tea contain an "a"; "Lunch box" does not, and "Old Latte" is inactive.
  // "cold" stays chosen underneath, which is why the tea alone returns once the search closes.
  scope.grid->setOptions({.query = QStringLiteral("a")});
  scope.settle();
  EXPECT_FALSE(scope.grid->chips()->isVisible());
  EXPECT_EQ(scope.shownTiles(), (QStringList{"latte", "mocha", "tea"}));
  scope.grid->setOptions({});
  scope.settle();
  EXPECT_TRUE(scope.grid->chips()->isVisible());
  EXPECT_EQ(scope.shownTiles(), QStringList{"tea"});
  QTest::mouseClick(scope.grid->findChild<KavroChip*>(QStringLiteral("category-chip-all")), Qt::LeftButton);
  scope.settle();
  EXPECT_EQ(scope.grid->category(), std::nullopt);
}

TEST(MenuGridOnHub, TheChipsRebuildWithTheCatalogueNotWithAParkedOrderOrTheTickets) {
  GridScope scope;
  scope.open({});
  // Opening builds the chips already, so later builds are measured against this number.
  const int builds = scope.grid->chips()->builds();
  scope.core->drafts = {test::draft(QStringLiteral("d1"))};
  scope.core->tickets = {test::ticket(QStringLiteral("k1"))};
  launch(scope.drafts().loadDrafts());
  launch(scope.tickets().loadOpenTickets());
  scope.settle();
  EXPECT_EQ(scope.grid->chips()->builds(), builds);
  scope.core->categories << CategoryView(
      {.id = QStringLiteral("cakes"), .name = QStringLiteral("Cakes"), .visible = true, .auxNumber = 4});
  launch(scope.catalog().loadCatalog());
  scope.settle();
  // Exactly one more: a single load of the catalog must not rebuild the chips several times. The
  // new category gets its chip although it has no items.
  EXPECT_EQ(scope.grid->chips()->builds(), builds + 1);
  EXPECT_NE(scope.grid->findChild<KavroChip*>(QStringLiteral("category-chip-cakes")), nullptr);
}

TEST(MenuGridOnHub, FastFormPicksABoxAndGoesBack) {
  GridScope scope;
  // The fast form starts on the boxes, with the catalog hidden until a category is picked.
  scope.open({.fast = true}, {1180, 820});
  EXPECT_TRUE(scope.grid->boxes()->isVisible());
  EXPECT_FALSE(scope.grid->catalog()->isVisible());
  auto* hot = scope.grid->findChild<CategoryBox*>(QStringLiteral("category-box-hot"));
  ASSERT_NE(hot, nullptr);
  // The inactive item is not counted.
  EXPECT_EQ(hot->data().countLine, QStringLiteral("order.items"));
  // The label joins the name and the count line with a comma. "order.items" is the key of the
  // text, which is what these tests see in place of a translation.
  EXPECT_EQ(hot->accessibleLabel(), QStringLiteral("Hot drinks, order.items"));
  EXPECT_EQ(scope.grid->findChild<CategoryBox*>(QStringLiteral("category-box-gone")), nullptr);

  QTest::mouseClick(hot, Qt::LeftButton);
  scope.settle();
  EXPECT_FALSE(scope.grid->boxes()->isVisible());
  EXPECT_TRUE(scope.grid->bar()->isVisible());
  EXPECT_EQ(scope.grid->bar()->title(), QStringLiteral("Hot drinks"));
  EXPECT_EQ(scope.grid->bar()->countLine(), QStringLiteral("order.items"));
  EXPECT_EQ(scope.shownTiles(), (QStringList{"latte", "mocha"}));

  // A search covers every category and hides the bar; closing it brings the category back.
  scope.grid->setOptions({.fast = true, .query = QStringLiteral("tea")});
  scope.settle();
  EXPECT_FALSE(scope.grid->bar()->isVisible());
  EXPECT_EQ(scope.shownTiles(), QStringList{"tea"});
  scope.grid->setOptions({.fast = true});
  scope.settle();
  EXPECT_TRUE(scope.grid->bar()->isVisible());

  QTest::mouseClick(scope.grid->bar()->back(), Qt::LeftButton);
  scope.settle();
  EXPECT_TRUE(scope.grid->boxes()->isVisible());
  EXPECT_EQ(scope.grid->category(), std::nullopt);
}

TEST(MenuGridOnHub, BoxesShowNoEmptyStateWhileLoadingButDoOnceLoadedEmpty) {
  GridScope scope;
  // Only the categories are emptied. The items stay, so the boxes' empty state must depend on the
  // categories.
  scope.core->categories = {};
  scope.core->holding << QStringLiteral("listCategories");
  launch(scope.catalog().loadCatalog());
  scope.open({.fast = true}, {1180, 820}, false);
  // No empty state during the load: nothing is known yet, and a message that the menu is empty
  // would be premature.
  EXPECT_EQ(scope.grid->boxes()->emptyState(), nullptr);
  scope.core->holding.clear();
  scope.core->release();
  scope.settle();
  ASSERT_NE(scope.grid->boxes()->emptyState(), nullptr);
  EXPECT_NE(scope.grid->boxes()->emptyState()->actionButton(), nullptr);
}

// A menu of `count` active items in two categories.
QList<MenuItemView> bigMenu(int count) {
  QList<MenuItemView> items;
  // Even numbers go to "hot" and odd ones to "cold", half each. With no category chosen, an item's
  // number equals its index in the grid, which the scrolling test relies on.
  for (int i = 0; i < count; ++i)
    items << item(QStringLiteral("it-%1").arg(i), QStringLiteral("Item %1").arg(i),
                  i % 2 ? QStringLiteral("cold") : QStringLiteral("hot"));
  return items;
}

TEST(MenuGridOnHub, EachCategoryKeepsItsOwnScrollOffset) {
  GridScope scope;
  scope.core->items = bigMenu(200);
  scope.open({});
  // One grid serves every category, so an offset must be stored on leaving a category and set
  // again on return.
  LazyGrid* grid = scope.grid->catalog()->grid();
  // The offsets are well within range: 200 items in 2 columns make 100 rows of about 226 each, and
  // a single category still has 50 rows, so neither 900 nor 400 is cut short.
  grid->setOffset(900);
  scope.grid->setCategory(QStringLiteral("hot"));
  scope.settle();
  // A category seen for the first time starts at the top instead of taking over the 900 of the
  // full list.
  EXPECT_EQ(grid->offset(), 0);
  grid->setOffset(400);
  scope.grid->setCategory(QStringLiteral("cold"));
  scope.settle();
  EXPECT_EQ(grid->offset(), 0);
  scope.grid->setCategory(std::nullopt);
  scope.settle();
  // Having no category chosen counts as a place of its own with its own offset.
  EXPECT_EQ(grid->offset(), 900);
  scope.grid->setCategory(QStringLiteral("hot"));
  scope.settle();
  EXPECT_EQ(grid->offset(), 400);
}

TEST(MenuGridOnHub, ALargeMenuBuildsTheRowsInViewAndRecyclesThemWhileScrolling) {
  GridScope scope;
  scope.core->items = bigMenu(500);
  scope.open({}, {390, 844});
  LazyGrid* grid = scope.grid->catalog()->grid();
  const LazyGrid::Metrics m = grid->metrics();
  // The bounds below are worked out in rows, and 390 is the phone width that gives two columns.
  ASSERT_EQ(m.columns, 2);
  // The rows in view and one more below (none above at the top).
  const int rowsInView = int(std::ceil((grid->viewport()->height() - m.insets.top()) / (m.cell.height() + 12)));
  // Rounding up counts a row that is only partly in view. With cells of 214.05 and 700 of height
  // below the inset, 700 / 226.05 = 3.1 gives 4 rows, so between 8 and 10 tiles may be built out
  // of 500.
  EXPECT_LE(int(grid->built().size()), (rowsInView + 1) * m.columns);
  EXPECT_GE(int(grid->built().size()), rowsInView * m.columns);

  std::set<QWidget*> widgets;
  for (const auto& [index, widget] : grid->built()) widgets.insert(widget);
  // Counts every tile under the catalog, including any not in built() at the moment, so tiles kept
  // aside for reuse are seen as well.
  const auto allTiles = [&] { return scope.grid->catalog()->findChildren<SellTile*>().size(); };
  const qsizetype before = allTiles();
  // Steps of 97 are shorter than a row, so rows leave and enter a few at a time, as in real
  // scrolling, instead of the whole view being replaced.
  for (int y = 0; y <= grid->verticalScrollBar()->maximum(); y += 97) {
    grid->setOffset(y);
    for (const auto& [index, widget] : grid->built()) {
      const auto* tile = static_cast<SellTile*>(widget);
      // A tile handed over must carry both the data and the object name of its new item; with an
      // old name, a lookup by name would find the wrong tile.
      ASSERT_EQ(tile->data().item.id(), QStringLiteral("it-%1").arg(index));
      ASSERT_EQ(tile->objectName(), QStringLiteral("sell-tile.it-%1").arg(index));
    }
  }
  // Scrolling made at most the row either side more: tiles are handed over, not made anew.
  EXPECT_LE(allTiles(), before + 2 * m.columns);
  // The last step ends less than 97 short of the maximum, which is less than a tile's height, so
  // the last item has been reached.
  EXPECT_TRUE(grid->built().count(499));
}

TEST(LazyGridRtl, CellsRunFromTheRightInRightToLeft) {
  ScopedFakeClock clock;
  QWidget host;
  // Set on the host alone; the grid inherits the direction as its child.
  host.setLayoutDirection(Qt::RightToLeft);
  auto* grid = new LazyGrid(&host);
  grid->resize(300, 200);
  host.show();
  // Three cells in two columns need a height of 50 + 10 + 50 = 110, which fits into 200, so
  // nothing is scrolled and all three are built.
  grid->setContent({.count = 3,
                    .metrics = [](qreal) {
                      return LazyGrid::Metrics{.columns = 2, .cell = QSizeF(100, 50), .spacing = 10,
                                               .insets = QMarginsF(20, 0, 20, 0)};
                    },
                    .keyOf = [](int i) { return QString::number(i); },
                    .build = [](int, QWidget* reuse) { return reuse ? reuse : new QWidget; }});
  ASSERT_EQ(grid->built().size(), 3u);
  // The first cell ends at the right inset: 300 - 20 - 100 = 180. The second lies one gap and one
  // cell further left, 180 - 10 - 100 = 70, and the third starts a new row from the right at 50 +
  // 10 = 60.
  EXPECT_EQ(grid->cellAt(0)->geometry(), QRect(180, 0, 100, 50));
  EXPECT_EQ(grid->cellAt(1)->geometry(), QRect(70, 0, 100, 50));
  EXPECT_EQ(grid->cellAt(2)->geometry(), QRect(180, 60, 100, 50));
}

}  // namespace
}  // namespace kavro
