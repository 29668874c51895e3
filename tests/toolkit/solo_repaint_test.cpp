// A see-through widget that repaints itself alone for its own steps, over what it kept of the widgets
// beneath: what is on screen stays what a whole repaint would draw, whatever changes beneath it.
#include "harness/on_screen.h"
#include "harness/paint_log.h"
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <functional>
#include <map>

#include "harness/colour_patch.h"
#include "toolkit/solo_repaint.h"

namespace kavro {
namespace {

using Patch = test::ColourPatch;

// A translucent halo that steps through its shades.
class Halo : public QWidget {
 public:
  Halo(QWidget* parent, QRect geometry) : QWidget(parent), solo(new SoloRepaint(this)) { setGeometry(geometry); }
  void step() {
    alpha = alpha % 200 + 25;
    solo->update();
  }
  SoloRepaint* solo;
  int alpha = 50;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    solo->paintBeneath(painter, event->region());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, alpha));
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
};

using test::PaintLog;

// A window whose panel holds a glyph, with a halo over the glyph's corner and the panel.
struct Scene {
  QWidget window;
  Patch* panel;
  Patch* glyph;
  Halo* halo;
  Scene() {
    window.resize(200, 120);
    QPalette p = window.palette();
    p.setColor(QPalette::Window, QColor(40, 40, 40));
    window.setPalette(p);
    panel = new Patch(&window, QRect(20, 20, 160, 80), QColor(0, 90, 120));
    glyph = new Patch(panel, QRect(30, 10, 30, 30), QColor(200, 60, 0));
    halo = new Halo(panel, QRect(45, 5, 30, 30));
    window.show();
    settle();
  }
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  QImage onScreen() const { return test::onScreen(window); }
  QImage repainted() { return test::repainted(window); }
};

TEST(SoloRepaint, StepsRepaintTheWidgetAloneAndShowWhatAWholeRepaintWould) {
  Scene scene;
  ASSERT_FALSE(scene.onScreen().isNull()) << "the platform's backing store is not an image";
  EXPECT_TRUE(scene.halo->solo->alone()) << "the first paint went through the panel and kept it";
  PaintLog log;
  for (int i = 0; i < 5; ++i) {
    scene.halo->step();
    Scene::settle();
  }
  EXPECT_EQ(log.paints[scene.halo], 5);
  log.paints.erase(scene.halo);
  EXPECT_TRUE(log.paints.empty()) << log.paints.size() << " other widgets painted";
  EXPECT_EQ(scene.onScreen(), scene.repainted());
}

struct ChangeCase {
  const char* name;
  std::function<void(Scene&)> change;
};

class SoloRepaintBeneath : public testing::TestWithParam<ChangeCase> {};

// A change beneath the halo is on screen with the halo's next step, whether it came in a frame of its
// own or in the same frame as a step.
TEST_P(SoloRepaintBeneath, IsShownWithTheNextStep) {
  for (const bool sameFrame : {false, true}) {
    SCOPED_TRACE(sameFrame ? "in the step's frame" : "in a frame of its own");
    Scene scene;
    GetParam().change(scene);
    if (!sameFrame) Scene::settle();
    scene.halo->step();
    Scene::settle();
    scene.halo->step();
    Scene::settle();
    EXPECT_EQ(scene.onScreen(), scene.repainted());
    // The grab just taken painted the widgets beneath too, so one more step goes through them; once it
    // has taken what lies beneath again, the steps are its own.
    scene.halo->step();
    Scene::settle();
    PaintLog log;
    scene.halo->step();
    Scene::settle();
    EXPECT_EQ(log.paints.size(), 1u);
    EXPECT_EQ(scene.onScreen(), scene.repainted());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SoloRepaintBeneath,
    testing::Values(ChangeCase{"PanelColour",
                               [](Scene& s) {
                                 s.panel->colour = QColor(90, 0, 60);
                                 s.panel->update();
                               }},
                    ChangeCase{"GlyphColourInItsOwnRectangle",
                               [](Scene& s) {
                                 s.glyph->colour = Qt::yellow;
                                 s.glyph->update();
                               }},
                    ChangeCase{"GlyphMoved", [](Scene& s) { s.glyph->move(40, 20); }},
                    ChangeCase{"GlyphHidden", [](Scene& s) { s.glyph->hide(); }},
                    ChangeCase{"HaloMoved", [](Scene& s) { s.halo->move(90, 30); }},
                    ChangeCase{"WindowColour",
                               [](Scene& s) {
                                 s.panel->colour = QColor();
                                 QPalette p = s.window.palette();
                                 p.setColor(QPalette::Window, QColor(10, 80, 10));
                                 s.window.setPalette(p);
                               }}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// Under a graphics effect Qt paints the widget from the window down whatever it does: it does not
// pretend to be opaque there, and the screen stays right.
TEST(SoloRepaint, UnderAGraphicsEffectItRepaintsThroughTheWidgetsBeneath) {
  Scene scene;
  auto* effect = new QGraphicsOpacityEffect;
  effect->setEnabled(false);
  scene.panel->setGraphicsEffect(effect);
  Scene::settle();
  EXPECT_FALSE(scene.halo->solo->alone());
  PaintLog log;
  scene.halo->step();
  Scene::settle();
  EXPECT_GT(log.paints[scene.panel], 0);
  EXPECT_FALSE(scene.halo->testAttribute(Qt::WA_OpaquePaintEvent));
  EXPECT_EQ(scene.onScreen(), scene.repainted());
}

}  // namespace
}  // namespace kavro
