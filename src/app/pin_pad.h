#pragma once
// The PIN pad of the sign-in screen and the re-authentication sheet: six dots that fill as digits
// are typed, and twelve round keys (1-9, a blank place, 0, backspace). It always reads left to right,
// also in Arabic, like a phone's keypad.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "state/widget_ref.h"
#include "toolkit/painted_control.h"

class QKeyEvent;

namespace kavro {

class AnimationController;
class KavroBridge;
class KavroButton;
class NoticeBanner;
class TactileScale;
struct AuthState;

// One dot: a 14 by 14 place with a circle 14 across when filled, 12 when empty. A change of state
// springs the diameter (the bouncy spring) from where it is.
class PinDot : public QWidget {
 public:
  explicit PinDot(bool filled, QWidget* parent = nullptr);
  ~PinDot() override;
  void setFilled(bool filled);
  bool filled() const { return filled_; }
  double diameter() const;
  QSize sizeHint() const override { return {14, 14}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool filled_;
  std::unique_ptr<AnimationController> size_;
};

// One key: "0".."9", "<" for backspace, or "" for an empty place of the same size.
class PinKey : public PaintedControl {
 public:
  PinKey(const QString& label, qreal diameter, QWidget* parent = nullptr);
  QString label() const { return label_; }
  QSize sizeHint() const override;
  // The name a screen reader gives the key (the digit itself unless set).
  void setSpokenName(const QString& name);

 protected:
  void paintContent(QPainter& painter) override;

 private:
  QString label_;
  qreal diameter_;
  TactileScale* tactile_ = nullptr;
};

class PinPad : public QWidget {
 public:
  static constexpr int kDots = 6;
  static constexpr qreal kKeyDiameter = 64;

  PinPad(std::function<void(const QString&)> onDigit, std::function<void()> onBackspace,
         QWidget* parent = nullptr);

  // The PIN typed so far; only its length shows.
  void setPin(const QString& pin);
  // Disabled, the keys are drawn at 0.4 and ignore touches; the dots never dim.
  void setPadEnabled(bool enabled);
  bool padEnabled() const { return enabled_; }
  PinKey* key(const QString& label) const;

 private:
  std::function<void(const QString&)> onDigit_;
  std::function<void()> onBackspace_;
  QList<PinDot*> dots_;
  QList<PinKey*> keys_;
  bool enabled_ = true;
};

// The PIN entry of the sign-in form and of the re-authentication sheet: the pad, the notice under it
// in room kept for it (a notice never moves the keys or the button), and the sign-in button. Digits
// come from the pad or the keyboard, whatever was tapped last; the sixth digit submits by itself.
class PinEntry : public QWidget {
 public:
  // `name` prefixes the pieces' object names ("login" gives "login.banner", "login.sign_in").
  PinEntry(const QString& name, std::function<void()> submit, QWidget* parent = nullptr);
  ~PinEntry() override;

  // Shows `auth`: the dots, the notice (the PIN wait first when `showWait`), the button's state.
  void render(const AuthState& auth, KavroBridge& core, bool showWait);
  // Whether `event` was the entry's (a digit, Backspace or Enter, not typed into a text editor).
  bool handleKey(QKeyEvent* event);
  // handleKey, reported and accepted when it was the entry's: for a key event's handler.
  bool takeKey(QKeyEvent* event);

  PinPad* pad() const { return pad_; }
  NoticeBanner* banner() const { return banner_; }
  KavroButton* button() const { return signIn_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class NoticeSlot;
  WidgetRef ref_{this, [] {}};
  void digit(const QString& key);
  std::function<void()> submit_;
  PinPad* pad_;
  NoticeSlot* slot_;
  NoticeBanner* banner_;
  KavroButton* signIn_;
};

}  // namespace kavro
