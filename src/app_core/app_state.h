#pragma once
// The application-wide state every feature shares: the interface language, the appearance choices
// with their persisters, and the small flags and signals of the shell (the core accessor is
// core_access.h). All of it lives as long as the ready scope's container.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "app_core/core_access.h"
#include "app_core/sell_layout.h"
#include "app_core/value_notifiers.h"
#include "core_bridge/generated/api/realtime.h"
#include "state/provider.h"

class QWidget;

namespace kavro {

enum class ThemeChoice;

// ---- language ------------------------------------------------------------------------------------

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

// ---- appearance ----------------------------------------------------------------------------------

enum class MotionChoice { full, reduced, system };

// Applies the user's motion choice to `scope` and everything below it: `full` and `reduced` force the
// reduced-motion setting off or on, `system` leaves the platform's (or an outer scope's) in force.
// The shell calls it on every change of motionChoiceProvider.
void motionScope(QWidget* scope, MotionChoice choice);

extern Provider<std::function<void(ThemeChoice)>> themeChoicePersisterProvider;
extern Provider<std::function<void(MotionChoice)>> motionChoicePersisterProvider;
extern Provider<std::function<void(SellLayout)>> sellLayoutPersisterProvider;

// Publishes the new choice, then stores it, even when it did not change.
template <class T, const Provider<std::function<void(T)>>& persister>
class ChoiceNotifier : public SettableNotifier<T> {
 public:
  using SettableNotifier<T>::SettableNotifier;
  void set(T value) {
    SettableNotifier<T>::set(value);
    this->ref().read(persister)(value);
  }
};

class ThemeChoiceNotifier : public ChoiceNotifier<ThemeChoice, themeChoicePersisterProvider> {
 public:
  using ChoiceNotifier::ChoiceNotifier;
};
class MotionChoiceNotifier : public ChoiceNotifier<MotionChoice, motionChoicePersisterProvider> {
 public:
  using ChoiceNotifier::ChoiceNotifier;
};
class SellLayoutNotifier : public ChoiceNotifier<SellLayout, sellLayoutPersisterProvider> {
 public:
  using ChoiceNotifier::ChoiceNotifier;
};

extern NotifierProvider<ThemeChoiceNotifier> themeChoiceProvider;
extern NotifierProvider<MotionChoiceNotifier> motionChoiceProvider;
extern NotifierProvider<SellLayoutNotifier> sellLayoutProvider;

// ---- signals and flags ---------------------------------------------------------------------------

// Asks the realtime armer to make sure realtime runs as the session now requires.
extern Provider<std::function<void()>> realtimeArmerProvider;

using ReauthNotifier = CounterNotifier;
extern NotifierProvider<ReauthNotifier> reauthRequestProvider;

struct AlertSignal {
  qint64 sequence = 0;
  AlertCommand command;
  bool operator==(const AlertSignal&) const = default;
};

class AlertNotifier : public Notifier<std::optional<AlertSignal>> {
 public:
  std::optional<AlertSignal> build(Ref&) override { return std::nullopt; }
  // Every alert gets the next sequence number (from 1), so equal commands in a row still signal.
  AlertSignal emit(const AlertCommand& command);
};
extern NotifierProvider<AlertNotifier> alertProvider;

class RealtimeConnectedNotifier : public SettableNotifier<bool> {
 public:
  RealtimeConnectedNotifier() : SettableNotifier(true) {}
};
extern NotifierProvider<RealtimeConnectedNotifier> realtimeConnectedProvider;

// The branch's kitchen routing mode; read again on every connectivity pulse.
class KitchenRoutingModeNotifier : public Notifier<std::optional<QString>> {
 public:
  std::optional<QString> build(Ref& ref) override;
  // Answers that arrive out of order overwrite each other; the last one to arrive wins.
  QCoro::Task<> refresh();
};
extern NotifierProvider<KitchenRoutingModeNotifier> kitchenRoutingModeProvider;

bool tillShowsKitchen(const std::optional<QString>& mode);

class DeviceResetNotifier : public SettableNotifier<std::optional<std::function<void()>>> {
 public:
  // The stored reset, or a refresh of the shell state before the ready scope stored one.
  void reset();
};
extern NotifierProvider<DeviceResetNotifier> deviceResetProvider;

// The dine-in flag of a cart: on for a table cart, off for the counter cart (no id).
class DineInNotifier : public SettableNotifier<bool> {
 public:
  explicit DineInNotifier(const std::optional<QString>& cartId) : SettableNotifier(cartId.has_value()) {}
  bool reset() {
    set(initial());
    return initial();
  }
};
extern NotifierFamily<DineInNotifier, std::optional<QString>> dineInProvider;

}  // namespace kavro
