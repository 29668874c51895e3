/*
 * Gives both screen openers a default that throws on the read itself, before a caller holds any
 * function to call.
 */
#include "app_core/seams.h"

#include "core_bridge/wire/failure.h"

namespace kavro {

// The return type is written out because a body that only throws would be deduced as void.
Provider<std::function<void(QWidget*)>> reconfigureSheetProvider([](Ref&) -> std::function<void(QWidget*)> {
  throw StateFailure(QStringLiteral("reconfigureSheetProvider read before the ready scope bound it"));
});

Provider<std::function<void(QWidget*)>> printerSettingsProvider([](Ref&) -> std::function<void(QWidget*)> {
  throw StateFailure(QStringLiteral("printerSettingsProvider read before the ready scope bound it"));
});

}  // namespace kavro
