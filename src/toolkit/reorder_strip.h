#pragma once
// A horizontal row of items the user can put in another order: a long press on an item lifts it, the
// lifted copy follows the finger (the others make room), and the drop reports where it went. A plain
// tap still reaches the item, and a drag that starts without a long press scrolls the row. The row
// scrolls at its ends while an item is dragged; in right-to-left it runs from the right. The reading
// end fades out, painted over the row.
//
// An item's own long press must do nothing (the lift starts then); the strip owns its items.

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QWidget>

#include <functional>

#include "toolkit/clock.h"

namespace kavro {

class AnimationController;

struct ReorderStripLook {
  int gap = 6;                   // between items
  qreal liftedScale = 1.05;      // of the lifted copy at the top of its lift
  qreal liftedRadius = 12;       // the copy's corners
  Millis lift{150};              // how long the lift takes (ease-out)
  int fade = 24;                 // the width of the fade at the reading end
  // Paints the lifted copy's shadow in `box` (its rounded rectangle), under the copy.
  std::function<void(QPainter&, const QRectF& box, qreal radius)> shadow = {};
  // The colour the reading end fades into (the row's background); no fade without one.
  std::function<QColor()> fadeColor = {};
};

class ReorderStrip : public QWidget {
 public:
  // Called on a drop with the item's old index and its index in the list after the move.
  using OnReorder = std::function<void(int from, int to)>;

  explicit ReorderStrip(ReorderStripLook look = {}, QWidget* parent = nullptr);
  ~ReorderStrip() override;

  void setOnReorder(OnReorder fn) { onReorder_ = std::move(fn); }
  // Replaces the items (the strip takes them over; items not given again are deleted). The item at
  // `keptInView` (none when -1) is scrolled into view now and whenever the strip's width changes.
  void setItems(const QList<QWidget*>& items, int keptInView = -1);
  const QList<QWidget*>& items() const { return items_; }

  int scrollOffset() const { return scroll_; }
  int contentWidth() const;
  bool dragging() const { return dragged_ >= 0; }
  // The lifted copy's scale now (1 when nothing is lifted).
  qreal liftScale() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class Overlay;
  void arrange();
  void scrollTo(int offset);
  // The least scroll that shows the whole item, clear of the fade where the row can scroll that far.
  void reveal(int index);
  void startDrag(int index);
  void moveDrag(const QPointF& inStrip);
  void endDrag();
  // The index the dragged item would take if dropped with its centre at `x` (in content terms).
  int slotAt(qreal centre) const;
  // The item's left edge in the strip for a content position, mirrored in right-to-left.
  int placeX(int contentX, int width) const;
  void autoScroll();

  ReorderStripLook look_;
  OnReorder onReorder_;
  QList<QWidget*> items_;
  Overlay* overlay_;
  AnimationController* lift_;
  int scroll_ = 0;
  int keptInView_ = -1;

  // The press in progress on an item.
  int pressed_ = -1;
  QPointF pressAt_;
  int pressScroll_ = 0;
  bool panning_ = false;
  Timer longPress_;

  // The lift in progress.
  int dragged_ = -1;
  int slot_ = -1;
  QPixmap copy_;
  qreal grabDx_ = 0;  // from the finger to the copy's left edge
  QPointF finger_;
  Timer edgeScroll_;
};

}  // namespace kavro
