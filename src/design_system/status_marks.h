#pragma once
// Small marks that animate themselves to report a state at a glance: the sync-health glyph of the
// outbox pill, the settled and queued marks of a finished sale, and the sweep that acknowledges an
// action on a row. Each paints from a painter value (its state, animation values and colours) that
// tests can read at any instant.

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

#include "design_system/single_child.h"
#include "toolkit/motion_slot.h"

namespace kavro {

class AnimationController;
class LoopGate;

// Angles are in radians, clockwise from the positive x axis (y grows downward): -π/2 is twelve o'clock.

// Draws `points` as one polyline from its start to `fraction` of its length.
void paintPartialPolyline(QPainter& painter, const QList<QPointF>& points, double fraction);

// --- Sync glyph ---------------------------------------------------------------------------------------

enum class SyncGlyphState { online, syncing, offline };

struct SyncGlyphPainter {
  SyncGlyphState state = SyncGlyphState::online;
  SyncGlyphState previous = SyncGlyphState::online;
  double t = 1;        // the state transition, eased out
  double spin = 0;     // the turning arc's raw phase
  double breathe = 0;  // the halo's breath, eased in and out
  QColor ink;
  QColor warning;

  bool operator==(const SyncGlyphPainter&) const = default;

  // The ring's colour before its opacity: from the previous state's to the current one's at t.
  QColor ringColor() const;
  qreal ringOpacity() const { return state == SyncGlyphState::offline ? 0.6 : 1.0; }
  // The halo (online only): radius in units of width/56, and opacity; 0 opacity when there is none.
  qreal haloRadius() const;
  qreal haloOpacity() const;
  // Where the turning arc starts (syncing).
  qreal arcStart() const;
  // How much of the check is stroked (online only).
  double checkFraction() const { return state == SyncGlyphState::online ? t : 0.0; }
  // The centre dot's opacity (syncing and offline; none online).
  qreal dotOpacity() const;
  // The slash's scale about the centre (offline only): pops in with an overshoot.
  qreal slashScale() const;

  void paint(QPainter& painter, const QSizeF& size) const;
};

// The outbox pill's health glyph: a ring with a check (online), a turning arc (syncing), a dashed ring
// with a slash (offline). A state change animates over 400 ms (at once under reduced motion); the
// syncing arc turns while the glyph is visible and motion is not reduced, and the online halo takes one
// breath each time the glyph comes online, then rests: an online pill left alone paints nothing.
class SyncGlyph : public SquareMark {
 public:
  explicit SyncGlyph(SyncGlyphState state, qreal size = 18, QWidget* parent = nullptr);
  ~SyncGlyph() override;

  void setState(SyncGlyphState state);
  SyncGlyphState state() const { return state_; }
  // Draws in this colour instead of the theme's `ink` (a glyph on the always-dark chrome).
  void setInk(std::optional<QColor> ink);
  SyncGlyphPainter painter() const;

  const AnimationController& transition() const { return *trans_; }
  const AnimationController& spinLoop() const { return *spin_; }
  const AnimationController& breatheLoop() const { return *breathe_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void syncLoops();
  void repaintIfChanged();

  SyncGlyphState state_;
  SyncGlyphState previous_;
  std::optional<QColor> ink_;
  std::unique_ptr<AnimationController> trans_;
  std::unique_ptr<AnimationController> spin_;
  std::unique_ptr<AnimationController> breathe_;
  LoopGate* gate_;
  SyncGlyphPainter painted_;
  bool breathOwed_;
};

// --- Settle mark --------------------------------------------------------------------------------------

// The settle mark at a raw progress r of its 1300 ms run.
struct SettleMarkPainter {
  double r = 1;
  QColor ink;
  QColor inkSoft;
  QColor success;
  QColor onInk;

  bool operator==(const SettleMarkPainter&) const = default;

  // The whole mark's breath: up to 1.045 and back to 1.
  qreal scale() const;
  double trackOpacity() const;
  // The ripple's progress h; drawn only while 0 < h < 1.
  double ripple() const;
  // The disc's radius as a share of R (pops in with an overshoot).
  double disc() const;
  // The drawn ring's share of the full circle.
  double ring() const;
  // Spark i's progress p; drawn only while 0 < p < 1.
  double spark(int i) const;
  static QPointF sparkOffset(int i, double p);  // from the centre, in units of width/120
  static double sparkOpacity(double p);
  double check() const;

  void paint(QPainter& painter, const QSizeF& size) const;
};

// The settled mark of a finished sale: a ring draws itself, a disc pops in, eight sparks fly out and a
// check is stroked, once, from the first time it is shown. Under reduced motion it shows the finished
// mark fading in over 200 ms instead.
class SettleMark : public SquareMark {
 public:
  explicit SettleMark(qreal size, QWidget* parent = nullptr);
  ~SettleMark() override;

  SettleMarkPainter painter() const;
  // The fade of the reduced-motion form (1 when the mark animates).
  double fade() const;
  const AnimationController& play() const { return *play_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void dependenciesChanged();

  bool started_ = false;
  bool reducedSeen_ = false;
  std::unique_ptr<AnimationController> play_;
  std::unique_ptr<AnimationController> fade_;
  LoopGate* gate_;
};

// --- Queued mark --------------------------------------------------------------------------------------

struct QueuedMarkPainter {
  double enter = 1;  // pop-in of the entry; may pass 1 briefly
  double loop = 0;   // the loop's raw phase
  QColor warning;
  QColor warningSoft;

  bool operator==(const QueuedMarkPainter&) const = default;

  double wave() const;  // 0.5 + 0.5 sin 2πλ
  // The hands appear only once the face has nearly grown.
  bool handsShown() const { return enter >= 0.6; }
  qreal minuteAngle() const;
  qreal hourAngle() const;

  void paint(QPainter& painter, const QSizeF& size) const;
};

// The queued mark of a sale stored for later sync: a clock face pops in and its hands keep turning
// while it is visible. Reduced motion shows the face at once with the hands standing still, for good.
class QueuedMark : public SquareMark {
 public:
  explicit QueuedMark(qreal size, QWidget* parent = nullptr);
  ~QueuedMark() override;

  QueuedMarkPainter painter() const;
  const AnimationController& loop() const { return *loop_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void dependenciesChanged();

  bool started_ = false;
  bool frozen_ = false;
  std::unique_ptr<AnimationController> enter_;
  std::unique_ptr<AnimationController> loop_;
  LoopGate* gate_;
};

// --- Sweep check --------------------------------------------------------------------------------------

// The sweep at progress v of its 700 ms run.
struct SweepFrame {
  double sweep = 0;  // a: the tint's travel, 0 (off the start side) to 1 (off the end side)
  double dip = 0;    // how far the row is moved down, in pixels
  double check = 0;  // the check's scale (pops in with an overshoot)

  static SweepFrame at(double v);
};

// Acknowledges an action on a row: a tint sweeps across it, the row dips and a green check pops in at
// its end side, within 700 ms; then the row is plain again. It runs each time the trigger rises (not
// for the first value) and ignores reduced motion.
class SweepCheck : public SingleChildBox {
 public:
  explicit SweepCheck(QWidget* child, int trigger = 0, qreal borderRadius = 0, QWidget* parent = nullptr);
  ~SweepCheck() override;

  void setTrigger(int trigger);
  void setBorderRadius(qreal radius);
  bool isRunning() const;
  SweepFrame frame() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Tint;
  void step();

  Tint* tint_;
  int trigger_;
  qreal radius_;
  std::unique_ptr<AnimationController> run_;
  MotionSlot moving_;
};

}  // namespace kavro
