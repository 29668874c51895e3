// The settings pages' flows without a widget, on simcore with the demo teller signed in: the question a scripted
// view answers, then what reached the core. Signing out asks first and is refused while the person's
// till is open; a full sync and discarding an outbox item are sent only once confirmed.
#include <gtest/gtest.h>

#include <optional>

#include "app_core/fake_bluetooth_link.h"
#include "app_core/printer_service.h"
#include "app_core/realtime_signals.h"
#include "app_core/signed_in_flows.h"
#include "feature_settings/settings_controller.h"
#include "feature_settings/settings_state.h"
#include "feature_settings/sync_state.h"
#include "simcore/runtime.h"

namespace kavro {
namespace {

// These numbers tell the runtime's intercept which calls to hold. They have to agree with the
// core's own numbering, or the count in the last test would not come out.
constexpr int32_t kSyncFull = 284;
constexpr int32_t kDiscardOutboxItem = 122;

using test::answered;

// A signed-in container with a controller whose questions are answered by `yes` and noted in
// `asked`. The callbacks capture this, so the object must stay where it was built.
struct SettingsFlows : test::SignedInFlows {
  // Optional because it is built in the constructor's body, once the base has its ref.
  std::optional<SettingsController> controller;
  Subscription settings;
  Subscription sync;
  // Read when a question is put, not when the controller is built, so a test can set it after
  // construction.
  bool yes = true;
  QStringList asked;

  explicit SettingsFlows(const char* pin)
      : SignedInFlows(pin, {btBackendProvider.overrideWithValue(
                                std::make_shared<BtBackend>(std::make_shared<test::FakeBluetoothLink>())),
                            realtimeArmerProvider.overrideWithValue([] {})}) {
    settings = c.listen(settingsProvider, [](const SettingsState&) {});
    sync = c.listen(syncProvider, [](const SyncState&) {});
    // Signing out has a callback of its own and is noted with a fixed word; the other questions
    // are noted by title.
    controller.emplace(*ref, SettingsViews{.confirmSignOut =
                                               [this] {
                                                 asked << QStringLiteral("sign out?");
                                                 return answered(yes);
                                               },
                                           .confirm =
                                               [this](SettingsQuestion q) {
                                                 asked << q.title;
                                                 return answered(yes);
                                               }});
    pump();
  }
};

TEST(SettingsController, SigningOutAsksAndIsRefusedWithATillOpen) {
  struct Case {
    const char* name;
    bool yes;
    bool tillOpen;
    bool out;
  };
  for (const Case& c : {Case{"declined", false, false, false}, Case{"a till open", true, true, false},
                        Case{"confirmed", true, false, true}}) {
    SCOPED_TRACE(c.name);
    SettingsFlows flows("1111");
    if (c.tillOpen) flows.openTill();
    flows.yes = c.yes;
    // The returned value says whether the person was signed out, not whether they agreed: with a
    // till open they agree and it is still false.
    EXPECT_EQ(flows.run(flows.controller->signOut()), c.out);
    // The question comes even with a till open, so the refusal follows the answer.
    EXPECT_EQ(flows.asked, QStringList{"sign out?"});
    EXPECT_EQ(flows.signedIn(), !c.out);
    const std::optional<UiText> error = flows.c.read(settingsProvider).error;
    // Declining leaves no error; only the open till does.
    EXPECT_EQ(error.has_value(), c.tillOpen);
    if (error) EXPECT_EQ(error->key(), std::optional<QString>(QStringLiteral("settings.sign_out_shift_open")));
  }
}

TEST(SettingsController, OutboxActsAreSentOnlyOnceConfirmed) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "confirmed" : "declined");
    SettingsFlows flows("1111");
    flows.yes = yes;
    simcore::Runtime& runtime = simcore::Runtime::instance();
    // Held calls stay in the runtime, where releaseHeld counts them: two after agreeing, none
    // after declining.
    runtime.intercept(kSyncFull, {simcore::Runtime::Interception::Kind::Hold, {}});
    runtime.intercept(kDiscardOutboxItem, {simcore::Runtime::Interception::Kind::Hold, {}});
    flows.run(flows.controller->syncFull());
    flows.run(flows.controller->discard(QStringLiteral("ob-1")));
    // Both questions are put in either round, so a count of zero comes from the answer and not
    // from a missing question.
    EXPECT_EQ(flows.asked, (QStringList{flows.text("sync.full_confirm_title"), flows.text("sync.discard_title")}));
    EXPECT_EQ(runtime.releaseHeld(), yes ? 2 : 0) << "a full sync and a discard, each sent once";
  }
}

}  // namespace
}  // namespace kavro
