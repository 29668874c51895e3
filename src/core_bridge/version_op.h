#pragma once
// Hand-written wrapper of the core's `version` operation, the first to run end to end. The
// interface generator emits this wrapper with all the others and replaces this file.

#include <QString>

#include <cstdint>

namespace kavro {

class CallLayer;

inline constexpr qint32 kVersionOperation = 311;

// The core's version text. `instance` is the core instance's address as the handle carries it;
// the call takes one count of it, which the core drops when it is done.
QString coreApiBridgeKavroBridgeVersion(CallLayer& layer, quint64 instance);

}  // namespace kavro
