#include "operations.h"

#include "simcore/runtime.h"

namespace simcore {

namespace {

// `version`: the core's own version text.
void version(Call& call) { call.value().writeString(QStringLiteral(SIMCORE_VERSION)); }

}  // namespace

void registerBuiltinOperations(Runtime& runtime) {
  runtime.registerOperation({311, "version", Mode::Sync, Receiver::Instance, &version});
}

}  // namespace simcore
