#pragma once
// The core as every state holder and screen reaches it, and the language generation that makes texts
// read again. Most of the application needs only this of the application-wide state, so it is a
// header of its own: a change to the rest of the application-wide state rebuilds only its readers.

#include <memory>

#include "app_core/value_notifiers.h"
#include "core_bridge/kavro_core.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;
class WidgetRef;

// ---- the core ------------------------------------------------------------------------------------

// Bound by the ready scope; reading it anywhere else is a wiring fault.
extern Provider<KavroCore> coreProvider;
extern Provider<std::shared_ptr<KavroBridge>> bridgeProvider;

// The core for a view (and for a provider): watching the locale generation first makes every
// reader of the core's texts rebuild after a language change. State holders that must not rebuild
// then read bridgeProvider directly.
std::shared_ptr<KavroBridge> bridge(WidgetRef& ref);
std::shared_ptr<KavroBridge> localizedBridge(Ref& ref);

// Bumped by every language change (LocaleNotifier::set, locale_state.h).
class LocaleGeneration : public CounterNotifier {
 public:
  // Returns the new generation.
  qint64 bump() { return CounterNotifier::bump() + 1; }
};
extern NotifierProvider<LocaleGeneration> localeGenerationProvider;

}  // namespace kavro
