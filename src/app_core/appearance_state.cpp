/*
 * Holds the providers of the theme, motion and selling layout choices and applies the motion
 * choice to a widget scope. The default persisters do nothing, so with them a choice is published
 * but not stored.
 */
#include "app_core/appearance_state.h"

#include "toolkit/media.h"

namespace kavro {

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

void motionScope(QWidget* scope, MotionChoice choice) {
  // Only this field: other overrides of the same scope stay.
  MediaOverride fields = mediaOverrideOf(scope);
  // reduced gives true and full gives false; system gives no value, so nothing is forced here.
  fields.reducedMotion =
      choice == MotionChoice::system ? std::nullopt : std::optional(choice == MotionChoice::reduced);
  overrideMedia(scope, fields);
}

// Unknown or empty text falls back to standard.
SellLayout SellLayout::parse(const QString& text) {
  return text == QLatin1String("fast") || text == QLatin1String("legacy") ? fast : standard;
}

}  // namespace kavro
