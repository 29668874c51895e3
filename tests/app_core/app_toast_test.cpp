// The application toast: ids from 1, one toast at a time, stale dismissals ignored, the action only
// with its label.
#include <gtest/gtest.h>

#include <QStringList>

#include "app_core/app_toast.h"
#include "app_core/core_access.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

struct ToastTest : ::testing::Test {
  AppToastNotifier& toasts() { return container.notifier(appToastProvider); }
  std::optional<ToastData> shown() { return container.read(appToastProvider); }

  ScopedFakeClock clock;
  ProviderContainer container;
};

TEST_F(ToastTest, IdsStartAtOneAndAStaleDismissalLeavesTheNewerToast) {
  EXPECT_EQ(toasts().show(QStringLiteral("Printed"), QStringLiteral("printer"), ChipTone::success), 1);
  const int second = toasts().show(QStringLiteral("Printer offline"), std::nullopt, ChipTone::danger);
  EXPECT_EQ(second, 2);
  toasts().dismiss(1);
  ASSERT_TRUE(shown());
  EXPECT_EQ(*shown(), (ToastData{2, QStringLiteral("Printer offline"), ChipTone::danger, std::nullopt, 2.6,
                                 std::nullopt, false}));
  toasts().dismiss(second);
  EXPECT_FALSE(shown());
  toasts().dismiss(second);  // nothing on screen: still nothing
  EXPECT_FALSE(shown());
}

TEST_F(ToastTest, AnActionLabelWithoutAnActionIsDropped) {
  toasts().show(QStringLiteral("Saved"), std::nullopt, ChipTone::info, {.actionLabel = QStringLiteral("Undo")});
  EXPECT_EQ(shown()->actionLabel, std::nullopt);
  toasts().runAction();  // removes the toast, runs nothing
  EXPECT_FALSE(shown());
}

TEST_F(ToastTest, RunActionRemovesTheToastBeforeTheActionRuns) {
  QStringList log;
  toasts().show(QStringLiteral("Line removed"), std::nullopt, ChipTone::neutral,
                {.action = [&] {
                   log << (shown() ? "toast still shown" : "toast gone");
                   toasts().show(QStringLiteral("Line restored"), std::nullopt, ChipTone::success);
                 },
                 .actionLabel = QStringLiteral("Undo"),
                 .seconds = 4,
                 .sticky = true});
  EXPECT_EQ(shown()->actionLabel, QStringLiteral("Undo"));
  EXPECT_TRUE(shown()->sticky);
  EXPECT_EQ(shown()->seconds, 4);
  toasts().runAction();
  EXPECT_EQ(log, QStringList{"toast gone"});
  ASSERT_TRUE(shown());  // the action's own toast stays
  EXPECT_EQ(shown()->message, QStringLiteral("Line restored"));
  toasts().runAction();  // its toast had no action; the first action is not run again
  EXPECT_EQ(log.size(), 1);
}

TEST_F(ToastTest, ALanguageSwitchTakesAwayTheToastReadInTheOldLanguageWithItsAction) {
  int viewed = 0;
  toasts().show(QStringLiteral("New online order — W-1001 · Huda Al-Harbi"), QStringLiteral("bell"), ChipTone::accent,
                {.action = [&] { ++viewed; }, .actionLabel = QStringLiteral("View"), .sticky = true});
  container.notifier(localeGenerationProvider).bump();
  EXPECT_FALSE(shown());
  toasts().runAction();
  EXPECT_EQ(viewed, 0) << "the action went with its toast";
  // A toast shown in the new language stays.
  toasts().show(QStringLiteral("تم الحفظ"), std::nullopt, ChipTone::success);
  EXPECT_TRUE(shown());
}

TEST_F(ToastTest, ADeviceResetStartsTheIdsAfresh) {
  toasts().show(QStringLiteral("One"), std::nullopt, ChipTone::info);
  ProviderContainer fresh;
  EXPECT_EQ(fresh.notifier(appToastProvider).show(QStringLiteral("One"), std::nullopt, ChipTone::info), 1);
}

}  // namespace
}  // namespace kavro
