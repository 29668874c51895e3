#include "toolkit/flow_layout.h"

#include <QStyle>
#include <QWidget>

#include <cmath>

namespace kavro {

FlowLayout::FlowLayout(qreal spacing, qreal runSpacing, QWidget* parent)
    : QLayout(parent), spacing_(int(std::lround(spacing))), runSpacing_(int(std::lround(runSpacing))) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
  items_.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const {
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

int FlowLayout::arrange(const QRect& rect, bool place) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
  int x = 0;
  int y = 0;
  int runHeight = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    QSize hint = item->sizeHint();
    if (item->hasHeightForWidth() && hint.width() > area.width())
      hint = QSize(area.width(), item->heightForWidth(area.width()));
    hint.setWidth(std::min(hint.width(), std::max(area.width(), 0)));
    if (x > 0 && x + hint.width() > area.width()) {
      x = 0;
      y += runHeight + runSpacing_;
      runHeight = 0;
    }
    if (place) {
      const int left = rtl ? area.right() + 1 - x - hint.width() : area.left() + x;
      item->setGeometry(QRect(QPoint(left, area.top() + y), hint));
    }
    x += hint.width() + spacing_;
    runHeight = std::max(runHeight, hint.height());
  }
  const QMargins m = contentsMargins();
  return y + runHeight + m.top() + m.bottom();
}

}  // namespace kavro
