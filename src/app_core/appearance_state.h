#pragma once
// The appearance choices (theme, motion, selling layout), each with the persister that stores it.

#include <functional>

#include "app_core/sell_layout.h"
#include "app_core/value_notifiers.h"
#include "state/provider.h"

class QWidget;

namespace kavro {

enum class ThemeChoice;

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

}  // namespace kavro
