#pragma once
// simcore's demo branch with the teller signed in, and the order hub over it in a container of its own,
// on the fake clock.

#include <QCoreApplication>

#include <optional>

#include "app_core/core_access.h"
#include "order_hub/order_providers.h"
#include "simcore/runtime.h"
#include "simcore/simcore_fixture.h"
#include "state/provider.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro::test {

// A view's answer, given at once (controller tests script their views with it).
template <class T>
QCoro::Task<T> answered(T value) {
  co_return value;
}

class SimcoreHubFixture : public SimcoreTellerFixture {
 protected:
  void SetUp() override {
    SimcoreTellerFixture::SetUp();
    container.emplace(std::vector<Override>{bridgeProvider.overrideWithValue(core)});
  }
  void TearDown() override {
    container.reset();
    SimcoreTellerFixture::TearDown();
  }
  // The hub's start-up, as the selling screen runs it once placed.
  void startHub() {
    launch(container->notifier(orderProvider).ensureInit());
    pump();
  }
  // simcore answers what was asked and the answers are delivered, the clock moving on between rounds.
  void pump(int rounds = 12, Millis step = Millis{20}) {
    for (int i = 0; i < rounds; ++i) {
      simcore::Runtime::instance().drain();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      clock.advance(step);
    }
  }

  ScopedFakeClock clock;
  std::optional<ProviderContainer> container;
};

}  // namespace kavro::test
