/*
 * Draws four animated marks: a sync glyph, a settle mark, a queued mark and a sweep that runs over
 * a child row. Each widget owns its animation controllers, and a plain value built from their
 * progress, a painter or a frame, works out the picture, so any moment can be computed from its
 * numbers alone. A controller tick asks for a repaint, and paintEvent builds the value anew. In
 * the first three a LoopGate calls back into the widget, which then decides what may start, go on
 * or stop. Shapes are laid out in design units and scaled by u to the widget's size.
 */
#include "design_system/status_marks.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "design_system/icons.h"
#include "design_system/tokens/kavro_colors.h"
#include "toolkit/animation_controller.h"
#include "toolkit/direction.h"
#include "toolkit/lerp.h"
#include "toolkit/loop_gate.h"
#include "toolkit/media.h"
#include "toolkit/motion_effect.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;
constexpr double kPi = std::numbers::pi;

// The marks' own curves beside the standard ones.
const Curve& ringDraw() {
  // Built on first use and then kept, as the curve is asked for again on every painted frame.
  static const Curve curve = Curve::cubic(0.45, 0.0, 0.2, 1.0);
  return curve;
}
const Curve& checkStroke() {
  static const Curve curve = Curve::cubic(0.2, 0.8, 0.3, 1.0);
  return curve;
}

// 0 up to a, 1 from b, `curve` of the fraction between.
double seg(double v, double a, double b, const Curve& curve = Curve()) {
  // Both ends return before the division, so equal a and b cannot divide by zero and the curve
  // sees only fractions inside 0 to 1. With a = 0.4, b = 0.9 and v = 0.65 it gets 0.5.
  if (v <= a) return 0.0;
  if (v >= b) return 1.0;
  return curve((v - a) / (b - a));
}

QPen roundPen(const QColor& color, qreal width) {
  return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// An arc of the circle about `c`, from `start` sweeping `sweep` (radians, clockwise on screen).
QPainterPath arc(const QPointF& c, qreal radius, qreal start, qreal sweep) {
  const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
  // Qt measures degrees counter-clockwise with y up: the screen's clockwise radians negate.
  const qreal startDeg = -start * 180.0 / kPi;
  QPainterPath path;
  // Moving to the start first matters: arcTo alone would join the path's current point to the arc
  // with a line. A start of -pi/2 becomes 90 degrees, twelve o'clock, and a sweep of pi/2 becomes
  // -90, ending at three o'clock.
  path.arcMoveTo(box, startDeg);
  path.arcTo(box, startDeg, -sweep * 180.0 / kPi);
  return path;
}

// Leaves the painter without a pen, so whoever strokes next has to set one.
void fillCircle(QPainter& painter, const QPointF& c, qreal radius, const QColor& color) {
  if (radius <= 0 || color.alphaF() <= 0) return;
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(c, radius, radius);
}

void strokeCircle(QPainter& painter, const QPointF& c, qreal radius, const QColor& color, qreal width) {
  if (radius <= 0 || color.alphaF() <= 0) return;
  painter.setPen(QPen(color, width));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(c, radius, radius);
}

// Angle 0 points right and angles grow clockwise, since y runs down; -pi/2 is straight up.
QPointF polar(const QPointF& c, qreal radius, qreal angle) {
  return c + QPointF(std::cos(angle), std::sin(angle)) * radius;
}

}  // namespace

// The fraction is of the whole length, not of the number of legs, so the stroke advances evenly
// round corners. With legs of 10 and 30 and a fraction of 0.5, 20 is left to draw: the first leg
// whole, then 10 / 30 of the second. The caller's pen is used.
void paintPartialPolyline(QPainter& painter, const QList<QPointF>& points, double fraction) {
  if (points.size() < 2 || fraction <= 0) return;
  qreal total = 0;
  for (qsizetype i = 1; i < points.size(); ++i) total += QLineF(points[i - 1], points[i]).length();
  qreal left = total * std::min(fraction, 1.0);
  QPainterPath path(points.front());
  for (qsizetype i = 1; i < points.size() && left > 0; ++i) {
    const QLineF leg(points[i - 1], points[i]);
    const qreal length = leg.length();
    // A leg of zero length always takes the first branch, so left / length never divides by zero.
    path.lineTo(length <= left ? points[i] : leg.pointAt(left / length));
    left -= length;
  }
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

// --- Sync glyph ---------------------------------------------------------------------------------------

QColor SyncGlyphPainter::ringColor() const {
  // Only offline has a colour of its own, so going between syncing and online leaves the ring's
  // colour still while t runs.
  const QColor& from = previous == SyncGlyphState::offline ? warning : ink;
  const QColor& to = state == SyncGlyphState::offline ? warning : ink;
  return lerp(from, to, t);
}

qreal SyncGlyphPainter::haloRadius() const {
  return 17.0 * (1.0 + 0.05 * breathe);
}

qreal SyncGlyphPainter::haloOpacity() const {
  // The halo swells between 0.09 and 0.13 opacity with the breath, and t fades it in on arrival
  // online.
  return state == SyncGlyphState::online ? (0.09 + 0.04 * breathe) * t : 0.0;
}

qreal SyncGlyphPainter::arcStart() const {
  // Starts at twelve o'clock; spin 0.25 brings it to three. Spin 1 lands where 0 began, so the
  // repeat shows no jump.
  return 2 * kPi * spin - kPi / 2;
}

qreal SyncGlyphPainter::dotOpacity() const {
  switch (state) {
    case SyncGlyphState::syncing:
      // The sine is folded into 0 to 1 first, so the dot pulses between 0.45 and 1: full at spin
      // 0.25, faintest at 0.75.
      return (0.45 + 0.55 * (0.5 + 0.5 * std::sin(2 * kPi * spin))) * t;
    case SyncGlyphState::offline:
      return t;
    case SyncGlyphState::online:
      break;
  }
  return 0.0;
}

qreal SyncGlyphPainter::slashScale() const {
  return state == SyncGlyphState::offline ? curves::popIn()(t) : 0.0;
}

void SyncGlyphPainter::paint(QPainter& painter, const QSizeF& size) const {
  // All measures below are for a square 56 units wide; at a size of 28, u is 0.5 and the ring's
  // radius 6.5.
  const qreal u = size.width() / 56.0;
  const QPointF c(size.width() / 2, size.height() / 2);
  painter.setRenderHint(QPainter::Antialiasing);

  if (state == SyncGlyphState::online)
    fillCircle(painter, c, haloRadius() * u, withOpacity(ink, haloOpacity()));

  // Set after the halo, because fillCircle takes the pen away.
  painter.setPen(roundPen(withOpacity(ringColor(), ringOpacity()), 2.5 * u));
  painter.setBrush(Qt::NoBrush);
  const qreal radius = 13 * u;
  switch (state) {
    case SyncGlyphState::offline:
      // 4u dashes with 7u gaps, from twelve o'clock: eight of them.
      for (qreal start = -kPi / 2; start < 3 * kPi / 2; start += 11.0 / 13.0) {
        // Lengths along the circle turn into radians when divided by its radius of 13 units, so a
        // step of 11 / 13 is 11 units of arc.
        painter.drawPath(arc(c, radius, start, 4.0 / 13.0));
      }
      break;
    case SyncGlyphState::syncing:
      // 29 / 41 of a turn is about 255 degrees, which leaves an opening that makes the rotation
      // visible.
      painter.drawPath(arc(c, radius, arcStart(), 2 * kPi * 29.0 / 41.0));
      break;
    case SyncGlyphState::online:
      painter.drawEllipse(c, radius, radius);
      break;
  }

  if (state == SyncGlyphState::online) {
    painter.setPen(roundPen(ink, 2.5 * u));
    paintPartialPolyline(
        painter, {c + QPointF(-6 * u, 0.5 * u), c + QPointF(-1.5 * u, 5 * u), c + QPointF(6.5 * u, -4.5 * u)},
        checkFraction());
  }
  if (state != SyncGlyphState::online) {
    fillCircle(painter, c, 4.5 * u,
               withOpacity(state == SyncGlyphState::syncing ? ink : warning, dotOpacity()));
  }
  if (state == SyncGlyphState::offline) {
    painter.save();
    // With the origin moved to the centre, the slash grows out of the middle of the ring, its
    // width growing along with its length.
    painter.translate(c);
    painter.scale(slashScale(), slashScale());
    painter.setPen(roundPen(warning, 3 * u));
    painter.drawLine(QPointF(-13 * u, 13 * u), QPointF(13 * u, -13 * u));
    painter.restore();
  }
}

// The transition starts at its end value, so the first state stands there finished instead of
// animating in. A glyph born online still owes its one breath.
SyncGlyph::SyncGlyph(SyncGlyphState state, qreal size, QWidget* parent)
    : SquareMark(size, parent),
      state_(state),
      previous_(state),
      trans_(std::make_unique<AnimationController>(
          AnimationController::Config{.duration = 400ms, .value = 1.0})),
      spin_(std::make_unique<AnimationController>(AnimationController::Config{.duration = 1000ms})),
      breathe_(std::make_unique<AnimationController>(AnimationController::Config{.duration = 1900ms})),
      gate_(new LoopGate(this, [this] { syncLoops(); })),
      breathOwed_(state == SyncGlyphState::online) {
  trans_->setMotionScope(this);
  for (auto* c : {trans_.get(), spin_.get(), breathe_.get()}) {
    connect(c, &AnimationController::valueChanged, this, [this] { repaintIfChanged(); });
  }
  // The breath: in, out, and done.
  connect(breathe_.get(), &AnimationController::statusChanged, this, [this](AnimationStatus s) {
    // Completion turns the breath round, and only arriving back at the start settles the debt. A
    // breath stopped midway therefore stays owed and syncLoops can take it up again.
    if (s == AnimationStatus::completed) breathe_->reverse();
    if (s == AnimationStatus::dismissed) breathOwed_ = false;
  });
  painted_ = painter();
}

// Defined here, where AnimationController is a complete type, as deleting it through unique_ptr
// requires.
SyncGlyph::~SyncGlyph() = default;

void SyncGlyph::setState(SyncGlyphState state) {
  // Reporting the same state again must not replay the transition or owe another breath.
  if (state == state_) return;
  previous_ = state_;
  state_ = state;
  if (state == SyncGlyphState::online) breathOwed_ = true;
  trans_->forward(0.0);  // at once under reduced motion
  // Must follow the new state_ and breathOwed_, which decide which loop runs.
  syncLoops();
  repaintIfChanged();
}

// The transition and the breath are eased, while spin is passed on raw so that the arc turns at an
// even speed. Colours are looked up on each call, so nothing stale is kept between frames.
SyncGlyphPainter SyncGlyph::painter() const {
  const KavroColors& colors = KavroColors::of(this);
  return SyncGlyphPainter{state_,
                          previous_,
                          curves::easeOut()(trans_->value()),
                          spin_->value(),
                          curves::easeInOut()(breathe_->value()),
                          ink_.value_or(colors.ink),
                          colors.warning};
}

void SyncGlyph::setInk(std::optional<QColor> ink) {
  if (ink == ink_) return;
  ink_ = ink;
  repaintIfChanged();
}

// Can be called at any time: a loop already running is left alone, so repeated calls do not
// restart it.
void SyncGlyph::syncLoops() {
  // Reduced motion or out of sight: both loops stand where they are.
  const bool run = gate_->shouldLoop();
  if (run && state_ == SyncGlyphState::syncing) {
    if (!spin_->isAnimating()) spin_->repeat();
  } else {
    spin_->stop();
  }
  if (run && state_ == SyncGlyphState::online && breathOwed_) {
    if (!breathe_->isAnimating()) {
      // A breath halted on its way out goes on outwards. Stopped at 0.4 while reversing, it runs
      // down to 0 instead of swelling up again.
      if (breathe_->status() == AnimationStatus::reverse) {
        breathe_->reverse();
      } else {
        breathe_->forward();
      }
    }
  } else {
    breathe_->stop();
  }
}

// Compares the whole picture with the last one, so a tick that changes nothing visible costs no
// repaint.
void SyncGlyph::repaintIfChanged() {
  const SyncGlyphPainter now = painter();
  if (now == painted_) return;
  painted_ = now;
  update();
}

void SyncGlyph::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Records what is really drawn, since a repaint can also come from Qt without passing through
  // repaintIfChanged.
  painted_ = painter();
  painted_.paint(p, QSizeF(side(), side()));
}

// --- Settle mark --------------------------------------------------------------------------------------

namespace {
// Milliseconds added to the sparks' common start at 560. The latest spark ends at 560 + 60 + 500 =
// 1120, inside the 1300 of the run.
constexpr std::array<int, 8> kSparkDelays{0, 40, 10, 60, 20, 50, 0, 40};
constexpr double kSparkLife = 500.0 / 1300.0;
}  // namespace

// A single pulse: the first 0.4 of q rises to 1.045 and the rest falls back to 1. Both halves meet
// at 1.045, so there is no jump; the peak comes at r = 0.423 + 0.4 * 0.385 = 0.577.
qreal SettleMarkPainter::scale() const {
  const double q = seg(r, 0.423, 0.808);
  const Curve& ease = curves::easeOut();
  return q < 0.4 ? 1 + 0.045 * ease(q / 0.4) : 1 + 0.045 * (1 - ease((q - 0.4) / 0.6));
}

double SettleMarkPainter::trackOpacity() const {
  return seg(r, 0, 0.115, curves::easeOut());
}

double SettleMarkPainter::ripple() const {
  return seg(r, 0.423, 0.885, curves::easeOut());
}

// Runs from about 520 to 970 ms, starting just before the ring closes at 550, so the two overlap.
double SettleMarkPainter::disc() const {
  return seg(r, 0.4, 0.746, curves::popIn());
}

double SettleMarkPainter::ring() const {
  return seg(r, 0.038, 0.423, ringDraw());
}

// 0 means not yet launched and 1 burnt out; paint skips both. Spark 3 has a delay of 60, so it
// lives from 620 / 1300 = 0.477 to 1120 / 1300 = 0.862.
double SettleMarkPainter::spark(int i) const {
  const double start = (560.0 + kSparkDelays[size_t(i)]) / 1300.0;
  if (r <= start) return 0.0;
  if (r >= start + kSparkLife) return 1.0;
  return curves::easeOut()((r - start) / kSparkLife);
}

// Spark 0 flies straight up and each next one 45 degrees further clockwise, so spark 2 goes right.
// The distance grows from 45 to 56 units, starting about on the ring's radius of 46.
QPointF SettleMarkPainter::sparkOffset(int i, double p) {
  const double theta = i * kPi / 4 - kPi / 2;
  return QPointF(std::cos(theta), std::sin(theta)) * (45.0 + 11.0 * p);
}

// Flares up over the first quarter, then fades over the rest: 1 at p = 0.25, 0.5 at 0.625, 0 at
// the end.
double SettleMarkPainter::sparkOpacity(double p) {
  return p < 0.25 ? p / 0.25 : 1 - (p - 0.25) / 0.75;
}

// About 620 to 900 ms, so the check is drawn while the disc is still filling beneath it.
double SettleMarkPainter::check() const {
  return seg(r, 0.477, 0.692, checkStroke());
}

void SettleMarkPainter::paint(QPainter& painter, const QSizeF& size) const {
  const qreal u = size.width() / 120.0;
  const qreal R = 46 * u;
  const QPointF c(size.width() / 2, size.height() / 2);
  painter.setRenderHint(QPainter::Antialiasing);
  // Everything after this is placed around 0, 0, so the pulse scales about the centre. The painter
  // is not restored and comes back moved and scaled.
  painter.translate(c);
  painter.scale(scale(), scale());
  const QPointF o(0, 0);

  if (const double f = trackOpacity(); f > 0) strokeCircle(painter, o, R, withOpacity(inkSoft, f), 5 * u);
  // The lower test is needed: at h = 0 the opacity would already be 0.4 and the ripple would show
  // before its time. At h = 0.5 it stands at 1.15 R with opacity 0.2.
  if (const double h = ripple(); h > 0 && h < 1) {
    strokeCircle(painter, o, R * (0.9 + 0.5 * h), withOpacity(ink, 0.4 * (1 - h)), 1.5 * u);
  }
  // The drawing order is the stacking order: the disc covers the track, the ring lies on the
  // disc's edge, and the check comes last so that nothing hides it.
  if (const double l = disc(); l > 0) fillCircle(painter, o, R * l, ink);
  if (const double m = ring(); m > 0) {
    painter.setPen(roundPen(ink, 5 * u));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arc(o, R, -kPi / 2, 2 * kPi * m));
  }
  for (int i = 0; i < 8; ++i) {
    const double p = spark(i);
    if (p <= 0 || p >= 1) continue;
    fillCircle(painter, sparkOffset(i, p) * u, (i % 2 == 0 ? 3.0 : 2.5) * u,
               withOpacity(i % 2 == 0 ? ink : success, sparkOpacity(p)));
  }
  if (const double n = check(); n > 0) {
    painter.setPen(roundPen(onInk, 6.5 * u));
    // The legs are about 19.8 and 41 units long, so the stroke turns the corner when n is near
    // 0.33.
    paintPartialPolyline(painter,
                         {QPointF(-20 * u, 2 * u), QPointF(-6 * u, 16 * u), QPointF(22 * u, -14 * u)}, n);
  }
}

// The fade starts at 1, so an ordinary run is painted at full opacity; only reduced motion sends
// it back to 0.
SettleMark::SettleMark(qreal size, QWidget* parent)
    : SquareMark(size, parent),
      play_(std::make_unique<AnimationController>(AnimationController::Config{.duration = 1300ms})),
      fade_(std::make_unique<AnimationController>(
          AnimationController::Config{.duration = 200ms, .value = 1.0})),
      gate_(new LoopGate(this, [this] { dependenciesChanged(); })) {
  for (auto* c : {play_.get(), fade_.get()}) {
    connect(c, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
  }
}

SettleMark::~SettleMark() = default;

void SettleMark::dependenciesChanged() {
  if (!started_) {
    // The run starts the first time the mark is on screen.
    if (!gate_->visible()) return;
    // Set once and never cleared, so hiding and showing the mark again does not replay the run.
    started_ = true;
    play_->forward(0.0);
  }
  // Once per mark: the finished mark fades in instead of animating.
  if (!reducedSeen_ && gate_->reduced()) {
    reducedSeen_ = true;
    play_->setValue(1.0);
    fade_->forward(0.0);
  }
}

SettleMarkPainter SettleMark::painter() const {
  const KavroColors& colors = KavroColors::of(this);
  return SettleMarkPainter{play_->value(), colors.ink, colors.inkSoft, colors.success, colors.onInk};
}

double SettleMark::fade() const {
  return fade_->value();
}

void SettleMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setOpacity(fade_->value());
  painter().paint(p, QSizeF(side(), side()));
}

// --- Queued mark --------------------------------------------------------------------------------------

double QueuedMarkPainter::wave() const {
  return 0.5 + 0.5 * std::sin(2 * kPi * loop);
}

qreal QueuedMarkPainter::minuteAngle() const {
  // One full turn per loop, starting at twelve, so the repeat is seamless.
  return 2 * kPi * loop - kPi / 2;
}

qreal QueuedMarkPainter::hourAngle() const {
  // Turns at a twelfth of the minute hand's speed. At loop 0 it stands at 0.72 of a turn, 259
  // degrees clockwise from twelve, between eight and nine.
  return 2 * kPi * (loop / 12 + 0.72) - kPi / 2;
}

void QueuedMarkPainter::paint(QPainter& painter, const QSizeF& size) const {
  const qreal u = size.width() / 120.0;
  const QPointF c(size.width() / 2, size.height() / 2);
  const double w = wave();
  painter.setRenderHint(QPainter::Antialiasing);
  // Only the halo clamps enter; the face below follows the popIn value as it comes. The wave takes
  // the halo from 52 to 56 units and from 0.10 to 0.15 opacity.
  fillCircle(painter, c, (52 + 4 * w) * u * std::clamp(enter, 0.0, 1.0),
             withOpacity(warning, 0.10 + 0.05 * w));
  fillCircle(painter, c, 46 * u * enter, warningSoft);
  strokeCircle(painter, c, 46 * u * enter, warning, 4 * u);
  if (!handsShown()) return;
  // The circles above changed the painter's pen, so each hand sets its own.
  painter.setPen(roundPen(warning, 5 * u));
  painter.drawLine(c, polar(c, 30 * u, minuteAngle()));
  painter.setPen(roundPen(warning, 6 * u));
  painter.drawLine(c, polar(c, 19 * u, hourAngle()));
  // Painted last to cover the place where the two hands meet.
  fillCircle(painter, c, 4.5 * u, warning);
}

QueuedMark::QueuedMark(qreal size, QWidget* parent)
    : SquareMark(size, parent),
      enter_(std::make_unique<AnimationController>(AnimationController::Config{.duration = 550ms})),
      loop_(std::make_unique<AnimationController>(AnimationController::Config{.duration = 4000ms})),
      gate_(new LoopGate(this, [this] { dependenciesChanged(); })) {
  for (auto* c : {enter_.get(), loop_.get()}) {
    connect(c, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
  }
}

QueuedMark::~QueuedMark() = default;

void QueuedMark::dependenciesChanged() {
  if (!started_) {
    if (!gate_->visible()) return;
    started_ = true;
    enter_->forward(0.0);
  }
  if (gate_->reduced()) {
    // The face at once and the hands where they stand, even once motion is allowed again.
    if (enter_->value() != 1.0 || enter_->isAnimating()) enter_->setValue(1.0);
    frozen_ = true;
  }
  // The hands turn only while the mark is visible and in front. frozen_ is never cleared, so after
  // reduced motion has been seen once this always ends in stop.
  if (!frozen_ && gate_->visible() && gate_->inFront()) {
    if (!loop_->isAnimating()) loop_->repeat();
  } else {
    loop_->stop();
  }
}

QueuedMarkPainter QueuedMark::painter() const {
  const KavroColors& colors = KavroColors::of(this);
  // The entrance is eased, while the loop stays linear so that the hands move evenly.
  return QueuedMarkPainter{curves::popIn()(enter_->value()), loop_->value(), colors.warning,
                           colors.warningSoft};
}

void QueuedMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  painter().paint(p, QSizeF(side(), side()));
}

// --- Sweep check --------------------------------------------------------------------------------------

SweepFrame SweepFrame::at(double v) {
  SweepFrame f;
  f.sweep = curves::standard().interval(0, 0.64)(v);
  // Half a sine wave: the dip is 0 up to v = 0.36, reaches 3 at 0.575 and is back at 0 from 0.79
  // on, so the row ends where it began.
  f.dip = 3 * std::sin(kPi * seg(v, 0.36, 0.79));
  f.check = curves::popIn()(seg(v, 0.4, 0.9));
  return f;
}

// The sweep's tint and check over the row, letting every touch through.
class SweepCheck::Tint : public QWidget {
 public:
  explicit Tint(SweepCheck* owner) : QWidget(owner), owner_(owner) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Stays hidden until step shows it, so a resting row has nothing painted over it.
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const SweepFrame f = owner_->frame();
    const KavroColors& colors = KavroColors::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), owner_->radius_, owner_->radius_);
    // Holds the band within the row's rounded corners.
    p.setClipPath(clip);
    const qreal w = width();
    // From wholly off the start side to wholly off the end side.
    const qreal shift = (2.2 * f.sweep - 1.1) * w * (isRtlLayout(this) ? -1 : 1);
    // The band is as wide as the row: at sweep 0 it sits at -1.1 w, at 0.5 it covers the row
    // exactly, at 1 it is at 1.1 w. Right-to-left negates the shift.
    const QRectF band(shift, 0, w, height());
    p.fillRect(band, withOpacity(colors.ink, 0.14));
    if (f.check > 0) {
      constexpr qreal kIcon = 18;
      const QRectF icon = mirrorRect(this, QRectF(w - 14 - kIcon, (height() - kIcon) / 2, kIcon, kIcon));
      // Moving to the centre, scaling and moving back makes the check grow in place; scaling alone
      // would pull it towards the row's corner.
      p.translate(icon.center());
      p.scale(f.check, f.check);
      p.translate(-icon.center());
      paintIconFor(this, p, icon, u"checkmark.circle.fill", colors.success);
    }
  }

 private:
  SweepCheck* owner_;
};

// The first trigger is only stored, so a row created with a high count does not sweep.
SweepCheck::SweepCheck(QWidget* child, int trigger, qreal borderRadius, QWidget* parent)
    : SingleChildBox(child, parent),
      tint_(nullptr),
      trigger_(trigger),
      radius_(borderRadius),
      run_(std::make_unique<AnimationController>(AnimationController::Config{.duration = 700ms})),
      moving_(this) {
  tint_ = new Tint(this);
  connect(run_.get(), &AnimationController::valueChanged, this, [this] { step(); });
  // The end of a run shows as a change of status, and step must see it to hide the tint and let
  // the row rest.
  connect(run_.get(), &AnimationController::statusChanged, this, [this] { step(); });
}

SweepCheck::~SweepCheck() = default;

// Only a rise plays: 3 to 4 sweeps, 4 to 2 is merely stored, and 2 to 3 then sweeps again. A rise
// during a run starts it over from 0.
void SweepCheck::setTrigger(int trigger) {
  const bool rose = trigger > trigger_;
  trigger_ = trigger;
  if (rose) {
    run_->forward(0.0);
    // Puts the first frame up at once instead of waiting for a tick.
    step();
  }
}

void SweepCheck::setBorderRadius(qreal radius) {
  radius_ = radius;
  tint_->update();
}

bool SweepCheck::isRunning() const {
  return run_->isAnimating();
}

SweepFrame SweepCheck::frame() const {
  // Outside a run the controller's last value is ignored and a default frame stands in.
  return isRunning() ? SweepFrame::at(run_->value()) : SweepFrame{};
}

void SweepCheck::step() {
  if (!isRunning()) {
    tint_->hide();
    moving_.rest();
    return;
  }
  tint_->setVisible(true);
  // Raised on every step, as a sibling stacked later would otherwise cover the tint.
  tint_->raise();
  tint_->update();
  moving_.effect().setMotion(QTransform::fromTranslate(0, frame().dip));
}

void SweepCheck::resizeEvent(QResizeEvent* event) {
  SingleChildBox::resizeEvent(event);
  // The tint is in no layout, so its size has to follow the row by hand.
  tint_->setGeometry(rect());
}

}  // namespace kavro
