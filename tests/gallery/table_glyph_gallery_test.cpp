// The table glyph's gallery: the seven states, round and rectangular, at small and large scales,
// turned, selected and in a move, with each badge, and frames of a ready table's breath; in both
// themes and reading directions, with simcore's words.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include "app_core/app_state_support.h"
#include "core_bridge/uitext.h"
#include "design_system/looks.h"
#include "design_system/theme.h"
#include "feature_floor/floor_canvas.h"
#include "feature_floor/floor_fixtures.h"
#include "feature_floor/table_glyph_canvas.h"
#include "harness/screens.h"
#include "toolkit/fake_clock.h"

namespace kavro::floor {
namespace {

using test::kFloorNow;
using test::TableSpec;
using test::TicketSpec;

// A table and its open ticket, if it has one. The ticket travels with the table, so place never
// looks one up by table id.
struct Sample {
  TableSpec table;
  std::optional<TicketSpec> ticket;
};

// The seven states in the given shape, ids prefixed so the rows differ.
QList<Sample> sevenStates(const char* shape, qreal w, qreal h, const QString& prefix) {
  QList<Sample> out;
  // Ids count from 0 and labels from 1: table(2) with prefix "r" is table r2, labelled T3.
  const auto table = [&](int i, const char* status) {
    TableSpec t;
    t.id = prefix + QString::number(i);
    t.label = QStringLiteral("T%1").arg(i + 1);
    t.shape = QString::fromLatin1(shape);
    t.status = QString::fromLatin1(status);
    t.w = w;
    t.h = h;
    t.seats = 4;
    return t;
  };
  // Names its table by the same prefix and index as the lambda above, so ticket(2) with prefix "r"
  // is tk-r2 on table r2.
  const auto ticket = [&](int i) {
    TicketSpec k;
    k.id = QStringLiteral("tk-") + prefix + QString::number(i);
    k.table = prefix + QString::number(i);
    k.openedAt = QStringLiteral("2026-12-14T11:05:00Z");
    return k;
  };
  // The tests pick samples by position, so this order must hold: 0 free, 1 seated, 2 seated with a
  // queued ticket, 3 ready, 4 dirty, 5 reserved, 6 held.
  out.append({table(0, "free"), std::nullopt});
  TableSpec seated = table(1, "seated");
  seated.seatedAt = QStringLiteral("2026-12-14T11:35:00Z");
  seated.partyName = QStringLiteral("Nasser");
  out.append({seated, std::nullopt});
  TableSpec bill = table(2, "seated");
  bill.covers = 3;
  TicketSpec billTicket = ticket(2);
  billTicket.total = 18450;
  billTicket.queued = true;
  out.append({bill, billTicket});
  // The table's own status is still "seated"; what sets it apart is the ready flag on its ticket.
  TableSpec ready = table(3, "seated");
  ready.covers = 2;
  TicketSpec readyTicket = ticket(3);
  readyTicket.ready = true;
  readyTicket.total = 9200;
  readyTicket.openedAt = QStringLiteral("2026-12-14T10:20:00Z");
  out.append({ready, readyTicket});
  out.append({table(4, "dirty"), std::nullopt});
  TableSpec reserved = table(5, "free").booked("2026-12-14T11:45:00Z");
  reserved.bookingTime = QStringLiteral("2026-12-14T12:15:00Z");
  out.append({reserved, std::nullopt});
  TableSpec held = table(6, "held");
  held.partyName = QStringLiteral("Mona");
  out.append({held, std::nullopt});
  return out;
}

// Runs each test once per look. The locale is set before the words are read from the bridge, so
// they come in the look's language; place then uses those words for every glyph. The samples'
// times are fixed strings, measured against kFloorNow, which is also the fake clock's wall time.
class GlyphGallery : public ::testing::TestWithParam<test::Look> {
 protected:
  GlyphGallery() {
    clock.setWallNow(kFloorNow);
    core.bridge().setLocale(GetParam().rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    theme.setChoice(GetParam().dark ? ThemeChoice::dark : ThemeChoice::light);
    theme.attach(&window);
    window.setLayoutDirection(GetParam().rtl ? Qt::RightToLeft : Qt::LeftToRight);
    canvas = new TableGlyphCanvas(&window);
    // Runs at paint time and asks for the colour then, so it follows the theme the canvas has at
    // that moment.
    canvas->setUnderlay([this](QPainter& p, const QRectF& exposed) { p.fillRect(exposed, KavroColors::of(canvas).canvas); });
    words = TableStatusWords::of(core.bridge());
    seatsWord = readPlural(core.bridge(), QStringLiteral("tables.seats"));
  }

  TableGlyphCanvas::Placed place(const Sample& s, QPointF at, qreal scale) {
    std::optional<TicketView> ticket;
    if (s.ticket) ticket = s.ticket->view();
    TableGlyphCanvas::Placed p{glyphInputsFor(s.table, ticket, scale, seatsWord, words, kFloorNow)};
    // Only the size is scaled, not the position: a 120 by 84 table at 1.4 gets a box of 168 by
    // 117.6 with its corner still at `at`. The box is the unturned one; the rotation goes beside
    // it.
    p.box = QRectF(at, QSizeF(s.table.w * scale, s.table.h * scale));
    p.rotation = s.table.rotation;
    return p;
  }

  QString name(const char* what) const { return QStringLiteral("floor_glyph_%1_%2").arg(QLatin1String(what), QLatin1String(GetParam().name)); }

  // Members are destroyed in reverse order, so the window goes before the theme, core and clock it
  // was built with.
  ScopedFakeClock clock;
  test::SimcoreCore core;
  KavroThemeManager theme;
  QWidget window;
  // Owned by `window`, its parent, which deletes it.
  TableGlyphCanvas* canvas;
  TableStatusWords words;
  PluralText seatsWord;
};

TEST_P(GlyphGallery, StatesScalesAndMoves) {
  window.resize(1160, 760);
  canvas->setGeometry(window.rect());
  QList<TableGlyphCanvas::Placed> placed;
  const QList<Sample> rect = sevenStates("rect", 120, 84, QStringLiteral("r"));
  const QList<Sample> round = sevenStates("circle", 96, 96, QStringLiteral("c"));
  // Columns are 160 apart, so the last rectangle spans 1000 to 1120 of the 1160 wide window. The
  // round tables start 12 further right, half of 120 - 96, which puts both shapes on the same
  // centre line.
  for (int i = 0; i < 7; ++i) {
    placed << place(rect[i], QPointF(40 + i * 160, 50), 1);
    placed << place(round[i], QPointF(52 + i * 160, 200), 1);
  }
  // Small and large, turned, selected and in a move.
  const QList<Sample> small = sevenStates("rect", 120, 84, QStringLiteral("s"));
  for (int i = 0; i < 7; ++i) placed << place(small[i], QPointF(40 + i * 160, 360), 0.6);
  Sample turned = rect[2];
  // The copy needs an id of its own, since r2 is already on the canvas. Its ticket still names r2,
  // which place doesn't read.
  turned.table.id = QStringLiteral("turned");
  turned.table.rotation = 30;
  placed << place(turned, QPointF(40, 470), 1.4);
  Sample selected = round[1];
  selected.table.id = QStringLiteral("selected");
  TableGlyphCanvas::Placed sel = place(selected, QPointF(290, 480), 1.4);
  // Selection and the move role are not part of a Sample, so they are set on the inputs after
  // place has built them.
  sel.inputs.selected = true;
  placed << sel;
  const TableMoveRole roles[] = {TableMoveRole::source, TableMoveRole::target, TableMoveRole::refused};
  for (int i = 0; i < 3; ++i) {
    // The source is the seated table with a ticket, the target the free one and the refused one
    // the dirty one.
    Sample s = rect[i == 0 ? 2 : i == 1 ? 0 : 4];
    s.table.id = QStringLiteral("move%1").arg(i);
    TableGlyphCanvas::Placed m = place(s, QPointF(520 + i * 210, 500), 1.3);
    m.inputs.moveRole = roles[i];
    placed << m;
  }
  canvas->setGlyphs(placed);
  // A fixed step of fake time puts the picture at the same moment after setGlyphs in every run.
  clock.advance(Millis{400});
  test::renderScreen(&window, name("gallery"));
}

TEST_P(GlyphGallery, BreathFrames) {
  window.resize(720, 200);
  canvas->setGeometry(window.rect());
  const QList<Sample> rect = sevenStates("rect", 120, 84, QStringLiteral("p"));
  canvas->setGlyphs({place(rect[3], QPointF(300, 50), 1.2)});
  // Not cleared first: the four shots, each 720 wide, cover it from 0 to 2880.
  QImage strip(QSize(720 * 4, 200), QImage::Format_ARGB32_Premultiplied);
  QPainter p(&strip);
  for (int frame = 0; frame < 4; ++frame) {
    // Each shot comes before the step, so the frames lie at 0, 350, 700 and 1050 ms.
    const QImage shot = window.grab().toImage();
    p.drawImage(QPointF(frame * 720, 0), shot);
    clock.advance(Millis{350});
  }
  // The painter has to let go of the strip before it is encoded.
  p.end();
  ASSERT_TRUE(test::saveScreen(strip, name("breath")));
}

INSTANTIATE_TEST_SUITE_P(Looks, GlyphGallery, ::testing::ValuesIn(test::kLooks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro::floor
