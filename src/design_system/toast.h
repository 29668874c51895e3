#pragma once
// The single application toast: a pill near the bottom edge with an optional icon, a message and an
// optional action, sliding and fading in and out. The host holds no queue: it shows the toast it is
// given, replaces it when one with another id arrives, and tells its owner when a timed toast has run out.

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "design_system/chrome_values.h"
#include "design_system/tokens/kavro_colors.h"
#include "toolkit/clock.h"

namespace kavro {

class AnimationController;
class ClippedLabel;

// The colour of a toast's icon and action.
QColor toastToneColor(ChipTone tone, const KavroColors& colors);

// Whether `w` is a control a person can tap or type into now (shown or not): an enabled button, chip,
// row, tile, field or other control that takes presses. The toast never lies over one.
bool isEnabledControl(const QWidget* w);

// Place it as a child of the area it floats over (above every screen); it places itself bottom-centre,
// 40 above the on-screen keyboard, at most 460 wide. Its shadow (of the platform's brightness, not the
// theme's) is a sibling just under it that takes no touches. As an overlay entry it is an interactive one.
class ToastHost : public QWidget {
 public:
  enum class Phase { hidden, showing, leaving };

  static constexpr qreal kMaxWidth = 460;
  static constexpr qreal kBottomGap = 40;

  // Between the pill and what it keeps clear of (the tab bar, a sheet's action row).
  static constexpr int kClearGap = 12;

  explicit ToastHost(QWidget* parent = nullptr);
  ~ToastHost() override;

  // Besides the keyboard, the pill never lies over an enabled control of what is below it, nor over a
  // whole obstacle (the phone's tab bar). With a card open (a sheet, a centred dialog, the top card)
  // it lies on the card only over its bare surface: never over a control, scrolling or not, nor over
  // what the card shows (its title, a total, what is left to pay); it may also wait above the highest
  // card, over the scrim. Without one it is every control of the screen, but those in a list or grid a
  // person can scroll from under its resting place (not the last button of a page already at its end),
  // and the focused field wherever it is. It takes the lowest place clear of them all; where there is
  // none it is held, unseen and with its timer not yet running, until a place comes free. Obstacles are
  // followed as they show, move or go, the focus as it moves, and while a toast shows every widget of its
  // window.
  enum class Clear { whole, card };
  // A control in a list that scrolls up and down: its box, how far the list can move it up and down,
  // and the view it is seen in (the parent's coordinates).
  struct Movable {
    QRect box;
    int upRoom = 0;
    int downRoom = 0;
    QRect sight;
  };
  static void keepClearOf(QWidget* obstacle, Clear what = Clear::whole);
  static void obstaclesMoved();
  // The open card (kept clear of as a card) that holds `w`, or none.
  static const QWidget* cardHolding(const QWidget* w);

  // A band the layout keeps free for the pill (the parent's coordinates): while one is given the pill
  // rests in its middle, over nothing else, and never moves while it shows; none: it finds its place
  // among the obstacles.
  void setBand(std::optional<QRect> band);
  const std::optional<QRect>& band() const { return band_; }

  // The owner gives the toast to show, or none. The same id updates the shown toast in place (neither
  // the motion nor the timer restarts); another id is shown at once in the same pill with a fresh
  // timer; none lets the pill leave.
  void setToast(std::optional<ToastData> toast);
  const std::optional<ToastData>& toast() const { return toast_; }
  // What is drawn: outlives the toast while the pill leaves.
  const std::optional<ToastData>& shown() const { return shown_; }
  // The toast's action was tapped.
  void setOnAction(std::function<void()> onAction) { onAction_ = std::move(onAction); }
  // The timed toast with this id has run out. The owner clears it only if it is still the current one.
  void setOnDismiss(std::function<void(int id)> onDismiss) { onDismiss_ = std::move(onDismiss); }

  Phase phase() const;
  // The motion's eased value: 0 hidden, 1 in place.
  double visibility() const;
  bool hasTimer() const { return timer_.isActive(); }
  // Where the pill rests, in the parent's coordinates (the host slides up to it).
  QRect restingGeometry() const { return resting_; }
  QWidget* actionButton() const;
  // Whether the bell is ringing and where.
  bool isRinging() const;
  // Shown, but with no place clear of the open cards: kept out of sight until one comes free.
  bool isHeld() const { return held_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Action;
  class Shadow;
  // The pill's pieces, left to right, in the pill's own coordinates.
  struct Layout {
    QSizeF pill;
    QRectF icon;
    QRectF message;
    QRectF action;  // the action's whole tap target: from the gap to the end padding
  };

  void present(const ToastData& toast);
  void onStatus();
  void relayout();
  // What the pill keeps clear of, in the parent's coordinates.
  struct Obstacles {
    QList<QRect> clear;          // whole obstacles, controls, fields, the cards' titles and top edges
    QList<Movable> movable;      // the screen's controls in lists that scroll up and down
    std::optional<int> cardTop;  // the top of the highest open card
  };
  Obstacles obstacles() const;
  // The pill's resting place: `rest` moved up to the lowest place clear of the obstacles, or none.
  std::optional<QRect> placed(const QRect& rest) const;
  // The lines of text an open card paints within `place` (the parent's coordinates).
  QList<QRect> cardTextsUnder(const QRect& place) const;
  void startTimer();
  void watchParent(QWidget* parent);
  // While a toast shows, any widget of the window that shows, hides, moves, resizes or changes its
  // enabled state places the pill again (once per turn of the event loop).
  void followWindow(bool follow);
  void relayoutSoon();
  Layout layoutFor(const ToastData& toast, qreal maxWidth) const;
  QPointF bellCentre() const;

  std::optional<ToastData> toast_;
  std::optional<ToastData> shown_;
  std::optional<QRect> band_;
  std::function<void()> onAction_;
  std::function<void(int)> onDismiss_;
  std::unique_ptr<AnimationController> controller_;
  std::unique_ptr<AnimationController> ring_;
  Timer timer_;
  QRect resting_;
  Layout layout_;
  Action* action_;
  QPointer<Shadow> shadow_;
  QWidget* watched_ = nullptr;
  bool held_ = false;
  bool timerDue_ = false;  // a timed toast held before its timer started
  int rungBell_ = 0;       // the highest id whose bell has rung
  int announced_ = 0;      // the highest id heard as an alert
  bool followsWindow_ = false;
  bool relayoutDue_ = false;
  bool placing_ = false;   // weighing places (which may draw a card)
};

}  // namespace kavro
