// Cash in and out against a recording fake core that speaks simcore's texts: what `record` sends for
// a pay-in, a pay-out and an expense advance, the pay-out confirmed first, when recording is allowed,
// the advance's person cleared by switching to pay-in and by dismissing the people sheet, a failing
// people list in the banner, the shell refresh and drawer tick after the page went; the ledger's
// header with figures hidden and visible, its limit and see-all; and the page rendered.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "design_system/amount_field.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/clipped_text.h"
#include "design_system/field.h"
#include "design_system/list_row.h"
#include "design_system/sheet.h"
#include "design_system/states.h"
#include "feature_till/cash_movements_screen.h"
#include "feature_till/cash_movements_state.h"
#include "feature_till/till_scene.h"
#include "harness/screens.h"
#include "harness/shown.h"

namespace kavro {
namespace {

using test::TillCore;
using test::TillScene;

QString en(const char* key) {
  return test::enText(key);
}

// The sign of the amount picks the kind: -300 gives "pay_out", and zero or more gives "pay_in".
// The index goes into both id and note, so rows made with different indexes can be told apart.
CashMovementView movement(int i, qint64 amount) {
  return CashMovementView({.movementId = QStringLiteral("m-%1").arg(i),
                           .kind = amount < 0 ? QStringLiteral("pay_out") : QStringLiteral("pay_in"),
                           .amountMinor = amount,
                           .note = QStringLiteral("note %1").arg(i),
                           .actorName = QStringLiteral("Sara"),
                           .at = QStringLiteral("2026-12-14T07:00:00Z")});
}

// The cash page over a fake core that records what it was sent.
class CashPage : public ::testing::Test {
 protected:
  // Takes a size so that a derived fixture could show the same page on another device; the look
  // stays the first of kLooks.
  explicit CashPage(QSize size = test::kTablet.size) : scene(test::kLooks[0], size) {}
  TillScene scene;
  // Refers into `scene`, so `scene` has to stay declared above it: members are initialised in the
  // order they are declared.
  TillCore& core = scene.core;
  // What the fake's list call returns. The two record hooks append to it, so a reload after a
  // record finds the new movement.
  QList<CashMovementView> listed;
  // One text per record or advance the fake received, in the order they came.
  QStringList sent;
  // The fake's answer to onTillOrvelOn, read at each call, so a test can change it while the page
  // is open.
  bool orvel = true;
  QList<BranchPersonView> people{BranchPersonView(QStringLiteral("p-1"), QStringLiteral("Omar")),
                                 BranchPersonView(QStringLiteral("p-2"), QStringLiteral("Lina"))};
  // Null until open() has run; panel() dereferences it, so open() comes first.
  CashMovementsScreen* page = nullptr;

  // The hooks capture `this` and read the members when called, so a test may still change
  // `listed`, `orvel` or `core.failing` afterwards. The shell refresh stands last because it has
  // to find `ownTill` already set.
  void SetUp() override {
    core.ownTill = test::tillOf(QStringLiteral("till-1"));
    core.onListCashMovements = [this] { return listed; };
    core.onTillOrvelOn = [this] { return orvel; };
    core.onBranchPeople = [this] {
      if (core.failing.contains(QStringLiteral("branchPeople"))) throw core.failure;
      return people;
    };
    // The call is noted before the failure check, so a refused record would still leave its text
    // in `sent`, though nothing in `listed`.
    core.onRecordCashMovement = [this](qint64 amount, const QString& note, const std::optional<QString>& kind,
                                       const std::optional<QString>& reference) {
      // The amount is filled in first and the three texts together in one pass, so a note that
      // itself held a "%3" would not be taken for a placeholder.
      sent << QStringLiteral("movement %1 [%2] %3 %4").arg(amount).arg(note, kind.value_or(QStringLiteral("none")),
                                                             reference.value_or(QStringLiteral("none")));
      if (core.failing.contains(QStringLiteral("recordCashMovement"))) throw core.failure;
      // The size before the append serves as index, so the first movement recorded into an empty
      // list becomes m-0 and the next m-1.
      listed << movement(int(listed.size()), amount);
      return listed.last();
    };
    // An advance arrives as a positive amount with a person's id, but is listed negative: 1250
    // becomes a movement of -1250, and so a "pay_out".
    core.onRecordExpenseAdvance = [this](qint64 amount, const QString& note, const QString& person) {
      sent << QStringLiteral("advance %1 [%2] %3").arg(amount).arg(note, person);
      listed << movement(int(listed.size()), -amount);
      return listed.last();
    };
    scene.c().notifier(shellProvider).refresh();
  }
  void open() { page = scene.show(new CashMovementsScreen()); }
  CashInOutPanel* panel() { return page->panel(); }
  // Gives the notifier behind the page, so a test can set or read the form's state without going
  // through the widgets.
  CashMovementsNotifier& holder() { return scene.c().notifier(cashMovementsProvider); }
  // Types into the real inputs, so the values take the same way into the state as a teller's keys.
  // The amount is selected first and so replaced, while the note is typed onto whatever stands
  // there.
  void fill(qint64 minor, const QString& note) {
    QLineEdit* amount = static_cast<KavroAmountField*>(panel()->amountField())->field()->input();
    amount->selectAll();
    // Minor units become a decimal text with two places, so 1250 is typed as "12.50".
    QTest::keyClicks(amount, QString::number(double(minor) / 100, 'f', 2));
    QTest::keyClicks(panel()->noteField()->input(), note);
    scene.settle();
  }
  // Searches the whole scene and not just the cash page, since sheets and confirmations are looked
  // up here too. It returns the first visible widget with that name that is also a W, or null;
  // hidden ones of the same name are passed over.
  template <class W>
  W* shown(const QString& name) {
    for (QWidget* w : scene.page.findChildren<QWidget*>(name))
      if (auto* typed = dynamic_cast<W*>(w); typed && w->isVisible()) return typed;
    return nullptr;
  }
  // A fatal assertion leaves only this helper and not the test that called it, so the caller's own
  // expectations still run after a missing confirmation.
  void answerConfirm(bool yes) {
    auto* button = shown<QWidget>(yes ? QStringLiteral("modal-primary") : QStringLiteral("modal-secondary"));
    ASSERT_TRUE(button) << "a confirmation was asked";
    QTest::mouseClick(button, Qt::LeftButton);
    scene.settle();
  }
};

// One way through the form and what must reach the core for it.
struct RecordCase {
  const char* name;
  bool isIn;
  bool advance;
  // The answer given to the confirmation; a pay-in row never uses it, as no question is asked
  // there.
  bool confirmed;
  // The exact texts expected in the fixture's `sent`. An empty list marks the cancelled case and
  // also picks which state checks run.
  QStringList sent;
};

class CashRecord : public CashPage, public ::testing::WithParamInterface<RecordCase> {};

// Fills the form, presses record, answers the confirmation where one is due, then compares both
// what the core got and what is left in the form. For a confirmed pay-out, 1250 is typed as
// "12.50" and reaches the core as -1250.
TEST_P(CashRecord, SendsTheSignedMovementOrTheAdvance) {
  const RecordCase& row = GetParam();
  open();
  // Nothing is set for a pay-out, so those rows rely on the page opening in that direction.
  if (row.isIn) holder().setDirection(true);
  if (row.advance) holder().setAdvanceTo(QStringLiteral("p-2"), QStringLiteral("Lina"));
  scene.settle();
  // The blanks around the note are deliberate: the expected texts hold "[float top-up]", so the
  // note has to be trimmed before it is sent.
  fill(1250, QStringLiteral("  float top-up "));
  QTest::mouseClick(panel()->recordButton(), Qt::LeftButton);
  scene.settle();
  if (!row.isIn) answerConfirm(row.confirmed);
  // For a pay-in this shows that no question came up at all; for the others, that the answered one
  // is gone and no second one followed.
  EXPECT_FALSE(shown<QWidget>(QStringLiteral("modal-primary"))) << "no other confirmation";
  EXPECT_EQ(sent, row.sent);
  const CashMovementsState& state = holder().state();
  if (!row.sent.isEmpty()) {
    EXPECT_EQ(state.amountMinor, 0) << "the form is emptied";
    EXPECT_TRUE(state.note.isEmpty());
    EXPECT_TRUE(panel()->noteField()->text().isEmpty());
    EXPECT_FALSE(state.advanceTo);
    EXPECT_EQ(state.isIn, row.isIn) << "the direction stays";
    // Exactly one tick per record, and the same for an advance as for a plain movement.
    EXPECT_EQ(scene.c().read(drawerTickProvider), 1);
  } else {
    EXPECT_EQ(state.amountMinor, 1250) << "a cancelled pay-out keeps the form";
  }
}

// The sign separates the two calls: a pay-out goes as -1250 with its kind, an advance as plain
// 1250 with the person's id, because that call alone says the money leaves.
INSTANTIATE_TEST_SUITE_P(
    Directions, CashRecord,
    ::testing::Values(RecordCase{"PayIn", true, false, true, {"movement 1250 [float top-up] pay_in none"}},
                      RecordCase{"PayOut", false, false, true, {"movement -1250 [float top-up] pay_out none"}},
                      RecordCase{"PayOutCancelled", false, false, false, {}},
                      RecordCase{"Advance", false, true, true, {"advance 1250 [float top-up] p-2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The three form values that decide whether recording is allowed, with the expected verdict.
struct CanRecordCase {
  const char* name;
  qint64 amount;
  QString note;
  bool busy;
  bool can;
};

class CashCanRecord : public ::testing::TestWithParam<CanRecordCase> {};

// Works on a bare state without scene or page, so the rule is tested apart from how the button
// shows it.
TEST_P(CashCanRecord, NeedsAnAmountAReasonAndNoRecordRunning) {
  const CanRecordCase& row = GetParam();
  CashMovementsState state;
  state.amountMinor = row.amount;
  state.note = row.note;
  state.busy = row.busy;
  EXPECT_EQ(state.canRecord(), row.can);
}

// Each refused row differs from "Ready" in a single value, so a failing row names the condition
// that broke. A note of three blanks counts as no note.
INSTANTIATE_TEST_SUITE_P(Forms, CashCanRecord,
                         ::testing::Values(CanRecordCase{"Ready", 100, QStringLiteral("x"), false, true},
                                           CanRecordCase{"NoAmount", 0, QStringLiteral("x"), false, false},
                                           CanRecordCase{"BlankNote", 100, QStringLiteral("   "), false, false},
                                           CanRecordCase{"Busy", 100, QStringLiteral("x"), true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// On a fresh page both amount and note are missing, and the hint shown for that is the note's.
TEST_F(CashPage, ADisabledRecordButtonSaysWhatIsMissing) {
  open();
  EXPECT_FALSE(panel()->recordButton()->isButtonEnabled());
  EXPECT_EQ(panel()->recordButton()->holdHint()->message(), en("cash.note_hint"));
}

TEST_F(CashPage, TheAdvancesPersonIsClearedByPayInAndByADismissedSheet) {
  open();
  // isVisibleTo(page) asks whether the row itself is hidden within the page, whatever the state of
  // the window around it.
  ASSERT_TRUE(panel()->advance()->isVisibleTo(page));
  panel()->advance()->pick();
  scene.settle();
  // Each person's row is named after the id, so p-2 is Lina.
  auto* lina = shown<KavroListRow>(QStringLiteral("cash.person.p-2"));
  ASSERT_TRUE(lina);
  QTest::mouseClick(lina, Qt::LeftButton);
  scene.settle();
  EXPECT_EQ(holder().state().advanceTo, QStringLiteral("p-2"));
  // Both turns happen before the scene settles, so the choice has to be dropped by the change of
  // direction itself and not by a redraw in between.
  holder().setDirection(true);
  holder().setDirection(false);
  scene.settle();
  EXPECT_FALSE(holder().state().advanceTo) << "gone after going in and back out";

  // A person is set first, so that the dismissal has something to clear; with no choice made the
  // check below would hold anyway.
  holder().setAdvanceTo(QStringLiteral("p-1"), QStringLiteral("Omar"));
  panel()->advance()->pick();
  scene.settle();
  KavroSheet::close(shown<QWidget>(QStringLiteral("cash.people")));
  scene.settle();
  EXPECT_FALSE(holder().state().advanceTo) << "a dismissed sheet clears the choice";
}

TEST_F(CashPage, AFailingPeopleListShowsInTheBannerAndTheRowHidesWithTheSwitchOff) {
  // Set before the page opens, though the list is only asked for once the advance row is picked.
  core.failing = {QStringLiteral("branchPeople")};
  open();
  panel()->advance()->pick();
  scene.settle();
  EXPECT_FALSE(shown<QWidget>(QStringLiteral("cash.people")));
  EXPECT_TRUE(panel()->errorBanner()->isVisibleTo(page));
  EXPECT_EQ(panel()->errorBanner()->text(), UiText::fromError(core.failure).of(core));

  // The page is not told of the change. The direction is turned away and back, which ends on
  // pay-out as before, so the hidden row comes down to the switch.
  orvel = false;
  holder().setDirection(true);
  holder().setDirection(false);
  scene.settle();
  EXPECT_FALSE(panel()->advance()->isVisibleTo(page));
}

TEST_F(CashPage, TheShellAndTheDrawerTickLearnOfAMovementAfterThePageWent) {
  // The fake holds back its answer to this call until releaseAll, which leaves time to take the
  // page away in between.
  core.hold(QStringLiteral("recordCashMovement"));
  open();
  holder().setDirection(true);
  holder().setAmount(500);
  holder().setNote(QStringLiteral("float"));
  // Started through the notifier and not the button, and not waited for: the record is still
  // running when the page is popped.
  launch(holder().record());
  scene.settle();
  scene.root->pop();
  scene.settle();
  core.releaseAll(QStringLiteral("recordCashMovement"));
  scene.settle();
  EXPECT_EQ(scene.c().read(drawerTickProvider), 1);
}

// One ledger to show: `figures` says whether sums may be seen, and an empty `limit` means that all
// rows are listed.
struct LedgerCase {
  const char* name;
  int movements;
  bool figures;
  std::optional<int> limit;
  int rows;
  bool seeAll;
  QString summary;
};

class CashLedgerRows : public CashPage, public ::testing::WithParamInterface<LedgerCase> {};

TEST_P(CashLedgerRows, ShowTheCountTheNetAndTheLimit) {
  const LedgerCase& row = GetParam();
  // Even indexes pay in 1000 and odd ones pay out 300, so six movements net 3 x 1000 - 3 x 300 =
  // 2100, shown as 21.00.
  for (int i = 0; i < row.movements; ++i) listed << movement(i, i % 2 ? -300 : 1000);
  core.figuresVisible = row.figures;
  auto* ledger = scene.show(new CashLedger({.limit = row.limit, .onSeeAll = [] {}}));
  EXPECT_EQ(ledger->rowCount(), row.rows);
  EXPECT_EQ(ledger->seeAll()->isVisibleTo(ledger), row.seeAll);
  EXPECT_EQ(ledger->summaryText(), row.summary);
}

// Count and net cover all movements, not just the rows within the limit: the first case lists four
// rows but says 6. The count sits between the Unicode isolate marks U+2066 and U+2069, which keep
// it in order inside right-to-left text.
INSTANTIATE_TEST_SUITE_P(
    Ledgers, CashLedgerRows,
    ::testing::Values(LedgerCase{"SixOverFour", 6, true, 4, 4, true,
                                 QStringLiteral("\u20666\u2069 · Net +SAR 21.00")},
                      LedgerCase{"FourFit", 4, true, 4, 4, false, QStringLiteral("\u20664\u2069 · Net +SAR 14.00")},
                      LedgerCase{"FiguresHidden", 3, false, std::nullopt, 3, false, QStringLiteral("\u20663\u2069")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CashPage, TheLedgerShowsAFailureOnlyWhenNothingIsListed) {
  core.failing = {QStringLiteral("listCashMovements")};
  // Replaces the hook from SetUp, which never fails, with one that throws as long as the call is
  // named in `core.failing`.
  core.onListCashMovements = [this]() -> QList<CashMovementView> {
    if (core.failing.contains(QStringLiteral("listCashMovements"))) throw core.failure;
    return listed;
  };
  auto* ledger = scene.show(new CashLedger());
  auto* error = dynamic_cast<ErrorState*>(ledger->shownState());
  ASSERT_TRUE(error);
  // The failure is lifted before the retry is pressed, so the retry has a list to show.
  core.failing.clear();
  listed << movement(0, 500);
  QTest::mouseClick(error->retryButton(), Qt::LeftButton);
  scene.settle();
  EXPECT_EQ(ledger->rowCount(), 1);
  // The same failure again, but now with one row on show: the reload must neither empty the list
  // nor cover it.
  core.failing = {QStringLiteral("listCashMovements")};
  launch(scene.c().notifier(cashMovementsProvider).load());
  scene.settle();
  EXPECT_EQ(ledger->rowCount(), 1) << "the list stays, no error over it";
  EXPECT_FALSE(dynamic_cast<ErrorState*>(ledger->shownState()));
}

TEST(CashScreens, RenderForPeopleToLookAt) {
  struct ScreenCase {
    const char* name;
    // Runs before the page is shown, to prepare the fake and its list; `act` runs after, on the
    // notifier the page is already using.
    std::function<void(TillCore&, QList<CashMovementView>&)> setUp;
    std::function<void(CashMovementsNotifier&)> act;
    test::Shown::Sees shows;
  };
  const QList<ScreenCase> cases{
      {"pay_in_listed",
       [](TillCore&, QList<CashMovementView>& l) {
         for (int i = 0; i < 3; ++i) l << movement(i, i % 2 ? -300 : 1000);
       },
       [](CashMovementsNotifier& h) { h.setDirection(true); },
       {{"", "cash.title"}, {"", "note 1"}, {"", "cash.net"}}},
      {"pay_out_advance_empty", [](TillCore&, QList<CashMovementView>&) {},
       [](CashMovementsNotifier& h) { h.setAdvanceTo(QStringLiteral("p-1"), QStringLiteral("Omar")); },
       {{"", "cash.empty"}, {"", "cash.expense_advance"}, {"", "Omar"}}},
      {"error_figures_hidden",
       [](TillCore& core, QList<CashMovementView>& l) {
         core.figuresVisible = false;
         l << movement(0, 1000);
       },
       [](CashMovementsNotifier& h) { h.fail(UiText::fromKey(QStringLiteral("err.generic"))); },
       {{"", "err.generic"}}},
  };
  for (const test::Device& device : {test::kPhone, test::kTablet}) {
    for (const test::Look& look : test::kLooks) {
      for (const ScreenCase& row : cases) {
        // A fresh scene for every picture, so no state carries over from one case to the next.
        TillScene scene(look, device.size);
        // Shared with the hook below. The scene is declared earlier and so destroyed later than
        // this pointer, and the hook's own copy keeps the list alive until then.
        auto listed = std::make_shared<QList<CashMovementView>>();
        row.setUp(scene.core, *listed);
        scene.core.onListCashMovements = [listed] { return *listed; };
        scene.core.onTillOrvelOn = [] { return true; };
        scene.c().notifier(shellProvider).refresh();
        scene.show(new CashMovementsScreen());
        row.act(scene.c().notifier(cashMovementsProvider));
        scene.settle();
        EXPECT_TRUE(test::Shown::render(&scene.page, QStringLiteral("cash_%1_%2_%3")
                                                           .arg(QLatin1StringView(row.name), QLatin1StringView(device.name),
                                                                QLatin1StringView(look.name)))
                        .whole(row.shows, test::textsOf(QString::fromLatin1(look.rtl ? "ar" : "en"))))
            << row.name;
      }
    }
  }
}

}  // namespace
}  // namespace kavro
