#include "app_core/locale_state.h"

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

Provider<std::function<void(const QString&)>> localePersisterProvider([](Ref&) {
  return [](const QString&) {};
});
NotifierProvider<LocaleNotifier> localeProvider;

LocaleState LocaleNotifier::build(Ref& ref) {
  const std::shared_ptr<KavroBridge> core = ref.watch(bridgeProvider);
  return {core->locale(), core->isRtl()};
}

void LocaleNotifier::set(const QString& code) {
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  core->setLocale(code);
  ref().read(localePersisterProvider)(code);
  setState({core->locale(), core->isRtl()});
  ref().notifier(localeGenerationProvider).bump();
}

}  // namespace kavro
