#pragma once
// Screens a feature opens but a higher folder owns. Each seam is a function provider that the
// application binds in its ready scope; read unbound, it throws a StateFailure.

#include <functional>

#include "state/provider.h"

class QWidget;

namespace kavro {

// Opens the reconfigure sheet over `context` (the sign-in screen's reconfigure button, settings).
extern Provider<std::function<void(QWidget* context)>> reconfigureSheetProvider;
// Opens the printer settings over `context` (the way there that every charge's done view offers when
// nothing printed for want of a printer).
extern Provider<std::function<void(QWidget* context)>> printerSettingsProvider;

}  // namespace kavro
