// The sync section against a recording fake core: the compact cut and its more row, the tickets-only
// filter, the empty health card, the clock-skew figure from either source, the rows' texts, the
// recovery without an own till, the long press asking for the full rebuild; and the sync screens
// rendered for a person to look at.
#include <gtest/gtest.h>


#include "app_core/shell_state.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/clipped_text.h"
#include "design_system/design_support.h"
#include "design_system/format.h"
#include "design_system/gallery_scene.h"
#include "design_system/list_row.h"
#include "design_system/tab_stack.h"
#include "feature_settings/settings_scene.h"
#include "feature_settings/sync_fakes.h"
#include "feature_settings/sync_section.h"
#include "feature_settings/sync_state.h"
#include "harness/screens.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

using test::outboxItem;

using SyncScene = test::SettingsScene<test::SyncScope>;

// Makes ids w0, w1 and so on. Queued orders that are not held land in the waiting group, which is
// the one the compact view cuts.
QList<OutboxItemView> waitingItems(int n) {
  QList<OutboxItemView> items;
  for (int i = 0; i < n; ++i) {
    const QByteArray id = "w" + QByteArray::number(i);
    items << outboxItem(id.constData(), "create_order");
  }
  return items;
}

// The question's button labelled `label` (the dialog stands outside `section`).
KavroButton* dialogButton(QWidget* page, QWidget* section, const QString& label) {
  // A dialog's button can carry the same label as one in the section, such as "sync.discard", so
  // the section's descendants are skipped. Returns null when no dialog offers the label; callers
  // assert on that before they tap.
  for (KavroButton* b : page->findChildren<KavroButton*>())
    if (b->label() == label && !section->isAncestorOf(b)) return b;
  return nullptr;
}

// ---- the lists -----------------------------------------------------------------------------------------

struct CutCase {
  // `rows` is the number of waiting items listed and `more` the number left out; 0 means the more
  // row is hidden.
  const char* name;
  int waiting;
  bool compact;
  int rows;
  int more;
};

class SyncSectionCut : public ::testing::TestWithParam<CutCase> {};

// The outbox is filled before the section is shown, so that its first load finds the items. With 7
// waiting and the compact cut, 5 ids are listed and the more row shows 7 - 5 = 2. The rebuild
// button is there only in the full view.
TEST_P(SyncSectionCut, ListsAtMostFiveWaitingWhenCompact) {
  const CutCase& row = GetParam();
  SyncScene scene;
  scene.core.outbox = waitingItems(row.waiting);
  auto* section = scene.show(new SyncSection({.compact = row.compact}));
  EXPECT_EQ(section->waitingIds().size(), row.rows);
  EXPECT_EQ(section->moreRow()->isVisible(), row.more > 0);
  if (row.more > 0) {
    EXPECT_EQ(section->moreRow()->data().value, KavroFormat::ltr(QString::number(row.more)));
    // Waiting items make the push primary; the tests with nothing waiting expect secondary.
    EXPECT_EQ(section->pushButton()->variant(), KavroButtonVariant::primary);
  }
  EXPECT_EQ(section->rebuildButton()->isVisible(), !row.compact);
}

// Five is the edge: exactly five fit without a more row. The last row has the same seven items
// uncut, which ties the cut to the compact view and not to the count.
INSTANTIATE_TEST_SUITE_P(Rows, SyncSectionCut,
                         ::testing::Values(CutCase{"SevenCompact", 7, true, 5, 2},
                                           CutCase{"FiveCompact", 5, true, 5, 0},
                                           CutCase{"SevenInFull", 7, false, 7, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each item tests one part of the filter. The sale is waiting but is no ticket, so it goes. The
// refused void is a ticket and stays as stuck. The held `open_ticket` is a ticket too, yet it
// goes, because the blocked part is hidden as a whole.
TEST(SyncSectionLists, TicketsOnlyKeepsTicketsAndHidesTheBlockedPart) {
  SyncState state;
  state.outbox = {outboxItem("sale", "create_order"), outboxItem("void", "void_ticket", "dead"),
                  outboxItem("held", "open_ticket", "queued", true)};
  // The held count of 4, like the held item above, would give the blocked part something to show,
  // so the 0 below comes from the filter.
  state.status = test::syncStatusOf(1, 1, true, 4);
  const SyncSectionLists lists = syncSectionLists(state, true, true);
  EXPECT_TRUE(lists.waiting.isEmpty());
  ASSERT_EQ(lists.stuck.size(), 1);
  EXPECT_EQ(lists.stuck[0].itemId(), QStringLiteral("void"));
  EXPECT_TRUE(lists.held.isEmpty());
  EXPECT_EQ(lists.blocked, 0u);
  EXPECT_FALSE(lists.empty);

  // The same state again through the widget, to show that the section draws what
  // `syncSectionLists` returns.
  SyncScene scene;
  scene.core.outbox = state.outbox;
  scene.core.status = state.status;
  auto* section = scene.show(new SyncSection({.compact = true, .ticketsOnly = true}));
  EXPECT_EQ(section->stuckIds(), QStringList{QStringLiteral("void")});
  EXPECT_TRUE(section->waitingIds().isEmpty());
  EXPECT_TRUE(section->heldIds().isEmpty());
  EXPECT_FALSE(section->findChild<QWidget*>(QStringLiteral("sync.blocked_card"))->isVisible());
  EXPECT_EQ(section->pushButton()->variant(), KavroButtonVariant::secondary) << "its waiting count is 0";
}

// ---- the health card -------------------------------------------------------------------------------------

TEST(SyncHealth, AnEmptyOutboxSaysSoWithASecondaryPush) {
  // A fresh SyncCore has an empty outbox, an online status and realtime on, so nothing is set up
  // here. The title joins the connection and the live state, and no banner may show.
  SyncScene scene;
  auto* section = scene.show(new SyncSection({.compact = true}));
  EXPECT_EQ(section->connectionRow()->subtitlePiece().text(), QStringLiteral("sync.empty"));
  EXPECT_EQ(section->connectionRow()->titlePiece().text(), QStringLiteral("chrome.online · sync.live_on"));
  EXPECT_EQ(section->pushButton()->variant(), KavroButtonVariant::secondary);
  EXPECT_EQ(section->pushButton()->label(), QStringLiteral("sync.push"));
  for (const QWidget* banner : {section->authBanner(), section->repairsBanner(), section->skewBanner()})
    EXPECT_FALSE(banner->isVisible()) << banner->objectName().toStdString();

  // Offline, the realtime flag is not asked for.
  scene.core.status = test::syncStatusOf(0, 0, false);
  // The first load ran online, so its calls are cleared; the check below then covers the offline
  // load alone.
  scene.core.calls.clear();
  // Changing the fake's status does not reach the section by itself; a new load has to fetch it.
  launch(scene.c().notifier(syncProvider).load());
  scene.settle();
  EXPECT_EQ(section->connectionRow()->titlePiece().text(), QStringLiteral("chrome.offline"));
  EXPECT_FALSE(scene.core.calls.contains(QStringLiteral("isRealtimeSubscribed")));
}

// Skews are in minutes and may be negative. `lanSkew` counts only while `lanOn` is set, and
// `figure` is the size expected in the banner, without a sign.
struct SkewCase {
  const char* name;
  bool lanOn;
  qint64 lanSkew;
  qint32 deviceSkew;
  std::optional<int> figure;  // none: no banner
};

class SyncSkew : public ::testing::TestWithParam<SkewCase> {};

// The two sources are compared by size and the larger one is shown if it is at least 5. With LAN
// at -6 and the device at 2 the banner reads 6, though 2 is the greater signed number.
TEST_P(SyncSkew, TheLargerSkewShowsFromFiveMinutes) {
  const SkewCase& row = GetParam();
  SyncScene scene;
  scene.core.lanOn = row.lanOn;
  scene.core.lanSkew = row.lanSkew;
  scene.core.deviceSkew = row.deviceSkew;
  auto* section = scene.show(new SyncSection());
  EXPECT_EQ(section->skewBanner()->isVisible(), row.figure.has_value());
  if (row.figure) {
    // U+2032 is the prime sign for minutes. It is appended after the left-to-right wrapping of the
    // number, so the expected text must be built in the same order.
    EXPECT_EQ(section->skewBanner()->trailingText(),
              KavroFormat::ltr(QString::number(*row.figure)) + QChar(0x2032));
  }
}

// Four and five minutes stand on either side of the limit. In the last row a LAN skew of 30 is
// ignored because the LAN is down, which leaves the device's 1 and no banner.
INSTANTIATE_TEST_SUITE_P(Rows, SyncSkew,
                         ::testing::Values(SkewCase{"FourMinutesNoBanner", false, 0, 4, std::nullopt},
                                           SkewCase{"LanBehindWins", true, -6, 2, 6},
                                           SkewCase{"DeviceAhead", true, 1, -5, 5},
                                           SkewCase{"LanIgnoredWhileDown", false, 30, 1, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the rows --------------------------------------------------------------------------------------------

TEST(SyncRows, SayTheKindTheTriesAndTheRefusal) {
  // The two items differ on each point checked. "bump_kitchen" is shown as its raw kind with a
  // space for the underscore, while "create_order" gets a text key. Two attempts are spelled out
  // after the time, while a single one is not mentioned. A reason made of blanks counts as none,
  // so the general refusal text takes its place.
  SyncScene scene;
  scene.core.outbox = {outboxItem("bump", "bump_kitchen", "dead", false, 2, QStringLiteral("   ")),
                       outboxItem("sale", "create_order", "inflight", false, 1, std::nullopt)};
  auto* section = scene.show(new SyncSection());
  // Rows are found by object name, "sync.item." followed by the item id.
  auto* stuck = section->findChild<QWidget*>(QStringLiteral("sync.item.bump"));
  ASSERT_NE(stuck, nullptr);
  auto* row = stuck->findChild<KavroListRow*>();
  EXPECT_EQ(row->data().title, QStringLiteral("bump kitchen"));
  // "label: number": the tries need no agreement with their count.
  EXPECT_EQ(*row->data().subtitle, KavroFormat::isolate(u"08:00") + QStringLiteral(" · sync.tries: ") + KavroFormat::ltr(u"2"));
  EXPECT_EQ(row->data().status->label, QStringLiteral("sync.stuck"));
  EXPECT_EQ(stuck->findChild<KavroClippedText*>(QStringLiteral("sync.reason"))->label().text(),
            QStringLiteral("sync.refused"));
  // An item being sent has the accent tone, and after one attempt its subtitle is the time alone.
  auto* sending = section->findChild<QWidget*>(QStringLiteral("sync.item.sale"))->findChild<KavroListRow*>();
  EXPECT_EQ(sending->data().title, QStringLiteral("sync.op_create_order"));
  EXPECT_EQ(*sending->data().subtitle, KavroFormat::isolate(u"08:00"));
  EXPECT_EQ(sending->data().status->tone, KavroTone::accent);
}

// The first pass cancels and the second confirms. The calls are counted after both, so the single
// entry shows that cancelling sent nothing. The same button is tapped in both passes, so the row
// has to survive a cancelled question.
TEST(SyncRows, DiscardAsksFirstThenDropsTheItem) {
  SyncScene scene;
  scene.core.outbox = {outboxItem("x", "create_order", "dead", false, 3, QStringLiteral("bad total"))};
  auto* section = scene.show(new SyncSection());
  auto* discard = section->findChild<KavroButton*>(QStringLiteral("sync.discard"));
  for (const bool yes : {false, true}) {
    test::tap(discard, scene.clock);
    scene.settle();
    // The confirming button has the same label as the row's own discard button, so it is looked up
    // outside the section.
    KavroButton* answer = dialogButton(&scene.page, section, yes ? QStringLiteral("sync.discard") : QStringLiteral("common.cancel"));
    ASSERT_NE(answer, nullptr);
    test::tap(answer, scene.clock);
    scene.settle();
  }
  EXPECT_EQ(scene.core.callsOf(QStringLiteral("discardOutboxItem")), QStringList{"discardOutboxItem x"});
}

// ---- blocked ---------------------------------------------------------------------------------------------

TEST(SyncBlocked, RecoveryNeedsAnOwnTill) {
  // A refused opening with a held closing behind it brings up the recovery. Without an own till
  // the button stays visible but disabled, and the reason is given both as its hold hint and as a
  // text in the section.
  SyncScene scene;
  scene.core.outbox = {outboxItem("o", "open_till", "dead"), outboxItem("c", "close_till", "queued", true)};
  auto* section = scene.show(new SyncSection());
  KavroButton* recover = section->recoverButton();
  ASSERT_TRUE(recover->isVisible());
  EXPECT_FALSE(recover->isButtonEnabled());
  ASSERT_NE(recover->holdHint(), nullptr);
  EXPECT_EQ(recover->holdHint()->message(), QStringLiteral("sync.recover_need_shift"));
  EXPECT_TRUE(section->findChild<QWidget*>(QStringLiteral("sync.recover_need_shift"))->isVisible());
  EXPECT_TRUE(section->findChild<QWidget*>(QStringLiteral("sync.blocked_close_warning"))->isVisible());
  EXPECT_EQ(section->heldIds(), QStringList{QStringLiteral("c")});

  // The section learns of the till from the shell state, so setting the field is not enough: the
  // shell must be refreshed before the button is enabled.
  scene.core.ownTill = test::ownTillOf(QStringLiteral("till-1"));
  scene.c().notifier(shellProvider).refresh();
  scene.settle();
  EXPECT_TRUE(recover->isButtonEnabled());
  EXPECT_FALSE(section->findChild<QWidget*>(QStringLiteral("sync.recover_need_shift"))->isVisible());
  test::tap(recover, scene.clock);
  scene.settle();
  // The id sent is the own till's, not that of the refused item "o".
  EXPECT_EQ(scene.core.callsOf(QStringLiteral("retryTillOutbox")), QStringList{"retryTillOutbox till-1"});
  EXPECT_TRUE(section->findChild<QWidget*>(QStringLiteral("sync.recovered"))->isVisible());
}

// The compact view has no rebuild button, so the long press on push has to offer the rebuild. It
// asks first, and only the confirmed question reaches `syncFull`.
TEST(SyncPush, ALongPressAsksForTheRebuildEvenWhenCompact) {
  SyncScene scene;
  auto* section = scene.show(new SyncSection({.compact = true}));
  ASSERT_FALSE(section->rebuildButton()->isVisible());
  // Held down for 700 ms, long enough to count as a long press. Letting go must not also fire the
  // normal tap, which would call `syncNow`.
  test::tap(section->pushButton(), scene.clock, Millis{700});
  scene.settle();
  EXPECT_TRUE(scene.core.callsOf(QStringLiteral("syncNow")).isEmpty()) << "the long press taps nothing";
  // The question's confirm button is labelled like the push button itself, so the search must
  // leave the section out.
  KavroButton* confirm = dialogButton(&scene.page, section, QStringLiteral("sync.push"));
  ASSERT_NE(confirm, nullptr);
  test::tap(confirm, scene.clock);
  scene.settle();
  EXPECT_EQ(scene.core.callsOf(QStringLiteral("syncFull")).size(), 1);
}

// ---- screens ---------------------------------------------------------------------------------------------

QList<OutboxItemView> busyOutbox() {
  // Two refused items, one held and seven others, so that each group has rows and the compact cut
  // has something to leave out. One refusal has a reason and the other has none. The ticket kinds
  // among them give the tickets-only view content.
  return {outboxItem("o", "open_till", "dead", false, 4, QStringLiteral("A till is already open for this teller")),
          outboxItem("v", "void_ticket", "dead", false, 1, std::nullopt),
          outboxItem("c", "close_till", "queued", true),
          outboxItem("s1", "create_order", "inflight"),
          outboxItem("s2", "ticket_add_round", "queued", false, 2),
          outboxItem("s3", "cash_movement"),
          outboxItem("s4", "award_loyalty_points"),
          outboxItem("s5", "lan_mirror"),
          outboxItem("s6", "bump_kitchen"),
          outboxItem("s7", "open_ticket")};
}

// Copies the base view field by field into a new one and adds two repaired entries, which the
// repairs banner needs. A field that is not listed here would lose its base value, so a new field
// of the view must be added too.
SyncStatusView troubledStatus() {
  // The counts agree with `busyOutbox`: seven to send, two refused, one held. The last argument
  // pauses the sign-in, which brings up the auth banner.
  const SyncStatusView base = test::syncStatusOf(7, 2, true, 1, true);
  return SyncStatusView({.auxCode = base.auxCode(),
                         .auxNumber = base.auxNumber(),
                         .pendingCount = base.pendingCount(),
                         .failedCount = base.failedCount(),
                         .auxText = base.auxText(),
                         .auxNote = base.auxNote(),
                         .auxLabel = base.auxLabel(),
                         .auxDetail = base.auxDetail(),
                         .assetSync = base.assetSync(),
                         .online = base.online(),
                         .authPaused = base.authPaused(),
                         .heldCount = base.heldCount(),
                         .auxFlag = base.auxFlag(),
                         .freshness = base.freshness(),
                         .auxFreshness = base.auxFreshness(),
                         .repaired = {QStringLiteral("r1"), QStringLiteral("r2")},
                         .auxRef = base.auxRef()});
}

// Draws three pictures for each look on a phone and a tablet. Nothing compares the pictures; the
// assertions only make sure that the parts worth looking at are on screen. Each block builds its
// own scene, so no outbox or status carries over to the next.
TEST(SyncScreens, RenderForAPerson) {
  for (const test::Look& look : test::kLooks) {
    for (const test::Device& device : {test::kPhone, test::kTablet}) {
      // The look and the device go into each picture's name, so the passes do not share names.
      const QString suffix = QStringLiteral("%1_%2").arg(QString::fromLatin1(look.name), QString::fromLatin1(device.name));
      {
        // Tall enough to show every part.
        SyncScene scene(look, QSize(device.size.width(), 2100), test::SceneTexts::simcoreStrict);
        scene.core.outbox = busyOutbox();
        scene.core.status = troubledStatus();
        scene.core.lanOn = true;
        scene.core.peers = 3;
        // Past the five-minute limit in size, and counted because the LAN is on, so the skew
        // banner shows 7.
        scene.core.lanSkew = -7;
        auto* screen = scene.show(new SyncScreen());
        ASSERT_TRUE(screen->section()->authBanner()->isVisible());
        ASSERT_TRUE(screen->section()->repairsBanner()->isVisible());
        ASSERT_TRUE(screen->section()->skewBanner()->isVisible());
        test::renderScreen(&scene.page, QStringLiteral("sync_screen_") + suffix);
      }
      {
        SyncScene scene(look, QSize(device.size.width(), 1500), test::SceneTexts::simcoreStrict);
        scene.core.outbox = busyOutbox();
        // With an own till, these pictures show the recovery button enabled.
        scene.core.ownTill = test::ownTillOf(QStringLiteral("till-1"));
        auto* section = scene.show(new SyncSection({.compact = true}));
        section->setObjectName(QStringLiteral("compact"));
        test::renderScreen(&scene.page, QStringLiteral("sync_compact_") + suffix);
        auto* tickets = scene.show(new SyncSection({.compact = true, .ticketsOnly = true}));
        ASSERT_TRUE(tickets->isVisible());
        test::renderScreen(&scene.page, QStringLiteral("sync_tickets_") + suffix);
      }
      {
        // The fake's defaults, an empty outbox while online, at the real size of the device.
        SyncScene scene(look, device.size, test::SceneTexts::simcoreStrict);
        scene.show(new SyncScreen());
        test::renderScreen(&scene.page, QStringLiteral("sync_empty_") + suffix);
      }
    }
  }
}

}  // namespace
}  // namespace kavro
