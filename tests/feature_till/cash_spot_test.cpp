// The cash spot check from a screen against a recording fake core: allowed outright it reads the spot
// report without an approval and opens it titled "spot.title"; a report print that ended printed is
// recorded once with the spot's id, a failed one not at all; closing the sheet bumps the drawer tick
// once. (The decisions and the manager's PIN are the close steps' own tests.)
#include <gtest/gtest.h>

#include <QTest>

#include "app_core/app_toast.h"
#include "app_core/ticks.h"
#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "feature_till/cash_spot.h"
#include "feature_till/till_report_sheet.h"
#include "feature_till/till_scene.h"

namespace kavro {
namespace {

using test::TillCore;
using test::TillScene;

class SpotCheck : public ::testing::Test {
 protected:
  TillScene scene;
  TillCore& core = scene.core;
  QString decision = QStringLiteral("allow");
  QString reason;
  QStringList spotCalls;
  QWidget* host = nullptr;

  void SetUp() override {
    core.printerHost = QStringLiteral("10.0.0.7");
    core.onCashSpotAccess = [this] { return ActDecisionView(decision, reason); };
    core.onCashSpotView = [this](const std::optional<ApprovalView>& approval) {
      spotCalls << (approval ? QStringLiteral("view with approval") : QStringLiteral("view"));
      return CashSpotView({.spotId = QStringLiteral("spot-7"), .report = TillCore::reportOf(4200)});
    };
    core.onRecordCashSpotPrint = [this](const QString& id) {
      spotCalls << QStringLiteral("record ") + id;
      return SpotViewLineView({.auxRef = id});
    };
    host = scene.show(new QWidget);
  }
  TillReportSheet* sheet() {
    for (QWidget* w : scene.page.findChildren<QWidget*>(QStringLiteral("till-report-sheet")))
      if (w->isVisible()) return dynamic_cast<TillReportSheet*>(w);
    return nullptr;
  }
};

TEST_F(SpotCheck, AllowedItOpensRecordsAPrintedReportAndBumpsTheTickOnce) {
  launch(showCashSpot(host));
  scene.settle();
  ASSERT_TRUE(sheet());
  EXPECT_EQ(spotCalls, QStringList{"view"}) << "no approval when allowed outright";
  EXPECT_EQ(sheet()->title()->label().text(), test::enText("spot.title"));
  core.failing = {QStringLiteral("sendToPrinter")};
  QTest::mouseClick(sheet()->printButton(), Qt::LeftButton);
  scene.settle();
  EXPECT_EQ(spotCalls, QStringList{"view"}) << "a failed print records nothing";
  core.failing.clear();
  QTest::mouseClick(sheet()->printButton(), Qt::LeftButton);
  scene.settle();
  EXPECT_EQ(spotCalls, (QStringList{"view", "record spot-7"}));
  EXPECT_EQ(scene.c().read(drawerTickProvider), 0) << "not while the sheet is open";
  QTest::mouseClick(sheet()->doneButton(), Qt::LeftButton);
  scene.settle();
  EXPECT_EQ(scene.c().read(drawerTickProvider), 1);
}

// A refusal is said, with the core's reason, and asks no manager; one without a reason says the generic
// failure.
TEST_F(SpotCheck, ARefusalIsAWarningWithTheReasonAndNoPinSheet) {
  decision = QStringLiteral("deny");
  for (const auto& [given, shown] : {std::pair{QStringLiteral("No till of yours is open"), QStringLiteral("No till of yours is open")},
                                     std::pair{QString(), test::enText("err.generic")}}) {
    reason = given;
    scene.c().notifier(appToastProvider).clear();
    launch(showCashSpot(host));
    scene.settle();
    EXPECT_FALSE(sheet());
    EXPECT_FALSE(scene.page.findChild<QWidget*>(QStringLiteral("approval-sheet")));
    EXPECT_TRUE(spotCalls.isEmpty());
    const std::optional<ToastData> toast = scene.c().read(appToastProvider);
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->message, shown);
    EXPECT_EQ(toast->tone, ChipTone::warning);
  }
}

}  // namespace
}  // namespace kavro
