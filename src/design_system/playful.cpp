/*
 * Turns trigger rises, visibility changes and cart additions into short painted motions. An
 * AnimationController times each one, and its value is mapped to angles, scales, positions and
 * opacities, which a repaint or a MotionSlot then shows. BellShake and Nudge start when their
 * trigger rises and put their slot to rest once the controller stops. The brand mark runs two
 * controllers, an orbit and a pulse, and a round counts as done when both have finished. A cart
 * flight puts a temporary dot in an overlay and removes it before reporting the landing.
 */
#include "design_system/playful.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "design_system/brand.h"
#include "design_system/tokens/kavro_colors.h"
#include "toolkit/animation_controller.h"
#include "toolkit/failure.h"
#include "toolkit/loop_gate.h"
#include "toolkit/media.h"
#include "toolkit/motion_effect.h"
#include "toolkit/overlay.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;
constexpr double kPi = std::numbers::pi;

}  // namespace

// --- Bell shake ---------------------------------------------------------------------------------------

BellRing BellRing::at(double v) {
  // The fractional power needs v to be at most 1, or the result is NaN. At v = 0.1 the sine is at
  // its first peak of 1 and the damping is about 0.845, so the angle is about 0.25 radians, or
  // 14.5 degrees.
  const double damping = std::pow(1 - v, 1.6);
  return BellRing{0.3 * damping * std::sin(5 * kPi * v), curves::easeOut().interval(0, 0.85)(v)};
}

void paintBellHalo(QPainter& painter, const QPointF& centre, const BellRing& ring, const QColor& ink) {
  // A bell at rest has halo 1 and so draws nothing. During a ring the radius grows from 11 towards
  // 33 while the opacity falls from 0.3 to 0.
  if (ring.halo >= 1) return;
  const qreal radius = 22 * ring.haloScale();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(ink, ring.haloOpacity()));
  painter.drawEllipse(centre, radius, radius);
  painter.restore();
}

BellShake::BellShake(QWidget* child, int trigger, QWidget* parent)
    : SingleChildBox(child, parent),
      trigger_(trigger),
      ring_(std::make_unique<AnimationController>(AnimationController::Config{.duration = 800ms})),
      moving_(this) {
  connect(ring_.get(), &AnimationController::valueChanged, this, [this] { step(); });
  // Status is heard as well as value, so that step() also runs when the controller stops and can
  // put the slot to rest.
  connect(ring_.get(), &AnimationController::statusChanged, this, [this] { step(); });
  if (trigger_ > 0) ring_->forward(0.0);
}

BellShake::~BellShake() = default;

// The new value is stored even when it falls, so the next rise is measured from there: 3, 1, 2
// rings on the last step. A rise during a ring starts it again from 0.
void BellShake::setTrigger(int trigger) {
  const bool rose = trigger > trigger_;
  trigger_ = trigger;
  if (rose) ring_->forward(0.0);
}

bool BellShake::isRinging() const {
  return ring_->isAnimating();
}

BellRing BellShake::ring() const {
  // Once the controller has stopped its last value is ignored, and the default gives a straight
  // bell without a halo.
  return isRinging() ? BellRing::at(ring_->value()) : BellRing{};
}

void BellShake::step() {
  if (!isRinging()) {
    moving_.rest();
    return;
  }
  const BellRing now = ring();
  // The halo at its widest is 66 across.
  const qreal reach = std::max(0.0, 34 - std::min(width(), height()) / 2.0);
  // The reach is the margin the halo needs outside the child on each side: its largest radius of
  // 33 plus 1 to spare, less half the child's shorter side. A 24 by 24 child gets 34 - 12 = 22,
  // and one 68 or more across gets 0.
  MotionEffect& effect = moving_.effect();
  effect.setUnderlay(
      [this](QPainter& painter, const QRectF& box) {
        // Calls ring() at paint time instead of using the value from this step, so the halo
        // matches the controller whenever the underlay is drawn.
        paintBellHalo(painter, box.center(), ring(), KavroColors::of(this).ink);
      },
      QMarginsF(reach, reach, reach, reach));
  // The angle is in radians and is turned into degrees here; the pivot is the middle of the top
  // edge, where the bell hangs.
  effect.setMotion(transformAbout(QPointF(width() / 2.0, 0), 1.0, now.angle * 180 / kPi));
}

// --- Nudge --------------------------------------------------------------------------------------------

NudgeMotion::NudgeMotion(int trigger, NudgeKind kind, const QWidget* scope)
    : trigger_(trigger),
      kind_(kind),
      scope_(scope),
      play_(std::make_unique<AnimationController>(AnimationController::Config{.duration = 400ms})) {
  connect(play_.get(), &AnimationController::valueChanged, this, &NudgeMotion::changed);
  connect(play_.get(), &AnimationController::statusChanged, this, &NudgeMotion::changed);
}

NudgeMotion::~NudgeMotion() = default;

// Only a rise starts a run, and it restarts one already playing. The duration is set before
// forward(), so the new run has the right length from its first step.
void NudgeMotion::setTrigger(int trigger) {
  const bool rose = trigger > trigger_;
  trigger_ = trigger;
  if (!rose) return;
  // Read at each rise: reduced motion shortens and softens the nudge.
  reduced_ = motionReduced(scope_);
  play_->setDuration(reduced_ ? 160ms : 400ms);
  play_->forward(0.0);
}

bool NudgeMotion::isPlaying() const {
  return play_->isAnimating();
}

double NudgeMotion::amount() const {
  // The sine is 0 at both ends, so the child leaves and returns to its place without a jump.
  // Easing out runs ahead of the clock, so the peak comes before half the duration has passed.
  return isPlaying() ? std::sin(kPi * curves::easeOut()(play_->value())) : 0.0;
}

double NudgeMotion::scale() const {
  // The largest scale is 1.22, or 1.08 when reduced; a dip stays at 1.
  return kind_ == NudgeKind::pop ? 1 + (reduced_ ? 0.08 : 0.22) * amount() : 1.0;
}

double NudgeMotion::drop() const {
  // The deepest drop is 3 pixels, or 1.5 when reduced; a pop stays at 0.
  return kind_ == NudgeKind::dip ? (reduced_ ? 1.5 : 3.0) * amount() : 0.0;
}

Nudge::Nudge(QWidget* child, int trigger, NudgeKind kind, QWidget* parent)
    : SingleChildBox(child, parent),
      motion_(std::make_unique<NudgeMotion>(trigger, kind, this)),
      moving_(this) {
  connect(motion_.get(), &NudgeMotion::changed, this, [this] { step(); });
}

Nudge::~Nudge() = default;

void Nudge::step() {
  if (!isPlaying()) {
    moving_.rest();
    return;
  }
  // Scale and drop go into one transform because the kind leaves one of them neutral: a pop has
  // drop 0 and a dip has scale 1.
  moving_.effect().setMotion(transformAbout(QRectF(rect()).center(), scale(), 0, QPointF(0, drop())));
}

// --- Animated brand mark ------------------------------------------------------------------------------

double BrandMarkPainter::breath() const {
  // The cosine is flat at both ends, so repeated breaths join smoothly. A pulse of 0.25 gives 0.5.
  return 0.5 - 0.5 * std::cos(2 * kPi * pulse);
}

double BrandMarkPainter::satelliteAngle() const {
  // Painter y grows downwards, so -45 degrees is up and to the right and a growing angle turns
  // clockwise. An orbit of 0.25 puts the satellite down and to the right, and 1 brings it back to
  // its start.
  return 2 * kPi * orbit - kPi / 4;
}

double BrandMarkPainter::ripple() const {
  // The ripple takes the first 0.7 of a pulse; it then stays at 1, which paint() takes as nothing
  // to draw.
  return curves::easeOut()(std::clamp(pulse / 0.7, 0.0, 1.0));
}

qreal BrandMarkPainter::coreRadius() const {
  return 16 * (1 + 0.1 * breath());
}

// Sizes are in units of width / 120, and the satellite reaches 44 + 13 = 57 units from the centre,
// inside the 60 available. The satellite is painted over the ring, and the core last, over the
// ripple.
void BrandMarkPainter::paint(QPainter& painter, const QSizeF& size) const {
  const qreal u = size.width() / 120.0;
  const QPointF c(size.width() / 2, size.height() / 2);
  const double k = breath();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(color, 10 * u));
  painter.drawEllipse(c, 44 * u, 44 * u);

  const QPointF satellite = c + QPointF(std::cos(satelliteAngle()), std::sin(satelliteAngle())) * 44 * u;
  painter.setPen(Qt::NoPen);
  // The satellite dims as the core swells, down to an opacity of 0.55 at the height of the breath.
  painter.setBrush(withOpacity(KavroBrandColors::satelliteFor(color), 1 - 0.45 * k));
  painter.drawEllipse(satellite, 13 * u, 13 * u);

  if (const double q = ripple(); q < 1) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(color, 0.5 * (1 - q)), 2 * u));
    // The ripple starts at the core's resting radius of 16 and spreads towards 34, short of the
    // ring's inner edge at 39.
    const qreal r = (16 + 18 * q) * u;
    painter.drawEllipse(c, r, r);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(c, coreRadius() * u, coreRadius() * u);
}

AnimatedBrandMark::AnimatedBrandMark(qreal size, const QColor& color, QWidget* parent)
    : SquareMark(size, parent),
      color_(color),
      pulse_(std::make_unique<AnimationController>(AnimationController::Config{.duration = 3500ms})),
      orbit_(std::make_unique<AnimationController>(AnimationController::Config{.duration = 8000ms})),
      gate_(new LoopGate(this, [this] { syncLoops(); })) {
  // One repaint per frame: the orbit and the pulse tick together while both run.
  connect(orbit_.get(), &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
  // The breath it ends on, once the orbit waits at its end.
  connect(pulse_.get(), &AnimationController::valueChanged, this, [this] {
    // While the orbit runs its own ticks repaint the mark, so a repaint here would be a second one
    // for the same frame.
    if (!orbit_->isAnimating()) update();
  });
  connect(orbit_.get(), &AnimationController::statusChanged, this, [this](AnimationStatus s) { onOrbit(s); });
  connect(pulse_.get(), &AnimationController::statusChanged, this, [this](AnimationStatus s) { onPulse(s); });
}

AnimatedBrandMark::~AnimatedBrandMark() = default;

void AnimatedBrandMark::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

BrandMarkPainter AnimatedBrandMark::painter() const {
  return BrandMarkPainter{orbit_->value(), pulse_->value(), color_};
}

bool AnimatedBrandMark::isMoving() const {
  return orbit_->isAnimating() || pulse_->isAnimating();
}

// Being hidden makes a round due at the next show. When the gate closes while the mark is visible,
// owed_ keeps its value, so a mark that has finished its round stays still when the gate opens
// again.
void AnimatedBrandMark::syncLoops() {
  if (!gate_->visible()) owed_ = true;
  if (!gate_->shouldLoop()) {
    pulse_->stop();
    orbit_->stop();
  } else if (owed_ && !isMoving()) {
    // Each from where it stands: the orbit up to 1, the pulse round and round until the orbit is done.
    if (orbit_->value() < 1) {
      orbit_->forward();
      pulse_->repeat();
    } else {
      // The orbit had already ended when the mark was stopped, so what remains is the last breath.
      pulse_->forward();
    }
  }
}

// Calling forward() ends the repeating, so the pulse can complete. Uninterrupted, 8 s holds about
// 2.29 breaths of 3.5 s, so the pulse is then about 0.29 into its third.
void AnimatedBrandMark::onOrbit(AnimationStatus status) {
  if (status != AnimationStatus::completed) return;
  // The pulse finishes the breath it is in; the orbit waits at its end, which draws as its start.
  pulse_->forward();
}

void AnimatedBrandMark::onPulse(AnimationStatus status) {
  // The round is over when the pulse completes with the orbit already still; a completion during
  // the orbit is ignored.
  if (status != AnimationStatus::completed || orbit_->isAnimating()) return;
  owed_ = false;
  // Back to 0, so the next due round finds the orbit below 1 in syncLoops() and runs in full.
  orbit_->setValue(0);
  pulse_->setValue(0);
  update();
}

void AnimatedBrandMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  painter().paint(p, QSizeF(side(), side()));
}

// --- Cart flight --------------------------------------------------------------------------------------

namespace {

const Curve& flightCurve() {
  static const Curve curve = Curve::cubic(0.3, 0.5, 0.5, 1.0);
  return curve;
}

// A filled circle `diameter` across about a centre, at a scale and colour set from outside on each tick.
class FlightDot : public QWidget {
 public:
  // The widget is sized once for the largest scale, with 2 pixels to spare, so place() must not be
  // given a greater one or the circle is clipped. A 22 dot at up to 1.2 needs 26.4, which makes a
  // side of 29.
  FlightDot(qreal diameter, qreal maxScale) : diameter_(diameter) {
    setObjectName(QStringLiteral("cartFlightDot"));
    const int side = qCeil(diameter * maxScale) + 2;
    resize(side, side);
  }
  void place(const QPointF& centre, qreal scale, const QColor& color) {
    scale_ = scale;
    color_ = color;
    // Widgets sit on whole pixels, so the centre is rounded here.
    move((centre - QPointF(width() / 2.0, height() / 2.0)).toPoint());
    update();
  }
  QPointF centre() const { return QRectF(geometry()).center(); }
  QColor color() const { return color_; }
  qreal diameter() const { return diameter_ * scale_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    const qreal r = diameter() / 2;
    p.drawEllipse(QRectF(rect()).center(), r, r);
  }

 private:
  qreal diameter_;
  qreal scale_ = 1;
  QColor color_;
};

CartFlightLayer* layerAbove(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    // CartFlightLayer does not declare Q_OBJECT, so qobject_cast could not tell it from its base;
    // dynamic_cast can.
    if (auto* layer = dynamic_cast<CartFlightLayer*>(w)) return layer;
  }
  return nullptr;
}

// A controller whose lifetime is the flight's: owned by the layer above the overlay (or the overlay's
// host), so it goes, unfinished and unheard, when they do. Released by deleting it once finished.
AnimationController* flightController(Overlay& overlay, Millis duration) {
  QObject* owner = layerAbove(overlay.host());
  if (!owner) owner = overlay.host();
  auto* controller = new AnimationController(AnimationController::Config{.duration = duration}, owner);
  // flightsUnderway() finds flights by this name among the layer's direct children, so the name
  // and the owner must both match.
  controller->setObjectName(QStringLiteral("cartFlight"));
  return controller;
}

// Runs `controller` with `entry` in `overlay`, calling `tick` on each value; on completion removes the
// entry, releases the controller and calls `onLanded`.
void fly(Overlay& overlay, AnimationController* controller, FlightDot* entry,
         std::function<void(double)> tick, std::function<void()> onLanded) {
  overlay.insert(entry);
  // Gives the dot its place and colour before the controller sends its first value.
  tick(0.0);
  // With the dot as the receiver, Qt drops this connection when the dot is deleted, so tick does
  // not use a dead pointer.
  QObject::connect(controller, &AnimationController::valueChanged, entry, tick);
  // The overlay may go before the flight ends, so it is checked again on landing.
  QPointer<Overlay> where(&overlay);
  QObject::connect(controller, &AnimationController::statusChanged, controller,
                   [controller, entry, where, onLanded = std::move(onLanded)](AnimationStatus status) {
                     if (status != AnimationStatus::completed) return;
                     if (where) where->remove(entry);
                     // The controller is still sending this signal, so it must not be deleted on
                     // the spot.
                     controller->deleteLater();
                     callReported(onLanded, "cart flight landed");
                   });
  controller->forward(0.0);
}

void playCartPulse(Overlay& overlay, const QPointF& at, const QColor& color, std::function<void()> onLanded) {
  AnimationController* controller = flightController(overlay, 150ms);
  constexpr qreal kDiameter = 22;
  // The limit of 1.2 is the end scale below, 0.5 + 0.7. The dot grows from 11 to 26.4 across while
  // it fades from 0.45 to nothing.
  auto* dot = new FlightDot(kDiameter, 1.2);
  fly(
      overlay, controller, dot,
      [dot, at, color](double v) {
        const double e = curves::easeOut()(v);
        dot->place(at, 0.5 + 0.7 * e, withOpacity(color, 0.45 * (1 - e)));
      },
      std::move(onLanded));
}

}  // namespace

// Only x is eased; y moves evenly, less a parabola that is 0 at both ends and h at half-way. From
// (0, 400) to (300, 0) the distance is 500 and h is 110, so at v = 0.5 y is 400 - 200 - 110 = 90.
QPointF flightPoint(const QPointF& from, const QPointF& to, double v) {
  const qreal h = flightLift(from, to);
  return QPointF(from.x() + (to.x() - from.x()) * flightCurve()(v),
                 from.y() + (to.y() - from.y()) * v - 4 * h * v * (1 - v));
}

qreal flightLift(const QPointF& from, const QPointF& to) {
  // The floor of 40 applies to distances below about 182, so short flights still show an arc.
  return std::max(40.0, 0.22 * QLineF(from, to).length());
}

double flightOpacity(double v) {
  // Full until 0.85, then a straight fade: 0.925 gives 0.5. The max keeps a v above 1 from giving
  // a negative opacity.
  return v <= 0.85 ? 1.0 : std::max(0.0, (1 - v) / 0.15);
}

CartFlightLayer::CartFlightLayer(QWidget* child, QWidget* parent)
    : SingleChildBox(child, parent), overlay_(&Overlay::of(this)) {}

CartFlightLayer::~CartFlightLayer() = default;

int CartFlightLayer::flightsUnderway() const {
  int count = 0;
  for (auto* c :
       findChildren<AnimationController*>(QStringLiteral("cartFlight"), Qt::FindDirectChildrenOnly)) {
    // A finished controller stays a child until its deferred deletion, so it is left out by its
    // state.
    if (c->isAnimating()) ++count;
  }
  return count;
}

// Both points and the colour are read once at the start, so a flight does not follow a button that
// moves or a theme that changes. The context is not kept after the call.
void playCartFlight(const QWidget* context, const QPointF& from, std::function<void()> onLanded,
                    Overlay* overlay, const QPointF& to) {
  if (!overlay) {
    callReported(onLanded, "cart flight landed");
    return;
  }
  QWidget* host = overlay->host();
  const QPointF start = host->mapFromGlobal(from);
  const QPointF end = host->mapFromGlobal(to);
  const QColor ink = KavroColors::of(context).ink;
  if (motionReduced(context)) {
    playCartPulse(*overlay, end, ink, std::move(onLanded));
    return;
  }
  AnimationController* controller = flightController(*overlay, 450ms);
  auto* dot = new FlightDot(9, 1);
  fly(
      *overlay, controller, dot,
      [dot, start, end, ink](double v) {
        dot->place(flightPoint(start, end, v), 1, withOpacity(ink, flightOpacity(v)));
      },
      std::move(onLanded));
}

}  // namespace kavro
