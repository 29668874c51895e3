#pragma once
// The sign-in screen the route host shows for the login route (and for device setup): the teller's
// PIN form when the device is bound to a branch, the device-setup form otherwise, both in the split
// layout with the brand panel on wide windows. It never navigates: a sign-in changes the core's
// route and the route host follows it.

#include <QWidget>

#include <functional>
#include <memory>

#include "app/auth_scaffold.h"
#include "state/provider.h"
#include "state/widget_ref.h"
#include "toolkit/clock.h"

class QKeyEvent;
class QVBoxLayout;

namespace kavro {

class AnimationController;
class KavroButton;
class KavroClippedText;
class PinEntry;
class StatusChip;
struct AuthState;

// The device-setup form (`DeviceSetupForm`), as this screen reaches it (a test may put another in its
// place), and the reconfigure sheet (`showReconfigureSheet`) that the ready scope binds to
// app_core's `reconfigureSheetProvider`.
QWidget* makeDeviceSetupForm(bool showMark, QWidget* parent);
void openReconfigureSheet(QWidget* context);
extern Provider<std::function<QWidget*(bool showMark, QWidget* parent)>> deviceSetupFormProvider;

// Whether anyone has signed in on this device: the PIN form welcomes a person "back" only then. The
// first sign-in sets it and hands it to `remember` to be kept.
class SignedInHereNotifier : public Notifier<bool> {
 public:
  explicit SignedInHereNotifier(bool before = false, std::function<void()> remember = {})
      : before_(before), remember_(std::move(remember)) {}
  bool build(Ref& ref) override;

 private:
  bool before_;
  std::function<void()> remember_;
};
extern NotifierProvider<SignedInHereNotifier> signedInHereProvider;

// The horizontal offset of the failure shake at `t` (0 to 1 over 300 ms): five equal straight parts,
// 0 → -8 → 8 → -6 → 6 → 0.
double shakeOffset(double t);

// The teller's PIN form: pad, keyboard, the wait notice, the failure shake.
class TellerForm : public QWidget {
 public:
  explicit TellerForm(bool showMark, QWidget* parent = nullptr);
  ~TellerForm() override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  double shakeValue() const;
  // Whether `event` was the form's (a digit, Backspace or Enter, not typed into a text editor).
  bool handleKey(QKeyEvent* event);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  WidgetRef ref_{this, [this] { rebuild(); }};
  void wire();
  void rebuild();
  void applyColors();
  void submit();
  void shake();
  void place();

  QWidget* column_;
  KavroClippedText* title_;
  KavroClippedText* subtitle_;
  StatusChip* branch_;
  KavroButton* reconfigure_;
  PinEntry* entry_;
  KavroClippedText* hint_;
  std::unique_ptr<AnimationController> shake_;
  Timer tick_;
};

class LoginScreen : public QWidget {
 public:
  explicit LoginScreen(QWidget* parent = nullptr);
  AuthSplitScaffold* scaffold() const { return scaffold_; }

 private:
  WidgetRef ref_{this, [this] { rebuild(); }};
  void rebuild();
  QWidget* buildForm(bool showMark, QWidget* parent);
  AuthSplitScaffold* scaffold_ = nullptr;
  std::optional<std::pair<int, qint64>> shown_;  // the route and setup version last built for
};

}  // namespace kavro
