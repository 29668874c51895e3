#pragma once
// The theme and language pickers: they show the value they are given and report the user's choice;
// the caller stores it.

#include <QString>

#include <functional>

#include "design_system/segmented.h"
#include "design_system/theme.h"

namespace kavro {

class KavroThemePicker : public KavroSegmented<ThemeChoice> {
 public:
  KavroThemePicker(ThemeChoice value, std::function<void(const ThemeChoice&)> onChanged,
                   const QString& lightLabel, const QString& darkLabel, const QString& systemLabel,
                   QWidget* parent = nullptr);
};

class KavroLanguagePicker : public KavroSegmented<QString> {
 public:
  KavroLanguagePicker(const QString& locale, std::function<void(const QString&)> onChanged,
                      QWidget* parent = nullptr);
  // "ar" for any Arabic tag, else "en".
  static QString codeFor(const QString& locale);
  void setLocale(const QString& locale) { setValue(codeFor(locale)); }
};

}  // namespace kavro
