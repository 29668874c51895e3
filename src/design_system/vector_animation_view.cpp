#include "design_system/vector_animation_view.h"

#include <QEvent>
#include <QPainter>

#include "design_system/tokens/kavro_colors.h"
#include "platform/vector_animation.h"
#include "toolkit/animation_controller.h"
#include "toolkit/loop_gate.h"

namespace kavro {

VectorAnimationView::VectorAnimationView(const QString& name, qreal size, QWidget* parent)
    : SquareMark(size, parent),
      animation_(VectorAnimation::load(QStringLiteral(":/lottie/%1.json").arg(name))),
      loop_(std::make_unique<AnimationController>(
          AnimationController::Config{.duration = animation_ ? animation_->duration() : Millis{0}})),
      gate_(new LoopGate(this, [this] { syncLoop(); })) {
  setObjectName(QStringLiteral("vectorAnimation"));
  connect(loop_.get(), &AnimationController::valueChanged, this, [this] { tick(); });
  recolour();
}

VectorAnimationView::~VectorAnimationView() = default;

bool VectorAnimationView::isPlaying() const {
  return loop_->isAnimating();
}

int VectorAnimationView::frame() const {
  return animation_ ? animation_->frameAt(loop_->value()) : 0;
}

void VectorAnimationView::syncLoop() {
  if (animation_ && gate_->shouldLoop()) {
    if (!loop_->isAnimating()) loop_->repeat();
  } else {
    loop_->stop();
  }
}

void VectorAnimationView::setSurface(QColor KavroColors::*role) {
  surface_ = role;
  recolour();
}

void VectorAnimationView::recolour() {
  if (!animation_) return;
  const KavroColors& colors = KavroColors::of(this);
  setBackdrop(surface_ ? std::optional(colors.*surface_) : std::nullopt);
  // The animations name their fills and strokes after the palette roles they take.
  const std::pair<const char*, QColor> roles[] = {{"sunken", colors.surfaceSunken},
                                                  {"surface", colors.surface},
                                                  {"muted", colors.textMuted},
                                                  {"line", colors.line},
                                                  {"ink", colors.ink}};
  for (const auto& [role, color] : roles) {
    const QString path = QStringLiteral("**.") + QLatin1StringView(role);
    animation_->setFillColor(path, color);
    animation_->setStrokeColor(path, color);
  }
  imageFrame_ = -1;
  update();
}

void VectorAnimationView::tick() {
  // Many frames of the clock show the same frame of the animation.
  if (frame() != imageFrame_) update();
}

void VectorAnimationView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) recolour();
  QWidget::changeEvent(event);
}

void VectorAnimationView::paintEvent(QPaintEvent*) {
  if (!animation_) return;
  const qreal dpr = devicePixelRatioF();
  const QSize pixels = (QSizeF(side(), side()) * dpr).toSize();
  if (frame() != imageFrame_ || image_.size() != pixels) {
    imageFrame_ = frame();
    image_ = animation_->render(imageFrame_, pixels);
    image_.setDevicePixelRatio(dpr);
  }
  QPainter p(this);
  p.drawImage(QPointF(0, 0), image_);
}

}  // namespace kavro
