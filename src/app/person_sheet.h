#pragma once
// The teller's person sheet, opened from the avatar: who is signed in, the interface language, the way
// to the settings, and signing out (not while the teller's till is open).

#include <QWidget>

#include <optional>

#include <QCoro/QCoroTask>

#include "state/widget_ref.h"

namespace kavro {

class KavroAvatar;
class KavroButton;
class KavroClippedText;
class KavroRow;
class KavroSectionHeader;

enum class PersonChoice { settings, signOut };

// As tall as its content, at most 540 wide. Nothing when closed without a choice.
QCoro::Task<std::optional<PersonChoice>> showPersonSheet(QWidget* context);

class PersonSheet : public QWidget {
 public:
  explicit PersonSheet(QWidget* parent = nullptr);

  KavroAvatar* avatar() const { return avatar_; }
  KavroClippedText* name() const { return name_; }
  KavroClippedText* role() const { return role_; }
  KavroRow* settingsRow() const { return settings_; }
  KavroButton* signOutButton() const { return signOut_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void wire();
  void rebuild();
  void applyColors();
  void alignToStart();

  WidgetRef ref_;
  KavroAvatar* avatar_;
  KavroClippedText* name_;
  KavroClippedText* role_;
  QWidget* languageBlock_;
  KavroSectionHeader* language_;
  KavroRow* settings_;
  KavroButton* signOut_;
};

}  // namespace kavro
