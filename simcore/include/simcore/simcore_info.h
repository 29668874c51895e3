#pragma once

#include "simcore/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// The stand-in core's own build version ("simcore x.y.z"), for logs and diagnostics.
SIMCORE_EXPORT const char* simcore_build_version(void);

#ifdef __cplusplus
}
#endif
