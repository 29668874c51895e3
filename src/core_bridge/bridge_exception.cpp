/*
 * Sets the fixed messages of the bridge failures that carry no text from the core.
 */
#include "core_bridge/bridge_exception.h"

namespace kavro {

StreamClosed::StreamClosed() : BridgeException(QStringLiteral("The core closed the stream.")) {}

HandleDisposed::HandleDisposed(const QString& typeName)
    : BridgeException(QStringLiteral("Use after dispose: the %1 has been released.").arg(typeName)) {}

// As a StateFailure it passes by handlers that catch only BridgeException.
BridgeNotInitialised::BridgeNotInitialised()
    : StateFailure(QStringLiteral(
          "The core bridge has not been initialised: await its initialisation before calling the core.")) {}

}  // namespace kavro
