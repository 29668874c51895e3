// Placeholder shapes: one pulse per scope, own pulses outside, frames only while one is visible, and the
// list and tile layouts.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "design_system/design_support.h"
#include "design_system/skeleton.h"
#include "harness/screens.h"

namespace kavro {
namespace {

// The placeholder classes carry no meta-object, so findChildren cannot tell them apart.
template <class T>
QList<T*> all(QWidget* root) {
  // The search goes down through all levels, and root itself is not among the results, even when
  // it is a T.
  QList<T*> found;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (auto* t = dynamic_cast<T*>(w)) found.append(t);
  }
  return found;
}

// The pulse fades from full opacity to 0.5 in 900 ms and climbs back in the next 900. The first
// check, at 450 ms, is on the way down and only asks for a value strictly between the two ends, so
// it does not pin the shape of the curve.
TEST(Skeleton, BlocksUnderOneScopeShareOnePulse) {
  ScopedFakeClock clock;
  QWidget window;
  auto* scope = new SkeletonScope(new QWidget, &window);
  // The blocks are parented to the widget inside the scope's layout, not to the scope, so they
  // must find the scope further up their chain of parents.
  auto* a = new SkeletonBlock(100, 14, 6, scope->layout()->itemAt(0)->widget());
  auto* b = new SkeletonBlock(60, 14, 6, scope->layout()->itemAt(0)->widget());
  window.show();
  EXPECT_EQ(a->currentPulse(), scope->pulse());
  EXPECT_EQ(b->currentPulse(), scope->pulse());
  EXPECT_FALSE(a->hasOwnPulse());
  clock.advance(Millis{450});
  EXPECT_LT(a->opacity(), 1.0);
  EXPECT_GT(a->opacity(), 0.5);
  EXPECT_DOUBLE_EQ(a->opacity(), b->opacity());
  clock.advance(Millis{450});
  EXPECT_NEAR(a->opacity(), 0.5, 1e-3) << "the trough at 900 ms";
  clock.advance(Millis{900});
  EXPECT_NEAR(a->opacity(), 1.0, 1e-3) << "and back after the full cycle";
}

// At the comparison the first block is 300 + 150 = 450 ms into its fade and the second 150 ms.
// Both are still inside the falling 900 ms, where the older pulse is the fainter one; past the
// trough the comparison would no longer hold.
TEST(Skeleton, LoneBlocksPulseOnTheirOwnPhase) {
  ScopedFakeClock clock;
  QWidget window;
  auto* first = new SkeletonBlock(100, 14, 6, &window);
  window.show();
  clock.advance(Millis{300});
  auto* second = new SkeletonBlock(100, 14, 6, &window);
  // A child added to a window that is already shown stays hidden until it is shown itself, and its
  // pulse runs only while it is visible.
  second->show();
  clock.advance(Millis{150});
  EXPECT_TRUE(first->hasOwnPulse());
  EXPECT_NE(first->currentPulse(), second->currentPulse());
  EXPECT_LT(first->opacity(), second->opacity()) << "the later block started later";
}

// Covers both kinds of pulse, the one shared inside a list and the one a lone block owns, through
// hiding, showing again and deletion.
TEST(Skeleton, PulseAsksForFramesOnlyWhileAPlaceholderIsVisible) {
  ScopedFakeClock clock;
  QWidget window;
  auto* list = new SkeletonList(3, &window);
  auto* lone = new SkeletonBlock(40, 10, 6, &window);
  window.show();
  clock.advance(Millis{100});
  EXPECT_TRUE(list->pulse()->isRunning());
  EXPECT_TRUE(lone->currentPulse()->isRunning());
  // Read before hiding, so it can be compared with the value after the window returns. The clock
  // moves 100 ms while the window is hidden, and none of that may count towards the pulse.
  const double paused = list->pulse()->opacity();
  window.hide();
  EXPECT_FALSE(list->pulse()->isRunning());
  EXPECT_FALSE(lone->currentPulse()->isRunning());
  EXPECT_EQ(list->pulse()->users(), 0);
  // Time has to pass before the check, so that a frame asked for before the hide has come due and
  // any request still standing would be a new one.
  clock.advance(Millis{100});
  EXPECT_FALSE(clock.frameScheduled());
  window.show();
  EXPECT_TRUE(list->pulse()->isRunning());
  EXPECT_DOUBLE_EQ(list->pulse()->opacity(), paused) << "it resumes where it stopped";
  // Deleted while visible, so the placeholders must let go of their pulses in destruction, without
  // a hide of the window first.
  delete list;
  delete lone;
  clock.advance(Millis{100});
  EXPECT_FALSE(clock.frameScheduled()) << "deleted placeholders leave nothing ticking";
}

// The scope is built without content, which leaves the moved block as its one user.
TEST(Skeleton, BlockMovedUnderAScopeDropsItsOwnPulse) {
  ScopedFakeClock clock;
  QWidget window;
  auto* scope = new SkeletonScope(nullptr, &window);
  auto* block = new SkeletonBlock(40, 10, 6, &window);
  window.show();
  ASSERT_TRUE(block->hasOwnPulse());
  // Changing the parent hides a widget, so the block needs its own show() before it counts as a
  // user of the scope's pulse.
  block->setParent(scope);
  block->show();
  EXPECT_FALSE(block->hasOwnPulse());
  EXPECT_EQ(block->currentPulse(), scope->pulse());
  EXPECT_EQ(scope->pulse()->users(), 1);
}

// The window is 800 wide, so the list meets its 560 limit: 16 of padding on each side leaves rows
// of 528.
TEST(Skeleton, ListLayout) {
  ScopedFakeClock clock;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* list = new SkeletonList(3);
  auto* empty = new SkeletonList(0);
  layout->addWidget(list);
  layout->addWidget(empty);
  window.resize(800, 600);
  window.show();
  const QList<SkeletonRow*> rows = all<SkeletonRow>(list);
  ASSERT_EQ(rows.size(), 3);
  const QPoint origin = rows[0]->mapTo(list, QPoint());
  EXPECT_EQ(origin, QPoint(16, 16));
  EXPECT_EQ(rows[0]->width(), 560 - 32) << "no wider than 560 with its padding";
  // QRect::bottom() is y + height - 1, hence the extra 1 taken off to get the true gap of 8
  // between rows.
  EXPECT_EQ(rows[1]->y() - rows[0]->geometry().bottom() - 1, 8);
  for (SkeletonBlock* block : all<SkeletonBlock>(list)) EXPECT_EQ(block->currentPulse(), list->pulse());
  EXPECT_EQ(all<SkeletonRow>(empty).size(), 0);
  // 16 above and 16 below, with no rows between.
  EXPECT_EQ(empty->sizeHint().height(), 32) << "only its padding";
}

// A block without a width has a width of 0 to offer. Added plainly, it is stretched by the layout
// across the column; added with an alignment, it is held to that 0.
TEST(Skeleton, WidthlessBlockFollowsItsColumn) {
  ScopedFakeClock clock;
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* stretched = new SkeletonBlock(std::nullopt, 12);
  auto* aligned = new SkeletonBlock(std::nullopt, 12);
  column->addWidget(stretched);
  column->addWidget(aligned, 0, Qt::AlignLeading);
  window.resize(300, 100);
  window.show();
  EXPECT_EQ(stretched->width(), 300 - column->contentsMargins().left() - column->contentsMargins().right());
  EXPECT_EQ(aligned->width(), 0);
}

TEST(Skeleton, TileImagePulsesOnlyUnderAScope) {
  ScopedFakeClock clock;
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  auto* lone = new SellTileSkeleton;
  auto* scoped = new SkeletonScope(new SellTileSkeleton);
  row->addWidget(lone);
  row->addWidget(scoped);
  window.resize(400, 240);
  window.show();
  clock.advance(Millis{400});
  // The cast is unchecked: it relies on the tile's image area being a SkeletonPulsed.
  auto* loneImage = static_cast<SkeletonPulsed*>(lone->imageArea());
  EXPECT_EQ(loneImage->currentPulse(), nullptr);
  EXPECT_DOUBLE_EQ(loneImage->opacity(), 1.0);
  // The text blocks of the same tile do pulse alone; at 400 ms they are on the way down, while the
  // image stays at 1.0.
  for (SkeletonBlock* block : all<SkeletonBlock>(lone)) EXPECT_LT(block->opacity(), 1.0);
  // value(0) gives a null pointer for an empty list, so a tile that is not found fails the
  // assertion below instead of reading past the end.
  auto* scopedTile = all<SellTileSkeleton>(scoped).value(0);
  ASSERT_NE(scopedTile, nullptr);
  EXPECT_EQ(static_cast<SkeletonPulsed*>(scopedTile->imageArea())->currentPulse(), scoped->pulse());
}

TEST(SkeletonGallery, ListAndTiles) {
  for (const test::Look& look : test::kLooks) {
    ScopedFakeClock clock;
    test::ThemedPage page(look);
    auto* layout = new QHBoxLayout(&page);
    layout->addWidget(new SkeletonList(4), 1);
    auto* tiles = new QWidget;
    auto* grid = new QGridLayout(tiles);
    grid->setSpacing(12);
    for (int i = 0; i < 4; ++i) {
      auto* tile = new SellTileSkeleton;
      tile->setFixedSize(150, 170);
      // Fills a grid of two by two: i = 2 goes to row 1, column 0.
      grid->addWidget(tile, i / 2, i % 2);
    }
    layout->addWidget(new SkeletonScope(tiles), 0, Qt::AlignTop);
    page.resize(860, 420);
    page.show();
    // Halfway to the trough, so the blocks are checked against the canvas while already faded.
    clock.advance(Millis{450});
    const QImage image(test::renderScreen(&page, QStringLiteral("skeleton_%1").arg(QLatin1StringView(look.name))));
    ASSERT_FALSE(image.isNull());
    // Every block shows, in the list and on the tiles (the tiles' image areas too).
    const QColor canvas = image.pixelColor(1, 1);
    const QList<SkeletonBlock*> blocks = all<SkeletonBlock>(&page);
    // At least one block for each of the 4 list rows and two for each of the 4 tiles, 12 in all.
    // Without this floor an empty list of blocks would pass the loop below.
    EXPECT_GE(blocks.size(), 4 + 4 * 2);
    for (SkeletonBlock* block : blocks) EXPECT_TRUE(test::drawsInside(image, &page, block, canvas)) << look.name;
    for (SellTileSkeleton* tile : all<SellTileSkeleton>(&page))
      EXPECT_TRUE(test::drawsInside(image, &page, tile->imageArea(), canvas)) << look.name;
  }
}

}  // namespace
}  // namespace kavro
