// The queue screen, its bills segment and the kitchen board against a recording fake core that speaks
// simcore's texts: grid columns and rows, banners, discard after confirmation, sweeps only on bumping
// taps, ages moving on the fake clock without a core call, cards kept across a reload, a rush built
// only where it is in view; bill titles, statuses, tones and hold hints, the split and the single
// running action; the segment fallback, the counts, the ticks and what a pull rereads; and the screens
// rendered for a person to look at.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

#include "app_core/kitchen_routing.h"
#include "app_core/realtime_signals.h"
#include "app_core/ticks.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/data_table.h"
#include "design_system/segmented.h"
#include "feature_queue/bills_segment.h"
#include "feature_queue/kds_board.h"
#include "feature_queue/kds_state.h"
#include "feature_queue/queue_pieces.h"
#include "feature_queue/queue_scene.h"
#include "feature_queue/queue_screen.h"
#include "harness/screens.h"
#include "harness/shown.h"

namespace kavro {
namespace {

using test::kdsTicketOf;
using test::lineOf;

// Unlike `kdsTicketOf` this lets a test choose the status, source and table, and the creation time
// has no default because the card's age and tone come from it.
KdsTicketView ticketAt(const QString& id, const QString& createdAt, QList<KdsLineView> lines,
                       const QString& status = "firing", const QString& source = "counter",
                       std::optional<QString> table = std::nullopt) {
  return KdsTicketView({.id = id,
                        .tableLabel = std::move(table),
                        .number = 4,
                        .source = source,
                        .status = status,
                        .createdAt = createdAt,
                        .lines = std::move(lines)});
}

// The table id is wrapped only when one is given, so a bill without a table holds nullopt and not
// an empty id. The total of 4200 minor units is what the screen test reads as "42.00".
TicketView billOf(const QString& id, const QString& status, bool queued = false,
                  std::optional<QString> tableId = std::nullopt, std::optional<QString> guest = std::nullopt,
                  std::optional<QString> ref = std::nullopt) {
  return TicketView({.id = TicketId(id),
                     .ref = std::move(ref),
                     .tableId = tableId ? std::optional(TableId(*tableId)) : std::nullopt,
                     .status = status,
                     .guestName = std::move(guest),
                     .waiterName = QString("Omar"),
                     .covers = 2,
                     .totalMinor = 4200,
                     .openedAt = "2026-12-14T11:00:00Z",
                     .queued = queued});
}

// The same 1024 pixels give three columns on a tablet and one with the phone flag set. A width of
// 200 still gives one column, not zero, which matters since the row count is found by dividing by
// it.
TEST(KdsGrid, ColumnsByWidthAndOnPhones) {
  EXPECT_EQ(kdsColumns(1024, 24, false), 3);
  EXPECT_EQ(kdsColumns(800, 24, false), 2);
  EXPECT_EQ(kdsColumns(200, 24, false), 1);
  EXPECT_EQ(kdsColumns(1024, 16, true), 1);
}

// Shares one scene and one board among the board tests. Fill the fake core before calling
// `open()`, because the first load happens there; a change made afterwards shows up once something
// reloads the list.
class KdsBoardTest : public ::testing::Test {
 protected:
  test::QueueScene scene{test::kLooks[0], QSize(1024 + 88, 800)};
  // A shorthand for the scene's own core. It has to be declared after `scene`, which it is bound
  // to.
  test::QueueCore& core = scene.core;
  KdsBoardBody* board = nullptr;
  // The page and its root get their final size before the board is shown, so the first layout
  // already works with the right width. Settling then lets the first load finish, and tests may
  // look for cards at once.
  void open(QSize size = QSize(1024, 800)) {
    scene.page.resize(size);
    scene.root->setGeometry(scene.page.rect());
    board = scene.show(new KdsBoardBody());
    scene.settle();
  }
  // The notifier under the nullopt key is the one the board watches, so a `load()` launched on it
  // reaches the cards.
  KdsNotifier& kitchen() { return scene.c().notifier(kdsProvider(std::nullopt)); }
};

// Five tickets in three columns need two rows, and the sixth cell is reported as an empty string.
// Rows therefore keep the same length, and code walking them must expect a cell without a ticket.
TEST_F(KdsBoardTest, FiveTicketsMakeTwoRowsTheSecondWithAnEmptyCell) {
  for (int i = 1; i <= 5; ++i) core.kds << ticketAt(QString("k%1").arg(i), "2026-12-14T11:58:00Z", {lineOf(QString("l%1").arg(i))});
  open();
  EXPECT_EQ(board->columns(), 3);
  EXPECT_EQ(board->gridRows(), (QList<QStringList>{{"k1", "k2", "k3"}, {"k4", "k5", ""}}));
}

// `online` is the sync status, `realtime` the live connection and `dead` the number of refused
// bumps put in the outbox. `shown` lists the banner texts from top to bottom.
struct BannerCase {
  const char* name;
  bool online;
  bool realtime;
  int dead;
  QStringList shown;
};

class KdsBanners : public KdsBoardTest, public ::testing::WithParamInterface<BannerCase> {};

// With both links down just the offline text is expected, since being offline already explains the
// missing live updates. The status, the outbox and the realtime flag are all set before `open()`,
// so the first build sees them.
TEST_P(KdsBanners, OfflineWinsOverReconnectingAndRefusedStandsBelow) {
  const BannerCase& row = GetParam();
  core.status = test::syncStatusOf(0, 0, row.online);
  for (int i = 0; i < row.dead; ++i) core.outbox << test::outboxItemOf(QString("o%1").arg(i), "bump_kitchen", "dead");
  scene.c().notifier(realtimeConnectedProvider).set(row.realtime);
  open();
  QStringList texts;
  for (NoticeBanner* b : board->banners()) texts << b->text();
  EXPECT_EQ(texts, row.shown);
}

// The row's name becomes the end of the test's name, so it must be unique and made of letters and
// digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Rows, KdsBanners,
    ::testing::Values(BannerCase{"None", true, true, 0, {}},
                      BannerCase{"OfflineAndDisconnected", false, false, 0, {"Offline: bumps are kept and sent when back online"}},
                      BannerCase{"Reconnecting", true, false, 0, {"Reconnecting to live updates"}},
                      BannerCase{"OneRefused", true, true, 1, {"1 · bumps refused by the server"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Walks one refused bump through both ways out. A tap on the banner retries at once, while the
// pill inside it opens a question and discards nothing until that is confirmed. The item stays
// refused after the retry, which is why the pill can still be found.
TEST_F(KdsBoardTest, RefusedBumpsRetryOnTapAndDiscardOnlyOnConfirm) {
  core.outbox = {test::outboxItemOf("o1", "bump_kitchen", "dead")};
  open();
  ASSERT_EQ(board->banners().size(), 1);
  test::tap(board->banners().first(), scene.clock);
  scene.settle();
  EXPECT_EQ(core.callsOf("retryOutbox").size(), 1);
  auto* discard = board->findChild<DiscardPill*>("kds.discard");
  ASSERT_TRUE(discard);
  EXPECT_EQ(discard->parentWidget(), board->banners().first()) << "the discard pill sits inside the banner";
  EXPECT_EQ(discard->label(), "Discard");
  test::tap(discard, scene.clock);
  scene.settle();
  EXPECT_TRUE(core.callsOf("discardOutboxItem").isEmpty()) << "it asks first";
  // The pill is a child of the banner, so a tap that travelled up to its parent would show here as
  // a second retry.
  EXPECT_EQ(core.callsOf("retryOutbox").size(), 1) << "the pill's tap is not the banner's";
  auto* cancel = scene.page.findChild<KavroButton*>("kavro.confirm.cancel");
  auto* confirm = scene.page.findChild<KavroButton*>("kavro.confirm.ok");
  // If no button has the expected object name, one labelled "Discard" is taken instead; with
  // several matches the last one is kept.
  if (!confirm) {
    for (KavroButton* b : scene.page.findChildren<KavroButton*>())
      if (b->label() == "Discard") confirm = b;
  }
  (void)cancel;
  ASSERT_TRUE(confirm);
  test::tap(confirm, scene.clock);
  scene.settle(Millis{1000});
  EXPECT_EQ(core.callsOf("discardOutboxItem"), QStringList({"discardOutboxItem o1"}));
}

// l1 starts unbumped and l2 bumped, so a tap on each goes in opposite directions. Holding the bump
// of l1 keeps its row busy long enough to tap it a second time.
TEST_F(KdsBoardTest, OnlyABumpingTapSweepsAndABusyLineIgnoresTaps) {
  core.kds = {ticketAt("k1", "2026-12-14T11:58:00Z", {lineOf("l1"), lineOf("l2", true)})};
  open();
  KdsTicketCard* card = board->cardFor("k1");
  ASSERT_TRUE(card);
  core.hold("kdsBump l1");
  card->rowFor("l1")->handleTap();
  scene.settle();
  // The sweep is counted while the core's answer is still held, so it starts with the tap and does
  // not wait for the bump to succeed.
  EXPECT_EQ(card->rowFor("l1")->sweeps(), 1);
  EXPECT_TRUE(card->rowFor("l1")->isBusy());
  card->rowFor("l1")->handleTap();
  EXPECT_EQ(card->rowFor("l1")->sweeps(), 1) << "busy: nothing";
  card->rowFor("l2")->handleTap();
  scene.settle();
  EXPECT_EQ(card->rowFor("l2")->sweeps(), 0) << "an unbump plays no sweep";
  EXPECT_EQ(core.callsOf("kdsUnbump"), QStringList({"kdsUnbump l2"}));
  // Lets the held bump run to its end while the scene is still alive, before the fixture is torn
  // down.
  core.releaseAll("kdsBump l1");
  scene.settle();
}

// `shown` holds one string for each piece of the row, in the order the row reports them: name,
// then modifiers, combo, note and badge where present.
struct LineTextCase {
  const char* name;
  KdsLineView line;
  QStringList shown;
};

class KdsLineTexts : public ::testing::TestWithParam<LineTextCase> {};

// The row fills the combo's name into the "{combo}" place of the text it is given, so "In {combo}"
// becomes "In Lunch deal".
TEST_P(KdsLineTexts, ComboModifiersNoteAndBadge) {
  const LineTextCase& row = GetParam();
  KdsLineRow line(row.line, false, "In {combo}", nullptr);
  EXPECT_EQ(line.shownTexts(), row.shown);
  // A row with more than one piece must be taller than a bare one at the same width of 260; equal
  // heights would mean a piece was drawn over another or cut off.
  if (row.shown.size() > 1) {
    KdsLineRow plain(lineOf("x"), false, "In {combo}", nullptr);
    EXPECT_GT(line.heightForWidth(260), plain.heightForWidth(260)) << "each piece takes its own height";
  }
}

// The characters around each modifier are Unicode isolates: they keep a name in one script from
// reordering its neighbours or the comma in a line of the other direction. Note and badge are
// trimmed first, so "   " counts as absent, while " hot " becomes "HOT". An empty variant adds no
// " · " after the name.
INSTANTIATE_TEST_SUITE_P(
    Rows, KdsLineTexts,
    ::testing::Values(LineTextCase{"Plain", lineOf("a"), {"1× Latte"}},
                      LineTextCase{"VariantAndModifiers",
                                   KdsLineView({.id = "b",
                                                .name = "Wrap",
                                                .qty = 2,
                                                .variant = QString("Large"),
                                                .modifiers = {"No onion", "Extra sauce"}}),
                                   {"2× Wrap · Large", "\u2068No onion\u2069, \u2068Extra sauce\u2069"}},
                      LineTextCase{"ComboNoteAndBadgeTrimmedAndUpperCased",
                                   KdsLineView({.id = "c",
                                                .name = "Fries",
                                                .qty = 1,
                                                .note = QString("  no salt "),
                                                .badge = QString(" hot "),
                                                .combo = KdsComboTag("k", "Lunch deal")}),
                                   {"1× Fries", "In Lunch deal", "no salt", "HOT"}},
                      LineTextCase{"BlankNoteAndBadgeShowNothing",
                                   KdsLineView({.id = "d",
                                                .name = "Tea",
                                                .qty = 3,
                                                .variant = QString(""),
                                                .note = QString("   "),
                                                .badge = QString("  ")}),
                                   {"3× Tea"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The clock starts at noon, so k1 from 11:56 is four minutes old and has the accent tone. Steps of
// 20 and 40 seconds add the minute that takes it to five and to the warning tone. The second half
// swaps the two tickets and reloads: cards are matched by ticket id, not by position, so the
// widget and its sweep count must survive the move.
TEST_F(KdsBoardTest, TheRepaintMovesTonesWithoutACoreCallAndCardsSurviveAReorderingReload) {
  core.kds = {ticketAt("k1", "2026-12-14T11:56:00Z", {lineOf("l1")}), ticketAt("k2", "2026-12-14T11:59:00Z", {lineOf("l2")})};
  open();
  KdsTicketCard* first = board->cardFor("k1");
  EXPECT_EQ(first->tone(), KavroTone::accent);
  first->rowFor("l1")->handleTap();
  scene.settle();
  // Taken after the bump has settled, because a bump reloads the board itself and would otherwise
  // be counted against the repaint.
  const qint64 loads = core.callsOf("kdsList").size();
  scene.clock.advance(Millis{20000});
  scene.settle(Millis{100});
  EXPECT_EQ(core.callsOf("kdsList").size(), loads);
  scene.clock.advance(Millis{40000});  // 11:56 is now five minutes old
  scene.settle(Millis{100});
  EXPECT_EQ(board->cardFor("k1")->tone(), KavroTone::warning);
  EXPECT_EQ(core.callsOf("kdsList").size(), loads) << "ages come from the clock alone";

  // Same two tickets, other order: nothing inside a card has changed, so any new widget would come
  // from the move alone.
  core.kds = {core.kds[1], core.kds[0]};
  launch(kitchen().load());
  scene.settle();
  EXPECT_EQ(board->gridRows().first().first(), "k2");
  // Compares the widget's address with the one saved before the reload. A rebuilt card would look
  // the same but lose its running state.
  EXPECT_EQ(board->cardFor("k1"), first) << "the card is kept";
  EXPECT_EQ(board->cardFor("k1")->rowFor("l1")->sweeps(), 1) << "and its line's sweep";
}

// Tickets have to be compared by value. The lists are built anew for each load, so a comparison
// that relied on shared storage would find a difference every time and rebuild the card on every
// reload.
TEST_F(KdsBoardTest, AReloadThatChangedNothingLeavesTheCardAsItIs) {
  const auto ticket = [](bool bumped) {  // new lists on every call, as every reload brings
    return ticketAt(
        "k1", "2026-12-14T11:58:00Z",
        {KdsLineView({.id = "l1", .name = "Wrap", .qty = 2, .modifiers = {"No onion"}, .bumped = bumped})});
  };
  core.kds = {ticket(false)};
  open();
  // The count so far is taken as a baseline, so the test does not depend on how many builds the
  // first show needs.
  const int builds = board->cardFor("k1")->builds();
  core.kds = {ticket(false)};
  launch(kitchen().load());
  scene.settle();
  EXPECT_EQ(board->cardFor("k1")->builds(), builds);
  core.kds = {ticket(true)};
  launch(kitchen().load());
  scene.settle();
  // The bumped flag is the single difference between the two tickets, and it must cost exactly one
  // more build.
  EXPECT_EQ(board->cardFor("k1")->builds(), builds + 1);
  EXPECT_TRUE(board->cardFor("k1")->rowFor("l1")->line().bumped());
}

// The failure stays planted until it is cleared, so the first load fails and the error state
// shows. The next load succeeds with no tickets, and an empty list is an answer of its own: the
// board says all clear and no longer shows the error.
TEST_F(KdsBoardTest, AFailedFirstLoadShowsTheErrorUntilAListArrives) {
  core.failing.insert("kdsList", KavroError::transient("slow"));
  open();
  EXPECT_TRUE(board->findChild<QWidget*>("kds.load_failed"));
  core.failing.clear();
  launch(kitchen().load());
  scene.settle();
  EXPECT_TRUE(board->findChild<QWidget*>("kds.all_clear"));
}

// Tickets of every height a card takes: wrapped names, modifiers, combo, note and badge, a ready card's tag.
QList<KdsTicketView> ticketsOfEveryHeight(int count) {
  QList<KdsTicketView> out;
  for (int i = 1; i <= count; ++i) {
    const QString n = QString::number(i);
    // The remainders mix the heights: every fifth ticket has its first line bumped, every second
    // gets the long wrapped line and every third the combo line. k30 has all three, while k59 is a
    // single unbumped line, which the rush test relies on for its tap.
    QList<KdsLineView> lines{lineOf("l" + n, i % 5 == 0)};
    if (i % 2 == 0)
      lines << KdsLineView({.id = "m" + n,
                            .name = "Halloumi wrap with grilled vegetables and a long name",
                            .qty = 2,
                            .variant = QString("Large"),
                            .modifiers = {"No onion", "Extra sauce", "Toasted"}});
    if (i % 3 == 0)
      lines << KdsLineView({.id = "c" + n,
                            .name = "Fries",
                            .qty = 1,
                            .note = QString("allergy: nuts"),
                            .badge = QString("hot"),
                            .combo = KdsComboTag("d", "Lunch deal")});
    out << ticketAt("k" + n, "2026-12-14T11:58:00Z", lines);
  }
  return out;
}

// The direction is part of the case because the columns are placed from the start side, which
// mirrors the whole grid in Arabic.
struct RushCase {
  const char* name;
  QSize size;
  Qt::LayoutDirection direction;
};

class KdsRush : public KdsBoardTest, public ::testing::WithParamInterface<RushCase> {};

// A rush: only the rows in view and one either side are cards, each at the height its layout takes,
// in its cell; the scroll builds the rest as they come and drops what left, and their lines bump.
TEST_P(KdsRush, OnlyTheRowsInViewAreCardsAndTheScrollBringsTheRest) {
  const RushCase& row = GetParam();
  core.kds = ticketsOfEveryHeight(60);
  // Set before `open()`, so the cards are placed in this direction from the first layout on.
  scene.page.setLayoutDirection(row.direction);
  open(row.size);
  const int columns = board->columns();
  // Rounds up: with three columns 62 / 3 gives 20 rows, with one column there are 60.
  ASSERT_EQ(board->gridRows().size(), (60 + columns - 1) / columns);
  auto* grid = board->findChild<QScrollArea*>("kds.grid");
  ASSERT_TRUE(grid);

  // Walks the whole grid by ids, checks the cards that exist and returns how many there are. A
  // ticket without a card is skipped, since rows out of view are not built. It runs at both ends
  // of the scroll, and `where` tells the two apart in a failure.
  const auto checkPlaced = [&](const char* where) {
    int built = 0;
    const QList<QStringList> rows = board->gridRows();
    for (int r = 0; r < rows.size(); ++r) {
      const QStringList& ids = rows[r];
      for (int c = 0; c < ids.size(); ++c) {
        KdsTicketCard* card = ids[c].isEmpty() ? nullptr : board->cardFor(ids[c]);
        if (!card) continue;
        ++built;
        // A card squeezed or stretched to a height other than its own hint would clip its text or
        // leave a gap.
        EXPECT_EQ(card->height(), card->sizeHint().height()) << where << " " << ids[c].toStdString();
        // Cells run from the start side: the first column sits at the left, or at the right in Arabic.
        if (c > 0) {
          // Cells are visited from the first column on, so a card whose predecessor is missing
          // means its row was built in part. The `continue` also keeps the comparisons below from
          // using a null card.
          KdsTicketCard* before = board->cardFor(ids[c - 1]);
          if (!before) {
            ADD_FAILURE() << where << ": a row built in part";
            continue;
          }
          EXPECT_EQ(before->y(), card->y());
          // `QRect::right()` is the last pixel inside the rectangle, so a strict comparison is
          // enough to show that two neighbours do not overlap.
          EXPECT_TRUE(row.direction == Qt::LeftToRight ? before->geometry().right() < card->x()
                                                       : card->geometry().right() < before->x())
              << where;
        }
        if (r > 0) {
          for (const QString& above : rows[r - 1]) {
            if (KdsTicketCard* up = board->cardFor(above)) {
              // `QRect::bottom()` is the last pixel inside, hence the 1 before the gap of 16. A
              // card at y 0 with a height of 100 has its bottom at 99, and the next row may start
              // at 116. All cards of the row above are compared, so the tallest one decides.
              EXPECT_GE(card->y(), up->geometry().bottom() + 1 + 16) << where;
            }
          }
        }
      }
    }
    return built;
  };

  const int first = checkPlaced("at the top");
  EXPECT_TRUE(board->cardFor("k1"));
  EXPECT_FALSE(board->cardFor("k60"));
  // Half of the 60 tickets is a loose limit that suits every size in the table; the exact number
  // of built cards depends on the heights and the columns.
  EXPECT_LT(first, 60 / 2) << "a rush is not built whole";
  // Both counts must agree: a higher number from the board would mean it still keeps cards that
  // its rows no longer lead to.
  EXPECT_EQ(first, board->builtCards());

  // The rows below the view were measured over the frames after the first paint: the scroll's range
  // was whole before any scroll.
  const int range = grid->verticalScrollBar()->maximum();
  grid->verticalScrollBar()->setValue(range);
  scene.settle();
  ASSERT_GT(grid->verticalScrollBar()->maximum(), 0);
  // If heights became known only as rows were built, the range would change on the way down, and
  // the old maximum would no longer be the end.
  EXPECT_EQ(grid->verticalScrollBar()->maximum(), range);
  EXPECT_FALSE(board->cardFor("k1")) << "dropped once far out of view";
  KdsTicketCard* last = board->cardFor("k60");
  ASSERT_TRUE(last);
  EXPECT_LE(last->geometry().bottom(), grid->widget()->height()) << "the canvas holds the last row";
  checkPlaced("at the end");

  // k59 is in view together with k60: in the same row with three columns, in the row just above
  // with one. Its only line is unbumped, so the tap is a bump and plays a sweep.
  KdsLineRow* line = board->cardFor("k59")->rowFor("l59");
  ASSERT_TRUE(line);
  test::tap(line, scene.clock);
  // Checked before settling, so the sweep has to begin with the tap itself. The core's call is
  // looked at after the pending work has run.
  EXPECT_EQ(line->sweeps(), 1);
  scene.settle();
  EXPECT_EQ(core.callsOf("kdsBump"), QStringList({"kdsBump l59"}));
}

INSTANTIATE_TEST_SUITE_P(Rows, KdsRush,
                         ::testing::Values(RushCase{"Tablet", QSize(1024, 800), Qt::LeftToRight},
                                           RushCase{"TabletArabic", QSize(1024, 800), Qt::RightToLeft},
                                           RushCase{"Phone", QSize(390, 844), Qt::LeftToRight}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- bills -----------------------------------------------------------------------------------------

TEST(BillWords, TitlesStatusesTonesAndHoldHints) {
  test::QueueScene scene;
  test::QueueCore& core = scene.core;
  // Only tb1 has a label; the id "gone" used below stands for a table the floor does not list.
  const QHash<TableId, QString> labels{{TableId(QStringLiteral("tb1")), "T1"}};
  // The title takes the first of these that is there: table label, guest name, ref, and last the
  // words for no table. A table without a label is passed over, and so is an empty guest name. The
  // ref is wrapped in left-to-right isolates so that it keeps its order inside Arabic text.
  EXPECT_EQ(billTitle(core, billOf("a", "open", false, "tb1", "Noura", "R1"), labels), "T1");
  EXPECT_EQ(billTitle(core, billOf("a", "open", false, "gone", "Noura", "R1"), labels), "Noura");
  EXPECT_EQ(billTitle(core, billOf("a", "open", false, "gone", QString(""), "R1"), labels), "\u2066R1\u2069");
  EXPECT_EQ(billTitle(core, billOf("a", "open", false, "gone"), labels), "No table");
  // The unsent flag outweighs the status word: a ready bill that has not been synced says it is
  // waiting and takes the warning tone, not the success one.
  EXPECT_EQ(billStatus(core, billOf("a", "ready", true)).label, "Waiting to sync");
  EXPECT_EQ(billTone(billOf("a", "ready", true)), KavroTone::warning);
  EXPECT_EQ(billTone(billOf("a", "ready")), KavroTone::success);
  EXPECT_EQ(billTone(billOf("a", "open")), KavroTone::accent);
  EXPECT_EQ(billTone(billOf("a", "queued")), KavroTone::warning);
  EXPECT_EQ(billTone(billOf("a", "served")), KavroTone::accent) << "a newer core's word reads as open";
  // The details sheet's pill: the status word alone, the unsent mark being a chip of its own there.
  EXPECT_EQ(ticketStatusTone(billOf("a", "ready", true)), KavroTone::success);
  EXPECT_EQ(ticketStatusTone(billOf("a", "queued")), KavroTone::warning);
  // The last argument tells whether the till is open. An unsent bill has its own reason even with
  // an open till; with neither obstacle there is no hint at all, as opposed to an empty one.
  EXPECT_EQ(billHoldHint(core, billOf("a", "open", true), true), "This bill has not reached the server yet");
  EXPECT_EQ(billHoldHint(core, billOf("a", "open"), false), "Open your till to take payments");
  EXPECT_EQ(billHoldHint(core, billOf("a", "open"), true), std::nullopt);
  // 1200 is wide enough for list and pane side by side and 1000 is not. The flag in front rules
  // the split out whatever the width, even at 2000.
  EXPECT_TRUE(billsSplit(false, 1200));
  EXPECT_FALSE(billsSplit(false, 1000));
  EXPECT_FALSE(billsSplit(true, 2000));
}

// The callback and the first guarded action both wait on `closing`, which keeps an action running
// for as long as the test needs. In the split a tap on a row only selects it: `opened` is still 0
// after the tap, or the count of 1 further down could not hold.
TEST(BillsSegmentTest, TheSelectionFallsBackToTheFirstAndOneActionRunsAtATime) {
  test::QueueScene scene(test::kLooks[0], QSize(1200, 800));
  scene.core.tickets = {billOf("t1", "ready"), billOf("t2", "open")};
  int opened = 0;
  Completer<> closing;
  auto* bills = scene.show(new BillsSegment([&](QWidget*, TicketView) -> QCoro::Task<> {
    ++opened;
    co_await closing.future();
  }));
  scene.settle();
  ASSERT_TRUE(bills->isSplit());
  bills->tapRow(scene.core.tickets[1]);
  scene.settle();
  EXPECT_TRUE(bills->pane()->findChild<QWidget*>("pane-t2"));
  // t2 leaves the list while it is selected. The pane must then move to a ticket that still exists
  // and not go on showing a bill that is gone.
  scene.core.tickets = {billOf("t1", "ready")};
  launch(scene.queue().loadOpenTickets());
  scene.settle();
  EXPECT_TRUE(bills->pane()->findChild<QWidget*>("pane-t1")) << "the selected ticket left: the first shows";
  // The first action runs up to its wait and makes the segment busy, so the second is turned away
  // and its count does not happen. Without this, two quick taps could start two payments.
  bills->guarded([&]() -> QCoro::Task<> { ++opened; co_await closing.future(); });
  bills->guarded([&]() -> QCoro::Task<> { ++opened; co_return; });
  EXPECT_EQ(opened, 1);
  closing.complete();
  scene.settle();
  // The busy mark must go once the action ends, or the segment would refuse every later tap.
  EXPECT_FALSE(bills->isBusy());
}

struct BillReadCase {
  const char* name;
  KavroError error;
  bool listedBefore;
  bool notice;     // the danger notice above a kept list
  bool errorState; // the table's error state in place of an empty list
};

class BillsReadFailure : public ::testing::TestWithParam<BillReadCase> {};

// An offline or slow link keeps what was listed without a word; any other failure is told, above the
// list when it has rows, as the table's state when it has none.
TEST_P(BillsReadFailure, QuietForALostLinkToldOtherwise) {
  const BillReadCase& row = GetParam();
  test::QueueScene scene(test::kLooks[0], QSize(1200, 800));
  // Without this the first load answers with no bills, which is how a case starts with nothing
  // listed.
  if (row.listedBefore) scene.core.tickets = {billOf("t1", "ready"), billOf("t2", "open")};
  auto* bills = scene.show(new BillsSegment([](QWidget*, TicketView) -> QCoro::Task<> { co_return; }));
  scene.settle();
  // Planted after the first load has settled, so that load succeeds and just the reread below
  // fails.
  scene.core.failing.insert("listOpenTickets", row.error);
  launch(scene.queue().loadOpenTickets());
  scene.settle();
  const auto& state = bills->table()->fields().state;
  const auto* data = std::get_if<KavroTableData<TicketView>>(&state);
  // The table holds either its rows or another state. Rows must be there in every case but the one
  // that expects the error state, and that includes an offline read with nothing listed, which
  // shows an ordinary empty table.
  ASSERT_EQ(data != nullptr, !row.errorState);
  if (data) {
    EXPECT_EQ(data->rows.size(), row.listedBefore ? 2 : 0) << "the list is kept";
  }
  // The notice may be absent or may exist hidden; both count as not shown.
  auto* notice = bills->findChild<NoticeBanner*>("bills.error");
  EXPECT_EQ(notice && notice->isVisible(), row.notice);
}

// The same internal error appears twice and differs only in what was listed before: with two bills
// on screen the notice stands above them, with none the table itself turns into the error.
INSTANTIATE_TEST_SUITE_P(
    Rows, BillsReadFailure,
    ::testing::Values(BillReadCase{"OfflineKeepsTheList", KavroError::offline("down"), true, false, false},
                      BillReadCase{"SlowLinkKeepsTheList", KavroError::transient("slow"), true, false, false},
                      BillReadCase{"OfflineWithNothingListedIsEmpty", KavroError::offline("down"), false, false, false},
                      BillReadCase{"OtherFailureAboveTheList", KavroError::internal("boom"), true, true, false},
                      BillReadCase{"OtherFailureWithNothingListed", KavroError::internal("boom"), false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the screen ------------------------------------------------------------------------------------

TEST(QueueScreenTest, SegmentsCountsTicksAndThePull) {
  // A chosen kitchen that is not offered gives way to the segment the screen was opened with. The
  // same happens when nothing has been chosen yet.
  EXPECT_EQ(shownSegment(QueueSegment::kitchen, QueueSegment::bills, false), QueueSegment::bills);
  EXPECT_EQ(shownSegment(std::nullopt, QueueSegment::online, true), QueueSegment::online);

  test::QueueScene scene(test::kLooks[0], QSize(1200, 800));
  scene.core.tickets = {billOf("t1", "ready"), billOf("t2", "open"), billOf("t3", "queued")};
  scene.core.orders = {test::orderOf("d1", "received"), test::orderOf("d2", "preparing")};
  // With the routing mode "till" the kitchen segment is offered, which the three buttons and the
  // kitchen reread below depend on.
  scene.core.onKitchenRoutingMode = [] { return std::optional<QString>("till"); };
  launch(scene.c().notifier(kitchenRoutingModeProvider).refresh());
  auto* screen = scene.show(new QueueScreen(QueueSegment::bills, [](QWidget*, TicketView) -> QCoro::Task<> { co_return; }));
  scene.settle();
  QStringList counts;
  // Object names are collected instead of labels, so the order is checked without depending on the
  // language.
  for (QWidget* slot : screen->segments()->slotWidgets()) counts << slot->objectName();
  EXPECT_EQ(counts, QStringList({"segment.bills", "segment.online", "segment.kitchen"}));
  EXPECT_EQ(screen->shown(), QueueSegment::bills);

  const qint64 deliveryReads = scene.core.callsOf("listDeliveryOrders").size();
  scene.c().notifier(deliveryTickProvider).bump();
  scene.settle();
  // Exactly one more read: a second listener on the same tick would show as two.
  EXPECT_EQ(scene.core.callsOf("listDeliveryOrders").size(), deliveryReads + 1);

  const qint64 floorReads = scene.core.callsOf("floorLayout").size();
  const qint64 kitchenReads = scene.core.callsOf("kdsList").size();
  // A pull reads the floor as well as the lists, since the table labels in the bill titles come
  // from it. The kitchen's list is part of it because that segment is offered here.
  launch(screen->reread());
  scene.settle();
  EXPECT_EQ(scene.core.callsOf("floorLayout").size(), floorReads + 1);
  EXPECT_EQ(scene.core.callsOf("kdsList").size(), kitchenReads + 1) << "the kitchen is offered";

  scene.queue().setSegment(QueueSegment::online);
  scene.settle();
  EXPECT_EQ(screen->shown(), QueueSegment::online);
  // The class is asked for by its full name with the namespace, which is how Qt's meta-object
  // stores it.
  EXPECT_TRUE(screen->body()->inherits("kavro::OnlineSegment"));

  // The baseline below is taken once the deletion has settled, so work that was still under way is
  // not mistaken for a reaction to the tick.
  delete screen;
  scene.settle();
  const qint64 after = scene.core.callsOf("listOpenTickets").size();
  scene.c().notifier(ticketTickProvider).bump();
  scene.settle();
  EXPECT_EQ(scene.core.callsOf("listOpenTickets").size(), after) << "no listener once the screen went";
}

// The kitchen button counts the board's firing tickets from the screen's first show, on the bills,
// and follows every bump and reload after it.
TEST(QueueScreenTest, TheKitchenCountFollowsTheBoardFromTheFirstShow) {
  test::QueueScene scene(test::kLooks[0], QSize(1200, 800));
  // Three tickets but a count of 2: k3 is ready, and the count takes in the firing ones only.
  scene.core.kds = {kdsTicketOf("k1", {lineOf("l1")}), kdsTicketOf("k2", {lineOf("l2")}),
                    ticketAt("k3", "2026-12-14T11:50:00Z", {lineOf("l3", true)}, "ready")};
  scene.core.onKitchenRoutingMode = [] { return std::optional<QString>("till"); };
  launch(scene.c().notifier(kitchenRoutingModeProvider).refresh());
  auto* screen = scene.show(new QueueScreen(QueueSegment::bills, [](QWidget*, TicketView) -> QCoro::Task<> { co_return; }));
  scene.settle();
  // Reads the number on the button while the bills stay in view, so the kitchen's list has to be
  // loaded without its board ever being opened.
  const auto kitchenCount = [screen] { return screen->countShown(QueueSegment::kitchen); };
  EXPECT_EQ(screen->shown(), QueueSegment::bills);
  EXPECT_EQ(kitchenCount(), "2");

  // A bump anywhere reloads the board; the count follows.
  scene.core.kds.removeFirst();
  launch(scene.c().notifier(kdsProvider(std::nullopt)).setBumped(lineOf("l1"), true));
  scene.settle();
  EXPECT_EQ(kitchenCount(), "1");
  scene.core.kds.append(kdsTicketOf("k4", {lineOf("l4")}));
  // Stands for a change that came from elsewhere: no bump is made here, and the tick alone has to
  // bring k4 into the count.
  scene.c().notifier(kitchenTickProvider).bump();
  scene.settle();
  EXPECT_EQ(kitchenCount(), "2");
}

// A tablet beside the shell's rail: the accepting chips stand at the row's end and the segments still
// get the width their labels need.
TEST(QueueScreenTest, TheSegmentsKeepTheirLabelsBesideTheAcceptingChips) {
  test::QueueScene scene(test::kLooks[0], QSize(1092, 800));
  scene.core.onKitchenRoutingMode = [] { return std::optional<QString>("till"); };
  launch(scene.c().notifier(kitchenRoutingModeProvider).refresh());
  scene.queue().enter(QueueSegment::online);
  auto* screen = scene.show(new QueueScreen(QueueSegment::online, [](QWidget*, TicketView) -> QCoro::Task<> { co_return; }));
  scene.settle();
  // Checked first because the widths below mean nothing if the chips are not there to compete for
  // the row.
  const QWidget* chip = screen->findChild<QWidget*>(QStringLiteral("accepting.in_mall"));
  ASSERT_TRUE(chip != nullptr && chip->isVisible()) << "the accepting chips are in the header";
  // A slot narrower than its size hint would have to cut its label short.
  for (QWidget* slot : screen->segments()->slotWidgets())
    EXPECT_GE(slot->width(), slot->sizeHint().width()) << slot->objectName().toStdString();
}

// ---- screens ---------------------------------------------------------------------------------------

TEST(QueueScreens, BillsKitchenAndHeaderInEachLook) {
  // At noon these tickets are 2, 7, 15, 20 and 1 minutes old, so one picture shows cards of
  // several ages. k1 adds a table and a bumped line, k2 a line with every optional piece, and k4
  // the ready status.
  const QList<KdsTicketView> tickets{
      ticketAt("k1", "2026-12-14T11:58:00Z", {lineOf("a1"), lineOf("a2", true)}, "firing", "open_ticket",
               "T4"),
      ticketAt("k2", "2026-12-14T11:53:00Z",
               {KdsLineView({.id = "b1",
                             .name = "Halloumi wrap",
                             .qty = 2,
                             .variant = QString("Large"),
                             .modifiers = {"No onion", "Extra sauce"},
                             .note = QString(" allergy: nuts "),
                             .badge = QString(" hot "),
                             .combo = KdsComboTag("c1", "Lunch deal")})}),
      ticketAt("k3", "2026-12-14T11:45:00Z", {lineOf("c1")}),
      ticketAt("k4", "2026-12-14T11:40:00Z", {lineOf("d1")}, "ready"),
      ticketAt("k5", "2026-12-14T11:59:00Z", {lineOf("e1")}, "firing", "open_ticket")};
  for (const test::Look& look : test::kLooks) {
    const QString suffix = QLatin1StringView(look.name);
    // The expected words are read in the look's own language, so the Arabic pictures are checked
    // against Arabic texts.
    const QJsonObject texts = test::textsOf(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    const auto tr = [&texts](const char* key) { return texts.value(QLatin1String(key)).toString(); };
    for (const test::Device& device : {test::kPhone, test::Device{"tablet", QSize(1180, 820)}}) {
      {
        test::QueueScene scene(look, device.size);
        // The three bills cover a title from the table, an unsent bill and a title from the guest.
        // The name "T1" is not in the bill itself; it comes from the floor table set below.
        scene.core.tickets = {billOf("t1", "ready", false, "tb1"), billOf("t2", "open", true), billOf("t3", "open", false, std::nullopt, "Noura")};
        scene.core.tables = {FloorTableStateView({.id = TableId(QStringLiteral("tb1")),
                                                  .label = "T1",
                                                  .seats = 4,
                                                  .shape = "round",
                                                  .status = "free",
                                                  .width = 1,
                                                  .height = 1})};
        // A fixed answer keeps the age shown on the bills the same in every picture.
        scene.core.onFormatElapsedSince = [](const QString&) { return QStringLiteral("42m"); };
        scene.show(new QueueScreen(QueueSegment::bills, [](QWidget*, TicketView) -> QCoro::Task<> { co_return; }));
        scene.settle();
        const test::Shown shown =
            test::Shown::render(&scene.page, QStringLiteral("queue_bills_%1_%2").arg(QLatin1StringView(device.name), suffix));
        EXPECT_TRUE(shown.whole({tr("queue.title")}, QStringLiteral("kavro.header.title"))) << device.name << look.name;
        EXPECT_TRUE(shown.whole({tr("queue.bills"), QStringLiteral("3")}, QStringLiteral("segment.bills")))
            << device.name << look.name;
        // The scene answers that the teller has no open till, so the request to open one must be
        // on the screen.
        EXPECT_TRUE(shown.whole({tr("queue.need_shift")}, QStringLiteral("bills.need_shift"))) << device.name << look.name;
        // Each bill: its table or customer, its total and the way to charge it.
        EXPECT_TRUE(shown.whole({QStringLiteral("T1"), QStringLiteral("Noura"), QStringLiteral("42.00")},
                                QStringLiteral("bills.table")))
            << device.name << look.name;
        // The charge button must be readable on all three bills, including the unsent t2 and
        // although no till is open.
        for (const char* charge : {"charge-t1", "charge-t2", "charge-t3"})
          EXPECT_TRUE(shown.whole({tr("queue.charge")}, QLatin1String(charge))) << device.name << look.name;
      }
      {
        // A scene of its own for each picture, in its own block, so the bills scene is gone before
        // this one starts.
        test::QueueScene scene(look, device.size);
        scene.core.kds = tickets;
        scene.core.outbox = {test::outboxItemOf("o1", "bump_kitchen", "dead")};
        // Offline together with one refused bump gives the tallest stack of banners, the hardest
        // case for leaving the first cards readable below them.
        scene.core.status = test::syncStatusOf(0, 0, false);
        scene.show(new KdsBoardBody());
        scene.settle();
        const test::Shown shown =
            test::Shown::render(&scene.page, QStringLiteral("kds_board_%1_%2").arg(QLatin1StringView(device.name), suffix));
        // The link's state and the refused bumps above the first tickets, read in full.
        EXPECT_TRUE(shown.whole({tr("kds.offline_banner")}, QStringLiteral("kds.offline"))) << device.name << look.name;
        EXPECT_TRUE(shown.whole({tr("kds.refused")}, QStringLiteral("kds.refused"))) << device.name << look.name;
        EXPECT_TRUE(shown.whole({tr("kds.discard")}, QStringLiteral("kds.discard"))) << device.name << look.name;
        EXPECT_TRUE(shown.whole({QStringLiteral("T4"), QStringLiteral("Latte"), tr("kds.bump_all")}, QStringLiteral("kds-card-k1")))
            << device.name << look.name;
        EXPECT_TRUE(shown.whole({QStringLiteral("Halloumi wrap"), QStringLiteral("No onion"), QStringLiteral("allergy: nuts"),
                                 QStringLiteral("Lunch deal")},
                                QStringLiteral("kds-card-k2")))
            << device.name << look.name;
      }
    }
    {
      // No tickets are set, so the first load answers with an empty list and the board shows its
      // all-clear state.
      test::QueueScene scene(look, QSize(1180, 820));
      scene.show(new KdsBoardBody());
      scene.settle();
      const test::Shown shown = test::Shown::render(&scene.page, "kds_all_clear_" + suffix);
      EXPECT_TRUE(shown.whole({tr("kds.all_clear")}, QStringLiteral("kds.all_clear"))) << look.name;
    }
  }
}

}  // namespace
}  // namespace kavro
