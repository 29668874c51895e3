/*
 * Cross-fades content by laying a picture of the old look over the live new one. In
 * CrossFadeSwitcher a single AnimationController drives both sides: switchTo builds the child,
 * puts the veil above it and starts the controller, each reported value goes through onFade to the
 * child's opacity effect and the veil's repaint, and completion goes to endFade, which removes
 * both. fadeFromSnapshot serves a widget that stays in place, with an overlay that runs its own
 * controller and deletes itself.
 */
#include "toolkit/cross_fade_switcher.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

#include "toolkit/media.h"

namespace kavro {

namespace {

constexpr const char* kFadingSnapshotName = "fade.snapshot";

// What was shown, fading out over the incoming child; it takes no input.
class Veil : public QWidget {
 public:
  Veil(QPixmap snapshot, std::function<double()> opacity, QWidget* parent)
      : QWidget(parent), snapshot_(std::move(snapshot)), opacity_(std::move(opacity)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setOpacity(opacity_());
    p.drawPixmap(0, 0, snapshot_);
  }

 private:
  QPixmap snapshot_;
  // Asked anew at each paint, so the veil holds no fade state of its own; whoever drives the fade
  // must call update().
  std::function<double()> opacity_;
};

// A picture over its widget that fades out by itself and then goes.
class FadingSnapshot : public QWidget {
 public:
  FadingSnapshot(QWidget* over, Millis duration, Curve curve)
      : QWidget(over), fade_(AnimationController::Config{.duration = duration}), curve_(std::move(curve)) {
    setObjectName(QString::fromLatin1(kFadingSnapshotName));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Grabbed while this overlay is still hidden, so the picture holds the widget's look without
    // the overlay in it.
    snapshot_ = over->grab();
    setGeometry(over->rect());
    fade_.setMotionScope(over);
    connect(&fade_, &AnimationController::valueChanged, this, [this](double) { update(); });
    connect(&fade_, &AnimationController::statusChanged, this, [this](AnimationStatus s) {
      // Not a plain delete: the signal comes from fade_, a member of this object, which would be
      // destroyed while still emitting.
      if (s == AnimationStatus::completed) deleteLater();
    });
  }
  void start() {
    show();
    raise();
    fade_.forward(0.0);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setOpacity(1.0 - curve_.transform(fade_.value()));
    p.drawPixmap(0, 0, snapshot_);
  }

 private:
  AnimationController fade_;
  Curve curve_;
  QPixmap snapshot_;
};

}  // namespace

void fadeFromSnapshot(QWidget* widget, Millis duration, Curve curve) {
  // A hidden or empty widget has no look to fade from.
  if (!widget || !widget->isVisible() || widget->size().isEmpty() || motionReduced(widget)) return;
  for (QObject* child : widget->children())
    if (child->objectName() == QLatin1String(kFadingSnapshotName)) delete child;
  auto* snapshot = new FadingSnapshot(widget, duration, std::move(curve));
  snapshot->start();
}

CrossFadeSwitcher::CrossFadeSwitcher(QWidget* parent, Millis duration, Curve curve)
    : QWidget(parent), fade_(AnimationController::Config{.duration = duration}), curve_(std::move(curve)) {
  fade_.setMotionScope(this);
  connect(&fade_, &AnimationController::valueChanged, this, [this](double t) { onFade(t); });
  connect(&fade_, &AnimationController::statusChanged, this, [this](AnimationStatus s) {
    if (s == AnimationStatus::completed) endFade();
  });
}

QWidget* CrossFadeSwitcher::switchTo(const QString& key, const std::function<QWidget*(QWidget*)>& build,
                                     Entrance entrance) {
  // current_ turns null if the child was deleted elsewhere; the same key then builds it again.
  if (current_ && key == key_) return current_;
  const Millis began = clock().now();
  QPixmap outgoing;
  if (current_) {
    // What is on screen now, a fade in progress included, fades out from full opacity.
    if (entrance == Entrance::fade) outgoing = grab();
    // Later: the switch may come from a handler of the outgoing child itself.
    current_->hide();
    current_->deleteLater();
  }
  // Only after the grab above, which has to catch the veil of a fade still in progress.
  delete veil_;
  fade_.stop();
  key_ = key;
  // `build` must return a widget, not null: it is used at once.
  current_ = build(this);
  current_->setGeometry(rect());
  current_->show();
  // For a first child or a cut the switch ends here, with no veil or effect and the controller
  // left stopped.
  if (outgoing.isNull()) return current_;
  veil_ = new Veil(std::move(outgoing), [this] { return 1.0 - curve_.transform(fade_.value()); }, this);
  veil_->setGeometry(rect());
  veil_->show();
  veil_->raise();
  const double duration = double(fade_.duration().count());
  // With a duration of 300 ms and 60 ms spent on the grab and the build, the fade starts at 0.2. A
  // zero duration counts as finished, which also avoids dividing by zero.
  const double done = duration > 0 ? std::min(1.0, double((clock().now() - began).count()) / duration) : 1.0;
  // The new child's own effect: one left on a child still fading in goes with that child.
  effect_ = new QGraphicsOpacityEffect(current_);
  current_->setGraphicsEffect(effect_);
  // Set before the controller starts, so the child is not first painted fully opaque.
  effect_->setOpacity(curve_.transform(done));
  fade_.forward(done);
  return current_;
}

void CrossFadeSwitcher::onFade(double t) {
  if (effect_) effect_->setOpacity(curve_.transform(t));
  if (veil_) veil_->update();
}

void CrossFadeSwitcher::endFade() {
  // The QPointer turns null with the delete, which is what makes isFading() false.
  delete veil_;
  if (current_) current_->setGraphicsEffect(nullptr);  // deletes the effect
}

void CrossFadeSwitcher::resizeEvent(QResizeEvent*) {
  if (current_) current_->setGeometry(rect());
  // The veil follows the new size, but its picture is drawn unscaled from the top left corner.
  if (veil_) veil_->setGeometry(rect());
}

}  // namespace kavro
