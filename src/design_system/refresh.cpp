/*
 * Adds pull-to-refresh around a child widget. One event filter on the application, the Router,
 * turns mouse drags, wheel turns and F5 into calls on the KavroRefresh they concern. A refresh
 * goes from idle to pulling; release then leads either to refreshing, if it is armed, or straight
 * to settling, and settling ends in idle. Refreshing runs the caller's coroutine while the disc
 * spins, and its end, good or bad, starts the settling. Position and scale of the disc live in the
 * refresh, are animated by settleTo() and are painted by the Indicator.
 */
#include "design_system/refresh.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

#include "design_system/spinner.h"
#include "design_system/tokens/kavro_colors.h"
#include "toolkit/animation_controller.h"
#include "toolkit/async.h"
#include "toolkit/lerp.h"
#include "toolkit/media.h"
#include "toolkit/pointer.h"

namespace kavro {
namespace {

// The disc stops following at this many trigger distances.
constexpr qreal kMaxPullFactor = 1.5;
constexpr qreal kArcSize = 22;
constexpr qreal kArcStroke = 2.5;
constexpr Millis kSnap{150};
constexpr Millis kShrink{200};
// A wheel notch (120 eighths of a degree) pulls this far.
constexpr qreal kWheelNotchPull = 40;

bool atTop(const QAbstractScrollArea* area) {
  const QScrollBar* bar = area->verticalScrollBar();
  // A view whose content fits has an empty range, so it counts as being at the top and can be
  // pulled.
  return bar->value() <= bar->minimum();
}

// A scroll view is horizontal when it scrolls sideways only; any other counts as vertical.
bool isVertical(const QAbstractScrollArea* area) {
  return !(area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
           area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
}

}  // namespace

// Paints the disc over the child; presses go through it.
class KavroRefresh::Indicator : public QWidget {
 public:
  explicit Indicator(KavroRefresh* owner) : QWidget(owner), owner_(owner) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Nothing is filled behind the disc, so the child shows through the rest of this widget.
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QRectF disc = owner_->indicatorRect();
    // At rest the disc sits just above the top edge with its bottom at 0, so there is nothing to
    // draw.
    if (disc.bottom() <= 0 || owner_->scale_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KavroColors& c = KavroColors::of(this);
    // The origin moves to the disc's centre, so scaling shrinks it about its middle; the
    // rectangles below are centred on 0 for that reason.
    painter.translate(disc.center());
    painter.scale(owner_->scale_, owner_->scale_);
    const QRectF local(-kDiscSize / 2, -kDiscSize / 2, kDiscSize, kDiscSize);
    painter.setPen(QPen(c.hairline, 1));
    painter.setBrush(c.surface);
    painter.drawEllipse(local.adjusted(0.5, 0.5, -0.5, -0.5));
    const QRectF arc(-kArcSize / 2, -kArcSize / 2, kArcSize, kArcSize);
    if (owner_->phase_ == Phase::pulling) {
      // The arc grows with the pull and is whole-hearted once armed.
      const double progress = std::min(1.0, owner_->pull_ / kTriggerDistance);
      QColor ink = c.ink;
      // Half-way to the trigger, progress is 0.5: the alpha is 0.35 + 0.325 = 0.675, and the arc's
      // last two arguments are 0.25 and 0.425.
      ink.setAlphaF(owner_->isArmed() ? 1.0 : 0.35 + 0.65 * progress);
      paintSpinnerArc(painter, arc, ink, kArcStroke, progress * 0.5, 0.05 + 0.75 * progress);
    } else {
      // A cancelled pull settles without a spinner, so its arc is drawn at turn 0.
      paintSpinnerArc(painter, arc, c.ink, kArcStroke, owner_->spin_ ? owner_->spin_->value() : 0.0);
    }
  }

 private:
  KavroRefresh* owner_;
};

// One application-wide filter for every pull-to-refresh: presses may land on any widget below a
// refresh (a row that keeps the press), so the refresh cannot wait for them to reach it.
class KavroRefresh::Router : public QObject {
 public:
  // The router is never deleted, so it is still there for a refresh that calls remove() from its
  // destructor.
  static Router& instance() {
    static auto* router = new Router;
    return *router;
  }

  // The filter is installed with the first refresh and taken off with the last, so it costs
  // nothing while none exist.
  void add(KavroRefresh* refresh) {
    if (refreshes_.isEmpty()) qApp->installEventFilter(this);
    refreshes_.append(refresh);
  }

  void remove(KavroRefresh* refresh) {
    refreshes_.removeAll(refresh);
    // Entries whose refresh is gone read as null; left in, they would keep the list from becoming
    // empty and the filter from coming off.
    refreshes_.removeAll(nullptr);
    if (refreshes_.isEmpty()) qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Exceptions must not travel through Qt's event dispatch, so they are reported here and the
    // event goes on to its widget.
    try {
      return route(watched, event);
    } catch (...) {
      reportUnhandled(std::current_exception(), "pull to refresh");
      return false;
    }
  }

 private:
  // An event reaches this filter again for every parent it propagates to; only the first counts.
  bool seen(QObject* watched, const QInputEvent* event) {
    const auto key = std::make_pair(int(event->type()), event->timestamp());
    // Type and time alone could match two separate events, so the receiver must also be an
    // ancestor of the last one. Each call stores its event, so a handler must ask once per event:
    // a second call for the same widget would return false.
    const bool again = key == last_ && lastWatched_ && lastWatched_ != watched && watched->isWidgetType() &&
                       lastWatched_->isWidgetType() &&
                       static_cast<QWidget*>(watched)->isAncestorOf(static_cast<QWidget*>(lastWatched_.data()));
    last_ = key;
    lastWatched_ = watched;
    return again;
  }

  // The innermost idle refresh holding `target`.
  KavroRefresh* refreshOf(const QWidget* target) const {
    KavroRefresh* best = nullptr;
    for (const QPointer<KavroRefresh>& r : refreshes_) {
      if (!r || !r->isVisible() || !r->isAncestorOf(target)) continue;
      // A refresh replaces the current best when it lies inside it, so the order of the list does
      // not matter.
      if (!best || best->isAncestorOf(r)) best = r;
    }
    return best;
  }

  // The idle refresh that a pull starting on `target` would move, with the scroll view at its top that
  // starts it; none when the pull would scroll something instead.
  KavroRefresh* pullableAt(const QWidget* target, QAbstractScrollArea** scroll) const {
    KavroRefresh* r = refreshOf(target);
    // The phase is checked after the innermost refresh is chosen, so a busy inner refresh blocks
    // the pull instead of passing it to an outer one.
    if (!r || r->phase() != Phase::idle) return nullptr;
    *scroll = r->pullableScrollOf(target);
    return *scroll && atTop(*scroll) ? r : nullptr;
  }

  // True swallows the event, so its widget never sees it; false lets it go on.
  bool route(QObject* watched, QEvent* event) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        return press(watched, static_cast<QMouseEvent*>(event));
      case QEvent::MouseMove:
        return move(static_cast<QMouseEvent*>(event));
      case QEvent::MouseButtonRelease:
        return release(static_cast<QMouseEvent*>(event));
      case QEvent::Wheel:
        return wheel(watched, static_cast<QWheelEvent*>(event));
      case QEvent::KeyPress:
        return key(watched, static_cast<QKeyEvent*>(event));
      default:
        return false;
    }
  }

  // A press just notes a candidate and always goes on to its widget, since it may still turn out
  // to be a click. The copies sent to parents are skipped, or they would aim the pull again from a
  // wider target.
  bool press(QObject* watched, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !watched->isWidgetType() || seen(watched, e)) return false;
    reset();
    QAbstractScrollArea* scroll = nullptr;
    KavroRefresh* r = pullableAt(static_cast<QWidget*>(watched), &scroll);
    if (!r) return false;
    active_ = r;
    scroll_ = scroll;
    startY_ = e->globalPosition().y();
    startX_ = e->globalPosition().x();
    return false;
  }

  bool move(QMouseEvent* e) {
    if (!active_) return false;
    if (!(e->buttons() & Qt::LeftButton)) {
      reset();
      return false;
    }
    // Distances use global positions, so the same move arriving again at a parent gives the same
    // result.
    const qreal dy = e->globalPosition().y() - startY_;
    const qreal dx = e->globalPosition().x() - startX_;
    if (dragging_) {
      // The refresh may have left the pulling phase during the drag, for example through F5; the
      // moves then go to their widgets again.
      if (active_->phase() != Phase::pulling) return false;
      active_->movePull(e->globalPosition().y() - originY_);
      return true;
    }
    // A pull starts when the drag has gone down past the slop and further down than sideways.
    if (dy > kTouchSlop && std::abs(dx) < dy) {
      // The view may have scrolled, or a refresh may have begun, since the press, so both are
      // checked again.
      if (!scroll_ || !atTop(scroll_) || active_->phase() != Phase::idle) {
        reset();
        return false;
      }
      dragging_ = true;
      // Measured from where the slop was crossed, so the indicator does not jump by the slop.
      originY_ = startY_ + kTouchSlop;
      active_->startPull();
      active_->movePull(e->globalPosition().y() - originY_);
      // This move still goes on, so the pressed control sees it leave the slop and lets go.
      return false;
    }
    // Going up or sideways past the slop gives up this press; a pull then needs a new one.
    if (dy < -kTouchSlop || std::abs(dx) > kTouchSlop) reset();
    return false;
  }

  bool release(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return false;
    // Read before reset(), which clears the drag and the active refresh.
    const bool wasDragging = dragging_ && active_ && active_->phase() == Phase::pulling;
    KavroRefresh* r = active_;
    reset();
    if (!wasDragging) return false;
    r->releasePull();
    // Swallowed, so the end of a pull does not click the control under the pointer.
    return true;
  }

  bool wheel(QObject* watched, QWheelEvent* e) {
    // Momentum events are the run-on after the fingers have left a touchpad; they must not pull.
    if (!watched->isWidgetType() || e->phase() == Qt::ScrollMomentum) return false;
    // Pixel deltas are used as they are when the device gives them. Otherwise 120 units make one
    // notch of 40, so a finer step of 30 pulls 10.
    const qreal d = !e->pixelDelta().isNull() ? e->pixelDelta().y()
                                              : e->angleDelta().y() / 120.0 * kWheelNotchPull;
    // A wheel pull under way takes the turns wherever the pointer is. Turning back shortens it,
    // and reaching 0 cancels it.
    if (wheel_ && wheel_->phase() == Phase::pulling) {
      if (seen(watched, e)) return true;
      const qreal pull = wheel_->pull_ + d;
      if (pull <= 0) {
        wheel_->cancelPull();
        wheel_ = nullptr;
      } else {
        wheel_->movePull(pull);
        // A wheel has no release event, so a pause of kWheelSettle stands in for one.
        wheel_->wheelSettle_ = clock().after(kWheelSettle, [r = wheel_.data()] { r->releasePull(); });
      }
      return true;
    }
    // A positive delta scrolls up, the one direction that can start a pull at the top.
    if (d <= 0 || seen(watched, e)) return false;
    QAbstractScrollArea* scroll = nullptr;
    KavroRefresh* r = pullableAt(static_cast<QWidget*>(watched), &scroll);
    if (!r) return false;
    wheel_ = r;
    // startPull() comes first because it sets the phase and clears the old distance, which
    // movePull() then fills in.
    r->startPull();
    r->movePull(d);
    r->wheelSettle_ = clock().after(kWheelSettle, [r] { r->releasePull(); });
    return true;
  }

  bool key(QObject* watched, QKeyEvent* e) {
    if (e->key() != Qt::Key_F5 || e->modifiers() != Qt::NoModifier || !watched->isWidgetType() || seen(watched, e)) {
      return false;
    }
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    // The refresh around the focus first; else the largest one shown in the window.
    KavroRefresh* chosen = nullptr;
    if (const QWidget* focus = QApplication::focusWidget(); focus && focus->window() == window) {
      chosen = refreshOf(focus);
    }
    // Starting below 0 lets a refresh with no visible area still be chosen when there is nothing
    // better. On a tie the one added first stays.
    qint64 largest = -1;
    for (const QPointer<KavroRefresh>& r : refreshes_) {
      if (chosen || !r || !r->isVisible() || r->window() != window) continue;
      const QRect shown = r->visibleRegion().boundingRect();
      // Widened before multiplying, so the product cannot overflow an int.
      const qint64 area = qint64(shown.width()) * shown.height();
      if (area > largest) {
        largest = area;
        chosen = r;
      }
    }
    if (!chosen) return false;
    // Auto-repeat is swallowed without a refresh, so holding the key does not start one after
    // another.
    if (!e->isAutoRepeat()) chosen->refresh();
    return true;
  }

  // Ends the mouse drag's state only; a wheel pull has its own pointer and ends by its timer.
  void reset() {
    active_ = nullptr;
    scroll_ = nullptr;
    dragging_ = false;
  }

  QList<QPointer<KavroRefresh>> refreshes_;
  std::pair<int, quint64> last_{0, 0};
  QPointer<QObject> lastWatched_;
  // Guarded pointers, because the refresh or the scroll view can be deleted between two events of
  // one gesture.
  QPointer<KavroRefresh> active_;
  QPointer<QAbstractScrollArea> scroll_;
  QPointer<KavroRefresh> wheel_;
  bool dragging_ = false;
  qreal startX_ = 0;
  qreal startY_ = 0;
  // The global y at which the pull counts as 0.
  qreal originY_ = 0;
};

KavroRefresh::KavroRefresh(OnRefresh onRefresh, QWidget* child, bool nested, QWidget* parent)
    : QWidget(parent), onRefresh_(std::move(onRefresh)), child_(child), nested_(nested), indicator_(new Indicator(this)) {
  child_->setParent(this);
  // The child was given its parent after the indicator was created and so lies above it; raising
  // puts the disc back on top.
  indicator_->raise();
  Router::instance().add(this);
}

KavroRefresh::~KavroRefresh() {
  Router::instance().remove(this);
}

QRectF KavroRefresh::indicatorRect() const {
  return QRectF(width() / 2.0 - kDiscSize / 2, top_, kDiscSize, kDiscSize);
}

// Walks from the target up to this refresh, gathering the scroll views on the way. A sideways
// strip in a vertical page gives the page, as the one vertical view and the outermost. A vertical
// list in a vertical page gives two and so none, and a vertical list inside a sideways view gives
// none either.
QAbstractScrollArea* KavroRefresh::pullableScrollOf(const QWidget* target) const {
  QList<QAbstractScrollArea*> all;  // innermost first
  for (const QWidget* w = target; w && w != this; w = w->parentWidget()) {
    // A drag on a scroll bar scrolls; it never pulls.
    if (qobject_cast<const QScrollBar*>(w)) return nullptr;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(const_cast<QWidget*>(w))) all.append(area);
  }
  QList<QAbstractScrollArea*> vertical;
  for (QAbstractScrollArea* area : all) {
    if (isVertical(area)) vertical.append(area);
  }
  if (vertical.isEmpty()) return nullptr;
  // When nested, the innermost vertical view is taken whatever surrounds it.
  if (nested_) return vertical.front();
  // Only the nearest scroll view below; one nested inside it keeps its drags to itself.
  return vertical.size() == 1 && vertical.front() == all.back() ? vertical.front() : nullptr;
}

void KavroRefresh::refresh() {
  if (phase_ == Phase::refreshing) return;
  // A wheel pull may still have its timer pending, and this refresh replaces that pull.
  wheelSettle_.cancel();
  pull_ = kTriggerDistance;
  phase_ = Phase::refreshing;
  spin_ = startSpinnerTurn(indicator_);
  settleTo(kRestTop, 1, nullptr);
  // The coroutine gets a guarded pointer, a token and a copy of the callback, so it does not
  // depend on this object staying alive.
  launch(runRefresh(QPointer<KavroRefresh>(this), alive_.token(), onRefresh_), "refresh");
}

QCoro::Task<> KavroRefresh::runRefresh(QPointer<KavroRefresh> self, AliveToken alive, OnRefresh onRefresh) {
  std::exception_ptr failure;
  try {
    // An empty callback counts as a refresh that ends at once. One that throws before giving a
    // task is caught like one that fails while awaited.
    if (onRefresh) {
      QCoro::Task<> task = onRefresh();
      co_await std::move(task);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // The indicator stops whether the refresh succeeded or not; the failure is reported by launch.
  if (alive && self) self->finishRefresh();
  if (failure) std::rethrow_exception(failure);
}

void KavroRefresh::startPull() {
  // A settle still running would go on moving the disc against the pull.
  settle_.reset();
  wheelSettle_.cancel();
  phase_ = Phase::pulling;
  pull_ = 0;
  scale_ = 1;
}

// At pull 0 the disc's top is at -kDiscSize, just out of sight; at the trigger distance it is at
// kRestTop. Past the maximum factor the disc stays put but pull_ still grows, so that excess must
// be undone before the disc moves back.
void KavroRefresh::movePull(qreal distance) {
  pull_ = std::max<qreal>(0, distance);
  const qreal travel = kRestTop + kDiscSize;
  setIndicator(-kDiscSize + std::min(pull_ / kTriggerDistance, kMaxPullFactor) * travel, 1);
}

void KavroRefresh::releasePull() {
  wheelSettle_.cancel();
  // A timer or release that comes after the pull has ended does nothing.
  if (phase_ != Phase::pulling) return;
  if (isArmed()) {
    phase_ = Phase::idle;
    refresh();
    return;
  }
  cancelPull();
}

void KavroRefresh::cancelPull() {
  wheelSettle_.cancel();
  // While settling, pullableAt() refuses a new pull, until the disc is out of sight and the phase
  // is idle.
  phase_ = Phase::settling;
  settleTo(-kDiscSize, 1, [this] {
    phase_ = Phase::idle;
    pull_ = 0;
  });
}

void KavroRefresh::finishRefresh() {
  phase_ = Phase::settling;
  // The disc shrinks where it stands with its arc still turning, as spin_ lives until the end.
  // Once it is invisible, it goes back above the edge at full scale, ready for the next pull.
  settleTo(top_, 0, [this] {
    spin_.reset();
    phase_ = Phase::idle;
    pull_ = 0;
    setIndicator(-kDiscSize, 1);
  });
}

// Replaces a running settle, starting from where the disc is now. Under reduced motion it jumps
// and runs `then` before returning, so callers must set their phase before the call.
void KavroRefresh::settleTo(qreal top, qreal scale, std::function<void()> then) {
  const qreal fromTop = top_;
  const qreal fromScale = scale_;
  settle_.reset();
  if (motionReduced(this)) {
    setIndicator(top, scale);
    if (then) then();
    return;
  }
  // Going to a smaller scale takes 200 ms, a pure move 150 ms.
  settle_ = std::make_unique<AnimationController>(AnimationController::Config{scale < fromScale ? kShrink : kSnap});
  settle_->setMotionScope(this);
  connect(settle_.get(), &AnimationController::valueChanged, this, [=, this](double t) {
    const double eased = curves::easeOut().transform(t);
    setIndicator(lerp(fromTop, top, eased), lerp(fromScale, scale, eased));
  });
  connect(settle_.get(), &AnimationController::statusChanged, this, [then](AnimationStatus status) {
    // Later: the controller is the one sending this.
    if (status == AnimationStatus::completed && then) clock().microtask(then);
  });
  settle_->forward();
}

void KavroRefresh::setIndicator(qreal top, qreal scale) {
  top_ = top;
  scale_ = scale;
  indicator_->update();
}

QSize KavroRefresh::sizeHint() const {
  // The size is the child's alone, so the disc takes no room in a layout.
  return child_->sizeHint();
}

QSize KavroRefresh::minimumSizeHint() const {
  return child_->minimumSizeHint();
}

void KavroRefresh::resizeEvent(QResizeEvent*) {
  // There is no layout here; the child and the indicator are both stretched over the whole widget.
  child_->setGeometry(rect());
  indicator_->setGeometry(rect());
  indicator_->raise();
}

KavroPullable::KavroPullable(QWidget* child, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  // The vertical policy stays at its default, so isVertical() accepts this view and it can be
  // pulled.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  viewport()->setAutoFillBackground(false);
  setWidget(child);
  // Must follow setWidget(), which turns the child's background filling on.
  child->setAutoFillBackground(false);
}

void KavroPullable::resizeEvent(QResizeEvent* event) {
  // At least the visible height, so the child fills the page and a drag anywhere can pull.
  if (widget()) widget()->setMinimumHeight(viewport()->height());
  QScrollArea::resizeEvent(event);
}

}  // namespace kavro
