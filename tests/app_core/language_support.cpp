/*
 * Switches the container's interface language through the locale provider's own notifier.
 */
#include "app_core/language_support.h"

#include "app_core/locale_state.h"

namespace kavro::test {

void setLanguage(ProviderContainer& container, const QString& code) {
  container.notifier(localeProvider).set(code);
}

}  // namespace kavro::test
