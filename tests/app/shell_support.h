#pragma once
// The application's theme manager outlives every test: each test that lets the shell drive it puts it
// back to light at once, with no transition left waiting on a fake clock that is gone.

#include "design_system/theme.h"

namespace kavro::test {

inline void resetApplicationTheme() {
  KavroThemeManager& theme = KavroThemeManager::application();
  theme.setAnimated(false);
  theme.setChoice(ThemeChoice::light);
  theme.setInstallsApplicationPalette(false);
  theme.setAnimated(true);  // as the application frame's manager starts
}

}  // namespace kavro::test
