// The manager approval entry points through the real approval sheet: what reaches the core for a
// refund (the trimmed PIN, the act, the order and the amount, in that order), a void (no amount), a
// caller's own approval call (the act key sent nowhere) and the cash spot check; a dismissed sheet
// gives none and asks the core nothing.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "app_core/core_access.h"
#include "design_system/field.h"
#include "design_system/sheet.h"
#include "feature_checkout/manager_approval.h"
#include "feature_checkout/manager_asks.h"
#include "feature_checkout/overlay_host.h"
#include "test_support/fake_kavro_bridge.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

// Runs the ask functions against the fake core with the real sheet in between, and turns each
// approval call into one line of text. A case supplies the asker and the lines it should produce.
// The test launches the asker, types a PIN, approves and compares the lines with the case.
// Opening, answering and closing need the scene to settle on the fake clock between steps.
ApprovalView approvalOf() {
  return ApprovalView({.auxText = QStringLiteral("refunds.create"), .auxRef = QStringLiteral("apv-1")});
}

// A window with a navigator over the fake core; the asks open their sheet over its home page.
struct AskScene {
  ScopedFakeClock clock;
  std::shared_ptr<test::FakeKavroBridge> core = std::make_shared<test::FakeKavroBridge>();
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core))}};
  test::OverlayHost host{container};

  AskScene() {
    core->onTr = [](const QString& key) { return key; };
    // Lets the home page finish opening before an ask puts its sheet on top.
    settle();
  }
  // Closes the navigator first, so a coroutine still waiting on a sheet hears none, then runs the
  // clock while the core and the container still exist.
  ~AskScene() {
    host.close();
    clock.flush();
  }
  void settle() { clock.advance(Millis{600}); }
  // Null when no approval sheet is open.
  ApprovalSheet* sheet() { return host.find<ApprovalSheet>("approval-sheet"); }
};

struct AskCase {
  const char* name;
  // Builds the asker over the given home page. The list is there for a case that brings its own
  // approval call and has to log it itself.
  std::function<ApprovalAsker(QWidget*, QStringList&)> asker;
  // The whole expected log, so an extra call to the core fails the case as well.
  QStringList sent;
};

class ManagerAsks : public ::testing::TestWithParam<AskCase> {};

TEST_P(ManagerAsks, SendTheTrimmedPinWithTheirAct) {
  AskScene scene;
  QStringList sent;
  // Writes the arguments in the order they arrive, so two that were swapped would show. A missing
  // amount is written as "none" and can't be mistaken for zero.
  scene.core->onApproveOrderAct = [&sent](const QString& pin, const QString& act, const OrderId& orderId,
                                          const std::optional<qint64>& amount) {
    sent << QStringLiteral("order %1 %2 %3 %4")
                .arg(pin, act, orderId.wire(), amount ? QString::number(*amount) : QStringLiteral("none"));
    return approvalOf();
  };
  scene.core->onApproveCashSpot = [&sent](const QString& pin) {
    sent << QStringLiteral("spot ") + pin;
    return approvalOf();
  };
  QWidget* host = scene.host.home;
  std::optional<std::optional<ApprovalView>> answer;
  // The lambda captures by reference and is kept in a named variable, because the coroutine still
  // uses the captures after it resumes.
  auto run = [&]() -> QCoro::Task<> { answer = co_await GetParam().asker(host, sent)(QStringLiteral("detail")); };
  launch(run());
  scene.settle();
  auto* sheet = scene.sheet();
  ASSERT_TRUE(sheet);
  // Five characters with the space, within the field's limit of six; the expected lines hold
  // "9999", so the space is dropped on the way.
  QTest::keyClicks(sheet->pinField()->input(), QStringLiteral(" 9999"));
  sheet->approve();
  // Covers both the approval call and the closing of the sheet, after which the answer is filled.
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
                  // The amount goes through unscaled: 1250 in the request is 1250 in the recorded
                  // line.
                  return askManager(host, {.act = QStringLiteral("refunds.create"), .orderId = OrderId(QStringLiteral("o-7")),
                                           .amountMinor = 1250});
                },
                {"order 9999 refunds.create o-7 1250"}},
        AskCase{"Void",
                [](QWidget* host, QStringList&) {
                  // No amount is set, so the core receives an empty one.
                  return askManager(host, {.act = QStringLiteral("orders.void"), .orderId = OrderId(QStringLiteral("o-7"))});
                },
                {"order 9999 orders.void o-7 none"}},
        AskCase{"OwnApproval",
                [](QWidget* host, QStringList& sent) {
                  // A supplied approval call takes the place of the core's. The line "own 9999"
                  // stands alone, which shows that the act key went to neither core handler.
                  return askManager(host, {.act = QStringLiteral("inventory.waste.record"),
                                           .approve = [&sent](QString pin)
                                               -> QCoro::Task<ApprovalView> {
                                             sent << QStringLiteral("own ") + pin;
                                             co_return approvalOf();
                                           }});
                },
                {"own 9999"}},
        AskCase{"CashSpot", [](QWidget* host, QStringList&) { return askCashSpotPin(host); }, {"spot 9999"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ManagerAsksDismissed, GivesNoneAndAsksNothing) {
  AskScene scene;
  bool called = false;
  // Set only to notice a call: the flag must still be false at the end.
  scene.core->onApproveCashSpot = [&called](const QString&) {
    called = true;
    return approvalOf();
  };
  QWidget* host = scene.host.home;
  std::optional<std::optional<ApprovalView>> answer;
  auto run = [&]() -> QCoro::Task<> { answer = co_await askCashSpotPin(host)(QStringLiteral("detail")); };
  launch(run());
  scene.settle();
  // Closes the sheet without a value, before any PIN has been entered.
  KavroSheet::close(scene.sheet());
  scene.settle();
  ASSERT_TRUE(answer);
  // The answer itself is there, so the caller isn't left waiting, but it holds no approval.
  EXPECT_FALSE(answer->has_value());
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace kavro
