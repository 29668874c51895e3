#include "toolkit/cross_fade_switcher.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

namespace kavro {

CrossFadeSwitcher::CrossFadeSwitcher(QWidget* parent, Millis duration, Curve curve)
    : QWidget(parent), fade_(AnimationController::Config{.duration = duration}), curve_(std::move(curve)) {
  fade_.setMotionScope(this);
  connect(&fade_, &AnimationController::valueChanged, this, [this](double t) { onFade(t); });
  connect(&fade_, &AnimationController::statusChanged, this, [this](AnimationStatus s) {
    if (s == AnimationStatus::completed) endFade();
  });
}

QWidget* CrossFadeSwitcher::switchTo(const QString& key, const std::function<QWidget*(QWidget*)>& build) {
  if (current_ && key == key_) return current_;
  if (current_) {
    // What is on screen now, a fade in progress included, fades out from full opacity.
    outgoing_ = grab();
    // Later: the switch may come from a handler of the outgoing child itself.
    current_->hide();
    current_->deleteLater();
  }
  key_ = key;
  current_ = build(this);
  current_->setGeometry(rect());
  current_->show();
  if (outgoing_.isNull()) return current_;
  if (!effect_) {
    effect_ = new QGraphicsOpacityEffect(current_);
    current_->setGraphicsEffect(effect_);
  }
  effect_->setOpacity(0.0);
  fade_.forward(0.0);
  update();
  return current_;
}

void CrossFadeSwitcher::onFade(double t) {
  if (effect_) effect_->setOpacity(curve_.transform(t));
  update();
}

void CrossFadeSwitcher::endFade() {
  outgoing_ = QPixmap();
  if (current_) current_->setGraphicsEffect(nullptr);  // deletes the effect
  update();
}

void CrossFadeSwitcher::paintEvent(QPaintEvent*) {
  if (outgoing_.isNull()) return;
  QPainter p(this);
  p.setOpacity(1.0 - curve_.transform(fade_.value()));
  p.drawPixmap(0, 0, outgoing_);
}

void CrossFadeSwitcher::resizeEvent(QResizeEvent*) {
  if (current_) current_->setGeometry(rect());
}

}  // namespace kavro
