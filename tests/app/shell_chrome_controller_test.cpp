// The role shell's sign-out and its answer to a paused session, without a widget: on simcore with the
// demo teller signed in (their drawer open or not), the question, the PIN sheet and the close-till page answered by a script.
// Signing out asks first and is refused while the person's till is open; a resumed session is told,
// a teller switch signs out, or opens the till's close first.
#include <gtest/gtest.h>

#include <optional>

#include "app/shell_chrome_controller.h"
#include "app_core/realtime_signals.h"
#include "app_core/signed_in_flows.h"

namespace kavro {
namespace {

using test::answered;

struct ShellFlows : test::SignedInFlows {
  std::optional<ShellChromeController> controller;
  bool yes = true;
  std::optional<ReauthOutcome> reauth;
  QStringList seen;

  explicit ShellFlows(const char* pin) : SignedInFlows(pin, {realtimeArmerProvider.overrideWithValue([] {})}) {
    controller.emplace(*ref, ShellChromeViews{.confirmSignOut =
                                                  [this] {
                                                    seen << QStringLiteral("sign out?");
                                                    return answered(yes);
                                                  },
                                              .reauth =
                                                  [this] {
                                                    seen << QStringLiteral("PIN?");
                                                    return answered(reauth);
                                                  },
                                              .openCloseTill = [this] { seen << QStringLiteral("close the till"); }});
    pump();
  }
};

TEST(ShellChromeController, SigningOutAsksAndIsRefusedWithATillOpen) {
  struct Case {
    const char* name;
    bool tillOpen;
    bool yes;
    bool out;
    const char* toast;
  };
  for (const Case& c : {Case{"declined", false, false, false, nullptr},
                        Case{"a till open", true, true, false, "settings.sign_out_shift_open"},
                        Case{"confirmed", false, true, true, nullptr}}) {
    SCOPED_TRACE(c.name);
    ShellFlows flows("1111");
    if (c.tillOpen) flows.openTill();
    flows.yes = c.yes;
    flows.run(flows.controller->confirmThenSignOut());
    EXPECT_EQ(flows.seen, QStringList{"sign out?"});
    EXPECT_EQ(flows.signedIn(), !c.out);
    EXPECT_EQ(flows.toast(), c.toast ? flows.text(c.toast) : QString());
  }
}

TEST(ShellChromeController, APausedSessionIsResumedOrTheTellerSwitched) {
  struct Case {
    const char* name;
    bool tillOpen;
    std::optional<ReauthOutcome> answer;
    QStringList seen;
    bool out;
    const char* toast;
  };
  for (const Case& c : {Case{"closed", true, std::nullopt, {"PIN?"}, false, nullptr},
                        Case{"resumed", true, ReauthOutcome::resumed, {"PIN?"}, false, "chrome.sync_resumed"},
                        Case{"switched with a till open", true, ReauthOutcome::switchTeller,
                             {"PIN?", "close the till"}, false, nullptr},
                        Case{"switched", false, ReauthOutcome::switchTeller, {"PIN?"}, true, nullptr}}) {
    SCOPED_TRACE(c.name);
    ShellFlows flows("1111");
    if (c.tillOpen) flows.openTill();
    flows.reauth = c.answer;
    flows.run(flows.controller->handleAuthPaused());
    EXPECT_EQ(flows.seen, c.seen);
    EXPECT_EQ(flows.signedIn(), !c.out);
    EXPECT_EQ(flows.toast(), c.toast ? flows.text(c.toast) : QString());
  }
}

}  // namespace
}  // namespace kavro
