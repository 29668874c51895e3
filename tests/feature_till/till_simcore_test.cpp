// The three till holders against simcore: a teller opens a till through the form, the tab reads it,
// and the close page closes it with a blind count (the demo teller does not see the figures).
#include <gtest/gtest.h>

#include "app_core/core_access.h"
#include "app_core/app_state_support.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_till/close_till_state.h"
#include "feature_till/open_till_state.h"
#include "feature_till/till_state.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// Runs one teller's shift on a single container, each step relying on what the one before left in
// simcore and the shell: sign-in, shell refresh, open form, tab, close page. Subscriptions keep
// the holders watched, and pump() follows each act because results arrive through queued work.
TEST(TillSimcore, ATellerOpensReadsAndClosesATill) {
  ScopedFakeClock clock;
  test::SimcoreCore sim;
  ProviderContainer c({coreProvider.overrideWithValue(sim.core())});
  // One result can queue further work, so timers and deliveries take turns. Twelve rounds is a
  // fixed bound; a longer chain would need more.
  const auto pump = [&] {
    for (int i = 0; i < 12; ++i) {
      clock.flush();
      test::deliver();
    }
  };
  auto signIn = sim.bridge().signIn(LoginRequest(
      {.mode = LoginMode::pin, .pin = QStringLiteral("1111"), .branchId = QStringLiteral("br-olaya")}));
  test::deliver();
  test::takeResult(signIn);
  c.notifier(shellProvider).refresh();
  ASSERT_FALSE(c.read(shellProvider).ownTill);

  {
    // Ends with this block, so the form is no longer watched once the tab is read.
    Subscription form = c.listen(openTillProvider, [](const OpenTillState&) {});
    pump();
    OpenTillNotifier& open = c.notifier(openTillProvider);
    EXPECT_FALSE(open.state().elsewhere);
    const qint64 suggested = open.state().suggestedMinor;
    EXPECT_EQ(open.state().openingMinor, suggested);
    launch(open.submit(QString()));
    pump();
    EXPECT_FALSE(open.state().error) << open.state().error->toString().toStdString();
  }
  ASSERT_TRUE(c.read(shellProvider).ownTill) << "the shell refresh found the new till";

  Subscription tab = c.listen(tillProvider, [](const TillState&) {});
  pump();
  const TillState& till = c.notifier(tillProvider).state();
  EXPECT_FALSE(till.loading);
  EXPECT_FALSE(till.report) << "the teller does not see the till's figures";
  EXPECT_FALSE(till.branchTills.isEmpty());

  Subscription page = c.listen(closeTillProvider, [](const CloseTillState&) {});
  pump();
  CloseTillNotifier& close = c.notifier(closeTillProvider);
  ASSERT_TRUE(close.state().blind);
  // Counts 0 when the blind page carries no report to take the expected cash from.
  close.setCounted(close.state().report ? close.state().report->expectedCashMinor() : 0);
  for (const CloseTillMethodView& m : close.state().methodsToCheck()) close.markChecked(m.methodId());
  ASSERT_TRUE(c.read(shellProvider).ownTill);
  std::optional<bool> closed;
  // Both hooks agree at once, so neither the preflight nor the last-till warning can stop the
  // close.
  CloseHooks hooks{[](const ClosePreflightView&) -> QCoro::Task<bool> { co_return true; },
                   [](const LastTillWarningView&) -> QCoro::Task<bool> { co_return true; }};
  QCoro::connect(close.close(QString(), hooks), &close, [&](bool r) { closed = r; });
  pump();
  EXPECT_EQ(closed, true) << (close.state().error ? close.state().error->toString().toStdString() : "");
  // Must come before the refresh below: the shell still holds the till just closed, and afterwards
  // there is no id to read.
  const std::optional<QString> openedId = c.read(shellProvider).ownTill->tillId();
  EXPECT_EQ(close.state().closedTillId, openedId);
  c.notifier(shellProvider).refresh();
  EXPECT_FALSE(c.read(shellProvider).ownTill);
  EXPECT_EQ(c.read(cartsClearedTickProvider), 1);
}

}  // namespace
}  // namespace kavro
