#pragma once
// Asks the shell to sign the person in again (a refused session); every state holder that talks to
// the core may bump it, so it is a header of its own.

#include "app_core/value_notifiers.h"
#include "state/provider.h"

namespace kavro {

using ReauthNotifier = CounterNotifier;
extern NotifierProvider<ReauthNotifier> reauthRequestProvider;

}  // namespace kavro
