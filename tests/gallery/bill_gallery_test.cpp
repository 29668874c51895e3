// The bill screens for people to look at: the bill page on a tablet on both sides of its two-column
// width and on a phone with its more sheet, a counter bill, voided lines with both pills, the waiting
// and gone pages; the bills tab with both groups, one untitled group, empty and its new-bill sheet;
// the void sheet for a line and a whole ticket; the history sheet in each state. Both themes and
// directions.

#include <gtest/gtest.h>

#include <QTest>

#include "app_core/shell_state.h"
#include "design_system/sheet.h"
#include "feature_floor/bill_scene.h"
#include "feature_floor/bills_screen.h"
#include "feature_floor/table_history_sheet.h"
#include "feature_floor/waiter_void_sheet.h"
#include "harness/screens.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

using test::pick;
using test::ticketLine;
using test::ticketOf;

// A fixed till, with a fixed opening time, so the pictures do not change from day to day.
TillView openTill() {
  return TillView({.tillId = QStringLiteral("till-1"),
                   .tellerName = QStringLiteral("Omar"),
                   .openedAt = QStringLiteral("2026-12-14T08:00:00Z"),
                   .status = QStringLiteral("open"),
                   .open = true});
}

// Five lines over three rounds, with one voided line and one of quantity 2, so a single bill shows
// each of these forms. ar chooses the language of the names.
QList<TicketLineView> someLines(bool ar) {
  // The last two parameters default to a normal line of one piece, so only the exceptions spell
  // them out.
  auto line = [&](const char* id, const char* en, const QString& arabic, qint32 round, qint64 total, bool voided = false,
                  qint32 qty = 1) {
    TicketLineView l = ticketLine(QLatin1String(id), round, total, voided, pick(ar, en, arabic), qty);
    return l;
  };
  return {line("a", "Flat white", QStringLiteral("فلات وايت"), 1, 3200, false, 2),
          line("b", "Croissant", QStringLiteral("كرواسون"), 1, 1200),
          line("c", "Hummus", QStringLiteral("حمص"), 2, 1800, true),
          line("d", "Grilled halloumi", QStringLiteral("حلوم مشوي"), 2, 4200),
          line("e", "Mint tea", QStringLiteral("شاي بالنعناع"), 3, 900)};
}

// Fills the fake core with two tickets: t1 sits at table tb-4, while t2 has no table and so serves
// as the counter bill. Call it before opening the page that is to show them.
void demoFloor(test::BillScene& scene, bool ar) {
  scene.core.floor = FloorLayoutView({}, {test::floorTable(QStringLiteral("tb-4"), QStringLiteral("T4"), 4)});
  // The figures of t1 fit together: 11300 less 1130 is 10170, and the 15% tax contained in that is
  // about 1326.
  scene.core.tickets = {
      ticketOf({.id = QStringLiteral("t1"), .ref = QStringLiteral("A-102"), .tableId = TableId(QStringLiteral("tb-4")),
                .status = QStringLiteral("ready"), .ready = true, .guest = pick(ar, "Lina", QStringLiteral("لينا")),
                .waiter = pick(ar, "Omar", QStringLiteral("عمر")), .covers = 4,
                .bill = test::pricedBill(11300, 1130, 0, 1326, 0.15, true), .queued = true, .lines = someLines(ar)}),
      ticketOf({.id = QStringLiteral("t2"), .ref = QStringLiteral("A-103"),
                .guest = pick(ar, "Counter guest", QStringLiteral("ضيف الكاونتر")),
                .waiter = pick(ar, "Sara", QStringLiteral("سارة")), .total = 2400,
                .lines = {ticketLine(QStringLiteral("x"), 1, 2400, false, pick(ar, "Latte", QStringLiteral("لاتيه")), 2)}}),
  };
}

// Joins piece and look, as in "bill_counter_" followed by the look's name, so each look keeps its
// own picture.
QString named(const char* what, const test::Look& look) {
  return QStringLiteral("bill_%1_%2").arg(QLatin1String(what), QLatin1String(look.name));
}

TEST(BillGallery, TheBillPageOnTabletsAndPhones) {
  for (const test::Look& look : test::kLooks) {
    const bool ar = look.rtl;
    for (const auto& [what, size] : {std::pair("page_wide", QSize(1180, 820)), std::pair("page_narrow", QSize(840, 820)),
                                     std::pair("page_phone", test::kPhone.size)}) {
      // A new scene for each size, so no page or sheet is left over from the one before.
      test::BillScene scene(look, size);
      scene.core.onOwnOpenTill = [] { return std::optional(openTill()); };
      demoFloor(scene, ar);
      // Refreshed after the till and the floor are in place, so the shell state the page reads
      // takes them in.
      scene.container.notifier(shellProvider).refresh();
      BillScreen* page = scene.openBill(QStringLiteral("t1"), true);
      // Lets 1500 ms pass so that the picture shows the page at rest and not on its way in.
      scene.settle(Millis{1500});
      test::renderScreen(&scene.page, named(what, look));
      // what is a plain C string; wrapping it compares the characters, where a bare == would
      // compare pointers.
      if (QLatin1String(what) == QLatin1String("page_phone")) {
        // Launched and not waited for, because the sheet has to be still open when the picture is
        // taken.
        launch(page->more());
        scene.settle(Millis{1500});
        test::renderScreen(&scene.page, named("more_phone", look));
      }
    }
    // Unlike the scenes above, this one has no open till set.
    test::BillScene scene(look, {1180, 820});
    demoFloor(scene, ar);
    scene.openBill(QStringLiteral("t2"), false);
    scene.settle(Millis{1500});
    test::renderScreen(&scene.page, named("counter", look));
    // No ticket has this id, which is what brings up the page for a bill that is gone.
    scene.openBill(QStringLiteral("gone"), false);
    scene.settle(Millis{1500});
    test::renderScreen(&scene.page, named("gone", look));
    test::BillScene waiting(look, {1180, 820});
    // Held before the page opens, so its request stays unanswered and the waiting page can be
    // pictured.
    waiting.core.holding.insert(QStringLiteral("listCategories"));
    waiting.openBill(QStringLiteral("t1"));
    test::renderScreen(&waiting.page, named("waiting", look));
    // The held call is answered and settled before the scene is destroyed, so nothing is left
    // waiting on it.
    waiting.core.release();
    waiting.settle();
  }
}

TEST(BillGallery, TheBillsTab) {
  for (const test::Look& look : test::kLooks) {
    const bool ar = look.rtl;
    // The name signed in decides the groups. Omar is the waiter of t1 but not of t2, so both
    // groups appear; Layla waits on neither, which leaves a single group without a title.
    for (const auto& [what, me] : {std::pair("tab_groups", "Omar"), std::pair("tab_untitled", "Layla")}) {
      test::BillScene scene(look, {1180, 820});
      // In Arabic the name is the same text as t1's waiter in demoFloor, so the match holds in
      // both languages.
      scene.core.session = SessionSnapshot({.userId = QStringLiteral("u-1"),
                                            .displayName = pick(ar, me, QStringLiteral("عمر")),
                                            .role = QStringLiteral("waiter"),
                                            .currency = QStringLiteral("SAR"),
                                            .taxRate = 0.15,
                                            .taxInclusive = true,
                                            .online = true});
      // The session above uses Omar's name in Arabic whoever me is, so for this case it is
      // replaced with Layla in both languages.
      if (QLatin1String(what) == QLatin1String("tab_untitled"))
        scene.core.session = SessionSnapshot({.userId = QStringLiteral("u-1"),
                                              .displayName = QStringLiteral("Layla"),
                                              .role = QStringLiteral("waiter"),
                                              .currency = QStringLiteral("SAR"),
                                              .taxRate = 0.15,
                                              .taxInclusive = true,
                                              .online = true});
      demoFloor(scene, ar);
      scene.push(new BillsScreen);
      scene.settle(Millis{1500});
      test::renderScreen(&scene.page, named(what, look));
    }
    // demoFloor is not called here, so there are no demo tickets and the tab comes up empty.
    test::BillScene scene(look, test::kPhone.size);
    auto* tab = scene.push(new BillsScreen);
    scene.settle(Millis{1500});
    test::renderScreen(&scene.page, named("tab_empty_phone", look));
    launch(tab->newBill());
    scene.settle(Millis{1500});
    test::renderScreen(&scene.page, named("new_bill_phone", look));
  }
}

TEST(BillGallery, TheVoidSheet) {
  for (const test::Look& look : test::kLooks) {
    const bool ar = look.rtl;
    for (const bool line : {true, false}) {
      test::BillScene scene(look, {1180, 820});
      // With a label the sheet is about that one line; with nullopt it is about the whole ticket.
      launch(showWaiterVoidSheet(scene.root, ticketOf({}),
                                 line ? std::optional(pick(ar, "2× Flat white", QStringLiteral("2× فلات وايت"))) : std::nullopt));
      scene.settle(Millis{1500});
      test::renderScreen(&scene.page, named(line ? "void_line" : "void_ticket", look));
      auto* sheet = test::find<WaiterVoidSheet>(&scene.page);
      // Stops the test here if the sheet did not open, as the next line uses the pointer.
      ASSERT_TRUE(sheet);
      // Picks the third reason, so that the second picture shows the sheet with a choice made.
      QTest::mouseClick(sheet->reasonRows()[2], Qt::LeftButton);
      scene.settle(Millis{1500});
      test::renderScreen(&scene.page, named(line ? "void_line_chosen" : "void_ticket_chosen", look));
    }
  }
}

// Builds one visit. minutes is passed in and not worked out from the two fixed times, which are 65
// minutes apart. An unended sitting has no end time at all.
TableSittingView sitting(const QString& id, std::optional<QString> guest, QString reference, qint64 minutes,
                         std::optional<qint64> total, QString status, std::optional<qint32> covers, bool ended) {
  return TableSittingView(
      {.id = id,
       .ticketId = TicketId(id),
       .tableId = TableId(QStringLiteral("tb-4")),
       .startedAt = QStringLiteral("2026-12-14T10:00:00Z"),
       .endedAt = ended ? std::optional(QStringLiteral("2026-12-14T11:05:00Z")) : std::nullopt,
       .minutes = minutes,
       .status = status,
       .guestName = guest,
       .covers = covers,
       .staffName = reference,
       .totalMinor = total});
}

TEST(BillGallery, TheHistorySheet) {
  for (const test::Look& look : test::kLooks) {
    const bool ar = look.rtl;
    // One sitting of each form: still running with no total, closed with a guest, closed without
    // one, and voided with no reference or covers.
    const QList<TableSittingView> sittings{
        sitting(QStringLiteral("s0"), std::nullopt, QStringLiteral("A-110"), 25, std::nullopt, QStringLiteral("open"), 2, false),
        sitting(QStringLiteral("s1"), pick(ar, "Lina", QStringLiteral("لينا")), QStringLiteral("A-102"), 65, 11300,
                QStringLiteral("closed"), 4, true),
        sitting(QStringLiteral("s2"), std::nullopt, QStringLiteral("A-97"), 40, 4200, QStringLiteral("closed"), 2, true),
        sitting(QStringLiteral("s3"), std::nullopt, QString(), 12, std::nullopt, QStringLiteral("voided"), std::nullopt, true)};
    // What the core does in one picture: hold keeps the answer back, error is thrown in its place,
    // and empty leaves out the sittings.
    struct Shape {
      const char* name;
      std::optional<KavroError> error;
      bool empty;
      bool hold;
    };
    // Offline and a 404 are separate shapes, so the sheet's message for each gets its own picture.
    for (const Shape& shape : {Shape{"history_loading", std::nullopt, false, true}, Shape{"history", std::nullopt, false, false},
                               Shape{"history_empty", std::nullopt, true, false},
                               Shape{"history_offline", KavroError::offline({}), false, false},
                               Shape{"history_missing", KavroError::server(404, {}, {}), false, false}}) {
      test::BillScene scene(look, {1180, 820});
      // Captures shape and sittings by reference; both outlive the scene, which ends with each
      // turn of the loop.
      scene.core.onTableHistory = [&](const TableId& id) -> TableHistoryView {
        if (shape.error) throw *shape.error;
        // The totals follow from the sittings: covers 2 + 4 + 2 = 8, takings 11300 + 4200 = 15500
        // over two closed visits, so 7750 on average, and (65 + 40) / 2 = 52.5 minutes, given as
        // 53.
        return TableHistoryView({.tableId = id,
                                 .tableLabel = QStringLiteral("T4"),
                                 .sittings = shape.empty ? QList<TableSittingView>() : sittings,
                                 .covers = 8,
                                 .visitCount = 2,
                                 .takingsMinor = 15500,
                                 .averageBillMinor = 7750,
                                 .averageMinutes = 53,
                                 .turnsHundredths = 250});
      };
      // Set before the sheet opens, or the history would be answered at once and the loading state
      // missed.
      if (shape.hold) scene.core.holding.insert(QStringLiteral("tableHistory"));
      launch(showTableHistory(scene.root, QStringLiteral("T4"), TableId(QStringLiteral("tb-4"))));
      scene.settle(Millis{1500});
      test::renderScreen(&scene.page, named(shape.name, look));
      // Done for every shape, though it matters for the held one: its call finishes while the
      // scene and the captured values still exist.
      scene.core.release();
      scene.settle();
    }
  }
}

}  // namespace
}  // namespace kavro
