#pragma once
// The interface language as views read it: its code and direction. Changing it is locale_state.h's
// (LocaleNotifier::set), so a change to how it is changed rebuilds only the files that change it.

#include <QString>

#include <functional>

#include "state/provider.h"

namespace kavro {

struct LocaleState {
  QString code;
  bool rtl = false;
  bool operator==(const LocaleState&) const = default;
};

class LocaleNotifier;
// Watch, select or listen to it here; its notifier (to set the language) needs locale_state.h.
extern const Handle<LocaleState, LocaleNotifier>& localeProvider;

// Stores the chosen language for the next start; the ready scope binds it.
extern Provider<std::function<void(const QString&)>> localePersisterProvider;

}  // namespace kavro
