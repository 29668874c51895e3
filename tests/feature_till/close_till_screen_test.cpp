// The close page against a recording fake core that speaks simcore's texts: the two-column rule at
// its edge, the count's status by the difference's sign, the close button's hold hints, a blind close
// before and after its figures were unlocked, the method rows per status and after an attempt, each
// exit of the close sequence (held orders, the last till, validation, failure, success with the
// report sheet), the held-orders check failing once and twice, the shell refreshed after the page
// went; and the page rendered.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "app_core/app_toast.h"
#include "app_core/shell_state.h"
#include "design_system/amount_field.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/list_row.h"
#include "design_system/clipped_text.h"
#include "design_system/responsive.h"
#include "design_system/sheet.h"
#include "design_system/tab_stack.h"
#include "design_system/field.h"
#include "design_system/modal.h"
#include "design_system/page.h"
#include "design_system/status.h"
#include "feature_till/close_till_screen.h"
#include "feature_till/close_till_state.h"
#include "feature_till/till_pieces.h"
#include "feature_till/till_report_sheet.h"
#include "feature_till/till_scene.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "toolkit/keyed_children.h"

namespace kavro {
namespace {

using test::TillCore;
using test::TillScene;

QString en(const char* key) {
  return test::enText(key);
}

// Each held order totals 4500, so two of them make the 9000 given as the held total in the test
// that uses them.
HeldLeftOpenView heldOrder(const QString& label) {
  return HeldLeftOpenView({.heldId = QStringLiteral("h-") + label,
                           .label = label,
                           .startedBy = QStringLiteral("Omar"),
                           .auxCount = 2,
                           .totalMinor = 4500});
}

// A scene with the teller's own till open, its report, preview and count check answered.
class ClosePage : public ::testing::Test {
 protected:
  // The size decides between tablet and phone; ClosePhone passes the phone's.
  explicit ClosePage(QSize size = test::kTablet.size) : scene(test::kLooks[0], size) {}
  TillScene scene;
  // Refers into `scene`, which therefore has to stay declared before it.
  TillCore& core = scene.core;
  // Handed back by the fake's count check as its own answer, independent of the difference.
  bool reasonRequired = false;
  // By default nothing is held. The hook dereferences it without a check, so a test may replace
  // the value but must not empty it.
  std::optional<ClosePreflightView> preflight = ClosePreflightView({});
  // How many of the next preflight calls fail; each failing call takes one off, after which the
  // calls answer again.
  int preflightFailures = 0;
  CloseTillScreen* page = nullptr;

  // Sets up the fake so that a close can go through from start to end; each test then changes only
  // the answer it is about. The shell is refreshed last, when `ownTill` is already there to be
  // found.
  void SetUp() override {
    core.ownTill = test::tillOf(QStringLiteral("till-1"));
    // The difference is the count minus the expected cash, so 19000 against 20000 gives -1000, a
    // short drawer. Without a count it is 0, and the first value tells that apart from a count
    // that matches.
    core.onCloseCountCheck = [this](qint64 expected, const std::optional<qint64>& counted) {
      return CloseCountCheck(counted.has_value(), counted ? *counted - expected : 0, QString(), reasonRequired);
    };
    core.onClosePreflight = [this] {
      if (preflightFailures > 0) {
        --preflightFailures;
        throw KavroError::offline(QStringLiteral("no network"));
      }
      return *preflight;
    };
    core.onTillCashSalesMinor = [](const TillReportView&) -> qint64 { return 10000; };
    core.onCloseTill = [this](qint64 counted, const std::optional<QString>&, const QList<ReconciliationInput>&, bool) {
      // Written down before the failure check, so closes() also counts an attempt that the core
      // refused.
      core.calls << QStringLiteral("closeTill %1").arg(counted);
      if (core.failing.contains(QStringLiteral("closeTill"))) throw core.failure;
      // From here on the core has no own till, so a shell refreshed after the close finds none,
      // while one that was not refreshed still shows the old till.
      core.ownTill.reset();
      return CloseTillOutcomeView(false, {}, std::nullopt);
    };
    scene.c().notifier(shellProvider).refresh();
  }
  // Shows the page as a route on the scene's root, so that it can be popped during a close and can
  // leave by itself after one.
  void open() {
    auto* stack = new QWidget;
    page = scene.show(new CloseTillScreen(stack));
    // The page is detached before `stack` is deleted, because Qt deletes a widget's children along
    // with it.
    page->setParent(nullptr);
    delete stack;
    // The route hands out the page built above and not a new one, so `page` keeps pointing at the
    // one on show.
    scene.root->pushRoute(KavroPages::pageRoute([this] { return page; }));
    scene.settle();
  }
  // Replaces the counted cash through its real input: 20000 is typed as "200.00". The text is
  // selected first, so a second call does not append to the first count.
  void type(qint64 minor) {
    QLineEdit* input = page->count()->countField()->field()->input();
    input->selectAll();
    QTest::keyClicks(input, QString::number(double(minor) / 100, 'f', 2));
    scene.settle();
  }
  void pressClose() {
    QTest::mouseClick(page->count()->closeButton(), Qt::LeftButton);
    scene.settle();
  }
  // Classes without their own meta-object: found as widgets, then cast.
  template <class W>
  W* shown(const QString& name = QString()) {
    // The default name is a null string, which in Qt matches children of any name, so the type
    // alone decides then.
    for (QWidget* w : scene.page.findChildren<QWidget*>(name))
      if (auto* typed = dynamic_cast<W*>(w); typed && w->isVisible()) return typed;
    return nullptr;
  }
  // Counts the attempts that reached the core, whether they succeeded or failed. Zero therefore
  // means that the page stopped the close before sending it.
  int closes() { return int(scene.scope.callsOf(QStringLiteral("closeTill")).size()); }
};

// The edge is part of the rule: 936 is still wide enough, 935 is not. A phone stays at one column
// even at 2000.
TEST(CloseColumns, TwoOnlyOnATabletWithRoomForBoth) {
  EXPECT_TRUE(CloseTillScreen::twoColumnsFor(KavroLayout::tablet, 936));
  EXPECT_FALSE(CloseTillScreen::twoColumnsFor(KavroLayout::tablet, 935));
  EXPECT_FALSE(CloseTillScreen::twoColumnsFor(KavroLayout::phone, 2000));
}

TEST_F(ClosePage, OnATabletTheBlocksStandInTwoColumns) {
  open();
  EXPECT_TRUE(page->twoColumns());
  EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("close.columns")));
}

// The same fixture and fake answers at the phone's size.
class ClosePhone : public ClosePage {
 protected:
  ClosePhone() : ClosePage(test::kPhone.size) {}
};

TEST_F(ClosePhone, OnAPhoneOneList) {
  open();
  EXPECT_FALSE(page->twoColumns());
}

// A count, the fake's word on whether a reason is needed, and everything the count card must then
// show.
struct CountCase {
  const char* name;
  qint64 offset;  // the count against the expected cash
  bool reasonRequired;
  const char* statusKey;
  KavroTone tone;
  QString difference;  // "" when none is shown
  const char* noteKey;
};

class CloseCountStatus : public ClosePage, public ::testing::WithParamInterface<CountCase> {};

// Types the expected cash plus the row's offset and reads the card back. An offset of -1000 is
// typed as "190.00" and shows as short by SAR 10.00.
TEST_P(CloseCountStatus, FollowsTheDifferencesSign) {
  const CountCase& row = GetParam();
  // Set before the page opens, so every count check the page makes gets the same answer.
  reasonRequired = row.reasonRequired;
  open();
  EXPECT_FALSE(page->count()->status()->isVisibleTo(page)) << "no status before a count";
  // 20000 is the cash the fake's report expects, which is why an offset of 0 is the row that
  // matches.
  type(20000 + row.offset);
  CloseCount* count = page->count();
  ASSERT_TRUE(count->status()->isVisibleTo(page));
  EXPECT_EQ(count->status()->status().label, en(row.statusKey));
  EXPECT_EQ(count->status()->status().tone, row.tone);
  EXPECT_EQ(count->difference()->isVisibleTo(page), !row.difference.isEmpty());
  if (!row.difference.isEmpty()) {
    EXPECT_EQ(count->difference()->label().text(), row.difference);
  }
  // The marker follows the core's answer and not the difference: the two short rows have the same
  // count and differ only here.
  EXPECT_EQ(count->reasonMarker()->isVisibleTo(page), row.reasonRequired);
  // The note's label follows the sign, asking why the drawer is short or over even when no reason
  // is required.
  EXPECT_EQ(count->noteField()->accessibleName(), en(row.noteKey));
}

// The difference is written without a sign, since the status already says short or over. A match
// shows no difference at all.
INSTANTIATE_TEST_SUITE_P(
    Counts, CloseCountStatus,
    ::testing::Values(CountCase{"Matches", 0, false, "till.drawer_matches", KavroTone::success, "", "till.cash_note"},
                      CountCase{"Short", -1000, false, "till.drawer_short", KavroTone::danger, "SAR 10.00",
                                "till.why_short"},
                      CountCase{"ShortWithReason", -1000, true, "till.drawer_short", KavroTone::danger, "SAR 10.00",
                                "till.why_short"},
                      CountCase{"Over", 250, false, "till.drawer_over", KavroTone::warning, "SAR 2.50",
                                "till.why_over"}),
    [](const auto& info) { return std::string(info.param.name); });

// A number of orders and how the subtitle must end for it, singular for one and plural for two.
struct OrderCountCase {
  const char* name;
  int orders;
  const char* ending;
};

class CloseOrderCount : public ClosePage, public ::testing::WithParamInterface<OrderCountCase> {};

TEST_P(CloseOrderCount, TheSubtitleCountsTheTillsOrders) {
  // The orders are put in before the page opens, as the subtitle is read right after.
  for (int i = 0; i < GetParam().orders; ++i) core.orders << test::orderOf(QStringLiteral("o%1").arg(i), false);
  open();
  KavroHeader* header = nullptr;
  // The header is found by a cast over all widgets, and if there were several the last would be
  // taken.
  for (QWidget* w : page->findChildren<QWidget*>())
    if (auto* h = dynamic_cast<KavroHeader*>(w)) header = h;
  ASSERT_NE(header, nullptr);
  QString subtitle = header->subtitleText()->label().text();
  // Takes out the isolate marks around the number, so that the endings in the table can be written
  // as plain text.
  subtitle.remove(QChar(0x2066)).remove(QChar(0x2069));
  EXPECT_TRUE(subtitle.endsWith(QString::fromUtf8(GetParam().ending))) << subtitle.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Counts, CloseOrderCount,
                         ::testing::Values(OrderCountCase{"one", 1, " · 1 order"}, OrderCountCase{"two", 2, " · 2 orders"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClosePage, HoldHintsSayWhatIsMissing) {
  // With the report call failing, the page opens without a report, which is the state the first
  // hint is for.
  core.failing = {QStringLiteral("tillReport")};
  open();
  KavroButton* button = page->count()->closeButton();
  EXPECT_FALSE(button->isButtonEnabled());
  EXPECT_EQ(button->holdHint()->message(), en("chrome.syncing")) << "the report is still on its way";
  core.failing.clear();
  // Loads again on the same page. The hint moves from the missing report to the missing count, so
  // the report comes first in the order of what is asked for.
  launch(scene.c().notifier(closeTillProvider).load());
  scene.settle();
  EXPECT_EQ(button->holdHint()->message(), en("till.count_required"));
  type(20000);
  EXPECT_TRUE(button->isButtonEnabled());
  // Either no hint object or an empty message will do once the button is enabled.
  EXPECT_TRUE(!button->holdHint() || button->holdHint()->message().isEmpty());
}

TEST_F(ClosePage, ABlindCloseShowsItsFiguresOnceUnlocked) {
  // Set before opening, so the page starts blind and not unlocked.
  core.figuresVisible = false;
  open();
  CloseExpected* expected = page->expected();
  EXPECT_EQ(expected->shownCard()->objectName(), QStringLiteral("close.blind_card"));
  EXPECT_TRUE(expected->showFiguresButton()->isVisibleTo(page));
  EXPECT_FALSE(page->count()->status()->isVisibleTo(page)) << "no verdict without the expected cash";
  // The missing count is asked for here just as on an open close; hidden figures do not change
  // what the button waits for.
  EXPECT_EQ(page->count()->closeButton()->holdHint()->message(), en("till.count_required"));
  auto* card = page->findChild<CloseMethodCheckForm*>(QStringLiteral("method-check.card"));
  ASSERT_TRUE(card);
  // A row's fields are kept under a key made of their purpose and the method's id, here "counted"
  // and "card".
  EXPECT_TRUE(card->fields()->childFor(QStringLiteral("counted-card"))) << "a blind row asks for a count";

  // Hands the figures straight to the notifier, without a manager's approval; the way through the
  // PIN sheet has its own test.
  scene.c().notifier(closeTillProvider).showFigures(TillCore::previewOf(std::nullopt));
  scene.settle();
  EXPECT_FALSE(expected->showFiguresButton()->isVisibleTo(page));
  EXPECT_TRUE(expected->findChild<QWidget*>(QStringLiteral("close.figure.cash")));
  EXPECT_TRUE(expected->findChild<QWidget*>(QStringLiteral("close.figure.wallet")));
  // Checked on the same form object as before, so unlocking has to leave the row in place with its
  // count field.
  EXPECT_TRUE(card->fields()->childFor(QStringLiteral("counted-card"))) << "still counted";
}

// The show-figures button through the real manager sheet: "needs_approval" asks for a PIN, the approved
// PIN unlocks the figures and a dismissed sheet leaves the page blind; any other word is a refusal, said
// with the core's reason and asking no one.
struct UnlockCase {
  const char* name;
  const char* decision;
  std::optional<bool> approve;  // none: no sheet; false: the sheet is dismissed
};
class CloseUnlock : public ClosePage, public ::testing::WithParamInterface<UnlockCase> {};

// Presses the real button and follows the core's decision. `unlock` gathers the approval and the
// figures call in order, so it shows both what was asked and that nothing was asked after a
// dismissal or refusal.
TEST_P(CloseUnlock, TheFiguresUnlockOnlyWithTheManagersPin) {
  const UnlockCase& c = GetParam();
  core.figuresVisible = false;
  QStringList unlock;
  core.onCashSpotAccess = [&] { return ActDecisionView(QString::fromLatin1(c.decision), QStringLiteral("Not now")); };
  core.onApproveCashSpot = [&](const QString& pin) {
    unlock << QStringLiteral("approve ") + pin;
    // The text "apr-9" returns in the figures call, which proves that the approval just given is
    // the one passed on.
    return ApprovalView({.auxText = QStringLiteral("apr-9"), .auxName = QStringLiteral("Mona")});
  };
  core.onCloseFigures = [&](const std::optional<ApprovalView>& approval) {
    unlock << QStringLiteral("figures ") + (approval ? approval->auxText() : QStringLiteral("none"));
    return TillCore::previewOf(std::nullopt);
  };
  open();
  CloseExpected* expected = page->expected();
  QTest::mouseClick(expected->showFiguresButton(), Qt::LeftButton);
  scene.settle();
  // Tests whether the optional holds a value, not whether it is true: a dismissed sheet holds
  // false and still belongs in this branch.
  if (c.approve) {
    ASSERT_TRUE(test::answerPinSheet(scene, *c.approve ? std::optional(QStringLiteral("9999")) : std::nullopt));
  } else {
    EXPECT_FALSE(test::shownPinSheet(scene)) << "a refusal asks no manager";
    const std::optional<ToastData> toast = scene.c().read(appToastProvider);
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->message, QStringLiteral("Not now"));
  }
  EXPECT_FALSE(test::shownPinSheet(scene));
  // True only for a value that is present and true, so the dismissed and the refused rows both go
  // to the other branch.
  if (c.approve == true) {
    EXPECT_EQ(unlock, (QStringList{"approve 9999", "figures apr-9"}));
    EXPECT_FALSE(expected->showFiguresButton()->isVisibleTo(page));
    EXPECT_TRUE(expected->findChild<QWidget*>(QStringLiteral("close.figure.cash")));
  } else {
    EXPECT_TRUE(unlock.isEmpty());
    EXPECT_EQ(expected->shownCard()->objectName(), QStringLiteral("close.blind_card")) << "left as it was";
    EXPECT_TRUE(expected->showFiguresButton()->isVisibleTo(page));
  }
}

// The last row uses a word that resembles the approval one, to show that only the exact
// "needs_approval" brings up the sheet.
INSTANTIATE_TEST_SUITE_P(Decisions, CloseUnlock,
                         ::testing::Values(UnlockCase{"NeedsApprovalApproved", "needs_approval", true},
                                           UnlockCase{"NeedsApprovalDismissed", "needs_approval", false},
                                           UnlockCase{"DenyRefuses", "deny", std::nullopt},
                                           UnlockCase{"AnyOtherWordRefuses", "needs_pin", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClosePage, AMethodRowAsksForItsAmountAndNoteOnceDisagreed) {
  open();
  auto* row = page->findChild<CloseMethodCheckForm*>(QStringLiteral("method-check.card"));
  ASSERT_TRUE(row);
  // The expected text is put together from the app's own wording, with the count 1 set between
  // isolate marks as the page does.
  EXPECT_EQ(row->detailText(), en("till.reconcile_system") + QStringLiteral(" · ") +
                                   en("till.orders.one").replace(QStringLiteral("{count}"), QStringLiteral("\u20661\u2069")));
  EXPECT_FALSE(row->fields()->childFor(QStringLiteral("declared-card")));
  // Only now may the amount and the note appear; the check above shows that the amount field was
  // absent until here.
  scene.c().notifier(closeTillProvider).markDisagreed(MethodId(QStringLiteral("card")));
  scene.settle();
  // The cast is unchecked and relies on the key: whatever stands under "declared-card" is taken to
  // be an amount field.
  auto* declared = static_cast<KavroAmountField*>(row->fields()->childFor(QStringLiteral("declared-card")));
  ASSERT_TRUE(declared);
  // Each row's amount says whose it is; the count above is the counted cash.
  EXPECT_EQ(declared->field()->input()->accessibleName(), QStringLiteral("Card, ") + en("till.reconcile_amount"));
  EXPECT_EQ(page->count()->countField()->field()->input()->accessibleName(), en("till.counted_cash"));
  EXPECT_TRUE(row->fields()->childFor(QStringLiteral("note-card")));
  EXPECT_FALSE(row->rowError()->isVisibleTo(page));
  // The cash count matches the expected cash, so the missing note in the card row is the only
  // thing left to stop the close.
  type(20000);
  pressClose();
  EXPECT_EQ(closes(), 0);
  // The row's error was hidden before the press, so it is the attempt that brings it out and not
  // the disagreement alone.
  EXPECT_TRUE(row->rowError()->isVisibleTo(page)) << "after an attempt";
  EXPECT_TRUE(row->fields()->childFor(QStringLiteral("note-card.alert")));
  EXPECT_EQ(page->count()->errorBanner()->text(), en("till.reconcile_note_required"));
}

// Runs both ways out of the warning on one page, then goes on with the close. The second round
// also shows that a stopped close can be tried again, with the count still in place.
TEST_F(ClosePage, HeldOrdersBackOrDismissedStopsTheClose) {
  preflight = ClosePreflightView({.heldCount = 2,
                                  .heldTotalMinor = 9000,
                                  .held = {heldOrder(QStringLiteral("T4")), heldOrder(QStringLiteral("Bar"))},
                                  .title = QStringLiteral("Held orders"),
                                  .message = QStringLiteral("Two orders are still held.")});
  open();
  type(20000);
  for (const char* exit : {"back", "dismissed"}) {
    pressClose();
    auto* warning = shown<HeldOrdersCloseWarning>();
    ASSERT_TRUE(warning) << exit;
    // The sheet the count speaks of shows every held order it counts, not one and a hidden rest.
    const QWidget* list = warning->findChild<QWidget*>(QStringLiteral("held-close-list"));
    ASSERT_TRUE(list);
    const QWidget* viewport = list->parentWidget();
    QStringList seen;
    for (const KavroListRow* row : list->findChildren<KavroListRow*>()) {
      // The row's rectangle is moved into the viewport's coordinates and has to fit in whole, so a
      // row that is scrolled away or cut at the edge does not count as seen.
      const QRect inView(row->mapTo(viewport, QPoint(0, 0)), row->size());
      if (row->isVisibleTo(warning) && viewport->rect().contains(inView)) seen << row->data().title;
    }
    EXPECT_EQ(seen, (QStringList{"T4", "Bar"})) << exit;
    if (QString::fromLatin1(exit) == QLatin1String("back")) {
      QTest::mouseClick(warning->backButton(), Qt::LeftButton);
    } else {
      KavroSheet::close(warning);
    }
    scene.settle();
    EXPECT_EQ(closes(), 0) << exit;
    // A stopped close has to free the button again, or the next round of the loop could not press
    // it.
    EXPECT_FALSE(page->count()->closeButton()->isBusy()) << exit;
  }
  pressClose();
  QTest::mouseClick(shown<HeldOrdersCloseWarning>()->continueButton(), Qt::LeftButton);
  scene.settle();
  EXPECT_EQ(closes(), 1);
}

// The question comes up again on the second press, so a cancelled one is not remembered as
// answered.
TEST_F(ClosePage, ACancelledLastTillQuestionStopsAndAConfirmedOneCloses) {
  core.lastTill = LastTillWarningView(3, 12500, 2);
  open();
  type(20000);
  pressClose();
  auto* body = shown<QWidget>(QStringLiteral("modal-text"));
  ASSERT_TRUE(body);
  // The secondary button cancels and the primary one confirms, as in the app's other
  // confirmations.
  QTest::mouseClick(shown<QWidget>(QStringLiteral("modal-secondary")), Qt::LeftButton);
  scene.settle();
  EXPECT_EQ(closes(), 0);
  pressClose();
  QTest::mouseClick(shown<QWidget>(QStringLiteral("modal-primary")), Qt::LeftButton);
  scene.settle();
  EXPECT_EQ(closes(), 1);
  EXPECT_EQ(core.confirmedSent, std::nullopt) << "the fake's own close hook took it";
}

TEST_F(ClosePage, AFailedCloseKeepsThePageWithItsError) {
  // Only the close itself fails; report, preflight and count check still answer, so the attempt
  // does get as far as the core.
  core.failing = {QStringLiteral("closeTill")};
  open();
  type(20000);
  pressClose();
  EXPECT_EQ(closes(), 1);
  EXPECT_TRUE(page->count()->errorBanner()->isVisibleTo(page));
  EXPECT_EQ(page->count()->errorBanner()->text(), UiText::fromError(core.failure).of(core));
  // The hook throws before it drops the own till, so the till is still open in the core as well.
  EXPECT_TRUE(scene.c().read(shellProvider).ownTill) << "nothing refreshed";
}

TEST_F(ClosePage, TheHeldOrdersCheckFailingTwiceStopsTheCloseInTheCard) {
  open();
  type(20000);
  // One press uses up both failures: the first read and the single repeat. The close then stops
  // before anything is sent.
  preflightFailures = 2;
  pressClose();
  EXPECT_EQ(closes(), 0);
  EXPECT_EQ(page->count()->errorBanner()->text(), en("till.preflight_failed"));
  // Now the first read fails and the repeat answers, so the same press goes through to the core.
  preflightFailures = 1;
  pressClose();
  EXPECT_EQ(closes(), 1) << "read once more, then it goes on";
}

// The order matters here: the report sheet stands over the page first, and the page leaves only
// once the sheet is done.
TEST_F(ClosePage, AClosedTillShowsItsReportThenThePageLeavesAndTheShellRefreshes) {
  open();
  type(20000);
  pressClose();
  auto* sheet = shown<TillReportSheet>();
  ASSERT_TRUE(sheet);
  // The report is asked for by the till's id, because after the close there is no own till left to
  // ask about.
  EXPECT_EQ(sheet->request().tillId, QStringLiteral("till-1"));
  EXPECT_EQ(sheet->title()->label().text(), en("till.closed_report_title"));
  EXPECT_EQ(scene.scope.callsOf(QStringLiteral("tillReportFor")), QStringList{"tillReportFor till-1"});
  QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
  scene.settle();
  EXPECT_FALSE(shown<CloseTillScreen>()) << "the page left";
  EXPECT_FALSE(scene.c().read(shellProvider).ownTill);
}

TEST_F(ClosePage, TheShellIsRefreshedEvenWhenThePageWentDuringTheClose) {
  // Keeps the close waiting in the core, so the page can be popped while its call is still
  // running.
  core.hold(QStringLiteral("closeTill"));
  open();
  type(20000);
  pressClose();
  scene.root->pop();
  scene.settle();
  core.ownTill.reset();
  core.releaseAll(QStringLiteral("closeTill"));
  scene.settle();
  // The shell still held the till from the refresh in SetUp, so finding none here means it was
  // read again after the page had gone.
  EXPECT_FALSE(scene.c().read(shellProvider).ownTill);
  EXPECT_FALSE(shown<TillReportSheet>()) << "no report for a page that went";
}

TEST(CloseTillScreens, RenderForPeopleToLookAt) {
  // A device size and the steps to take before the picture: `blind` hides the figures, `unlocked`
  // shows them again, `attempt` tries a close that cannot go through.
  struct ScreenCase {
    const char* name;
    QSize size;
    bool blind;
    bool unlocked;
    bool attempt;
    test::Shown::Sees shows;
  };
  const QList<ScreenCase> cases{
      {"figures_phone", test::kPhone.size, false, false, false, {{"", "till.close_title"}, {"", "till.expected_cash"}}},
      {"figures_tablet_two_columns", test::kTablet.size, false, false, false,
       {{"", "till.close_title"}, {"", "till.expected_cash"}, {"", "till.counted_cash"}}},
      {"figures_tablet_one_column", QSize(1000, 820), false, false, true,
       {{"", "till.close_title"}, {"", "till.reconcile_title"}}},
      {"blind_tablet", test::kTablet.size, true, false, false, {{"", "till.close_title"}, {"", "spot.blind_hint"}}},
      {"blind_unlocked_phone", test::kPhone.size, true, true, false, {{"", "till.expected_cash"}}}};
  for (const test::Look& look : test::kLooks) {
    for (const ScreenCase& row : cases) {
      TillScene scene(look, row.size);
      TillCore& core = scene.core;
      core.ownTill = test::tillOf(QStringLiteral("till-1"));
      core.figuresVisible = !row.blind;
      core.orders = {test::orderOf(QStringLiteral("o1"), false)};
      // A reason is always required here, so any count that differs brings the marker into the
      // picture.
      core.onCloseCountCheck = [](qint64 expected, const std::optional<qint64>& counted) {
        return CloseCountCheck(counted.has_value(), counted ? *counted - expected : 0, QString(), true);
      };
      core.onTillCashSalesMinor = [](const TillReportView&) -> qint64 { return 10000; };
      scene.c().notifier(shellProvider).refresh();
      auto* page = scene.show(new CloseTillScreen());
      CloseTillNotifier& close = scene.c().notifier(closeTillProvider);
      if (row.unlocked) close.showFigures(TillCore::previewOf(std::nullopt));
      // 19000 is 1000 under the 20000 the other tests take as expected, so the open cases show a
      // short drawer. The blind ones keep an empty count.
      if (!row.blind) close.setCounted(19000);
      if (row.attempt) {
        // The card row is marked as disagreed but gets no note, so the attempt ends in the row's
        // error, and that is what the picture is meant to show.
        close.markDisagreed(MethodId(QStringLiteral("card")));
        launch(close.close(QString(), {}));
      }
      scene.settle();
      EXPECT_TRUE(test::Shown::render(&scene.page, QStringLiteral("close_till_%1_%2")
                                                         .arg(QLatin1StringView(row.name), QLatin1StringView(look.name)))
                      .whole(row.shows, test::textsOf(QString::fromLatin1(look.rtl ? "ar" : "en"))))
          << row.name;
      Q_UNUSED(page);
    }
  }
}

}  // namespace
}  // namespace kavro
