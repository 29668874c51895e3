#pragma once
// The small status pieces of the shell's chrome: the outbox pill at the end of the top bar, a tab's
// count badge with its pulsing halo, and the signed-in person's avatar with its online ring.

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "design_system/chrome_values.h"
#include "design_system/clipped_text.h"
#include "toolkit/painted_control.h"
#include "toolkit/text_watch.h"

namespace kavro {

class LoopGate;
class Nudge;
class SoloRepaint;
class SteppedLoop;
class SyncGlyph;
class TactileScale;

// The chrome's selected content colour, and the scale of its pressed pieces.
inline const QColor kChromeWhite{0xFF, 0xFF, 0xFF};
inline constexpr qreal kChromePressedScale = 0.97;
// The width a one-line text takes in `style`, rounded up.
qreal chromeTextWidth(const QString& text, const KavroTextStyle& style);

// The outbox's state, its waiting count and a label, in a 32-high pill; the whole pill is one button.
class KavroOutboxPill : public PaintedControl {
 public:
  KavroOutboxPill(OutboxState state, const QString& label, int count, std::function<void()> onTap,
                  QWidget* parent = nullptr);
  ~KavroOutboxPill() override;

  void setStatus(OutboxState state, const QString& label, int count);
  void setAction(std::function<void()> onTap);
  OutboxState state() const { return state_; }
  int count() const { return count_; }
  const QString& label() const { return label_.text(); }
  // The animated sync glyph leading a synced or queued pill (hidden otherwise).
  SyncGlyph* syncGlyph() const { return sync_; }
  QColor fill() const;
  QColor textColor() const;

  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Pieces;
  Pieces pieces() const;
  void refresh();

  OutboxState state_;
  int count_;
  ClippedLabel label_;
  std::function<void()> onTap_;
  SyncGlyph* sync_;
  TactileScale* tactile_;
};

// How far the halo spills beyond the badge's 20-high pill on every side.
inline constexpr qreal kBadgeHaloSpill = 5;

// The painted badge: a warning pill with the count and, while pulsing, the halo behind it. Its box is
// the pill grown by the halo's spill, so the halo paints inside it. Each step of the halo repaints the
// badge alone (over what it keeps of the tab beneath), not the window down to it.
class KavroBadgeFace : public QWidget {
 public:
  explicit KavroBadgeFace(QWidget* parent = nullptr);
  ~KavroBadgeFace() override;

  void setCount(int count);
  int count() const { return count_; }
  void setPulsing(bool pulsing);
  bool isPulsing() const { return pulsing_; }
  // The halo's opacity now (0.25 to 1.0, and back), a step on each of the shell's beats while the halo loops.
  double haloOpacity() const;
  bool haloRunning() const;
  // The pill's rectangle inside the face.
  QRectF pillRect() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void syncHalo();
  // The halo and the pill with its count, drawn once for what they show and blitted at every step.
  struct Sprites {
    QPixmap halo;
    QPixmap pill;
    PaintedText countText;  // the count as it was painted into `pill`
    int count = -1;
    QColor warning;
    QSize size;
    qreal dpr = 0;
  };
  const Sprites& sprites();

  int count_ = 0;
  bool pulsing_ = false;
  Sprites sprites_;
  SoloRepaint* solo_;
  std::unique_ptr<SteppedLoop> pulse_;
  LoopGate* gate_;
};

// A tab's count badge: the face inside a pop nudge triggered by the count, so it pops each time the
// count rises. Place it with `placePill`: its widget box is larger than the pill by the halo's spill.
class KavroBadge : public QWidget {
 public:
  explicit KavroBadge(int count, bool pulsing, QWidget* parent = nullptr);

  void setCount(int count);
  void setPulsing(bool pulsing);
  int count() const { return face_->count(); }
  KavroBadgeFace* face() const { return face_; }
  Nudge* nudge() const { return nudge_; }
  // Puts the pill's top-left corner at `topLeft` in the parent's coordinates.
  void placePill(const QPointF& topLeft);
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  KavroBadgeFace* face_;
  Nudge* nudge_;
};

// The circle inscribed in `box` inset by 1, stroked 2 wide with round caps: whole, or dashes 5 long
// every 9 along its outline from the start of its path, the last one cut at the outline's end.
void paintAvatarRing(QPainter& painter, const QRectF& box, const QColor& color, bool dashed);
// The dash lengths along an outline `length` long: pairs of start and end.
QList<std::pair<qreal, qreal>> avatarRingDashes(qreal length);

// The person's initial on a `chromeActive` circle with a solid success ring (online) or a dashed muted
// ring (offline). Takes no input.
class KavroAvatar : public QWidget {
 public:
  KavroAvatar(const KavroPerson& person, qreal diameter, QWidget* parent = nullptr);

  void setPerson(const KavroPerson& person);
  const KavroPerson& person() const { return person_; }
  qreal diameter() const { return diameter_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  KavroPerson person_;
  qreal diameter_;
};

}  // namespace kavro
