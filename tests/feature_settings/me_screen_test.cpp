// The waiter's own page: which tickets are the waiter's bills and how each reads, the bills header,
// a pull refreshing the bills and the sync state, the sign-out held while the till is open; rendered
// with and without bills.
#include <gtest/gtest.h>

#include "app_core/language_support.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/list_row.h"
#include "design_system/view_pieces.h"
#include "feature_settings/me_screen.h"
#include "feature_settings/settings_fakes.h"
#include "feature_settings/settings_scene.h"
#include "feature_settings/sync_fakes.h"
#include "feature_settings/sync_section.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "toolkit/bidi_text.h"
#include "toolkit/fake_clock.h"
#include "records/stamp.h"

namespace kavro {
namespace {

using Scene = test::SettingsScene<test::SettingsScope>;

// Signs in a waiter under the given name. Tickets from ticketOf carry a waiter name but no user
// id, so the display name alone links a session to its bills; a test must give both the same
// spelling.
SessionSnapshot sessionNamed(const QString& name) {
  return SessionSnapshot({.userId = QStringLiteral("stf-1"),
                          .displayName = name,
                          .role = QStringLiteral("waiter"),
                          .currency = QStringLiteral("SAR"),
                          .taxRate = 0.15,
                          .taxInclusive = true,
                          .online = true});
}

// The id is built from the round, so round 3 gives "l3", and two lines made for the same round
// would share an id. The 900 of the line does not feed the ticket's total, which ticketOf fixes on
// its own.
TicketLineView lineInRound(qint32 round) {
  return TicketLineView({.id = QStringLiteral("l%1").arg(round),
                         .name = QStringLiteral("Tea"),
                         .qty = 1,
                         .totalMinor = 900,
                         .round = round});
}

// Every ticket totals 4500 minor units, 45.00, whatever lines it is given. The sums in the tests
// below rest on that: two bills make 90.00 and three make 135.00. Opening time and covers are
// fixed too, so two tickets differ only by the arguments passed.
TicketView ticketOf(const QString& id, std::optional<QString> waiter, std::optional<QString> guest = std::nullopt,
                    std::optional<QString> label = std::nullopt, QString status = QStringLiteral("open"),
                    bool queued = false, QList<TicketLineView> lines = {}) {
  return TicketView({.id = TicketId(id),
                     .ref = std::move(label),
                     .status = std::move(status),
                     .guestName = std::move(guest),
                     .waiterName = std::move(waiter),
                     .covers = 2,
                     .totalMinor = 4500,
                     .openedAt = QStringLiteral("2026-12-14T19:05:00Z"),
                     .queued = queued,
                     .lines = std::move(lines)});
}

// One bill with the three texts expected of it. A null status means that the row carries no status
// at all, which is not the same as a status with an empty label.
struct BillCase {
  const char* name;
  TicketView ticket;
  QString title;
  QString subtitle;
  std::optional<QString> status;
  std::optional<QString> table = std::nullopt;  // the table's label on the floor
};

class MeBill : public ::testing::TestWithParam<BillCase> {};

TEST_P(MeBill, ReadsItsTitleRoundAndStatus) {
  test::SettingsCore core;
  // Every stamp reads 19:05 whatever is passed in, so the expected subtitles do not depend on the
  // locale or on how a date is written.
  core.onFormatStamp = [](const QString&) { return QStringLiteral("19:05"); };
  const BillCase& c = GetParam();
  EXPECT_EQ(meBillTitle(c.ticket), c.title);
  EXPECT_EQ(meBillSubtitle(core, c.ticket, c.table), c.subtitle);
  const std::optional<KavroStatus> status = meBillStatus(core, c.ticket);
  // Both sides are turned into an optional label, so one comparison covers a missing status as
  // well as a wrong one, and a null status is never dereferenced.
  EXPECT_EQ(status ? std::optional(status->label) : std::nullopt, c.status);
}

// A bill's reference or id is one left-to-right unit beside Arabic.
const QString kStamp = bidi::isolate(u"19:05");
// Must stay below kStamp: constants at namespace scope are initialised from top to bottom within a
// file, and placed above it this one would read kStamp before it was constructed. The digit is
// isolated apart from the word, as the page does it.
const QString kRound3 = QStringLiteral("tables.round ") + bidi::ltr(u"3") + QStringLiteral(" · ") + kStamp;

// The rows pin an order of choice. The title takes the guest, then the label, then the id: with
// Noura and T4 both set it is Noura. The round is the highest among the lines, so 1 and 3 give 3,
// while a lone round 0 adds nothing. A ticket both ready and queued says ready. A floor table goes
// in front of the round and the stamp.
INSTANTIATE_TEST_SUITE_P(
    Rows, MeBill,
    ::testing::Values(
        BillCase{"GuestNameFirst", ticketOf("t1", "Ali", "Noura", "T4"), "Noura", kStamp, std::nullopt},
        BillCase{"LabelWithoutGuest", ticketOf("t1", "Ali", std::nullopt, "T4"), bidi::ltr(u"T4"), kStamp, std::nullopt},
        BillCase{"IdAlone", ticketOf("t1", "Ali"), bidi::ltr(u"t1"), kStamp, std::nullopt},
        BillCase{"HighestRound",
                 ticketOf("t1", "Ali", std::nullopt, std::nullopt, "open", false, {lineInRound(1), lineInRound(3)}),
                 bidi::ltr(u"t1"), kRound3, std::nullopt},
        BillCase{"RoundZeroOnlyStamp", ticketOf("t1", "Ali", std::nullopt, std::nullopt, "open", false, {lineInRound(0)}),
                 bidi::ltr(u"t1"), kStamp, std::nullopt},
        BillCase{"ReadyBeforeQueued", ticketOf("t1", "Ali", std::nullopt, std::nullopt, "ready", true), bidi::ltr(u"t1"), kStamp,
                 QStringLiteral("notif.ready")},
        BillCase{"Queued", ticketOf("t1", "Ali", std::nullopt, std::nullopt, "open", true), bidi::ltr(u"t1"), kStamp,
                 QStringLiteral("waiter.queued")},
        BillCase{"OnATableSaysWhich",
                 ticketOf("t1", "Ali", std::nullopt, "B-0006", "open", false, {lineInRound(3)}), bidi::ltr(u"B-0006"),
                 QStringLiteral("order.table ") + bidi::isolate(u"T4") + QStringLiteral(" · ") + kRound3,
                 std::nullopt, QStringLiteral("T4")}),
    [](const auto& info) { return std::string(info.param.name); });

// A bill opened on the day says only its time, so a phone's row keeps it whole; an older one its date too.
TEST(MeBill, ABillOpenedTodaySaysOnlyItsTime) {
  ScopedFakeClock clock;
  // Half an hour after the bill's opening at 12:00, so both fall on the same day. The time is
  // faked because the subtitle depends on how "now" compares with the opening.
  clock.setWallNow(*parseStamp(QStringLiteral("2026-12-14T12:30:00Z")));
  test::SettingsCore core;
  // The two formatters answer with different texts, so the subtitle shows which of them was used.
  // The time formatter gives "?" for any style other than the plain time, which makes a wrong
  // style fail the comparison as well.
  core.onFormatStamp = [](const QString&) { return QStringLiteral("14 Dec 2026, 12:00"); };
  core.onFormatTime = [](const QString&, TimeStyle style) {
    return style == TimeStyle::time ? QStringLiteral("12:00") : QStringLiteral("?");
  };
  // Built by hand because ticketOf fixes its opening at 19:05, which would lie after the faked
  // 12:30. There are no lines, so no round comes between the table and the time.
  const TicketView bill({.id = TicketId(QStringLiteral("t1")),
                         .status = QStringLiteral("open"),
                         .waiterName = QStringLiteral("Ali"),
                         .openedAt = QStringLiteral("2026-12-14T12:00:00Z")});
  EXPECT_EQ(meBillSubtitle(core, bill, QStringLiteral("T4")),
            QStringLiteral("order.table ") + bidi::isolate(u"T4") + QStringLiteral(" · ") + bidi::isolate(u"12:00"));
  // The same bill two days later: only the clock has moved, so the change from the bare time to
  // the full stamp comes from the age of the bill. Without a table the stamp stands alone.
  clock.setWallNow(*parseStamp(QStringLiteral("2026-12-16T12:30:00Z")));
  EXPECT_EQ(meBillSubtitle(core, bill, std::nullopt), bidi::isolate(u"14 Dec 2026, 12:00"));
}

// A null waiter stands for nobody signed in; an empty string is a waiter whose name is blank. The
// filter is tested with both, since they reach it as different values.
struct FilterCase {
  const char* name;
  std::optional<QString> waiter;
  QStringList ids;
};

class MeBillsFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(MeBillsFilter, KeepsOnlyTheWaitersOwnInOrder) {
  // The near misses are deliberate: "c" has no waiter and "e" differs from "Ali" only in case. "a"
  // and "d" stand apart in the list, so the result also shows that the core's order is kept.
  const QList<TicketView> tickets{ticketOf("a", "Ali"), ticketOf("b", "Sara"), ticketOf("c", std::nullopt),
                                  ticketOf("d", "Ali"), ticketOf("e", "ali")};
  QStringList ids;
  for (const TicketView& t : billsOf(tickets, GetParam().waiter)) ids << t.id().wire();
  EXPECT_EQ(ids, GetParam().ids);
}

// For "Ali" the result is a and d. The blank name must not pick up "c", whose waiter is missing: a
// filter that treated a missing name as an empty one would hand that ticket to a nameless waiter.
INSTANTIATE_TEST_SUITE_P(Rows, MeBillsFilter,
                         ::testing::Values(FilterCase{"ExactNameOnly", QStringLiteral("Ali"), {"a", "d"}},
                                           FilterCase{"NobodySignedIn", std::nullopt, {}},
                                           FilterCase{"EmptyNameMatchesNoUnnamedTicket", QString(), {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeScreen, ListsTheWaitersBillsAndAPullReadsBothListsAgain) {
  Scene scene;
  scene.core.session = sessionNamed(QStringLiteral("Ali"));
  // The callback below captures this list by reference, so assigning to it later changes what the
  // next read returns without setting the callback again. At first it holds only another waiter's
  // ticket, so the page starts with no bills although the core's list is not empty.
  QList<TicketView> open{ticketOf("b", "Sara")};
  int reads = 0;
  scene.core.onListOpenTickets = [&] {
    ++reads;
    return open;
  };
  int outboxReads = 0;
  scene.core.onListOutbox = [&] {
    ++outboxReads;
    return QList<OutboxItemView>{};
  };
  scene.core.onSyncStatus = [] { return test::syncStatusOf(0, 0, true); };
  scene.core.onRefreshConnectivity = [] { return true; };
  auto* screen = scene.show(new MeScreen());
  EXPECT_TRUE(screen->billIds().isEmpty());
  // With no bills the count still reads 0, but the subtotal beside it is hidden rather than shown
  // as a zero amount.
  EXPECT_EQ(screen->billCount()->label().text(), QStringLiteral("0"));
  EXPECT_FALSE(screen->billCountText()->isVisible());

  open = {ticketOf("a", "Ali", "Noura"), ticketOf("b", "Sara"), ticketOf("c", "Ali", std::nullopt, "T2", "ready")};
  // The counts are taken after the first showing and compared with "greater than", so the test
  // does not fix how many reads showing or refreshing the page takes, only that the pull causes
  // new ones.
  const int before = reads;
  const int outboxBefore = outboxReads;
  // The task is kept in a variable so that its end can be checked after settling. The pull has to
  // finish by itself, as the pull indicator of a real page would wait for it.
  QCoro::Task<> pulled = screen->refresh();
  scene.settle();
  ASSERT_TRUE(pulled.isReady());
  EXPECT_GT(reads, before);
  EXPECT_GT(outboxReads, outboxBefore) << "the sync state read again too";
  // Bills a and c are Ali's and keep the core's order; b is Sara's and is left out.
  EXPECT_EQ(screen->billIds(), (QList<TicketId>{TicketId("a"), TicketId("c")}));
  EXPECT_EQ(screen->billCount()->label().text(), QStringLiteral("2"));
  EXPECT_TRUE(screen->billCountText()->isVisible());
  // 4500 + 4500 = 9000 minor units, shown as 90.00. Had Sara's ticket been counted as well, it
  // would read 135.00.
  EXPECT_EQ(screen->billCountText()->label().text(), QStringLiteral(" · order.subtotal SAR 90.00"))
      << "the sum of the waiter's own bills only";
  ASSERT_NE(screen->billRow(TicketId("c")), nullptr);
  EXPECT_EQ(screen->billRow(TicketId("c"))->data().status->label, QStringLiteral("notif.ready"));

  // A failed read keeps the list; a ticket tick reads again.
  scene.core.onListOpenTickets = [] () -> QList<TicketView> { throw KavroError::offline(QStringLiteral("down")); };
  // The tick stands in for the core announcing a change to its tickets, which makes the page read
  // again without a pull. This time the read throws, and the two bills from the last good read
  // must remain.
  scene.c().notifier(ticketTickProvider).bump();
  scene.settle();
  EXPECT_EQ(screen->billIds(), (QList<TicketId>{TicketId("a"), TicketId("c")}));
}

// The page stays built across a language change: the bills' rows say their status in the new one.
TEST(MeScreen, TheBillsSayTheirStatusInTheLanguageChosenAfter) {
  Scene scene;
  QString language = QStringLiteral("en");
  // After this call a text carries the language it was made in, as in "notif.ready@en". A label
  // kept from before a change can thus be told from one built afresh.
  test::speakTheLanguageSet(scene.core, language);
  scene.core.session = sessionNamed(QStringLiteral("Ali"));
  scene.core.onListOpenTickets = [] { return QList<TicketView>{ticketOf("c", "Ali", std::nullopt, "T2", "ready")}; };
  auto* screen = scene.show(new MeScreen());
  ASSERT_NE(screen->billRow(TicketId("c")), nullptr);
  EXPECT_EQ(screen->billRow(TicketId("c"))->data().status->label, QStringLiteral("notif.ready@en"));

  // The screen is not shown again: the same object must replace its rows when the language
  // changes. A status label is stored in the row's data, so it keeps the old words until the row
  // is built anew.
  test::setLanguage(scene.c(), QStringLiteral("ar"));
  scene.settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the rows built before
  ASSERT_NE(screen->billRow(TicketId("c")), nullptr);
  EXPECT_EQ(screen->billRow(TicketId("c"))->data().status->label, QStringLiteral("notif.ready@ar"));
}

// What the sync part says follows the outbox as the core changes it: a round queued after the page
// was shown, then sent; a refused write of another kind is not "everything sent" either.
TEST(MeScreen, TheSyncLineFollowsTheOutbox) {
  Scene scene;
  scene.core.session = sessionNamed(QStringLiteral("Ali"));
  QList<OutboxItemView> outbox;
  // Captured by reference, so each step below only reassigns the outbox and then announces the
  // change.
  scene.core.onListOutbox = [&] { return outbox; };
  scene.core.onSyncStatus = [] { return test::syncStatusOf(0, 0, true); };
  auto* screen = scene.show(new MeScreen());
  scene.settle();
  // Found by object name, then cast without a runtime check, so the name must belong to a
  // SyncSection. A null result passes through the cast as null and is caught by the assertion
  // below.
  auto* section = static_cast<SyncSection*>(screen->findChild<QWidget*>(QStringLiteral("sync.section")));
  ASSERT_NE(section, nullptr);
  // Reads the row's text anew at each call, so the same check can be repeated after every change
  // to the outbox.
  const auto said = [section] { return section->connectionRow()->subtitlePiece().text(); };
  ASSERT_EQ(said(), QStringLiteral("sync.empty"));

  // The core tells of a change to its outbox as it does of any table.
  const auto outboxChanged = [&] {
    // The outbox must be reassigned before this is called, because the bump is what makes the page
    // read it. Settling then lets that read finish before anything is compared.
    scene.c().notifier(syncTickProvider).bump();
    scene.settle();
  };
  outbox = {test::outboxItem("round", "ticket_add_round")};
  outboxChanged();
  // With one write waiting, the "sync.empty" line has to go, and the waiting list names the round
  // by its id.
  EXPECT_EQ(said(), QString());
  EXPECT_EQ(section->waitingIds(), QStringList{QStringLiteral("round")});

  // The refused write is a create_order, a different kind from the ticket round behind it. It
  // still keeps the "sync.empty" line away.
  outbox = {test::outboxItem("sale", "create_order", "dead"), test::outboxItem("round", "ticket_add_round", "queued", true)};
  outboxChanged();
  EXPECT_EQ(said(), QString()) << "a refused sale holds the round back";

  outbox.clear();
  outboxChanged();
  EXPECT_EQ(said(), QStringLiteral("sync.empty"));
}

TEST(MeScreen, SignOutIsHeldWhileTheTillIsOpen) {
  Scene scene;
  scene.core.session = sessionNamed(QStringLiteral("Ali"));
  // An open till of the waiter's own is what holds the sign-out. The button stays on the page
  // disabled, with a caption that shows while it is held.
  scene.core.ownTill = test::ownTillOf(QStringLiteral("till-1"));
  scene.core.onListOpenTickets = [] { return QList<TicketView>{}; };
  auto* screen = scene.show(new MeScreen());
  EXPECT_FALSE(screen->signOutButton()->isButtonEnabled());
  EXPECT_TRUE(screen->signOutCaption()->isVisible());
  // Version and host form a single left-to-right unit, so their order is kept on a right-to-left
  // page.
  EXPECT_EQ(screen->row("diagnostics")->data().subtitle, bidi::ltr(u"v1.4.0 · api.kavro.example"));

  // Changing the fake core does not reach the page by itself. The shell state has to read it
  // again, and settling must come before the button is checked.
  scene.core.ownTill.reset();
  scene.c().notifier(shellProvider).refresh();
  scene.settle();
  ASSERT_TRUE(screen->signOutButton()->isButtonEnabled());
  test::tap(screen->signOutButton(), scene.clock);
  scene.settle();
  KavroButton* confirm = nullptr;
  // The tap opens a confirmation, and the search covers the whole page because that lies outside
  // the screen's own content. The confirming button is told apart by its label, "home.sign_out".
  for (KavroButton* b : scene.page.findChildren<KavroButton*>())
    if (b->label() == QStringLiteral("home.sign_out")) confirm = b;
  ASSERT_NE(confirm, nullptr);
  test::tap(confirm, scene.clock);
  scene.settle();
  // Comparing the whole list shows that logout was called once and not repeated. The shell state
  // must also have dropped the session, not just the core.
  EXPECT_EQ(scene.core.callsOf(QStringLiteral("logout")), QStringList{"logout 0"});
  EXPECT_FALSE(scene.c().read(shellProvider).session);
}

// The runs of ink along a row of painted text, in order from the left: [start, end] columns.
QList<std::pair<int, int>> inkRuns(const QImage& image) {
  // The top left pixel is taken as the background, so the image must not be empty and no ink may
  // touch that corner.
  const QRgb ground = image.pixel(0, 0);
  // A column counts as inked when at least one of its pixels differs from the background by more
  // than 60 grey levels. Working with the difference serves light and dark looks alike, and leaves
  // out the faint edges of smoothed text.
  const auto inked = [&](int x) {
    for (int y = 0; y < image.height(); ++y)
      if (std::abs(qGray(image.pixel(x, y)) - qGray(ground)) > 60) return true;
    return false;
  };
  QList<std::pair<int, int>> runs;
  for (int x = 0; x < image.width(); ++x) {
    if (!inked(x)) continue;
    // A column next to the end of the last run extends it; a gap starts a new one. Ink in columns
    // 2, 3, 4 and 7 gives [2,4] and [7,7], and an image without ink gives an empty list.
    if (!runs.isEmpty() && runs.last().second == x - 1)
      runs.last().second = x;
    else
      runs.append({x, x});
  }
  return runs;
}

TEST(MeScreen, TheBillCountAndItsSubtotalStandOneSpaceApartLikeTheDotAndTheWord) {
  for (const test::Look& look : test::kLooks) {
    Scene scene(look, QSize(900, 1200), test::SceneTexts::simcoreStrict);
    scene.core.session = sessionNamed(QStringLiteral("Ali"));
    // One bill keeps the count to a single digit. Two digits would make two runs of ink, and the
    // second of them would be taken for the dot below.
    scene.core.onListOpenTickets = [] { return QList<TicketView>{ticketOf("a", "Ali", "Noura")}; };
    scene.core.onListOutbox = [] { return QList<OutboxItemView>{}; };
    scene.core.onSyncStatus = [] { return test::syncStatusOf(0, 0, true); };
    scene.core.onRefreshConnectivity = [] { return true; };
    auto* screen = scene.show(new MeScreen());
    QWidget* count = screen->billCount();
    QWidget* text = screen->billCountText();
    ASSERT_TRUE(text->isVisible());
    // Both as the page paints them, side by side: "1 · Subtotal SAR 45.00".
    const QRect both = QRect(count->mapTo(&scene.page, QPoint(0, 0)), count->size())
                           .united(QRect(text->mapTo(&scene.page, QPoint(0, 0)), text->size()));
    QImage image = scene.page.grab(both).toImage();
    // On a right-to-left page the count stands at the right. Mirroring the image puts it first, so
    // the same run indexes serve both directions.
    if (look.rtl) image = image.mirrored(true, false);  // read from the figure on
    const QList<std::pair<int, int>> runs = inkRuns(image);
    // An assertion and not an expectation, since the lines below index the first three runs.
    ASSERT_GE(runs.size(), 3) << look.name;
    // The figure, the dot, the first letter of the word.
    const int beforeDot = runs[1].first - runs[0].second;
    const int afterDot = runs[2].first - runs[1].second;
    // Each gap is measured from the last column of one run to the first of the next: a figure
    // ending at 6 and a dot starting at 11 are 5 apart. Two pixels of difference are allowed, as
    // glyphs carry uneven margins of their own.
    EXPECT_LE(std::abs(beforeDot - afterDot), 2)
        << look.name << ": " << beforeDot << " px before the dot, " << afterDot << " px after it";
  }
}

TEST(MeScreens, RenderWithAndWithoutBills) {
  for (const test::Look& look : test::kLooks) {
    for (const test::Device& device : {test::kPhone, test::kTablet}) {
      for (const bool withBills : {true, false}) {
        const QString name = QStringLiteral("me_screen_%1_%2_%3")
                                 .arg(QString::fromLatin1(look.name), QString::fromLatin1(device.name),
                                      withBills ? QStringLiteral("bills") : QStringLiteral("empty"));
        // Only the width comes from the device. The height is fixed and tall so that the lower
        // rows, down to the sign-out, have room in the picture.
        Scene scene(look, QSize(device.size.width(), 1700), test::SceneTexts::simcoreStrict);
        scene.core.session = sessionNamed(QStringLiteral("Ali Hassan"));
        scene.core.config = test::deviceConfigOf(QStringLiteral("192.168.1.50"));
        scene.core.onFormatStamp = [](const QString&) { return QStringLiteral("19:05"); };
        QList<TicketView> open;
        // Three bills that differ in what they show: one with a guest, a round and both ready and
        // queued set, one queued with only a label, and one plain. Their waiter must match the
        // session's "Ali Hassan" exactly, or the page would be empty.
        if (withBills)
          open = {ticketOf("t1", "Ali Hassan", "Noura", "T4", "ready", true, {lineInRound(2)}),
                  ticketOf("t2", "Ali Hassan", std::nullopt, "T7", "open", true),
                  ticketOf("t3", "Ali Hassan", std::nullopt, "T9")};
        scene.core.onListOpenTickets = [open] { return open; };
        scene.core.onListOutbox = [] { return QList<OutboxItemView>{test::outboxItem("s1", "fire_ticket")}; };
        scene.core.onSyncStatus = [] { return test::syncStatusOf(1, 0, true); };
        scene.core.onRefreshConnectivity = [] { return true; };
        scene.show(new MeScreen());
        const test::Shown shown = test::Shown::render(&scene.page, name);
        // Expected words come from the text table of the look's own language, so one set of checks
        // serves both directions. Names and amounts are compared as they stand.
        const QJsonObject texts = test::textsOf(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
        const auto tr = [&texts](const char* key) { return texts.value(QLatin1String(key)).toString(); };
        EXPECT_TRUE(shown.whole({QStringLiteral("Ali Hassan")}, QStringLiteral("settings.profile"))) << name.toStdString();
        EXPECT_TRUE(shown.whole({withBills ? QStringLiteral("3") : QStringLiteral("0")}, QStringLiteral("me.bill_count")))
            << name.toStdString();
        if (withBills) {
          // The subtotal names the sum of the bills, not the count.
          EXPECT_TRUE(shown.whole({tr("order.subtotal") + QStringLiteral(" "), QStringLiteral("135.00")},
                                  QStringLiteral("me.bill_count_text")))
              << name.toStdString();
          // Each bill by its guest or table, with its total.
          EXPECT_TRUE(shown.whole({QStringLiteral("Noura"), QStringLiteral("45.00")}, QStringLiteral("me.bill.t1")))
              << name.toStdString();
          EXPECT_TRUE(shown.whole({QStringLiteral("T7"), QStringLiteral("45.00")}, QStringLiteral("me.bill.t2")))
              << name.toStdString();
          EXPECT_TRUE(shown.whole({QStringLiteral("T9"), QStringLiteral("45.00")}, QStringLiteral("me.bill.t3")))
              << name.toStdString();
        } else {
          EXPECT_TRUE(shown.whole({tr("me.no_bills")}, QStringLiteral("me.no_bills"))) << name.toStdString();
        }
        EXPECT_TRUE(shown.whole({tr("settings.printer")}, QStringLiteral("me.row.printer"))) << name.toStdString();
        EXPECT_TRUE(shown.whole({tr("settings.diagnostics")}, QStringLiteral("me.row.diagnostics"))) << name.toStdString();
        EXPECT_TRUE(shown.whole({tr("settings.sign_out")}, QStringLiteral("me.sign_out"))) << name.toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace kavro
