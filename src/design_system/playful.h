#pragma once
// Small motions that draw the eye to what just happened: a bell that swings, a pop or dip of a count,
// the living brand mark, and the flight of an added item into the cart.
//
// One-shot motions play when their owner raises an integer trigger; a value that stays or falls plays
// nothing.

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <memory>

#include "design_system/single_child.h"
#include "toolkit/motion_slot.h"

namespace kavro {

class AnimationController;
enum class AnimationStatus;
class LoopGate;
class Overlay;

// --- Bell shake ---------------------------------------------------------------------------------------

// The bell at progress v of its 800 ms ring.
struct BellRing {
  double angle = 0;  // radians, clockwise, about the middle of the bell's top edge
  double halo = 1;   // h: the halo's progress; drawn only while below 1

  static BellRing at(double v);
  double haloScale() const { return 0.5 + halo; }
  double haloOpacity() const { return 0.3 * (1 - halo); }
};

// The ring's halo: a 44-across circle of `ink` about `centre`, scaled and fading with the ring.
void paintBellHalo(QPainter& painter, const QPointF& centre, const BellRing& ring, const QColor& ink);

// Swings its child (a bell icon) two and a half times, dying away, over a spreading halo, whenever the
// trigger rises; built with a trigger above 0 it rings at once. Reduced motion does not change it. The
// swing and the halo paint beyond the child without taking room.
class BellShake : public SingleChildBox {
 public:
  explicit BellShake(QWidget* child, int trigger = 0, QWidget* parent = nullptr);
  ~BellShake() override;

  void setTrigger(int trigger);
  bool isRinging() const;
  BellRing ring() const;

 private:
  void step();

  int trigger_;
  std::unique_ptr<AnimationController> ring_;
  MotionSlot moving_;
};

// --- Nudge --------------------------------------------------------------------------------------------

enum class NudgeKind { pop, dip };

// The motion of a nudge, for controls that paint it themselves: a brief pop (scale-up) or dip (drop)
// each time the trigger rises after it was built. Under reduced motion (read at each rise from `scope`)
// it is shorter (160 ms instead of 400) and softer, not gone. `changed` fires on every step.
class NudgeMotion : public QObject {
  Q_OBJECT

 public:
  NudgeMotion(int trigger, NudgeKind kind, const QWidget* scope);
  ~NudgeMotion() override;

  void setTrigger(int trigger);
  int trigger() const { return trigger_; }
  void setKind(NudgeKind kind) { kind_ = kind; }
  bool isPlaying() const;
  // s: rises from 0 to 1 and back over a run.
  double amount() const;
  // The scale (pop) or downward move (dip) now.
  double scale() const;
  double drop() const;
  // Whether the current (or last) run was the reduced one.
  bool reduced() const { return reduced_; }
  const AnimationController& play() const { return *play_; }

 Q_SIGNALS:
  void changed();

 private:
  int trigger_;
  NudgeKind kind_;
  const QWidget* scope_;
  bool reduced_ = false;
  std::unique_ptr<AnimationController> play_;
};

// A nudge of its child, a live widget moved as one picture.
class Nudge : public SingleChildBox {
 public:
  Nudge(QWidget* child, int trigger, NudgeKind kind, QWidget* parent = nullptr);
  ~Nudge() override;

  void setTrigger(int trigger) { motion_->setTrigger(trigger); }
  void setKind(NudgeKind kind) { motion_->setKind(kind); }
  bool isPlaying() const { return motion_->isPlaying(); }
  double amount() const { return motion_->amount(); }
  double scale() const { return motion_->scale(); }
  double drop() const { return motion_->drop(); }
  bool reduced() const { return motion_->reduced(); }
  const AnimationController& play() const { return motion_->play(); }

 private:
  void step();

  std::unique_ptr<NudgeMotion> motion_;
  MotionSlot moving_;
};

// --- Animated brand mark ------------------------------------------------------------------------------

struct BrandMarkPainter {
  double orbit = 0;  // raw, one turn of the satellite per 8 s
  double pulse = 0;  // raw, one breath of the core per 3.5 s
  QColor color;

  bool operator==(const BrandMarkPainter&) const = default;

  double breath() const;          // k: 0 at the start of a pulse, 1 half-way, 0 at its end
  double satelliteAngle() const;  // starts up and to the right, clockwise
  double ripple() const;          // q: drawn while below 1
  qreal coreRadius() const;       // in units of width/120

  void paint(QPainter& painter, const QSizeF& size) const;
};

// The product mark at the head of the navigation rail: a ring with an orbiting satellite and a breathing
// core. Each time it is shown its satellite goes round once (the core breathing along, its last breath
// finished), then it rests where it started, so a shell left alone paints nothing. It pauses while
// hidden or while motion is reduced, and goes on when it may.
class AnimatedBrandMark : public SquareMark {
 public:
  explicit AnimatedBrandMark(qreal size, const QColor& color, QWidget* parent = nullptr);
  ~AnimatedBrandMark() override;

  void setColor(const QColor& color);
  BrandMarkPainter painter() const;
  bool isMoving() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void syncLoops();
  void onOrbit(AnimationStatus status);
  void onPulse(AnimationStatus status);

  QColor color_;
  std::unique_ptr<AnimationController> pulse_;
  std::unique_ptr<AnimationController> orbit_;
  LoopGate* gate_;
  bool owed_ = true;  // a round is due: the mark is new or was hidden since its last one
};

// --- Cart flight --------------------------------------------------------------------------------------

// Where the flying dot is at progress v of a flight from `from` to `to`, lifted by `flightLift`.
QPointF flightPoint(const QPointF& from, const QPointF& to, double v);
// The greater of 40 and 0.22 × the distance.
qreal flightLift(const QPointF& from, const QPointF& to);
double flightOpacity(double v);

// Wraps a page and lays an overlay over it, ignoring every touch, in which cart flights are drawn above
// the page. Owns the flights under way: a flight cut short by the layer's end never lands.
class CartFlightLayer : public SingleChildBox {
 public:
  explicit CartFlightLayer(QWidget* child, QWidget* parent = nullptr);
  ~CartFlightLayer() override;

  Overlay& overlay() const { return *overlay_; }
  // The flights (and reduced-motion pulses) under way.
  int flightsUnderway() const;

 private:
  Overlay* overlay_;
};

// Flies a small dot on an arc from `from` (the tile's centre) to `to` (the cart button's centre), both in
// global coordinates, over 450 ms in `overlay`, then calls `onLanded`. Under reduced motion at `context`
// it only pulses a dot at `to` for 150 ms. Without an overlay `onLanded` runs at once and nothing is
// drawn. `context` gives the theme colours and the reduced-motion setting.
void playCartFlight(const QWidget* context, const QPointF& from, std::function<void()> onLanded,
                    Overlay* overlay, const QPointF& to);

}  // namespace kavro
