#include "design_system/toast.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QScrollBar>
#include <QLineEdit>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QImage>
#include <QScopedValueRollback>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "design_system/clipped_text.h"
#include "design_system/control_marks.h"
#include "design_system/control_row.h"
#include "design_system/field.h"
#include "design_system/icons.h"
#include "design_system/playful.h"
#include "design_system/tokens/kavro_elevation.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/tokens/motion.h"
#include "toolkit/accessible_control.h"
#include "toolkit/animation_controller.h"
#include "toolkit/direction.h"
#include "toolkit/failure.h"
#include "toolkit/media.h"
#include "toolkit/painted_control.h"
#include "toolkit/pointer.h"
#include "toolkit/text_painter.h"
#include "toolkit/text_watch.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

constexpr qreal kPadX = 16;
constexpr qreal kPadY = 12;
constexpr qreal kIconSize = 18;
constexpr qreal kGap = 8;
constexpr qreal kActionInset = 4;   // between the gap and the action's label
constexpr int kMessageLines = 100;  // the message wraps; it is never cut

const KavroTextStyle& messageStyle() {
  static const KavroTextStyle style = styleWith(KavroType::bodySm(), {.weight = QFont::DemiBold});
  return style;
}

const KavroTextStyle& actionStyle() {
  static const KavroTextStyle style = styleWith(KavroType::bodySm(), {.weight = QFont::Black});
  return style;
}

qreal naturalWidth(const QString& text, const KavroTextStyle& style) {
  return std::ceil(TextPainter::measure(text, style, 1e6).size.width());
}

QPainterPath pillPath(const QRectF& box) {
  QPainterPath path;
  const qreal radius = std::min<qreal>(999, box.height() / 2);
  path.addRoundedRect(box, radius, radius);
  return path;
}

// The hosts alive, told when an obstacle moves; the obstacles made by keepClearOf.
QList<QPointer<ToastHost>>& liveHosts() {
  static QList<QPointer<ToastHost>> hosts;
  return hosts;
}

struct Obstacle {
  QPointer<QWidget> widget;
  ToastHost::Clear what;
};

QList<Obstacle>& obstacleList() {
  static QList<Obstacle> list;
  return list;
}

// Tells the hosts whenever an obstacle shows, hides, moves or changes size.
class ObstacleWatch : public QObject {
 public:
  static ObstacleWatch& instance() {
    static ObstacleWatch watch;
    return watch;
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::Move:
      case QEvent::Resize:
        ToastHost::obstaclesMoved();
        break;
      default:
        break;
    }
    return false;
  }
};

bool takesTyping(const QWidget* w) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(w)) return !edit->isReadOnly();
  if (const auto* edit = qobject_cast<const QTextEdit*>(w)) return !edit->isReadOnly();
  if (const auto* edit = qobject_cast<const QPlainTextEdit*>(w)) return !edit->isReadOnly();
  return qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

// A widget of `holder` outside its scrolling parts: on a sheet's card, its action row (or header).
bool fixedIn(const QWidget* control, const QWidget* holder) {
  for (const QWidget* w = control->parentWidget(); w && w != holder; w = w->parentWidget())
    if (qobject_cast<const QAbstractScrollArea*>(w)) return false;
  return true;
}

// The view that scrolls `control` of `holder` up and down now, or none; `sideways` is set when a row
// that scrolls sideways holds it (a person moves it away whatever the depth).
const QAbstractScrollArea* scrollingView(const QWidget* control, const QWidget* holder, bool& sideways) {
  sideways = false;
  for (const QWidget* w = control->parentWidget(); w && w != holder; w = w->parentWidget()) {
    const auto* view = qobject_cast<const QAbstractScrollArea*>(w);
    if (!view) continue;
    if (view->horizontalScrollBar()->maximum() > 0) {
      sideways = true;
      return nullptr;
    }
    if (view->verticalScrollBar()->maximum() > 0) return view;
  }
  return nullptr;
}

// Whether `w` shows something of its own (a text, an amount, an icon): a text, or a widget with
// nothing shown over it that is more than a bare box to hold others.
bool drawsItsOwn(const QWidget* w) {
  if (const auto* text = dynamic_cast<const KavroClippedText*>(w)) return !text->label().text().trimmed().isEmpty();
  if (w->metaObject() == &QWidget::staticMetaObject || qobject_cast<const QScrollBar*>(w)) return false;
  const QList<QWidget*> inside = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  return std::none_of(inside.begin(), inside.end(), [](const QWidget* c) { return c->isVisible(); });
}

bool hasBell(const std::optional<ToastData>& toast) {
  return toast && toast->icon == QStringLiteral("bell");
}

}  // namespace

bool isEnabledControl(const QWidget* w) {
  if (!w->isEnabled() || w->testAttribute(Qt::WA_TransparentForMouseEvents)) return false;
  // The bars of a scroll view: fingers scroll the view itself.
  if (qobject_cast<const QScrollBar*>(w)) return false;
  // A control announced as a button says itself whether it takes a tap (a button waiting to be
  // enabled, or busy, does not).
  if (const std::optional<bool> marked = markedInteractive(w)) return *marked;
  if (const auto* control = dynamic_cast<const PaintedControl*>(w)) {
    const Pressable& press = const_cast<PaintedControl*>(control)->pressable();
    return press.isEnabled() && (press.onTap || press.onLongPress);
  }
  return takesTyping(w) || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
         qobject_cast<const QComboBox*>(w);
}

QColor toastToneColor(ChipTone tone, const KavroColors& colors) {
  switch (tone) {
    case ChipTone::info:
      return colors.slate;
    case ChipTone::accent:
      return colors.ink;
    case ChipTone::success:
      return colors.success;
    case ChipTone::warning:
      return colors.warning;
    case ChipTone::danger:
      return colors.danger;
    case ChipTone::neutral:
      break;
  }
  return colors.textSecondary;
}

// The action: an accessible button that keeps every press on it.
class ToastHost::Action : public PaintedControl {
 public:
  explicit Action(ToastHost* host) : PaintedControl(host), host_(host) {
    setObjectName(QStringLiteral("toastAction"));
    setOnTap([this] {
      // A leaving pill's action is gone, whatever reaches it.
      if (host_->phase() == Phase::showing) callReported(host_->onAction_, "toast action");
    });
    hide();
  }
  void setLabel(const QString& label, const QColor& color) {
    label_ = label;
    color_ = color;
    markAccessibleButton(this, label, true);
    update();
  }
  QString label() const { return label_; }

 protected:
  void paintContent(QPainter& painter) override {
    painter.setPen(color_);
    TextPainter::paint(painter,
                       QRectF(rect()).adjusted(isRtlLayout(this) ? 0 : kActionInset, 0,
                                               isRtlLayout(this) ? -kActionInset : 0, 0),
                       label_, actionStyle(),
                       {.maxLines = 1, .alignment = Qt::AlignLeading | Qt::AlignVCenter});
  }
  void mousePressEvent(QMouseEvent* event) override {
    PaintedControl::mousePressEvent(event);
    event->accept();  // opaque to taps
  }

 private:
  ToastHost* host_;
  QString label_;
  QColor color_;
};

// The raised shadow under the pill and the part of the bell's halo that spills beyond it. Takes no touches.
class ToastHost::Shadow : public QWidget {
 public:
  explicit Shadow(ToastHost* host) : host_(host) { setAttribute(Qt::WA_TransparentForMouseEvents); }

  static QMargins margins() {
    int reach = 34;  // the halo at its widest
    int below = 0;
    for (const BoxShadow& s : KavroElevationX::shadows(KavroElevation::raised, true)) {
      reach = std::max(reach, int(std::ceil(2 * s.blurRadius + s.spread)));
      below = std::max(below, int(std::ceil(std::abs(s.offset.y()))));
    }
    return QMargins(reach, reach, reach, reach + below);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const double shown = host_->visibility();
    if (shown <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(shown);
    const QRectF pill = QRectF(rect()).marginsRemoved(QMarginsF(margins()));
    // Only outside the pill: under a fading pill the shadow must not show through.
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    outside = outside.subtracted(pillPath(pill));
    p.setClipPath(outside);
    // The platform's brightness, not the theme's, picks the shadow.
    for (const BoxShadow& s : KavroElevationX::shadows(KavroElevation::raised, mediaOf(this).platformDark)) {
      paintBoxShadow(p, pill, pill.height() / 2, s);
    }
    if (host_->isRinging()) {
      paintBellHalo(p, host_->bellCentre() + pill.topLeft(), BellRing::at(host_->ring_->value()),
                    KavroColors::of(host_).ink);
    }
  }

 private:
  ToastHost* host_;
};

ToastHost::ToastHost(QWidget* parent)
    : QWidget(parent),
      controller_(std::make_unique<AnimationController>(
          AnimationController::Config{.duration = Millis{MotionSpec::standard.count()}})),
      ring_(std::make_unique<AnimationController>(AnimationController::Config{.duration = 800ms})),
      action_(new Action(this)),
      shadow_(new Shadow(this)) {
  setObjectName(QStringLiteral("toast"));
  controller_->setMotionScope(this);
  connect(controller_.get(), &AnimationController::valueChanged, this, [this] { relayout(); });
  connect(controller_.get(), &AnimationController::statusChanged, this, [this] { onStatus(); });
  connect(ring_.get(), &AnimationController::valueChanged, this, [this] {
    update();
    if (shadow_) shadow_->update();
  });
  connect(&MediaSignals::instance(), &MediaSignals::changed, this, [this] { relayout(); });
  // A field that takes the focus is kept clear of.
  // (Queued: the focus also moves while a widget holding it is torn down.)
  connect(qApp, &QApplication::focusChanged, this, [this] { relayout(); }, Qt::QueuedConnection);
  hide();
  watchParent(parent);
  liveHosts().append(this);
}

ToastHost::~ToastHost() {
  followWindow(false);
  liveHosts().removeAll(this);
  delete shadow_.data();
}

void ToastHost::keepClearOf(QWidget* obstacle, Clear what) {
  obstacleList().removeIf([](const Obstacle& o) { return o.widget.isNull(); });
  if (!obstacle) return;
  for (const Obstacle& o : obstacleList())
    if (o.widget == obstacle) return;
  obstacleList().append({obstacle, what});
  obstacle->installEventFilter(&ObstacleWatch::instance());
  QObject::connect(obstacle, &QObject::destroyed, &ObstacleWatch::instance(), [](QObject* gone) {
    // Out of the list at once: what it holds may be half gone while it is torn down.
    obstacleList().removeIf(
        [gone](const Obstacle& o) { return o.widget.isNull() || static_cast<QObject*>(o.widget.data()) == gone; });
    QMetaObject::invokeMethod(&ObstacleWatch::instance(), [] { obstaclesMoved(); }, Qt::QueuedConnection);
  });
  obstaclesMoved();
}

const QWidget* ToastHost::cardHolding(const QWidget* w) {
  for (const Obstacle& o : obstacleList())
    if (o.widget && o.what == Clear::card && o.widget->isAncestorOf(w)) return o.widget;
  return nullptr;
}

void ToastHost::obstaclesMoved() {
  liveHosts().removeAll(nullptr);
  for (const QPointer<ToastHost>& host : liveHosts())
    if (host) host->relayout();
}

ToastHost::Obstacles ToastHost::obstacles() const {
  QWidget* area = parentWidget();
  Obstacles found;
  if (!area || !area->isVisible()) return found;
  // What of `w` shows: its box cut by every parent's up to the area (a field scrolled half away).
  const auto seen = [&](const QWidget* w) {
    QRect r(w->mapTo(area, QPoint(0, 0)), w->size());
    for (const QWidget* up = w->parentWidget(); up && up != area; up = up->parentWidget())
      r &= QRect(up->mapTo(area, QPoint(0, 0)), up->size());
    return r;
  };
  const auto add = [&](const QRect& r) {
    if (!r.isEmpty()) found.clear << r;
  };
  // A field is the whole of its frame.
  const auto frameOf = [](const QWidget* input) -> const QWidget* {
    for (QWidget* w = input->parentWidget(); w; w = w->parentWidget())
      if (auto* field = qobject_cast<KavroField*>(w)) return field->focusProxy() == input ? field : input;
    return input;
  };
  // The controls of `holder` in sight, those in a list that scrolls too unless `scrollingToo` is false.
  const auto controlsIn = [&](QWidget* holder, bool scrollingToo) {
    for (const QWidget* w : holder->findChildren<QWidget*>()) {
      if (w == this || isAncestorOf(w) || !w->isVisible() || !isEnabledControl(w)) continue;
      if (!scrollingToo) {
        bool sideways = false;
        if (const QAbstractScrollArea* view = scrollingView(w, holder, sideways)) {
          if (seen(w).isEmpty()) continue;  // scrolled out of sight: nothing of it under any place
          const QScrollBar* bar = view->verticalScrollBar();
          found.movable << Movable{QRect(w->mapTo(area, QPoint(0, 0)), w->size()), bar->maximum() - bar->value(),
                                   bar->value(), seen(view->viewport())};
          continue;
        }
        if (sideways) continue;
      }
      add(seen(takesTyping(w) ? frameOf(w) : w));
    }
  };
  QList<QWidget*> cards;
  for (const Obstacle& o : obstacleList()) {
    QWidget* holder = o.widget;
    if (!holder || !holder->isVisible() || !area->isAncestorOf(holder)) continue;
    const QRect box = seen(holder);
    if (box.isEmpty()) continue;
    if (o.what == Clear::whole) {
      add(box);
      continue;
    }
    cards << holder;
    found.cardTop = found.cardTop ? std::min(*found.cardTop, box.top()) : box.top();
    // Its top edge: the pill lies wholly on the card or wholly above it, never across.
    add(QRect(box.left(), box.top(), box.width(), 1));
    // Every control on it: a card is small and all of it is in use. Its actions count even while
    // they wait to be enabled (Charge, once the amount is in).
    controlsIn(holder, true);
    for (const QWidget* w : holder->findChildren<QWidget*>()) {
      if (!dynamic_cast<const PaintedControl*>(w) && !qobject_cast<const QAbstractButton*>(w)) continue;
      if (w->isVisible() && fixedIn(w, holder)) add(seen(w));
    }
    // What it shows: its title, a total, what is left to pay. The pill lies on a card only over
    // its bare surface.
    for (const QWidget* w : holder->findChildren<QWidget*>())
      if (w->isVisible() && drawsItsOwn(w)) add(seen(w));
  }
  // Without a card, the screen's own controls.
  if (cards.isEmpty()) controlsIn(area, false);
  if (QWidget* focus = QApplication::focusWidget();
      focus && focus->isVisible() && takesTyping(focus) && area->isAncestorOf(focus))
    add(seen(frameOf(focus)));
  return found;
}

namespace {

// Whether its list cannot move `m` wholly clear of `reach` and keep it in sight: up above it, or down
// below it. The last button of a page already at its end is stuck under a pill at the foot.
bool stuckUnder(const ToastHost::Movable& m, const QRect& reach) {
  if (!(m.box & m.sight).intersects(reach)) return false;
  const int up = m.box.bottom() - reach.top() + 1;
  if (up <= std::min(m.upRoom, m.box.top() - m.sight.top())) return false;
  const int down = reach.bottom() - m.box.top() + 1;
  return down > std::min(m.downRoom, m.sight.bottom() - m.box.bottom());
}

// The lowest place for `pill` at or above where it is, clear of `clear` by the gap and of the controls
// in lists that cannot be scrolled from under it, or none.
std::optional<QRect> lowestClear(const QRect& pill, const QList<QRect>& clear,
                                 const QList<ToastHost::Movable>& movable, int gap) {
  QList<int> tops{pill.top()};
  const auto candidate = [&](const QRect& o) {
    const int top = o.top() - gap - pill.height();
    if (top < pill.top()) tops << top;
  };
  for (const QRect& o : clear) candidate(o);
  for (const ToastHost::Movable& m : movable) candidate(m.box);
  // A grid's rows give one place each, not one a tile.
  std::sort(tops.begin(), tops.end(), std::greater<>());
  tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
  for (const int top : tops) {
    if (top < 0) break;
    const QRect at = pill.translated(0, top - pill.top());
    const QRect reach = at.adjusted(0, -gap, 0, gap);
    if (std::any_of(clear.begin(), clear.end(), [&](const QRect& o) { return o.intersects(reach); })) continue;
    if (std::any_of(movable.begin(), movable.end(), [&](const ToastHost::Movable& m) { return stuckUnder(m, reach); }))
      continue;
    return at;
  }
  return std::nullopt;
}

}  // namespace

QList<QRect> ToastHost::cardTextsUnder(const QRect& place) const {
  QList<QRect> out;
  QWidget* area = parentWidget();
  if (!area) return out;
  for (const Obstacle& o : obstacleList()) {
    QWidget* card = o.widget;
    if (!card || o.what != Clear::card || !card->isVisible() || !area->isAncestorOf(card)) continue;
    const QRect region = QRect(card->mapFrom(area, place.topLeft()), place.size()) & card->rect();
    if (region.isEmpty()) continue;
    QImage picture(region.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    const TextWatch::Watcher before = TextWatch::set([&](const QPainter& p, const PaintedText& text) {
      const auto* w = dynamic_cast<const QWidget*>(p.device());
      if (!w) return;
      const QTransform m = p.worldTransform();
      const std::optional<QRectF> clip = p.hasClipping() ? std::optional(m.mapRect(p.clipBoundingRect())) : std::nullopt;
      const QPoint origin = w->mapTo(area, QPoint(0, 0));
      for (const QRectF& line : text.lines) {
        const QRect at = (clip ? m.mapRect(line) & *clip : m.mapRect(line)).toAlignedRect().translated(origin);
        if (at.intersects(place)) out << at;
      }
    });
    card->render(&picture, QPoint(), QRegion(region), QWidget::DrawChildren);
    TextWatch::set(before);
  }
  return out;
}

std::optional<QRect> ToastHost::placed(const QRect& rest) const {
  Obstacles o = obstacles();
  // On a card the place is taken only where no line of text is painted under it: what a widget draws
  // by itself is known only by drawing it, so the place found is drawn once and looked at.
  for (int tries = 0; tries < 16; ++tries) {
    const std::optional<QRect> at = lowestClear(rest, o.clear, o.movable, kClearGap);
    if (!at) break;
    if (!o.cardTop) return at;
    const QList<QRect> texts = cardTextsUnder(at->adjusted(0, -kClearGap, 0, kClearGap));
    if (texts.isEmpty()) return at;
    o.clear << texts;
  }
  if (o.cardTop) {
    // Above the cards, over the scrim, where nothing is covered.
    const QRect above = rest.translated(0, *o.cardTop - kClearGap - rest.height() - rest.top());
    if (above.top() >= 0 && above.top() <= rest.top()) return above;
  }
  // Held until a place comes free.
  return std::nullopt;
}

ToastHost::Phase ToastHost::phase() const {
  if (!shown_) return Phase::hidden;
  return toast_ ? Phase::showing : Phase::leaving;
}

double ToastHost::visibility() const {
  const double v = controller_->value();
  // Eased out on the way in, and through the mirror image of that on the way out.
  static const Curve in = curves::easeOut();
  static const Curve out = curves::easeOut().flipped();
  return controller_->status() == AnimationStatus::reverse ? out(v) : in(v);
}

QWidget* ToastHost::actionButton() const {
  return action_;
}

bool ToastHost::isRinging() const {
  return ring_->isAnimating();
}

void ToastHost::setToast(std::optional<ToastData> toast) {
  if (toast && toast_ && toast->id == toast_->id) {
    // The same toast with new text or tone: neither the motion nor the timer restarts.
    toast_ = toast;
    const bool bellBefore = hasBell(shown_);
    shown_ = toast;
    if (hasBell(shown_) && !bellBefore && shown_->id > 0) {
      rungBell_ = std::max(rungBell_, shown_->id);
      ring_->forward(0.0);
    }
    relayout();
    return;
  }
  if (toast) {
    toast_ = toast;
    present(*toast);
    return;
  }
  if (!toast_) return;
  toast_.reset();
  timer_.cancel();
  setAttribute(Qt::WA_TransparentForMouseEvents, true);  // a leaving pill takes no taps
  controller_->reverse();
}

void ToastHost::present(const ToastData& toast) {
  // A bell rings once per toast: one shown again after a passing toast stood in front of it is silent.
  shown_ = toast;
  if (hasBell(shown_) && toast.id > rungBell_) {
    rungBell_ = toast.id;
    ring_->forward(0.0);
  }
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  followWindow(true);
  show();
  if (shadow_ && parentWidget()) shadow_->show();
  // Heard once per toast, as it comes: one shown again after a passing toast is not news.
  if (toast.id > announced_) {
    announced_ = toast.id;
    announceAlert(this, toast.message);
  }
  relayout();
  controller_->forward();
  timer_.cancel();
  timerDue_ = !toast.sticky;
  // A held toast's time starts when it is seen.
  if (!held_) startTimer();
}

void ToastHost::startTimer() {
  if (!timerDue_ || !shown_ || !toast_) return;
  timerDue_ = false;
  const double ms = std::isfinite(toast_->seconds) ? std::max(0.0, toast_->seconds * 1000) : 0.0;
  const int id = toast_->id;
  timer_ = clock().after(Millis{std::llround(ms)}, [this, id] { callReported(onDismiss_, "toast timer", id); });
}

void ToastHost::onStatus() {
  if (controller_->status() == AnimationStatus::dismissed && !toast_) {
    shown_.reset();
    held_ = false;
    timerDue_ = false;
    ring_->stop();
    followWindow(false);
    hide();
    if (shadow_) shadow_->hide();
  }
  relayout();
}

ToastHost::Layout ToastHost::layoutFor(const ToastData& toast, qreal maxWidth) const {
  Layout l;
  const qreal iconWidth = toast.icon ? kIconSize + kGap : 0;
  const qreal actionLabel = toast.actionLabel ? naturalWidth(*toast.actionLabel, actionStyle()) : 0;
  const qreal actionWidth = toast.actionLabel ? kGap + kActionInset + actionLabel : 0;
  const qreal room = std::max<qreal>(0, maxWidth - 2 * kPadX - iconWidth - actionWidth);
  const qreal messageWidth = std::min(naturalWidth(toast.message, messageStyle()), room);
  const TextMetrics message =
      TextPainter::measure(toast.message, messageStyle(), messageWidth, {.maxLines = kMessageLines});
  qreal content = message.size.height();
  if (toast.icon) content = std::max(content, kIconSize);
  if (toast.actionLabel) content = std::max(content, actionStyle().lineHeight());
  content = std::ceil(content);
  l.pill = QSizeF(2 * kPadX + iconWidth + messageWidth + actionWidth, 2 * kPadY + content);
  qreal x = kPadX;
  if (toast.icon) {
    l.icon = QRectF(x, kPadY + (content - kIconSize) / 2, kIconSize, kIconSize);
    x += iconWidth;
  }
  l.message = QRectF(x, kPadY + (content - message.size.height()) / 2, messageWidth, message.size.height());
  x += messageWidth;
  if (toast.actionLabel) {
    // The tap target runs the pill's height, from the gap after the message to the end padding.
    l.action = QRectF(x + kGap, 0, kActionInset + actionLabel, l.pill.height());
  }
  return l;
}

QPointF ToastHost::bellCentre() const {
  return mirrorRect(this, layout_.icon).center();
}

void ToastHost::setBand(std::optional<QRect> band) {
  if (band == band_) return;
  band_ = band;
  relayout();
}

void ToastHost::relayout() {
  QWidget* area = parentWidget();
  if (!shown_ || !area) return;
  const qreal maxWidth = std::min(kMaxWidth, qreal(area->width()));
  layout_ = layoutFor(*shown_, maxWidth);
  const Layout& l = layout_;
  const QSize pill(qCeil(l.pill.width()), qCeil(l.pill.height()));
  const qreal bottom = mediaOf(this).keyboardInset + kBottomGap;
  const QRect rest(
      QPoint(qRound((area->width() - pill.width()) / 2.0), qRound(area->height() - bottom - pill.height())), pill);
  if (placing_) {
    // The drawing made to weigh a place laid out what it drew, which moved something: once more after.
    relayoutSoon();
    return;
  }
  std::optional<QRect> place;
  if (band_) {
    place = QRect(QPoint(qRound(band_->center().x() - pill.width() / 2.0),
                         qRound(band_->center().y() - pill.height() / 2.0)),
                  pill);
  } else {
    const QScopedValueRollback<bool> weighing(placing_, true);
    place = placed(rest);
  }
  if (!place) {
    // Nowhere clear: out of sight (and out of the way of taps) until a place comes free.
    held_ = true;
    resting_ = rest;
    hide();
    if (shadow_) shadow_->hide();
    return;
  }
  resting_ = *place;
  if (held_) {
    held_ = false;
    if (toast_) {
      show();
      if (shadow_) shadow_->show();
      // It comes in from here, as if just shown.
      controller_->setValue(0.0);
      controller_->forward();
      startTimer();
    }
  }
  // Slides up from half its height below its place while it fades in.
  const int slide = qRound(0.5 * pill.height() * (1 - visibility()));
  setGeometry(resting_.translated(0, slide));
  if (shadow_) {
    shadow_->setGeometry(geometry().marginsAdded(Shadow::margins()));
    shadow_->stackUnder(this);
    shadow_->update();
  }

  const KavroColors& colors = KavroColors::of(this);
  action_->setVisible(bool(shown_->actionLabel));
  if (shown_->actionLabel) {
    action_->setLabel(*shown_->actionLabel, toastToneColor(shown_->tone, colors));
    action_->setGeometry(mirrorRect(l.action.toAlignedRect(), pill.width(), layoutDirection()));
  }
  action_->setOpacity(visibility());
  update();
}

void ToastHost::watchParent(QWidget* parent) {
  if (watched_) watched_->removeEventFilter(this);
  watched_ = parent;
  if (!shadow_) return;
  shadow_->setParent(parent);
  if (parent) {
    parent->installEventFilter(this);
    shadow_->setVisible(isVisibleTo(parent));
    shadow_->stackUnder(this);
  }
  relayout();
}

bool ToastHost::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ParentChange:
      watchParent(parentWidget());
      break;
    case QEvent::ZOrderChange:
      if (shadow_ && shadow_->parentWidget() == parentWidget()) shadow_->stackUnder(this);
      break;
    case QEvent::LayoutDirectionChange:
    case QEvent::PaletteChange:
      relayout();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_ && event->type() == QEvent::Resize) relayout();
  if (!followsWindow_ || !watched->isWidgetType()) return false;
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::EnabledChange: {
      // Not the pill's own moves, nor what happens outside the area it floats over.
      auto* w = static_cast<QWidget*>(watched);
      if (w == this || w == shadow_.data() || isAncestorOf(w)) break;
      if (QWidget* area = parentWidget(); area && area->isAncestorOf(w)) relayoutSoon();
      break;
    }
    default:
      break;
  }
  return false;
}

void ToastHost::followWindow(bool follow) {
  if (follow == followsWindow_ || !qApp) return;
  followsWindow_ = follow;
  if (follow) {
    qApp->installEventFilter(this);
  } else {
    qApp->removeEventFilter(this);
  }
}

void ToastHost::relayoutSoon() {
  if (relayoutDue_) return;
  relayoutDue_ = true;
  clock().microtask([self = QPointer<ToastHost>(this)] {
    if (!self) return;
    self->relayoutDue_ = false;
    self->relayout();
  });
}

QSize ToastHost::sizeHint() const {
  return shown_ ? resting_.size() : QSize(0, 0);
}

void ToastHost::paintEvent(QPaintEvent*) {
  if (!shown_) return;
  const ToastData& t = *shown_;
  const KavroColors& colors = KavroColors::of(this);
  const QColor tone = toastToneColor(t.tone, colors);
  const Layout& l = layout_;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(visibility());
  const QPainterPath pill = pillPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  p.fillPath(pill, colors.surfaceRaised);
  p.strokePath(pill, QPen(colors.line, 1));

  if (t.icon) {
    const QRectF icon = mirrorRect(this, l.icon);
    if (isRinging()) {
      const BellRing ring = BellRing::at(ring_->value());
      p.save();
      p.setClipPath(pill);
      paintBellHalo(p, icon.center(), ring, colors.ink);
      p.restore();
      // Swings about the middle of its top edge.
      p.save();
      p.translate(icon.center().x(), icon.top());
      p.rotate(ring.angle * 180 / std::numbers::pi);
      p.translate(-icon.center().x(), -icon.top());
      paintIconFor(this, p, icon, *t.icon, tone);
      p.restore();
    } else {
      paintIconFor(this, p, icon, *t.icon, tone);
    }
  }
  p.setPen(colors.text);
  TextPainter::paint(p, mirrorRect(this, l.message), t.message, messageStyle(),
                     {.maxLines = kMessageLines,
                      .alignment = Qt::AlignLeading | Qt::AlignVCenter,
                      .direction = layoutDirection()});
}

}  // namespace kavro
