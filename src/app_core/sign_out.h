#pragma once
// The one sign-out of this device's session, for every place that offers it (the shell's person
// menu, the open-till form's switch teller, settings).

#include <QCoro/QCoroTask>

#include <memory>

namespace kavro {

class KavroBridge;
class ShellNotifier;

// Realtime unsubscribed, one turn of the event loop so the closed streams wind down, the LAN link
// stopped, logout(false), each failure ignored; then the shell state is reread, so the route leads
// to the sign-in screen and the realtime armer, finding no session, stops the LAN side. The shell is
// refreshed even when the caller has gone meanwhile.
QCoro::Task<> signOutSession(std::shared_ptr<KavroBridge> core, ShellNotifier& shell);

}  // namespace kavro
