// The animated status marks at chosen instants of their timelines, their reduced-motion forms, and the
// rule that loops run only while someone can see them.
#include <gtest/gtest.h>

#include <QGraphicsEffect>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <numbers>

#include "design_system/motion_support.h"
#include "design_system/playful.h"
#include "design_system/states.h"
#include "design_system/status_marks.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/vector_animation_view.h"
#include "toolkit/animation_controller.h"
#include "toolkit/lerp.h"
#include "toolkit/media.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;
using test::kLooks;
using test::ThemedPage;
constexpr double kPi = std::numbers::pi;

// A shown page with one piece under test.
struct Stage : test::MotionStage {
  explicit Stage(QWidget* subject, bool reduced = false, bool rtl = false) : MotionStage(reduced, rtl) {
    add(subject);
    show();
  }
};

QImage grabOf(QWidget* w) {
  return w->grab().toImage();
}

// The first descendant of type T (the pieces are not QObject-registered types).
template <class T>
T* findIn(QWidget* root) {
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (auto* t = dynamic_cast<T*>(w)) return t;
  }
  return nullptr;
}

// --- timelines ----------------------------------------------------------------------------------------

struct Instant {
  const char* name;
  // Builds the subject; `act` (if any) runs on it once shown, at time 0.
  std::function<QWidget*()> build;
  std::function<void(QWidget*)> act;
  Millis at;
  std::function<void(QWidget*, const KavroColors&)> check;
};

SettleMark* settle(QWidget* w) {
  return static_cast<SettleMark*>(w);
}
SyncGlyph* sync(QWidget* w) {
  return static_cast<SyncGlyph*>(w);
}
SweepCheck* sweep(QWidget* w) {
  return static_cast<SweepCheck*>(w);
}

const Instant kInstants[] = {
    // Its first frame, at once, is a frame in: the track is coming in, nothing else yet.
    {"settle_first_frame", [] { return new SettleMark(64); }, nullptr, 0ms,
     [](QWidget* w, const KavroColors&) {
       const auto p = settle(w)->painter();
       EXPECT_GT(p.trackOpacity(), 0);
       EXPECT_LT(p.trackOpacity(), 0.25);
       EXPECT_EQ(p.ring(), 0);
       EXPECT_EQ(p.disc(), 0);
       EXPECT_EQ(p.scale(), 1);
     }},
    {"settle_ring_drawing", [] { return new SettleMark(64); }, nullptr, 160ms,
     [](QWidget* w, const KavroColors&) {
       const auto p = settle(w)->painter();
       EXPECT_EQ(p.trackOpacity(), 1);  // the track is in by 150 ms
       EXPECT_GT(p.ring(), 0);
       EXPECT_LT(p.ring(), 1);
       EXPECT_EQ(p.disc(), 0);
       EXPECT_EQ(p.check(), 0);
     }},
    {"settle_disc_and_first_sparks", [] { return new SettleMark(64); }, nullptr, 576ms,
     [](QWidget* w, const KavroColors&) {
       const auto p = settle(w)->painter();
       EXPECT_EQ(p.ring(), 1);
       EXPECT_GT(p.disc(), 0);
       EXPECT_GT(p.spark(0), 0);  // sparks 0 and 6 leave at 560 ms
       EXPECT_GT(p.spark(6), 0);
       EXPECT_EQ(p.spark(3), 0);  // spark 3 waits until 620 ms
       EXPECT_GT(p.scale(), 1);   // breathing out
     }},
    {"settle_check_stroking", [] { return new SettleMark(64); }, nullptr, 800ms,
     [](QWidget* w, const KavroColors&) {
       const auto p = settle(w)->painter();
       EXPECT_GT(p.check(), 0);
       EXPECT_LT(p.check(), 1);
       EXPECT_GT(p.ripple(), 0);
       EXPECT_LT(p.ripple(), 1);
       // Spark 1 (odd) flies along its 45° direction, beyond the ring.
       const double s = p.spark(1);
       ASSERT_GT(s, 0);
       ASSERT_LT(s, 1);
       const QPointF at = SettleMarkPainter::sparkOffset(1, s);
       EXPECT_NEAR(std::atan2(at.y(), at.x()), -kPi / 4, 1e-9);
       EXPECT_NEAR(std::hypot(at.x(), at.y()), 45 + 11 * s, 1e-9);
     }},
    {"settle_at_rest", [] { return new SettleMark(64); }, nullptr, 1400ms,
     [](QWidget* w, const KavroColors& c) {
       const auto p = settle(w)->painter();
       EXPECT_EQ(p.scale(), 1);
       EXPECT_EQ(p.disc(), 1);
       EXPECT_EQ(p.ring(), 1);
       EXPECT_EQ(p.check(), 1);
       EXPECT_EQ(p.ripple(), 1);  // gone
       for (int i = 0; i < 8; ++i) EXPECT_EQ(p.spark(i), 1) << i;
       // A filled ink disc with the onInk check across its middle.
       const QImage image = grabOf(w);
       EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 4), c.ink);
     }},
    {"sync_online_to_offline_midway", [] { return new SyncGlyph(SyncGlyphState::online, 18); },
     [](QWidget* w) { sync(w)->setState(SyncGlyphState::offline); }, 208ms,
     [](QWidget* w, const KavroColors& c) {
       const auto p = sync(w)->painter();
       EXPECT_GT(p.t, 0.5);  // eased out: past half-way at half the time
       EXPECT_LT(p.t, 1);
       EXPECT_EQ(p.ringColor(), lerp(c.ink, c.warning, p.t));
       EXPECT_EQ(p.ringOpacity(), 0.6);
       EXPECT_EQ(p.haloOpacity(), 0);  // halo and check vanish at once
       EXPECT_EQ(p.checkFraction(), 0);
       EXPECT_EQ(p.dotOpacity(), p.t);
     }},
    {"sync_offline_settled", [] { return new SyncGlyph(SyncGlyphState::online, 18); },
     [](QWidget* w) { sync(w)->setState(SyncGlyphState::offline); }, 400ms,
     [](QWidget* w, const KavroColors& c) {
       const auto p = sync(w)->painter();
       EXPECT_EQ(p.ringColor(), c.warning);
       EXPECT_EQ(p.slashScale(), 1);
       EXPECT_EQ(p.dotOpacity(), 1);
       EXPECT_FALSE(sync(w)->breatheLoop().isAnimating());
     }},
    {"sync_offline_to_online_check_stroking", [] { return new SyncGlyph(SyncGlyphState::offline, 18); },
     [](QWidget* w) { sync(w)->setState(SyncGlyphState::online); }, 96ms,
     [](QWidget* w, const KavroColors& c) {
       const auto p = sync(w)->painter();
       EXPECT_GT(p.checkFraction(), 0);
       EXPECT_LT(p.checkFraction(), 1);
       EXPECT_GT(p.haloOpacity(), 0);
       EXPECT_NE(p.ringColor(), c.ink);  // still blending back from warning
       EXPECT_TRUE(sync(w)->breatheLoop().isAnimating());
     }},
    {"sync_online_breathes_once_then_rests", [] { return new SyncGlyph(SyncGlyphState::online, 18); }, nullptr,
     3900ms,
     [](QWidget* w, const KavroColors&) {
       EXPECT_FALSE(sync(w)->breatheLoop().isAnimating());
       EXPECT_EQ(sync(w)->painter().breathe, 0);
     }},
    {"sync_arc_turns_once_a_second", [] { return new SyncGlyph(SyncGlyphState::syncing, 18); }, nullptr,
     240ms,  // its first frame, at once, is a frame in
     [](QWidget* w, const KavroColors&) {
       const auto p = sync(w)->painter();
       EXPECT_NEAR(p.spin, 0.256, 1e-9);
       EXPECT_NEAR(p.arcStart(), 2 * kPi * 0.256 - kPi / 2, 1e-9);
       EXPECT_NEAR(p.dotOpacity(), 0.45 + 0.55 * (0.5 + 0.5 * std::sin(2 * kPi * 0.256)), 1e-9);
     }},
    {"queued_first_frames_show_no_hands", [] { return new QueuedMark(64); }, nullptr, 32ms,
     [](QWidget* w, const KavroColors& c) {
       const auto p = static_cast<QueuedMark*>(w)->painter();
       EXPECT_LT(p.enter, 0.6);
       const QImage image = grabOf(w);
       EXPECT_NE(image.pixelColor(32, 32), c.warning);  // no hub yet
     }},
    {"queued_hands_turning", [] { return new QueuedMark(64); }, nullptr, 992ms,  // a frame in at once
     [](QWidget* w, const KavroColors& c) {
       const auto p = static_cast<QueuedMark*>(w)->painter();
       EXPECT_EQ(p.enter, 1);
       EXPECT_NEAR(p.loop, 1008.0 / 4000, 1e-9);
       EXPECT_NEAR(p.minuteAngle(), 2 * kPi * p.loop - kPi / 2, 1e-9);
       EXPECT_NEAR(p.hourAngle(), 2 * kPi * (p.loop / 12 + 0.72) - kPi / 2, 1e-9);
       EXPECT_EQ(grabOf(w).pixelColor(32, 32), c.warning);  // the hub
     }},
    {"sweep_not_on_first_value", [] { return new SweepCheck(new QWidget, 3); }, nullptr, 100ms,
     [](QWidget* w, const KavroColors&) { EXPECT_FALSE(sweep(w)->isRunning()); }},
    {"sweep_same_or_lower_trigger", [] { return new SweepCheck(new QWidget, 3); },
     [](QWidget* w) {
       sweep(w)->setTrigger(3);
       sweep(w)->setTrigger(2);
     },
     100ms, [](QWidget* w, const KavroColors&) { EXPECT_FALSE(sweep(w)->isRunning()); }},
    {"sweep_mid_run", [] { return new SweepCheck(new QWidget, 3); },
     [](QWidget* w) { sweep(w)->setTrigger(4); }, 400ms,
     [](QWidget* w, const KavroColors&) {
       ASSERT_TRUE(sweep(w)->isRunning());
       const SweepFrame f = sweep(w)->frame();
       EXPECT_GT(f.sweep, 0.5);
       EXPECT_GT(f.dip, 2.5);  // near the bottom of the dip
       EXPECT_GT(f.check, 0);
       EXPECT_EQ(sweep(w)->child()->geometry(), sweep(w)->rect());  // the row itself is not moved
     }},
    {"sweep_done_after_700ms", [] { return new SweepCheck(new QWidget, 3); },
     [](QWidget* w) { sweep(w)->setTrigger(4); }, 704ms,
     [](QWidget* w, const KavroColors&) {
       EXPECT_FALSE(sweep(w)->isRunning());
       const SweepFrame f = sweep(w)->frame();
       EXPECT_EQ(f.sweep, 0);
       EXPECT_EQ(f.dip, 0);
       EXPECT_EQ(f.check, 0);
       EXPECT_EQ(sweep(w)->graphicsEffect(), nullptr) << "a resting sweep carries no effect";
     }},
};

class Timeline : public testing::TestWithParam<Instant> {};

TEST_P(Timeline, AtTheChosenInstant) {
  const Instant& c = GetParam();
  QWidget* subject = c.build();
  Stage stage(subject);
  if (c.act) c.act(subject);
  stage.clock.advance(c.at);
  c.check(subject, stage.colors());
}

INSTANTIATE_TEST_SUITE_P(StatusMarks, Timeline, testing::ValuesIn(kInstants),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SweepFrame, KeyPoints) {
  EXPECT_EQ(SweepFrame::at(0).sweep, 0);
  EXPECT_EQ(SweepFrame::at(0.64).sweep, 1);
  EXPECT_NEAR(SweepFrame::at(0.575).dip, 3, 1e-9);  // the middle of (0.36, 0.79)
  EXPECT_NEAR(SweepFrame::at(0.79).dip, 0, 1e-9);
  EXPECT_EQ(SweepFrame::at(0.4).check, 0);
  EXPECT_GT(SweepFrame::at(0.75).check, 1);  // overshoots before settling
  EXPECT_EQ(SweepFrame::at(1).check, 1);
}

TEST(SweepCheck, TintEntersFromTheReadingStartAndTheCheckSitsAtTheEnd) {
  for (bool rtl : {false, true}) {
    auto* check = new SweepCheck(new QWidget, 0);
    check->setFixedSize(300, 64);
    Stage stage(check, false, rtl);
    const QColor plain = grabOf(check).pixelColor(150, 32);
    auto startX = [&](int x) { return rtl ? 299 - x : x; };
    check->setTrigger(1);
    stage.clock.advance(128ms);  // its first frame, at once, is a frame in: 144 ms of it now
    // The tint covers the start side, not yet the end.
    QImage image = grabOf(check);
    EXPECT_NE(image.pixelColor(startX(10), 32), plain) << rtl;
    EXPECT_EQ(image.pixelColor(startX(296), 32), plain) << rtl;
    stage.clock.advance(416ms);  // the check has popped in, 14 from the end edge
    image = grabOf(check);
    const QColor success = stage.colors().success;
    auto hasSuccess = [&](int from, int to) {
      for (int x = from; x <= to; ++x) {
        for (int y = 0; y < image.height(); ++y) {
          if (image.pixelColor(startX(x), y) == success) return true;
        }
      }
      return false;
    };
    EXPECT_TRUE(hasSuccess(300 - 14 - 18, 300 - 14)) << rtl;
    EXPECT_FALSE(hasSuccess(0, 200)) << rtl;
  }
}

// --- reduced motion -----------------------------------------------------------------------------------

struct ReducedStage : Stage {
  explicit ReducedStage(QWidget* subject) : Stage(subject, true) {}
};

TEST(StatusMarksReduced, SyncGlyphJumpsToTheNewStateAndReportsTheEnd) {
  auto* glyph = new SyncGlyph(SyncGlyphState::online, 18);
  ReducedStage stage(glyph);
  stage.clock.advance(16ms);
  EXPECT_FALSE(glyph->breatheLoop().isAnimating());
  std::vector<AnimationStatus> statuses;
  QObject::connect(&glyph->transition(), &AnimationController::statusChanged,
                   [&](AnimationStatus s) { statuses.push_back(s); });
  glyph->setState(SyncGlyphState::syncing);
  EXPECT_EQ(glyph->painter().t, 1);
  EXPECT_EQ(statuses.back(), AnimationStatus::completed);
  // The arc stands still and the dot keeps the opacity of its frozen phase.
  const auto before = glyph->painter();
  stage.clock.advance(500ms);
  EXPECT_FALSE(glyph->spinLoop().isAnimating());
  EXPECT_EQ(glyph->painter(), before);
  EXPECT_FALSE(stage.clock.frameScheduled());
}

TEST(StatusMarksReduced, SettleMarkFadesTheFinishedMarkIn) {
  auto* mark = new SettleMark(64);
  ReducedStage stage(mark);
  EXPECT_EQ(mark->painter().r, 1);
  EXPECT_EQ(mark->painter().check(), 1);
  stage.clock.advance(96ms);
  EXPECT_GT(mark->fade(), 0);
  EXPECT_LT(mark->fade(), 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(mark->painter().spark(i), 1);  // no sparks drawn
  stage.clock.advance(200ms);
  EXPECT_EQ(mark->fade(), 1);
  EXPECT_EQ(mark->play().status(), AnimationStatus::completed);
}

TEST(StatusMarksReduced, QueuedMarkStandsStillForGood) {
  auto* mark = new QueuedMark(64);
  ReducedStage stage(mark);
  stage.clock.advance(16ms);
  EXPECT_EQ(mark->painter().enter, 1);
  EXPECT_EQ(mark->painter().loop, 0);  // minute hand up, hour hand at 0.72 of a turn
  EXPECT_TRUE(mark->painter().handsShown());
  overrideMedia(&stage.page, {.reducedMotion = false});
  stage.clock.advance(1000ms);
  EXPECT_EQ(mark->painter().loop, 0);
  EXPECT_FALSE(mark->loop().isAnimating());
}

TEST(StatusMarksReduced, SweepCheckRunsUnchanged) {
  auto* check = new SweepCheck(new QWidget, 0);
  ReducedStage stage(check);
  check->setTrigger(1);
  stage.clock.advance(352ms);
  EXPECT_TRUE(check->isRunning());
  EXPECT_GT(check->frame().sweep, 0);
  stage.clock.advance(400ms);
  EXPECT_FALSE(check->isRunning());
}

// --- loops only while seen ----------------------------------------------------------------------------

// Every looping piece at once: the breathing and the turning sync glyph, the queued clock, the brand
// mark and the empty state's animation.
struct LoopingPage {
  ScopedFakeClock clock;
  ThemedPage page{kLooks[0]};
  LoopingPage() {
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(new SyncGlyph(SyncGlyphState::online, 18));
    layout->addWidget(new SyncGlyph(SyncGlyphState::syncing, 18));
    layout->addWidget(new QueuedMark(40));
    layout->addWidget(new AnimatedBrandMark(26, Qt::black));
    layout->addWidget(new EmptyState({.icon = QStringLiteral("cart"),
                                      .title = QStringLiteral("Cart is empty"),
                                      .animation = QStringLiteral("empty_cart")}));
    page.resize(400, 600);
  }
  // Frames the clock runs over `span`.
  quint64 framesOver(Millis span) {
    const quint64 before = clock.frameCount();
    clock.advance(span);
    return clock.frameCount() - before;
  }
};

TEST(Loops, TheFrameTickerStopsOnceTheLoopsAreHidden) {
  LoopingPage p;
  auto* animation = findIn<VectorAnimationView>(&p.page);
  ASSERT_NE(animation, nullptr);
  ASSERT_TRUE(animation->isLoaded());
  EXPECT_EQ(p.framesOver(1s), 0u) << "nothing moves before it is shown";

  p.page.show();
  EXPECT_GT(p.framesOver(1s), 50u);
  EXPECT_TRUE(animation->isPlaying());

  p.page.hide();
  p.clock.flush();
  EXPECT_FALSE(p.clock.frameScheduled());
  EXPECT_EQ(p.framesOver(10s), 0u);

  p.page.show();
  EXPECT_GT(p.framesOver(1s), 50u);
}

TEST(Loops, TheFrameTickerStopsWhileAnotherWindowIsInFront) {
  LoopingPage p;
  p.page.show();
  QApplication::setActiveWindow(&p.page);
  p.clock.advance(1s);  // the queued mark's entry is over
  QWidget front;
  front.show();
  QApplication::setActiveWindow(&front);
  p.clock.flush();
  EXPECT_FALSE(p.clock.frameScheduled());
  EXPECT_EQ(p.framesOver(10s), 0u);
  EXPECT_FALSE(findIn<QueuedMark>(&p.page)->loop().isAnimating());
  // In front again, they run again.
  QApplication::setActiveWindow(&p.page);
  EXPECT_GT(p.framesOver(1s), 50u);
  EXPECT_TRUE(findIn<QueuedMark>(&p.page)->loop().isAnimating());
}

TEST(Loops, TheFrameTickerStopsUnderReducedMotion) {
  LoopingPage p;
  p.page.show();
  p.clock.advance(1s);  // the queued mark's entry is over
  overrideMedia(&p.page, {.reducedMotion = true});
  p.clock.flush();
  EXPECT_FALSE(p.clock.frameScheduled());
  EXPECT_EQ(p.framesOver(10s), 0u);
  // Lifting the setting starts them again (the queued mark's loop stays stopped for good).
  overrideMedia(&p.page, {.reducedMotion = false});
  EXPECT_GT(p.framesOver(1s), 50u);
  EXPECT_FALSE(findIn<QueuedMark>(&p.page)->loop().isAnimating());
}

}  // namespace
}  // namespace kavro
