// Reading the sync area's records: the top bar's state, outbox groups and labels, the till strip.
#include <gtest/gtest.h>

#include "records/sync_rules.h"
#include "test_support/sync_status.h"

namespace kavro::sync {
namespace {

// The held count comes last and defaults to 0, since the top bar cases don't use it; only the
// blocked count checks below pass one.
SyncStatusView status(quint32 pending, quint32 failed, bool online, quint32 held = 0) {
  return test::syncStatusOf(pending, failed, online, held);
}

// The expected value pairs a state with a number, and which count that number comes from depends
// on the state.
struct TopBarCase {
  const char* name;
  quint32 pending, failed;
  bool online;
  TopBarSync expected;
};

class TopBar : public ::testing::TestWithParam<TopBarCase> {};

TEST_P(TopBar, FollowsTheOrderOfTheRules) {
  const auto& c = GetParam();
  EXPECT_EQ(topBarSync(status(c.pending, c.failed, c.online)), c.expected);
}

using S = TopBarSync::State;
// Failed items win over being offline, and the number is then the 2 failed, not the 5 pending.
// Offline comes next and keeps its state even with nothing pending. Only when online does a
// pending count separate queued from synced.
INSTANTIATE_TEST_SUITE_P(Cases, TopBar,
                         ::testing::Values(TopBarCase{"StuckBeatsOffline", 5, 2, false, {S::stuck, 2}},
                                           TopBarCase{"OfflineCountsPending", 5, 0, false, {S::offline, 5}},
                                           TopBarCase{"OfflineWithNothing", 0, 0, false, {S::offline, 0}},
                                           TopBarCase{"Queued", 5, 0, true, {S::queued, 5}},
                                           TopBarCase{"Synced", 0, 0, true, {S::synced, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The defaults describe an ordinary item: not held, tried once and with no error. Cases then name
// just the property they are about.
OutboxItemView item(const char* id, const char* kind, const char* state, bool held = false,
                    qint64 attempts = 1, std::optional<QString> lastError = std::nullopt) {
  return OutboxItemView({.itemId = QString::fromUtf8(id),
                         .kind = QString::fromUtf8(kind),
                         .state = QString::fromUtf8(state),
                         .attempts = attempts,
                         .lastError = std::move(lastError),
                         .queuedAt = QStringLiteral("2026-01-01T10:00:00Z"),
                         .held = held});
}

QStringList ids(const QList<OutboxItemView>& items) {
  QStringList out;
  for (const auto& i : items) out << i.itemId();
  return out;
}

TEST(OutboxGroups, SplitsStuckHeldAndWaitingInListOrder) {
  // Items 3 and 5 are held in different states, which shows that the held flag decides their group
  // and not the state. Item 2 is stuck because its state is "dead".
  const QList<OutboxItemView> list{item("1", "create_order", "pending"), item("2", "open_till", "dead"),
                                   item("3", "close_till", "inflight", true),
                                   item("4", "void_order", "inflight"), item("5", "x", "pending", true)};
  const auto groups = groupOutbox(list);
  EXPECT_EQ(ids(groups.stuck), QStringList{QStringLiteral("2")});
  EXPECT_EQ(ids(groups.held), (QStringList{QStringLiteral("3"), QStringLiteral("5")}));
  EXPECT_EQ(ids(groups.waiting), (QStringList{QStringLiteral("1"), QStringLiteral("4")}));
  // The refused open_till in the stuck group brings up the recovery offer, and the held close_till
  // brings up the blocked close warning.
  EXPECT_TRUE(offersOpenTillRecovery(groups));
  EXPECT_TRUE(warnsBlockedClose(groups));
  // The status says 9 are held, but the groups contain 2 held items, and the count from the list
  // wins.
  EXPECT_EQ(blockedCount(status(0, 0, true, 9), groups), 2u);

  const auto plain = groupOutbox({item("1", "open_shift", "pending"), item("2", "close_shift", "dead")});
  EXPECT_FALSE(offersOpenTillRecovery(plain));
  EXPECT_FALSE(warnsBlockedClose(plain));
  // Nothing in this list is held, so the count falls back to the status and its 9.
  EXPECT_EQ(blockedCount(status(0, 0, true, 9), plain), 9u);

  // Stuck and held are not exclusive: a refused item that is also held appears in both groups.
  // Adding up group sizes can therefore count an item twice, while waiting takes just those in
  // neither.
  const auto refusedAndHeld = groupOutbox({item("1", "open_till", "dead", true)});
  EXPECT_EQ(ids(refusedAndHeld.stuck), QStringList{QStringLiteral("1")});
  EXPECT_EQ(ids(refusedAndHeld.held), QStringList{QStringLiteral("1")});
  EXPECT_TRUE(refusedAndHeld.waiting.isEmpty());
}

// The flag in the label says whether its text is a key still to be translated or words ready to
// show.
struct LabelCase {
  const char* kind;
  KindLabel label;
};

class KindLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(KindLabels, TranslatedOrSpelledOut) {
  EXPECT_EQ(kindLabel(QString::fromUtf8(GetParam().kind)), GetParam().label);
}

// The shift kinds share the till labels, so open_shift and open_till read the same. A kind without
// a label of its own has its underscores turned into spaces, each one of them, as "a_b_c" shows,
// and is marked as not translated.
INSTANTIATE_TEST_SUITE_P(
    Cases, KindLabels,
    ::testing::Values(LabelCase{"open_till", {QStringLiteral("sync.op_open_till"), true}},
                      LabelCase{"open_shift", {QStringLiteral("sync.op_open_till"), true}},
                      LabelCase{"close_shift", {QStringLiteral("sync.op_close_till"), true}},
                      LabelCase{"create_order", {QStringLiteral("sync.op_create_order"), true}},
                      LabelCase{"set_ticket_customer", {QStringLiteral("sync.op_set_ticket_customer"), true}},
                      LabelCase{"lan_mirror", {QStringLiteral("sync.op_lan_mirror"), true}},
                      LabelCase{"bump_kitchen", {QStringLiteral("bump kitchen"), false}},
                      LabelCase{"a_b_c", {QStringLiteral("a b c"), false}}),
    [](const auto& info) { return std::string(info.param.kind); });

TEST(OutboxRows, StateTriesRefusalAndKinds) {
  EXPECT_EQ(rowStateKey(item("1", "k", "inflight")), QStringLiteral("sync.sending"));
  // An unrecognised state reads as queued, so a row always has a state text.
  EXPECT_EQ(rowStateKey(item("1", "k", "whatever")), QStringLiteral("sync.queued"));
  // The first try is not worth showing; the number of tries appears from the second on.
  EXPECT_FALSE(rowShowsTries(item("1", "k", "pending", false, 1)));
  EXPECT_TRUE(rowShowsTries(item("1", "k", "pending", false, 2)));
  // The error is trimmed before it is judged, so blanks alone count as no refusal text and " bad
  // total " loses its outer spaces.
  EXPECT_EQ(refusalText(item("1", "k", "dead", false, 1, QStringLiteral("   "))), std::nullopt);
  EXPECT_EQ(refusalText(item("1", "k", "dead")), std::nullopt);
  EXPECT_EQ(refusalText(item("1", "k", "dead", false, 1, QStringLiteral(" bad total "))),
            QStringLiteral("bad total"));
  // Undoing a bump counts as a kitchen bump too.
  EXPECT_TRUE(isKitchenBump(item("1", "unbump_kitchen", "pending")));
  EXPECT_FALSE(isKitchenBump(item("1", "create_order", "pending")));
  EXPECT_TRUE(isTicketKind(QStringLiteral("ticket_add_round")));
  // Having "ticket" somewhere in the kind is not enough to make it a ticket kind.
  EXPECT_FALSE(isTicketKind(QStringLiteral("settle_open_ticket")));
}

using Text = std::optional<QString>;
TillOpenSyncView strip(const char* phase, Text tillId, Text started, Text finished,
                       Text reason = std::nullopt) {
  return TillOpenSyncView({.phase = QString::fromUtf8(phase),
                           .tillId = tillId,
                           .startedAt = started,
                           .finishedAt = finished,
                           .staleReason = reason});
}

TEST(TillSyncStrip, LookReasonAndStamp) {
  const Text t = QStringLiteral("t1");
  // The second argument matters for a stale strip: when true, it looks as if it were running. A
  // phase with no rule of its own, such as "other", looks done.
  EXPECT_EQ(stripLook(strip("running", t, {}, {}), false), StripLook::running);
  EXPECT_EQ(stripLook(strip("stale", t, {}, {}), false), StripLook::stale);
  EXPECT_EQ(stripLook(strip("stale", t, {}, {}), true), StripLook::running);
  EXPECT_EQ(stripLook(strip("other", t, {}, {}), false), StripLook::done);

  EXPECT_EQ(staleReasonKey(strip("stale", t, {}, {}, QStringLiteral("offline"))),
            QStringLiteral("sync.stale_offline"));
  // The reason is mapped to a key rather than pasted into one: "checksum_mismatch" becomes
  // "stale_checksum". With no reason given, the general error key is used.
  EXPECT_EQ(staleReasonKey(strip("stale", t, {}, {}, QStringLiteral("checksum_mismatch"))),
            QStringLiteral("sync.stale_checksum"));
  EXPECT_EQ(staleReasonKey(strip("stale", t, {}, {})), QStringLiteral("sync.stale_error"));

  // The finish time is preferred, then the start time, then nothing. The texts "s" and "f" are not
  // dates, so the stamp is passed through without being parsed.
  EXPECT_EQ(stripStamp(strip("stale", t, {}, {})), std::nullopt);
  EXPECT_EQ(stripStamp(strip("stale", t, QStringLiteral("s"), {})), QStringLiteral("s"));
  EXPECT_EQ(stripStamp(strip("stale", t, QStringLiteral("s"), QStringLiteral("f"))), QStringLiteral("f"));
}

TEST(TillSyncStrip, HeaderShowsDoneOnlyWhileRecent) {
  const Text t = QStringLiteral("t1");
  // A fixed moment in UTC is handed in, so the ages below don't depend on the clock of the machine
  // running the test.
  const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00Z"), Qt::ISODate);
  // Without a till id the strip stays out of the header, even while running.
  EXPECT_FALSE(stripShownInHeader(strip("running", std::nullopt, {}, {}), now));
  EXPECT_TRUE(stripShownInHeader(strip("running", t, {}, {}), now));
  // A finished strip stays for less than 60 seconds. At 59 and at 59.5 seconds it is still shown,
  // and at exactly 60 it is gone. The half-second case also needs the fraction to be read:
  // dropping it would make the age a full 60.
  EXPECT_TRUE(stripShownInHeader(strip("done", t, {}, QStringLiteral("2026-03-01T11:59:01Z")), now));
  EXPECT_TRUE(stripShownInHeader(strip("done", t, {}, QStringLiteral("2026-03-01T11:59:00.500Z")), now));
  EXPECT_FALSE(stripShownInHeader(strip("done", t, {}, QStringLiteral("2026-03-01T11:59:00Z")), now));
  // A finish time that can't be read hides the strip, and so does a missing one. In the last check
  // the start was only a second ago, yet it does not stand in for the finish time.
  EXPECT_FALSE(stripShownInHeader(strip("done", t, {}, QStringLiteral("not a time")), now));
  EXPECT_FALSE(stripShownInHeader(strip("done", t, QStringLiteral("2026-03-01T11:59:59Z"), {}), now));
}

}  // namespace
}  // namespace kavro::sync
