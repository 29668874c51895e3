/*
 * Gives out the core's bridge through bridgeProvider, which follows coreProvider and so needs its
 * override at boot, while the two helper functions also watch the locale generation, so that a
 * bump rebuilds their caller though the bridge is unchanged.
 */
#include "app_core/core_access.h"

#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/wire/failure.h"
#include "state/widget_ref.h"

namespace kavro {

Provider<KavroCore> coreProvider([](Ref&) -> KavroCore {
  throw StateFailure(QStringLiteral("coreProvider read before boot override"));
});
Provider<std::shared_ptr<KavroBridge>> bridgeProvider([](Ref& ref) {
  return ref.watch(coreProvider).bridge();
});
NotifierProvider<LocaleGeneration> localeGenerationProvider;

std::shared_ptr<KavroBridge> bridge(WidgetRef& ref) {
  ref.watch(localeGenerationProvider);
  return ref.watch(bridgeProvider);
}

std::shared_ptr<KavroBridge> localizedBridge(Ref& ref) {
  ref.watch(localeGenerationProvider);
  return ref.watch(bridgeProvider);
}

}  // namespace kavro
