#pragma once
// The role shell's seams bound to the order hub and the queue: the loads it asks for and the facts
// its tabs show; and the order family's own seams: the screens the selling side opens on the floor's
// side.

#include "state/provider.h"

namespace kavro {

// The hub's start-up after the shell's first frame and its open tickets on the ticket tick; the
// queue's open tickets and online orders.
Override orderShellHubs();
// The floor plan, the open bills ready to charge and the queue's badge (ready bills and new orders).
Override orderShellHubFacts();
// The floor's table picker and a table's order screen, for the parked strip.
Override orderTablePicker();
Override orderTableScreen();

}  // namespace kavro
