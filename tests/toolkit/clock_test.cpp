/*
 * Checks timers, microtasks and frames against a fake clock whose time moves when a test calls
 * advance(), so ten minutes pass at once and callbacks can log the exact time they ran at. A
 * ScopedFakeClock stands in for what clock() returns as long as it lives, and the fixture holds
 * one per test. The last test has none in scope and pumps Qt's event loop instead.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/clock.h"
#include "toolkit/failure.h"
#include "toolkit/fake_clock.h"

using namespace std::chrono_literals;

namespace kavro {
namespace {

struct ClockTest : ::testing::Test {
  ScopedFakeClock fake;
  std::vector<std::string> log;
  // The time is read when the callback runs, not when note() is called, so an entry like "a@10"
  // proves the moment of firing.
  auto note(std::string what) {
    return [this, what] { log.push_back(what + "@" + std::to_string(fake.now().count())); };
  }
};

TEST_F(ClockTest, TimersFireInDueOrderAndTiesInInsertionOrder) {
  // Made first but due last, so insertion order alone would put it in front.
  Timer c = clock().after(30ms, note("c"));
  Timer a = clock().after(10ms, note("a"));
  Timer b1 = clock().after(20ms, note("b1"));
  Timer b2 = clock().after(20ms, note("b2"));
  fake.advance(25ms);
  EXPECT_EQ(log, (std::vector<std::string>{"a@10", "b1@20", "b2@20"}));
  EXPECT_FALSE(a.isActive());
  EXPECT_TRUE(c.isActive());
  EXPECT_EQ(fake.now(), 25ms);
}

TEST_F(ClockTest, CancelledOrDroppedTimersNeverFireButDetachedOnesDo) {
  Timer cancelled = clock().after(10ms, note("cancelled"));
  cancelled.cancel();
  { Timer dropped = clock().after(10ms, note("dropped")); }
  // The returned Timer is a temporary; without detach() it would be dropped at the end of the
  // statement, and its callback with it.
  clock().after(10ms, note("detached")).detach();
  Timer moved = clock().after(10ms, note("moved"));
  Timer target = std::move(moved);
  fake.advance(1h);
  EXPECT_EQ(log, (std::vector<std::string>{"detached@10", "moved@10"}));
}

TEST_F(ClockTest, PeriodicTimerDrivesMinutesInstantlyAndCanCancelItself) {
  int probes = 0;
  Timer probe = clock().every(20s, [&] { ++probes; });
  // 600 s / 20 s gives 30: the firing due exactly at the end counts, and there is none at time
  // zero.
  fake.advance(10min);
  EXPECT_EQ(probes, 30);

  int ticks = 0;
  // Declared ahead of the callback, which captures it by reference to cancel it from inside.
  Timer self;
  self = clock().every(1s, [&] {
    if (++ticks == 3) self.cancel();
  });
  fake.advance(10s);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(self.isActive());
}

TEST_F(ClockTest, WorkQueuedByACallbackRunsInOrderWithinTheSameAdvance) {
  Timer outer = clock().after(10ms, [&] {
    log.push_back("outer");
    // Due at 10 ms like "same" but inserted after it, so the tie puts this one last.
    clock().after(0ms, note("zero")).detach();
    clock().microtask(note("micro"));
  });
  Timer same = clock().after(10ms, note("same"));
  fake.advance(10ms);
  // The microtask runs before the next timer, even one due at the same time.
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "micro@10", "same@10", "zero@10"}));
}

TEST_F(ClockTest, FramesRunOnlyWhenRequestedAndAtMostEveryInterval) {
  fake.advance(1s);
  EXPECT_EQ(fake.frameCount(), 0u);
  EXPECT_FALSE(fake.frameScheduled());

  std::vector<Millis> frames;
  // Asks for a further frame after its first three calls and not after the fourth, which ends the
  // run at 1048 ms.
  std::function<void(Millis)> animate = [&](Millis t) {
    frames.push_back(t);
    if (frames.size() < 4) clock().nextFrame(animate).detach();
  };
  clock().nextFrame(animate).detach();
  clock().postFrame(note("post"));
  fake.advance(1s);
  EXPECT_EQ(frames, (std::vector<Millis>{1000ms, 1016ms, 1032ms, 1048ms}));
  EXPECT_EQ(log, (std::vector<std::string>{"post@1000"}));
  EXPECT_EQ(fake.frameCount(), 4u);
  EXPECT_FALSE(fake.frameScheduled());

  // A frame whose every request was cancelled does not run: the ticker is idle at once.
  Timer cancelled = clock().nextFrame([&](Millis) { log.push_back("cancelled frame"); });
  EXPECT_TRUE(fake.frameScheduled());
  cancelled.cancel();
  EXPECT_FALSE(fake.frameScheduled());
  fake.advance(1s);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(fake.frameCount(), 4u);
}

TEST_F(ClockTest, AFailingCallbackIsReportedAndTheRestStillRuns) {
  std::vector<std::string> reported;
  // The reporter writes into a local vector, so the previous one is put back before that vector
  // goes.
  auto previous = setUnhandledReporter([&](std::exception_ptr e, const char* where) {
    reported.push_back(std::string(where) + ": " + describeException(e).toStdString());
  });
  Timer bad = clock().after(5ms, [] { throw std::runtime_error("boom"); });
  Timer good = clock().after(5ms, note("good"));
  fake.advance(5ms);
  setUnhandledReporter(previous);
  EXPECT_EQ(reported, (std::vector<std::string>{"timer: boom"}));
  EXPECT_EQ(log, (std::vector<std::string>{"good@5"}));
}

TEST(ClockScopeTest, InstalledClockIsTheProcessClockOnlyForItsLifetime) {
  Clock* real = &clock();
  {
    ScopedFakeClock fake;
    EXPECT_EQ(&clock(), &fake);
    const WallTime before = clock().wallNow();
    fake.advance(90s);
    EXPECT_EQ(clock().wallNow() - before, 90s);
  }
  EXPECT_EQ(&clock(), real);
}

}  // namespace
}  // namespace kavro

namespace kavro {
namespace {

// The real clock, driven by Qt's event loop; only zero delays, so nothing waits in real time.
TEST(RealClockTest, RunsDueTimersMicrotasksAndFramesFromTheEventLoop) {
  std::vector<std::string> log;
  Timer t = clock().after(Millis{0}, [&] { log.push_back("timer"); });
  clock().microtask([&] { log.push_back("microtask"); });
  clock().postFrame([&] { log.push_back("post-frame"); });
  Timer later = clock().after(std::chrono::hours{1}, [&] { log.push_back("later"); });
  // Bounded at 100 passes, so a callback that does not come fails the test instead of hanging it.
  for (int i = 0; i < 100 && log.size() < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(log.size(), 3u);
  EXPECT_TRUE(later.isActive());
}

}  // namespace
}  // namespace kavro
