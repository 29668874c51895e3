// A sheet or a dialog coming in or going out over the window: what lies beneath is painted once and
// kept while the card (or the dialog's content) and the scrim move, not every frame, and what the screen
// shows stays what a whole repaint would draw, whatever changes beneath it or inside the overlay
// meanwhile.
#include "harness/colour_patch.h"
#include "harness/on_screen.h"
#include "harness/paint_log.h"
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>

#include "design_system/modal.h"
#include "design_system/overlay_support.h"
#include "design_system/sheet.h"
#include "design_system/sheet_route.h"
#include "toolkit/fake_clock.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

using test::collect;
using test::Outcome;
using test::PaintLog;

// Fills itself with a colour; takes another when the language changes, as a translated label would.
class Patch : public test::ColourPatch {
 public:
  using ColourPatch::ColourPatch;

 protected:
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::LanguageChange) {
      colour = QColor(0, 160, 60);
      update();
    }
    QWidget::changeEvent(event);
  }
};

// What an overlay holds: a block of colour of its own.
QWidget* overlayContent(Patch** into) {
  auto* content = new QWidget;
  content->setMinimumSize(240, 200);
  *into = new Patch(content, QRect(20, 20, 200, 120), QColor(200, 120, 0));
  return content;
}

// The overlays that dim what lies beneath: opened from `from`, their own patch put in `patch`.
struct Overlay {
  const char* name;
  void (*open)(QWidget* from, Outcome* out, Patch** patch);
};

const Overlay kOverlays[] = {
    {"sheet",
     [](QWidget* from, Outcome* out, Patch** patch) {
       launch(collect(showKavroSheet<std::string>(from, [patch] { return overlayContent(patch); }), out));
     }},
    {"dialog",
     [](QWidget* from, Outcome* out, Patch** patch) {
       launch(collect(showKavroDialogSurface<std::string>(from, [patch] { return overlayContent(patch); }), out));
     }},
};

// A window whose home page holds a panel with a glyph on it.
struct Scene {
  ScopedFakeClock clock;
  std::deque<Outcome> outcomes;
  QWidget window;
  Navigator* nav;
  QWidget* home = nullptr;
  Patch* panel = nullptr;
  Patch* glyph = nullptr;
  Patch* inside = nullptr;  // the sheet's own

  // A phone's window by default; a tablet's is wider and taller than a new widget's default size.
  explicit Scene(QSize size = {400, 600}) {
    window.resize(size);
    nav = new Navigator(&window);
    nav->setGeometry(window.rect());
    nav->pushRoute(std::make_unique<PageRoute>(
        [this] {
          home = new QWidget;
          home->setAutoFillBackground(true);
          panel = new Patch(home, QRect(20, 40, 360, 500), QColor(0, 90, 120));
          glyph = new Patch(panel, QRect(30, 30, 60, 60), QColor(220, 60, 0));
          return home;
        },
        Route::Settings{"home"}));
    window.show();
    frames(30);
  }
  ~Scene() {
    delete nav;
    clock.flush();
  }
  // Opened from a tap: the window handles what the tap posted before the next frame.
  void open(const Overlay& overlay) {
    overlay.open(home, &outcomes.emplace_back(), &inside);
    QCoreApplication::processEvents();
  }
  void close() { nav->maybePop(); }
  // Runs frames, painting after each as the window does.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock.advance(Millis{16});
      QCoreApplication::processEvents();
    }
  }
  QImage onScreen() const { return test::onScreen(window); }
  QImage repainted() { return test::repainted(window); }
};

TEST(OverlayPaint, TheWindowBeneathPaintsOnceAsTheOverlayComesInAndOnceAsItGoes) {
  for (const Overlay& overlay : kOverlays)
  for (const QSize size : {QSize(400, 600), QSize(1180, 800)}) {
    SCOPED_TRACE(std::string(overlay.name) + " " + std::to_string(size.width()));
    Scene scene(size);
    ASSERT_FALSE(scene.onScreen().isNull()) << "the platform's backing store is not an image";
    {
      PaintLog log;
      scene.open(overlay);
      scene.frames(60);
      EXPECT_EQ(log.paints[scene.glyph], 1);
    }
    EXPECT_EQ(scene.onScreen(), scene.repainted()) << "at rest";
    {
      PaintLog log;
      scene.close();
      scene.frames(60);
      // The grab above left the kept picture old, so the first step of the exit goes through; then
      // once more when the overlay is gone.
      EXPECT_LE(log.paints[scene.glyph], 2);
    }
    EXPECT_EQ(scene.onScreen(), scene.repainted()) << "gone";
  }
}

struct Change {
  const char* name;
  std::function<void(Scene&)> apply;
};

const Change kChanges[] = {
    {"PanelColour",
     [](Scene& s) {
       s.panel->colour = QColor(90, 0, 60);
       s.panel->update();
     }},
    {"GlyphInItsOwnRectangle",
     [](Scene& s) {
       s.glyph->colour = Qt::yellow;
       s.glyph->update();
     }},
    {"GlyphMoved", [](Scene& s) { s.glyph->move(120, 200); }},
    {"GlyphHidden", [](Scene& s) { s.glyph->hide(); }},
    {"LanguageSwitched",
     [](Scene&) {
       // Qt posts it on to the windows, which hand it to every widget.
       QEvent change(QEvent::LanguageChange);
       QCoreApplication::sendEvent(qApp, &change);
       QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
     }},
    {"InsideTheOverlay",
     [](Scene& s) {
       s.inside->colour = QColor(30, 30, 200);
       s.inside->update();
     }},
};

// A change while the overlay moves is on screen with the next frame, whether it came between frames or
// inside one (from an animation of its own), and the overlay goes on moving over it.
TEST(OverlayPaint, AChangeWhileItMovesIsOnScreenWithTheNextFrame) {
  for (const Overlay& overlay : kOverlays)
  for (const Change& change : kChanges) {
    for (const bool inFrame : {false, true}) {
      SCOPED_TRACE(std::string(overlay.name) + ", " + change.name + (inFrame ? ", inside a frame" : ", between frames"));
      Scene scene(inFrame ? QSize(1180, 800) : QSize(400, 600));
      scene.open(overlay);
      scene.frames(4);
      ASSERT_NE(scene.inside, nullptr);
      if (inFrame) {
        scene.clock.nextFrame([&scene, &change](Millis) { change.apply(scene); }).detach();
      } else {
        change.apply(scene);
      }
      scene.frames(1);
      EXPECT_EQ(scene.onScreen(), scene.repainted());
      scene.frames(2);
      EXPECT_EQ(scene.onScreen(), scene.repainted());
    }
  }
}

}  // namespace
}  // namespace kavro
