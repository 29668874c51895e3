/*
 * Checks how a widget that watches providers through a WidgetRef is rebuilt. The ref finds its
 * container through the widget's parents, runs the rebuild callback and records the watches made
 * during it. Later changes are gathered into one rebuild at the next frame, which the tests reach
 * by advancing the fake clock.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "state/provider.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

class Tick : public Notifier<int> {
 public:
  int build(Ref&) override { return 0; }
  void bump() { setState(state() + 1); }
};
NotifierProvider<Tick> tickA;
NotifierProvider<Tick> tickB;

// Goes up in build and down in the dispose callback, so it tells whether the auto-disposed entry
// currently exists.
int liveSelections = 0;
class Selection : public Notifier<int> {
 public:
  int build(Ref& ref) override {
    ++liveSelections;
    ref.onDispose([] { --liveSelections; });
    return 0;
  }
};
NotifierProvider<Selection> selectionProvider(Lifetime::autoDispose);

class Panel : public QWidget {
 public:
  // Called from the constructor body, when the members declared after ref_ already hold their
  // initial values, so the first rebuild's counts are kept.
  explicit Panel(QWidget* parent) : QWidget(parent) { ref_.rebuildNow(); }
  void rebuild() {
    ++rebuilds;
    shown = ref_.watch(useB ? tickB : tickA);
    ref_.watch(selectionProvider);
  }
  WidgetRef ref_{this, [this] { rebuild(); }};
  int rebuilds = 0;
  int shown = -1;
  bool useB = false;
};

// Members are destroyed in reverse order: the scope widget first, then the container it refers to,
// and the clock last.
struct WidgetRefTest : ::testing::Test {
  ScopedFakeClock clock;
  ProviderContainer container;
  QWidget scope;
  WidgetRefTest() { provideContainer(&scope, container); }
};

TEST_F(WidgetRefTest, RebuildsOncePerFrameAfterAnyChange) {
  auto* inner = new QWidget(&scope);
  Panel panel(inner);
  EXPECT_EQ(panel.rebuilds, 1);
  for (int i = 0; i < 3; ++i) container.notifier(tickA).bump();
  EXPECT_EQ(panel.rebuilds, 1);
  clock.advance(Clock::kFrameInterval);
  EXPECT_EQ(panel.rebuilds, 2);
  EXPECT_EQ(panel.shown, 3);
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(panel.rebuilds, 2);
}

TEST_F(WidgetRefTest, DropsWatchesThatARebuildNoLongerMakes) {
  Panel panel(&scope);
  // Changing the flag triggers nothing, so rebuildNow() makes the second pass. That pass watches
  // tickB alone, which is why the bump of tickA leaves the count at 2.
  panel.useB = true;
  panel.ref_.rebuildNow();
  container.notifier(tickA).bump();
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(panel.rebuilds, 2);
  container.notifier(tickB).bump();
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(panel.rebuilds, 3);
  EXPECT_EQ(panel.shown, 1);
}

// A rebuild asked for from inside a rebuild (a size its look changes asks for another look) runs after
// it, not inside it: the outer one is not left half-built over the inner, and its watches stay.
class Settling : public QWidget {
 public:
  explicit Settling(QWidget* parent, int asks) : QWidget(parent), asks_(asks) { ref_.rebuildNow(); }
  void rebuild() {
    ++rebuilds;
    deepest = std::max(deepest, ++depth_);
    shown = ref_.watch(tickA);
    // With asks_ at 1 the first pass asks again and the second finds 0, so there are two passes.
    // depth_ is back at 0 before the second starts, which keeps `deepest` at 1.
    if (asks_-- > 0) ref_.rebuildNow();
    --depth_;
  }
  WidgetRef ref_{this, [this] { rebuild(); }};
  int rebuilds = 0;
  int deepest = 0;
  int shown = -1;

 private:
  int asks_;
  int depth_ = 0;
};

TEST_F(WidgetRefTest, ARebuildAskedForDuringOneRunsAfterItAndKeepsItsWatches) {
  Settling settles(&scope, 1);
  EXPECT_EQ(settles.rebuilds, 2);
  EXPECT_EQ(settles.deepest, 1) << "never inside another";
  container.notifier(tickA).bump();
  clock.advance(Clock::kFrameInterval);
  EXPECT_EQ(settles.rebuilds, 3) << "still watching";
  EXPECT_EQ(settles.shown, 1);

  // One that never settles stops after a few passes and goes on in the next frame, not in a loop.
  Settling restless(&scope, 100);
  // Three passes run back to back although more are asked for; the remainder is left pending for a
  // frame, so the total stays a multiple of 3.
  EXPECT_EQ(restless.rebuilds, 3);
  EXPECT_TRUE(restless.ref_.rebuildPending());
  clock.advance(Clock::kFrameInterval);
  EXPECT_GT(restless.rebuilds, 3) << "it goes on";
  EXPECT_EQ(restless.rebuilds % 3, 0) << "a few passes at a time";
}

TEST_F(WidgetRefTest, AWidgetKeepsWhatItWatchesAliveForItsLifetime) {
  auto panel = std::make_unique<Panel>(&scope);
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(liveSelections, 1);
  panel.reset();
  // Destroying the panel ends its watch, but the entry itself is disposed at the end of the turn.
  EXPECT_EQ(liveSelections, 1);
  clock.flush();
  EXPECT_EQ(liveSelections, 0);
}

TEST(WidgetRefScope, WatchingWithNoContainerAboveFailsClearly) {
  ScopedFakeClock clock;
  QWidget orphan;
  WidgetRef ref(&orphan, [] {});
  EXPECT_THROW(ref.watch(tickA), std::logic_error);
}

}  // namespace
}  // namespace kavro
