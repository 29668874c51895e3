#pragma once
// Shows one keyed child at a time; a new key cross-fades from what was shown to the new child. The
// outgoing side is a snapshot (a live subtree cannot be faded cheaply) on a veil above the incoming
// child, which is live; above it, no opaque widget of the new child can clip it away.
// The same key keeps the child, which updates itself. Under reduced motion the new child shows at once.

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

  // How a new child comes in: faded in over what was shown, or at once (nothing was seen to fade from).
  enum class Entrance { fade, cut };

  // The child for `key`: the current one when the key is unchanged, else `build(this)` brought in. A
  // fade counts the time the switch itself took (the snapshot, the build): its first frame is already
  // that far in, and it ends the duration after the switch began.
  QWidget* switchTo(const QString& key, const std::function<QWidget*(QWidget* parent)>& build,
                    Entrance entrance = Entrance::fade);
  QString currentKey() const { return key_; }
  QWidget* current() const { return current_; }
  bool isFading() const { return veil_ != nullptr; }
  const AnimationController& fade() const { return fade_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onFade(double t);
  void endFade();

  AnimationController fade_;
  Curve curve_;
  QString key_;
  QPointer<QWidget> current_;
  QPointer<QGraphicsOpacityEffect> effect_;
  QPointer<QWidget> veil_;
};

// For a widget that keeps itself and changes what it shows (a plan turning to another section): covers
// it with a picture of how it looks now that fades out over `duration`, so the change cross-fades. The
// picture takes no input and goes when the fade ends; a second fade replaces the first. Under reduced
// motion nothing covers the widget.
void fadeFromSnapshot(QWidget* widget, Millis duration, Curve curve = curves::easeInOut());

}  // namespace kavro
