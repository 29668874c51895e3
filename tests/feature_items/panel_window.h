#pragma once
// A tablet window with a side-panel host whose navigator's first page is `home`: where sheets opened
// from `home` become panel pages in tests.
#include <QWidget>

#include <memory>

#include "design_system/panel.h"
#include "toolkit/navigator.h"

namespace kavro::test {

// Lays the host and its navigator out in `window` (1180 × 820, the panel 560 wide at the end).
inline QWidget* mountPanelHost(QWidget& window) {
  window.resize(1180, 820);
  auto* panelArea = new QWidget;
  auto* host = new KavroPanelHost(panelArea, &window);
  host->setGeometry(window.width() - 560, 0, 560, window.height());
  auto* nav = new Navigator(panelArea);
  nav->setGeometry(0, 0, 560, window.height());
  auto* home = new QWidget;
  nav->pushRoute(std::make_unique<PageRoute>([home] { return home; }, Route::Settings{"home"}));
  host->setNavigator(nav);
  return home;
}

}  // namespace kavro::test
