#pragma once
// The minus / count / plus control for small whole numbers (covers, quantities, counts). It keeps no
// number of its own: a key proposes value ± 1 and the caller sets the new value. The bounds only
// enable or mute the keys; nothing is clamped.

#include <QWidget>

#include <functional>
#include <optional>

namespace kavro {

class StepperKey;

class KavroStepper : public QWidget {
 public:
  KavroStepper(int value, std::function<void(int)> onChanged, int min, std::optional<int> max, bool compact,
               QWidget* parent = nullptr);

  void setValue(int value);
  int value() const { return value_; }
  void setBounds(int min, std::optional<int> max);
  void setCompact(bool compact);
  void setOnChanged(std::function<void(int)> onChanged) { onChanged_ = std::move(onChanged); }

  bool minusEnabled() const { return min_ < value_; }
  bool plusEnabled() const { return !max_ || value_ < *max_; }
  QWidget* minusKey() const;
  QWidget* plusKey() const;
  // The scale at which the value is painted: below 1 when its text is wider than the value box.
  qreal valueScale() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refresh();
  void place();
  void propose(int next);

  int value_;
  std::function<void(int)> onChanged_;
  int min_;
  std::optional<int> max_;
  bool compact_;
  StepperKey* minus_;
  StepperKey* plus_;
};

}  // namespace kavro
