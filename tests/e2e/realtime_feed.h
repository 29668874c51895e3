#pragma once
// The core's realtime feed, as the application keeps it open while someone is signed in: table
// changes move the screens' ticks and simcore's online orders arrive on its clock.

#include <memory>

#include "app/boot_rig.h"
#include "app/realtime_armer.h"
#include "test_support/fake_dns_sd.h"

namespace kavro::test {

// `services` with the realtime armer of the application in place of the quiet one.
inline ReadyScopeServices withRealtimeFeed(ReadyScopeServices services) {
  services.armer = [](const KavroCore& core, Ref& ref) {
    auto armer = std::make_shared<RealtimeArmer>(RealtimeLinks::of(core), RealtimeEffects::of(ref),
                                                 std::make_unique<QuietLifecycle>(), std::make_shared<FakeDnsSd>());
    ref.onDispose([armer] { armer->dispose(); });
    return std::function<void()>([armer] { (*armer)(); });
  };
  return services;
}

}  // namespace kavro::test
