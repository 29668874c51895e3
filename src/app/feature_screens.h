#pragma once
// The features' screens behind the role shell's tabs and owned pages, as the ready scope binds them
// into shellScreensProvider. A tab whose feature has no screen yet keeps the shell's pending page.

#include <QWidget>

#include "app/role_shell.h"

namespace kavro {

ShellScreens featureShellScreens();

}  // namespace kavro
