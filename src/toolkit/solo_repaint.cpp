#include "toolkit/solo_repaint.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsEffect>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstring>

#include "toolkit/clock.h"

namespace kavro {

SoloRepaint::SoloRepaint(QWidget* widget) : QObject(widget), widget_(widget) {
  widget_->installEventFilter(this);
}

SoloRepaint::~SoloRepaint() {
  unwatch();
}

bool SoloRepaint::drawnThroughEffect() const {
  // Qt paints a widget under a graphics effect from the window down whatever the widget is.
  for (const QWidget* w = widget_; w != nullptr; w = w->parentWidget())
    if (w->graphicsEffect() != nullptr) return true;
  return false;
}

bool SoloRepaint::alone() const {
  if (beneath_.isNull() || widget_->mapTo(widget_->window(), QPoint()) != at_) return false;
  if (beneath_.size() != widget_->size() * beneath_.devicePixelRatio()) return false;
  return (QRegion(widget_->rect()) - kept_).isEmpty() && stale_.isEmpty() && !drawnThroughEffect();
}

void SoloRepaint::update() {
  if (alone()) widget_->setAttribute(Qt::WA_OpaquePaintEvent, true);
  widget_->update();
}

void SoloRepaint::paintBeneath(QPainter& painter, const QRegion& region) {
  if (widget_->testAttribute(Qt::WA_OpaquePaintEvent)) {
    // A repaint of its own: nothing was painted beneath, so it paints what it kept. Only this repaint
    // is opaque; anything else goes through the widgets beneath again.
    widget_->setAttribute(Qt::WA_OpaquePaintEvent, false);
    aloneInSync_ = sync_;
    if (!beneath_.isNull()) painter.drawImage(QRectF(widget_->rect()), beneath_);
    // Qt painted around it in this same repaint, so something beneath changed: the next step goes
    // through.
    if (beneathInSync_ == sync_) forget();
    return;
  }
  // The widgets beneath have just painted `region` into the window's backing store (a grab or a
  // render elsewhere leaves nothing to keep).
  QPaintEngine* engine = painter.paintEngine();
  QBackingStore* store = widget_->backingStore();
  if (engine == nullptr || store == nullptr || engine->paintDevice() != store->paintDevice() ||
      engine->paintDevice()->devType() != QInternal::Image)
    return;
  const QImage& screen = *static_cast<const QImage*>(engine->paintDevice());
  const QTransform t = painter.deviceTransform();
  const qreal scale = t.m11();
  if (t.type() > QTransform::TxScale || scale != t.m22() || scale < 1 || scale != std::round(scale) ||
      t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy()) || screen.depth() % 8 != 0)
    return;  // pixels that do not fall on whole device pixels are not worth keeping
  const int s = int(scale);
  const QPoint at = widget_->mapTo(widget_->window(), QPoint());
  const QSize pixels = widget_->size() * s;
  if (at != at_ || beneath_.size() != pixels || beneath_.format() != screen.format() ||
      beneath_.devicePixelRatio() != s) {
    forget();
    beneath_ = QImage(pixels, screen.format());
    beneath_.setDevicePixelRatio(s);
    at_ = at;
  }
  if (kept_.isEmpty()) watchBeneath();
  const int bytes = screen.depth() / 8;
  for (const QRect& rect : region) {
    const QRect part = rect & widget_->rect();
    if (part.isEmpty()) continue;
    const QRect from(t.map(part.topLeft()), part.size() * s);
    if (!screen.rect().contains(from)) continue;
    const QPoint to = part.topLeft() * s;
    for (int y = 0; y < from.height(); ++y)
      std::memcpy(beneath_.scanLine(to.y() + y) + to.x() * bytes,
                  screen.constScanLine(from.y() + y) + from.x() * bytes, size_t(from.width() * bytes));
    kept_ += part;
    stale_ -= part;
  }
}

void SoloRepaint::forget() {
  kept_ = QRegion();
  stale_ = QRegion();
  unwatch();
}

void SoloRepaint::setStep(std::function<void()> apply) {
  apply_ = std::move(apply);
}

void SoloRepaint::step() {
  if (!apply_) return;
  if (!clock().inFrameCallbacks()) {
    apply_();
    return;
  }
  if (stepPending_) return;
  stepPending_ = true;
  clock().postFrame([self = QPointer<SoloRepaint>(this)] {
    if (self) self->runStep();
  });
}

void SoloRepaint::runStep() {
  stepPending_ = false;
  QWidget* window = widget_->window();
  // Everything else that changed since the last paint (beneath, above or inside) goes through the
  // widgets beneath now, while the widget is see-through: nothing of it can be lost under the copy.
  // A widget that goes through anyway takes it along in the same repaint.
  if (alone()) QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
  apply_();
  if (!widget_->isVisible()) return;
  if (!alone()) {
    // The window paints it through, as usual; all of it when it kept only a part (the window had
    // repainted part of it without it, a grab), so the copy is whole again for the next step and not
    // made up one changed part a frame.
    if (!drawnThroughEffect() && !(QRegion(widget_->rect()) - kept_).isEmpty()) widget_->update();
    return;
  }
  // Only the widget's own changes wait now: it repaints them alone, over what it kept. Qt skips what
  // lies beneath an opaque widget only among its siblings, so the ancestors it covers whole count as
  // opaque for this repaint too (their siblings beneath are not painted either).
  std::vector<QWidget*> covered{widget_};
  const QRect mine(at_, widget_->size());
  for (QWidget* a = widget_->parentWidget(); a != nullptr && !a->isWindow(); a = a->parentWidget()) {
    if (!mine.contains(QRect(a->mapTo(window, QPoint()), a->size()))) break;
    if (!a->testAttribute(Qt::WA_OpaquePaintEvent)) covered.push_back(a);
  }
  for (QWidget* w : covered) w->setAttribute(Qt::WA_OpaquePaintEvent, true);
  widget_->update();
  repaintingAlone_ = true;
  QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
  repaintingAlone_ = false;
  for (QWidget* w : covered) w->setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void SoloRepaint::watchBeneath() {
  unwatch();
  // Every widget painted before the widget that shares some of its area: its ancestors, and the
  // siblings below each of them in the stack with what they hold. Those painted after it (above it)
  // paint over the widget's pixels, not what it keeps.
  const QRect mine(at_, widget_->size());
  std::vector<std::pair<QWidget*, QPoint>> open;
  for (QWidget* c = widget_; c->parentWidget() != nullptr && !c->isWindow(); c = c->parentWidget()) {
    QWidget* parent = c->parentWidget();
    const QPoint offset = parent->mapTo(widget_->window(), QPoint());
    parent->installEventFilter(this);  // itself, not all it holds
    watched_.emplace_back(parent);
    for (QObject* child : parent->children()) {
      if (child == c) break;
      auto* s = qobject_cast<QWidget*>(child);
      if (s != nullptr && !s->isWindow() && s->isVisible()) open.emplace_back(s, offset + s->pos());
    }
  }
  while (!open.empty()) {
    const auto [w, offset] = open.back();
    open.pop_back();
    if (!QRect(offset, w->size()).intersects(mine)) continue;
    w->installEventFilter(this);
    watched_.emplace_back(w);
    for (QObject* child : w->children()) {
      auto* c = qobject_cast<QWidget*>(child);
      if (c != nullptr && !c->isWindow() && c->isVisible()) open.emplace_back(c, offset + c->pos());
    }
  }
}

void SoloRepaint::unwatch() {
  for (const QPointer<QWidget>& w : watched_)
    if (w) w->removeEventFilter(this);
  watched_.clear();
}

bool SoloRepaint::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        // A move or resize that Qt delivers late may leave it where it was kept.
        if (widget_->mapTo(widget_->window(), QPoint()) != at_ ||
            widget_->size() * beneath_.devicePixelRatio() != beneath_.size())
          forget();
        break;
      case QEvent::Hide:
      case QEvent::ParentChange:
        forget();
        break;
      default:
        break;
    }
    return false;
  }
  if (event->type() == QEvent::UpdateRequest && watched == widget_->window()) ++sync_;
  if (event->type() == QEvent::Paint && !kept_.isEmpty()) {
    auto* w = static_cast<QWidget*>(watched);
    const QRegion painted =
        static_cast<QPaintEvent*>(event)->region().translated(w->mapTo(widget_->window(), QPoint()));
    const QRect mine(at_, widget_->size());
    if (!painted.intersects(mine.adjusted(-1, -1, 1, 1))) return false;
    if (aloneInSync_ == sync_) {
      // Something beneath changed over or right beside the widget's area in the repaint where it
      // painted alone over what it kept (Qt painted around it): what it kept may be old.
      forget();
    } else {
      // Painted in a pass that goes on to the widget, which keeps that part anew unless it paints
      // alone; until then it is old (a grab, or a part the widget does not paint, leaves it so).
      stale_ += (painted & mine).translated(-at_);
      beneathInSync_ = sync_;
    }
  }
  return false;
}

}  // namespace kavro
