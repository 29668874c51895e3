// The animated pieces at fixed instants, one strip per piece, in both themes and both reading
// directions, rendered to build/screens/animations_<look>.png so a person can check each frame.
#include <gtest/gtest.h>

#include <QPainter>
#include <QVBoxLayout>

#include <functional>
#include <vector>

#include "design_system/design_support.h"
#include "design_system/icons.h"
#include "design_system/playful.h"
#include "design_system/status_marks.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/vector_animation_view.h"
#include "harness/screens.h"
#include "toolkit/overlay.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;
using test::kLooks;
using test::Look;
using test::ThemedPage;

// Width and height of a frame in pixels unless a strip sets its own.
constexpr int kCell = 96;

// One row of the sheet. build runs again for every frame, so it has to return a new widget each
// time; act may be null and gets that same widget, which lets it cast to the type build made.
struct Strip {
  const char* name;
  std::function<QWidget*()> build;
  std::function<void(QWidget*)> act;  // at time 0, once shown
  std::vector<int> times;             // milliseconds
  // Height comes before width, so a strip that only needs to be wider still has to pass kCell
  // first, as the sweep check does.
  int height = kCell;
  int width = kCell;
};

// A sample row for the sweep check: a row with a label.
QWidget* sampleRow(const QString& text) {
  auto* row = new QWidget;
  auto* layout = new QVBoxLayout(row);
  layout->setContentsMargins(20, 0, 20, 0);
  layout->addWidget(test::caption(text));
  return row;
}

// The page at `at` after building and acting, as an image.
QImage frameOf(const Look& look, const Strip& strip, int at) {
  // Made first so that the page and its widgets start on the fake time, and destroyed last, after
  // they are gone.
  ScopedFakeClock clock;
  ThemedPage page(look);
  auto* layout = new QVBoxLayout(&page);
  layout->setContentsMargins(0, 0, 0, 0);
  QWidget* subject = strip.build();
  layout->addWidget(subject, 0, Qt::AlignCenter);
  page.resize(strip.width, strip.height);
  page.show();
  // Runs after show(), when the layout has placed the widget and its global position can be used,
  // and before any time has passed.
  if (strip.act) strip.act(subject);
  // One step from zero to the instant. Frames do not build on each other: the one at 400 ms is a
  // new page moved on by 400 ms.
  clock.advance(Millis{at});
  return page.grab().toImage();
}

// Takes the look because the brand mark is handed its ink colour directly.
std::vector<Strip> strips(const Look& look) {
  auto flight = [](QWidget* w) {
    auto* layer = static_cast<CartFlightLayer*>(w);
    // The flight's points are given in global coordinates, so they are offset from the layer's own
    // corner.
    const QPointF origin(layer->mapToGlobal(QPoint(0, 0)));
    // Both points, (24, 84) and (170, 20), lie inside the 200 by 96 layer, so the two ends of the
    // flight fit in the frame.
    playCartFlight(
        layer, origin + QPointF(24, 84), [] {}, &layer->overlay(), origin + QPointF(170, 20));
  };
  auto flightLayer = [] {
    auto* layer = new CartFlightLayer(new QWidget);
    layer->setFixedSize(200, kCell);
    return static_cast<QWidget*>(layer);
  };
  return {
      {"sync online",
       [] { return new SyncGlyph(SyncGlyphState::online, 54); },
       nullptr,
       {0, 950, 1900, 2850}},
      {"sync syncing",
       [] { return new SyncGlyph(SyncGlyphState::syncing, 54); },
       nullptr,
       {0, 250, 500, 750}},
      {"sync offline", [] { return new SyncGlyph(SyncGlyphState::offline, 54); }, nullptr, {0}},
      {"online to offline",
       [] { return new SyncGlyph(SyncGlyphState::online, 54); },
       [](QWidget* w) { static_cast<SyncGlyph*>(w)->setState(SyncGlyphState::offline); },
       {0, 64, 128, 208, 400}},
      {"offline to online",
       [] { return new SyncGlyph(SyncGlyphState::offline, 54); },
       [](QWidget* w) { static_cast<SyncGlyph*>(w)->setState(SyncGlyphState::online); },
       {0, 64, 128, 208, 400}},
      {"settle mark",
       [] { return new SettleMark(64); },
       nullptr,
       {0, 160, 400, 560, 640, 720, 800, 960, 1300}},
      {"queued mark", [] { return new QueuedMark(64); }, nullptr, {0, 96, 192, 550, 1000, 2000, 3000}},
      {"brand mark",
       [look] {
         // look is captured by value, since this runs after strips() has returned.
         return new AnimatedBrandMark(64, (look.dark ? KavroColors::dark() : KavroColors::light()).ink);
       },
       nullptr,
       {0, 1000, 1750, 2500, 4000, 6000}},
      {"bell shake",
       [] { return new BellShake(new KavroIcon(QStringLiteral("bell"), 24), 1); },
       nullptr,
       {0, 48, 96, 160, 256, 400, 600, 800}},
      {"nudge pop",
       [] { return new Nudge(new KavroIcon(QStringLiteral("cart"), 32), 0, NudgeKind::pop); },
       [](QWidget* w) { static_cast<Nudge*>(w)->setTrigger(1); },
       {0, 48, 96, 160, 256, 400}},
      {"nudge dip",
       [] { return new Nudge(new KavroIcon(QStringLiteral("cart"), 32), 0, NudgeKind::dip); },
       [](QWidget* w) { static_cast<Nudge*>(w)->setTrigger(1); },
       {0, 48, 96, 160, 256, 400}},
      {"sweep check",
       [] {
         // Built with trigger 0 and set to 1 in act, so the change happens at time 0 of the strip.
         auto* check = new SweepCheck(sampleRow(QStringLiteral("2 × Flat white")), 0);
         check->setFixedSize(260, 64);
         return static_cast<QWidget*>(check);
       },
       [](QWidget* w) { static_cast<SweepCheck*>(w)->setTrigger(1); },
       {0, 112, 224, 336, 448, 560, 700},
       kCell,
       280},
      {"cart flight", flightLayer, flight, {0, 96, 192, 288, 384, 448}, kCell, 200},
      {"no_results",
       [] { return new VectorAnimationView(QStringLiteral("no_results"), 88); },
       nullptr,
       {0, 400, 800, 1200, 1600, 2000}},
      {"empty_cart",
       [] { return new VectorAnimationView(QStringLiteral("empty_cart"), 88); },
       nullptr,
       {0, 464, 928, 1400, 1864, 2328}},
  };
}

TEST(AnimationGallery, EveryPieceAtFixedInstants) {
  for (const Look& look : kLooks) {
    const std::vector<Strip> all = strips(look);
    constexpr int kCaption = 130;
    int width = 0, height = 0;
    for (const Strip& s : all) {
      // The widest strip decides. The sweep check has seven frames of 280 plus a gap of 4, so 130
      // + 7 * 284 = 2118 pixels.
      width = std::max(width, kCaption + int(s.times.size()) * (s.width + 4));
      // The 18 pixels below each strip hold the 16 pixel time label and a gap of 2. The same step
      // moves y on below, and the two must stay equal or the strips run off the sheet.
      height += s.height + 18;
    }
    QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
    // Not shown; it only gives KavroColors a widget that carries this look.
    ThemedPage colours(look);
    // A new QImage has undefined pixels, so it is filled before anything is drawn.
    sheet.fill(KavroColors::of(&colours).canvas);
    QPainter p(&sheet);
    p.setFont(KavroType::labelSm().font);
    int y = 0;
    for (const Strip& s : all) {
      p.setPen(KavroColors::of(&colours).textMuted);
      p.drawText(QRect(8, y, kCaption - 8, s.height), Qt::AlignVCenter, QString::fromLatin1(s.name));
      int x = kCaption;
      for (int t : s.times) {
        const QImage frame = frameOf(look, s, t);
        ASSERT_FALSE(frame.isNull());
        // Drawn into a rectangle of the strip's size, so a frame grabbed at a higher pixel ratio
        // is scaled to fit its cell.
        p.drawImage(QRect(x, y, s.width, s.height), frame);
        p.drawText(QRect(x, y + s.height, s.width, 16), Qt::AlignHCenter, QStringLiteral("%1 ms").arg(t));
        x += s.width + 4;
      }
      y += s.height + 18;
    }
    // Painting has to end before the image is copied into the pixmap.
    p.end();
    QLabel holder;
    holder.setPixmap(QPixmap::fromImage(sheet));
    // The label gets the sheet's exact size, so the rendered picture neither cuts nor pads it.
    holder.resize(sheet.size());
    test::renderScreen(&holder, QStringLiteral("animations_%1").arg(QLatin1StringView(look.name)));
  }
}

}  // namespace
}  // namespace kavro
