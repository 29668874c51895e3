#pragma once
// Shows one keyed child at a time; a new key cross-fades from what was shown to the new child. The
// outgoing side is a snapshot (a live subtree cannot be faded cheaply); the incoming child is live.
// The same key keeps the child, which updates itself. Under reduced motion the new child shows at once.

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "toolkit/animation_controller.h"

class QGraphicsOpacityEffect;

namespace kavro {

class CrossFadeSwitcher : public QWidget {
 public:
  explicit CrossFadeSwitcher(QWidget* parent = nullptr, Millis duration = Millis{300},
                             Curve curve = curves::easeInOut());

  // The child for `key`: the current one when the key is unchanged, else `build(this)` faded in.
  QWidget* switchTo(const QString& key, const std::function<QWidget*(QWidget* parent)>& build);
  QString currentKey() const { return key_; }
  QWidget* current() const { return current_; }
  bool isFading() const { return !outgoing_.isNull(); }
  const AnimationController& fade() const { return fade_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onFade(double t);
  void endFade();

  AnimationController fade_;
  Curve curve_;
  QString key_;
  QPointer<QWidget> current_;
  QPointer<QGraphicsOpacityEffect> effect_;
  QPixmap outgoing_;
};

}  // namespace kavro
