#pragma once
// Simcore's teller session with the order state loaded, for the item sheets' tests that open
// pages in a phone window: the fake clock, the haptic pulses as played, and a pump that lets replies
// and frames through.
#include <QCoreApplication>
#include <QList>

#include <chrono>
#include <optional>

#include "app_core/core_access.h"
#include "design_system/touch.h"
#include "order_hub/hub_window.h"
#include "order_hub/order_providers.h"
#include "simcore/runtime.h"
#include "simcore/simcore_fixture.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro::test {

class OrderScene : public SimcoreTellerFixture {
 protected:
  void SetUp() override {
    SimcoreTellerFixture::SetUp();
    previousHaptics = KavroHaptics::setDevice([this](HapticPulse p) { pulses << p; });
    container.emplace(std::vector<Override>{bridgeProvider.overrideWithValue(core)});
    launch(container->notifier(orderProvider).ensureInit());
    pump();
  }
  // A test that holds more on the container lets it go before calling this.
  void TearDown() override {
    screen.reset();
    container.reset();
    KavroHaptics::setDevice(previousHaptics);
    SimcoreTellerFixture::TearDown();
  }
  void pump() {
    for (int i = 0; i < 12; ++i) {
      simcore::Runtime::instance().drain();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      clock.advance(std::chrono::milliseconds(20));
    }
  }

  ScopedFakeClock clock;
  KavroHaptics::Device previousHaptics;
  QList<HapticPulse> pulses;
  std::optional<ProviderContainer> container;
  std::optional<HubWindow> screen;
};

}  // namespace kavro::test
