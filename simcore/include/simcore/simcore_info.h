#pragma once

#if defined(SIMCORE_BUILDING)
#define SIMCORE_EXPORT __attribute__((visibility("default")))
#else
#define SIMCORE_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The stand-in core's own build version ("simcore x.y.z"), for logs and diagnostics.
SIMCORE_EXPORT const char* simcore_build_version(void);

#ifdef __cplusplus
}
#endif
