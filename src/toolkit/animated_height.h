#pragma once
// Holds one child and takes its height, animating every change of it (anchored at the top; the
// child is clipped while the height moves). Showing or hiding the child animates to or from zero.
// Under reduced motion the height changes at once.

#include <QPointer>
#include <QWidget>

#include "toolkit/animated_value.h"

namespace kavro {

class AnimatedHeight : public QWidget {
 public:
  explicit AnimatedHeight(QWidget* parent = nullptr, Millis duration = Millis{220},
                          Curve curve = curves::easeOut());

  // Takes ownership; the height jumps to the first child's.
  void setChild(QWidget* child);
  QWidget* child() const { return child_; }
  // Animates to the child's current height (also run on the child's layout changes).
  void refresh();
  // Takes the child's current height at once.
  void snap();
  int currentHeight() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int targetHeight() const;
  void placeChild();

  AnimatedValue<double> height_;
  QPointer<QWidget> child_;
};

}  // namespace kavro
