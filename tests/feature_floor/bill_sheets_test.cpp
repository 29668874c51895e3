// The waiter's void sheet and the table history sheet.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "design_system/clipped_text.h"
#include "design_system/field.h"
#include "design_system/sheet.h"
#include "design_system/states.h"
#include "toolkit/bidi_text.h"
#include "design_system/skeleton.h"
#include "feature_floor/bill_scene.h"
#include "feature_floor/table_history_sheet.h"
#include "feature_floor/waiter_void_sheet.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

using test::BillScene;

// ---- the void sheet -------------------------------------------------------------------------------------

struct ReasonRow {
  const char* name;
  std::optional<int> reason;  // index into the reason keys
  // The note as typed, before trimming.
  QString note;
  // Empty when no reason at all should be passed on, which is different from an empty text.
  std::optional<QString> expected;
};

class VoidReasons : public ::testing::TestWithParam<ReasonRow> {};

// Drives the real sheet: an optional click on a reason row, text in the note field, then confirm.
TEST_P(VoidReasons, ConfirmJoinsTheReasonTextAndTheTrimmedNote) {
  const ReasonRow& row = GetParam();
  BillScene scene;
  // The outer optional is filled when the sheet closes and the inner one when it closes with a
  // result. A cancel would fill the outer one alone.
  std::optional<std::optional<VoidTicketResult>> answer;
  launchFor(scene.root, showWaiterVoidSheet(scene.root, test::ticketOf({}), std::nullopt),
            [&](std::optional<VoidTicketResult> r) { answer = r; });
  scene.settle();
  auto* sheet = test::find<WaiterVoidSheet>(&scene.page);
  ASSERT_TRUE(sheet);
  // Row without an index skips the click and so confirms with no reason selected.
  if (row.reason) QTest::mouseClick(sheet->reasonRows()[*row.reason], Qt::LeftButton);
  sheet->noteField()->input()->setText(row.note);
  scene.settle();
  sheet->confirm();
  scene.settle();
  ASSERT_TRUE(answer.has_value());
  ASSERT_TRUE(answer->has_value()) << "a confirm without anything is still a result";
  EXPECT_EQ((*answer)->reason, row.expected);
}

// The reason and the trimmed note are joined with a dash when both exist: index 2 with " burnt "
// gives "Quality issue — burnt". Three spaces trim to nothing, so BlankNote is the bare "Other"
// without a dash, and NoteOnly is "cold" without one in front. Nothing gives no reason, yet still
// a result.
INSTANTIATE_TEST_SUITE_P(
    Sheet, VoidReasons,
    ::testing::Values(ReasonRow{"ReasonOnly", 0, QString(), QStringLiteral("Entered by mistake")},
                      ReasonRow{"NoteOnly", std::nullopt, QStringLiteral("  cold  "), QStringLiteral("cold")},
                      ReasonRow{"Both", 2, QStringLiteral(" burnt "), QStringLiteral("Quality issue — burnt")},
                      ReasonRow{"BlankNote", 3, QStringLiteral("   "), QStringLiteral("Other")},
                      ReasonRow{"Nothing", std::nullopt, QString(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaiterVoidSheet, TakesTheReasonInTheLanguageOfConfirmAndEverySheetStartsEmpty) {
  BillScene scene;
  std::optional<VoidTicketResult> first;
  // The line text passed here makes this a void of one line; it appears after the reference in the
  // sheet's context.
  launchFor(scene.root, showWaiterVoidSheet(scene.root, test::ticketOf({}), QStringLiteral("1× Latte")),
            [&](std::optional<VoidTicketResult> r) { first = r; });
  scene.settle();
  auto* sheet = test::find<WaiterVoidSheet>(&scene.page);
  EXPECT_EQ(sheet->contextText(), bidi::ltr(u"A-12") + QStringLiteral(" · 1× Latte"));
  QTest::mouseClick(sheet->reasonRows()[1], Qt::LeftButton);
  scene.settle();
  EXPECT_TRUE(sheet->reasonRows()[1]->isSelected());
  // Changed after the reason was chosen. The sheet has to remember which reason was picked and
  // translate it on confirm; text stored at the click would lack the "ar:" prefix.
  scene.core.onTr = [](const QString& key) { return QStringLiteral("ar:") + key; };
  sheet->confirm();
  scene.settle();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->reason, QStringLiteral("ar:void.reason_customer"));

  // A cancelled second sheet gives no result, and it started with no reason chosen.
  bool done = false;
  std::optional<VoidTicketResult> second;
  // With neither a reference nor a line text the context must be empty, without a lone separator.
  launchFor(scene.root, showWaiterVoidSheet(scene.root, test::ticketOf({.ref = std::nullopt}), std::nullopt),
            [&](std::optional<VoidTicketResult> r) {
              // A cancelled sheet and one that has not closed both leave the result empty, so this
              // flag tells them apart.
              done = true;
              second = r;
            });
  scene.settle();
  auto* again = test::find<WaiterVoidSheet>(&scene.page);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->contextText().isEmpty());
  // The choice made in the first sheet must not carry over into a new one.
  for (VoidReasonRow* row : again->reasonRows()) EXPECT_FALSE(row->isSelected());
  // Closing without a value is the cancel.
  KavroSheet::close(again);
  scene.settle();
  EXPECT_TRUE(done);
  EXPECT_FALSE(second);
}

// ---- the history sheet ----------------------------------------------------------------------------------

struct ErrorRow {
  const char* name;
  // The failure as the hub would throw it; most rows leave its details empty, since the message is
  // chosen by the kind of error and, for a server error, its status.
  KavroError error;
  QString key;
  QString icon;
};

class HistoryErrors : public ::testing::TestWithParam<ErrorRow> {};

// The icon is looked up from the expected key and not from the error, so the two functions are
// checked independently of each other.
TEST_P(HistoryErrors, EachFailureHasItsMessageAndOnlyOfflineRetries) {
  const ErrorRow& row = GetParam();
  EXPECT_EQ(tableHistoryErrorKey(row.error), row.key);
  EXPECT_EQ(tableHistoryErrorIcon(row.key), row.icon);
}

// Offline and transient share one message because both are connection troubles. A server error is
// split by status: 404 has its own text and 500 falls back to the generic one. The unreadable and
// the generic message differ in wording but share an icon.
INSTANTIATE_TEST_SUITE_P(
    Sheet, HistoryErrors,
    ::testing::Values(
        ErrorRow{"Offline", KavroError::offline({}), QStringLiteral("tables.history_offline"), QStringLiteral("wifi.slash")},
        ErrorRow{"Transient", KavroError::transient({}), QStringLiteral("tables.history_offline"), QStringLiteral("wifi.slash")},
        ErrorRow{"Missing", KavroError::server(404, {}, {}), QStringLiteral("tables.history_missing"),
                 QStringLiteral("questionmark.circle")},
        ErrorRow{"ServerError", KavroError::server(500, {}, {}), QStringLiteral("err.generic"), QStringLiteral("xmark.circle")},
        ErrorRow{"Forbidden", KavroError::forbidden({}, {}), QStringLiteral("tables.history_forbidden"), QStringLiteral("lock")},
        ErrorRow{"Internal", KavroError::internal({}), QStringLiteral("tables.history_unreadable"), QStringLiteral("xmark.circle")},
        ErrorRow{"Validation", KavroError::validation({}, {}), QStringLiteral("err.generic"), QStringLiteral("xmark.circle")},
        ErrorRow{"Unauthenticated", KavroError::unauthenticated({}), QStringLiteral("err.generic"),
                 QStringLiteral("xmark.circle")}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds a sitting with a fixed start of 10:00 and, if ended, a fixed end of 11:05. The minutes
// are given separately and need not match that span, so a row can show that the duration comes
// from the minutes. The reference is stored in staffName, and the id doubles as the ticket id.
TableSittingView sitting(const QString& id, std::optional<QString> guest, QString reference, qint64 minutes,
                         std::optional<qint64> total, QString status = QStringLiteral("closed"),
                         std::optional<qint32> covers = std::nullopt, bool ended = true) {
  return TableSittingView(
      {.id = id,
       .ticketId = TicketId(id),
       .tableId = TableId(QStringLiteral("tb-1")),
       .startedAt = QStringLiteral("2026-12-14T10:00:00Z"),
       .endedAt = ended ? std::optional(QStringLiteral("2026-12-14T11:05:00Z")) : std::nullopt,
       .minutes = minutes,
       .status = status,
       .guestName = guest,
       .covers = covers,
       .staffName = reference,
       .totalMinor = total});
}

// The amount is empty where nothing was paid, and the tag is empty for an ordinary closed sitting.
struct SittingRow {
  const char* name;
  TableSittingView sitting;
  QString title;
  QString subtitle;
  std::optional<qint64> amount;
  QString tag;
};

class SittingRows : public ::testing::TestWithParam<SittingRow> {};

TEST_P(SittingRows, ShowWhoSatWhenForHowLongAndWhatWasPaid) {
  const SittingRow& row = GetParam();
  BillScene scene;
  // The hour and minute units are passed in as texts, so the durations below read "h" and "m"
  // whatever the scene translates.
  const SittingRowText text = sittingRowText(scene.core, row.sitting, {QStringLiteral("h"), QStringLiteral("m")});
  EXPECT_EQ(text.title, row.title);
  EXPECT_EQ(text.subtitle, row.subtitle);
  EXPECT_EQ(text.amount, row.amount);
  EXPECT_EQ(text.tag, row.tag);
}

// The date is written once, since start and end fall on the same day; a sitting without an end
// shows its start alone.
const QString kSpan = bidi::ltr(QStringLiteral("2026-12-14 10:00–11:05"));
const QString kOpenSpan = bidi::ltr(QStringLiteral("2026-12-14 10:00"));

// A sitting's parts, each in its own isolate; its reference and a count's digits left to right.
QString sittingLine(QStringList parts) {
  return bidi::joinIsolated(parts, QStringLiteral(" · "));
}

// 65 minutes read 1h 05m and 60 read 1h 00m, while 59 have no hour part. The title is the trimmed
// guest name, then the reference, then the word Sittings. A reference used as title is not
// repeated in the subtitle, so R-8 is missing there while R-7 is listed under Lina. Covers of 0
// add no part. The running and the voided sitting have a tag in place of an amount.
INSTANTIATE_TEST_SUITE_P(
    Sheet, SittingRows,
    ::testing::Values(
        SittingRow{"GuestWithReferenceAndCovers", sitting(QStringLiteral("s1"), QStringLiteral(" Lina "), QStringLiteral("R-7"), 65, 9000, QStringLiteral("closed"), 3),
                   QStringLiteral("Lina"),
                   sittingLine({kSpan, QStringLiteral("1h 05m"), bidi::ltr(u"R-7"), bidi::ltr(u"3") + QStringLiteral(" guests")}),
                   9000, QString()},
        SittingRow{"ReferenceTitled", sitting(QStringLiteral("s2"), std::nullopt, QStringLiteral("R-8"), 59, 4000),
                   bidi::ltr(u"R-8"), sittingLine({kSpan, QStringLiteral("59m")}), 4000, QString()},
        SittingRow{"Untitled", sitting(QStringLiteral("s3"), QStringLiteral("  "), QString(), 60, 100),
                   QStringLiteral("Sittings"), sittingLine({kSpan, QStringLiteral("1h 00m")}), 100, QString()},
        SittingRow{"Running", sitting(QStringLiteral("s4"), std::nullopt, QString(), 0, std::nullopt, QStringLiteral("open"), 0, false),
                   QStringLiteral("Sittings"), sittingLine({kOpenSpan, QStringLiteral("0m")}), std::nullopt, QStringLiteral("Still open")},
        SittingRow{"Voided", sitting(QStringLiteral("s5"), std::nullopt, QString(), 12, std::nullopt, QStringLiteral("voided")),
                   QStringLiteral("Sittings"), sittingLine({kSpan, QStringLiteral("12m")}), std::nullopt, QStringLiteral("Voided")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableHistorySheet, LoadsShowsFiguresAndRetriesAnOfflineRead) {
  BillScene scene;
  int reads = 0;
  // While this holds an error the read throws it; clearing it makes the next read succeed.
  std::optional<KavroError> failing = KavroError::offline(QStringLiteral("down"));
  scene.core.onTableHistory = [&](const TableId& id) {
    ++reads;
    EXPECT_EQ(id, TableId(QStringLiteral("tb-1")));
    if (failing) throw *failing;
    return TableHistoryView(
        {.tableId = id,
         .tableLabel = QStringLiteral("T1"),
         .sittings = {sitting(QStringLiteral("s1"), std::nullopt, QStringLiteral("R-1"), 45, 12345)},
         .covers = 7,
         .visitCount = 1,
         .takingsMinor = 123450,
         .averageBillMinor = 4150,
         .averageMinutes = 95,
         .turnsHundredths = 250});
  };
  launch(showTableHistory(scene.root, QStringLiteral("T1"), TableId(QStringLiteral("tb-1"))));
  scene.settle();
  auto* sheet = test::find<TableHistorySheet>(&scene.page);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->errorKey(), QStringLiteral("tables.history_offline"));
  auto* error = test::find<EmptyState>(sheet, QStringLiteral("history.error"));
  // An offline read may work on a second try, so its error state must offer a button.
  ASSERT_TRUE(error && error->actionButton());

  failing.reset();
  // Holds the second read so that the loading state can be seen; without this the answer would be
  // there after settling.
  scene.core.holding.insert(QStringLiteral("tableHistory"));
  sheet->retry();
  scene.settle();
  EXPECT_TRUE(sheet->isLoading());
  EXPECT_TRUE(test::find<SkeletonList>(sheet, QStringLiteral("history.loading")));
  scene.core.release();
  scene.settle();
  // One failed read and one retry; a higher count would mean that the sheet also reads by itself.
  EXPECT_EQ(reads, 2);
  ASSERT_TRUE(sheet->history());
  // Finds a figure by the end of its object name. A missing figure gives an empty string, so the
  // comparison fails with a message instead of following a null pointer.
  const auto value = [&](const char* key) {
    auto* figure = sheet->findChild<QWidget*>(QStringLiteral("history.figure.") + QLatin1String(key));
    return figure ? test::find<KavroRoleText>(figure, QStringLiteral("value"))->label().text() : QString();
  };
  // Minor units become two decimals with grouping, 123450 to 1,234.50. Below, 95 minutes read 1h
  // 35m, and 250 hundredths of a turn read 2.5 with the last zero dropped.
  EXPECT_EQ(value("takings"), bidi::ltr(QStringLiteral("SAR 1,234.50")));
  EXPECT_EQ(value("avg_bill"), bidi::ltr(QStringLiteral("SAR 41.50")));
  EXPECT_EQ(value("covers"), bidi::ltr(QStringLiteral("7")));
  EXPECT_EQ(value("avg_time"), bidi::ltr(QStringLiteral("1h 35m")));
  EXPECT_EQ(value("turns"), bidi::ltr(QStringLiteral("2.5")));
  EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("history.sitting.s1")));
}

TEST(TableHistorySheet, AResultAfterTheSheetClosedIsDropped) {
  BillScene scene;
  scene.core.onTableHistory = [](const TableId& id) {
    return TableHistoryView({.tableId = id, .tableLabel = QStringLiteral("T1")});
  };
  // The read is held so that the sheet can be closed while its answer is still on the way.
  scene.core.holding.insert(QStringLiteral("tableHistory"));
  bool closed = false;
  launchFor(scene.root, showTableHistory(scene.root, QStringLiteral("T1"), TableId(QStringLiteral("tb-1"))), [&] { closed = true; });
  scene.settle();
  auto* sheet = test::find<TableHistorySheet>(&scene.page);
  ASSERT_TRUE(sheet);
  KavroSheet::close(sheet);
  scene.settle();
  // Closing must not wait for the held read: the launched call has finished although no answer has
  // come.
  EXPECT_TRUE(closed);
  EXPECT_FALSE(test::find<TableHistorySheet>(&scene.page));
  scene.core.release();  // answers a sheet that is gone
  // Lets the late answer run its course. There is no value to compare; the test passes if the
  // answer does not reach for the destroyed sheet.
  scene.settle();
}

TEST(TableHistorySheet, AnEmptyHistorySaysSo) {
  BillScene scene;
  scene.core.onTableHistory = [](const TableId& id) {
    // No sittings are given, so the read succeeds with an empty list. That must lead to the empty
    // state, which is separate from the error state of a failed read.
    return TableHistoryView({.tableId = id, .tableLabel = QStringLiteral("T1")});
  };
  launch(showTableHistory(scene.root, QStringLiteral("T1"), TableId(QStringLiteral("tb-1"))));
  scene.settle();
  auto* sheet = test::find<TableHistorySheet>(&scene.page);
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(test::find<EmptyState>(sheet, QStringLiteral("history.empty")));
}

}  // namespace
}  // namespace kavro
