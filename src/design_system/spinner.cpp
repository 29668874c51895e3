/*
 * Paints a turning arc whose angle comes from a repeating controller. The widget creates that
 * controller when shown and drops it when hidden; a tick calls `update()`, and the paint reads the
 * current turn.
 */
#include "design_system/spinner.h"

#include <QPainter>

#include <cmath>

#include "design_system/tokens/kavro_colors.h"
#include "toolkit/animation_controller.h"

namespace kavro {
namespace {

constexpr Millis kTurn{1000};

}  // namespace

qreal spinnerStroke(qreal size) {
  return size >= 20 ? 2.5 : 2.0;
}

// A turn of 0.25 starts at (90 - 90) * 16 = 0, three o'clock, and a sweep of 0.75 spans -4320,
// clockwise.
void paintSpinnerArc(QPainter& painter, const QRectF& square, const QColor& color, qreal stroke, double turn,
                     double sweep) {
  QPen pen(color, stroke);
  pen.setCapStyle(Qt::RoundCap);
  painter.save();
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Half the stroke lies outside its path, so a stroke of 2.5 needs an inset of 1.25 to stay
  // within `square`.
  const qreal inset = stroke / 2;
  // Qt's angles run counter-clockwise in 1/16 degree; the arc turns clockwise from the top.
  painter.drawArc(square.adjusted(inset, inset, -inset, -inset), int(std::lround((90 - turn * 360) * 16)),
                  -int(std::lround(sweep * 360 * 16)));
  painter.restore();
}

std::unique_ptr<AnimationController> startSpinnerTurn(QWidget* host) {
  auto turn = std::make_unique<AnimationController>(AnimationController::Config{kTurn});
  // `host` is the connection's context, so no tick reaches it once it is destroyed.
  QObject::connect(turn.get(), &AnimationController::valueChanged, host, [host] { host->update(); });
  turn->repeat();
  return turn;
}

KavroSpinner::KavroSpinner(qreal size, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), size_(size), color_(std::move(color)) {
  setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
}

KavroSpinner::~KavroSpinner() = default;

void KavroSpinner::setColor(std::optional<QColor> color) {
  color_ = std::move(color);
  update();
}

double KavroSpinner::turn() const {
  return turn_ ? turn_->value() : 0.0;
}

QSize KavroSpinner::sizeHint() const {
  return QSize(int(std::ceil(size_)), int(std::ceil(size_)));
}

void KavroSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintSpinnerArc(painter, QRectF(0, 0, size_, size_), color_.value_or(KavroColors::of(this).textSecondary),
                  stroke(), turn());
}

// Turns only while shown, so a hidden page asks for no frames.
void KavroSpinner::showEvent(QShowEvent*) {
  if (!turn_) turn_ = startSpinnerTurn(this);
}

void KavroSpinner::hideEvent(QHideEvent*) {
  // Drops the phase as well: the next show starts again from the top.
  turn_.reset();
}

}  // namespace kavro
