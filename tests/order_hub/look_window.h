#pragma once
// A window painted in one look (theme and direction) for the item sheet's screen tests.
#include <QWidget>

#include "design_system/looks.h"
#include "design_system/theme.h"

namespace kavro::test {

struct LookWindow {
  explicit LookWindow(const Look& look) {
    theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
    theme.attach(&window);
    window.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    window.setAutoFillBackground(true);
  }
  KavroThemeManager theme;
  QWidget window;
};

}  // namespace kavro::test
