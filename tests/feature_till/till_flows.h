#pragma once
// The till's controllers without a widget: simcore's demo branch with the teller signed in (and their
// drawer open today), a container over it, a WidgetRef as a placed page has it, on the fake clock.

#include <QCoreApplication>

#include <optional>

#include "app_core/core_access.h"
#include "app_core/signed_in_flows.h"
#include "simcore/runtime.h"
#include "simcore/simcore_fixture.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro::test {

class TillFlowsFixture : public SimcoreTellerFixture {
 protected:
  void SetUp() override {
    SimcoreTellerFixture::SetUp();
    settled(core->openTill(settled(core->suggestedOpeningCashMinor()), std::nullopt));
    container.emplace(std::vector<Override>{bridgeProvider.overrideWithValue(core)});
    ref.emplace(*container, [] {});
  }
  void TearDown() override {
    pump();
    dropController();
    ref.reset();
    container.reset();
    SimcoreTellerFixture::TearDown();
  }
  // Ends the test's controller, before the ref it holds.
  virtual void dropController() = 0;

  // simcore answers what was asked and the answers are delivered, the clock moving on between rounds.
  void pump() {
    for (int i = 0; i < 12; ++i) {
      simcore::Runtime::instance().drain();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      clock.advance(Millis{20});
    }
  }
  template <class T>
  std::optional<T> run(QCoro::Task<T> task) {
    return endOf(std::move(task), [this] { pump(); });
  }

  ScopedFakeClock clock;
  std::optional<ProviderContainer> container;
  std::optional<WidgetRef> ref;
};

}  // namespace kavro::test
