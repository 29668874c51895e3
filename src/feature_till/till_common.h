#pragma once
// Two small rules the till's screens share: how a caught failure reads, and whether the attendance
// punch is offered.

#include <exception>

#include "core_bridge/uitext.h"

namespace kavro {

class KavroBridge;

// A KavroError shows as its own sentence; anything else as "err.generic".
UiText tillFailure(const std::exception& error);

// The core's switch; when it cannot be read the punch is offered.
bool tillOrvelOn(KavroBridge& core);

// The core's permission test; an unreadable answer refuses.
bool tillAllows(KavroBridge& core, const QString& key);

}  // namespace kavro
