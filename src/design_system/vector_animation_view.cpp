/*
 * Plays a vector animation from pixmaps that are drawn on demand and kept. The loop gate decides
 * when the stepped loop runs; a step merely requests a repaint, and painting then asks for the
 * current frame, rendering it if its slot is still empty. New colours, a new pixel size or hiding
 * the view empty the slots. If the animation did not load, no loop exists and painting draws
 * nothing.
 */
#include "design_system/vector_animation_view.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

#include "design_system/tokens/kavro_colors.h"
#include "platform/vector_animation.h"
#include "toolkit/loop_gate.h"
#include "toolkit/stepped_loop.h"

namespace kavro {

VectorAnimationView::VectorAnimationView(const QString& name, qreal size, QWidget* parent)
    : SquareMark(size, parent),
      animation_(VectorAnimation::load(QStringLiteral(":/lottie/%1.json").arg(name))),
      gate_(new LoopGate(this, [this] { syncLoop(); })) {
  setObjectName(QStringLiteral("vectorAnimation"));
  if (animation_) {
    loop_ = std::make_unique<SteppedLoop>(animation_->frameCount(), animation_->duration(),
                                          [this](int) { update(); }, SteppedLoop::kScreenBeat);
  }
  recolour();
}

// Defined here because the header merely forward-declares the types held by its unique_ptr
// members, and deleting them needs the full types.
VectorAnimationView::~VectorAnimationView() = default;

bool VectorAnimationView::isPlaying() const {
  return loop_ && loop_->isRunning();
}

int VectorAnimationView::frame() const {
  return loop_ ? loop_->step() : 0;
}

void VectorAnimationView::syncLoop() {
  if (!loop_) return;
  if (gate_->shouldLoop()) {
    loop_->start();
  } else {
    loop_->stop();
  }
  // A view nobody can see (its page behind another tab, say) keeps no frames: they are a whole loop of
  // pictures each, and drawn again as it plays once shown.
  if (!gate_->visible()) dropFrames();
}

void VectorAnimationView::dropFrames() {
  // Swapping with a fresh vector also gives back the storage, which clear() would keep.
  std::vector<QPixmap>().swap(frames_);
  framesSize_ = QSize();
}

int VectorAnimationView::keptFrames() const {
  return int(std::count_if(frames_.begin(), frames_.end(), [](const QPixmap& f) { return !f.isNull(); }));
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
  // The kept pictures carry the old colours, so they go before the repaint is requested.
  dropFrames();
  update();
}

// The returned reference points into `frames_` and is good until the next dropFrames(). `frame`
// must lie below the animation's frame count, since it indexes the vector directly.
const QPixmap& VectorAnimationView::frameFor(int frame, const QSize& pixels, qreal dpr) {
  if (pixels != framesSize_) {
    dropFrames();
    framesSize_ = pixels;
  }
  if (frames_.empty()) frames_.resize(size_t(animation_->frameCount()));
  QPixmap& kept = frames_[size_t(frame)];
  if (kept.isNull()) {
    QImage image = animation_->render(frame, pixels);
    if (autoFillBackground()) {
      // On a solid surface the frame is kept opaque, composed over it once.
      QImage solid(pixels, QImage::Format_RGB32);
      solid.fill(palette().color(QPalette::Window));
      QPainter(&solid).drawImage(0, 0, image);
      image = std::move(solid);
    }
    kept = QPixmap::fromImage(std::move(image));
  }
  // Set on every call because one pixel size can come from different ratios: a side of 100 at
  // ratio 1 and a side of 50 at ratio 2 both use 100 by 100 pixels.
  kept.setDevicePixelRatio(dpr);
  return kept;
}

void VectorAnimationView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) recolour();
  QWidget::changeEvent(event);
}

void VectorAnimationView::paintEvent(QPaintEvent*) {
  if (!animation_) return;
  const qreal dpr = devicePixelRatioF();
  // Frames are rendered in device pixels: a side of 48 at ratio 1.5 gives 72 by 72.
  const QSize pixels = (QSizeF(side(), side()) * dpr).toSize();
  if (pixels.isEmpty()) return;
  QPainter p(this);
  p.drawPixmap(QPointF(0, 0), frameFor(frame(), pixels, dpr));
}

}  // namespace kavro
