#pragma once
// The indeterminate progress mark: a three-quarter arc turning once a second. Painted controls that
// show one (busy buttons, the money bar, the refresh indicator) paint it with the same helpers.

#include <QColor>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;

namespace kavro {

class AnimationController;

// 2.5 wide from a size of 20, else 2.
qreal spinnerStroke(qreal size);
// The arc inside `square` at `turn` (0..1 of a revolution), with round caps; `sweep` is the share of a
// circle drawn (a refresh indicator grows it while pulled).
void paintSpinnerArc(QPainter& painter, const QRectF& square, const QColor& color, qreal stroke, double turn,
                     double sweep = 0.75);
// A controller that turns from 0 to 1 once a second for ever and repaints `host` on every frame.
std::unique_ptr<AnimationController> startSpinnerTurn(QWidget* host);

class KavroSpinner : public QWidget {
 public:
  explicit KavroSpinner(qreal size = 20, std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
  ~KavroSpinner() override;

  void setColor(std::optional<QColor> color);
  qreal spinnerSize() const { return size_; }
  qreal stroke() const { return spinnerStroke(size_); }
  double turn() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  qreal size_;
  std::optional<QColor> color_;
  std::unique_ptr<AnimationController> turn_;
};

}  // namespace kavro
