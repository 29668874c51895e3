// The reorder strip's drag at the ends: the row scrolls under a finger held near its end and the drop
// lands past what was first in sight, in both reading directions.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <string>

#include "toolkit/fake_clock.h"
#include "toolkit/reorder_strip.h"

namespace kavro {
namespace {

class Chip : public QWidget {
 public:
  QSize sizeHint() const override { return {80, 36}; }
};

struct EndCase {
  const char* name;
  Qt::LayoutDirection direction;
};

class ReorderStripEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(ReorderStripEnds, AFingerHeldAtTheEndScrollsTheRowAndTheDropLandsLast) {
  const bool rtl = GetParam().direction == Qt::RightToLeft;
  ScopedFakeClock clock;
  QWidget window;
  window.setLayoutDirection(GetParam().direction);
  window.resize(200, 44);
  auto* strip = new ReorderStrip({}, &window);
  strip->setGeometry(0, 0, 200, 44);
  QList<QWidget*> chips;
  for (int i = 0; i < 8; ++i) chips << new Chip;
  strip->setItems(chips);
  std::pair<int, int> dropped{-1, -1};
  strip->setOnReorder([&](int from, int to) { dropped = {from, to}; });
  window.show();
  QCoreApplication::sendPostedEvents();
  ASSERT_GT(strip->contentWidth(), strip->width());

  // The first chip sits at the reading start: the left, or the right in right-to-left.
  QWidget* first = chips.first();
  EXPECT_EQ(first->geometry().center().x() < 100, !rtl);
  const QPoint start = first->geometry().center();
  QTest::mousePress(first, Qt::LeftButton, {}, first->mapFrom(strip, start));
  clock.advance(Millis{600});
  ASSERT_TRUE(strip->dragging());

  // Held a few pixels inside the reading end.
  const QPoint end(rtl ? 8 : 192, 22);
  QMouseEvent move(QEvent::MouseMove, first->mapFrom(strip, end), first->mapTo(&window, first->mapFrom(strip, end)),
                   strip->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(first, &move);
  const int before = strip->scrollOffset();
  clock.advance(Millis{3000});
  EXPECT_GT(strip->scrollOffset(), before) << "the row scrolled under the held finger";
  EXPECT_EQ(strip->scrollOffset(), strip->contentWidth() - strip->width()) << "as far as it goes";

  QTest::mouseRelease(first, Qt::LeftButton, {}, first->mapFrom(strip, end));
  EXPECT_FALSE(strip->dragging());
  EXPECT_EQ(dropped, (std::pair<int, int>{0, 7}));
}

INSTANTIATE_TEST_SUITE_P(Directions, ReorderStripEnds,
                         ::testing::Values(EndCase{"LeftToRight", Qt::LeftToRight},
                                           EndCase{"RightToLeft", Qt::RightToLeft}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro
