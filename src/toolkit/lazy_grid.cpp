/*
 * Shows a long grid through a small set of widgets. Changes of content, size, scroll position and
 * layout direction all end in relayout(), which refreshes the metrics and scroll range, works out
 * which indexes to show, matches them to existing widgets by key, has build() fill them and then
 * places them. Between passes built_ holds the placed widgets, spare_ the hidden ones, and keys_
 * the key each was last built for.
 */
#include "toolkit/lazy_grid.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <set>

#include "toolkit/failure.h"

namespace kavro {

namespace {

// Looks at direct children only. PageStorage declares no Q_OBJECT, so qobject_cast could not pick
// it out.
PageStorage* ownStorage(const QWidget* widget) {
  for (QObject* child : widget->children())
    if (auto* storage = dynamic_cast<PageStorage*>(child)) return storage;
  return nullptr;
}

}  // namespace

PageStorage* PageStorage::nearest(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (PageStorage* storage = ownStorage(w)) return storage;
  return nullptr;
}

PageStorage* PageStorage::of(QWidget* page) {
  if (PageStorage* storage = ownStorage(page)) return storage;
  return new PageStorage(page);
}

LazyGrid::LazyGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Touch scrolling: no bar takes the grid's width.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  verticalScrollBar()->setSingleStep(48);
}

LazyGrid::~LazyGrid() = default;

void LazyGrid::setContent(Content content) {
  content_ = std::move(content);
  relayout(true);
}

void LazyGrid::setStorage(PageStorage* storage, const QString& key) {
  if (storage == storage_ && key == key_) return;
  // Must run while storage_ and key_ still name the old place; after the assignments the old
  // offset would land under the new key.
  remember();
  storage_ = storage;
  key_ = key;
  pending_ = storage ? storage->read(key) : 0;
}

qreal LazyGrid::contentHeight() const {
  const int rows = rowCount();
  if (rows == 0) return 0;
  return metrics_.insets.top() + rows * metrics_.cell.height() + (rows - 1) * metrics_.spacing +
         metrics_.insets.bottom();
}

int LazyGrid::rowCount() const {
  const int columns = std::max(1, metrics_.columns);
  // Rounds up so that a part-filled last row counts: 7 cells in 3 columns give (7 + 2) / 3 = 3
  // rows.
  return (content_.count + columns - 1) / columns;
}

qreal LazyGrid::offset() const {
  return verticalScrollBar()->value();
}

void LazyGrid::setOffset(qreal offset) {
  verticalScrollBar()->setValue(int(std::lround(offset)));
}

QWidget* LazyGrid::cellAt(int index) const {
  const auto it = built_.find(index);
  return it == built_.end() ? nullptr : it->second;
}

void LazyGrid::remember() {
  // While an offset waits to be restored the bar does not show it yet, and writing the bar's value
  // would overwrite the stored one.
  if (storage_ && !key_.isEmpty() && !pending_) storage_->write(key_, offset());
}

void LazyGrid::updateRange() {
  const int range = std::max(0, int(std::ceil(contentHeight() - viewport()->height())));
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, range);
  bar->setPageStep(std::max(1, viewport()->height()));
  // An offset kept for this key waits until the content can hold it.
  if (pending_ && content_.count > 0 && viewport()->height() > 0) {
    bar->setValue(int(std::lround(std::min<qreal>(*pending_, range))));
    pending_.reset();
  }
}

void LazyGrid::relayout(bool rebind) {
  if (laying_) return;
  // Changing the bar's range or value can call scrollContentsBy(), which this flag turns away.
  // offset() is read only after updateRange(), so this pass already uses the new value.
  laying_ = true;
  const qreal width = viewport()->width();
  metrics_ = content_.metrics ? content_.metrics(width) : Metrics{};
  metrics_.columns = std::max(1, metrics_.columns);
  updateRange();

  // The rows in view and one either side.
  const qreal rowStep = metrics_.cell.height() + metrics_.spacing;
  const int rows = rowCount();
  const qreal top = offset() - metrics_.insets.top();
  int first = 0;
  int last = -1;
  if (rows > 0 && rowStep > 0 && viewport()->height() > 0) {
    // With a row step of 100, top at 320 and a viewport 250 high, rows 3 to 5 are in view, so
    // first is 2 and last is 6 if the grid has that many rows.
    first = std::clamp(int(std::floor(top / rowStep)) - 1, 0, rows - 1);
    last = std::clamp(int(std::floor((top + viewport()->height()) / rowStep)) + 1, 0, rows - 1);
  }
  const int from = first * metrics_.columns;
  const int to = std::min(content_.count, (last + 1) * metrics_.columns);

  // Widgets that leave (all of them on a new content) become available, by key.
  std::map<int, QWidget*> kept;
  std::multimap<QString, QWidget*> free;
  for (auto& [index, widget] : built_) {
    if (!rebind && index >= from && index < to) {
      kept.emplace(index, widget);
    } else {
      free.emplace(keys_[widget], widget);
    }
  }
  for (QWidget* widget : spare_) free.emplace(keys_[widget], widget);
  spare_.clear();

  // Cells keep the widget of their key; the others take what is left, or a new one.
  std::vector<std::pair<int, QWidget*>> wanted;
  // Cells that find no widget of their own key wait until all have looked; otherwise an early cell
  // could take the widget a later key needs.
  std::vector<int> unclaimed;
  for (int i = from; i < to; ++i) {
    if (kept.count(i)) continue;
    const QString key = content_.keyOf ? content_.keyOf(i) : QString::number(i);
    const auto same = free.find(key);
    if (same != free.end()) {
      wanted.emplace_back(i, same->second);
      free.erase(same);
    } else {
      unclaimed.push_back(i);
    }
  }
  for (int i : unclaimed) {
    QWidget* reuse = nullptr;
    if (!free.empty()) {
      reuse = free.begin()->second;
      free.erase(free.begin());
    }
    wanted.emplace_back(i, reuse);
  }
  for (auto& [index, reuse] : wanted) {
    QWidget* widget = content_.build ? content_.build(index, reuse) : nullptr;
    if (reuse && widget != reuse) {
      keys_.erase(reuse);
      reuse->hide();
      reuse->deleteLater();
    }
    if (!widget) continue;
    if (widget->parentWidget() != viewport()) widget->setParent(viewport());
    keys_[widget] = content_.keyOf ? content_.keyOf(index) : QString::number(index);
    kept.emplace(index, widget);
  }
  // Left-over widgets are hidden, not deleted, and keep their entry in keys_, so a later pass can
  // still match them by key.
  for (auto& [key, widget] : free) {
    widget->hide();
    spare_.push_back(widget);
  }
  built_ = std::move(kept);

  const Qt::LayoutDirection direction = layoutDirection();
  const qreal cw = metrics_.cell.width();
  for (auto& [index, widget] : built_) {
    const int row = index / metrics_.columns;
    const int column = index % metrics_.columns;
    qreal x = metrics_.insets.left() + column * (cw + metrics_.spacing);
    // Mirrors the cell: in a width of 300, a cell 80 wide at 10 moves to 210.
    if (direction == Qt::RightToLeft) x = width - x - cw;
    const qreal y = metrics_.insets.top() + row * rowStep - offset();
    // Both edges are rounded, not the size, so cells without spacing share an edge and leave no
    // gap: x = 10.4 and a width of 80.3 cover pixels 10 to 90. The -1 is there because QRect's
    // bottom-right point is inclusive.
    const QRect box(QPoint(int(std::lround(x)), int(std::lround(y))),
                    QPoint(int(std::lround(x + cw)) - 1, int(std::lround(y + metrics_.cell.height())) - 1));
    if (widget->geometry() != box) widget->setGeometry(box);
    if (!widget->isVisible()) widget->show();
  }
  laying_ = false;
}

void LazyGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  runReported("lazy grid resize", [&] { relayout(false); });
}

void LazyGrid::scrollContentsBy(int, int) {
  if (laying_) return;
  runReported("lazy grid scroll", [&] {
    remember();
    relayout(false);
  });
}

void LazyGrid::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) runReported("lazy grid direction", [&] { relayout(false); });
}

}  // namespace kavro
