// The manager approval entry points through the real approval sheet: what reaches the core for a
// refund (the trimmed PIN, the act, the order and the amount, in that order), a void (no amount), a
// caller's own approval call (the act key sent nowhere) and the cash spot check; a dismissed sheet
// gives none and asks the core nothing.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "design_system/field.h"
#include "design_system/sheet.h"
#include "design_system/tab_stack.h"
#include "feature_checkout/manager_approval.h"
#include "feature_history/history_scene.h"
#include "feature_history/manager_asks.h"

namespace kavro {
namespace {

// One way of asking the manager, and everything that should be logged for it. The asker gets the
// test's own list so that a case bringing its own approval call can log into the same place as the
// core hooks. Because the whole list is compared, a second or stray call fails the case too.
struct AskCase {
  const char* name;
  std::function<ApprovalAsker(QWidget*, QStringList&)> asker;
  QStringList sent;
};

class ManagerAsks : public ::testing::TestWithParam<AskCase> {};

TEST_P(ManagerAsks, SendTheTrimmedPinWithTheirAct) {
  test::HistoryScene scene;
  QStringList sent;
  // A missing amount is logged as the word none, which keeps a void apart from a refund of 0.
  scene.core.onApproveOrderAct = [&sent](const QString& pin, const QString& act, const QString& orderId,
                                          const std::optional<qint64>& amount) {
    sent << QStringLiteral("order %1 %2 %3 %4")
                .arg(pin, act, orderId, amount ? QString::number(*amount) : QStringLiteral("none"));
    return test::approvalOf();
  };
  scene.core.onApproveCashSpot = [&sent](const QString& pin) {
    sent << QStringLiteral("spot ") + pin;
    return test::approvalOf();
  };
  auto* host = new QWidget;
  scene.root->pushRoute(KavroPages::pageRoute([host] { return host; }));
  scene.settle();
  // Two layers of optional tell two things apart: the outer one is filled once the asker has
  // finished, the inner one holds a value if an approval came back.
  std::optional<std::optional<ApprovalView>> answer;
  // The lambda is kept in a named local because its coroutine reads the captures through it while
  // suspended; a temporary would be gone by the time the sheet is answered.
  auto run = [&]() -> QCoro::Task<> { answer = co_await GetParam().asker(host, sent)(QStringLiteral("detail")); };
  launch(run());
  scene.settle();
  auto* sheet = scene.sheet<ApprovalSheet>();
  ASSERT_TRUE(sheet);
  // The PIN is typed with a leading space, while each expected entry holds a bare 9999, so a PIN
  // passed on untrimmed fails.
  QTest::keyClicks(sheet->pinField()->input(), QStringLiteral(" 9999"));
  sheet->approve();
  scene.settle();
  EXPECT_EQ(sent, GetParam().sent);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Acts, ManagerAsks,
    ::testing::Values(
        AskCase{"Refund",
                [](QWidget* host, QStringList&) {
                  return askManager(host, {.act = QStringLiteral("refunds.create"), .orderId = QStringLiteral("o-7"),
                                           .amountMinor = 1250});
                },
                {"order 9999 refunds.create o-7 1250"}},
        AskCase{"Void",
                [](QWidget* host, QStringList&) {
                  return askManager(host, {.act = QStringLiteral("orders.void"), .orderId = QStringLiteral("o-7")});
                },
                {"order 9999 orders.void o-7 none"}},
        AskCase{"OwnApproval",
                [](QWidget* host, QStringList& sent) {
                  // The act is given here as well, yet the expected entry is just the PIN: with
                  // its own approve call the asker must not reach either core hook, which would
                  // log an order or spot entry.
                  return askManager(host, {.act = QStringLiteral("inventory.waste.record"),
                                           .approve = [&sent](std::shared_ptr<KavroBridge>, QString pin)
                                               -> QCoro::Task<ApprovalView> {
                                             sent << QStringLiteral("own ") + pin;
                                             co_return test::approvalOf();
                                           }});
                },
                {"own 9999"}},
        AskCase{"CashSpot", [](QWidget* host, QStringList&) { return askCashSpotPin(host); }, {"spot 9999"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ManagerAsksDismissed, GivesNoneAndAsksNothing) {
  test::HistoryScene scene;
  bool called = false;
  scene.core.onApproveCashSpot = [&called](const QString&) {
    called = true;
    return test::approvalOf();
  };
  auto* host = new QWidget;
  scene.root->pushRoute(KavroPages::pageRoute([host] { return host; }));
  scene.settle();
  std::optional<std::optional<ApprovalView>> answer;
  auto run = [&]() -> QCoro::Task<> { answer = co_await askCashSpotPin(host)(QStringLiteral("detail")); };
  launch(run());
  scene.settle();
  // Closing the sheet without approving must still finish the waiting task, or the caller would
  // hang. The outer optional is therefore filled and the inner one is empty.
  KavroSheet::close(scene.sheet<ApprovalSheet>());
  scene.settle();
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->has_value());
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace kavro
