#include "operations.h"

#include "sim_operations.h"
#include "simcore/runtime.h"

namespace simcore {

void registerBuiltinOperations(Runtime& runtime) {
  static SimOperations operations;
  registerOperations(runtime, operations);
}

}  // namespace simcore
