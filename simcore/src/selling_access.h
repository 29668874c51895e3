#pragma once
// Who may use the selling areas: every read needs someone signed in; changing a cart needs a role that
// takes orders. Shared by the operation layers over the catalogue and the carts.

#include <QString>

#include <functional>

#include "cart_area.h"
#include "simcore/session_core.h"

namespace simcore {

class Instance;

// The session; KavroError.unauthenticated when nobody is signed in.
SessionInfo signedIn(Instance& instance);
CartArea cartReading(Instance& instance);
CartArea cartChanging(Instance& instance);
// The core's texts in the session's language.
std::function<QString(const QString&)> sessionTexts(Instance& instance);

}  // namespace simcore
