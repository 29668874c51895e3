#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QWidget>

#include "harness/screens.h"
#include "toolkit/animated_height.h"
#include "toolkit/animation_controller.h"
#include "toolkit/cross_fade_switcher.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"

using namespace std::chrono_literals;

namespace kavro {
namespace {

QWidget* filled(QWidget* parent, QColor colour) {
  auto* w = new QWidget(parent);
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  w->setPalette(p);
  return w;
}

QColor centre(QWidget& w) {
  return w.grab().toImage().pixelColor(w.width() / 2, w.height() / 2);
}

void deleteDeferred() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct CrossFadeTest : ::testing::Test {
  ScopedFakeClock clock;
  CrossFadeSwitcher switcher;
  int builds = 0;
  CrossFadeTest() { switcher.resize(120, 80); }
  QWidget* show(const QString& key, QColor colour) {
    return switcher.switchTo(key, [&](QWidget* parent) {
      ++builds;
      return filled(parent, colour);
    });
  }
};

TEST_F(CrossFadeTest, TheSameKeyKeepsItsChildAndANewKeyFadesOverThreeHundredMs) {
  QWidget* splash = show("splash", Qt::red);
  EXPECT_FALSE(switcher.isFading());  // nothing to fade from
  EXPECT_EQ(show("splash", Qt::green), splash);
  EXPECT_EQ(builds, 1);

  show("ready", Qt::blue);
  EXPECT_TRUE(switcher.isFading());
  clock.advance(128ms);  // its first frame, at once, is a frame in
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(switcher.current()->graphicsEffect());
  ASSERT_NE(effect, nullptr);
  EXPECT_NEAR(effect->opacity(), curves::easeInOut()(0.48), 1e-9);
  const QColor mid = centre(switcher);
  EXPECT_GT(mid.red(), 0);
  EXPECT_GT(mid.blue(), 0);
  test::renderScreen(&switcher, "cross_fade_mid");

  clock.advance(160ms);
  EXPECT_FALSE(switcher.isFading());
  EXPECT_EQ(switcher.current()->graphicsEffect(), nullptr);
  EXPECT_EQ(centre(switcher), QColor(Qt::blue));
  deleteDeferred();
  EXPECT_EQ(switcher.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(CrossFadeTest, ASwitchDuringAFadeEndsExactlyOnTheLastChild) {
  show("splash", Qt::red);
  show("failed", Qt::green);
  clock.advance(96ms);
  show("ready", Qt::blue);
  clock.advance(150ms);
  EXPECT_TRUE(switcher.isFading());  // the second fade started over
  clock.advance(160ms);
  EXPECT_FALSE(switcher.isFading());
  EXPECT_EQ(switcher.currentKey(), "ready");
  EXPECT_EQ(centre(switcher), QColor(Qt::blue));
  deleteDeferred();
  EXPECT_EQ(switcher.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

// A cut: nothing of the page before was seen, so nothing is kept of it, not even a snapshot; a cut
// during a fade ends that fade too.
TEST_F(CrossFadeTest, ACutBringsTheNewChildInAtOnceAndEndsAFadeUnderWay) {
  struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++count;
      return false;
    }
  };
  QWidget* splash = show("splash", Qt::red);
  Paints splashPaints;
  splash->installEventFilter(&splashPaints);
  switcher.switchTo("ready", [](QWidget* parent) { return filled(parent, Qt::blue); },
                    CrossFadeSwitcher::Entrance::cut);
  EXPECT_EQ(splashPaints.count, 0) << "an unseen page is not snapshot";
  EXPECT_FALSE(switcher.isFading());
  EXPECT_EQ(switcher.current()->graphicsEffect(), nullptr);
  EXPECT_EQ(centre(switcher), QColor(Qt::blue));

  show("failed", Qt::green);
  clock.advance(96ms);
  ASSERT_TRUE(switcher.isFading());
  switcher.switchTo("splash", [](QWidget* parent) { return filled(parent, Qt::red); },
                    CrossFadeSwitcher::Entrance::cut);
  EXPECT_FALSE(switcher.isFading());
  EXPECT_EQ(centre(switcher), QColor(Qt::red));
  clock.advance(300ms);  // what was left of the fade touches nothing
  EXPECT_EQ(switcher.current()->graphicsEffect(), nullptr);
  EXPECT_EQ(centre(switcher), QColor(Qt::red));
  deleteDeferred();
  EXPECT_EQ(switcher.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

// The time the switch itself takes (a slow build) is part of the fade: it starts that far in, and its
// last frame comes a frame short of 300 ms after the switch began (its first frame, at once, shows a
// frame of it); a build longer than the fade leaves nothing to fade.
TEST_F(CrossFadeTest, AFadeCountsTheTimeItsSwitchTook) {
  show("splash", Qt::red);
  switcher.switchTo("ready", [this](QWidget* parent) {
    clock.advance(60ms);
    return filled(parent, Qt::blue);
  });
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(switcher.current()->graphicsEffect());
  ASSERT_NE(effect, nullptr);
  EXPECT_NEAR(effect->opacity(), curves::easeInOut()(0.2), 1e-9);
  EXPECT_NEAR(switcher.fade().value(), 0.2, 1e-9);
  clock.advance(208ms);
  EXPECT_TRUE(switcher.isFading());
  clock.advance(16ms);
  EXPECT_FALSE(switcher.isFading());
  EXPECT_EQ(centre(switcher), QColor(Qt::blue));

  switcher.switchTo("splash", [this](QWidget* parent) {
    clock.advance(320ms);
    return filled(parent, Qt::red);
  });
  EXPECT_FALSE(switcher.isFading());
  EXPECT_EQ(switcher.current()->graphicsEffect(), nullptr);
  EXPECT_EQ(centre(switcher), QColor(Qt::red));
}

TEST_F(CrossFadeTest, ReducedMotionSwitchesAtOnce) {
  overrideMedia(&switcher, {.reducedMotion = true});
  show("splash", Qt::red);
  show("ready", Qt::blue);
  EXPECT_FALSE(switcher.isFading());
  EXPECT_EQ(switcher.fade().status(), AnimationStatus::completed);
  EXPECT_EQ(centre(switcher), QColor(Qt::blue));
}

class Box : public QWidget {
 public:
  explicit Box(int h) : h_(h) {}
  void setHintHeight(int h) {
    h_ = h;
    updateGeometry();
  }
  QSize sizeHint() const override { return {60, h_}; }

 private:
  int h_;
};

TEST(AnimatedHeightTest, FollowsItsChildsHeightOverTimeAndEndsExactly) {
  ScopedFakeClock clock;
  AnimatedHeight holder(nullptr, 200ms);
  auto* box = new Box(100);
  holder.setChild(box);
  holder.resize(60, holder.sizeHint().height());
  holder.show();  // a hidden parent gets no layout requests from its child
  EXPECT_EQ(holder.sizeHint().height(), 100);

  box->setHintHeight(200);
  QCoreApplication::sendPostedEvents(&holder, QEvent::LayoutRequest);
  clock.advance(96ms);
  const int mid = holder.sizeHint().height();
  EXPECT_GT(mid, 100);
  EXPECT_LT(mid, 200);
  EXPECT_EQ(box->height(), 200);  // the child has its full height and is clipped meanwhile
  clock.advance(112ms);
  EXPECT_EQ(holder.sizeHint().height(), 200);

  box->hide();
  clock.advance(300ms);
  EXPECT_EQ(holder.sizeHint().height(), 0);
}

TEST(AnimatedHeightTest, UnderReducedMotionTheHeightChangesAtOnce) {
  ScopedFakeClock clock;
  QWidget window;
  overrideMedia(&window, {.reducedMotion = true});
  auto* holder = new AnimatedHeight(&window, 200ms);
  auto* box = new Box(100);
  holder->setChild(box);
  holder->resize(60, holder->sizeHint().height());
  window.show();
  box->setHintHeight(200);
  QCoreApplication::sendPostedEvents(holder, QEvent::LayoutRequest);
  EXPECT_EQ(holder->sizeHint().height(), 200);
  box->hide();
  EXPECT_EQ(holder->sizeHint().height(), 0);
}

}  // namespace
}  // namespace kavro
