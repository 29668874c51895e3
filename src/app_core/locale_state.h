#pragma once
// The interface language. Most files need only the locale generation (core_access.h); this is for
// the few that show or change the language.

#include <QString>

#include <functional>

#include "state/provider.h"

namespace kavro {

struct LocaleState {
  QString code;
  bool rtl = false;
  bool operator==(const LocaleState&) const = default;
};

extern Provider<std::function<void(const QString&)>> localePersisterProvider;

// Code and direction both come from the core; neither is derived from the other here.
class LocaleNotifier : public Notifier<LocaleState> {
 public:
  LocaleState build(Ref& ref) override;
  // Bumps the generation on every call, also for the current code, so every view rereads its texts.
  void set(const QString& code);
};
extern NotifierProvider<LocaleNotifier> localeProvider;

}  // namespace kavro
