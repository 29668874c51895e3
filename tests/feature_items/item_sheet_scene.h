#pragma once
// A window over simcore's teller session for the item sheet's widget tests: the container with the
// core, the fake clock and a pump that lets replies and frames through.
#include <QCoreApplication>
#include <QWidget>

#include <optional>

#include "app_core/core_access.h"
#include "simcore/runtime.h"
#include "simcore/simcore_fixture.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"

namespace kavro::test {

class ItemSheetScene : public SimcoreTellerFixture {
 protected:
  void SetUp() override {
    SimcoreTellerFixture::SetUp();
    container.emplace(std::vector<Override>{bridgeProvider.overrideWithValue(core)});
    provideContainer(&window, *container);
    window.resize(420, 600);
  }
  // A test that keeps widgets of its own deletes them before calling this.
  void TearDown() override {
    container.reset();
    SimcoreTellerFixture::TearDown();
  }
  void pump(int frames = 20) {
    for (int i = 0; i < frames; ++i) {
      simcore::Runtime::instance().drain();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      clock.advance(std::chrono::milliseconds(20));
    }
  }

  ScopedFakeClock clock;
  std::optional<ProviderContainer> container;
  QWidget window;
};

}  // namespace kavro::test
