#pragma once
// The features' screens behind the role shell's tabs and owned pages, as the ready scope binds them
// into shellScreensProvider. A tab whose feature has no screen yet keeps the shell's pending page.

#include <QWidget>

#include "app/role_shell.h"
#include "state/widget_ref.h"


namespace kavro {

ShellScreens featureShellScreens();

// The queue tab of a teller: the queue screen on the segment chosen last (the bills at first), its bills
// opening through the role shell.
QWidget* makeQueueScreen(QWidget* parent);

}  // namespace kavro
