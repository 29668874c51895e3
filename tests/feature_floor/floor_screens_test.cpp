// The floor's plan and list against simcore's demo floor, with tables seated, billed, ready, to clear
// and reserved: each section fitted, zoomed with the fit-room button, during a move, in a narrow room
// that scrolls sideways, and the list with every group; both themes and directions, phone and tablet.
#include <gtest/gtest.h>

#include <QApplication>

#include "design_system/looks.h"
#include "design_system/theme.h"
#include "feature_floor/floor_canvas.h"
#include "feature_floor/floor_list_view.h"
#include "feature_floor/table_inspector.h"
#include "harness/screens.h"
#include "simcore/sim_clock.h"
#include "simcore/simcore_fixture.h"
#include "toolkit/fake_clock.h"
#include "toolkit/pan_zoom.h"
#include <SQLiteCpp/SQLiteCpp.h>

#include "simcore/store.h"
#include "core_bridge/uitext.h"
#include "records/floor_rules.h"

namespace kavro::floor {
namespace {

// 19:15 at the branch (UTC+3): the 19:30 booking's hold has begun.
const QDateTime kAt(QDate(2026, 12, 14), QTime(16, 15), Qt::UTC);

// Both screen tests draw from one prepared floor. SetUp drives the core through seating, ordering
// and marking, then copies the result into layout and tickets; inputsFor and the list tests read
// those copies, so a later change in the core reaches no picture until they are read again. The
// geometry test at the end reads a layout of its own. Widgets are built per picture and die with
// their window.
class FloorScreens : public test::SimcoreTellerFixture {
 protected:
  // The steps keep an order: clocks first, then the base fixture, then the changes to the tables,
  // and the two reads last. A change placed after the reads would be in the core but not in the
  // pictures.
  void SetUp() override {
    simcore::SimClock::useManual(kAt);
    SimcoreTellerFixture::SetUp();
    // The toolkit's clock gets the same instant as simcore's. Rows and glyph states are worked out
    // from clock.wallNow(), so two different times would judge the bookings by another hour than
    // the core's.
    clock.setWallNow(WallTime(std::chrono::milliseconds(kAt.toMSecsSinceEpoch())));
    settled(core->seatTable(TableId(QStringLiteral("tb-2")), 3));
    fire(TableId(QStringLiteral("tb-3")), 2);
    // The kitchen's bump does not reach a table's lines in simcore: the food is marked ready here.
    const TicketId ready = fire(TableId(QStringLiteral("tb-5")), 4);
    // This writes past the core straight into its store, and by ticket id, so both croissants of
    // tb-5's order become ready together. It has to run before listOpenTickets below, which is
    // where the pictures get their tickets.
    SQLite::Statement done(site->store().db(), "UPDATE ticket_lines SET ready = 1 WHERE ticket_id = ?");
    done.bind(1, ready.wire().toStdString());
    done.exec();
    settled(core->mirrorTableStatus(TableId(QStringLiteral("tb-6")), QStringLiteral("dirty")));
    fire(TableId(QStringLiteral("tb-8")), 2);
    layout = settled(core->floorLayout());
    tickets = settled(core->listOpenTickets());
  }

  // Puts two croissants in the table's own cart and fires that cart as a ticket for the given
  // number of covers. The ticket's id is returned because the tb-5 step needs it to find the lines
  // it marks ready; the other callers drop it.
  TicketId fire(const TableId& table, qint32 covers) {
    settled(core->cartAdd(CartPlace(table).cart(), QStringLiteral("it-croissant"), QString(), 2));
    return settled(core->fireTicket(table, std::nullopt, std::nullopt, covers, std::nullopt, std::nullopt)).ticketId();
  }

  // Matches by sectionKeyOf and not by the raw section id, so that kNoSection can be asked for
  // like a section and gives the tables that fall outside the listed ones.
  QList<FloorTableStateView> tablesOf(const QString& section) const {
    QList<FloorTableStateView> out;
    for (const FloorTableStateView& t : layout.tables())
      if (sectionKeyOf(t, layout.sections()) == section) out << t;
    return out;
  }
  // Gives nothing for a key that no listed section carries. The plan's section input is then left
  // empty, while its tables still come from tablesOf.
  std::optional<FloorSectionInfo> sectionOf(const QString& id) const {
    for (const FloorSectionInfo& s : layout.sections())
      if (s.id() == id) return s;
    return std::nullopt;
  }

  // The theme is declared before the window and so is destroyed after it: the window and the
  // widgets parented to it are gone before the theme they were attached to. Callers create widgets
  // with new and leave the deletion to the window.
  struct Page {
    KavroThemeManager theme;
    QWidget window;
    Page(const test::Look& look, QSize size) {
      theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
      theme.attach(&window);
      window.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
      window.setAutoFillBackground(true);
      window.resize(size);
    }
  };

  // The words and labels are read from the core when this runs, so the locale must be set before
  // it is called. The tap handler does nothing, since these tests look at pictures and send no
  // clicks.
  FloorCanvasInputs inputsFor(const QString& section, bool interactive) {
    FloorCanvasInputs in;
    in.section = sectionOf(section);
    in.tables = tablesOf(section);
    in.tickets = tickets;
    in.seatsWord = readPlural(*core, QStringLiteral("tables.seats"));
    in.words = TableStatusWords::of(*core);
    in.interactive = interactive;
    in.fitLabel = trKey(*core, QStringLiteral("floor.fit_room"));
    in.onTap = [](const FloorTableStateView&) {};
    return in;
  }

  // Two hooks surround the handover of the inputs. setUp may still change them before the canvas
  // sees them, as the move picture does; after works on a canvas that already has its tables, as
  // the zoom needs.
  void shoot(const test::Look& look, const char* device, QSize size, const char* what,
             const std::function<void(FloorCanvas&, FloorCanvasInputs&)>& setUp, const QString& section, bool interactive,
             const std::function<void(FloorCanvas&)>& after = {}) {
    Page page(look, size);
    auto* canvas = new FloorCanvas(&page.window);
    // A margin of 16 is left on each side, so a 1180 by 820 window holds a canvas of 1148 by 788.
    canvas->setGeometry(QRect(QPoint(16, 16), size - QSize(32, 32)));
    FloorCanvasInputs in = inputsFor(section, interactive);
    setUp(*canvas, in);
    canvas->setInputs(in);
    if (after) after(*canvas);
    // Time stands still unless it is advanced, so 400 ms are let pass before the picture for
    // whatever the new inputs or the zoom have set moving.
    clock.advance(Millis{400});
    test::renderScreen(&page.window, QStringLiteral("floor_plan_%1_%2_%3").arg(QLatin1String(what), QLatin1String(device),
                                                                                 QLatin1String(look.name)));
  }

  ScopedFakeClock clock;
  FloorLayoutView layout{{}, {}};
  QList<TicketView> tickets;
};

TEST_F(FloorScreens, PlanAndList) {
  for (const test::Look& look : test::kLooks) {
    // The locale is changed before the first picture of the look because shoot reads its texts
    // from the core each time.
    core->setLocale(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    const auto none = [](FloorCanvas&, FloorCanvasInputs&) {};
    shoot(look, "tablet", {1180, 820}, "hall", none, QStringLiteral("sec-hall"), true);
    shoot(look, "tablet", {1180, 820}, "terrace", none, QStringLiteral("sec-terrace"), true);
    shoot(look, "tablet", {1180, 820}, "no_section", none, kNoSection, true);
    // The zoom is asked for once the inputs are in, about the point (300, 250). The check on
    // zoomed() keeps the picture honest: without it a zoom that had no effect would still render
    // and pass.
    shoot(look, "tablet", {1180, 820}, "zoomed", none, QStringLiteral("sec-hall"), true, [](FloorCanvas& c) {
      c.panZoom()->zoomBy(1.6, QPointF(300, 250));
      EXPECT_TRUE(c.zoomed());
    });
    shoot(look, "tablet", {1180, 820}, "move",
          [](FloorCanvas&, FloorCanvasInputs& in) {
            in.moveFromId = TableId(QStringLiteral("tb-3"));
            // A party may go back to its own table or on to a free one; a table with another
            // status is refused here. The source needs its own clause because tb-3 has an order
            // and would not pass as free.
            in.canTap = [](const FloorTableStateView& t) {
              return t.id() == TableId(QStringLiteral("tb-3")) || t.status() == QLatin1String("free");
            };
          },
          QStringLiteral("sec-hall"), true);
    shoot(look, "phone", {390, 844}, "hall", none, QStringLiteral("sec-hall"), true);
    // The one plan drawn with interactive set to false. Its window is as wide as the phone's but
    // only 500 high, which leaves the canvas 358 by 468.
    shoot(look, "phone", {390, 500}, "narrow", none, QStringLiteral("sec-hall"), false);

    struct Device {
      const char* name;
      QSize size;
    };
    const Device devices[] = {{"phone", {390, 844}}, {"tablet", {1180, 820}}};
    for (const auto& device : devices) {
      Page page(look, device.size);
      auto* list = new FloorListView(&page.window);
      list->setGeometry(QRect(QPoint(16, 16), device.size - QSize(32, 32)));
      FloorListInputs in;
      in.now = clock.wallNow();
      in.rows = buildFloorRows(in.now, layout.tables(), tickets);
      in.currency = QStringLiteral("SAR");
      in.locale = look.rtl ? QStringLiteral("ar") : QStringLiteral("en");
      in.words = FloorListWords::of(*core);
      in.canCharge = true;
      in.selectedId = TableId(QStringLiteral("tb-2"));
      list->setInputs(in);
      // Guards what the picture covers. If a change to the demo floor left a group without rows,
      // the list would still draw, and this count is what would tell.
      EXPECT_EQ(groupFloorRows(in.rows).size(), 5);
      test::renderScreen(&page.window, QStringLiteral("floor_list_%1_%2").arg(QLatin1String(device.name), QLatin1String(look.name)));
    }
  }
}


// The inspector of a table in every state the demo floor has, in a wide and a narrow panel, and the
// worklist with its rows and empty.
TEST_F(FloorScreens, InspectorAndWorklist) {
  const WallTime now = clock.wallNow();
  // Keyed by the number of the glyph state, with the first table found in that state as its
  // example. The contains check matters, because QMap::insert would replace the earlier table with
  // a later one.
  QMap<int, FloorTableStateView> byState;
  for (const FloorTableStateView& t : layout.tables()) {
    const TableGlyphState state = tableGlyphState(t, liveTicketOf(t.id(), tickets), now);
    if (!byState.contains(int(state))) byState.insert(int(state), t);
  }
  EXPECT_GE(byState.size(), 5);
  // Indexed by the state's number, so the order must follow TableGlyphState. Seven names serve the
  // numbers 0 to 6; a new or moved state needs its name put in the same place, or pictures get the
  // wrong file name.
  const char* names[] = {"free", "seated", "bill", "ready", "needs_clearing", "reserved", "held"};
  for (const test::Look& look : test::kLooks) {
    core->setLocale(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    const FloorTr tr = [this](const QString& key) { return trKey(*core, key); };
    for (auto it = byState.begin(); it != byState.end(); ++it) {
      // The name of the picture is taken from the width: 440 is over 400 and is saved as wide, 340
      // as narrow. A new width on the same side of 400 would reuse the other's name.
      for (const int width : {440, 340}) {
        Page page(look, {width, 900});
        auto* detail = new FloorTableDetail(&page.window);
        detail->setGeometry(page.window.rect());
        FloorTableDetailInputs in{it.value()};
        in.ticket = liveTicketOf(it.value().id(), tickets);
        in.now = now;
        in.currency = QStringLiteral("SAR");
        in.locale = look.rtl ? QStringLiteral("ar") : QStringLiteral("en");
        in.tr = tr;
        in.canCharge = true;
        in.sectionName = QStringLiteral("Hall");
        in.hasArrivals = true;
        in.formatTime = [this](const QString& stamp) { return core->formatTime(stamp, TimeStyle::time); };
        in.onClose = [] {};
        detail->setInputs(in);
        test::renderScreen(&page.window, QStringLiteral("floor_inspector_%1_%2_%3")
                                             .arg(QLatin1String(names[it.key()]), width > 400 ? QStringLiteral("wide")
                                                                                              : QStringLiteral("narrow"),
                                                  QLatin1String(look.name)));
      }
    }
    for (const bool empty : {false, true}) {
      Page page(look, {420, 820});
      auto* list = new FloorWorklist(&page.window);
      list->setGeometry(page.window.rect());
      FloorWorklistInputs in;
      in.now = now;
      // The worklist gets the same rows as the floor list, narrowed by needsAttention; the empty
      // picture skips that and hands over no rows, so it does not depend on the demo floor.
      in.rows = empty ? QList<FloorRow>{} : needsAttention(buildFloorRows(now, layout.tables(), tickets), now);
      in.currency = QStringLiteral("SAR");
      in.locale = look.rtl ? QStringLiteral("ar") : QStringLiteral("en");
      in.tr = tr;
      in.canCharge = true;
      list->setInputs(in);
      test::renderScreen(&page.window, QStringLiteral("floor_worklist_%1_%2").arg(empty ? QStringLiteral("empty") : QStringLiteral("rows"),
                                                                                   QLatin1String(look.name)));
    }
  }
}

// ---- the demo floor's geometry ------------------------------------------------------------------------

// What a table covers on the plan as drawn: its body and each chair, turned with the table about its
// centre, each grown by half the room kept between two tables.
QList<QPolygonF> footprintOf(const PlacedTable& p, double room) {
  const FloorTableStateView& t = p.table;
  QTransform table;
  // QTransform applies the last call first: a point is moved so that the centre is the origin,
  // turned, then moved to the table's place. For a 100 by 60 table at (40, 40) the corner (0, 0)
  // becomes (-50, -30), is turned, and is then moved by (90, 70); without a turn it ends at (40,
  // 40).
  table.translate(p.x + t.width() / 2, p.y + t.height() / 2);
  table.rotate(t.rotation());
  table.translate(-t.width() / 2, -t.height() / 2);
  // Half on each of the two shapes adds up to the whole room. With a room of 4 each grows by 2, so
  // two straight edges 5 apart stay clear by 1, while edges 3 apart overlap by 1 and fail.
  const double half = room / 2;
  QList<QPolygonF> out{table.map(QPolygonF(QRectF(0, 0, t.width(), t.height()).adjusted(-half, -half, half, half)))};
  const SeatMetrics m = seatMetrics(t.width(), t.height());
  for (const SeatSlot& slot : seatSlots(t.shape(), t.seats(), t.width(), t.height())) {
    QTransform chair;
    chair.translate(slot.x, slot.y);
    chair.rotate(slot.angle);
    // The chair's box is laid around its own origin, so the rotation turns it on the spot before
    // the translation carries it to its slot.
    const QRectF box = QRectF(-m.length / 2, -m.depth / 2, m.length, m.depth).adjusted(-half, -half, half, half);
    // The left factor is applied first: the chair goes into the table's own frame, then follows
    // the table's turn and place. The other order would turn the chairs about the wrong point on a
    // rotated table.
    out << (chair * table).map(QPolygonF(box));
  }
  return out;
}

// Every section of the demo floor as the plan places it (tables left at the origin spread into rows):
// no chair of one table touches another table or its chairs.
TEST_F(FloorScreens, NoTwoTablesOfTheDemoFloorTouch) {
  constexpr double kRoom = 4;  // a chair's own gap to its table
  const FloorLayoutView floorLayout = settled(core->floorLayout());
  // Starts with the group that has no section id. Sections are compared by raw id here, so a table
  // naming a section that is not listed would fall in no group, and the count at the end would
  // show it.
  QList<std::optional<QString>> sections{std::nullopt};
  for (const FloorSectionInfo& s : floorLayout.sections()) sections << s.id();
  int tables = 0;
  for (const std::optional<QString>& section : sections) {
    QList<FloorTableStateView> in;
    for (const FloorTableStateView& t : floorLayout.tables())
      if (t.sectionId() == section) in << t;
    // Stays empty for the group without a section, since no section's id equals an empty optional.
    std::optional<QSizeF> size;
    for (const FloorSectionInfo& s : floorLayout.sections())
      if (s.id() == section) size = QSizeF(s.width(), s.height());
    const QList<PlacedTable> placed = layoutFloor(in, size, 1000, std::nullopt).placed;
    tables += int(placed.size());
    // Starting at i + 1 compares each pair once and never a table with itself. That matters
    // because a table's chairs stand close to its own body and would count as touching.
    for (qsizetype i = 0; i < placed.size(); ++i)
      for (qsizetype j = i + 1; j < placed.size(); ++j)
        for (const QPolygonF& a : footprintOf(placed[i], kRoom))
          for (const QPolygonF& b : footprintOf(placed[j], kRoom))
            EXPECT_FALSE(a.intersects(b)) << placed[i].table.label().toStdString() << " touches "
                                          << placed[j].table.label().toStdString();
  }
  // A table lost by the grouping or the layout would never be compared, and the test would pass
  // for the wrong reason; the total rules that out.
  EXPECT_EQ(tables, floorLayout.tables().size());
}

}  // namespace
}  // namespace kavro::floor
