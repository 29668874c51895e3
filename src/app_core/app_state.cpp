/*
 * Defines the providers behind the app-wide state and the notifier methods that work on it. The
 * core enters at coreProvider, bridgeProvider takes its bridge from there, and the language and
 * kitchen notifiers call the core through that bridge. A language switch ends by bumping the
 * locale generation, which bridge() and localizedBridge() watch, so their callers run again and
 * reread their texts. With the default persisters a choice is published but stored nowhere.
 */
#include "app_core/app_state.h"

#include "app_core/connectivity_state.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/wire/failure.h"
#include "design_system/chrome_values.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"
#include "toolkit/media.h"

namespace kavro {

// There is no usable default: reading this without an override throws.
Provider<KavroCore> coreProvider([](Ref&) -> KavroCore {
  throw StateFailure(QStringLiteral("coreProvider read before boot override"));
});
Provider<std::shared_ptr<KavroBridge>> bridgeProvider([](Ref& ref) {
  return ref.watch(coreProvider).bridge();
});
NotifierProvider<LocaleGeneration> localeGenerationProvider;
Provider<std::function<void(const QString&)>> localePersisterProvider([](Ref&) {
  return [](const QString&) {};
});
NotifierProvider<LocaleNotifier> localeProvider;
Provider<std::function<void(ThemeChoice)>> themeChoicePersisterProvider([](Ref&) {
  return [](ThemeChoice) {};
});
Provider<std::function<void(MotionChoice)>> motionChoicePersisterProvider([](Ref&) {
  return [](MotionChoice) {};
});
Provider<std::function<void(SellLayout)>> sellLayoutPersisterProvider([](Ref&) {
  return [](SellLayout) {};
});
NotifierProvider<ThemeChoiceNotifier> themeChoiceProvider;
NotifierProvider<MotionChoiceNotifier> motionChoiceProvider;
NotifierProvider<SellLayoutNotifier> sellLayoutProvider;
Provider<std::function<void()>> realtimeArmerProvider([](Ref&) { return [] {}; });
NotifierProvider<ReauthNotifier> reauthRequestProvider;
NotifierProvider<AlertNotifier> alertProvider;
NotifierProvider<RealtimeConnectedNotifier> realtimeConnectedProvider;
NotifierProvider<KitchenRoutingModeNotifier> kitchenRoutingModeProvider;
NotifierProvider<DeviceResetNotifier> deviceResetProvider;
NotifierFamily<DineInNotifier, std::optional<QString>> dineInProvider(
    [](const std::optional<QString>& cartId) { return std::make_unique<DineInNotifier>(cartId); });


// Watching the generation makes the widget rebuild after a language switch. Watching
// bridgeProvider alone would not, since LocaleNotifier::set changes the core's locale and not the
// bridge object.
std::shared_ptr<KavroBridge> bridge(WidgetRef& ref) {
  ref.watch(localeGenerationProvider);
  return ref.watch(bridgeProvider);
}

std::shared_ptr<KavroBridge> localizedBridge(Ref& ref) {
  ref.watch(localeGenerationProvider);
  return ref.watch(bridgeProvider);
}

void motionScope(QWidget* scope, MotionChoice choice) {
  // Only this field: other overrides of the same scope stay.
  MediaOverride fields = mediaOverrideOf(scope);
  fields.reducedMotion =
      choice == MotionChoice::system ? std::nullopt : std::optional(choice == MotionChoice::reduced);
  overrideMedia(scope, fields);
}

LocaleState LocaleNotifier::build(Ref& ref) {
  const std::shared_ptr<KavroBridge> core = ref.watch(bridgeProvider);
  return {core->locale(), core->isRtl()};
}

// The core switches first because the state is read back from it: the persister gets the code as
// asked for, the state gets what the core then reports. The bump comes last, so views that reread
// their texts find core and state already switched.
void LocaleNotifier::set(const QString& code) {
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  core->setLocale(code);
  ref().read(localePersisterProvider)(code);
  setState({core->locale(), core->isRtl()});
  ref().notifier(localeGenerationProvider).bump();
}

// The match is exact and case-sensitive; all other text, the empty string included, gives
// standard.
SellLayout SellLayout::parse(const QString& text) {
  return text == QLatin1String("fast") || text == QLatin1String("legacy") ? fast : standard;
}

AlertSignal AlertNotifier::emit(const AlertCommand& command) {
  const std::optional<AlertSignal>& last = state();
  // Built before setState, because `last` may refer into the state being replaced. With no earlier
  // alert the sequence is 1; after 4 it is 5.
  AlertSignal next{last ? last->sequence + 1 : 1, command};
  setState(next);
  return next;
}

std::optional<QString> KitchenRoutingModeNotifier::build(Ref& ref) {
  ref.listen(connectivityPulseProvider, [this](qint64) { launch(refresh(), "kitchen routing mode"); });
  // After the build, so the first answer is not overwritten by the none returned here.
  clock().microtask([alive = alive(), this] {
    // The notifier may be gone before the microtask runs, so the token is tested before `this` is
    // used.
    if (alive) launch(refresh(), "kitchen routing mode");
  });
  return std::nullopt;
}

// A KavroError keeps the last known mode and goes to the connectivity notifier; other exceptions
// leave through the task.
QCoro::Task<> KitchenRoutingModeNotifier::refresh() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  try {
    std::optional<QString> mode = co_await core->kitchenRoutingMode();
    if (!alive) co_return;
    setState(std::move(mode));
  } catch (const KavroError& error) {
    if (!alive) co_return;
    ref().notifier(connectivityRefreshProvider).reportError(error);
  }
}

// None equals neither text, so an unknown mode gives false.
bool tillShowsKitchen(const std::optional<QString>& mode) {
  return mode == QLatin1String("till") || mode == QLatin1String("both");
}

void DeviceResetNotifier::reset() {
  // A copy, so the function stays valid even if running it replaces the state. The function is
  // tested as well as the optional, since calling an empty std::function throws.
  if (const std::optional<std::function<void()>> stored = state(); stored && *stored) {
    (*stored)();
  } else {
    ref().notifier(shellProvider).refresh();
  }
}

}  // namespace kavro
