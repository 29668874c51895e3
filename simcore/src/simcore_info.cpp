/*
 * Hands C callers a static version string they must not free.
 */
#include "simcore/simcore_info.h"

extern "C" const char* simcore_build_version(void) {
  return "simcore " SIMCORE_VERSION;
}
