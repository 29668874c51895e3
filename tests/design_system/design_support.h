#pragma once
// What the design-system tests share: a recorder of haptic pulses, a tap, and pages in either theme
// and reading direction (Arabic pages also take the Arabic locale, so money reads as in Arabic).

#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "design_system/theme.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "toolkit/fake_clock.h"

namespace kavro::test {

struct HapticRecorder {
  std::vector<std::string> events;
  KavroHaptics::Device previous;
  HapticRecorder()
      : previous(KavroHaptics::setDevice([this](HapticPulse p) {
          events.push_back(p == HapticPulse::impact      ? "impact"
                           : p == HapticPulse::selection ? "selection"
                                                         : "warning");
        })) {}
  ~HapticRecorder() { KavroHaptics::setDevice(previous); }
  HapticRecorder(const HapticRecorder&) = delete;
  HapticRecorder& operator=(const HapticRecorder&) = delete;
};

inline void tap(QWidget* w, FakeClock& clock, Millis hold = Millis{50}) {
  const QPoint at(w->width() / 2, w->height() / 2);
  QTest::mousePress(w, Qt::LeftButton, {}, at);
  clock.advance(hold);
  QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

struct Look {
  const char* name;
  bool dark;
  bool rtl;
};
inline constexpr Look kLooks[] = {{"light_ltr", false, false},
                                  {"light_rtl", false, true},
                                  {"dark_ltr", true, false},
                                  {"dark_rtl", true, true}};

class ThemedPage : public QWidget {
 public:
  explicit ThemedPage(const Look& look) {
    manager_.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
    manager_.attach(this);
    setAutoFillBackground(true);
    setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    setLocale(look.rtl ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale(QLocale::English));
  }

 private:
  KavroThemeManager manager_;
};

inline QLabel* caption(const QString& text) {
  auto* label = new QLabel(text);
  label->setFont(KavroType::labelSm().font);
  return label;
}

}  // namespace kavro::test
