#pragma once
// Binding the device to a branch before anyone can sign in on it: with the activation code issued for
// the device, or with a manager's e-mail and password and then the choice of a branch. All state and
// core calls are the sign-in state's; when the binding succeeds the core's route moves on by itself.
// And the page a kitchen-only account gets instead of the till: use the kitchen app, or sign out.

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

#include "core_bridge/generated/api/device.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroButton;
class KavroCard;
class KavroClippedText;
class KavroField;
class KavroTextController;
class NoticeBanner;
class StatusChip;

class DeviceSetupForm : public QWidget {
 public:
  explicit DeviceSetupForm(bool showMark, QWidget* parent = nullptr);
  ~DeviceSetupForm() override;

  // The activation code is the default way; the manager's sign-in is the other.
  bool codeWay() const { return codeWay_; }
  KavroField* codeField() const { return code_; }
  KavroField* emailField() const { return email_; }
  KavroField* passwordField() const { return password_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  WidgetRef ref_{this, [this] { rebuild(); }};
  void wire();
  void rebuild();
  void applyColors();
  void showBranches(const QList<BranchView>& branches);
  void activate();
  void authenticate();
  void switchMode();

  // The typed texts outlive the fields' visibility: switching the way keeps them.
  std::unique_ptr<KavroTextController> codeText_;
  std::unique_ptr<KavroTextController> emailText_;
  std::unique_ptr<KavroTextController> passwordText_;
  bool codeWay_ = true;
  std::optional<QList<BranchView>> shownBranches_;
  bool busyShown_ = false;
  QPointer<QWidget> refocus_;

  KavroClippedText* title_;
  KavroClippedText* desc_;
  KavroCard* branches_;
  KavroField* code_;
  QWidget* manager_;
  KavroField* email_;
  KavroField* password_;
  NoticeBanner* banner_;
  KavroButton* main_;
  KavroButton* switch_;
  KavroButton* cancel_;
};

// What the route host shows on the device-setup route when the signed-in account may only read the
// kitchen display.
class KitchenAccountScreen : public QWidget {
 public:
  explicit KitchenAccountScreen(QWidget* parent = nullptr);
};

// The kitchen account screen's form, in the split layout.
class KitchenAccountForm : public QWidget {
 public:
  explicit KitchenAccountForm(bool showMark, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  WidgetRef ref_{this, [this] { rebuild(); }};
  void rebuild();
  void applyColors();

  KavroClippedText* title_;
  KavroClippedText* desc_;
  QWidget* chipBox_;
  StatusChip* branch_;
  KavroButton* signOut_;
};

}  // namespace kavro
