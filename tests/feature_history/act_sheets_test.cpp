// The refund and void sheets over a recording fake core: where the refund amount starts and what
// caps it (the history's record of the sale, the sheet's own read, a read that fails), picks through
// the sheet, the refusals in their order, a dismissed manager sheet, a failed call, the sheet closing
// after success; the void form's reason and a late answer; and both sheets rendered.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

#include "app_core/ticks.h"
#include "design_system/amount_field.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/design_support.h"
#include "design_system/field.h"
#include "design_system/gallery_scene.h"
#include "design_system/page.h"
#include "design_system/sheet.h"
#include "design_system/stepper.h"
#include "feature_history/history_fakes.h"
#include "feature_history/history_scene.h"
#include "feature_history/history_state.h"
#include "feature_history/refund_sheet.h"
#include "feature_history/void_sheet.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

using test::firstOf;
using test::named;
using test::saleOf;

// The total of 2000 is twice the 1000 that the fake core reports as left to refund by default, so
// an amount of 2000 in a test means the sheet is still on the sale's total, and 1000 means it has
// the record.
const OrderSummaryView kSale = saleOf({.id = "ord-9", .number = 9, .total = 2000});

// Everything here is worth 3 x 450 + 300 = 1650, more than the default 1000 left, so picks can run
// into the cap. Line a comes first in the list, which lets a test tell list order from picking
// order.
QList<RefundableLineView> twoLines() {
  return {RefundableLineView({.lineId = QStringLiteral("a"),
                              .name = QStringLiteral("Latte"),
                              .extraText = QStringLiteral("Large"),
                              .qty = 3,
                              .refundableQty = 3,
                              .unitMinor = 450}),
          RefundableLineView({.lineId = QStringLiteral("b"),
                              .name = QStringLiteral("Croissant"),
                              .qty = 1,
                              .refundableQty = 1,
                              .unitMinor = 300})};
}

// Member order matters: members are destroyed in reverse, so the subscription and the sheet's task
// go before the scene they were made from.
class RefundSheetTest : public ::testing::Test {
 protected:
  test::HistoryScene scene;
  // The task behind the open sheet. It becomes ready when the sheet closes, so isReady() tells
  // whether the sheet is still up, and its result is true after a refund that went through.
  std::optional<QCoro::Task<bool>> shown;
  std::optional<Subscription> history;

  // Settles before looking the sheet up, so reads that are not held have answered by the time it
  // returns. Holds, failures, plans and lines that should affect the opening must be set first.
  // Tests assert the result before using it.
  RefundSheet* open() {
    shown.emplace(showRefundSheet(scene.root, kSale, scene.asker()));
    scene.settle();
    return scene.sheet<RefundSheet>();
  }
  // Refund calls sent so far.
  QStringList sent() const { return scene.core.callsOf(QStringLiteral("refundOrderLinesApproved")); }
  // Starts the confirm without awaiting it, then settles. With a held call this returns while the
  // confirm is still pending, which is how a test can look at the busy state.
  void confirm(RefundSheet* sheet) {
    launch(sheet->confirm());
    scene.settle();
  }
};

// Of the 2000 sold, 1500 is already refunded, so both the starting amount and the cap must be 500.
TEST_F(RefundSheetTest, StartsFromWhatTheHistoryHoldsOfThisSale) {
  scene.core.tillOrders = {kSale};
  scene.core.refundsRecord =
      OrderRefundsView({.orderId = kSale.id(), .refundedMinor = 1500, .refundableMinor = 500});
  // Kept in the fixture rather than a local, so the history still has its listener when the sheet
  // opens and looks for the record.
  history.emplace(scene.c().listen(historyProvider, [](const HistoryState&) {}));
  scene.clock.flush();
  scene.c().notifier(historyProvider).select(kSale);
  scene.clock.flush();
  // Without a loaded record the sheet would make its own read, and the checks below would be
  // testing the other path.
  ASSERT_TRUE(scene.c().read(historyProvider).refunds);
  // Drops whatever loading the selection logged, so that a listOrderRefunds entry found later can
  // come only from the sheet.
  scene.core.calls.clear();
  RefundSheet* sheet = open();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->amount(), 500);
  EXPECT_EQ(sheet->remaining(), 500);
  EXPECT_FALSE(sheet->waitingForRefunds());
  EXPECT_TRUE(scene.core.callsOf(QStringLiteral("listOrderRefunds")).isEmpty()) << "nothing read again";
  EXPECT_TRUE(firstOf<KavroHeader>(sheet)->subtitleText()->label().text().contains(
      QStringLiteral("history.refund_left")));
  // 600 is above the 500 left. The reason is chosen too, because a missing one is reported before
  // the amount is compared with the cap.
  sheet->setAmount(600);
  sheet->chooseReason(QStringLiteral("quality"));
  confirm(sheet);
  EXPECT_EQ(sheet->error(), UiText::fromKey(QStringLiteral("history.refund_over")));
  EXPECT_TRUE(sent().isEmpty());
}

TEST_F(RefundSheetTest, WithoutTheHistorysRecordTheSheetReadsItAndConfirmWaits) {
  scene.core.refundsRecord =
      OrderRefundsView({.orderId = kSale.id(), .refundedMinor = 1500, .refundableMinor = 500});
  // Held before opening, so the sheet comes up with its read unanswered.
  scene.core.hold(QStringLiteral("listOrderRefunds"));
  RefundSheet* sheet = open();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->amount(), 2000) << "the sale's total until the record answers";
  EXPECT_TRUE(sheet->waitingForRefunds());
  EXPECT_TRUE(sheet->findChild<KavroButton*>(QStringLiteral("refund.confirm"))->isBusy());
  sheet->chooseReason(QStringLiteral("quality"));
  confirm(sheet);
  EXPECT_TRUE(scene.core.callsOf(QStringLiteral("decideOrderAct")).isEmpty()) << "confirm waits";

  scene.core.release(QStringLiteral("listOrderRefunds"));
  scene.settle();
  EXPECT_FALSE(sheet->waitingForRefunds());
  EXPECT_EQ(sheet->amount(), 500);
  confirm(sheet);
  // The amount is 500, not the 2000 shown at first, and the single entry proves that the early
  // confirm and this one together send one refund. Cash is not chosen here; it comes from the
  // scene's method plan. The empty brackets mean no lines were picked.
  EXPECT_EQ(sent(), QStringList{"refundOrderLinesApproved ord-9 500 cash quality [none] [] -"});
}

// The sale's total may be shown when the read fails, but it must not be refunded on: confirm stops
// with the read's error before it even asks for a decision.
TEST_F(RefundSheetTest, WhenWhatIsLeftCannotBeReadNothingIsSent) {
  scene.core.failing.insert(QStringLiteral("listOrderRefunds"));
  RefundSheet* sheet = open();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->amount(), 2000);
  confirm(sheet);
  EXPECT_EQ(sheet->error(), UiText::fromKey(QStringLiteral("history.reason_required"))) << "the form's checks first";
  // No note is typed, and "other" still gets past the reason check; the error that follows is the
  // failed read.
  sheet->chooseReason(QStringLiteral("other"));
  confirm(sheet);
  EXPECT_EQ(sheet->error(), UiText::fromError(scene.core.failure));
  EXPECT_TRUE(scene.core.callsOf(QStringLiteral("decideOrderAct")).isEmpty());
  EXPECT_TRUE(sent().isEmpty());
}

TEST_F(RefundSheetTest, PicksProposeTheAmountAndGoInTheOrderFirstPicked) {
  scene.core.refundable = twoLines();
  RefundSheet* sheet = open();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet->lines());
  // No record is set, so this is the fake's default of 1000.
  EXPECT_EQ(sheet->remaining(), 1000);
  // 2 x 450 = 900, under the cap.
  sheet->pick(QStringLiteral("a"), 2);
  EXPECT_EQ(sheet->amount(), 900);
  sheet->pick(QStringLiteral("b"), 1);
  EXPECT_EQ(sheet->amount(), 1000) << "1,200 lowered to what is left";
  // Dropping a leaves b alone at 300. Dropping b leaves no picks, and the amount stays at 300
  // instead of falling to 0.
  sheet->pick(QStringLiteral("a"), 0);
  sheet->pick(QStringLiteral("b"), 0);
  EXPECT_EQ(sheet->amount(), 300) << "every pick back to none keeps the last amount";

  // Through the stepper: b first, then a; then the amount edited by hand.
  QTest::mouseClick(named<KavroStepper>(sheet, "refund.line.b")->plusKey(), Qt::LeftButton);
  // 300 + 450 = 750. Both lines had gone back to none, so the earlier order, a then b, is
  // forgotten and b now counts as picked first.
  sheet->pick(QStringLiteral("a"), 1);
  EXPECT_EQ(sheet->amount(), 750);
  QLineEdit* input = named<KavroAmountField>(sheet, "refund.amount")->field()->input();
  EXPECT_EQ(input->accessibleName(), QStringLiteral("history.refund_amount")) << "named by its header, not its currency";
  // Selecting all makes the typed 6 replace the proposed amount instead of being added to it. The
  // field takes major units, so 6 becomes 600 minor.
  input->selectAll();
  QTest::keyClicks(input, QStringLiteral("6"));
  EXPECT_EQ(sheet->amount(), 600);
  sheet->chooseMethod(MethodId(QStringLiteral("card")));
  sheet->chooseReason(QStringLiteral("wrong_order"));
  named<KavroField>(sheet, "refund.note")->controller()->setText(QStringLiteral("  cold  "));
  confirm(sheet);
  // The typed 600 goes out although the picks are worth 750: editing the amount keeps the picks.
  // The note loses its outer spaces, and the lines follow picking order, not list order.
  EXPECT_EQ(sent(), QStringList{"refundOrderLinesApproved ord-9 600 card wrong_order [cold] [bx1,ax1] -"});
  ASSERT_TRUE(shown->isReady());
  EXPECT_TRUE(test::takeResult(*shown)) << "closes with true";
  EXPECT_EQ(scene.c().read(drawerTickProvider), 1);
}

// One row of the refusal table. A false reason means none is chosen, a false method means the plan
// offers none, decision is the word the core answers with, and an empty error means that no banner
// may show.
struct RefusalCase {
  const char* name;
  qint64 amount;
  bool reason;
  bool method;
  const char* decision;
  std::optional<UiText> error;
};

class RefundRefusal : public RefundSheetTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefundRefusal, ShowsTheFirstCheckThatStops) {
  const RefusalCase& r = GetParam();
  scene.core.decision = QString::fromLatin1(r.decision);
  // An empty plan with nothing preselected is what leaves the sheet without a method; it replaces
  // the scene's usual plan before the sheet opens.
  if (!r.method) scene.core.plan = RefundMethodPlan({}, std::nullopt, false);
  RefundSheet* sheet = open();
  ASSERT_TRUE(sheet);
  sheet->setAmount(r.amount);
  if (r.reason) sheet->chooseReason(QStringLiteral("customer"));
  confirm(sheet);
  EXPECT_EQ(sheet->error(), r.error);
  EXPECT_FALSE(sheet->busy());
  EXPECT_TRUE(sent().isEmpty());
  const NoticeBanner* banner = sheet->findChild<NoticeBanner*>(QStringLiteral("act-sheet.error"));
  // isVisibleTo asks whether the banner would show if the sheet did, so the result does not depend
  // on the window really being on screen.
  EXPECT_EQ(banner->isVisibleTo(sheet), r.error.has_value());
}

// The rows follow the order of the checks: amount, reason, method, cap, decision.
// ReasonBeforeMethod lacks both reason and method and must report the reason. 1001 is one above
// the default 1000 left. The "ok" row shows that an unknown word refuses just as "deny" does. The
// names become test names, so they must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefundRefusal,
    ::testing::Values(
        RefusalCase{"NoAmountSaysNothing", 0, false, false, "allow", std::nullopt},
        RefusalCase{"ReasonBeforeMethod", 500, false, false, "allow", UiText::fromKey("history.reason_required")},
        RefusalCase{"NoMethod", 500, true, false, "allow", UiText::fromKey("history.refund_method_pick")},
        RefusalCase{"OverWhatIsLeft", 1001, true, true, "allow", UiText::fromKey("history.refund_over")},
        RefusalCase{"DenyShowsTheDetail", 500, true, true, "deny", UiText::fromText("Manager needed")},
        RefusalCase{"AnyOtherWordRefuses", 500, true, true, "ok", UiText::fromText("Manager needed")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RefundSheetTest, ADismissedManagerSheetLeavesTheFormAsItWas) {
  scene.core.decision = QStringLiteral("needs_approval");
  scene.approves = false;
  RefundSheet* sheet = open();
  ASSERT_TRUE(sheet);
  sheet->setAmount(400);
  sheet->chooseReason(QStringLiteral("quality"));
  confirm(sheet);
  // The manager sheet is given the permission, the core's detail and the amount, in that order.
  EXPECT_EQ(scene.asked, QStringList{"refunds.create Manager needed 400"});
  EXPECT_FALSE(sheet->error());
  EXPECT_FALSE(sheet->busy());
  EXPECT_EQ(sheet->amount(), 400);
  EXPECT_TRUE(sent().isEmpty());
  EXPECT_FALSE(shown->isReady()) << "the sheet stays";

  // Approved, the approval goes with the call.
  scene.approves = true;
  confirm(sheet);
  // The last word is "approved" where a refund without approval has "-". One entry in all shows
  // that the dismissed attempt sent nothing.
  EXPECT_EQ(sent(), QStringList{"refundOrderLinesApproved ord-9 400 cash quality [none] [] approved"});
}

TEST_F(RefundSheetTest, AFailedCallShowsWhyAndTheFormWorksAgain) {
  // Both hold and failure are set: the hold keeps the call open long enough to see the busy state,
  // and the release then lets it fail.
  scene.core.hold(QStringLiteral("refundOrderLinesApproved"));
  scene.core.failing.insert(QStringLiteral("refundOrderLinesApproved"));
  RefundSheet* sheet = open();
  ASSERT_TRUE(sheet);
  sheet->chooseReason(QStringLiteral("quality"));
  confirm(sheet);
  EXPECT_TRUE(sheet->busy()) << "busy while the call runs";
  auto* confirmButton = sheet->findChild<KavroButton*>(QStringLiteral("refund.confirm"));
  EXPECT_TRUE(confirmButton->isBusy());
  EXPECT_FALSE(sheet->findChild<KavroButton*>(QStringLiteral("refund.cancel"))->isButtonEnabled());
  scene.core.release(QStringLiteral("refundOrderLinesApproved"));
  scene.settle();
  EXPECT_FALSE(sheet->busy());
  EXPECT_FALSE(confirmButton->isBusy());
  EXPECT_EQ(sheet->error(), UiText::fromError(scene.core.failure));
  // The tick moves only for a refund that went through, so a failure must leave it at 0.
  EXPECT_EQ(scene.c().read(drawerTickProvider), 0);
  EXPECT_FALSE(shown->isReady());
}

// ---- the void sheet ----------------------------------------------------------------------------

TEST(VoidSheet, AReasonIsRequiredAndTheFlagAlwaysGoes) {
  // Declared before the task, so the scene outlives it when the test ends. Unlike the refund
  // sheet, the void form keeps its error and busy flag in voidFormProvider, which is why the
  // checks read the container.
  test::HistoryScene scene;
  QCoro::Task<bool> shown = showVoidSheet(scene.root, kSale, scene.asker());
  scene.settle();
  auto* sheet = scene.sheet<VoidSheet>();
  ASSERT_TRUE(sheet);
  launch(sheet->confirm());
  scene.settle();
  EXPECT_EQ(scene.c().read(voidFormProvider).error, UiText::fromKey(QStringLiteral("history.reason_required")));
  EXPECT_TRUE(scene.core.callsOf(QStringLiteral("decideOrderAct")).isEmpty());
  QTest::mouseClick(sheet->findChild<KavroChip*>(QStringLiteral("void.reason.mistake")), Qt::LeftButton);
  scene.settle();
  EXPECT_FALSE(scene.c().read(voidFormProvider).error) << "a reason clears the message";
  EXPECT_FALSE(sheet->findChild<NoticeBanner*>(QStringLiteral("act-sheet.error"))->isVisibleTo(sheet));

  scene.core.decision = QStringLiteral("needs_approval");
  // A note of nothing but spaces must count as no note, shown as [none] in the call below.
  named<KavroField>(sheet, "void.note")->controller()->setText(QStringLiteral("   "));
  launch(sheet->confirm());
  scene.settle();
  // A void has no amount, hence the dash.
  EXPECT_EQ(scene.asked, QStringList{"orders.void Manager needed -"});
  // The "true" is the restock argument. Nothing in this test sets it, so the sheet sends it by
  // itself.
  EXPECT_EQ(scene.core.callsOf(QStringLiteral("voidOrderApproved")),
            QStringList{"voidOrderApproved ord-9 mistake [none] true approved"});
  ASSERT_TRUE(shown.isReady());
  EXPECT_TRUE(test::takeResult(shown));
  EXPECT_EQ(scene.c().read(drawerTickProvider), 1);
}

TEST(VoidSheet, AnAnswerAfterTheSheetClosedChangesNothingButTheBookkeeping) {
  test::HistoryScene scene;
  scene.core.hold(QStringLiteral("voidOrderApproved"));
  QCoro::Task<bool> shown = showVoidSheet(scene.root, kSale, scene.asker());
  scene.settle();
  auto* sheet = scene.sheet<VoidSheet>();
  ASSERT_TRUE(sheet);
  scene.c().notifier(voidFormProvider).selectReason(QStringLiteral("customer"));
  launch(sheet->confirm());
  scene.settle();
  EXPECT_TRUE(scene.c().read(voidFormProvider).busy);
  // Closing with false finishes the task at once, while the void call is still held. The caller is
  // told false even though the void later succeeds.
  KavroSheet::close(sheet, false);
  scene.settle();
  ASSERT_TRUE(shown.isReady());
  EXPECT_FALSE(test::takeResult(shown));
  // The rest of confirm now runs with its sheet closed. It must still move the tick, because the
  // order really was voided.
  scene.core.release(QStringLiteral("voidOrderApproved"));
  scene.settle();
  EXPECT_EQ(scene.c().read(drawerTickProvider), 1) << "the void went through: the till reads again";

  // The next sheet starts empty.
  QCoro::Task<bool> again = showVoidSheet(scene.root, kSale, scene.asker());
  scene.settle();
  // Equal to a fresh state, so no reason, error or busy flag is carried over from the sheet closed
  // in mid-call.
  EXPECT_EQ(scene.c().read(voidFormProvider), VoidFormState{});
}

// ---- screens --------------------------------------------------------------------------------------

TEST(ActSheetGallery, RefundAndVoidInEveryLook) {
  // The refund flag must match the sheet type that act casts to, since static_cast does not check
  // it.
  struct Shot {
    const char* name;
    bool refund;
    std::function<void(test::HistoryScene&, QWidget*)> act;
    test::Shown::Sees shows;
  };
  // The error shots confirm with no reason chosen, so they stop at the reason check. The busy
  // shots hold the call before confirming and do not release it, so the picture is taken while it
  // runs.
  const QList<Shot> shots{
      {"refund_lines_other_shift", true, [](test::HistoryScene&, QWidget* w) { static_cast<RefundSheet*>(w)->pick("a", 2); },
       {{"", "history.refund_other_shift"}, {"", "history.refund_confirm"}}},
      {"refund_error", true,
       [](test::HistoryScene& s, QWidget* w) {
         launch(static_cast<RefundSheet*>(w)->confirm());
         s.settle();
       },
       {{"", "history.refund_reason"}}},
      {"refund_busy", true,
       [](test::HistoryScene& s, QWidget* w) {
         auto* sheet = static_cast<RefundSheet*>(w);
         s.core.hold(QStringLiteral("refundOrderLinesApproved"));
         sheet->chooseReason(QStringLiteral("quality"));
         launch(sheet->confirm());
         s.settle();
       },
       {{"", "history.refund_reason_quality"}}},
      {"void_error", false,
       [](test::HistoryScene& s, QWidget* w) {
         launch(static_cast<VoidSheet*>(w)->confirm());
         s.settle();
       },
       {{"", "void.title"}, {"", "void.reason"}}},
      {"void_busy", false,
       [](test::HistoryScene& s, QWidget* w) {
         s.core.hold(QStringLiteral("voidOrderApproved"));
         s.c().notifier(voidFormProvider).selectReason(QStringLiteral("quality"));
         launch(static_cast<VoidSheet*>(w)->confirm());
         s.settle();
       },
       {{"", "void.title"}}},
  };
  for (const test::Device& device : {test::kPhone, test::kTablet}) {
    for (const test::Look& look : test::kLooks) {
      for (const Shot& shot : shots) {
        // A new scene for each picture keeps held calls and form state from leaking into the next
        // one.
        test::HistoryScene scene(look, device.size);
        scene.speak(look.rtl);
        scene.core.refundable = twoLines();
        // Keeps the scene's choices and preselects cash, so the busy shot gets past the method
        // check and reaches the held call.
        scene.core.plan = RefundMethodPlan(scene.core.plan.choices(), MethodId(QStringLiteral("cash")), true);
        std::optional<QCoro::Task<bool>> shown;
        QWidget* sheet = nullptr;
        if (shot.refund) {
          shown.emplace(showRefundSheet(scene.root, kSale, scene.asker()));
          scene.settle();
          sheet = scene.sheet<RefundSheet>();
        } else {
          shown.emplace(showVoidSheet(scene.root, kSale, scene.asker()));
          scene.settle();
          sheet = scene.sheet<VoidSheet>();
        }
        // A missing sheet ends the whole test, since act would work on a null pointer; a picture
        // that fails its check below lets the others go on.
        ASSERT_TRUE(sheet) << shot.name;
        shot.act(scene, sheet);
        scene.settle();
        // Shot, device and look all go into the name, so each picture has its own.
        const QString name = QStringLiteral("act_sheet_%1_%2_%3")
                                 .arg(QLatin1String(shot.name), QLatin1String(device.name), QLatin1String(look.name));
        EXPECT_TRUE(test::Shown::render(&scene.page, name).whole(shot.shows, test::textsOf(QString::fromLatin1(look.rtl ? "ar" : "en")))) << shot.name;
      }
    }
  }
}

}  // namespace
}  // namespace kavro
