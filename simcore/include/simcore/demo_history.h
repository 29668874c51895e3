#pragma once
// The demo branch's service so far: closed tills of the last days (balanced, short, over, one closed
// by force on another device) with their sales of every shape (cash, card, split, discounted, with a
// deal, refunded in part and in full, voided), a teller's till open since this morning with today's
// sales, past sittings of a table, open bills (rounds fired at different times, a voided line, one
// ready, a counter bill, bills of two waiters), held orders on tables (one being edited on another
// device), write-offs waiting for a manager's review, and at the end a sale the service refused with a
// sale and a bill round queued behind it.
//
// A new database holds none of it, so every test starts on an empty store; the running application
// asks for it through the environment (KAVRO_DEMO_HISTORY=1, read here, so the launcher needs nothing
// of simcore's but its entry points), and a test that wants it turns it on or seeds it itself.

#include <memory>
#include <optional>

#include "simcore/export.h"

namespace simcore {

class Site;

// The environment variable that asks for the demo history ("1"), read when the history is first due.
inline constexpr char kDemoHistoryVariable[] = "KAVRO_DEMO_HISTORY";

// Whether devices activated in this process get the demo history (and an activated device opened
// with nothing served yet): as kDemoHistoryVariable says, until a test sets it here (nullopt: as the
// environment says again).
SIMCORE_EXPORT void useDemoHistory(std::optional<bool> on);
SIMCORE_EXPORT bool demoHistoryInUse();

// Seeds the history into the branch `site` is set up for, in one write, through simcore's own
// operations, at times before now on its clock. Nothing (false) when the device is not set up or the
// store has served anything already (a till, a bill or a sale).
SIMCORE_EXPORT bool seedDemoHistory(const std::shared_ptr<Site>& site);

}  // namespace simcore
