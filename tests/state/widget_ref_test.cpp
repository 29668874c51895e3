#include <gtest/gtest.h>

#include <QWidget>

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

TEST_F(WidgetRefTest, AWidgetKeepsWhatItWatchesAliveForItsLifetime) {
  auto panel = std::make_unique<Panel>(&scope);
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(liveSelections, 1);
  panel.reset();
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
