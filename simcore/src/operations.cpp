#include "operations.h"

#include "device_sync_operations.h"
#include "simcore/runtime.h"

namespace simcore {

namespace {

// What simcore answers so far; every other operation keeps the generated answer, KavroError.internal
// naming it.
class SimcoreOperations final : public DeviceSyncOperations {
public:
    QString version(Instance &) override { return QStringLiteral(SIMCORE_VERSION); }
};

}  // namespace

void registerBuiltinOperations(Runtime& runtime) {
  static SimcoreOperations operations;
  registerOperations(runtime, operations);
}

}  // namespace simcore
