#include "design_system/preferences.h"

namespace kavro {

KavroThemePicker::KavroThemePicker(ThemeChoice value, std::function<void(const ThemeChoice&)> onChanged,
                                   const QString& lightLabel, const QString& darkLabel,
                                   const QString& systemLabel, QWidget* parent)
    : KavroSegmented<ThemeChoice>({{ThemeChoice::light, lightLabel, QStringLiteral("theme-light"), {}},
                                   {ThemeChoice::dark, darkLabel, QStringLiteral("theme-dark"), {}},
                                   {ThemeChoice::system, systemLabel, QStringLiteral("theme-system"), {}}},
                                  value, std::move(onChanged), KavroSegmentStyle::buttons, false, parent) {}

KavroLanguagePicker::KavroLanguagePicker(const QString& locale, std::function<void(const QString&)> onChanged,
                                         QWidget* parent)
    // The captions name each language in itself, so they are not translated.
    : KavroSegmented<QString>(
          {{QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("language-en"), {}},
           {QStringLiteral("ar"), QStringLiteral("العربية"), QStringLiteral("language-ar"), {}}},
          codeFor(locale), std::move(onChanged), KavroSegmentStyle::buttons, false, parent) {
  // The same sides in either direction: a switch of language flips the page, and the button just
  // tapped (or about to be) must not jump to the other side.
  setLayoutDirection(Qt::LeftToRight);
}

QString KavroLanguagePicker::codeFor(const QString& locale) {
  return locale.startsWith(QLatin1String("ar")) ? QStringLiteral("ar") : QStringLiteral("en");
}

}  // namespace kavro
