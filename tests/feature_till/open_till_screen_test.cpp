// The open-till screen and its pieces against a recording fake core that speaks simcore's texts: the
// notices (device labels, the old-bills tone, missing stamps, the lock's glyph), the header rule of
// the sync strip on the fake clock, the strip's text per state and its retry, the content per lock
// state, the elsewhere panel disabling Open, a suggestion arriving after the form is shown, the page
// and its leaving; and the screens rendered for a person to look at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "design_system/amount_field.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/design_support.h"
#include "design_system/field.h"
#include "design_system/list_row.h"
#include "design_system/gallery_scene.h"
#include "design_system/tab_stack.h"
#include "feature_till/open_till_page.h"
#include "feature_till/open_till_screen.h"
#include "feature_till/open_till_state.h"
#include "feature_till/till_fakes.h"
#include "feature_till/till_scene.h"
#include "feature_till/till_notices.h"
#include "feature_till/till_sync.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "records/stamp.h"
#include "state/widget_ref.h"
#include "toolkit/keyed_children.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

using test::TillCore;
using test::TillScene;

// Builds a sync view with a till id unless told otherwise, so a row without a till has to pass
// std::nullopt for it and spell out the arguments before it. Times, reason and pending count
// default to none and 0, which lets each row below name just what its rule depends on.
TillOpenSyncView syncOf(const char* phase, std::optional<QString> finishedAt = std::nullopt,
                        std::optional<QString> reason = std::nullopt, quint32 pending = 0,
                        std::optional<QString> tillId = QStringLiteral("till-1"),
                        std::optional<QString> startedAt = std::nullopt) {
  return TillOpenSyncView({.phase = QString::fromLatin1(phase),
                           .tillId = std::move(tillId),
                           .startedAt = std::move(startedAt),
                           .finishedAt = std::move(finishedAt),
                           .staleReason = std::move(reason),
                           .pendingCount = pending});
}

// ---- notices ---------------------------------------------------------------------------------------

struct DeviceCase {
  // Ends up as the gtest name suffix through the lambda in the instantiation, so it has to be
  // unique among the rows and hold just letters, digits or underscores, with no spaces or hyphens.
  const char* name;
  std::optional<QString> deviceName;
  std::optional<QString> code;
  // A part of the body, not the whole of it: the test looks for it with contains(). It includes
  // the invisible Unicode isolate marks, so a label that reads the same without them does not
  // match.
  QString label;
};

class ElsewhereLabel : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(ElsewhereLabel, NamesTheOtherDevice) {
  TillScene scene;
  const DeviceCase& row = GetParam();
  // The first false withholds the right to close the other till by force, which is why the last
  // check finds no button. The cancel and confirm test below passes true in the same place and
  // gets one.
  auto* panel =
      new TillElsewherePanel(TillElsewhereView({.tillId = QStringLiteral("far"),
                                                .deviceCode = row.code,
                                                .deviceName = row.deviceName,
                                                .openedAt = QStringLiteral("2026-12-14T06:00:00Z")}),
                             false, false, [](const QString&) {});
  scene.show(panel);
  EXPECT_TRUE(panel->body().contains(row.label)) << panel->body().toStdString();
  EXPECT_EQ(panel->since(), QStringLiteral("Open since \u206814/12 06:00\u2069"));
  EXPECT_FALSE(panel->forceCloseButton()->isVisible()) << "no button without the right";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ElsewhereLabel,
    ::testing::Values(DeviceCase{"NameAndCode", QStringLiteral("Front"), QStringLiteral("POS-2"),
                                 QStringLiteral("\u2068Front\u2069 · \u2066POS-2\u2069")},
                      DeviceCase{"CodeAlone", std::nullopt, QStringLiteral("POS-2"), QStringLiteral("\u2068POS-2\u2069")},
                      DeviceCase{"Neither", std::nullopt, std::nullopt, QStringLiteral("\u2068Device\u2069")}),
    [](const auto& info) { return std::string(info.param.name); });

// Both answers are given to one panel and the reasons are gathered in one list, so the single
// comparison at the end covers both halves: a cancel that called back would leave a second entry.
TEST(TillNotices, CancellingTheForceCloseCallsNothingAndConfirmingPassesTheTitle) {
  TillScene scene;
  QStringList reasons;
  auto* panel = new TillElsewherePanel(test::elsewhereOf(QStringLiteral("far")), true, false,
                                       [&](const QString& reason) { reasons << reason; });
  scene.show(panel);
  ASSERT_TRUE(panel->forceCloseButton()->isVisible());
  // Cancel comes first, so the second round also shows that the panel's button still works and
  // asks again after a refusal.
  for (const char* answer : {"cancel", "confirm"}) {
    test::tap(panel->forceCloseButton(), scene.clock);
    scene.settle();
    QList<KavroButton*> buttons = scene.page.findChildren<KavroButton*>();
    KavroButton* pick = nullptr;
    const QString wanted = QString::fromLatin1(answer) == QStringLiteral("cancel") ? QStringLiteral("Cancel")
                                                                                  : QStringLiteral("Close it by force");
    // The dialog's buttons are looked up by label among the whole page's. Leaving out the panel's
    // own button keeps the pick from being the one that opened the dialog, and the visibility
    // check passes over hidden buttons.
    for (KavroButton* b : buttons)
      if (b->label() == wanted && b != panel->forceCloseButton() && b->isVisible()) pick = b;
    // ASSERT leaves the test here, so a button that was not found never reaches the tap as a null
    // pointer.
    ASSERT_TRUE(pick) << answer;
    test::tap(pick, scene.clock);
    scene.settle();
  }
  // The panel hands over its title as the reason; nobody types one in this dialog.
  EXPECT_EQ(reasons, QStringList({"Your till is open on another device"}));
}

struct BillsCase {
  const char* name;
  OpenBillsNoticeView notice;
  // Follows the old bills, not the number of open ones: three open bills are info on their own and
  // a warning once two of them are old.
  ChipTone tone;
  QString text;
};

class OpenBillsTone : public ::testing::TestWithParam<BillsCase> {};

TEST_P(OpenBillsTone, TellsCountSinceAndOldBills) {
  TillScene scene;
  auto* banner = scene.show(new OpenBillsNoticeBanner(GetParam().notice));
  EXPECT_EQ(banner->tone(), GetParam().tone);
  EXPECT_EQ(banner->text(), GetParam().text);
}

// noticeOf(3, 2) means three open bills of which two are old, and the old ones add a second part
// to the sentence. The 12 hours are not in the row; they come with the fake's notice. Without a
// stamp the sentence keeps its shape and ends in a dash that has no isolate marks around it.
INSTANTIATE_TEST_SUITE_P(
    Rows, OpenBillsTone,
    ::testing::Values(
        BillsCase{"NoOldBillsIsInfo", test::noticeOf(3), ChipTone::info,
                  QStringLiteral("\u20663\u2069 bills still open since \u206814/12 06:00\u2069")},
        BillsCase{"OldBillsWarn", test::noticeOf(3, 2), ChipTone::warning,
                  QStringLiteral(
                      "\u20663\u2069 bills still open since \u206814/12 06:00\u2069 · \u20662\u2069 open for "
                      "more than \u206612\u2069 h")},
        BillsCase{"NoStampShowsADash", OpenBillsNoticeView({.billCount = 1}), ChipTone::info,
                  QStringLiteral("\u20661\u2069 bills still open since \u2014")}),
    [](const auto& info) { return std::string(info.param.name); });

// One widget is used for both locks, so this also checks that setLock() swaps the glyph in place.
// A till that may still be opened gets the padlock, and one that may not gets the warning
// triangle.
TEST(TillNotices, TheLockShowsTheCoresTextsWithAGlyphByWhetherItMayOpen) {
  TillScene scene;
  auto* notice = scene.show(new TillLockNotice(TillLockView({.locked = true,
                                                             .title = QStringLiteral("Locked"),
                                                             .message = QStringLiteral("Close it first"),
                                                             .canOpen = true})));
  EXPECT_EQ(notice->objectName(), QStringLiteral("till.lock_notice"));
  EXPECT_EQ(notice->title(), QStringLiteral("Locked"));
  EXPECT_EQ(notice->body(), QStringLiteral("Close it first"));
  EXPECT_EQ(notice->glyph()->glyph(), KavroGlyph::lock);
  // canOpen is left out here, and that alone turns the glyph; the lock stays locked and keeps its
  // title.
  notice->setLock(
      TillLockView({.locked = true, .title = QStringLiteral("Locked"), .message = QStringLiteral("x")}));
  EXPECT_EQ(notice->glyph()->glyph(), KavroGlyph::alertTriangle);
}

// ---- the sync strip --------------------------------------------------------------------------------

struct HeaderCase {
  const char* name;
  TillOpenSyncView view;
  bool shown;
};

class SyncHeaderRule : public ::testing::TestWithParam<HeaderCase> {};

// The rule gets the present time as an argument, so the rows can sit exactly on its edge without
// any clock or widget.
TEST_P(SyncHeaderRule, ShowsWhileNotDoneAndForAMinuteAfter) {
  const WallTime now = *parseStamp(QStringLiteral("2026-12-14T12:00:00Z"));
  EXPECT_EQ(tillSyncShowsInHeader(GetParam().view, now), GetParam().shown);
}

// With now at 12:00:00, a finish at 11:59:01 is 59 s old and shows, and one at 11:59:00 is exactly
// 60 s old and does not, so the limit itself is out. The row at 59.999999 s needs the stamp's
// microseconds: cut to milliseconds it would be 60 s old and hidden. A finish five minutes ahead
// has an age of -300 s, which counts as under a minute. A running sync shows despite its old
// finish, but not without a till id.
INSTANTIATE_TEST_SUITE_P(
    Rows, SyncHeaderRule,
    ::testing::Values(HeaderCase{"Done59sAgo", syncOf("done", QStringLiteral("2026-12-14T11:59:01Z")), true},
                      HeaderCase{"DoneAMicrosecondShortOfAMinute",
                                 syncOf("done", QStringLiteral("2026-12-14T11:59:00.000001Z")), true},
                      HeaderCase{"DoneExactlyAMinuteAgo", syncOf("done", QStringLiteral("2026-12-14T11:59:00Z")), false},
                      HeaderCase{"RunningWhateverItsTimes", syncOf("running", QStringLiteral("2020-01-01T00:00:00Z")),
                                 true},
                      HeaderCase{"NoTillId", syncOf("running", std::nullopt, std::nullopt, 0, std::nullopt), false},
                      HeaderCase{"UnparsableFinish", syncOf("done", QStringLiteral("soon")), false},
                      HeaderCase{"FinishInTheFuture", syncOf("done", QStringLiteral("2026-12-14T12:05:00Z")), true}),
    [](const auto& info) { return std::string(info.param.name); });

// The strip does not watch the time itself; it applies the header rule when it is rebuilt. Whoever
// changes this has to keep something that rebuilds the header, or a finished sync stays in it.
TEST(TillSyncStrip, TheHeaderStripLeavesAtTheFirstRebuildAfterTheMinute) {
  TillScene scene;
  auto* strip = scene.show(new TillSyncStrip(true));
  EXPECT_TRUE(strip->isVisible()) << "finished 30 s ago";
  // The finish was 30 s ago, so 31 s more make it 61 s old, past the minute. The strip is still
  // there because nothing has rebuilt it yet.
  scene.clock.advance(Millis{31000});
  EXPECT_TRUE(strip->isVisible()) << "no timer of its own";
  strip->rebuild();
  EXPECT_FALSE(strip->isVisible());
  // Passing false takes the strip out of the header rule: the same status, now 61 s old, still
  // shows here.
  auto* always = scene.show(new TillSyncStrip(false));
  EXPECT_TRUE(always->isVisible()) << "the notices' strip shows whenever there is a status";
}

struct StripCase {
  const char* name;
  TillOpenSyncView view;
  QString text;
  bool retry;
};

class StripText : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripText, SaysTheStateAndReason) {
  TillScene scene;
  // The view is in place before the strip is made, so the first status it reads is already the
  // row's.
  scene.core.syncView = GetParam().view;
  auto* strip = scene.show(new TillSyncStrip(false));
  EXPECT_EQ(strip->text(), GetParam().text);
  EXPECT_EQ(strip->accessibleName(), GetParam().text) << "a live region named by its text";
  EXPECT_EQ(strip->retryButton()->isVisible(), GetParam().retry);
}

// The reasons offline and checksum_mismatch have sentences of their own, and an unknown one such
// as boom falls back to the server not being reached. A phase that is neither running nor stale,
// here queued, reads as synced. The stale rows offer a retry; the others do not.
INSTANTIATE_TEST_SUITE_P(
    Rows, StripText,
    ::testing::Values(
        StripCase{"Running", syncOf("running"), QStringLiteral("Syncing the till with the server…"), false},
        StripCase{"StaleOffline", syncOf("stale", QStringLiteral("2026-12-14T11:00:00Z"), QStringLiteral("offline")),
                  QStringLiteral("Not synced: offline since \u206814/12 06:00\u2069"), true},
        StripCase{"StaleOfflineWithoutTimes", syncOf("stale", std::nullopt, QStringLiteral("offline")),
                  QStringLiteral("Not synced: offline since \u2014"), true},
        StripCase{"StaleChecksum", syncOf("stale", std::nullopt, QStringLiteral("checksum_mismatch")),
                  QStringLiteral("Not synced: the till's figures differ from the server's"), true},
        StripCase{"StaleOtherReason", syncOf("stale", std::nullopt, QStringLiteral("boom")),
                  QStringLiteral("Not synced: the server could not be reached"), true},
        StripCase{"DoneOrAnotherWord", syncOf("queued"), QStringLiteral("Till synced with the server"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TillSyncStrip, ARetryLooksRunningRefusesASecondAndRereadsAfter) {
  TillScene scene;
  scene.core.syncView = syncOf("stale", std::nullopt, QStringLiteral("boom"), 3);
  auto* strip = scene.show(new TillSyncStrip(false));
  EXPECT_TRUE(strip->pendingText()->isVisible());
  EXPECT_EQ(strip->pendingText()->label().text(), QStringLiteral("\u20663\u2069 waiting"));
  // Holding the core's call keeps the sync under way for as long as the test needs to look at the
  // strip in between; without it settle() could run straight through to the result.
  scene.core.hold(QStringLiteral("syncNow"));
  test::tap(strip->retryButton(), scene.clock);
  scene.settle();
  EXPECT_TRUE(strip->busy());
  EXPECT_EQ(strip->text(), QStringLiteral("Syncing the till with the server…"));
  EXPECT_FALSE(strip->retryButton()->isVisible());
  // Goes to the notifier directly, as the strip's button is hidden by now. The call has to be
  // dropped while the first is under way, which the count of one syncNow further down proves.
  launch(scene.c().notifier(tillSyncProvider).retry());  // a second retry meanwhile
  // Set before the release because the strip reads the status again once the sync returns. This
  // view has a pending count of 0, so the line that said three were waiting must go as well.
  scene.core.syncView = syncOf("done", QStringLiteral("2026-12-14T12:00:00Z"));
  scene.core.releaseAll(QStringLiteral("syncNow"));
  scene.settle();
  EXPECT_EQ(scene.core.calls.count(QStringLiteral("syncNow")), 1);
  EXPECT_EQ(strip->text(), QStringLiteral("Till synced with the server"));
  EXPECT_FALSE(strip->pendingText()->isVisible());
}

// ---- the content -----------------------------------------------------------------------------------

struct LockCase {
  const char* name;
  TillLockView lock;
  bool lockShown;
  bool form;
};

class ContentByLock : public ::testing::TestWithParam<LockCase> {};

// The form and the lone switch button exclude each other, so the same flag is checked both ways;
// the notices stay visible in every row.
TEST_P(ContentByLock, ShowsTheFormOrOnlyTheSwitch) {
  TillScene scene;
  const LockCase& row = GetParam();
  // Capturing row by value copies the whole case even though row is a reference, so the fake's
  // callback keeps its own lock.
  scene.core.onTillLock = [row] { return row.lock; };
  auto* screen = scene.show(new OpenTillScreen());
  EXPECT_EQ(screen->lockNotice()->isVisible(), row.lockShown);
  EXPECT_TRUE(screen->notices()->isVisible());
  EXPECT_EQ(screen->form()->isVisible(), row.form);
  EXPECT_EQ(screen->switchOnly()->isVisible(), !row.form);
}

// Being locked shows the notice but does not by itself take the form away; canOpen decides that.
// The two locked rows differ in nothing else.
INSTANTIATE_TEST_SUITE_P(Rows, ContentByLock,
                         ::testing::Values(LockCase{"Unlocked", test::freeTillLock(), false, true},
                                           LockCase{"LockedMayOpen",
                                                    TillLockView({.locked = true,
                                                                  .title = QStringLiteral("t"),
                                                                  .message = QStringLiteral("b"),
                                                                  .canOpen = true}),
                                                    true, true},
                                           LockCase{"LockedNoOpening",
                                                    TillLockView({.locked = true,
                                                                  .title = QStringLiteral("t"),
                                                                  .message = QStringLiteral("b")}),
                                                    true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpenTillScreen, AnUnreadLockIsLockedAndOffersToReadItAgain) {
  TillScene scene;
  int lockReads = 0;
  scene.core.onTillLock = [&]() -> TillLockView {
    // Reads one and two throw and the third succeeds, so the screen first meets a lock that could
    // not be read. The check of lockUnread below stops the test if building the screen already
    // used up the failures.
    if (++lockReads < 3) throw KavroError::internal(QStringLiteral("lock unreadable"));
    return test::freeTillLock();
  };
  auto* screen = scene.show(new OpenTillScreen());
  ASSERT_TRUE(scene.c().read(shellProvider).lockUnread);
  EXPECT_TRUE(screen->lockNotice()->isVisible());
  EXPECT_EQ(screen->lockNotice()->title(), QStringLiteral("Till status unknown"));
  EXPECT_TRUE(screen->switchOnly()->isVisible()) << "not to be opened";
  ASSERT_TRUE(screen->lockNotice()->retryButton()->isVisible());
  // Puts the count at 2 whether building the screen took one read or two. The read made by the tap
  // then counts as 3, 3 < 3 is false, and the free lock is returned.
  lockReads = 2;
  test::tap(screen->lockNotice()->retryButton(), scene.clock);
  scene.settle();
  EXPECT_FALSE(scene.c().read(shellProvider).lockUnread);
  EXPECT_FALSE(screen->lockNotice()->isVisible());
  EXPECT_TRUE(screen->form()->isVisible());
}

TEST(OpenTillScreen, ATillElsewhereDisablesOpenUntilItIsClosed) {
  TillScene scene;
  scene.core.elsewhere = test::elsewhereOf(QStringLiteral("far"));
  auto* screen = scene.show(new OpenTillScreen());
  ASSERT_TRUE(screen->notices()->elsewhere());
  EXPECT_FALSE(screen->form()->openButton()->isButtonEnabled());
  // Closes the other till through the notifier instead of the panel's dialog, which has its own
  // test above. The screen is not made again, so both the panel's going and the button's return
  // have to come from the changed state.
  launch(scene.c().notifier(openTillProvider).forceCloseElsewhere(QStringLiteral("r")));
  scene.settle();
  EXPECT_FALSE(screen->notices()->elsewhere());
  EXPECT_TRUE(screen->form()->openButton()->isButtonEnabled());
}

TEST(OpenTillScreen, ALaterSuggestionMakesTheAmountFieldAnewPrefilled) {
  TillScene scene;
  scene.core.suggestions = {0};
  // The screen is built while the suggestion is still on its way, so its amount field starts out
  // empty.
  scene.core.hold(QStringLiteral("suggestedOpeningCashMinor"));
  auto* screen = scene.show(new OpenTillScreen());
  KavroAmountField* before = screen->form()->amountField();
  ASSERT_TRUE(before);
  EXPECT_EQ(before->text(), QString());
  scene.core.suggestions = {5000};
  scene.core.releaseAll(QStringLiteral("suggestedOpeningCashMinor"));
  scene.settle();
  KavroAmountField* after = screen->form()->amountField();
  // The old field may be gone by now, so its pointer is compared and never followed.
  EXPECT_NE(after, before);
  // The suggestion is part of the field's object name, which ties a new suggestion to a new field.
  // It is in minor units there, while the input shows major ones: 5000 becomes 50.
  EXPECT_EQ(after->objectName(), QStringLiteral("till.opening_amount.5000"));
  EXPECT_EQ(after->text(), QStringLiteral("50")) << after->text().toStdString();
  EXPECT_EQ(after->field()->input()->accessibleName(), QStringLiteral("Opening cash")) << "the new field is named too";
  EXPECT_TRUE(screen->form()->suggestionLine()->isVisible());
  // The prefilled amount equals the suggestion, so there is nothing to give a reason for.
  EXPECT_FALSE(screen->form()->reasonField()->isVisible());
}

TEST(OpenTillScreen, ATypedReasonSurvivesAFailedOpen) {
  TillScene scene;
  scene.core.suggestions = {5000};
  auto* screen = scene.show(new OpenTillScreen());
  // 4000 differs from the suggested 5000, and that difference is what brings up the reason field.
  scene.c().notifier(openTillProvider).setAmount(4000);
  scene.settle();
  ASSERT_TRUE(screen->form()->reasonField()->isVisible());
  screen->reasonController()->setText(QStringLiteral(" short "));
  scene.core.failing.insert(QStringLiteral("openTill"));
  test::tap(screen->form()->openButton(), scene.clock);
  scene.settle();
  // filter() keeps each logged call containing openTill, so a second attempt would show up as a
  // second entry. The spaces around the reason reach the core as typed.
  EXPECT_EQ(scene.core.calls.filter(QStringLiteral("openTill")), QStringList({"openTill 4000 [ short ]"}));
  EXPECT_TRUE(screen->form()->errorBanner()->isVisible());
  // The text is read from the screen's controller after the failure, spaces included, so a second
  // try does not need it typed again.
  EXPECT_EQ(screen->reasonController()->text(), QStringLiteral(" short "));
}

// At 1180 "Open till" stays where the finger is going while the reason field comes (an amount other
// than the suggestion) and goes again: a tap at 0.2, 0.7, 1.5 or 3 s meets it.
TEST(OpenTillScreen, OpenStaysPutAsTheReasonFieldComesAndGoes) {
  TillScene scene(test::kLooks[0], QSize(1180, 820));
  scene.core.suggestions = {5000};
  auto* screen = scene.show(new OpenTillScreen());
  scene.settle();
  ASSERT_TRUE(screen->form()->suggestionLine()->isVisible());
  KavroButton* open = screen->form()->openButton();
  QWidget* window = open->window();
  // Measured once, before the amount changes, and in window coordinates. Measuring again inside
  // the loop would follow a button that moved and hide the very shift this test looks for.
  const QPoint aimed = open->mapTo(window, open->rect().center());
  // 4000 makes the reason field come and 5000, the suggestion, makes it go, so the button is
  // watched through both movements.
  for (const qint64 amount : {4000, 5000}) {
    scene.c().notifier(openTillProvider).setAmount(amount);
    Millis at{0};
    for (const Millis moment : {Millis{200}, Millis{700}, Millis{1500}, Millis{3000}}) {
      // The moments count from the change of amount, so the clock moves by the differences: 200,
      // 500, 800 and 1500 ms add up to 3000.
      scene.clock.advance(moment - at);
      at = moment;
      // Qt posts its layout requests as events; sending them now puts the widgets in their places
      // before the point is looked up.
      QCoreApplication::sendPostedEvents();
      QWidget* hit = window->childAt(aimed);
      // childAt() returns the innermost widget at the point, which can be a part inside the
      // button, and null when there is none.
      EXPECT_TRUE(hit && (hit == open || open->isAncestorOf(hit))) << amount << " at " << moment.count() << " ms";
    }
    EXPECT_EQ(screen->form()->reasonField()->isVisibleTo(screen), amount != 5000);
  }
}

// ---- the page --------------------------------------------------------------------------------------

// Runs openTillPage from a widget on the root navigator.
struct PageOpener : QWidget {
  // The reference is a member so that it lives on after open() returns, as the launched task waits
  // for the reconcile and then for the page to be popped. Its rebuild callback is empty because
  // this widget shows nothing.
  explicit PageOpener(QWidget* parent) : QWidget(parent), ref_(this, [] {}) {}
  void open() { launch(openTillPage(this, ref_)); }
  WidgetRef ref_;
};

TEST(OpenTillPageLeaving, LeavesOnceWhenTheTillOpensAlsoFromUnderACoveringRoute) {
  TillScene scene;
  auto* opener = scene.show(new PageOpener(nullptr));
  opener->open();
  scene.settle();
  ASSERT_EQ(scene.root->routes().size(), 2);
  ASSERT_TRUE(scene.page.findChild<QWidget*>(QStringLiteral("open-till-page")));
  // Kept to tell later which route went; after the page has left, the pointer is compared but not
  // followed.
  Route* pageRoute = scene.root->top();
  // Another page covers it, then the till opens.
  auto* cover = new QWidget;
  scene.root->pushRoute(KavroPages::pageRoute([cover] { return cover; }));
  scene.settle();
  scene.core.ownTill = test::tillOf(QStringLiteral("till-1"));
  // Setting the fake's till changes nothing on screen by itself; the shell has to read it again,
  // and the page leaves on that change.
  scene.c().notifier(shellProvider).refresh();
  scene.settle();
  ASSERT_EQ(scene.root->routes().size(), 2) << "the page went from under the cover";
  // Three routes became two, and the one missing is the page's own. Popping whatever is on top
  // would also leave two, but would take the cover and keep the page.
  EXPECT_NE(scene.root->routes().at(1), pageRoute);
  EXPECT_EQ(scene.root->top()->page(), cover);
  // The till is still open on this second read. A page that left again would bring the routes from
  // two to one and take the cover with it.
  scene.c().notifier(shellProvider).refresh();
  scene.settle();
  EXPECT_EQ(scene.root->routes().size(), 2) << "left once: the cover stays";
}

TEST(OpenTillPageLeaving, APageOnTopPopsItselfAfterASuccessfulOpen) {
  TillScene scene;
  auto* opener = scene.show(new PageOpener(nullptr));
  opener->open();
  scene.settle();
  ASSERT_EQ(scene.root->routes().size(), 2);
  // Submits through the notifier and not the button, so the page has to leave because the shell
  // now has a till, not because of the tap. The routes go from two back to one.
  launch(scene.c().notifier(openTillProvider).submit(QString()));
  scene.settle();
  EXPECT_EQ(scene.root->routes().size(), 1);
  EXPECT_TRUE(scene.c().read(shellProvider).ownTill);
}

// ---- screens ---------------------------------------------------------------------------------------

struct ScreenCase {
  const char* name;
  // Runs on the fake core before the page exists, so it can prepare answers but not touch widgets;
  // what needs the form is done in the loop at the end.
  std::function<void(TillCore&)> setUp;
  // What the picture must show in whole. Some rows give a text key, looked up in the look's
  // language, and others a title that comes from the core.
  test::Shown::Sees shows;
};

// Seven states are drawn on two devices in each look. The final check is an EXPECT, so one bad
// picture does not keep the others from being rendered.
TEST(OpenTillScreens, EachStateInEachLook) {
  // Leaves out canOpen, so its row looks for the button to switch teller, while the row of the
  // other lock looks for the one to open the till. The titles are the core's own and read the same
  // in each look.
  const TillLockView locked(
      {.locked = true,
       .title = QStringLiteral("Another till is open here"),
       .message = QStringLiteral("Sara's till is open on this device. It has to be closed first.")});
  const TillLockView lockedMayOpen(
      {.locked = true,
       .title = QStringLiteral("Till locked for cash-up"),
       .message = QStringLiteral("A manager locked the till; you may still open yours."),
       .canOpen = true});
  const std::vector<ScreenCase> cases{
      {"unlocked_running",
       [](TillCore& core) {
         core.suggestions = {50000};
         core.notice = test::noticeOf(3);
         core.syncView = syncOf("running", std::nullopt, std::nullopt, 4);
       },
       {{"", "till.opening_cash"}, {"", "till.open_button"}}},
      {"locked_switch_only", [locked](TillCore& core) { core.onTillLock = [locked] { return locked; }; },
       {{"", "Another till is open here"}, {"", "till.switch_teller"}}},
      {"lock_unread",
       [](TillCore& core) {
         core.onTillLock = []() -> TillLockView { throw KavroError::internal(QStringLiteral("unreadable")); };
       },
       {{"", "common.retry"}}},
      {"locked_may_open_stale_offline",
       [lockedMayOpen](TillCore& core) {
         core.onTillLock = [lockedMayOpen] { return lockedMayOpen; };
         core.syncView = syncOf("stale", QStringLiteral("2026-12-14T11:00:00Z"), QStringLiteral("offline"), 2);
       },
       {{"", "Till locked for cash-up"}, {"", "till.open_button"}}},
      {"elsewhere_force_close_warning_bills",
       [](TillCore& core) {
         core.elsewhere = test::elsewhereOf(QStringLiteral("far"));
         core.notice = test::noticeOf(5, 2);
         core.syncView = syncOf("stale", std::nullopt, QStringLiteral("checksum_mismatch"));
       },
       {{"", "sell.open_till"}}},
      {"elsewhere_no_right_stale_error",
       [](TillCore& core) {
         // The fake grants this right unless it is taken away, as the row before shows the same
         // panel without asking for it.
         core.allowed.remove(QStringLiteral("till.force_close"));
         core.elsewhere = test::elsewhereOf(QStringLiteral("far"));
         core.syncView = syncOf("stale", std::nullopt, QStringLiteral("boom"));
       },
       {{"", "sell.open_till"}}},
      {"reason_needed_error",
       [](TillCore& core) {
         core.suggestions = {50000};
         // Makes the submit in the loop below fail, which is where this row's error line comes
         // from.
         core.failing.insert(QStringLiteral("openTill"));
       },
       {{"", "till.opening_reason_hint"}, {"till.opening_error", "err.offline_no_setup"}}},
  };
  for (const test::Device& device : {test::kPhone, test::kTablet}) {
    for (const test::Look& look : test::kLooks) {
      for (const ScreenCase& row : cases) {
        // A fresh scene for each picture keeps one row's failures, locks and typed text out of the
        // next.
        TillScene scene(look, device.size);
        row.setUp(scene.core);
        auto* page = scene.show(new OpenTillPage());
        // The row is found by its name, so renaming it in the table without changing this line
        // would skip the typing and the failed submit.
        if (QString::fromLatin1(row.name) == QStringLiteral("reason_needed_error")) {
          QLineEdit* input = page->screen()->form()->amountField()->field()->input();
          // The field is prefilled from the suggestion, 50000 or 500 as shown. Selecting it makes
          // the typed 420 replace that text instead of joining it, and an amount of 42000 differs
          // from the suggestion, so a reason is needed.
          input->selectAll();
          QTest::keyClicks(input, QStringLiteral("420"));
          scene.settle();
          launch(scene.c().notifier(openTillProvider).submit(QStringLiteral("Float short")));
          scene.settle();
        }
        scene.settle();
        // State, device and look together name the picture, so two rows with the same name would
        // share one.
        const QString name = QStringLiteral("open_till_%1_%2_%3")
                                 .arg(QLatin1StringView(row.name), QLatin1StringView(device.name),
                                      QLatin1StringView(look.name));
        // Right-to-left looks are checked against the Arabic texts and the rest against the
        // English ones.
        EXPECT_TRUE(test::Shown::render(&scene.page, name).whole(row.shows, test::textsOf(QString::fromLatin1(look.rtl ? "ar" : "en")))) << row.name;
      }
    }
  }
}

}  // namespace
}  // namespace kavro
