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
#include "state/widget_ref.h"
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

// A screen's controller tested without its widgets: a WidgetRef over the container and the hub started,
// as the screen has them once placed. At the end the answers a test held back or intercepted are let
// through and delivered while its scripted views still live; then the controller goes, before the ref
// it holds.
class ControllerFixture : public SimcoreHubFixture {
 protected:
  void SetUp() override {
    SimcoreHubFixture::SetUp();
    ref.emplace(*container, [] {});
    startHub();
  }
  void TearDown() override {
    simcore::Runtime::instance().clearInterceptions();
    simcore::TestControl::releaseDelayed();
    pump();
    dropController();
    ref.reset();
    SimcoreHubFixture::TearDown();
  }
  // Ends the test's controller.
  virtual void dropController() = 0;

  std::optional<WidgetRef> ref;
};

}  // namespace kavro::test
