/*
 * Wraps items into runs with one routine, arrange, which heightForWidth uses to measure and
 * setGeometry to place, so both follow the same breaks. It gathers a run until the next item no
 * longer fits, then settles how far each item drops and, when placing, sets the geometry. Empty
 * items, such as hidden widgets, take neither room nor spacing.
 */
#include "toolkit/flow_layout.h"

#include "toolkit/first_baseline.h"

#include <QStyle>
#include <QWidget>

#include <cmath>
#include <vector>

namespace kavro {

FlowLayout::FlowLayout(qreal spacing, qreal runSpacing, QWidget* parent)
    : QLayout(parent), spacing_(int(std::lround(spacing))), runSpacing_(int(std::lround(runSpacing))) {
  setContentsMargins(0, 0, 0, 0);
}

// QLayout leaves the storage of items to its subclass, so they are deleted here; their widgets
// belong to the parent widget and stay.
FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
  items_.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
  // Null past the end is how loops that drain a layout, like the destructor's, know to stop.
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const {
  // The zero height does no harm: arrange uses the rectangle's position and width, not its height.
  return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const {
  // One run when nothing limits the width.
  int width = 0;
  int height = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    width += (width > 0 ? spacing_ : 0) + hint.width();
    height = std::max(height, hint.height());
  }
  const QMargins m = contentsMargins();
  return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

// The widest and the tallest single item, as the layout can shrink until each run holds one item.
QSize FlowLayout::minimumSize() const {
  QSize size;
  for (QLayoutItem* item : items_)
    if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

void FlowLayout::setAlignBaselines(bool on) {
  if (alignBaselines_ == on) return;
  alignBaselines_ = on;
  // Baseline drops can change the height of a run, so the layout has to be worked out again.
  invalidate();
}

namespace {

struct Placed {
  QLayoutItem* item;
  int x;
  QSize size;
  int drop;  // from the run's top
};

int baselineOf(QLayoutItem* item, const QSize& size) {
  // An item without a widget gives a null pointer, which dynamic_cast passes on as null, so it too
  // stands on its bottom edge.
  if (const auto* text = dynamic_cast<const FirstBaseline*>(item->widget()))
    return int(std::lround(text->firstBaseline(size)));
  return size.height();
}

// Drops each item of a run so their baselines meet; returns the run's height.
int settleRun(std::vector<Placed>& run, bool alignBaselines) {
  int height = 0;
  if (!alignBaselines) {
    for (const Placed& p : run) height = std::max(height, p.size.height());
    return height;
  }
  // Heights 20 and 24 with baselines 12 and 20 give drops of 8 and 0 and a run height of 28, more
  // than either item.
  int baseline = 0;
  for (const Placed& p : run) baseline = std::max(baseline, baselineOf(p.item, p.size));
  for (Placed& p : run) {
    p.drop = baseline - baselineOf(p.item, p.size);
    height = std::max(height, p.drop + p.size.height());
  }
  return height;
}

}  // namespace

int FlowLayout::arrange(const QRect& rect, bool place) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
  int x = 0;
  int y = 0;
  std::vector<Placed> run;
  const auto endRun = [&] {
    const int height = settleRun(run, alignBaselines_);
    if (place) {
      for (const Placed& p : run) {
        // QRect::right() is the last pixel inside, so + 1 gives the outer edge: in an area from 0
        // to 99, a first item 30 wide starts at 70.
        const int left = rtl ? area.right() + 1 - p.x - p.size.width() : area.left() + p.x;
        p.item->setGeometry(QRect(QPoint(left, area.top() + y + p.drop), p.size));
      }
    }
    run.clear();
    return height;
  };
  int runHeight = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    QSize hint = item->sizeHint();
    if (item->hasHeightForWidth() && hint.width() > area.width())
      hint = QSize(area.width(), item->heightForWidth(area.width()));
    // Narrows items that have no height for width, and keeps the width from going negative when
    // the margins exceed the rectangle.
    hint.setWidth(std::min(hint.width(), std::max(area.width(), 0)));
    // x already includes the spacing: in a width of 100 with spacing 8, an item of 42 still fits
    // after one of 50, and one of 43 wraps. The x > 0 check keeps a run's first item from wrapping
    // again.
    if (x > 0 && x + hint.width() > area.width()) {
      y += endRun() + runSpacing_;
      x = 0;
    }
    run.push_back({item, x, hint, 0});
    x += hint.width() + spacing_;
  }
  // The last run adds no run spacing; with no items it has height 0, which leaves just the
  // margins.
  runHeight = endRun();
  const QMargins m = contentsMargins();
  return y + runHeight + m.top() + m.bottom();
}

}  // namespace kavro
