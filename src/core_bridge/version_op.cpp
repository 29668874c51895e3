/*
 * Asks the core for its version text with one synchronous call, whose arguments are just the
 * instance address.
 */
#include "core_bridge/version_op.h"

#include "core_bridge/core_bridge.h"

namespace kavro {

QString coreApiBridgeKavroBridgeVersion(CallLayer& layer, quint64 instance) {
  return layer.executor().callSync<QString>(
      kVersionOperation,
      [&](WireWriter& w) {
        // The count is taken before the address is written, since the core drops one when the call
        // is done.
        layer.wire().retainInstance()(reinterpret_cast<const void*>(instance));
        w.writeU64(instance);
      },
      &readString);
}

}  // namespace kavro
