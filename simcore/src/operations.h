#pragma once

namespace simcore {

class Runtime;

// Puts every operation simcore answers into the runtime's dispatch table.
void registerBuiltinOperations(Runtime& runtime);

}  // namespace simcore
