#include "design_system/data_table.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

#include "design_system/cards.h"
#include "design_system/data_table_layout.h"
#include "design_system/data_table_parts.h"
#include "design_system/format.h"
#include "design_system/responsive.h"
#include "design_system/skeleton.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_controls.h"
#include "toolkit/tap_guard.h"

namespace kavro {

using namespace table_detail;

namespace {

constexpr qreal kFrameRadius = 16;
constexpr int kFrameInset = 1;
// How far one wheel step or arrow moves the rows.
constexpr int kScrollStep = 32;

}  // namespace

namespace table_detail {

// ---- Rows ---------------------------------------------------------------------------------------

Rows::Rows(KavroDataTableBase* table, QWidget* parent) : QWidget(parent), table_(table) {}

int Rows::entryCount() const {
  const Spec& s = table_->spec();
  switch (s.state) {
    case StateKind::loading:
      return std::max(0, s.loadingRows);
    case StateKind::error:
      return 1;
    case StateKind::data:
      return std::max(1, s.rowCount) + (s.hasMore ? 1 : 0);
  }
  return 0;
}

EntryKind Rows::kindAt(int index) const {
  const Spec& s = table_->spec();
  switch (s.state) {
    case StateKind::loading:
      return EntryKind::skeleton;
    case StateKind::error:
      return EntryKind::error;
    case StateKind::data:
      if (index < s.rowCount) return EntryKind::row;
      if (s.rowCount == 0 && index == 0) return EntryKind::empty;
      return EntryKind::footer;
  }
  return EntryKind::skeleton;
}

void Rows::reload(bool keep) {
  // Rows shown before may be shown again for the same key; everything else goes.
  for (RowEntry* old : pool_) discard(old);
  pool_.clear();
  for (auto& [index, entry] : built_) {
    if (keep && entry->kind() == EntryKind::row) {
      pool_.push_back(static_cast<RowEntry*>(entry));
    } else {
      discard(entry);
    }
  }
  built_.clear();

  const int count = entryCount();
  const EntryKind first = count > 0 ? kindAt(0) : EntryKind::skeleton;
  qreal estimate = kRowHeight + kHairline;
  if (first == EntryKind::row && table_->usesPhoneRows() && table_->testAttribute(Qt::WA_Resized)) {
    // Phone rows are as tall as their content: the first one measures for the rest.
    Entry* e = make(0, pool_);
    // Showing it may have laid the rows out already, placing a row of its own there: keep that one.
    if (const auto [at, added] = built_.emplace(0, e); !added) {
      discard(e);
      e = at->second;
    }
    if (e->width() != width()) e->resize(width(), std::max(1, e->height()));
    estimate = e->entryHeight() + kHairline;
  }
  extents_.reset(count, estimate);
  layoutEntries();
  // A row the new rows leave out must not linger over them; one shown again later shows itself. The
  // rows taken up stay shown throughout, so a keystroke's new rows cost no hide and show.
  for (RowEntry* unused : pool_) unused->hide();
  // The total may equal the last pass's and still differ from what was shown before the reload.
  if (onContentHeight) onContentHeight();
}

void Rows::setWindowTop(qreal top) {
  if (top == top_) return;
  top_ = top;
  layoutEntries();
}

void Rows::setShowAll(bool all) {
  all_ = all;
  if (all) top_ = 0;
}

Entry* Rows::entry(int index) const {
  const auto it = built_.find(index);
  return it == built_.end() ? nullptr : it->second;
}

Entry* Rows::make(int index, std::vector<RowEntry*>& pool) {
  const EntryKind kind = kindAt(index);
  Entry* e = nullptr;
  switch (kind) {
    case EntryKind::row: {
      const QVariant key = table_->keyOf(index);
      const auto same = std::find_if(pool.begin(), pool.end(), [&](RowEntry* r) { return r->key() == key; });
      if (same != pool.end()) {
        RowEntry* row = *same;
        pool.erase(same);
        row->bind(index, true);
        row->show();
        return row;
      }
      if (RowEntry* row = takeSpare(index, pool)) {
        row->bind(index, false);
        row->show();
        return row;
      }
      e = new RowEntry(table_, index, this);
      break;
    }
    case EntryKind::skeleton:
      e = new SkeletonEntry(table_, index, this);
      break;
    case EntryKind::error:
    case EntryKind::empty:
      e = new StateEntry(table_, kind, this);
      break;
    case EntryKind::footer:
      e = new FooterEntry(table_, index, this);
      break;
  }
  e->show();
  return e;
}

RowEntry* Rows::takeSpare(int index, std::vector<RowEntry*>& pool) {
  // A search gives the table new rows on every keystroke: a plain row whose key is gone takes the
  // new row's place rather than being deleted while another is made. Keys that come up within the
  // next screenful keep their own rows; a row further down would not be shown by this pass anyway.
  constexpr int kAhead = 64;
  if (pool.empty()) return nullptr;
  QList<QVariant> ahead;
  for (int j = index, end = std::min(table_->spec().rowCount, index + kAhead); j < end; ++j)
    ahead.append(table_->keyOf(j));
  const auto spare = std::find_if(pool.begin(), pool.end(), [&](RowEntry* r) {
    return !r->isExpandable() && !table_->isExpanded(r->key()) && !ahead.contains(r->key());
  });
  if (spare == pool.end()) return nullptr;
  RowEntry* row = *spare;
  pool.erase(spare);
  return row;
}

void Rows::discard(Entry* entry) {
  // Its own handler may be running (a tap that made the owner reload): delete it from the loop.
  entry->hide();
  entry->deleteLater();
}

void Rows::layoutEntries() {
  if (laying_ || !table_->testAttribute(Qt::WA_Resized)) return;
  laying_ = true;
  const qreal before = extents_.total();
  std::map<int, Entry*> shown;
  const int count = extents_.count();
  if (count > 0 && (all_ || height() > 0)) {
    const qreal bottom = all_ ? std::numeric_limits<qreal>::infinity() : top_ + height();
    int i = all_ ? 0 : extents_.indexAt(top_);
    qreal y = extents_.offset(i);
    for (; i < count && y < bottom; ++i) {
      Entry* e = entry(i);
      if (e) {
        built_.erase(i);
      } else {
        e = make(i, pool_);
      }
      // Its height may follow its width (a phone row's texts take a second line when narrow).
      if (e->width() != width()) e->resize(width(), std::max(1, e->height()));
      if (e->kind() == EntryKind::row) {
        auto* row = static_cast<RowEntry*>(e);
        const QString key = row->key().toString();
        const auto was = heights_.constFind(key);
        row->holdHeight(keepHeights_ && was != heights_.constEnd() && was->first == width() ? was->second : 0);
        heights_.insert(key, {width(), row->rowHeight()});
      }
      const int h = e->entryHeight();
      extents_.setExtent(i, h);
      e->setGeometry(0, int(std::lround(y - top_)), width(), h);
      shown.emplace(i, e);
      y += h;
    }
  }
  for (auto& [index, e] : built_) discard(e);
  built_ = std::move(shown);
  laying_ = false;
  if (extents_.total() != before && onContentHeight) onContentHeight();
}

void Rows::keepHeights(bool on) {
  keepHeights_ = on;
  if (!on) heights_.clear();
}

void Rows::resizeEvent(QResizeEvent*) {
  layoutEntries();
}

// ---- Scroll -------------------------------------------------------------------------------------

Scroll::Scroll(Rows* rows, QWidget* parent) : QAbstractScrollArea(parent), rows_(rows) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A touch list shows no bar; the rows take the whole width.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  rows->setParent(viewport());
  rows->setShowAll(false);
  verticalScrollBar()->setSingleStep(kScrollStep);
}

void Scroll::setHeader(QWidget* header) {
  header_ = header;
  if (header) header->setParent(this);
  setViewportMargins(0, header ? int(kHeaderHeight + kHairline) : 0, 0, 0);
  if (header) header->show();
  placeChildren();
}

void Scroll::contentChanged() {
  const int view = viewport()->height();
  const int content = int(std::ceil(rows_->contentHeight()));
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(std::max(1, view));
  bar->setRange(0, std::max(0, content - view));
}

void Scroll::scrollContentsBy(int, int) {
  rows_->setWindowTop(verticalScrollBar()->value());
}

void Scroll::placeChildren() {
  const QRect port = viewport()->geometry();
  if (header_) header_->setGeometry(port.x(), port.y() - int(kHeaderHeight + kHairline), port.width(),
                                    int(kHeaderHeight + kHairline));
  rows_->setGeometry(viewport()->rect());
  contentChanged();
  rows_->setWindowTop(verticalScrollBar()->value());
  rows_->layoutEntries();
}

void Scroll::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  placeChildren();
}

bool Scroll::viewportEvent(QEvent* event) {
  // The scroll bar showing or going changes the viewport's width.
  if (event->type() == QEvent::Resize) placeChildren();
  return QAbstractScrollArea::viewportEvent(event);
}

// ---- Body ---------------------------------------------------------------------------------------

Body::Body(KavroDataTableBase* table, QWidget* parent) : QWidget(parent), table_(table) {
  rows_ = new Rows(table, this);
  rows_->onContentHeight = [this] {
    if (scroll_) scroll_->contentChanged();
    if (!scroll_) placeChildren();
    table_->updateGeometry();
  };
}

void Body::arrange() {
  const bool scrolling = table_->spec().scrollable;
  const bool wantHeader = !table_->usesPhoneRows();
  if (header_ && !wantHeader) {
    delete header_;
    header_ = nullptr;
  }
  if (scrolling && !scroll_) {
    scroll_ = new Scroll(rows_, this);
    scroll_->show();
  } else if (!scrolling && scroll_) {
    if (header_) header_->setParent(this);
    rows_->setParent(this);
    rows_->setShowAll(true);
    rows_->show();
    delete scroll_;
    scroll_ = nullptr;
  }
  if (wantHeader && !header_) header_ = new HeaderRow(table_, this);
  if (header_) {
    header_->refresh();
    if (!scroll_) header_->show();
  }
  if (scroll_) scroll_->setHeader(header_);
}

void Body::reload(bool keep) {
  arrange();
  rows_->reload(keep);
  placeChildren();
}

qreal Body::naturalHeight() const {
  return (header_ ? kHeaderHeight + kHairline : 0) + rows_->contentHeight();
}

void Body::placeChildren() {
  if (scroll_) {
    scroll_->setGeometry(rect());
    return;
  }
  const int headerH = header_ ? int(kHeaderHeight + kHairline) : 0;
  if (header_) header_->setGeometry(0, 0, width(), headerH);
  rows_->setGeometry(0, headerH, width(), int(std::ceil(rows_->contentHeight())));
  rows_->layoutEntries();
}

void Body::resizeEvent(QResizeEvent*) {
  placeChildren();
}

}  // namespace table_detail

// ---- KavroDataTableBase -------------------------------------------------------------------------

KavroDataTableBase::KavroDataTableBase(QWidget* parent) : QWidget(parent) {
  body_ = new Body(this, nullptr);
  // One pulse for every placeholder of the table.
  inner_ = new SkeletonScope(body_, this);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  tap_guard::watchPresses();
}

KavroDataTableBase::~KavroDataTableBase() = default;

bool KavroDataTableBase::hasChevronSlot() const {
  return (spec_.onRowTap && spec_.showChevron) || bool(spec_.detailOf);
}

QVariant KavroDataTableBase::keyOf(int row) const {
  return spec_.rowKey ? spec_.rowKey(row) : QVariant(row);
}

void KavroDataTableBase::toggle(int row) {
  if (row < 0 || row >= spec_.rowCount) return;
  const QVariant key = keyOf(row);
  const bool expand = !expanded_.contains(key);
  if (expand) {
    expanded_.append(key);
  } else {
    expanded_.removeAll(key);
  }
  if (auto* entry = dynamic_cast<RowEntry*>(body_->rows()->entry(row))) entry->bind(row, true);
  // A copy: the owner may hand the table new fields from inside the callback.
  if (const auto told = spec_.onExpansionChanged) told(row, expand);
}

QList<int> KavroDataTableBase::keptOrder(const QList<QVariant>& keys, const QVariant& query) {
  if (query != spec_.query || !isVisible() || shownKeys_.isEmpty() || keys.isEmpty()) return {};
  QHash<QString, int> at;
  for (int i = 0; i < keys.size(); ++i) at.insert(keys[i].toString(), i);
  QList<int> order;
  order.reserve(keys.size());
  QSet<int> placed;
  for (const QVariant& key : shownKeys_) {
    if (const auto it = at.constFind(key.toString()); it != at.constEnd() && !placed.contains(*it)) {
      order.append(*it);
      placed.insert(*it);
    }
  }
  for (int i = 0; i < keys.size(); ++i)
    if (!placed.contains(i)) order.append(i);
  bool moved = false;
  for (int i = 0; i < order.size() && !moved; ++i) moved = order[i] != i;
  if (!moved) return {};
  return order;
}

void KavroDataTableBase::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The person left the rows: they come back in the owner's order.
  if (!event->spontaneous()) resortOnShow_ = true;
}

void KavroDataTableBase::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!resortOnShow_ || event->spontaneous()) return;
  resortOnShow_ = false;
  shownKeys_.clear();
  reapply();
}

void KavroDataTableBase::apply(Spec spec) {
  const bool scrolling = spec.scrollable;
  const bool sameQuery = spec.query == spec_.query;
  spec_ = std::move(spec);
  // Rows that stay but stand at another place now (a row came or went above them, the list was
  // sorted again) move under a finger: a tap arriving at once was aimed at what was there. Rows the
  // person's own search or filter moved are where they expect them.
  QList<QVariant> keys;
  if (spec_.state == table_detail::StateKind::data && spec_.rowKey) {
    keys.reserve(spec_.rowCount);
    for (int i = 0; i < spec_.rowCount; ++i) keys.append(spec_.rowKey(i));
  }
  if (sameQuery && isVisible() && !shownKeys_.isEmpty() && !keys.isEmpty()) {
    // Keys are ids: their text tells them apart.
    QHash<QString, int> before;
    for (int i = 0; i < shownKeys_.size(); ++i) before.insert(shownKeys_[i].toString(), i);
    for (int i = 0; i < keys.size(); ++i) {
      const auto was = before.constFind(keys[i].toString());
      if (was != before.constEnd() && *was != i) {
        tap_guard::changedBySelf(this);
        break;
      }
    }
  }
  shownKeys_ = std::move(keys);
  QList<qreal> contents = table_detail::contentWidths(
      spec_.columns, spec_.state == table_detail::StateKind::data ? spec_.rowCount : 0, KavroFormat::localeOf(this));
  // News shown in place (a status that moved on) takes no room from the columns beside it and shortens
  // no row: what a person may be aiming at stays where it was.
  const bool keeping = sameQuery && isVisible() && !shownKeys_.isEmpty() && contents.size() == contents_.size();
  if (keeping)
    for (int i = 0; i < contents.size(); ++i) contents[i] = std::max(contents[i], contents_[i]);
  contents_ = std::move(contents);
  body_->rows()->keepHeights(keeping);
  setSizePolicy(QSizePolicy::Preferred, scrolling ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  relayout(true);
  placeInner();
  update();
}

void KavroDataTableBase::relayout(bool reload) {
  const bool phone = table_detail::usesPhoneRows(spec_.phoneLayout, layoutOf(this) == KavroLayout::phone, width());
  QList<int> inUse;
  if (phone) {
    for (int i = 0; i < spec_.columns.size(); ++i) inUse.append(i);
  } else {
    inUse = fitColumns(spec_.columns, width(), bool(spec_.trailingOf), hasChevronSlot(), contents_);
  }
  const bool layoutChanged = phone != phoneRows_;
  const bool columnsChanged = inUse != inUse_;
  phoneRows_ = phone;
  inUse_ = std::move(inUse);
  if (reload || layoutChanged || columnsChanged) {
    // Another layout builds other row widgets; other columns rebind the same ones.
    body_->reload(!layoutChanged);
    updateGeometry();
  }
}

QWidget* KavroDataTableBase::headerRow() const {
  return body_->header();
}

QList<QWidget*> KavroDataTableBase::builtRows() const {
  QList<QWidget*> out;
  for (const auto& [index, e] : body_->rows()->built()) {
    if (e->kind() == EntryKind::skeleton) out.append(e);
    if (e->kind() == EntryKind::row) out.append(static_cast<RowEntry*>(e)->rowView());
  }
  return out;
}

QWidget* KavroDataTableBase::builtRow(int row) const {
  Entry* e = body_->rows()->entry(row);
  if (!e) return nullptr;
  if (e->kind() == EntryKind::row) return static_cast<RowEntry*>(e)->rowView();
  return e->kind() == EntryKind::skeleton ? e : nullptr;
}

QWidget* KavroDataTableBase::footer() const {
  for (const auto& [index, e] : body_->rows()->built())
    if (e->kind() == EntryKind::footer) return e;
  return nullptr;
}

QWidget* KavroDataTableBase::stateBox() const {
  for (const auto& [index, e] : body_->rows()->built())
    if (e->kind() == EntryKind::error || e->kind() == EntryKind::empty) return static_cast<StateEntry*>(e)->state();
  return nullptr;
}

QAbstractScrollArea* KavroDataTableBase::scrollArea() const {
  return body_->scroll();
}

QSize KavroDataTableBase::sizeHint() const {
  const qreal frame = spec_.framed ? 2 * kFrameInset : 0;
  // Bounded so that a long list asks for no more than a widget may be.
  const qreal h = std::min<qreal>(body_->naturalHeight() + frame, QWIDGETSIZE_MAX / 2);
  return QSize(320, int(std::ceil(h)));
}

QSize KavroDataTableBase::minimumSizeHint() const {
  if (!spec_.scrollable) return QSize(0, sizeHint().height());
  // Scrolling inside: the header and a row at least.
  const qreal header = usesPhoneRows() ? 0 : kHeaderHeight + kHairline;
  return QSize(0, int(std::min<qreal>(sizeHint().height(), header + kRowHeight)));
}

void KavroDataTableBase::paintEvent(QPaintEvent*) {
  if (!spec_.framed) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintCardBox(painter, rect(), KavroColors::of(this));
}

void KavroDataTableBase::resizeEvent(QResizeEvent*) {
  // Another width lays the rows out anew.
  body_->rows()->keepHeights(false);
  relayout(false);
  placeInner();
}

void KavroDataTableBase::placeInner() {
  const int inset = spec_.framed ? kFrameInset : 0;
  const QRect inner = rect().adjusted(inset, inset, -inset, -inset);
  inner_->setGeometry(inner);
  if (spec_.framed) {
    // Clipped to the frame's inner corners.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, inner.width(), inner.height()), kFrameRadius - kFrameInset,
                         kFrameRadius - kFrameInset);
    inner_->setMask(QRegion(shape.toFillPolygon().toPolygon()));
  } else {
    inner_->clearMask();
  }
}

void KavroDataTableBase::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::LocaleChange) {
    body_->rows()->keepHeights(false);
    body_->reload(false);
  }
  QWidget::changeEvent(event);
}

}  // namespace kavro
