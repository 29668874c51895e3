#pragma once
// A phone-sized window over a container, with a navigator whose first page is `page`: where the
// hub's sheets and prompts open in tests.

#include <QApplication>
#include <QWidget>

#include <memory>

#include "state/provider.h"
#include "state/widget_ref.h"
#include "toolkit/navigator.h"

namespace kavro::test {

struct HubWindow {
  QWidget window;
  Navigator* nav = nullptr;
  QWidget* page = new QWidget;

  explicit HubWindow(ProviderContainer& container) {
    window.resize(390, 844);
    provideContainer(&window, container);
    nav = new Navigator(&window);
    nav->setGeometry(window.rect());
    nav->pushRoute(std::make_unique<PageRoute>([this] { return page; }, Route::Settings{"home"}));
    window.show();
    QApplication::setActiveWindow(&window);
  }
  ~HubWindow() { delete nav; }
  HubWindow(const HubWindow&) = delete;
  HubWindow& operator=(const HubWindow&) = delete;
  // The page on top: the home page, or the sheet or dialog over it.
  QWidget* top() const { return nav && nav->top() ? nav->top()->page() : nullptr; }
};

}  // namespace kavro::test
