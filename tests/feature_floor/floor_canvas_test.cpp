// The floor plan: spreading, bounds, the smallest edge, the scale, placement, the grid, move roles, the
// status words and table tests, and the fit-room button.
#include "harness/paint_log.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

#include <map>

#include "design_system/button.h"
#include "toolkit/bidi_text.h"
#include "design_system/theme.h"
#include "feature_floor/floor_canvas.h"
#include "feature_floor/floor_fixtures.h"
#include "feature_floor/table_glyph_canvas.h"
#include "toolkit/fake_clock.h"
#include "toolkit/pan_zoom.h"

namespace kavro::floor {
namespace {

using test::kFloorNow;
using test::TableSpec;

// The label is the same text as the id, and the default size is 100 by 80, which the expected
// positions and bounds below rely on.
TableSpec at(const char* id, double x, double y, double w = 100, double h = 80) {
  TableSpec t;
  t.id = QString::fromLatin1(id);
  t.label = QString::fromLatin1(id);
  t.x = x;
  t.y = y;
  t.w = w;
  t.h = h;
  return t;
}

// Reads the spot each table was given, not the position stored on the table itself, so a moved
// table shows its new place.
QList<QPointF> positions(const QList<PlacedTable>& placed) {
  QList<QPointF> out;
  for (const PlacedTable& p : placed) out << QPointF(p.x, p.y);
  return out;
}

// The expected points follow the input order and include the tables that stay where they were.
struct SpreadCase {
  const char* name;
  QList<TableSpec> tables;
  double sectionWidth;
  QList<QPointF> expected;
};

class Spread : public ::testing::TestWithParam<SpreadCase> {};

// The section height is held at 700 in every case; only the width varies, since it sets the number
// of columns.
TEST_P(Spread, MovesTablesThatShareAPosition) {
  QList<FloorTableStateView> tables;
  for (const TableSpec& t : GetParam().tables) tables << t.view();
  EXPECT_EQ(positions(spreadTables(tables, GetParam().sectionWidth, 700)), GetParam().expected);
}

// Spots are 120 apart both ways, starting at 16. In the second case c at (0.4, -0.4) rounds to the
// origin and so moves with a and b. At width 50 the division gives no column, yet one is still
// used. In the last case -0.5 rounds to -1, so c shares no key and stays; the row then starts at
// its bottom, 0 + 80 + 16 = 96. The case name becomes part of the test name, so it must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Spread,
    ::testing::Values(
        SpreadCase{"AllPlaced", {at("a", 10, 20), at("b", 200, 20)}, 1000, {{10, 20}, {200, 20}}},
        // Below the placed table's bottom (300 + 80 + 16); the first of a shared key moves too.
        SpreadCase{"SharedOriginBelowPlaced",
                   {at("a", 0, 0), at("p", 50, 300), at("b", 0, 0), at("c", 0.4, -0.4)},
                   1000,
                   {{16, 396}, {50, 300}, {136, 396}, {256, 396}}},
        // (376 - 16) / 120 = 3 columns.
        SpreadCase{"ColumnsFromTheSectionWidth",
                   {at("a", 0, 0), at("b", 0, 0), at("c", 0, 0), at("d", 0, 0)},
                   376,
                   {{16, 16}, {136, 16}, {256, 16}, {16, 136}}},
        SpreadCase{"NarrowSectionStillOneColumn", {at("a", 5, 5), at("b", 5, 5)}, 50, {{16, 16}, {16, 136}}},
        // 0.5 rounds away from zero: 0.5 and 1 share the key "1:0".
        SpreadCase{"HalvesAwayFromZero", {at("a", 0.5, 0), at("b", 1, 0), at("c", -0.5, 0)}, 1000,
                   {{16, 96}, {136, 96}, {-0.5, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlanBounds, EmptyDefaultAndTurnedTablesKeptInside) {
  // A plan without tables still has a size, so a scale can be worked out for it.
  EXPECT_EQ(floorBounds({}), (PlanBounds{0, 0, 1000, 700}));
  // The table reaches 50 from its centre whichever way it is turned, which gives the square from
  // (80, 90), 100 on a side. The margin of 22 on each side then takes 44 off nothing inside and
  // adds it to the width and height.
  const QList<PlacedTable> one{{at("a", 100, 100, 60, 80).view(), 100, 100}};
  // Centre (130, 140), half-diagonal 50.
  EXPECT_EQ(floorBounds(one), (PlanBounds{80 - 22, 90 - 22, 100 + 44, 100 + 44}));
  EXPECT_EQ(smallestTableEdge(one), 60);
  // A table without a width counts neither as 0 nor by its height of 50; the answer is the same 80
  // as for no tables.
  EXPECT_EQ(smallestTableEdge({{at("z", 0, 0, 0, 50).view(), 0, 0}}), 80);
  EXPECT_EQ(smallestTableEdge({}), 80);
}

// No value in availH means the height is unbounded, so only the width limits the fit.
struct ScaleCase {
  const char* name;
  double planW, planH, availW;
  std::optional<double> availH;
  double smallest;
  double scale;
};

class Scale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(Scale, FitsWithinTheLimits) {
  const ScaleCase& c = GetParam();
  EXPECT_DOUBLE_EQ(floorScale(PlanBounds{0, 0, c.planW, c.planH}, c.availW, c.availH, c.smallest), c.scale);
}

// The scale is the smaller of the width and height fits, capped at 1.6, but never so small that
// the smallest edge is drawn below 44. FitWidth takes 800 / 1000 = 0.8 over 700 / 500 = 1.4.
// SmallestEdgeWins would fit at 0.5, but 44 / 40 = 1.1 is larger and wins. ClampedAbove asks for
// 44 / 0.001 = 44000 and stops at kMaxFloorScale. Without a width the scale is 1, even though an
// edge of 10 would ask for 4.4.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scale,
    ::testing::Values(ScaleCase{"FitWidth", 1000, 500, 800, 700.0, 80, 0.8},
                      ScaleCase{"FitHeight", 1000, 500, 1000, 250.0, 100, 0.5},
                      ScaleCase{"FitLimit", 500, 500, 2000, 2000.0, 80, 1.6},
                      ScaleCase{"SmallestEdgeWins", 1000, 700, 500, 350.0, 40, 1.1},
                      ScaleCase{"UnboundedHeight", 1000, 5000, 800, std::nullopt, 80, 0.8},
                      ScaleCase{"NoWidth", 1000, 700, 0, 300.0, 10, 1},
                      ScaleCase{"ClampedAbove", 1000, 700, 800, 600.0, 0.001, kMaxFloorScale}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Layout, CentresThePlanAndPlacesEachBox) {
  // One table: bounds 100 + 44 wide and high (60 x 80 has a half-diagonal of 50); 800 x 400 room.
  const FloorLayout l = layoutFloor({at("a", 100, 100, 60, 80).view()}, std::nullopt, 800, 400.0);
  // The room would allow 400 / 144, about 2.78, so the cap of 1.6 decides.
  EXPECT_DOUBLE_EQ(l.scale, 1.6);
  const double content = 144 * 1.6;
  // The content is 230.4 on a side, which leaves an offset of (284.8, 84.8).
  EXPECT_EQ(l.offset, QPointF((800 - content) / 2, (400 - content) / 2));
  // A plan smaller than the room still takes up the whole room; the spare space goes into the
  // offset.
  EXPECT_EQ(l.area, QSizeF(800, 400));
  ASSERT_EQ(l.boxes.size(), 1);
  // Boxes are measured from the corner of the bounds, (58, 68), not from the plan's origin: 284.8
  // + 42 * 1.6 = 352 for the left edge.
  EXPECT_NEAR(l.boxes[0].left(), l.offset.x() + (100 - 58) * 1.6, 1e-9);
  EXPECT_NEAR(l.boxes[0].top(), l.offset.y() + (100 - 68) * 1.6, 1e-9);
  EXPECT_NEAR(l.boxes[0].width(), 96, 1e-9);

  // Small tables: wider than the room, unbounded height is the content's.
  const FloorLayout small = layoutFloor({at("a", 0, 0, 10, 10).view(), at("b", 900, 0, 10, 10).view()}, std::nullopt, 300,
                                        std::nullopt);
  // An edge of 10 needs 44 / 10 = 4.4, far above the fit. The plan is about 958 wide, so it is
  // drawn at more than 4200 in a room of 300.
  EXPECT_DOUBLE_EQ(small.scale, 4.4);
  EXPECT_GT(small.area.width(), 300);
  EXPECT_EQ(small.offset.y(), 0);
}

TEST(Grid, DotsStrictlyInsideFromTheCornerAndNoneWhenDense) {
  // The dot at x = 100 would lie on the edge and is left out; one unit more of width, in the next
  // check, lets it in.
  EXPECT_EQ(gridDots(QSizeF(100, 60), 50), (QList<QPointF>{{50, 50}}));
  EXPECT_EQ(gridDots(QSizeF(101, 60), 50).size(), 2);
  // A spacing under 8 draws nothing, while exactly 8 still draws: 8 and 16 fit in 17 both ways,
  // giving four dots.
  EXPECT_TRUE(gridDots(QSizeF(100, 100), 7.9).isEmpty());
  EXPECT_EQ(gridDots(QSizeF(17, 17), 8).size(), 4);
}

struct RoleCase {
  const char* name;
  std::optional<TableId> moveFrom;
  const char* table;
  bool tappable;
  TableMoveRole role;
};

// These cases fix the order of the tests: the table being moved is the source even when it can't
// be tapped, and a tappable table is a target only while a move is on.
class Roles : public ::testing::TestWithParam<RoleCase> {};

TEST_P(Roles, ComeFromTheMoveAndTheTapTest) {
  EXPECT_EQ(roleOf(at(GetParam().table, 0, 0), GetParam().moveFrom, GetParam().tappable), GetParam().role);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Roles,
    ::testing::Values(RoleCase{"NoMoveTappable", std::nullopt, "a", true, TableMoveRole::none},
                      RoleCase{"NoMoveRefused", std::nullopt, "a", false, TableMoveRole::refused},
                      RoleCase{"SourceEvenIfRefused", TableId(QStringLiteral("a")), "a", false, TableMoveRole::source},
                      RoleCase{"Target", TableId(QStringLiteral("a")), "b", true, TableMoveRole::target},
                      RoleCase{"Refused", TableId(QStringLiteral("a")), "b", false, TableMoveRole::refused}),
    [](const auto& info) { return std::string(info.param.name); });

// --- words ---------------------------------------------------------------------------

TableStatusWords someWords() {
  return TableStatusWords{"free", "held", "seated", "clear", "reserved", "ready", "en", {}};
}

// A glyph's seats take the form for their count, in Arabic's two and few forms too; the one and two
// forms hold no digit (the word says the number).
TEST(GlyphInputs, TheSeatsTakeTheFormOfTheirCount) {
  // The text given to the constructor is the general form, used when no other form fits the count.
  PluralText seats(QStringLiteral("{count} seats"));
  seats.one = QStringLiteral("one seat");
  seats.two = QStringLiteral("two seats");
  seats.few = QStringLiteral("{count} few seats");
  // Digits come out wrapped for left-to-right reading, so the expected texts must carry the same
  // marks or they would not compare equal.
  const QString n2 = bidi::ltr(u"2"), n4 = bidi::ltr(u"4"), n12 = bidi::ltr(u"12");
  const struct {
    const char* locale;
    int seats;
    QString text;
  } rows[] = {{"en", 1, "one seat"},          {"en", 2, n2 + " seats"},
              {"en", 4, n4 + " seats"},       {"ar", 1, "one seat"},
              {"ar", 2, "two seats"},         {"ar", 4, n4 + " few seats"},
              {"ar", 12, n12 + " seats"}};
  // English has no form for two, so 2 takes the general one although `two` is set. In Arabic 4
  // lies in the few range of 3 to 10, and 12 is past it and falls back to the general form.
  for (const auto& row : rows) {
    seats.locale = QString::fromLatin1(row.locale);
    TableSpec t;
    t.seats = row.seats;
    EXPECT_EQ(glyphInputsFor(t, std::nullopt, 1, seats, someWords(), kFloorNow).seatsText, row.text)
        << row.locale << " " << row.seats;
  }
}

// --- the widget --------------------------------------------------------------------------------------

class FloorCanvasTest : public ::testing::Test {
 protected:
  // The time and the theme are set before the canvas is built. The canvas belongs to the window,
  // which deletes it, so the test must not.
  FloorCanvasTest() {
    clock.setWallNow(kFloorNow);
    theme.attach(&window);
    window.resize(800, 500);
    canvas = new FloorCanvas(&window);
    canvas->setGeometry(window.rect());
  }
  // Three tables with distinct positions, so none is spread. Each reaches about 64 from its
  // centre, which makes the plan about 672 by 472 with its margins, a little under the 800 by 500
  // window.
  FloorCanvasInputs inputs(bool interactive) {
    FloorCanvasInputs in;
    in.tables = {at("a", 100, 100).view(), at("b", 400, 100).view(), at("c", 600, 400).view()};
    in.words = someWords();
    in.interactive = interactive;
    in.fitLabel = QStringLiteral("Fit room");
    in.onTap = [this](const FloorTableStateView& t) { taps << t.id().wire(); };
    return in;
  }

  // The order of these members matters: the window, and the canvas with it, goes before the theme
  // and the clock it was built with.
  ScopedFakeClock clock;
  KavroThemeManager theme;
  QWidget window;
  FloorCanvas* canvas;
  QStringList taps;
};

TEST_F(FloorCanvasTest, FitRoomButtonComesWithAZoomAndGoesWithItsPress) {
  canvas->setInputs(inputs(true));
  window.show();
  // Stops here if the canvas chose another presentation, since the steps below work through its
  // pan-and-zoom view.
  ASSERT_EQ(canvas->presentation(), FloorCanvas::Presentation::panZoom);
  auto* fit = canvas->findChild<KavroButton*>(QStringLiteral("floor.fit_room"));
  ASSERT_TRUE(fit);
  EXPECT_FALSE(fit->isVisible());
  canvas->panZoom()->zoomBy(1.5, QPointF(400, 250));
  EXPECT_TRUE(canvas->zoomed());
  EXPECT_TRUE(fit->isVisible());
  // The last 1 is there because QRect::right() and bottom() name the last pixel inside the
  // rectangle: 800 - 12 - 1 = 787.
  EXPECT_EQ(fit->geometry().right(), 800 - 12 - 1);  // at the end edge
  EXPECT_EQ(fit->geometry().bottom(), 500 - 12 - 1);
  // New tickets keep the zoom.
  canvas->setInputs(inputs(true));
  EXPECT_TRUE(canvas->zoomed());
  QTest::mouseClick(fit, Qt::LeftButton);
  // Time moves only when the test moves it, so a timed return to the fit needs these 300 ms before
  // its end can be checked.
  clock.advance(Millis{300});
  EXPECT_FALSE(canvas->zoomed());
  EXPECT_FALSE(fit->isVisible());

  window.setLayoutDirection(Qt::RightToLeft);
  // The press took the button away, so a new zoom is needed to bring it back; its end edge is now
  // the left one.
  canvas->panZoom()->zoomBy(1.5, QPointF(400, 250));
  EXPECT_EQ(fit->geometry().left(), 12);
}

// Small tables are laid out larger than the room; at its fit, at first and after a zoom, every table
// shows, in either direction.
TEST_F(FloorCanvasTest, AtItsFitAPlanWiderThanTheRoomShowsEveryTable) {
  FloorCanvasInputs in = inputs(true);
  in.tables = {at("a", 0, 0, 30, 30).view(), at("b", 300, 40, 30, 30).view(), at("far", 600, 340, 30, 30).view()};
  canvas->setInputs(in);
  window.show();
  ASSERT_EQ(canvas->presentation(), FloorCanvas::Presentation::panZoom);
  // The smallest edge of 30 asks for 44 / 30, about 1.47, and the plan is about 686 wide with its
  // margins, so it is laid out at about 1007 against a room of 800.
  ASSERT_GT(canvas->layout().area.width(), canvas->width()) << "the plan must overflow for this case";
  auto* fit = canvas->findChild<KavroButton*>(QStringLiteral("floor.fit_room"));
  // A table shows only when its whole rectangle, after pan and zoom, lies inside the canvas; one
  // that is cut off counts as hidden.
  const auto everyTableShows = [&] {
    for (const char* id : {"a", "b", "far"})
      if (!canvas->rect().contains(canvas->glyphs()->screenRectOf(QString::fromLatin1(id)))) return false;
    return true;
  };
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    window.setLayoutDirection(direction);
    // Checked without moving the clock: this call must reach the fit at once, unlike the button's
    // press further down.
    canvas->fit();
    EXPECT_TRUE(everyTableShows()) << direction;
    EXPECT_FALSE(canvas->zoomed());
    EXPECT_FALSE(fit->isVisible());
    // Zooming about the top left corner pushes the far table out of view, which proves that the
    // press below really brings it back.
    canvas->panZoom()->zoomBy(2, QPointF(0, 0));
    EXPECT_FALSE(everyTableShows());
    ASSERT_TRUE(fit->isVisible());
    QTest::mouseClick(fit, Qt::LeftButton);
    clock.advance(Millis{300});
    EXPECT_TRUE(everyTableShows()) << direction;
  }
  // The room grows: a plan left at its fit fits anew.
  window.resize(1200, 900);
  // No layout manages the canvas, so resizing the window alone would leave it at its old size. The
  // last press of the loop left it at its fit, which this step needs.
  canvas->setGeometry(window.rect());
  EXPECT_TRUE(everyTableShows());
  EXPECT_FALSE(canvas->zoomed());
}

TEST_F(FloorCanvasTest, ZoomStaysWithinItsLimitsAndDragsPanWithoutTapping) {
  canvas->setInputs(inputs(true));
  window.show();
  canvas->panZoom()->zoomBy(0.1, QPointF(400, 250));
  // A tenth was asked for, but the zoom stops at half.
  EXPECT_DOUBLE_EQ(canvas->transform().value().m11(), 0.5);
  // Back at the fit, the boxes of the layout are used directly as places on the screen, so the
  // click below lands on the first table.
  canvas->fit();
  const QRect box = canvas->layout().boxes[0].toRect();
  QTest::mouseClick(canvas->glyphs(), Qt::LeftButton, {}, box.center());
  EXPECT_EQ(taps, QStringList{"a"});
  // A drag from the same table pans the plan and taps nothing.
  canvas->panZoom()->zoomBy(2, QPointF(0, 0));
  const QTransform before = canvas->transform().value();
  // After the zoom the layout's box no longer tells where the table is drawn, so the press asks
  // for its place on the screen.
  const QPoint from = canvas->glyphs()->screenRectOf("a").center();
  QTest::mousePress(canvas->glyphs(), Qt::LeftButton, {}, from);
  QTest::mouseMove(canvas->glyphs(), from + QPoint(40, 30));
  // Built by hand so that the event plainly says the left button is held during the move.
  QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(60, 40)), canvas->glyphs()->mapToGlobal(QPointF(from + QPoint(60, 40))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas->glyphs(), &move);
  QTest::mouseRelease(canvas->glyphs(), Qt::LeftButton, {}, from + QPoint(60, 40));
  // Still the single tap from the click above; the release of the drag adds none.
  EXPECT_EQ(taps, QStringList{"a"});
  EXPECT_NE(canvas->transform().value(), before);

  // From empty floor as well.
  const QTransform panned = canvas->transform().value();
  const QPoint empty(780, 20);
  // Guards the case itself: if a table lay under this point, the drag would only repeat the one
  // above.
  ASSERT_FALSE(canvas->glyphs()->glyphAt(empty));
  QTest::mousePress(canvas->glyphs(), Qt::LeftButton, {}, empty);
  QMouseEvent drag(QEvent::MouseMove, QPointF(empty - QPoint(60, 0)), canvas->glyphs()->mapToGlobal(QPointF(empty - QPoint(60, 0))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas->glyphs(), &drag);
  QTest::mouseRelease(canvas->glyphs(), Qt::LeftButton, {}, empty - QPoint(60, 0));
  EXPECT_NE(canvas->transform().value(), panned);
}

TEST_F(FloorCanvasTest, WheelAndPinchZoomAboutThePointer) {
  canvas->setInputs(inputs(true));
  window.show();
  QWidget* content = canvas->glyphs();
  const QPointF at(200, 150);
  // An angle of 120 is one notch of a common wheel, expected to zoom by 1.1.
  QWheelEvent wheel(at, content->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(content, &wheel);
  const QTransform zoomed = canvas->transform().value();
  EXPECT_NEAR(zoomed.m11(), 1.1, 1e-9);
  // At 1.1 the point (200, 150) stays only if the view also shifts by (-20, -15).
  EXPECT_EQ(zoomed.map(at), at);  // the point under the pointer stays put
  // The gesture's value is a change, not a factor: 0.5 multiplies the zoom by 1.5, and 1.1 * 1.5 =
  // 1.65.
  QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
                            content->mapToGlobal(at), 0.5, QPointF());
  QApplication::sendEvent(content, &pinch);
  EXPECT_NEAR(canvas->transform().value().m11(), 1.65, 1e-9);
  EXPECT_TRUE(canvas->zoomed());
}

TEST_F(FloorCanvasTest, PresentationsAndRoles) {
  FloorCanvasInputs in = inputs(false);
  in.moveFromId = TableId(QStringLiteral("a"));
  // Only c is refused. With a as the source of the move, b is left as the target, so all three
  // roles appear at once.
  in.canTap = [](const FloorTableStateView& t) { return t.id() != TableId(QStringLiteral("c")); };
  canvas->setInputs(in);
  EXPECT_EQ(canvas->presentation(), FloorCanvas::Presentation::plain);
  const TableGlyphCanvas* g = canvas->glyphs();
  EXPECT_TRUE(g->painterOf("a")->halo().outline);
  EXPECT_TRUE(g->painterOf("b")->halo().target);
  EXPECT_DOUBLE_EQ(*g->opacityOf("c"), 0.32);  // refused from its first build, without a fade
  // Tiny tables: wider than the room.
  FloorCanvasInputs tiny = inputs(false);
  // At 4.4 this plan is over 4200 wide, so a canvas that isn't interactive scrolls instead of
  // showing it plain.
  tiny.tables = {at("a", 0, 0, 10, 10).view(), at("b", 900, 0, 10, 10).view()};
  canvas->setInputs(tiny);
  EXPECT_EQ(canvas->presentation(), FloorCanvas::Presentation::scroll);
}

TEST_F(FloorCanvasTest, GridIsRecordedOnlyForANewSpacing) {
  canvas->setInputs(inputs(false));
  window.show();
  // The grid is counted as it is painted, so the window must be on screen and its first paints
  // done before the count is taken as a base.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::processEvents();
  const int recorded = canvas->gridRecorded();
  EXPECT_GE(recorded, 1);
  // A repaint at the same size must reuse the recorded grid.
  canvas->glyphs()->update();
  QApplication::processEvents();
  EXPECT_EQ(canvas->gridRecorded(), recorded);
  // The smaller room lowers the scale from about 1.06 to about 0.6, which changes the spacing and
  // calls for exactly one new recording.
  canvas->resize(400, 300);
  QApplication::processEvents();
  EXPECT_EQ(canvas->gridRecorded(), recorded + 1);
}

// Each frame of a ready table's breath repaints the plan's own pixels, in every presentation: not its
// frame, the pan-and-zoom view or the page behind it; and the screen shows what a whole repaint draws.
TEST_F(FloorCanvasTest, AReadyTablesBreathRepaintsThePlanAlone) {
  using test::PaintLog;
  for (const bool interactive : {true, false}) {
    SCOPED_TRACE(interactive ? "pan and zoom" : "shown only");
    FloorCanvasInputs in = inputs(interactive);
    // A ready ticket on table b is what starts its breath.
    in.tickets = {test::TicketSpec{.id = QStringLiteral("tk-b"), .table = QStringLiteral("b"), .ready = true}.view()};
    canvas->setInputs(in);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    ASSERT_TRUE(canvas->glyphs()->pulseRunning("b"));
    // Started only after the first paints are done, or those of the whole window would be counted
    // too.
    PaintLog log;
    for (int frame = 0; frame < 20; ++frame) {
      // Events are handled after each step so that each frame can paint by itself; otherwise
      // several updates could merge into one paint.
      clock.advance(Millis{16});
      QApplication::processEvents();
    }
    // Fifteen of twenty leaves room for frames that change nothing visible.
    EXPECT_GE(log.paints[canvas->glyphs()], 15);
    log.paints.erase(canvas->glyphs());
    // The message reads the first entry of the map, which is sound because it is built only when
    // the check fails and the map holds something.
    EXPECT_TRUE(log.paints.empty()) << log.paints.size() << " other widgets painted, the first a "
                                    << log.paints.begin()->first->metaObject()->className();
    QPaintDevice* screen = window.backingStore()->paintDevice();
    // The cast below holds only for a window drawn into an image, so any other kind of screen
    // stops the test here.
    ASSERT_EQ(screen->devType(), QInternal::Image);
    // The left side is what the partial repaints left on the screen, the right side a fresh
    // drawing of the whole window. Both are brought to one format so that only the pixels are
    // compared.
    EXPECT_EQ(static_cast<QImage*>(screen)->convertToFormat(QImage::Format_ARGB32_Premultiplied),
              window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }
}

}  // namespace
}  // namespace kavro::floor
