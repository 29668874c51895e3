#pragma once
// Pieces the person sheet shares with the settings screens: the language picker bound to the
// interface language, the sign-out confirmation, and the settings controller's questions.

#include <QCoro/QCoroTask>

#include "design_system/preferences.h"
#include "state/widget_ref.h"

namespace kavro {

struct SettingsViews;

// The language picker showing the interface language; a choice sets it.
class LanguageSegment : public KavroLanguagePicker {
 public:
  explicit LanguageSegment(QWidget* parent = nullptr);

 private:
  WidgetRef ref_;
};

// Asks whether to sign out; true only when the user confirms.
QCoro::Task<bool> confirmSignOut(QWidget* context);

// The settings controller's questions, asked over `owner`.
SettingsViews settingsViewsOver(QWidget* owner);

}  // namespace kavro
