#pragma once
// The role shell's seams bound to the order hub: the loads it asks for and the facts its tabs show.

#include "state/provider.h"

namespace kavro {

// The hub's start-up after the shell's first frame and its open tickets on the ticket tick; the
// queue's loads do nothing until the queue is bound.
Override orderShellHubs();
// The floor plan and the open bills ready to charge; no queue badge until the queue is bound.
Override orderShellHubFacts();

}  // namespace kavro
