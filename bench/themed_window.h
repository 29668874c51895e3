#pragma once
// A themed 1280 × 820 window over a container whose core is the benchmark's, on the fake clock: a
// benchmark places its screen in `window`, waits for the core's answers and paints the whole window.

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <memory>

#include "app_core/core_access.h"
#include "design_system/theme.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"

namespace kavro::bench {

struct ThemedWindow {
  ScopedFakeClock clock;
  KavroThemeManager theme;
  ProviderContainer container;
  QWidget window;

  explicit ThemedWindow(std::shared_ptr<KavroBridge> core)
      : container({bridgeProvider.overrideWithValue(std::move(core))}) {
    theme.attach(&window);
    provideContainer(&window, container);
    window.resize(1280, 820);
  }
  // Runs the frames and the core's replies until `done` holds.
  template <class Done>
  void waitUntil(Done done) {
    settle();
    while (!done()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      settle();
    }
  }
  // One frame's timers and the events they post.
  void settle() {
    clock.advance(Millis{16});
    QCoreApplication::sendPostedEvents();
  }
  void paint() {
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    window.render(&frame);
  }
};

}  // namespace kavro::bench
