/*
 * Lays the items out in one scrolling row and turns mouse events, seen through an event filter on
 * each item and its children, into a pan or a reorder drag. A press starts a timer: moving beyond
 * the slop first makes it a pan, while the timer firing first calls startDrag. From then on the
 * hidden item is drawn by the overlay as a pixmap, and moveDrag, also called by autoScroll, keeps
 * slot_ current until the release reaches endDrag. Positions are kept in content terms, measured
 * from the reading start, and placeX alone mirrors them for layout.
 */
#include "toolkit/reorder_strip.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>

#include "toolkit/animation_controller.h"
#include "toolkit/curves.h"
#include "toolkit/pointer.h"

namespace kavro {

namespace {

constexpr int kEdge = 24;        // how near an end the finger makes the row scroll while dragging
constexpr int kEdgeStep = 6;     // pixels per tick of that scroll
constexpr Millis kEdgeTick{16};

}  // namespace

// Above the items: the fade at the reading end and the lifted copy. Takes no input.
class ReorderStrip::Overlay : public QWidget {
 public:
  explicit Overlay(ReorderStrip* strip) : QWidget(strip), strip_(strip) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ReorderStripLook& look = strip_->look_;
    if (look.fadeColor && width() > 0) {
      // Opaque row from the reading start to `fade` before the reading end, transparent at the end.
      const QColor solid = look.fadeColor();
      QColor clear = solid;
      clear.setAlpha(0);
      const bool rtl = layoutDirection() == Qt::RightToLeft;
      // With a width of 240 and a fade of 24 this is 0.9. The cap keeps the stop at 0 or above
      // when the strip is narrower than the fade.
      const qreal start = 1.0 - std::min(1.0, qreal(look.fade) / width());
      QLinearGradient g(rtl ? QPointF(width(), 0) : QPointF(0, 0), rtl ? QPointF(0, 0) : QPointF(width(), 0));
      g.setColorAt(0, clear);
      g.setColorAt(start, clear);
      g.setColorAt(1, solid);
      p.fillRect(rect(), g);
    }
    if (strip_->dragged_ < 0 || strip_->copy_.isNull()) return;
    const QSizeF size = strip_->copy_.deviceIndependentSize();
    const qreal scale = strip_->liftScale();
    // The copy stays inside the strip even when the finger leaves it. The inner max keeps the
    // upper bound from falling below 0 when the copy is wider than the strip.
    const qreal left = std::clamp<qreal>(strip_->finger_.x() - strip_->grabDx_, 0, std::max<qreal>(0, width() - size.width()));
    const QRectF box(left, (height() - size.height()) / 2, size.width(), size.height());
    const QPointF c = box.center();
    p.translate(c);
    p.scale(scale, scale);
    p.translate(-c);
    // Painted before the clip is set, which would cut the shadow off at the copy's edge.
    if (look.shadow) look.shadow(p, box, look.liftedRadius);
    QPainterPath clip;
    clip.addRoundedRect(box, look.liftedRadius, look.liftedRadius);
    p.setClipPath(clip);
    p.drawPixmap(box.topLeft(), strip_->copy_);
  }

 private:
  ReorderStrip* strip_;
};

ReorderStrip::ReorderStrip(ReorderStripLook look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
  overlay_ = new Overlay(this);
  lift_ = new AnimationController(AnimationController::Config{.duration = look_.lift}, this);
  lift_->setMotionScope(this);
  connect(lift_, &AnimationController::valueChanged, overlay_, [this] { overlay_->update(); });
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

ReorderStrip::~ReorderStrip() = default;

void ReorderStrip::setItems(const QList<QWidget*>& items, int keptInView) {
  if (dragged_ >= 0) {
    // A new list mid-drag ends the drag where it stands, reporting nothing.
    dragged_ = -1;
    edgeScroll_.cancel();
    copy_ = QPixmap();
  }
  pressed_ = -1;
  longPress_.cancel();
  for (QWidget* old : items_)
    if (!items.contains(old)) old->deleteLater();
  items_ = items;
  for (QWidget* item : items_) {
    if (item->parentWidget() != this) item->setParent(this);
    // The press lands on whatever part of the item is under the finger.
    QList<QWidget*> parts = item->findChildren<QWidget*>();
    parts << item;
    for (QWidget* part : parts) {
      part->removeEventFilter(this);
      part->installEventFilter(this);
    }
    item->show();
  }
  overlay_->raise();
  keptInView_ = keptInView;
  scrollTo(scroll_);
  reveal(keptInView_);
  arrange();
  updateGeometry();
}

int ReorderStrip::contentWidth() const {
  int w = 0;
  for (QWidget* item : items_) w += item->sizeHint().width();
  // The max keeps an empty row at 0 instead of minus one gap.
  return w + std::max<qsizetype>(0, items_.size() - 1) * look_.gap;
}

qreal ReorderStrip::liftScale() const {
  return dragged_ < 0 ? 1.0 : 1.0 + (look_.liftedScale - 1.0) * lift_->value();
}

QSize ReorderStrip::sizeHint() const {
  int h = 0;
  for (QWidget* item : items_) h = std::max(h, item->sizeHint().height());
  return {contentWidth(), h};
}

QSize ReorderStrip::minimumSizeHint() const { return {0, sizeHint().height()}; }

int ReorderStrip::placeX(int contentX, int w) const {
  const int x = contentX - scroll_;
  return layoutDirection() == Qt::RightToLeft ? width() - x - w : x;
}

// Places every item but the dragged one, leaving a hole of its width at slot_. With three items 50
// wide, a gap of 6 and item 0 dragged to slot 1, item 1 sits at 0 and item 2 at 112. A hole after
// the last item needs no step, as nothing follows it.
void ReorderStrip::arrange() {
  overlay_->setGeometry(rect());
  int x = 0;
  int seen = 0;  // items placed, the dragged one not counted
  for (int i = 0; i < items_.size(); ++i) {
    QWidget* item = items_[i];
    const QSize hint = item->sizeHint();
    if (i == dragged_) continue;
    if (dragged_ >= 0 && seen == slot_) x += items_[dragged_]->sizeHint().width() + look_.gap;
    item->setGeometry(placeX(x, hint.width()), (height() - hint.height()) / 2, hint.width(), hint.height());
    x += hint.width() + look_.gap;
    ++seen;
  }
}

void ReorderStrip::scrollTo(int offset) {
  // A row that overflows scrolls its last item clear of the fade.
  const int overflow = contentWidth() - width();
  const int fade = look_.fadeColor ? look_.fade : 0;
  // For 500 of content in a width of 300 with a fade of 24 the limit is 224, which puts the row's
  // end at 276, where the fade begins.
  scroll_ = std::clamp(offset, 0, overflow > 0 ? overflow + fade : 0);
  arrange();
}

void ReorderStrip::reveal(int index) {
  if (index < 0 || index >= items_.size() || width() <= 0) return;
  int start = 0;
  for (int i = 0; i < index; ++i) start += items_[i]->sizeHint().width() + look_.gap;
  const int end = start + items_[index]->sizeHint().width();
  // The reading end fades out: an item under the fade reads as cut off.
  const int room = std::max(0, width() - (look_.fadeColor ? look_.fade : 0));
  int offset = scroll_;
  if (end > offset + room) offset = end - room;
  // Tested last, so an item wider than the room shows its start rather than its end.
  if (start < offset) offset = start;
  scrollTo(offset);
}

void ReorderStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scrollTo(scroll_);
  // Only a new width reveals the item again; a change of height alone leaves the user's scrolling
  // as it was.
  if (event->oldSize().width() != width()) reveal(keptInView_);
}

void ReorderStrip::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) arrange();
}

void ReorderStrip::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  // A usual wheel notch of 120 scrolls 30 pixels; a horizontal delta wins over a vertical one.
  scrollTo(scroll_ - (delta.x() != 0 ? delta.x() : delta.y()) / 4);
  event->accept();
}

bool ReorderStrip::eventFilter(QObject* watched, QEvent* event) {
  int index = -1;
  for (auto* w = qobject_cast<QWidget*>(watched); w && index < 0; w = w->parentWidget()) {
    if (w == this) break;
    index = int(items_.indexOf(w));
  }
  if (index < 0) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton || dragged_ >= 0) break;
      pressed_ = index;
      // Kept in strip coordinates, since the event's own position is relative to whichever part
      // received it.
      pressAt_ = mapFromGlobal(e->globalPosition());
      pressScroll_ = scroll_;
      panning_ = false;
      longPress_ = clock().after(kLongPressDelay, [this] {
        if (pressed_ >= 0 && !panning_) startDrag(pressed_);
      });
      break;
    }
    case QEvent::MouseMove: {
      const QPointF at = mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition());
      if (dragged_ >= 0) {
        moveDrag(at);
        // Consumed, so the item under the finger does not see the moves of a drag.
        return true;
      }
      if (pressed_ < 0) break;
      if (!panning_ && QLineF(pressAt_, at).length() > kTouchSlop) {
        panning_ = true;
        longPress_.cancel();
      }
      if (panning_) {
        // Measured from the press and not from the last move, so a move that passes the filter
        // twice, at a part and then at its parent, still scrolls once. In left-to-right, a finger
        // 30 to the left adds 30 to the offset.
        const qreal dx = at.x() - pressAt_.x();
        scrollTo(pressScroll_ + int(layoutDirection() == Qt::RightToLeft ? dx : -dx));
      }
      break;
    }
    case QEvent::MouseButtonRelease:
      longPress_.cancel();
      pressed_ = -1;
      if (dragged_ >= 0) endDrag();
      break;
    default:
      break;
  }
  return false;
}

void ReorderStrip::startDrag(int index) {
  QWidget* item = items_.value(index);
  if (!item) return;
  dragged_ = index;
  slot_ = index;
  // The picture is taken and the grab distance measured while the item is still visible and in its
  // place; arrange then closes the row around the hole.
  copy_ = item->grab();
  finger_ = pressAt_;
  grabDx_ = pressAt_.x() - item->x();
  item->hide();
  lift_->setValue(0);
  lift_->animateTo(1, look_.lift, curves::easeOut());
  edgeScroll_ = clock().every(kEdgeTick, [this] { autoScroll(); });
  overlay_->raise();
  arrange();
  overlay_->update();
}

void ReorderStrip::moveDrag(const QPointF& at) {
  finger_ = at;
  const int w = items_[dragged_]->sizeHint().width();
  const qreal left = at.x() - grabDx_;
  // The inverse of placeX. In right-to-left, with a width of 300 and no scroll, a copy 50 wide at
  // 250 has its content left at 0.
  const qreal contentLeft = layoutDirection() == Qt::RightToLeft ? width() - (left + w) + scroll_ : left + scroll_;
  const int slot = slotAt(contentLeft + w / 2.0);
  if (slot != slot_) {
    slot_ = slot;
    arrange();
  }
  overlay_->update();
}

// Counts the other items whose middle lies before `centre`, as if the dragged one were taken out
// and the row closed up. With others 50 wide and a gap of 6 the middles are 25, 81 and 137, so a
// centre of 90 gives slot 2. That is also the item's index after the move.
int ReorderStrip::slotAt(qreal centre) const {
  int slot = 0;
  int x = 0;
  for (int i = 0; i < items_.size(); ++i) {
    if (i == dragged_) continue;
    const int w = items_[i]->sizeHint().width();
    if (centre > x + w / 2.0) ++slot;
    x += w + look_.gap;
  }
  return slot;
}

void ReorderStrip::autoScroll() {
  if (dragged_ < 0) return;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  int step = 0;
  if (finger_.x() < kEdge) step = rtl ? kEdgeStep : -kEdgeStep;
  else if (finger_.x() > width() - kEdge) step = rtl ? -kEdgeStep : kEdgeStep;
  if (step == 0) return;
  const int before = scroll_;
  scrollTo(scroll_ + step);
  // The content moved under a still finger, so the slot has to be worked out again.
  if (scroll_ != before) moveDrag(finger_);
}

// Leaves items_ in its old order: the row goes back to it until setItems brings a new list. The
// callback runs even when the item lands where it began.
void ReorderStrip::endDrag() {
  const int from = dragged_;
  const int to = std::clamp(slot_, 0, int(items_.size()) - 1);
  items_[from]->show();
  dragged_ = -1;
  slot_ = -1;
  copy_ = QPixmap();
  edgeScroll_.cancel();
  lift_->stop();
  arrange();
  overlay_->update();
  // Called last, when the drag state is already cleared, so a setItems call from the callback
  // finds no drag to end.
  if (onReorder_) onReorder_(from, to);
}

}  // namespace kavro
