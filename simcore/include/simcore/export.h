/*
 * Exports marked symbols from the library's own build; elsewhere expands to nothing.
 */
#pragma once

#if defined(SIMCORE_BUILDING)
/* Overrides -fvisibility=hidden for the marked symbol. */
#define SIMCORE_EXPORT __attribute__((visibility("default")))
#else
#define SIMCORE_EXPORT
#endif
