#pragma once
// A window with a navigator and a home page under a container, for the checkout's sheets: what they
// open goes on that navigator, and their texts come from the container's core.

#include <QWidget>

#include <memory>

#include "app_core/core_access.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"
#include "toolkit/navigator.h"

namespace kavro::test {

class OverlayHost {
 public:
  explicit OverlayHost(ProviderContainer& container, QSize size = {420, 800}) {
    window.resize(size);
    provideContainer(&window, container);
    nav = new Navigator(&window);
    nav->setGeometry(window.rect());
    home = new QWidget;
    nav->pushRoute(std::make_unique<PageRoute>([this] { return home; }, Route::Settings{"home"}));
    window.show();
  }
  ~OverlayHost() { close(); }
  // Ends the navigator: whoever still waits on a route hears none (once the clock runs).
  void close() {
    delete nav;
    nav = nullptr;
  }
  OverlayHost(const OverlayHost&) = delete;
  OverlayHost& operator=(const OverlayHost&) = delete;

  // The open view of type W named `name`, if one is open.
  template <class W>
  W* find(const char* name) const {
    return dynamic_cast<W*>(nav->findChild<QWidget*>(QString::fromLatin1(name)));
  }

  QWidget window;
  Navigator* nav;
  QWidget* home;
};

}  // namespace kavro::test
