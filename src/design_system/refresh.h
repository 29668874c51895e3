#pragma once
// Pull-to-refresh. `KavroRefresh` watches the scroll views below it: a downward drag that starts with
// the scroll view at its top pulls an indicator down, and a release past the trigger distance calls
// the refresh, the indicator spinning until it completes. On a desktop a wheel pull at the top and F5
// do the same. `KavroPullable` makes a body that does not scroll by itself pullable.

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "toolkit/alive.h"
#include "toolkit/clock.h"

class QAbstractScrollArea;

namespace kavro {

class AnimationController;

class KavroRefresh : public QWidget {
 public:
  using OnRefresh = std::function<QCoro::Task<>()>;

  // The pull that arms a refresh.
  static constexpr qreal kTriggerDistance = 100;
  // The indicator's disc and where it rests while the refresh runs (its top, from the top edge).
  static constexpr qreal kDiscSize = 40;
  static constexpr qreal kRestTop = 24;
  // A wheel pull ends when the wheel has been still this long.
  static constexpr Millis kWheelSettle{200};

  enum class Phase {
    idle,
    pulling,     // following a drag or the wheel
    refreshing,  // released past the trigger: the refresh runs
    settling,    // going back or away
  };

  // With `nested`, pulls in any vertical scroll view below count; without, only in the nearest one
  // (not in scroll views nested inside it). Horizontal scroll views never start a pull.
  KavroRefresh(OnRefresh onRefresh, QWidget* child, bool nested = false, QWidget* parent = nullptr);
  ~KavroRefresh() override;

  QWidget* child() const { return child_; }
  Phase phase() const { return phase_; }
  bool isRefreshing() const { return phase_ == Phase::refreshing; }
  // How far the current pull has gone.
  qreal pullDistance() const { return pull_; }
  bool isArmed() const { return pull_ >= kTriggerDistance; }
  // The indicator's disc now (its top may be above the widget: hidden).
  QRectF indicatorRect() const;
  // Starts a refresh as a released pull would; nothing while one runs.
  void refresh();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The scroll view a press on `target` would pull, if any: `target` or its nearest scroll view
  // ancestor below this widget, under the rules of `nested`.
  QAbstractScrollArea* pullableScrollOf(const QWidget* target) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Indicator;
  class Router;
  friend class Router;

  void startPull();
  void movePull(qreal distance);
  void releasePull();
  void cancelPull();
  void settleTo(qreal top, qreal scale, std::function<void()> then);
  void setIndicator(qreal top, qreal scale);
  void finishRefresh();
  static QCoro::Task<> runRefresh(QPointer<KavroRefresh> self, AliveToken alive, OnRefresh onRefresh);

  OnRefresh onRefresh_;
  QWidget* child_;
  bool nested_;
  Indicator* indicator_;
  Phase phase_ = Phase::idle;
  qreal pull_ = 0;
  qreal top_ = -kDiscSize;
  qreal scale_ = 1;
  std::unique_ptr<AnimationController> settle_;
  std::unique_ptr<AnimationController> spin_;
  Timer wheelSettle_;
  AliveGuard alive_;
};

// A scroll view that always takes a drag, even when its content fits: its child is stretched to fill
// the visible height at least. Inside a KavroRefresh an empty or short page can be pulled.
class KavroPullable : public QScrollArea {
 public:
  explicit KavroPullable(QWidget* child, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace kavro
