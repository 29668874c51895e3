// The manager actions review against a recording fake core that speaks simcore's texts: the banner,
// the toggle rule as drawn, the ids a batch sends (nothing picked, narrowed, emptied again, and an act
// arriving while the PIN sheet is open), the PIN rule, authorize disabled, a cleared list with its
// outcome, a refusal kept in the sheet, the flags refreshed only for a service-backed session; and the
// page rendered.
#include <gtest/gtest.h>

#include <QTest>

#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/field.h"
#include "design_system/list_row.h"
#include "design_system/sheet.h"
#include "feature_checkout/manager_approval.h"
#include "feature_till/manager_actions.h"
#include "feature_till/till_scene.h"
#include "harness/screens.h"
#include "harness/shown.h"

namespace kavro {
namespace {

using test::TillCore;
using test::TillScene;

// The id also goes into the reference text, so acts built here differ in both: "a" gives "W-a".
ManagerActionView actionOf(const QString& id, const QString& status = QStringLiteral("pending")) {
  return ManagerActionView({.id = id,
                            .status = status,
                            .title = QStringLiteral("Costly write-off"),
                            .subtitle = QStringLiteral("12 Croissant · SAR 84.00"),
                            .refText = QStringLiteral("W-") + id,
                            .staffName = QStringLiteral("Sara"),
                            .createdAt = QStringLiteral("2026-12-14T09:00:00Z")});
}

// The count and the banner text both follow from the ids, so they cannot disagree with the list.
// An empty list of ids stands for a review with nothing waiting.
ManagerActionsView viewOf(const QStringList& ids, bool canAuthorize = true, const QString& offline = QString()) {
  QList<ManagerActionView> actions;
  for (const QString& id : ids) actions << actionOf(id);
  return ManagerActionsView({.count = quint32(ids.size()),
                             .actions = actions,
                             .bannerText = QStringLiteral("%1 actions wait").arg(ids.size()),
                             .canAuthorize = canAuthorize,
                             .offlineNote = offline});
}

// Members are public because the screen cases at the end reach into the fixture from plain
// lambdas. The constructor's defaults serve the ordinary tests; the screen cases pass their own
// size and look.
class Review : public ::testing::Test {
 public:
  explicit Review(QSize size = test::kTablet.size, const test::Look& look = test::kLooks[0]) : scene(look, size) {}
  TillScene scene;
  TillCore& core = scene.core;
  QList<QStringList> batches;  // the ids of each authorization
  // Holds the PIN of each attempt that reached the core, refused ones included, while batches
  // holds only those that went through.
  QStringList pins;
  ManagerActionsScreen* page = nullptr;

  void SetUp() override {
    core.reviewView = viewOf({"a", "b", "c"});
    // Stands in for the core's authorization. The PIN is noted before the refusal is thrown and
    // the ids after it. On success the list is emptied, so the page's next read finds nothing
    // waiting.
    core.onAuthorizeManagerActions = [this](const QString& pin, const QStringList& ids) {
      pins << pin;
      if (core.failing.contains(QStringLiteral("authorizeManagerActions"))) throw core.failure;
      batches << ids;
      core.reviewView = viewOf({});
      return BatchAuthorizeView(ids, {}, QStringLiteral("%1 authorized.").arg(ids.size()));
    };
  }
  void open() {
    page = scene.show(new ManagerActionsScreen);
    scene.settle();
  }
  // Null while no sheet is shown, which is how the tests tell that it closed.
  ApprovalSheet* pinSheet() { return test::shownPinSheet(scene, "batch-pin-sheet"); }
  // The assertion ends only this helper, not the calling test, which goes on after a failure here.
  void enterPin(const QString& pin) { ASSERT_TRUE(test::answerPinSheet(scene, pin, "batch-pin-sheet")); }
  // The settle between press and PIN gives the sheet time to appear; without it there would be no
  // field to type into.
  void authorizeWith(const QString& pin) {
    QTest::mouseClick(page->authorizeButton(), Qt::LeftButton);
    scene.settle();
    enterPin(pin);
  }
};

TEST_F(Review, TheBannerShowsWhileActsWaitAndOpensThePage) {
  auto* banner = scene.show(new ManagerActionsBanner);
  scene.settle();
  EXPECT_TRUE(banner->isVisibleTo(&scene.page));
  EXPECT_EQ(banner->banner()->text(), QStringLiteral("3 actions wait"));
  banner->banner()->setFocus();
  QTest::mouseClick(banner->banner(), Qt::LeftButton);
  scene.settle();
  EXPECT_TRUE(scene.page.findChild<QWidget*>(QStringLiteral("review-page")));
  // Changing the fake's view does not reach the widgets by itself; the refresh makes the provider
  // read it again.
  core.reviewView = viewOf({});
  launch(scene.c().notifier(managerActionsProvider).refresh());
  scene.settle();
  EXPECT_FALSE(banner->isVisibleTo(&scene.page));
}

TEST_F(Review, TappingTheOnlyActionLeavesItPicked) {
  // With a single act the tap removes the only pick, and an empty selection means every act. The
  // row therefore still shows as picked ("a=1") while selected() is empty.
  core.reviewView = viewOf({"a"});
  open();
  // A real tap: the row is rebuilt under its own tap.
  QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("review.action.a")), Qt::LeftButton);
  scene.settle();
  EXPECT_TRUE(page->selected().isEmpty());
  EXPECT_EQ(page->rowsShown(), QStringList{"a=1"});
}

struct BatchCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // differ from the other cases.
  const char* name;
  QStringList taps;
  QStringList shown;  // after the taps
  // Compared as a list, so the order of the ids counts too.
  QStringList sent;
};
class ReviewBatches : public Review, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(ReviewBatches, TheBatchSendsTheActsShownPicked) {
  open();
  // Calls toggle directly; the real mouse tap is covered by the test of the only action.
  for (const QString& id : GetParam().taps) page->toggle(id);
  EXPECT_EQ(page->rowsShown(), GetParam().shown);
  authorizeWith(QStringLiteral("9999"));
  EXPECT_EQ(batches, QList<QStringList>{GetParam().sent});
}

// An empty selection stands for all acts, so the first tap on b leaves a and c. A second tap on b
// appends it, hence the order a, c, b. Tapping b, a, c goes from {a, c} to {c} to empty, which
// again means every act, now in list order.
INSTANTIATE_TEST_SUITE_P(
    Picks, ReviewBatches,
    ::testing::Values(BatchCase{"NothingTappedSendsEveryListedAct", {}, {"a=1", "b=1", "c=1"}, {"a", "b", "c"}},
                      BatchCase{"OneTappedSendsTheOtherTwo", {"b"}, {"a=1", "b=0", "c=1"}, {"a", "c"}},
                      BatchCase{"TappedBackSendsEveryAct", {"b", "b"}, {"a=1", "b=1", "c=1"}, {"a", "c", "b"}},
                      BatchCase{"EmptiedAgainSendsEveryAct", {"b", "a", "c"}, {"a=1", "b=1", "c=1"}, {"a", "b", "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Review, AnActArrivingWhileThePinSheetIsOpenIsNotAuthorizedUnseen) {
  open();
  QTest::mouseClick(page->authorizeButton(), Qt::LeftButton);
  scene.settle();
  // Nothing was picked, so the selection means "all", and "all" grows to four here. The ids sent
  // must be the three listed when the button was pressed, not those listed when the PIN is
  // entered.
  core.reviewView = viewOf({"a", "b", "c", "d"});
  launch(scene.c().notifier(managerActionsProvider).refresh());
  scene.settle();
  enterPin(QStringLiteral("9999"));
  EXPECT_EQ(batches, (QList<QStringList>{{"a", "b", "c"}}));
}

TEST_F(Review, AShortPinSendsNothingAndTheTrimmedPinGoes) {
  open();
  QTest::mouseClick(page->authorizeButton(), Qt::LeftButton);
  scene.settle();
  // Five characters with the spaces but three without: the length is judged after trimming. Three
  // is too short and the sheet stays open without a word; the four of " 1234 " are enough and go
  // out trimmed.
  enterPin(QStringLiteral(" 123 "));
  EXPECT_TRUE(pins.isEmpty());
  ASSERT_TRUE(pinSheet());
  EXPECT_FALSE(pinSheet()->error()) << "no message";
  enterPin(QStringLiteral(" 1234 "));
  EXPECT_EQ(pins, QStringList{"1234"});
  EXPECT_FALSE(pinSheet());
}

TEST_F(Review, ARefusalStaysInTheSheetWithItsTextAndAnEmptyField) {
  // The handler installed in SetUp looks at this list and throws the failure set below.
  core.failing = {QStringLiteral("authorizeManagerActions")};
  core.failure = KavroError::forbidden(QStringLiteral("review"), QStringLiteral("Not a manager's PIN"));
  open();
  authorizeWith(QStringLiteral("1111"));
  ApprovalSheet* sheet = pinSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->error()->of(core), QStringLiteral("Not a manager's PIN"));
  EXPECT_TRUE(sheet->pinField()->text().isEmpty());
  // No PIN given means the sheet is dismissed instead of answered.
  ASSERT_TRUE(test::answerPinSheet(scene, std::nullopt, "batch-pin-sheet"));
  EXPECT_FALSE(page->result()) << "a dismissed sheet changes nothing";
  EXPECT_EQ(page->rowsShown().size(), 3);
}

// A manager refused an act once: its row is marked with the warning triangle, one still waiting with the circle.
TEST_F(Review, ARefusedActIsMarkedApartFromOneWaiting) {
  QList<ManagerActionView> actions{actionOf(QStringLiteral("a")), actionOf(QStringLiteral("b"), QStringLiteral("refused"))};
  core.reviewView = ManagerActionsView({.count = 2,
                                        .actions = actions,
                                        .bannerText = QStringLiteral("2 actions wait"),
                                        .canAuthorize = true,
                                        .offlineNote = QString()});
  open();
  // A row that is not found gives nullopt, so the comparison fails instead of the test crashing on
  // a null row.
  const auto glyphOf = [this](const char* id) {
    auto* row = page->findChild<KavroListRow*>(QStringLiteral("review.action.") + QLatin1String(id));
    return row ? row->data().glyph : std::nullopt;
  };
  EXPECT_EQ(glyphOf("a"), KavroGlyph::alertCircle);
  EXPECT_EQ(glyphOf("b"), KavroGlyph::alertTriangle);
}

TEST_F(Review, ACannotAuthorizeListDisablesTheButton) {
  // The act is still listed and shown as picked; only the button is off.
  core.reviewView = viewOf({"a"}, false);
  open();
  EXPECT_EQ(page->rowsShown(), QStringList{"a=1"});
  EXPECT_FALSE(page->authorizeButton()->isButtonEnabled());
}

TEST_F(Review, AClearedListShowsTheOutcomeAndNoButton) {
  open();
  // Taking a out leaves b and c, which is where the 2 in the outcome text comes from.
  page->toggle(QStringLiteral("a"));
  authorizeWith(QStringLiteral("9999"));
  ASSERT_TRUE(page->result());
  // The selection is emptied along with the list, so no id of an authorized act stays picked.
  EXPECT_TRUE(page->selected().isEmpty());
  EXPECT_TRUE(page->outcomeBanner()->isVisibleTo(page));
  EXPECT_EQ(page->outcomeBanner()->text(), QStringLiteral("2 authorized."));
  EXPECT_EQ(page->outcomeBanner()->tone(), ChipTone::success);
  EXPECT_TRUE(page->emptyState()->isVisibleTo(page));
  EXPECT_FALSE(page->authorizeButton()->isVisibleTo(page));
}

class ReviewSessions : public Review, public ::testing::WithParamInterface<bool> {};

TEST_P(ReviewSessions, OnlyAServiceBackedSessionRefreshesTheFlags) {
  // Set before open(), because the page decides about the flags when it loads.
  core.session = test::sessionOf(GetParam());
  open();
  EXPECT_EQ(scene.scope.callsOf(QStringLiteral("refreshReviewFlags")).size(), GetParam() ? 1 : 0);
  EXPECT_EQ(page->rowsShown().size(), 3) << "the core's list shows either way";
}

INSTANTIATE_TEST_SUITE_P(Sessions, ReviewSessions, ::testing::Bool());

TEST(ReviewScreens, RenderForPeopleToLookAt) {
  struct ScreenCase {
    const char* name;
    QSize size;
    // Runs once the page is open and loaded, so a case that changes the core's view has to refresh
    // the provider itself.
    std::function<void(Review&)> setUp;
    test::Shown::Sees shows;
  };
  const QList<ScreenCase> cases{
      {"list_tablet", test::kTablet.size, [](Review& t) { t.page->toggle(QStringLiteral("b")); },
       {{"", "review.title"}}},
      {"offline_phone", test::kPhone.size,
       [](Review& t) {
         t.core.reviewView = viewOf({"a", "b"}, true, test::enText("review.offline_note"));
         launch(t.scene.c().notifier(managerActionsProvider).refresh());
       },
       {{"review.offline", "Offline: this list may be out of date until the connection is back."}}},
      {"refusals_phone", test::kPhone.size,
       [](Review& t) {
         // Refuses the first id and authorizes the rest: of a, b and c, two go through and one
         // comes back, as the text says. It replaces SetUp's handler, so the list is not emptied
         // here.
         t.core.onAuthorizeManagerActions = [](const QString&, const QStringList& ids) {
           return BatchAuthorizeView(ids.mid(1), {actionOf(ids.first(), QStringLiteral("refused"))},
                                     QStringLiteral("2 authorized; 1 need a manager who may approve them."));
         };
         t.authorizeWith(QStringLiteral("9999"));
       },
       {{"", "2 authorized; 1 need a manager who may approve them."}}},
      {"cleared_tablet", test::kTablet.size, [](Review& t) { t.authorizeWith(QStringLiteral("9999")); },
       {{"", "review.cleared"}}},
      {"pin_sheet_error_phone", test::kPhone.size, [](Review& t) {
         t.core.failing = {QStringLiteral("authorizeManagerActions")};
         t.core.failure = KavroError::forbidden(QStringLiteral("review"), QStringLiteral("Not a manager's PIN"));
         t.authorizeWith(QStringLiteral("1111"));
       },
       {{"", "Not a manager's PIN"}}}};
  for (const test::Look& look : test::kLooks) {
    for (const ScreenCase& row : cases) {
      // The fixture is built by hand, once for each look and case, outside gtest's own running of
      // tests. So the constructor has to call SetUp itself, and TestBody needs an empty body
      // because it is pure virtual in the base.
      struct Page : Review {
        Page(QSize size, const test::Look& look) : Review(size, look) { SetUp(); }
        void TestBody() override {}
      } t(row.size, look);
      // Opened first, since some of the cases use t.page or press its button.
      t.open();
      row.setUp(t);
      // Lets refreshes, sheets and outcomes started by the case arrive before the picture is
      // taken.
      t.scene.settle();
      EXPECT_TRUE(test::Shown::render(&t.scene.page, QStringLiteral("review_%1_%2")
                                                           .arg(QLatin1StringView(row.name), QLatin1StringView(look.name)))
                      .whole(row.shows, test::textsOf(QString::fromLatin1(look.rtl ? "ar" : "en"))))
          << row.name;
    }
  }
}

}  // namespace
}  // namespace kavro
