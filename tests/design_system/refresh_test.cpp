// Pull-to-refresh: the trigger distance, completion, which scroll views may start a pull, and the
// desktop's wheel pull and F5.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <exception>
#include <memory>

#include "design_system/cards.h"
#include "design_system/refresh.h"
#include "design_system/design_support.h"
#include "toolkit/async.h"
#include "toolkit/failure.h"
#include "toolkit/media.h"

namespace kavro {
namespace {

using Phase = KavroRefresh::Phase;

// A column of tall rows: a list that scrolls.
QWidget* tallColumn(int rows, QList<KavroRow*>* made = nullptr) {
  // Rows are at least 80 high, so 20 of them need 1600 or more in a page 600 high and the list has
  // to scroll. Pass `made` to get the rows in order from the top.
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  for (int i = 0; i < rows; ++i) {
    auto* row = new KavroRow(QStringLiteral("Row %1").arg(i));
    row->setMinimumHeight(80);
    if (made) made->append(row);
    layout->addWidget(row);
  }
  return column;
}

QScrollArea* scrollOf(QWidget* content, bool horizontal = false) {
  auto* area = new QScrollArea;
  // The content takes the viewport's size but not less than its minimum, so tall rows scroll
  // instead of being squeezed.
  area->setWidgetResizable(true);
  area->setWidget(content);
  if (horizontal) {
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
  return area;
}

class RefreshTest : public ::testing::Test {
 protected:
  // Wraps `child` in a refresh whose callback stays pending until the test completes or fails it.
  // Call it once per test, before any drag.
  void build(QWidget* child, bool nested = false) {
    refresh = new KavroRefresh(
        [this]() -> QCoro::Task<> {
          // Counts refreshes started, not finished.
          ++calls;
          // A new completer for each run, so `pending` refers to the latest refresh.
          pending = std::make_unique<Completer<void>>();
          Future<void> done = pending->future();
          co_await done;
        },
        child, nested, &page);
    page.resize(400, 600);
    // No layout manages the refresh, so it is given the page's size by hand.
    refresh->setGeometry(page.rect());
    page.show();
    QApplication::setActiveWindow(&page);
    clock.flush();
  }

  // A drag of `dy` down from the centre of `target`, in steps, then the release.
  void drag(QWidget* target, int dy, bool release = true) {
    // Sends moves of 10 pixels, 16 ms apart, as a real drag would arrive: 140 makes 14 moves. With
    // `release` false the button stays down, so the caller can inspect the pull and must send the
    // release itself.
    const QPoint start(target->width() / 2, target->height() / 2);
    QTest::mousePress(target, Qt::LeftButton, {}, start);
    for (int y = 10; y <= dy; y += 10) {
      clock.advance(Millis{16});
      QTest::mouseMove(target, start + QPoint(0, y));
    }
    if (release) {
      clock.advance(Millis{16});
      QTest::mouseRelease(target, Qt::LeftButton, {}, start + QPoint(0, dy));
    }
  }

  // `pending` stays set after a refresh has ended, so readiness is checked first. The flush then
  // lets the waiting callback finish while the members it uses still exist.
  void TearDown() override {
    // A refresh left running ends with the test.
    if (pending && !pending->future().isReady()) pending->complete();
    clock.flush();
  }

  void finish() {
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(pending);
    pending->complete();
    clock.flush();
  }

  // Comes before the page so that it outlives the widgets that run on it.
  ScopedFakeClock clock;
  test::ThemedPage page{test::kLooks[0]};
  KavroRefresh* refresh = nullptr;
  int calls = 0;
  std::unique_ptr<Completer<void>> pending;
};

TEST_F(RefreshTest, AShortPullSpringsBackWithoutRefreshing) {
  QList<KavroRow*> rows;
  build(scrollOf(tallColumn(20, &rows)));
  drag(rows[1], 80, false);
  EXPECT_EQ(refresh->phase(), Phase::pulling);
  EXPECT_FALSE(refresh->isArmed());
  // A drag of 80 stays below the trigger, so the release has to lead to settling and not to a
  // refresh.
  EXPECT_LT(refresh->pullDistance(), KavroRefresh::kTriggerDistance);
  QTest::mouseRelease(rows[1], Qt::LeftButton, {}, QPoint(rows[1]->width() / 2, rows[1]->height() / 2 + 80));
  EXPECT_EQ(refresh->phase(), Phase::settling);
  clock.advance(Millis{200});
  EXPECT_EQ(refresh->phase(), Phase::idle);
  // Back at rest, the indicator is parked above the top edge, out of sight.
  EXPECT_LT(refresh->indicatorRect().bottom(), 0.1);
  EXPECT_EQ(calls, 0);
}

TEST_F(RefreshTest, APullPastTheTriggerRefreshesAndSpinsUntilTheRefreshCompletes) {
  QList<KavroRow*> rows;
  build(scrollOf(tallColumn(20, &rows)));
  int taps = 0;
  rows[1]->setAction([&] { ++taps; });
  drag(rows[1], 140, false);
  EXPECT_TRUE(refresh->isArmed());
  QTest::mouseRelease(rows[1], Qt::LeftButton, {}, QPoint(rows[1]->width() / 2, rows[1]->height() / 2 + 140));
  EXPECT_EQ(taps, 0) << "a pull is not a tap on the row it started on";
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(refresh->phase(), Phase::refreshing);
  // Five seconds pass to show that no timeout ends the refresh; only the completer does.
  clock.advance(Millis{5000});
  EXPECT_EQ(refresh->phase(), Phase::refreshing);
  EXPECT_DOUBLE_EQ(refresh->indicatorRect().top(), KavroRefresh::kRestTop);
  // A pull while it runs starts nothing.
  drag(rows[1], 140);
  EXPECT_EQ(calls, 1);
  finish();
  EXPECT_EQ(refresh->phase(), Phase::settling);
  clock.advance(Millis{250});
  EXPECT_EQ(refresh->phase(), Phase::idle);
  // Once idle again, the same pull starts a second refresh, which TearDown completes.
  drag(rows[1], 140);
  EXPECT_EQ(calls, 2);
}

TEST_F(RefreshTest, ATapStillReachesARowAndAScrolledListDoesNotPull) {
  QList<KavroRow*> rows;
  auto* area = scrollOf(tallColumn(20, &rows));
  build(area);
  int taps = 0;
  rows[1]->setAction([&] { ++taps; });
  test::tap(rows[1], clock);
  EXPECT_EQ(taps, 1);
  // Away from the top, a downward drag belongs to the list. Row 4 starts at least 320 pixels down,
  // so it is still in view at this offset.
  area->verticalScrollBar()->setValue(200);
  drag(rows[4], 140);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(refresh->phase(), Phase::idle);
}

TEST_F(RefreshTest, AFailedRefreshStillStopsTheIndicatorAndIsReported) {
  std::vector<QString> reported;
  // The reporter is shared beyond this test and the lambda refers to a local, so the old one is
  // put back before the ASSERT below, which could leave the test early.
  const UnhandledReporter previous =
      setUnhandledReporter([&](std::exception_ptr e, const char*) { reported.push_back(describeException(e)); });
  QList<KavroRow*> rows;
  build(scrollOf(tallColumn(20, &rows)));
  drag(rows[1], 140);
  pending->fail(std::make_exception_ptr(std::runtime_error("offline")));
  clock.advance(Millis{250});
  setUnhandledReporter(previous);
  EXPECT_EQ(refresh->phase(), Phase::idle);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], QStringLiteral("offline"));
}

TEST_F(RefreshTest, UnderReducedMotionTheIndicatorJumps) {
  overrideMedia(&page, {.reducedMotion = true});
  QList<KavroRow*> rows;
  build(scrollOf(tallColumn(20, &rows)));
  drag(rows[1], 60);
  // No clock advance in between: the indicator skips the settling phase that a short pull goes
  // through with full motion.
  EXPECT_EQ(refresh->phase(), Phase::idle);
  drag(rows[1], 140);
  EXPECT_DOUBLE_EQ(refresh->indicatorRect().top(), KavroRefresh::kRestTop);
  finish();
  EXPECT_EQ(refresh->phase(), Phase::idle);
}

TEST_F(RefreshTest, AWheelPullAtTheTopRefreshesOnceTheWheelRests) {
  QList<KavroRow*> rows;
  build(scrollOf(tallColumn(20, &rows)));
  auto wheel = [&](int notches) {
    const QPointF at(rows[1]->width() / 2.0, rows[1]->height() / 2.0);
    // One notch is 120 units in Qt, and a positive y scrolls up, which at the top of the list
    // becomes a pull.
    QWheelEvent event(at, rows[1]->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(rows[1], &event);
    // Shorter than the wheel's settling time, so a run of notches adds up to one pull.
    clock.advance(Millis{30});
  };
  wheel(1);
  EXPECT_EQ(refresh->phase(), Phase::pulling);
  wheel(-1);
  EXPECT_EQ(refresh->phase(), Phase::settling) << "wheeling back cancels the pull";
  clock.advance(Millis{200});
  for (int i = 0; i < 3; ++i) wheel(1);
  EXPECT_TRUE(refresh->isArmed());
  EXPECT_EQ(calls, 0);
  // A wheel has no release, so an armed pull starts its refresh when no notch has come for this
  // long.
  clock.advance(KavroRefresh::kWheelSettle);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(refresh->isRefreshing());
}

TEST_F(RefreshTest, F5Refreshes) {
  build(new KavroPullable(new QWidget));
  // The key goes to the page, not to the refresh, so the shortcut has to work from outside the
  // refresh widget.
  QTest::keyClick(&page, Qt::Key_F5);
  EXPECT_EQ(calls, 1);
  QTest::keyClick(&page, Qt::Key_F5);
  EXPECT_EQ(calls, 1) << "one refresh at a time";
}

// Which scroll views below a refresh may start a pull.
struct SourceCase {
  const char* name;
  // Passed to the refresh; it decides whether a scroll view inside another one may start a pull.
  bool nested;
  enum Kind { pullableShort, innerList, horizontalCarousel, noScrollView } kind;
  bool refreshes;
};

// Adds the parameter interface alone, because RefreshTest already brings in ::testing::Test and
// TestWithParam would add it a second time.
class RefreshSources : public RefreshTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(RefreshSources, StartAPullOrNot) {
  const SourceCase& c = GetParam();
  QWidget* target = nullptr;
  QWidget* child = nullptr;
  switch (c.kind) {
    case SourceCase::pullableShort: {
      auto* content = new KavroRow(QStringLiteral("Nothing yet"));
      target = content;
      child = new KavroPullable(content);
      break;
    }
    case SourceCase::innerList: {
      QList<KavroRow*> rows;
      auto* inner = scrollOf(tallColumn(10, &rows));
      // Ten rows need 800 or more, so the inner list scrolls within its 300, and the second column
      // below makes the outer view scroll too.
      inner->setFixedHeight(300);
      auto* outerContent = new QWidget;
      auto* layout = new QVBoxLayout(outerContent);
      layout->addWidget(inner);
      layout->addWidget(tallColumn(10));
      // The list of pointers ends with this block, but the rows themselves belong to their column
      // and live on.
      target = rows[1];
      child = scrollOf(outerContent);
      break;
    }
    case SourceCase::horizontalCarousel: {
      auto* strip = new QWidget;
      // Far wider than the 400-pixel page, so the carousel scrolls sideways; a downward drag on it
      // must not count as a pull.
      strip->setMinimumSize(2000, 120);
      auto* carousel = scrollOf(strip, true);
      carousel->setFixedHeight(140);
      auto* outerContent = new QWidget;
      auto* layout = new QVBoxLayout(outerContent);
      layout->addWidget(carousel);
      layout->addStretch();
      target = strip;
      // Nested: the carousel is the only scroll view; not nested, the page itself does not scroll.
      child = outerContent;
      break;
    }
    case SourceCase::noScrollView:
      // The row is both what is dragged and what the refresh wraps, so no scroll view lies between
      // them.
      target = child = new KavroRow(QStringLiteral("Plain"));
      break;
  }
  build(child, c.nested);
  drag(target, 140);
  // The drag is long enough to pass the trigger, so a count of 0 means the source was refused, not
  // that the pull was too short.
  EXPECT_EQ(calls, c.refreshes ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Refresh, RefreshSources,
    ::testing::Values(SourceCase{"PullableShortPage", false, SourceCase::pullableShort, true},
                      SourceCase{"InnerListNotNested", false, SourceCase::innerList, false},
                      SourceCase{"InnerListNested", true, SourceCase::innerList, true},
                      SourceCase{"HorizontalCarouselNested", true, SourceCase::horizontalCarousel, false},
                      SourceCase{"NoScrollView", true, SourceCase::noScrollView, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro
