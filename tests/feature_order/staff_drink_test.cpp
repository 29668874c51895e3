// Staff drinks: recording by the core's decision (with a manager's approval, dismissed, refused, or
// failing), the tool's visibility, the edit form, the price of a marked line, the landing, and the
// sheet's screens.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/field.h"
#include "design_system/looks.h"
#include "design_system/theme.h"
#include "feature_order/sell_cart_lines.h"
#include "feature_order/staff_drink_sheet.h"
#include "harness/screens.h"
#include "order_hub/hub_core.h"
#include "order_hub/hub_window.h"
#include "simcore/sim_clock.h"
#include "simcore/simcore_fixture.h"
#include "toolkit/accessible_control.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// Every line is the same large latte; tests tell lines apart by the key, which also ends the
// object names they look up, such as "staff-badge-l2".
CartLineView drink(const QString& key, std::optional<CartStaffDrinkView> mark = std::nullopt) {
  return CartLineView({.lineKey = key,
                       .itemId = QStringLiteral("it-latte"),
                       .name = QStringLiteral("Latte"),
                       .sizeLabel = QStringLiteral("Large"),
                       .qty = 1,
                       .lineTotalMinor = 1800,
                       .staffDrink = std::move(mark),
                       .kind = QStringLiteral("item")});
}

// The charged amount decides how the line reads: 0 is shown as free, while 150 is shown as extras
// with their own amount.
CartStaffDrinkView markOf(const QString& note, qint64 charged) {
  return CartStaffDrinkView(QString(), note, 0, charged);
}

// The reason is built from the act, so a test can tell the decision's reason from the hint when
// both could stand under the note. The warning's flag and its text are switched together.
StaffDrinkPreviewView previewWith(const QString& act, bool allowed = true, bool offer = true, bool warns = false) {
  return StaffDrinkPreviewView({.offer = offer,
                                .decision = ActDecisionView(act, QStringLiteral("reason: ") + act),
                                .staff = StaffDrinkDecision(allowed, std::nullopt, warns, StaffPoolDay({})),
                                .hint = QStringLiteral("Say who it is for"),
                                .warning = warns ? QStringLiteral("Over allowance") : QString(),
                                .tag = QStringLiteral("2 left")});
}

const ApprovalView kApproval({.auxText = QStringLiteral("appr-1")});

// The sheet over a hub whose core answers the preview and records what was marked; the manager's
// answer is the test's.
struct StaffScope : test::HubScope {
  // Declared ahead of the screen, so the window and its sheets are built after the fake clock and
  // destroyed before it.
  ScopedFakeClock clock;
  // Left empty, the approval counts as dismissed.
  std::optional<ApprovalView> managerAnswer;
  QStringList asked;  // "act reason"
  test::HubWindow screen{container};
  // Tests replace it while the scope is alive; the next question to the core gets the new answer.
  // Once it is reset, the core fails as if it were offline.
  std::optional<StaffDrinkPreviewView> preview = previewWith(QStringLiteral("allow"));
  QStringList marked;  // "mark key note approval", "unmark key", "note key text"
  QStringList previewNotes;
  std::optional<KavroError> markFails;

  // The asker goes to the base class before this struct's members exist. That works because it
  // merely captures `this` here and reads the members later, when a sheet asks for approval.
  StaffScope()
      : test::HubScope(std::make_shared<test::HubCore>(),
                       {managerAskProvider.overrideWithValue(ManagerAsk([this](QWidget*, ManagerAct act) {
                         return ApprovalAsker(
                             [this, act](const QString& reason) -> QCoro::Task<std::optional<ApprovalView>> {
                               asked << act.act + QLatin1Char(' ') + reason;
                               // Read at the moment of asking, so a test may set the answer after
                               // the sheet is open.
                               co_return managerAnswer;
                             });
                       }))}) {
    core->onPreviewStaffDrink = [this](const StaffDrinkInput& input) -> StaffDrinkPreviewView {
      // Noted ahead of the failure below, so the list has every question asked, answered or not.
      previewNotes << input.note();
      if (!preview) throw KavroError::offline(QStringLiteral("down"));
      return *preview;
    };
    core->onMarkStaffDrink = [this](const auto&, const QString& key, const QString& note, const auto& approval) {
      // Thrown before the entry is written, so a failed attempt leaves no trace in `marked` and
      // its size counts the marks that went through.
      if (markFails) throw *markFails;
      // A dash stands for a call without approval, which lets one string show both what was
      // written and on whose word.
      marked << QStringLiteral("mark %1 %2 %3").arg(key, note, approval ? approval->auxText() : QStringLiteral("-"));
      return QList<CartLineView>();
    };
    core->onUnmarkStaffDrink = [this](const auto&, const QString& key) {
      marked << QStringLiteral("unmark ") + key;
      return QList<CartLineView>();
    };
    core->onEditStaffDrinkNote = [this](const auto&, const QString& key, const QString& note) {
      marked << QStringLiteral("note %1 %2").arg(key, note);
      return QList<CartLineView>();
    };
    core->onCartLines = [this](const auto&) {
      // Logged so that a test can see the cart being read again after a change.
      core->calls << QStringLiteral("cartLines");
      return QList<CartLineView>();
    };
    // The rest of the cart is answered with empty values, since these tests look at the lines and
    // the sheet.
    core->onCartTotals = [](const auto&) { return CartTotals({}); };
    core->onCartMeta = [](const auto&) { return CartMeta({}); };
    core->onCartAppliedDeals = [](const auto&) { return QList<AppliedDealView>(); };
    core->onCartDealSuggestions = [](const auto&) { return QList<DealSuggestion>(); };
    core->onTakeDealNotices = [](const auto&) { return QStringList(); };
    core->onTakeStaffDrinkNotices = [](const auto&) { return QStringList(); };
    settle();
  }
  ~StaffScope() {
    // An open sheet closes before its navigator goes.
    while (screen.nav->routes().size() > 1) {
      screen.nav->pop();
      settle();
    }
  }
  // A second of fake time, used as enough for previews, animations and route changes to finish;
  // the test does not really wait.
  void settle() { clock.advance(Millis{1000}); }
  StaffDrinkSheet* sheet() const {
    QWidget* top = screen.top();
    // Searched under the topmost route by object name, so null means that no staff drink sheet is
    // on top. Tests use that as the sign that it closed.
    return top ? dynamic_cast<StaffDrinkSheet*>(top->findChild<QWidget*>(QStringLiteral("staff-drink-sheet"))) : nullptr;
  }
  StaffDrinkSheet* open(const CartLineView& line) {
    // Launched and not awaited, because the test has to type and press while the sheet is still
    // open.
    launch(showStaffDrinkSheet(screen.page, line, CartPlace::counter()), "sheet");
    settle();
    return sheet();
  }
  KavroButton* button(const char* name) const {
    return sheet() ? sheet()->findChild<KavroButton*>(QString::fromLatin1(name)) : nullptr;
  }
  QString below() const {
    // The sheet must be open, as it is used unchecked here. Text that exists but is hidden counts
    // as empty, so the result is what a person would read under the note.
    auto* text = sheet()->findChild<KavroClippedText*>(QStringLiteral("staff-drink-below-note"));
    return text && text->isVisibleTo(sheet()) ? text->label().text() : QString();
  }
};

struct RecordRow {
  const char* name;
  const char* act;
  std::optional<ApprovalView> manager;
  QStringList marked;
  bool closed;
  QString below;  // under the note: the error, else the core's hint for the typed note
};

class StaffDrinkRecord : public ::testing::TestWithParam<RecordRow> {};

TEST_P(StaffDrinkRecord, ByTheCoresDecision) {
  const RecordRow& row = GetParam();
  StaffScope scope;
  // Set before the sheet opens, because the sheet asks for its first preview while opening.
  scope.preview = previewWith(QString::fromLatin1(row.act));
  scope.managerAnswer = row.manager;
  StaffDrinkSheet* sheet = scope.open(drink(QStringLiteral("l1")));
  ASSERT_NE(sheet, nullptr);
  // The blanks at both ends show whether the note is trimmed on its way. They come back in the
  // expected entry "mark l1  for Omar  -", where each double space is one separator plus one typed
  // blank.
  sheet->noteField()->input()->setText(QStringLiteral(" for Omar "));
  scope.settle();
  EXPECT_EQ(scope.previewNotes.last(), QStringLiteral(" for Omar ")) << "the live preview has the note as typed";
  QTest::mouseClick(scope.button("staff-drink-save"), Qt::LeftButton);
  scope.settle();
  EXPECT_EQ(scope.marked, row.marked);
  EXPECT_EQ(scope.sheet() == nullptr, row.closed);
  if (!row.closed) {
    EXPECT_FALSE(scope.sheet()->busy());
    EXPECT_EQ(scope.below(), row.below);
  } else {
    // On success the sheet is gone, so the message has to appear outside it, as a toast.
    ASSERT_TRUE(scope.toast()) << "said after the sheet closed";
    // No words are loaded in this scope, so the text key itself appears, followed by the item's
    // name.
    EXPECT_EQ(scope.toast()->message, QStringLiteral("staff_pool.recorded · Latte"));
  }
  if (QString::fromLatin1(row.act) == QLatin1String("needs_approval")) {
    // The manager is shown the decision's own reason together with the act. The other decisions
    // must not ask at all.
    EXPECT_EQ(scope.asked, QStringList{QStringLiteral("orders.staff_drink.record reason: needs_approval")});
  } else {
    EXPECT_TRUE(scope.asked.isEmpty());
  }
}

// Two rows share "needs_approval" and differ in the manager's answer alone. A dismissal marks
// nothing and leaves the hint standing, since nobody made an error; a refusal puts the decision's
// reason in the hint's place.
INSTANTIATE_TEST_SUITE_P(
    StaffDrinks, StaffDrinkRecord,
    ::testing::Values(
        RecordRow{"Allowed", "allow", std::nullopt, {QStringLiteral("mark l1  for Omar  -")}, true, QString()},
        RecordRow{"Approved", "needs_approval", kApproval, {QStringLiteral("mark l1  for Omar  appr-1")}, true,
                  QString()},
        RecordRow{"ApprovalDismissed", "needs_approval", std::nullopt, {}, false, QStringLiteral("Say who it is for")},
        RecordRow{"Refused", "refused", std::nullopt, {}, false, QStringLiteral("reason: refused")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StaffDrinks, AFailedRecordIsShownUnderTheNoteAndASecondPressWhileBusyDoesNothing) {
  StaffScope scope;
  scope.markFails = KavroError::offline(QStringLiteral("connect /run/kavro.sock refused"));
  StaffDrinkSheet* sheet = scope.open(drink(QStringLiteral("l1")));
  ASSERT_NE(sheet, nullptr);
  sheet->record();
  scope.settle();
  // After a failure the sheet must be free again, or the second part of this test could not
  // record.
  EXPECT_FALSE(sheet->busy());
  EXPECT_FALSE(scope.below().isEmpty());
  EXPECT_FALSE(scope.below().contains(QStringLiteral("/run/kavro.sock"))) << "never the error's raw text";

  scope.markFails.reset();
  // Changing the answer does not reach the open sheet by itself; it still holds the earlier
  // decision until a new preview is asked for, which typing brings about below.
  scope.preview = previewWith(QStringLiteral("needs_approval"));
  scope.settle();
  sheet->noteField()->input()->setText(QStringLiteral("x"));  // the preview follows the note
  scope.managerAnswer = kApproval;
  // Held open: the approval is asked once however often the button is pressed.
  sheet->record();
  // No time passes between the two calls, so this one arrives while the first is still at work. It
  // must neither ask the manager again nor mark twice.
  sheet->record();
  scope.settle();
  EXPECT_EQ(scope.asked.size(), 1);
  // The earlier failed attempt was not logged, so the single entry is the approved one.
  EXPECT_EQ(scope.marked.size(), 1);
}

struct TileRow {
  const char* name;
  std::optional<QString> tableId;
  bool charging;
  bool marked;
  bool preview;
  bool shows;
};

class StaffDrinkTileShows : public ::testing::TestWithParam<TileRow> {};

// Each condition is checked through the tile's visibility, with the core's preview allowing and
// offering the drink unless the row takes the preview away.
TEST_P(StaffDrinkTileShows, OnlyOnAChargingCounterCartForAnUnmarkedLine) {
  const TileRow& row = GetParam();
  StaffScope scope;
  // The core now fails to answer, and the tile has to hide without an error of its own.
  if (!row.preview) scope.preview.reset();
  const CartLineView line = drink(QStringLiteral("l1"), row.marked ? std::optional(markOf(QString(), 0)) : std::nullopt);
  auto* tile = new StaffDrinkTile(line, test::placeOf(row.tableId), true, row.charging, std::nullopt, scope.screen.page);
  scope.settle();
  EXPECT_EQ(tile->isVisibleTo(scope.screen.page), row.shows);
  // The inner control exists even in the hidden cases, so the check above is about visibility and
  // not about a tile that was never built.
  EXPECT_NE(tile->findChild<QWidget*>(QStringLiteral("staff-drink-l1")), nullptr);
}

// The first row meets every condition, and each of the others changes exactly one of them: the
// table, the charging, the mark or the preview. A failing row therefore names the condition that
// broke.
INSTANTIATE_TEST_SUITE_P(StaffDrinks, StaffDrinkTileShows,
                         ::testing::Values(TileRow{"Counter", std::nullopt, true, false, true, true},
                                           TileRow{"TableCart", QStringLiteral("T1"), true, false, true, false},
                                           TileRow{"FiringCart", std::nullopt, false, false, true, false},
                                           TileRow{"MarkedLine", std::nullopt, true, true, true, false},
                                           TileRow{"NoPreview", std::nullopt, true, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StaffDrinks, ACartLineOffersTheToolWhenSelectedAndAMarkedLineShowsItsBadgeAndPrice) {
  StaffScope scope;
  auto* plain = new RoundLine({.line = drink(QStringLiteral("l1")), .currency = QStringLiteral("SAR"), .charging = true},
                              scope.screen.page);
  plain->resize(420, 200);
  auto* marked = new RoundLine({.line = drink(QStringLiteral("l2"), markOf(QStringLiteral("Omar"), 0)),
                                .currency = QStringLiteral("SAR"), .charging = true},
                               scope.screen.page);
  marked->resize(420, 200);
  plain->show();
  marked->show();
  scope.settle();
  // Selection is held per cart, so the counter's provider is the one to toggle. Only l1 is
  // selected; l2 shows its badge without it.
  scope.container.notifier(selectedCartLineProvider(CartPlace::counter())).toggle(QStringLiteral("l1"));
  scope.settle();
  EXPECT_TRUE(plain->tools()->hasTool(QStringLiteral("staff")));
  // Counts the visible widgets of that name and not all of them, since a line may hold the same
  // tool in more than one form with one of them hidden.
  const auto shown = [](QWidget* line, const char* name) {
    const QList<QWidget*> found = line->findChildren<QWidget*>(QLatin1StringView(name));
    return std::count_if(found.begin(), found.end(), [line](QWidget* w) { return w->isVisibleTo(line); });
  };
  EXPECT_EQ(shown(plain, "staff-drink-l1"), 1) << "one form of the tool at a time";
  EXPECT_EQ(shown(plain, "staff-badge-l1"), 0);
  EXPECT_FALSE(marked->tools()->hasTool(QStringLiteral("staff"))) << "a marked line is not offered it again";
  EXPECT_EQ(shown(marked, "staff-badge-l2"), 1);
  // The badge is a button named by its tag, with a press.
  QAccessibleInterface* badge = accessibleInterfaceOf(marked->findChild<QWidget*>(QStringLiteral("staff-badge-l2")));
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->role(), QAccessible::Button);
  ASSERT_NE(badge->actionInterface(), nullptr);
  EXPECT_TRUE(badge->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  EXPECT_FALSE(badge->text(QAccessible::Name).isEmpty());
  EXPECT_EQ(shown(marked, "staff-normal-l2"), 1) << "the price stands in for the amount";
}

TEST(StaffDrinks, EveryLinesToolIsAskedAgainAfterAChangeAndTheCartRead) {
  StaffScope scope;
  // The drink is allowed but not offered, and that alone keeps the tile hidden.
  scope.preview = previewWith(QStringLiteral("allow"), true, false);
  auto* tile = new StaffDrinkTile(drink(QStringLiteral("l2")), CartPlace::counter(), false, true, QStringLiteral("Staff"),
                                  scope.screen.page);
  scope.settle();
  EXPECT_FALSE(tile->isVisibleTo(scope.screen.page));
  // Nothing tells the tile of this new answer. It may show only once a change to the cart makes it
  // ask again.
  scope.preview = previewWith(QStringLiteral("allow"));
  // Earlier reads are forgotten, so a "cartLines" entry found at the end belongs to the opening
  // and recording that follow.
  scope.core->calls.clear();
  // The change is made on l1 while the tile belongs to l2, which shows that other lines ask again
  // and not just the one that was marked.
  StaffDrinkSheet* sheet = scope.open(drink(QStringLiteral("l1")));
  sheet->record();
  scope.settle();
  EXPECT_TRUE(tile->isVisibleTo(scope.screen.page)) << "asked again";
  EXPECT_TRUE(scope.core->calls.contains(QStringLiteral("cartLines")));
}

TEST(StaffDrinks, TheEditFormSavesTheNoteAsTypedOrRemovesTheMark) {
  StaffScope scope;
  // A line that already has a mark opens the form for editing, filled with its note; without a
  // mark the same sheet records.
  StaffDrinkSheet* sheet = scope.open(drink(QStringLiteral("l1"), markOf(QStringLiteral("Omar"), 0)));
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->editing());
  EXPECT_EQ(sheet->noteField()->text(), QStringLiteral("Omar"));
  sheet->noteField()->input()->setText(QStringLiteral("   "));
  scope.settle();
  EXPECT_FALSE(scope.button("staff-drink-save-note")->isButtonEnabled()) << "a blank note";
  // The leading blank must survive: the expected entry "note l1  Omar, no sugar" has the separator
  // and the typed blank side by side.
  sheet->noteField()->input()->setText(QStringLiteral(" Omar, no sugar"));
  scope.settle();
  ASSERT_TRUE(scope.button("staff-drink-save-note")->isButtonEnabled());
  QTest::mouseClick(scope.button("staff-drink-save-note"), Qt::LeftButton);
  scope.settle();
  EXPECT_EQ(scope.marked, QStringList{QStringLiteral("note l1  Omar, no sugar")});
  EXPECT_EQ(scope.toast()->message, QStringLiteral("staff_pool.note_saved"));

  // Saving has closed the first sheet, so the pointer is taken anew. The line passed in still has
  // its old note, which does not matter for removing the mark.
  sheet = scope.open(drink(QStringLiteral("l1"), markOf(QStringLiteral("Omar"), 0)));
  QTest::mouseClick(scope.button("staff-drink-remove"), Qt::LeftButton);
  scope.settle();
  EXPECT_EQ(scope.marked.last(), QStringLiteral("unmark l1"));
  EXPECT_EQ(scope.sheet(), nullptr);
}

TEST(StaffDrinks, AMarkedLinesPriceIsFreeOrItsExtras) {
  StaffScope scope;
  // Three lines side by side: nothing charged, 150 charged, and no mark. The first has a label but
  // no charged amount, the second has both, and the third must not show the widget at all.
  auto* free = new StaffDrinkPrice(drink(QStringLiteral("l1"), markOf(QString(), 0)), QStringLiteral("SAR"),
                                   scope.screen.page);
  auto* extras = new StaffDrinkPrice(drink(QStringLiteral("l2"), markOf(QString(), 150)), QStringLiteral("SAR"),
                                     scope.screen.page);
  auto* plain = new StaffDrinkPrice(drink(QStringLiteral("l3")), QStringLiteral("SAR"), scope.screen.page);
  scope.settle();
  EXPECT_NE(free->findChild<QWidget*>(QStringLiteral("staff-normal-l1")), nullptr);
  EXPECT_EQ(free->findChild<KavroClippedText*>(QStringLiteral("staff-charged-label-l1"))->label().text(),
            QStringLiteral("staff_pool.line_free"));
  EXPECT_EQ(free->findChild<QWidget*>(QStringLiteral("staff-charged-l1")), nullptr);
  EXPECT_EQ(extras->findChild<KavroClippedText*>(QStringLiteral("staff-charged-label-l2"))->label().text(),
            QStringLiteral("staff_pool.line_extras"));
  EXPECT_NE(extras->findChild<QWidget*>(QStringLiteral("staff-charged-l2")), nullptr);
  EXPECT_FALSE(plain->isVisibleTo(scope.screen.page));
}

TEST(StaffDrinksGallery, TheSheetToRecordAndToEdit) {
  for (const test::Look& look : test::kLooks) {
    StaffScope scope;
    QFile file(look.rtl ? QStringLiteral(":/simcore/data/texts.ar.json") : QStringLiteral(":/simcore/data/texts.en.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject words = QJsonDocument::fromJson(file.readAll()).object();
    // Words are captured by value because the core keeps this function beyond the statement that
    // made it. A key without a translation comes back as itself, so a gap shows up in the image.
    // Set before the sheet opens, so its first texts are already translated.
    scope.core->onTr = [words](const QString& key) { return words.value(key).toString(key); };
    KavroThemeManager theme;
    theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
    theme.attach(&scope.screen.window);
    scope.screen.window.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Needs approval and warns as well, so the picture shows the record form with its warning in
    // place.
    scope.preview = previewWith(QStringLiteral("needs_approval"), true, true, true);
    scope.open(drink(QStringLiteral("l1")));
    test::renderScreen(&scope.screen.window, QStringLiteral("staff_drink_record_%1").arg(QLatin1String(look.name)));
    // Closed and settled before the edit form opens, so that the second image does not have the
    // first sheet beneath it.
    scope.screen.nav->pop();
    scope.settle();
    scope.open(drink(QStringLiteral("l1"), markOf(QStringLiteral("Omar"), 150)));
    test::renderScreen(&scope.screen.window, QStringLiteral("staff_drink_edit_%1").arg(QLatin1String(look.name)));
    scope.screen.nav->pop();
    scope.settle();
  }
}

// ---- through simcore -------------------------------------------------------------------------------

struct SimRow {
  const char* name;
  const char* pin;      // who signs in
  const char* manager;  // the PIN given to the approval sheet; "" when none is asked
  bool marked;
  bool errorShown;
};

class StaffDrinkSimcore : public test::SimcoreFixture, public ::testing::WithParamInterface<SimRow> {
 protected:
  ScopedFakeClock clock;
  // Optional, because the container needs the core that the base fixture provides, and because
  // TearDown() has to destroy both in a chosen order.
  std::optional<ProviderContainer> container;
  std::optional<test::HubWindow> screen;
  QStringList asked;

  void SetUp() override {
    // Simulated time is fixed before the base fixture starts, so the set-up and the sign-in
    // already run at that time and the day's allowance does not depend on when the tests run.
    simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));
    SimcoreFixture::SetUp();
    signIn(GetParam().pin);
    const QString managerPin = QString::fromLatin1(GetParam().manager);
    // Stands in for the approval sheet, but the PIN goes to the real check in simcore. The act is
    // noted first, so a wrong PIN still counts as having been asked.
    ManagerAsk ask = [this, managerPin](QWidget*, ManagerAct act) {
      return ApprovalAsker([this, managerPin, act](const QString&) -> QCoro::Task<std::optional<ApprovalView>> {
        asked << act.act;
        try {
          co_return co_await act.approve(managerPin);
        } catch (const KavroError&) {
          co_return std::nullopt;  // the approval sheet says why and stays; here it is closed
        }
      });
    };
    container.emplace(std::vector<Override>{bridgeProvider.overrideWithValue(core),
                                            managerAskProvider.overrideWithValue(std::move(ask))});
    // The connectivity refresh is replaced by a function that does nothing, so it starts no work
    // of its own in these tests.
    container->notifier(connectivityRefreshProvider).set(std::function<void()>([] {}));
    screen.emplace(*container);
  }
  // Order matters: open sheets close first, then the screen goes, then the container it was built
  // on. Simcore is reset after nothing uses it any longer, and the clock returns to system time
  // for the tests that follow.
  void TearDown() override {
    while (screen->nav->routes().size() > 1) {
      screen->nav->pop();
      pump();
    }
    screen.reset();
    container.reset();
    simcore::TestControl::reset();
    simcore::SimClock::useSystem();
  }
  // Each round lets simcore work, delivers queued calls to their receivers and moves the fake
  // clock by 100 ms, 3 seconds in all. One pass is not enough, because an answer delivered in one
  // round can start the next call, such as preview, then approval, then mark.
  void pump() {
    for (int i = 0; i < 30; ++i) {
      simcore::Runtime::instance().drain();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      clock.advance(Millis{100});
    }
  }
};

TEST_P(StaffDrinkSimcore, RecordedByTheCoresDecision) {
  const SimRow& row = GetParam();
  // The line is added through the real core, so its key and contents are valid there when the
  // sheet marks it.
  const CartLineView karak = settled(core->cartAdd(std::nullopt, QStringLiteral("it-karak"), QString(), 0)).first();
  launch(showStaffDrinkSheet(screen->page, karak, CartPlace::counter()), "sheet");
  pump();
  auto* sheet = dynamic_cast<StaffDrinkSheet*>(screen->top()->findChild<QWidget*>(QStringLiteral("staff-drink-sheet")));
  ASSERT_NE(sheet, nullptr);
  sheet->noteField()->input()->setText(QStringLiteral("Ali"));
  // Lets the preview for the typed note arrive, since recording goes by the decision the sheet
  // holds.
  pump();
  sheet->record();
  pump();
  // Read back from the core and not from the sheet, so the mark is known to be stored.
  const CartLineView after = settled(core->cartLines(std::nullopt)).first();
  EXPECT_EQ(after.staffDrink().has_value(), row.marked);
  // Both sides must agree: a row without a PIN must not ask for approval, and a row with one must.
  EXPECT_EQ(asked.isEmpty(), QLatin1String(row.manager).isEmpty());
  if (!row.marked) {
    ASSERT_EQ(screen->top()->findChild<QWidget*>(QStringLiteral("staff-drink-sheet")), sheet);
    EXPECT_FALSE(sheet->busy());
    // A wrong PIN ends as a dismissed approval and leaves no error on the sheet, while the core's
    // refusal does.
    EXPECT_EQ(sheet->error().has_value(), row.errorShown);
  } else {
    EXPECT_EQ(after.staffDrink()->note(), QStringLiteral("Ali"));
  }
}

// The PIN that signs in decides the path: the teller needs a manager, the manager records without
// being asked, and the waiter is refused before any approval is sought. The wrong PIN shows that
// asking alone is not enough.
INSTANTIATE_TEST_SUITE_P(StaffDrinks, StaffDrinkSimcore,
                         ::testing::Values(SimRow{"TellerWithTheManagersPin", "1111", "9999", true, false},
                                           SimRow{"TellerWithAWrongPin", "1111", "4321", false, false},
                                           SimRow{"ManagerAlone", "9999", "", true, false},
                                           SimRow{"WaiterMayNot", "2222", "", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro
