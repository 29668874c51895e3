#pragma once
// The PIN pad of the sign-in screen and the re-authentication sheet: six dots that fill as digits
// are typed, and twelve round keys (1-9, a blank place, 0, backspace). It always reads left to right,
// also in Arabic, like a phone's keypad.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "toolkit/painted_control.h"

namespace kavro {

class AnimationController;
class TactileScale;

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

 private:
  std::function<void(const QString&)> onDigit_;
  std::function<void()> onBackspace_;
  QList<PinDot*> dots_;
  QList<PinKey*> keys_;
  bool enabled_ = true;
};

}  // namespace kavro
