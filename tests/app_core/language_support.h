#pragma once
// The interface language changed as the language picker changes it, for the tests of views that
// follow it. Compiled apart, so that a change to the language's notifier rebuilds no such test.

#include <QString>

namespace kavro {
class ProviderContainer;
}

namespace kavro::test {

void setLanguage(ProviderContainer& container, const QString& code);

}  // namespace kavro::test
