// The application toast: ids from 1, one toast at a time, stale dismissals ignored, the action only
// with its label.
#include <gtest/gtest.h>

#include <QStringList>

#include "app_core/app_toast.h"
#include "app_core/core_access.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// Drives the toast notifier through a ProviderContainer and checks what is on screen after each
// call. Commands go through toasts() and are judged by shown(), which is empty when no toast is
// up. The fake clock is never moved here, so a toast whose time runs out is played by a dismiss
// with its id. The parameterised half puts a sticky alert behind a passing toast and checks, for
// each way that can end, whether the alert and its action return.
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
  // Toast 2 has replaced toast 1, so a dismiss has to compare ids. Without that, a late timer of
  // the first toast would take the second one down.
  toasts().dismiss(1);
  ASSERT_TRUE(shown());
  // Comparing the whole value also pins what a show without options gives: 2.6 seconds, no action
  // label and not sticky.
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
                   // The action shows a toast of its own. If runAction removed the toast after the
                   // action, it would take this new one away.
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
  // The toast is sticky, yet the bump removes it, because its text cannot be translated once
  // shown.
  container.notifier(localeGenerationProvider).bump();
  EXPECT_FALSE(shown());
  toasts().runAction();
  EXPECT_EQ(viewed, 0) << "the action went with its toast";
  // A toast shown in the new language stays.
  toasts().show(QStringLiteral("تم الحفظ"), std::nullopt, ChipTone::success);
  EXPECT_TRUE(shown());
}

// A sticky alert with its action, then a passing toast in front of it, ended in each way it can end.
struct BehindCase {
  const char* name;
  // Receives both ids, so a case can end either toast, on screen or waiting.
  std::function<void(AppToastNotifier&, int alert, int passing)> then;
  // True when the alert must return under its old id with its action still attached.
  bool alertBack;
};

class StickyBehind : public ToastTest, public ::testing::WithParamInterface<BehindCase> {};

TEST_P(StickyBehind, ComesBackWithItsActionWhenThePassingToastEnds) {
  int viewed = 0;
  const int alert = toasts().show(QStringLiteral("New online order — W-1001"), QStringLiteral("bell"), ChipTone::accent,
                                  {.action = [&] { ++viewed; }, .actionLabel = QStringLiteral("View"), .sticky = true});
  const int passing = toasts().show(QStringLiteral("Sent to the kitchen."), QStringLiteral("check"), ChipTone::success);
  EXPECT_EQ(shown()->id, passing);
  // The ids here are 1 and 2, so 101 belongs to neither toast.
  toasts().dismiss(alert + 100);  // a stranger's id: nothing moves
  EXPECT_EQ(shown()->id, passing);
  GetParam().then(toasts(), alert, passing);
  if (!GetParam().alertBack) {
    // Both outcomes count as gone: an empty screen after a withdrawal or a clear, or another toast
    // when a newer alert took over.
    EXPECT_TRUE(!shown() || shown()->id != alert);
    // Proves the first alert's action was dropped too, not merely hidden. The newer alert carries
    // no action of its own.
    toasts().runAction();
    EXPECT_EQ(viewed, 0);
    return;
  }
  ASSERT_TRUE(shown());
  EXPECT_EQ(shown()->id, alert) << "the same toast, so its owner can still withdraw it";
  EXPECT_TRUE(shown()->sticky);
  EXPECT_EQ(shown()->actionLabel, QStringLiteral("View"));
  toasts().runAction();
  EXPECT_EQ(viewed, 1);
  EXPECT_FALSE(shown());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, StickyBehind,
    ::testing::Values(
        BehindCase{"ItsTimeRunsOut", [](AppToastNotifier& t, int, int passing) { t.dismiss(passing); }, true},
        BehindCase{"ItsActionRuns", [](AppToastNotifier& t, int, int) { t.runAction(); }, true},
        BehindCase{"AnotherPassingOneFollowsThenEnds",
                   [](AppToastNotifier& t, int, int passing) {
                     // Ids are now 1 for the alert, 2 for the replaced toast and 3 for this one.
                     // Dismissing 2 does nothing, and dismissing 3 brings 1 back.
                     const int next = t.show(QStringLiteral("Printed"), std::nullopt, ChipTone::success);
                     t.dismiss(passing);  // the late timer of the one replaced
                     t.dismiss(next);
                   },
                   true},
        BehindCase{"TheAlertIsWithdrawnMeanwhile",
                   [](AppToastNotifier& t, int alert, int passing) {
                     // The alert is waiting behind and not on screen, but its id must still reach
                     // it. Otherwise the next dismiss would bring it back.
                     t.dismiss(alert);  // the order was looked at
                     t.dismiss(passing);
                   },
                   false},
        BehindCase{"ANewerAlertReplacesIt",
                   [](AppToastNotifier& t, int, int) {
                     // A second sticky toast takes the alert's place for good, so one alert at
                     // most is kept.
                     t.show(QStringLiteral("Bill ready"), QStringLiteral("bell"), ChipTone::accent, {.sticky = true});
                   },
                   false},
        BehindCase{"TheSessionEnds", [](AppToastNotifier& t, int, int) { t.clear(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToastTest, ADeviceResetStartsTheIdsAfresh) {
  toasts().show(QStringLiteral("One"), std::nullopt, ChipTone::info);
  // Lives beside the first container, which has already used id 1. Getting 1 again shows that the
  // count belongs to the container and is not shared between them.
  ProviderContainer fresh;
  EXPECT_EQ(fresh.notifier(appToastProvider).show(QStringLiteral("One"), std::nullopt, ChipTone::info), 1);
}

}  // namespace
}  // namespace kavro
