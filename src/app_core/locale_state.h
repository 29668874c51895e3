#pragma once
// Changing the interface language. Reading it needs only language.h; the locale generation that makes
// texts read again is core_access.h's.

#include <QString>

#include "app_core/language.h"
#include "state/provider.h"

namespace kavro {

// Code and direction both come from the core; neither is derived from the other here.
class LocaleNotifier : public Notifier<LocaleState> {
 public:
  LocaleState build(Ref& ref) override;
  // Bumps the generation on every call, also for the current code, so every view rereads its texts.
  void set(const QString& code);
};
}  // namespace kavro
