// The reconfigure panel's acts without its widgets, on simcore with a demo person signed in: the
// question answered by a script. Declined, nothing starts; while a drawer is open here the core
// refuses and the panel says why with the readiness read again; once ready the panel closes and the
// device is reset.
#include <gtest/gtest.h>

#include <optional>

#include "app/reconfigure_controller.h"
#include "app_core/device_reset.h"
#include "app_core/realtime_signals.h"
#include "app_core/signed_in_flows.h"

namespace kavro {
namespace {

using test::answered;

struct ReconfigureFlows : test::SignedInFlows {
  std::optional<ReconfigureController> controller;
  bool yes = true;
  QStringList seen;

  ReconfigureFlows() : SignedInFlows("9999", {realtimeArmerProvider.overrideWithValue([] {})}) {
    c.notifier(deviceResetProvider).set(std::function<void()>([this] { seen << QStringLiteral("reset"); }));
    controller.emplace(*ref,
                       ReconfigureViews{.confirm =
                                            [this] {
                                              seen << QStringLiteral("sure?");
                                              return answered(yes);
                                            },
                                        .close = [this] { seen << QStringLiteral("close"); }},
                       [] {});
    controller->reread();
  }
  ~ReconfigureFlows() override { controller.reset(); }
};

TEST(ReconfigureController, StartsOnlyConfirmedAndReady) {
  struct Case {
    const char* name;
    bool yes;
    bool ready;  // no drawer left open here
    QStringList seen;
    bool failure;
  };
  for (const Case& c : {Case{"declined", false, true, {"sure?"}, false},
                        Case{"a drawer open", true, false, {"sure?"}, true},
                        Case{"ready", true, true, {"sure?", "close", "reset"}, false}}) {
    SCOPED_TRACE(c.name);
    ReconfigureFlows flows;
    if (!c.ready) flows.openTill();
    flows.controller->reread();
    flows.yes = c.yes;
    flows.run(flows.controller->confirmAndStart());
    EXPECT_EQ(flows.seen, c.seen);
    EXPECT_EQ(flows.controller->failure().has_value(), c.failure);
    EXPECT_FALSE(flows.controller->starting() && !c.ready);
    ASSERT_TRUE(flows.controller->readiness());
    EXPECT_EQ(flows.controller->readiness()->blockers().isEmpty(), c.ready);
  }
}

}  // namespace
}  // namespace kavro
