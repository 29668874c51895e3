// Attention motions and the cart flight: when they play, what they show at chosen instants, and their
// reduced-motion forms.
#include <gtest/gtest.h>

#include <QGraphicsEffect>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

#include "design_system/motion_support.h"
#include "design_system/icons.h"
#include "design_system/playful.h"
#include "design_system/tokens/kavro_colors.h"
#include "toolkit/animation_controller.h"
#include "toolkit/media.h"
#include "toolkit/motion_effect.h"
#include "toolkit/overlay.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;
constexpr double kPi = std::numbers::pi;

using Stage = test::MotionStage;

// --- nudge ----------------------------------------------------------------------------------------

struct NudgeCase {
  // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
  // digits or underscores.
  const char* name;
  // The trigger the nudge is built with, then the one it is given once shown; only their order
  // matters, not the size of the step.
  int first;
  int then;
  bool plays;
};

// One run per NudgeCase, with a fresh stage each time.
class NudgeTrigger : public testing::TestWithParam<NudgeCase> {};

TEST_P(NudgeTrigger, PlaysOnlyOnARise) {
  const NudgeCase& c = GetParam();
  Stage stage;
  auto* nudge = stage.add(new Nudge(new QWidget, c.first, NudgeKind::pop));
  stage.show();
  EXPECT_FALSE(nudge->isPlaying()) << "never on the first build";
  nudge->setTrigger(c.then);
  // Far enough into the run for the pop to be clearly above its resting scale of 1, so the scale
  // check tells a playing nudge from a still one.
  stage.clock.advance(160ms);
  EXPECT_EQ(nudge->isPlaying(), c.plays);
  EXPECT_EQ(nudge->scale() > 1, c.plays);
}

// "same" guards against replaying when a rebuild passes an unchanged trigger, and "fall" against
// reacting to any change at all.
INSTANTIATE_TEST_SUITE_P(Nudge, NudgeTrigger,
                         testing::Values(NudgeCase{"rise", 2, 3, true}, NudgeCase{"same", 3, 3, false},
                                         NudgeCase{"fall", 3, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Nudge, PopAndDipPeakMidwayAndRestartOnARiseDuringARun) {
  Stage stage;
  auto* pop = stage.add(new Nudge(new QWidget, 0, NudgeKind::pop));
  auto* dip = stage.add(new Nudge(new QWidget, 0, NudgeKind::dip));
  stage.show();
  pop->setTrigger(1);
  dip->setTrigger(1);
  // s = sin(π · easeOut(v)) is 1 where easeOut(v) = 0.5, a little before half-way.
  double peakScale = 0, peakDrop = 0;
  // 25 steps of 16 ms cover 400 ms. The peak can fall between two samples, hence the tolerances: a
  // sine of 1 gives scale 1.22 for the pop and a drop of 3 for the dip.
  for (int i = 0; i < 25; ++i) {
    stage.clock.advance(16ms);
    peakScale = std::max(peakScale, pop->scale());
    peakDrop = std::max(peakDrop, dip->drop());
  }
  EXPECT_NEAR(peakScale, 1.22, 0.01);
  EXPECT_NEAR(peakDrop, 3.0, 0.05);
  EXPECT_EQ(dip->scale(), 1);  // a dip only moves
  // The pop is painted scaled about the centre while the child keeps its place.
  EXPECT_EQ(pop->child()->geometry(), pop->rect());
  // Brings the total to 600 ms, after the end of the run.
  stage.clock.advance(200ms);
  EXPECT_FALSE(pop->isPlaying());
  EXPECT_EQ(pop->graphicsEffect(), nullptr) << "a resting nudge carries no effect";

  pop->setTrigger(2);
  stage.clock.advance(160ms);
  // Taken mid-run, so it is above 0; the restart is then checked without moving the clock, which
  // shows that setTrigger itself resets the value.
  const double before = pop->play().value();
  pop->setTrigger(3);  // restarts from 0
  EXPECT_LT(pop->play().value(), before);
  EXPECT_EQ(pop->play().value(), 0);
}

TEST(Nudge, ReducedMotionShortensAndSoftensIt) {
  Stage stage(true);
  auto* pop = stage.add(new Nudge(new QWidget, 0, NudgeKind::pop));
  stage.show();
  pop->setTrigger(1);
  EXPECT_TRUE(pop->reduced());
  EXPECT_EQ(pop->play().duration(), 160ms);
  double peak = 1;
  // Nine steps make 144 ms, still inside the 160 ms run; the 32 ms after the loop bring it to 176
  // and end it.
  for (int i = 0; i < 9; ++i) {
    stage.clock.advance(16ms);
    peak = std::max(peak, pop->scale());
  }
  EXPECT_NEAR(peak, 1.08, 0.01);
  EXPECT_GT(peak, 1.05);
  stage.clock.advance(32ms);
  EXPECT_FALSE(pop->isPlaying());
}

// --- bell shake -----------------------------------------------------------------------------------

TEST(BellShake, RingsAtOnceWhenBuiltAboveZeroAndOnEveryRise) {
  // Unlike a nudge, a bell built with a trigger above zero rings on its first showing. The one
  // built at 0 stays still until its trigger rises.
  Stage stage;
  auto* still = stage.add(new BellShake(new KavroIcon(QStringLiteral("bell"), 18), 0));
  auto* ringing = stage.add(new BellShake(new KavroIcon(QStringLiteral("bell"), 18), 5));
  stage.show();
  EXPECT_FALSE(still->isRinging());
  EXPECT_TRUE(ringing->isRinging());
  stage.clock.advance(800ms);
  EXPECT_FALSE(ringing->isRinging());
  still->setTrigger(1);
  EXPECT_TRUE(still->isRinging());
}

TEST(BellShake, SwingsTwoAndAHalfTimesDyingAwayOverAFadingHalo) {
  // Reads the motion as a pure function of progress from 0 to 1, with no widget or clock. Two and
  // a half swings put the sine's phase at 5π times the progress: π/2 at 0.1, 3π/2 at 0.3 (the
  // opposite side) and 5π at 1, where it is back at zero.
  EXPECT_EQ(BellRing::at(0).angle, 0);
  EXPECT_EQ(BellRing::at(0).halo, 0);
  // The factor 0.9 is the share of the run still left, so the first peak is about 0.3 · 0.845 =
  // 0.253 rather than the full 0.3.
  EXPECT_NEAR(BellRing::at(0.1).angle, 0.3 * std::pow(0.9, 1.6), 1e-9);  // sin(π/2): the first swing's peak
  EXPECT_LT(BellRing::at(0.3).angle, 0);                                 // swinging back
  EXPECT_NEAR(BellRing::at(1).angle, 0, 1e-12);
  EXPECT_EQ(BellRing::at(0.85).halo, 1);  // the halo is gone
  // The halo's scale goes from 0.5 to 1.5, so a base of 44 grows from 22 to 66 by the time
  // progress reaches 0.85.
  EXPECT_NEAR(BellRing::at(0).haloScale() * 44, 22, 1e-9);
  EXPECT_NEAR(BellRing::at(0.85).haloScale() * 44, 66, 1e-9);
}

TEST(BellShake, ReducedMotionDoesNotChangeIt) {
  Stage stage(true);
  auto* bell = stage.add(new BellShake(new KavroIcon(QStringLiteral("bell"), 18), 1));
  stage.show();
  // Early in the ring, where the angle is away from zero, so a transform equal to the identity
  // would mean the swing is not being painted.
  stage.clock.advance(80ms);
  EXPECT_TRUE(bell->isRinging());
  EXPECT_NE(bell->ring().angle, 0);
  auto* effect = static_cast<MotionEffect*>(bell->graphicsEffect());
  EXPECT_TRUE(effect->isEnabled());
  EXPECT_FALSE(effect->transform().isIdentity());
}

// --- brand mark -----------------------------------------------------------------------------------

TEST(AnimatedBrandMark, RestsAtItsStartWhenAnimationsAreDisabledAndGoesRoundOnceAllowed) {
  // Starts with reduced motion so that the resting pose can be read after a whole second, proving
  // that time alone does not move the mark.
  Stage stage(true);
  auto* mark = stage.add(new AnimatedBrandMark(26, Qt::white));
  stage.show();
  stage.clock.advance(1s);
  EXPECT_FALSE(mark->isMoving());
  const BrandMarkPainter p = mark->painter();
  EXPECT_EQ(p.orbit, 0);
  // The y axis points down, so a negative angle lies above the horizontal.
  EXPECT_NEAR(p.satelliteAngle(), -kPi / 4, 1e-12);  // up and to the right
  EXPECT_EQ(p.breath(), 0);                          // the satellite at full opacity, the core at 16u
  EXPECT_EQ(p.coreRadius(), 16);
  EXPECT_EQ(p.ripple(), 0);  // the ripple at its smallest, at half opacity

  // Lifting the override must start the mark at once, without rebuilding or showing it again.
  overrideMedia(&stage.page, {.reducedMotion = false});
  EXPECT_TRUE(mark->isMoving());
  stage.clock.advance(2000ms);
  EXPECT_NEAR(mark->painter().orbit, 0.25, 0.01);  // a quarter turn in 2 s
  // The pulse has its own 3.5 s period beside the orbit's 8 s, so after 2 s it stands at about
  // 0.57 while the orbit is at 0.25.
  EXPECT_NEAR(mark->painter().pulse, 2000.0 / 3500, 0.01);
  EXPECT_GT(mark->painter().breath(), 0.5);

  // One round: the orbit ends at 8 s, the breath it is in ends at 10.5 s, and the mark rests at its start.
  stage.clock.advance(8000ms);
  // At 10 s the orbit is held at 1 instead of wrapping, while the third pulse, due to end at 3 ·
  // 3.5 = 10.5 s, still runs. The next 600 ms pass that point.
  EXPECT_TRUE(mark->isMoving());
  EXPECT_EQ(mark->painter().orbit, 1);
  stage.clock.advance(600ms);
  EXPECT_FALSE(mark->isMoving());
  EXPECT_EQ(mark->painter(), (BrandMarkPainter{0, 0, Qt::white}));
  // A mark at rest must not keep asking for frames.
  EXPECT_FALSE(stage.clock.frameScheduled());
  // Shown again, it goes round again.
  stage.page.hide();
  stage.page.show();
  EXPECT_TRUE(mark->isMoving());
}

// --- cart flight ----------------------------------------------------------------------------------

struct FlightStage : Stage {
  CartFlightLayer* layer;
  // Initialised before the constructor body runs, since the layer is built around it there.
  QWidget* content = new QWidget;
  explicit FlightStage(bool reduced = false) : Stage(reduced) {
    layer = add(new CartFlightLayer(content));
    show();
  }
  // playCartFlight takes global positions, while the tests think in the layer's own coordinates.
  QPointF global(const QPointF& local) const { return QPointF(layer->mapToGlobal(QPoint(0, 0))) + local; }
  // Finds the flying dot by object name among the overlay's entries; null means nothing is being
  // drawn. With several flights it returns the first match.
  QWidget* dot() const {
    for (QWidget* entry : layer->overlay().entries()) {
      if (entry->objectName() == QStringLiteral("cartFlightDot")) return entry;
    }
    return nullptr;
  }
};

TEST(CartFlight, LiftIsAtLeastFortyAndGrowsWithDistance) {
  // A distance of 500 gives a lift of 110, a ratio of 0.22. At that ratio 100 would give just 22,
  // so the minimum of 40 applies.
  EXPECT_EQ(flightLift({0, 0}, {100, 0}), 40);
  EXPECT_NEAR(flightLift({0, 0}, {300, 400}), 110, 1e-9);
  // Half-way the dot stands `lift` above the straight line.
  const QPointF mid = flightPoint({0, 300}, {400, 0}, 0.5);
  // The straight line passes y = 150 half-way, and the distance is again 500; y points down, so
  // rising by the lift subtracts 110 and gives 40.
  EXPECT_NEAR(mid.y(), 150 - 110, 1e-9);
  EXPECT_EQ(flightPoint({0, 300}, {400, 0}, 1), QPointF(400, 0));
  // Full opacity holds up to 0.85, and 0.925 is the middle of what remains, where the dot is half
  // faded.
  EXPECT_EQ(flightOpacity(0.85), 1);
  EXPECT_NEAR(flightOpacity(0.925), 0.5, 1e-9);
}

TEST(CartFlight, FliesADotOnAnArcAndLandsOnce) {
  FlightStage stage;
  int landed = 0;
  const QPointF from(40, 300), to(340, 40);
  playCartFlight(
      stage.layer, stage.global(from), [&] { ++landed; }, &stage.layer->overlay(), stage.global(to));
  QWidget* dot = stage.dot();
  ASSERT_NE(dot, nullptr);
  EXPECT_TRUE(dot->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(stage.layer->flightsUnderway(), 1);
  stage.clock.advance(208ms);  // about half-way (224 ms: its first frame, at once, is a frame in)
  const QPointF centre = QRectF(dot->geometry()).center();
  const QPointF expected = flightPoint(from, to, 224.0 / 450);
  EXPECT_NEAR(centre.x(), expected.x(), 1.0);
  EXPECT_NEAR(centre.y(), expected.y(), 1.0);
  // The straight line's middle is at y = 170, so this demands a visible bow and would fail for a
  // dot moving in a line.
  EXPECT_LT(centre.y(), (from.y() + to.y()) / 2 - 60);
  EXPECT_EQ(landed, 0);
  // 208 + 240 + the leading 16 ms frame make 464 ms, just over the 450 ms flight.
  stage.clock.advance(240ms);
  EXPECT_EQ(landed, 1);
  stage.clock.flush();
  EXPECT_EQ(stage.dot(), nullptr);
  EXPECT_EQ(stage.layer->flightsUnderway(), 0);
  // A further second shows that the landing is not reported twice and that no frame stays
  // requested.
  stage.clock.advance(1s);
  EXPECT_EQ(landed, 1);
  EXPECT_FALSE(stage.clock.frameScheduled());
}

TEST(CartFlight, SeveralFlightsEachLandOnTheirOwn) {
  FlightStage stage;
  int first = 0, second = 0;
  playCartFlight(
      stage.layer, stage.global({0, 0}), [&] { ++first; }, &stage.layer->overlay(), stage.global({300, 300}));
  stage.clock.advance(200ms);
  playCartFlight(
      stage.layer, stage.global({0, 0}), [&] { ++second; }, &stage.layer->overlay(),
      stage.global({300, 300}));
  EXPECT_EQ(stage.layer->flightsUnderway(), 2);
  // The first flight is now 500 ms old and has landed; the second, started 200 ms later, is 300 ms
  // old and needs the next advance.
  stage.clock.advance(300ms);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  stage.clock.advance(200ms);
  EXPECT_EQ(second, 1);
}

TEST(CartFlight, ReducedMotionPulsesAtTheCartAndStillLands) {
  FlightStage stage(true);
  int landed = 0;
  const QPointF to(300, 50);
  playCartFlight(
      stage.layer, stage.global({20, 350}), [&] { ++landed; }, &stage.layer->overlay(), stage.global(to));
  QWidget* dot = stage.dot();
  ASSERT_NE(dot, nullptr);
  // No dot travels from the tile: the pulse sits on the cart button from the start.
  EXPECT_NEAR(QRectF(dot->geometry()).center().x(), to.x(), 1.0);
  EXPECT_NEAR(QRectF(dot->geometry()).center().y(), to.y(), 1.0);
  stage.clock.advance(80ms);
  // Checked again mid-pulse to show that the position does not drift.
  EXPECT_NEAR(QRectF(dot->geometry()).center().y(), to.y(), 1.0);
  EXPECT_EQ(landed, 0);
  stage.clock.advance(80ms);
  EXPECT_EQ(landed, 1);
}

TEST(CartFlight, WithoutAnOverlayItLandsAtOnceAndDrawsNothing) {
  FlightStage stage;
  int landed = 0;
  // The callback has to run inside the call, as the clock is not advanced before the check; a
  // caller counting on the landing is not left waiting.
  playCartFlight(stage.layer, {0, 0}, [&] { ++landed; }, nullptr, {100, 100});
  EXPECT_EQ(landed, 1);
  EXPECT_EQ(stage.dot(), nullptr);
}

TEST(CartFlight, AFlightCutShortByTheLayersEndNeverLands) {
  FlightStage stage;
  int landed = 0;
  playCartFlight(
      stage.layer, stage.global({0, 0}), [&] { ++landed; }, &stage.layer->overlay(),
      stage.global({200, 200}));
  stage.clock.advance(100ms);
  // Ends the layer 100 ms into the flight. The callback must be dropped with it, and no frame may
  // remain scheduled for a layer that is gone.
  delete stage.layer;
  stage.clock.advance(1s);
  EXPECT_EQ(landed, 0);
  EXPECT_FALSE(stage.clock.frameScheduled());
}

TEST(CartFlight, TheLayerLetsEveryTouchThroughToThePage) {
  FlightStage stage;
  // Makes sure the point probed below lies inside the layer; the flight starts there, so the dot
  // covers it when childAt runs.
  stage.layer->resize(400, 400);
  playCartFlight(
      stage.layer, stage.global({200, 200}), [] {}, &stage.layer->overlay(), stage.global({210, 210}));
  // The dot under the finger is not what receives it.
  EXPECT_EQ(stage.layer->childAt(QPoint(200, 200)), stage.content);
}

}  // namespace
}  // namespace kavro
