#include <gtest/gtest.h>

#include <QWidget>

#include <cmath>
#include <string>
#include <vector>

#include "toolkit/animated_value.h"
#include "toolkit/animation_controller.h"
#include "toolkit/curves.h"
#include "toolkit/fake_clock.h"
#include "toolkit/lerp.h"
#include "toolkit/media.h"
#include "toolkit/simulation.h"
#include "toolkit/stepped_loop.h"

using namespace std::chrono_literals;

namespace kavro {
namespace {

// ---- springs -------------------------------------------------------------------------------------

struct SpringRow {
  std::string name;
  double mass, stiffness, ratio, start, end, velocity;
  SpringSimulation::Kind kind;
  // Position and velocity at 0.05 s, 0.1 s and 0.25 s, integrated numerically outside this code base.
  double x[3], v[3];
};

class SpringTable : public ::testing::TestWithParam<SpringRow> {};

TEST_P(SpringTable, FollowsTheEquationOfMotion) {
  const SpringRow& r = GetParam();
  const SpringSimulation sim(SpringDescription::withDampingRatio(r.mass, r.stiffness, r.ratio), r.start,
                             r.end, r.velocity);
  EXPECT_EQ(sim.kind(), r.kind);
  EXPECT_DOUBLE_EQ(sim.x(0), r.start);
  EXPECT_NEAR(sim.dx(0), r.velocity, 1e-9);
  const double times[] = {0.05, 0.1, 0.25};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(sim.x(times[i]), r.x[i], 1e-7) << "at " << times[i];
    EXPECT_NEAR(sim.dx(times[i]), r.v[i], 1e-6) << "at " << times[i];
  }
  EXPECT_FALSE(sim.isDone(0.05));
  EXPECT_TRUE(sim.isDone(5.0));
}

using K = SpringSimulation::Kind;
INSTANTIATE_TEST_SUITE_P(Springs, SpringTable,
                         ::testing::Values(SpringRow{"sheet",
                                                     1,
                                                     300,
                                                     0.9,
                                                     0,
                                                     1,
                                                     0,
                                                     K::underdamped,
                                                     {0.224555298, 0.549115805, 0.966490396},
                                                     {6.717818632, 5.728641421, 0.766549494}},
                                           SpringRow{"pressRetargeted",
                                                     1,
                                                     620,
                                                     0.72,
                                                     1,
                                                     0.97,
                                                     -2,
                                                     K::underdamped,
                                                     {0.951693802, 0.955303440, 0.970754582},
                                                     {-0.220111026, 0.216339819, -0.001785042}},
                                           SpringRow{"bouncy",
                                                     1,
                                                     520,
                                                     0.5,
                                                     0,
                                                     1,
                                                     0,
                                                     K::underdamped,
                                                     {0.416030031, 0.955962352, 1.019658753},
                                                     {12.427039221, 7.741774750, -1.484165949}},
                                           SpringRow{"critical",
                                                     1,
                                                     100,
                                                     1.0,
                                                     0,
                                                     1,
                                                     0,
                                                     K::critical,
                                                     {0.090204010, 0.264241118, 0.712702505},
                                                     {3.032653299, 3.678794412, 2.052124966}},
                                           SpringRow{"overdamped",
                                                     1,
                                                     100,
                                                     2.0,
                                                     1,
                                                     0,
                                                     3,
                                                     K::overdamped,
                                                     {0.992637782, 0.886436163, 0.595665750},
                                                     {-1.780934767, -2.239210594, -1.595577734}}),
                         [](const auto& info) { return info.param.name; });

TEST(Spring, AnUnderdampedSpringOvershootsThenSettles) {
  const SpringSimulation sim(SpringDescription::withDampingRatio(1, 520, 0.5), 0, 1, 0);
  double peak = 0;
  for (int ms = 0; ms <= 1000; ++ms) peak = std::max(peak, sim.x(ms / 1000.0));
  EXPECT_GT(peak, 1.1);
  EXPECT_NEAR(sim.x(2.0), 1.0, 1e-3);
}

// A spring's last frames: once nothing it does from here can take it a tolerance away from its end, it
// stops. Before, a spring ran on for 8–15 frames of moves far below a pixel.
TEST(Spring, StopsOnceItCanNoLongerMoveVisiblyAndNotBefore) {
  struct Row {
    const char* name;
    double stiffness, ratio, start, end, velocity;
  };
  const Row rows[] = {{"sheet", 300, 0.9, 0, 1, 0},         {"press", 620, 0.72, 1, 0.96, 0},
                      {"bouncy", 520, 0.5, 0, 1, 0},        {"critical", 100, 1.0, 0, 1, 0},
                      {"overdamped", 100, 2.0, 0, 1, 0},    {"flung back", 300, 0.9, 0, 1, -8},
                      {"flung on", 300, 0.9, 0, 1, 12}};
  const double d = Tolerance{}.distance;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const SpringSimulation sim(SpringDescription::withDampingRatio(1, r.stiffness, r.ratio), r.start, r.end,
                               r.velocity);
    int lastFar = 0, done = -1;
    for (int frame = 0; frame < 600; ++frame) {
      const double t = frame * 0.016;
      if (std::abs(sim.x(t) - r.end) >= d) lastFar = frame;
      if (done < 0 && sim.isDone(t)) done = frame;
    }
    ASSERT_GE(done, 0);
    EXPECT_LE(done, lastFar + 4) << "frames that move it less than the tolerance";
    // Never called done while it may still swing out: every moment after stays within the tolerance.
    for (double t = done * 0.016; t < done * 0.016 + 3; t += 0.001) ASSERT_LT(std::abs(sim.x(t) - r.end), d) << t;
  }
}

// ---- curves and interpolation --------------------------------------------------------------------

struct CurveRow {
  std::string name;
  Curve curve;
  double at25, at50, at75;
};

class CurveTable : public ::testing::TestWithParam<CurveRow> {};

TEST_P(CurveTable, HitsItsValuesAndEndsExactly) {
  const CurveRow& r = GetParam();
  EXPECT_EQ(r.curve(0.0), 0.0);
  EXPECT_EQ(r.curve(1.0), 1.0);
  EXPECT_NEAR(r.curve(0.25), r.at25, 1e-7);
  EXPECT_NEAR(r.curve(0.5), r.at50, 1e-7);
  EXPECT_NEAR(r.curve(0.75), r.at75, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(
    Curves, CurveTable,
    ::testing::Values(CurveRow{"linear", curves::linear(), 0.25, 0.5, 0.75},
                      CurveRow{"easeIn", curves::easeIn(), 0.093464651, 0.315356813, 0.621861869},
                      CurveRow{"easeOut", curves::easeOut(), 0.378138131, 0.684643187, 0.906535349},
                      CurveRow{"easeInOut", curves::easeInOut(), 0.129161931, 0.5, 0.870838069},
                      CurveRow{"standard", curves::standard(), 0.236587360, 0.775561311, 0.959367737},
                      CurveRow{"popInOvershoots", curves::popIn(), 0.816289199, 1.087400670, 1.059646860},
                      // easeOut run backwards in time and value is easeIn's mirror.
                      CurveRow{"flippedEaseOut", curves::easeOut().flipped(), 0.093464651, 0.315356813,
                               0.621861869},
                      CurveRow{"interval", curves::linear().interval(0.25, 0.75), 0.0, 0.5, 1.0}),
    [](const auto& info) { return info.param.name; });

TEST(Lerp, InterpolatesPointsRectsAndColoursChannelByChannel) {
  EXPECT_EQ(lerp(QPointF(0, 10), QPointF(10, 30), 0.5), QPointF(5, 20));
  EXPECT_EQ(lerp(QRectF(0, 0, 10, 10), QRectF(10, 20, 30, 50), 0.5), QRectF(5, 10, 20, 30));
  EXPECT_EQ(lerp(QColor(0, 0, 0, 0), QColor(255, 100, 10, 255), 0.5), QColor(128, 50, 5, 128));
  // An overshooting curve stays within the channel range.
  EXPECT_EQ(lerp(QColor(0, 0, 0), QColor(250, 250, 250), 1.2), QColor(255, 255, 255));
}

// ---- controllers ---------------------------------------------------------------------------------

struct ControllerTest : ::testing::Test {
  ScopedFakeClock clock;
  std::vector<AnimationStatus> statuses;
  void record(AnimationController& c) {
    QObject::connect(&c, &AnimationController::statusChanged,
                     [this](AnimationStatus s) { statuses.push_back(s); });
  }
};

using S = AnimationStatus;

// Frames come every 16 ms from the first one, so the times below fall on frames.
TEST_F(ControllerTest, ForwardThenReversedMidwayRunsBackInTheRemainingTime) {
  AnimationController c({.duration = 200ms, .reverseDuration = 400ms});
  record(c);
  c.forward();
  clock.advance(80ms);  // its first frame, at once, is a frame in
  EXPECT_NEAR(c.value(), 0.48, 1e-9);
  EXPECT_NEAR(c.velocity(), 5.0, 1e-6);
  c.reverse();
  // 0.48 of the range is left: 0.48 of the 400 ms reverse duration, 192 ms.
  clock.advance(96ms);
  EXPECT_NEAR(c.value(), 0.24, 1e-9);
  clock.advance(96ms);
  EXPECT_EQ(c.value(), 0.0);
  EXPECT_EQ(statuses, (std::vector<S>{S::forward, S::reverse, S::dismissed}));
  EXPECT_FALSE(c.isAnimating());
}

TEST_F(ControllerTest, AnimateToFollowsItsCurveAndRepeatRunsUntilStopped) {
  AnimationController c({.duration = 100ms});
  c.animateTo(1.0, 200ms, curves::popIn());
  clock.advance(96ms);
  EXPECT_EQ(c.value(), 1.0);  // popIn is above 1 near half time; a bounded controller clamps
  clock.advance(112ms);
  EXPECT_EQ(c.status(), S::completed);

  AnimationController loop({.duration = 1000ms});
  loop.repeat(std::nullopt, std::nullopt, true);
  clock.advance(1488ms);
  EXPECT_NEAR(loop.value(), 0.5, 0.02);  // on its way back
  EXPECT_EQ(loop.status(), S::forward);
  loop.stop();
  const double where = loop.value();
  clock.advance(1s);
  EXPECT_EQ(loop.value(), where);
}

TEST_F(ControllerTest, ASpringRetargetedMidFlightKeepsPositionAndVelocity) {
  AnimationController c(AnimationController::unbounded(1.0));
  const auto press = SpringDescription::withDampingRatio(1, 620, 0.72);
  c.springTo(0.97, press);
  clock.advance(32ms);
  const double value = c.value();
  const double velocity = c.velocity();
  ASSERT_LT(velocity, 0.0);
  c.springTo(1.0, press);  // released during the press-down
  EXPECT_EQ(c.value(), value);
  EXPECT_EQ(c.velocity(), velocity);
  clock.advance(16ms);
  // The next step continues downwards before turning around: no jump.
  EXPECT_LT(c.value(), value);
  EXPECT_GT(c.value(), value + velocity * 0.016 - 1e-3);
  clock.advance(2s);
  EXPECT_EQ(c.value(), 1.0);
  EXPECT_EQ(c.status(), S::completed);
}

TEST_F(ControllerTest, ImplicitValueRetargetsFromWhereItIs) {
  AnimatedValue<double> v(0.0, 200ms);
  v.animateTo(100.0);
  clock.advance(80ms);
  EXPECT_NEAR(v.value(), 48.0, 1e-9);
  v.animateTo(0.0);
  EXPECT_NEAR(v.value(), 48.0, 1e-9);
  clock.advance(96ms);
  EXPECT_NEAR(v.value(), 48.0 * (1 - 0.48), 1e-9);
  clock.advance(112ms);
  EXPECT_EQ(v.value(), 0.0);
}

TEST_F(ControllerTest, AGivenDurationHoldsWhereverTheRunStarts) {
  // A chip deselected mid-way through its selection: the given 220 ms hold, not the part left.
  AnimationController c({.duration = 220ms});
  c.animateTo(1.0, 220ms);
  clock.advance(96ms);
  ASSERT_NEAR(c.value(), 112.0 / 220.0, 1e-9);
  c.animateBack(0.0, 220ms);
  clock.advance(112ms);
  EXPECT_NEAR(c.value(), 112.0 / 220.0 * (1 - 112.0 / 220.0), 1e-9);
  EXPECT_TRUE(c.isAnimating());
  clock.advance(112ms);
  EXPECT_EQ(c.value(), 0.0);
  EXPECT_EQ(c.status(), S::dismissed);

  // Without a duration a bound still takes the part that remains.
  c.animateTo(1.0, 200ms);
  clock.advance(96ms);
  c.animateBack(0.0);
  clock.advance(96ms);
  EXPECT_NEAR(c.value(), 0.48 * (1 - 96.0 / (220 * 0.48)), 1e-9);
}

// A window whose reduced-motion setting a test flips, as the shell's motion choice would.
struct MotionWindow : QWidget {
  void reduce(bool on) { overrideMedia(this, {.reducedMotion = on}); }
};

TEST_F(ControllerTest, UnderReducedMotionAScopedRunJumpsToTheEndAndStillReportsCompletion) {
  MotionWindow window;
  window.reduce(true);
  AnimationController c({.duration = 300ms});
  c.setMotionScope(&window);
  record(c);
  c.forward();
  EXPECT_EQ(c.value(), 1.0);
  EXPECT_EQ(statuses, (std::vector<S>{S::forward, S::completed}));
  AnimationController spring(AnimationController::unbounded(0.0));
  spring.setMotionScope(&window);
  spring.springTo(1.0, SpringDescription::withDampingRatio(1, 520, 0.5));
  EXPECT_EQ(spring.value(), 1.0);
  AnimationController loop({.duration = 1000ms, .value = 0.3});
  loop.setMotionScope(&window);
  loop.repeat();
  EXPECT_FALSE(loop.isAnimating());
  EXPECT_EQ(loop.value(), 0.3);
  EXPECT_FALSE(clock.frameScheduled());

  // A controller without a scope runs whatever the setting (a pulse that must not stop).
  AnimationController unscoped({.duration = 300ms});
  unscoped.forward();
  clock.advance(80ms);
  EXPECT_NEAR(unscoped.value(), 0.32, 1e-9);

  // Switched on while running: the next frame finishes it.
  window.reduce(false);
  AnimationController running({.duration = 1000ms});
  running.setMotionScope(&window);
  running.forward();
  clock.advance(100ms);
  EXPECT_EQ(running.status(), S::forward);
  window.reduce(true);
  clock.advance(16ms);
  EXPECT_EQ(running.status(), S::completed);
}

// The frame a tap's run gets at once shows motion: the start is on the screen already. A run started
// inside a frame (one motion handing on to the next) keeps its own time from the frame after.
TEST_F(ControllerTest, TheFirstFrameOfARunStartedBetweenFramesShowsAFrameOfMotion) {
  std::vector<double> seen;
  AnimationController tapped({.duration = 160ms});
  QObject::connect(&tapped, &AnimationController::valueChanged, [&seen](double v) { seen.push_back(v); });
  clock.advance(5ms);
  tapped.forward();
  clock.flush();
  ASSERT_EQ(seen.size(), 1u) << "a frame at once, with a change";
  EXPECT_NEAR(seen[0], 0.1, 1e-9);
  clock.advance(16ms);
  EXPECT_NEAR(tapped.value(), 0.2, 1e-9);
  clock.advance(128ms);
  EXPECT_EQ(tapped.status(), S::completed) << "a frame sooner at the end too: the same steps, less the start";

  // Other frames already running: the run's first frame still shows a frame of it.
  AnimationController running({.duration = 1000ms});
  running.forward();
  clock.advance(20ms);
  AnimationController joined({.duration = 160ms});
  joined.forward();
  clock.advance(12ms);  // the next frame, 12 ms after the start
  EXPECT_NEAR(joined.value(), 0.1, 1e-9);

  // Handed on inside a frame: its first frame is the next one, a frame after its start.
  AnimationController second({.duration = 160ms});
  AnimationController first({.duration = 32ms});
  QObject::connect(&first, &AnimationController::statusChanged, [&second](AnimationStatus s) {
    if (s == S::completed) second.forward();
  });
  first.forward();
  while (first.isAnimating()) clock.advance(16ms);
  ASSERT_TRUE(second.isAnimating());
  EXPECT_EQ(second.value(), 0.0);
  clock.advance(16ms);
  EXPECT_NEAR(second.value(), 0.1, 1e-9);
}

TEST_F(ControllerTest, TheTickerStopsWhenNothingAnimates) {
  AnimationController c({.duration = 100ms});
  c.forward();
  clock.advance(200ms);
  const quint64 frames = clock.frameCount();
  EXPECT_GE(frames, 6u);
  EXPECT_FALSE(clock.frameScheduled());
  clock.advance(10s);
  EXPECT_EQ(clock.frameCount(), frames);
}

TEST_F(ControllerTest, AListenerMayDeleteItsControllerWhenItCompletes) {
  auto* c = new AnimationController({.duration = 50ms});
  QObject::connect(c, &AnimationController::statusChanged, [c](AnimationStatus s) {
    if (s == S::completed) delete c;
  });
  c->forward();
  clock.advance(100ms);
  EXPECT_FALSE(clock.frameScheduled());
}

// ---- stepped loops -------------------------------------------------------------------------------

// Two loops on one beat, one faster than the beat and one slower: they wake together, so the ticker runs
// the frames of the beat and no more, and each loop still goes forward through its own steps.
TEST_F(ControllerTest, LoopsOnOneBeatShareTheirFrames) {
  std::vector<int> cart;
  std::vector<int> halo;
  SteppedLoop fast(70, 2800ms, [&](int step) { cart.push_back(step); }, SteppedLoop::kScreenBeat);
  clock.advance(17ms);  // started apart
  SteppedLoop slow(12, 1500ms, [&](int step) { halo.push_back(step); }, SteppedLoop::kScreenBeat);
  fast.start();
  slow.start();
  const quint64 before = clock.frameCount();
  clock.advance(40 * SteppedLoop::kScreenBeat);
  EXPECT_NEAR(double(clock.frameCount() - before), 40, 1) << "a frame for each loop's own steps";
  EXPECT_NEAR(double(cart.size()), 40, 1);
  EXPECT_NEAR(double(halo.size()), double((40 * SteppedLoop::kScreenBeat).count()) / 1500 * 12, 1)
      << "the slower loop skips none of its steps";
  for (size_t i = 1; i < halo.size(); ++i) EXPECT_EQ(halo[i], (halo[i - 1] + 1) % 12) << i;
  // 25 steps a second on a beat of 10 a second: two or three steps forward at each beat.
  for (size_t i = 1; i < cart.size(); ++i) {
    const int forward = (cart[i] - cart[i - 1] + 70) % 70;
    EXPECT_TRUE(forward == 2 || forward == 3) << "the faster one skips what falls between beats: " << i;
  }
}

// 70 steps over 2.8 s: one every 40 ms, and nothing in between.
TEST_F(ControllerTest, ASteppedLoopWakesTheTickerOnlyForItsOwnStepsAndWraps) {
  std::vector<int> shown;
  SteppedLoop loop(70, 2800ms, [&](int step) { shown.push_back(step); });
  loop.start();
  for (int n = 0; n < 70; ++n) {
    clock.advance(20ms);
    EXPECT_FALSE(clock.frameScheduled()) << "between steps " << n << " and " << n + 1;
    clock.advance(20ms);
  }
  EXPECT_EQ(clock.frameCount(), 70u);
  ASSERT_EQ(shown.size(), 70u);
  for (int n = 0; n < 70; ++n) EXPECT_EQ(shown[size_t(n)], (n + 1) % 70);

  // Beside a 60-a-second animation it still shows the step of the frame's time, once each.
  AnimationController other({.duration = 1000ms});
  other.forward();
  shown.clear();
  clock.advance(1020ms);  // the 25th step's frame waits 8 ms for the other's frame slot
  EXPECT_EQ(shown.size(), 25u);
  EXPECT_EQ(loop.step(), 25);

  // Stopped, it stands; started again, it goes on from there.
  loop.stop();
  clock.advance(1100ms);
  const quint64 frames = clock.frameCount();
  clock.advance(10s);
  EXPECT_EQ(clock.frameCount(), frames);
  EXPECT_EQ(loop.step(), 25);
  loop.start();
  clock.advance(40ms);
  EXPECT_EQ(loop.step(), 26);
}

}  // namespace
}  // namespace kavro
