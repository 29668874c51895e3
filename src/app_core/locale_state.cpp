#include "app_core/locale_state.h"

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

Provider<std::function<void(const QString&)>> localePersisterProvider([](Ref&) {
  return [](const QString&) {};
});
namespace {
NotifierProvider<LocaleNotifier> localeNotifierProvider;
}  // namespace
// A reference to a base of a static object: constant-initialised, so readers in other files never see
// it unbound.
constinit const Handle<LocaleState, LocaleNotifier>& localeProvider = localeNotifierProvider;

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
