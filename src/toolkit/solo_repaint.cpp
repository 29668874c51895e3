#include "toolkit/solo_repaint.h"

#include <QBackingStore>
#include <QEvent>
#include <QGraphicsEffect>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstring>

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
  return (QRegion(widget_->rect()) - kept_).isEmpty() && !drawnThroughEffect();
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
    if (!beneath_.isNull()) painter.drawImage(QRectF(widget_->rect()), beneath_);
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
  }
}

void SoloRepaint::forget() {
  kept_ = QRegion();
  unwatch();
}

void SoloRepaint::watchBeneath() {
  unwatch();
  // Every widget that shares some of the widget's area, but the widget and what it holds.
  const QRect mine(at_, widget_->size());
  std::vector<std::pair<QWidget*, QPoint>> open{{widget_->window(), QPoint()}};
  while (!open.empty()) {
    const auto [w, offset] = open.back();
    open.pop_back();
    if (w == widget_ || !QRect(offset, w->size()).intersects(mine)) continue;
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
      case QEvent::Hide:
      case QEvent::ParentChange:
        forget();
        break;
      default:
        break;
    }
    return false;
  }
  if (event->type() == QEvent::Paint && !kept_.isEmpty()) {
    // Something beneath painted over (or right beside) the widget's area: what it kept may be old.
    auto* w = static_cast<QWidget*>(watched);
    const QRegion painted =
        static_cast<QPaintEvent*>(event)->region().translated(w->mapTo(widget_->window(), QPoint()));
    if (painted.intersects(QRect(at_, widget_->size()).adjusted(-1, -1, 1, 1))) forget();
  }
  return false;
}

}  // namespace kavro
