/*
 * Builds, lays out and paints what is stacked inside the data table: the caption header, data
 * rows, loading placeholders, the error or empty state and the load-more footer. In the grid these
 * take their horizontal slots from one helper, so captions, cells and placeholders line up; boxes
 * are worked out left to right and mirrored when placed or painted. A data row's entry holds a
 * grid row or a phone list row, with an animated panel for its detail beneath. Binding reads the
 * spec afresh and has to be repeated when the row, its data or the columns in use change. Toggling
 * goes back through the table, and a resizing detail panel makes the list lay out again.
 */
#include "design_system/data_table_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "design_system/button.h"
#include "design_system/control_row.h"
#include "design_system/format.h"
#include "design_system/glyphs.h"
#include "design_system/list_row.h"
#include "design_system/money.h"
#include "design_system/skeleton.h"
#include "design_system/spinner.h"
#include "design_system/states.h"
#include "design_system/status.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/tokens/motion.h"
#include "design_system/touch.h"
#include "toolkit/animated_height.h"
#include "toolkit/direction.h"
#include "toolkit/text_painter.h"

namespace kavro::table_detail {
namespace {

constexpr qreal kChevronGlyph = 18;
// Larger than the 20 slot it is centred on, so the tap target reaches 12 past the slot on both
// sides: just the gap before it, and 12 of the 20 inset after it.
constexpr qreal kChevronBox = 44;
constexpr qreal kStripeWidth = 4;
constexpr qreal kPillHeight = 26;
constexpr int kPhoneTrailingGap = 8;
// The nested panel's insets: start, top, end, bottom (the top under its 1-unit border).
constexpr int kPanelStart = 20;
constexpr int kPanelTop = 12;
constexpr int kPanelEnd = 20;
constexpr int kPanelBottom = 16;
// Placeholder blocks.
constexpr qreal kBlockRadius = 6;
constexpr qreal kGridBlock = 13;
constexpr qreal kPhoneLine = 14;
constexpr qreal kPhoneSubline = 11;
constexpr qreal kPhoneLineGap = 8;
constexpr qreal kPhoneFigure = 72;
constexpr qreal kPhoneFigureGap = 16;
// The share of its slot that an end-aligned grid block takes, whatever the row; on a phone, the
// subline's share of the line above it.
constexpr qreal kEndAlignedBlock = 0.7;
constexpr qreal kSpinnerSize = 20;

// The pointers lead into the table's own spec, so the list is for use at once and not for keeping.
// A position in it is a slot, which differs from the spec's column index as soon as a column has
// been dropped.
QList<const Column*> inUse(const TableView* table) {
  QList<const Column*> out;
  for (int i : table->columnsInUse()) out.append(&table->spec().columns[i]);
  return out;
}

GridSlots slotsOf(const TableView* table, qreal width) {
  QList<qreal> contents;
  // The table keeps content widths by spec column while gridSlots wants them by slot. With columns
  // 0 and 2 in use, widths 120, 60, 90 become 120, 90. A missing width counts as 0, which
  // gridSlots takes as not measured.
  for (int i : table->columnsInUse()) contents.append(table->contentWidths().value(i, 0));
  return gridSlots(inUse(table), width, bool(table->spec().trailingOf), table->hasChevronSlot(), contents);
}

Qt::Alignment alignOf(const Column& c) {
  return (c.align == KavroColumnAlign::end ? Qt::AlignTrailing : Qt::AlignLeading) | Qt::AlignVCenter;
}

// A text wraps rather than being cut (a date before a time too), its row growing to hold it.
TextOptions cellOptions(const Column& c, Qt::LayoutDirection direction) {
  return {kCellLines, alignOf(c), direction};
}

QRectF centredIn(const GridSlots::Span& span, qreal height, QSizeF size) {
  // A size wider than the span spills equally on both sides: a 44 box in a 20 slot starts 12
  // before it.
  const qreal cx = span.x + span.width / 2;
  return QRectF(cx - size.width() / 2, (height - size.height()) / 2, size.width(), size.height());
}

// Takes a view made for the table: it belongs to `host` from now on.
QWidget* adopt(QWidget* view, QWidget* host) {
  if (!view) return nullptr;
  view->setParent(host);
  // Changing the parent hides a widget in Qt, so it has to be shown again.
  view->show();
  return view;
}

// Hides the view at once, so it is not seen beside its replacement, and leaves the deletion to the
// event loop. The pointer is cleared, so a second call does nothing.
void drop(QPointer<QWidget>& view) {
  if (!view) return;
  // Its own handler may be running (a trailing button that made the owner rebuild).
  view->hide();
  view->deleteLater();
  view = nullptr;
}

// The detail under an expanded row: canvas, a hairline border on top, inset.
class NestedPanel : public QWidget {
 public:
  explicit NestedPanel(QWidget* parent = nullptr) : QWidget(parent) {
    column_ = new QVBoxLayout(this);
    column_->setSpacing(0);
  }
  // Takes ownership of a freshly made view: the one before is dropped first, even if it is the
  // same one. Null leaves the panel empty, and RowEntry::bind then keeps it hidden.
  void setDetail(QWidget* detail) {
    drop(detail_);
    detail_ = detail;
    if (detail) column_->addWidget(adopt(detail, this));
  }
  QWidget* detail() const { return detail_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const KavroColors& c = KavroColors::of(this);
    p.fillRect(rect(), c.canvas);
    p.fillRect(QRectF(0, 0, width(), kHairline), c.hairline);
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::Polish) margins();
    QWidget::changeEvent(event);
  }
  void showEvent(QShowEvent* event) override {
    margins();
    QWidget::showEvent(event);
  }

 private:
  void margins() {
    // Layout margins are physical left and right, so start and end are swapped by hand. The top
    // comes to 1 + 12 = 13, which keeps the detail off the painted border.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    column_->setContentsMargins(rtl ? kPanelEnd : kPanelStart, int(kHairline) + kPanelTop,
                                rtl ? kPanelStart : kPanelEnd, kPanelBottom);
  }
  QVBoxLayout* column_;
  QPointer<QWidget> detail_;
};

}  // namespace

// ---- Chevron ------------------------------------------------------------------------------------

Chevron::Chevron(KavroGlyph glyph, QWidget* parent)
    : PaintedControl(parent), glyph_(glyph), turn_(0.0, MotionSpec::standard, curves::easeOut()) {
  turn_.controller().setMotionScope(this);
  connect(&turn_.controller(), &AnimationController::valueChanged, this, [this] { setRotation(turn() * 360); });
}

void Chevron::setExpanded(bool expanded, bool animate) {
  // Counted in full turns: 0.5 becomes 180 degrees, so a chevron pointing down points up when
  // expanded.
  const double target = expanded ? 0.5 : 0.0;
  if (animate) {
    turn_.animateTo(target);
  } else {
    turn_.jumpTo(target);
  }
  // Applies the current angle here too, so a jump does not depend on the controller reporting a
  // change.
  setRotation(turn() * 360);
}

QSize Chevron::sizeHint() const {
  return QSize(int(kChevronGlyph), int(kChevronGlyph));
}

void Chevron::paintContent(QPainter& painter) {
  // The glyph keeps its 18 size in the middle of the widget, which is up to 44 in a grid row and
  // 18 in a phone row.
  const QRectF area(width() / 2.0 - kChevronGlyph / 2, height() / 2.0 - kChevronGlyph / 2, kChevronGlyph,
                    kChevronGlyph);
  paintGlyphFor(this, painter, area, glyph_, KavroColors::of(this).textMuted, false);
}

// ---- HeaderRow ----------------------------------------------------------------------------------

HeaderRow::HeaderRow(const TableView* table, QWidget* parent) : QWidget(parent), table_(table) {}

// Needed after the columns in use or their labels change, since painting reads the captions stored
// here. Labels are kept by slot and reused; resizing discards those beyond the new column count.
void HeaderRow::refresh() {
  const QList<const Column*> columns = inUse(table_);
  captions_.resize(columns.size());
  for (int i = 0; i < columns.size(); ++i) {
    if (!captions_[i]) {
      captions_[i] = std::make_unique<ClippedLabel>(this);
      captions_[i]->setStyle(captionStyle());
    }
    captions_[i]->setText(columns[i]->label.toUpper());
  }
  update();
}

void HeaderRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const KavroColors& c = KavroColors::of(this);
  p.fillRect(rect(), c.surface);
  const QList<const Column*> columns = inUse(table_);
  const GridSlots slots = slotsOf(table_, width());
  p.setPen(c.textMuted);
  // Stops at the shorter list, so a paint that comes between a change of columns and the next
  // refresh reads no caption that is not there yet.
  for (int i = 0; i < columns.size() && i < int(captions_.size()); ++i) {
    const GridSlots::Span s = slots.columns[i];
    captions_[i]->setOptions({1, alignOf(*columns[i]), layoutDirection()});
    captions_[i]->paint(p, mirrorRect(this, QRectF(s.x, 0, s.width, kHeaderHeight)));
  }
  // Drawn below the 44 of the captions, so the header needs 45 in all to show it.
  p.fillRect(QRectF(0, kHeaderHeight, width(), kHairline), c.line);
}

void HeaderRow::mousePressEvent(QMouseEvent* event) {
  // A cut caption offers its full text on a long press, which needs the press kept.
  bool keep = false;
  for (const auto& caption : captions_) keep = keep || wantsPress(caption->hint(), event);
  // An ignored press travels on to the parent widget, as Qt does with mouse events nobody accepts.
  event->setAccepted(keep);
}

// ---- Entry --------------------------------------------------------------------------------------

Entry::Entry(EntryKind kind, int index, bool hairline, QWidget* parent)
    : QWidget(parent), kind_(kind), index_(index), hairline_(hairline) {}

void Entry::setIndex(int index, bool hairline) {
  index_ = index;
  // The index is not painted, so a row that merely moves needs no repaint unless it gains or loses
  // its hairline, as when it becomes the first.
  if (hairline != hairline_) {
    hairline_ = hairline;
    update();
  }
}

void Entry::paintEvent(QPaintEvent*) {
  if (!hairline_) return;
  QPainter(this).fillRect(QRectF(0, 0, width(), kHairline), KavroColors::of(this).hairline);
}

// ---- GridRow ------------------------------------------------------------------------------------

GridRow::GridRow(TableView* table, QWidget* parent) : PaintedControl(parent), table_(table) {}

GridSlots GridRow::slots() const {
  return slotsOf(table_, width());
}

// Rebuilds the cells and the trailing view from the spec but keeps the chevron when its glyph is
// unchanged, so that it can turn. The handlers set here capture `row`, so a row that moves to
// another index has to be bound again.
void GridRow::bind(int row, bool expandable, bool expanded, bool animate) {
  const Spec& s = table_->spec();
  row_ = row;
  expanded_ = expanded;
  selected_ = s.selectedOf ? s.selectedOf(row) : false;
  tone_ = s.toneOf ? s.toneOf(row) : std::nullopt;

  for (Cell& cell : cells_) drop(cell.view);
  cells_.clear();
  // Collects the row's accessible name from its statuses, amounts and non-empty texts; built cells
  // add nothing to it.
  QStringList spoken;
  // One cell is stored per column in use, in the same order, so a cell's position is also its
  // slot. The first source set wins: a column with both a builder and a status shows the built
  // view.
  for (int i : table_->columnsInUse()) {
    const Column& c = s.columns[i];
    Cell cell;
    if (c.builder) {
      cell.kind = Cell::Kind::view;
      cell.view = adopt(c.builder(this, row), this);
    } else if (c.statusOf) {
      cell.kind = Cell::Kind::status;
      cell.status = c.statusOf(row);
      cell.label = std::make_unique<ClippedLabel>(this);
      cell.label->setStyle(statusPillSpec().labelStyle);
      cell.label->setText(cell.status.label);
      spoken.append(cell.status.label);
    } else if (c.amountOf) {
      cell.kind = Cell::Kind::money;
      cell.amount = c.amountOf(row);
      spoken.append(KavroFormat::money(cell.amount, c.currency, KavroFormat::localeOf(this)));
    } else {
      const QString text = c.textOf ? c.textOf(row) : QString();
      cell.text = c.numeric ? tableFigure(text) : text;
      cell.label = std::make_unique<ClippedLabel>(this);
      cell.label->setStyle(cellStyle(c));
      cell.label->setText(cell.text);
      cell.label->setOptions(cellOptions(c, layoutDirection()));
      // Spoken as the column gave it, without the left-to-right isolation a figure is drawn with.
      if (!text.isEmpty()) spoken.append(text);
    }
    cells_.push_back(std::move(cell));
  }

  drop(trailing_);
  if (s.trailingOf) trailing_ = adopt(s.trailingOf(this, row), this);

  // The chevron: down on an expandable row (its own target when the row also has a tap), forward on
  // a tappable one.
  std::optional<KavroGlyph> glyph;
  if (expandable) {
    glyph = KavroGlyph::chevronDown;
  } else if (s.onRowTap && s.showChevron) {
    glyph = KavroGlyph::chevronForward;
  }
  // Replaced only when the glyph changes or goes. Deletion is deferred because this may be running
  // inside the chevron's own tap, through toggle and a new bind.
  if (chevron_ && (!glyph || chevron_->glyph() != *glyph)) {
    chevron_->deleteLater();
    chevron_->hide();
    chevron_ = nullptr;
  }
  if (glyph && !chevron_) {
    chevron_ = new Chevron(*glyph, this);
    chevron_->show();
    // A new chevron has no earlier angle to turn from, so it starts at its final one.
    animate = false;
  }
  if (chevron_) {
    chevron_->setExpanded(expandable && expanded, animate);
    // With a row tap as well, the chevron toggles and the rest of the row taps. Without one the
    // whole row toggles, so the chevron needs no handler of its own.
    if (expandable && s.onRowTap) {
      chevron_->setOnTap([table = table_, row] { table->toggle(row); });
    } else {
      chevron_->setOnTap(nullptr);
    }
  }

  std::function<void()> action;
  if (s.onRowTap) {
    action = [table = table_, row] {
      // Looked up when tapped, so the current handler runs, and copied first, so it outlives a
      // spec that the handler itself causes to be replaced.
      if (const auto tap = table->spec().onRowTap) tap(row);
    };
  } else if (expandable) {
    action = [table = table_, row] { table->toggle(row); };
  }
  if (action) {
    PaintedControl::setOnTap([action] {
      KavroHaptics::selection();
      action();
    });
    // The expanded state is passed on for expandable rows alone; otherwise it is left unset rather
    // than false, so the row is not marked as collapsed.
    markAccessibleButton(this, spoken.join(QStringLiteral(", ")), true, selected_,
                         expandable ? std::optional<bool>(expanded) : std::nullopt);
  } else {
    PaintedControl::setOnTap(nullptr);
    unmarkAccessibleButton(this);
    setAccessibleName(spoken.join(QStringLiteral(", ")));
  }
  pressable().setEnabled(bool(action));
  // The views are new while the row's size may be the same, in which case no resize event would
  // place them.
  place();
}

bool GridRow::takesTaps() const {
  return const_cast<GridRow*>(this)->pressable().isEnabled();
}

std::optional<QColor> GridRow::stripeColor() const {
  const KavroColors& c = KavroColors::of(this);
  // A tone wins over selection here, while the background looks at selection first: a selected row
  // with a tone has the selected fill and a stripe in the tone's colour.
  if (tone_) return toneForeground(*tone_, c);
  if (selected_) return c.ink;
  return std::nullopt;
}

std::optional<QColor> GridRow::background() const {
  const KavroColors& c = KavroColors::of(this);
  if (selected_) return c.inkSoft;
  if (expanded_) return c.surface;
  return std::nullopt;
}

QString GridRow::cellText(int slot) const {
  if (slot < 0 || slot >= int(cells_.size())) return {};
  return cells_[slot].kind == Cell::Kind::text ? cells_[slot].text : QString();
}

QWidget* GridRow::cellView(int slot) const {
  if (slot < 0 || slot >= int(cells_.size())) return nullptr;
  return cells_[slot].view;
}

// Measures at the width given rather than the current one, so it can be asked before the row is
// resized. Only text cells count; built views are capped to the row's height instead. A text 60
// tall needs 60 + 2 * 10 = 80, while one up to 44 stays within the usual 64.
int GridRow::neededHeight(int width) const {
  const GridSlots g = slotsOf(table_, width);
  qreal tallest = 0;
  for (int i = 0; i < int(cells_.size()) && i < g.columns.size(); ++i)
    if (cells_[i].kind == Cell::Kind::text && !cells_[i].text.isEmpty())
      tallest = std::max(tallest, cells_[i].label->measure(g.columns[i].width).size.height());
  return std::max(int(kRowHeight), int(std::ceil(tallest + 2 * kCellPadding)));
}

void GridRow::place() {
  const GridSlots g = slots();
  const QList<const Column*> columns = inUse(table_);
  const qreal h = height();
  for (int i = 0; i < int(cells_.size()) && i < g.columns.size(); ++i) {
    QWidget* view = cells_[i].view;
    if (!view) continue;
    const GridSlots::Span span = g.columns[i];
    const QSize hint = view->sizeHint();
    // A view whose policy lets it expand fills its slot; others keep their hint, cut to the slot.
    // An end-aligned view 80 wide in a slot of 120 starts 40 into it.
    const bool fill = view->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    const qreal w = fill ? span.width : std::min<qreal>(hint.width(), span.width);
    const qreal vh = std::min<qreal>(hint.height(), h);
    const qreal x = columns[i]->align == KavroColumnAlign::end ? span.x + span.width - w : span.x;
    placeMirrored(this, view, QRectF(x, (h - vh) / 2, w, vh));
  }
  if (trailing_ && g.trailing) placeMirrored(this, trailing_, centredIn(*g.trailing, h, trailing_->sizeHint()));
  if (chevron_ && g.chevron)
    placeMirrored(this, chevron_, centredIn(*g.chevron, h, QSizeF(kChevronBox, std::min(kChevronBox, h))));
  update();
}

void GridRow::paintContent(QPainter& painter) {
  const KavroColors& c = KavroColors::of(this);
  // The fill goes first and the stripe last, so the stripe lies over the fill. It is 4 wide and
  // stays inside the row's 20 inset, clear of the cells.
  if (const auto fill = background()) painter.fillRect(rect(), *fill);
  const GridSlots g = slots();
  const QList<const Column*> columns = inUse(table_);
  const Qt::LayoutDirection dir = layoutDirection();
  const qreal h = height();
  for (int i = 0; i < int(cells_.size()) && i < g.columns.size(); ++i) {
    Cell& cell = cells_[i];
    const Column& col = *columns[i];
    const GridSlots::Span span = g.columns[i];
    const QRectF box(span.x, 0, span.width, h);
    switch (cell.kind) {
      case Cell::Kind::view:
        break;
      case Cell::Kind::status: {
        // The pill takes its natural width, or the slot's if that is narrower; gridSlots widens a
        // fixed column to its pills when there is room.
        const qreal w = std::min(KavroStatusPill::naturalWidth(*cell.label), span.width);
        const qreal x = col.align == KavroColumnAlign::end ? span.x + span.width - w : span.x;
        KavroStatusPill::paint(painter, this, QRectF(x, (h - kPillHeight) / 2, w, kPillHeight), cell.status,
                               *cell.label);
        break;
      }
      case Cell::Kind::money: {
        // The same figure style and flags as contentWidths measures with. Change both together, or
        // the slot no longer fits the amount.
        const MoneyLook look{cell.amount, col.currency, false, false, &KavroType::numMd(), c.text};
        MoneyLayout(look, KavroFormat::localeOf(this))
            .paint(painter, mirrorRect(this, box), c.text,
                   col.align == KavroColumnAlign::end ? Qt::AlignTrailing : Qt::AlignLeading);
        break;
      }
      case Cell::Kind::text:
        painter.setPen(col.muted ? c.textSecondary : c.text);
        // Set again at each paint because the layout direction may have changed since the row was
        // bound.
        cell.label->setOptions(cellOptions(col, dir));
        cell.label->paint(painter, mirrorRect(this, box));
        break;
    }
  }
  if (const auto stripe = stripeColor()) painter.fillRect(mirrorRect(this, QRectF(0, 0, kStripeWidth, h)), *stripe);
}

void GridRow::resizeEvent(QResizeEvent*) {
  place();
}

void GridRow::mousePressEvent(QMouseEvent* event) {
  PaintedControl::mousePressEvent(event);
  // Comes after the base handler so that this accept has the last word: a press for a cut text is
  // kept even on a row that takes no taps.
  for (const Cell& cell : cells_)
    if (cell.label && wantsPress(cell.label->hint(), event)) event->accept();
}

void GridRow::mouseReleaseEvent(QMouseEvent* event) {
  PaintedControl::mouseReleaseEvent(event);
  for (const Cell& cell : cells_)
    if (cell.label && cell.label->hint()) event->accept();
}

// ---- RowEntry -----------------------------------------------------------------------------------

RowEntry::RowEntry(TableView* table, int index, QWidget* parent)
    : Entry(EntryKind::row, index, index > 0, parent),
      table_(table),
      panel_(new AnimatedHeight(this, MotionSpec::standard, curves::easeOut())) {
  panel_->installEventFilter(this);
  bind(index, false);
}

QWidget* RowEntry::rowView() const {
  // Binding creates one of the two and does not remove it, so an entry serves a single layout; a
  // change between grid and phone rows needs a new entry.
  return grid_ ? static_cast<QWidget*>(grid_) : static_cast<QWidget*>(phone_);
}

void RowEntry::bind(int index, bool animate) {
  setIndex(index, index > 0);
  const Spec& s = table_->spec();
  // Expansion is looked up by key rather than by index, so it follows a row that moves.
  key_ = table_->keyOf(index);
  const bool expanded = table_->isExpanded(key_);
  // Made for collapsed rows too, because a null detail is how a row says it has nothing to expand.
  QWidget* detail = s.detailOf ? s.detailOf(this, index) : nullptr;
  // A row still marked expanded stays expandable even when its detail is now null, so the user can
  // collapse it again.
  expandable_ = detail || (s.detailOf && expanded);

  if (table_->usesPhoneRows()) {
    const PhoneMapping m = phoneMapping(s.columns);
    KavroListRowData d;
    d.variant = KavroListRowVariant::bill;
    // A column given the title role outright is mapped without a check that it has a text, hence
    // the test here; the status below is guarded for the same reason.
    if (m.title >= 0 && s.columns[m.title].textOf) d.title = s.columns[m.title].textOf(index);
    d.subtitle = phoneSubtitle(s.columns, m, index);
    if (m.value >= 0) {
      const Column& v = s.columns[m.value];
      if (v.amountOf) {
        d.amount = v.amountOf(index);
        d.currency = v.currency;
      } else if (v.textOf) {
        // Treated as a figure whether or not the column is marked numeric.
        d.value = tableFigure(v.textOf(index));
      }
    }
    if (m.status >= 0 && s.columns[m.status].statusOf) d.status = s.columns[m.status].statusOf(index);
    d.tone = s.toneOf ? s.toneOf(index) : std::nullopt;
    d.selected = s.selectedOf ? s.selectedOf(index) : false;
    // The trailing content and, on an expandable row, the chevron as a mark (no target of its own).
    // The box is kept across binds so the mark turns rather than being replaced.
    QWidget* trailing = s.trailingOf ? s.trailingOf(this, index) : nullptr;
    if (trailing || expandable_) {
      if (!phoneTrailing_) {
        phoneTrailing_ = new QWidget;
        auto* line = new QHBoxLayout(phoneTrailing_);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(kPhoneTrailingGap);
      }
      auto* line = static_cast<QHBoxLayout*>(phoneTrailing_->layout());
      drop(phoneTrailingView_);
      if (trailing) {
        phoneTrailingView_ = trailing;
        // Inserted at the front because the chevron may already be in the line from an earlier
        // bind and has to stay last.
        line->insertWidget(0, adopt(trailing, phoneTrailing_));
      }
      if (expandable_ && !phoneChevron_) {
        phoneChevron_ = new Chevron(KavroGlyph::chevronDown, phoneTrailing_);
        phoneChevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
        phoneChevron_->setFixedSize(phoneChevron_->sizeHint());
        // Set to its angle at once, so the possibly animated call below has no distance to turn.
        phoneChevron_->setExpanded(expanded, false);
        line->addWidget(phoneChevron_);
      } else if (!expandable_ && phoneChevron_) {
        phoneChevron_->hide();
        phoneChevron_->deleteLater();
        phoneChevron_ = nullptr;
      }
      if (phoneChevron_) phoneChevron_->setExpanded(expanded, animate);
      d.trailing = phoneTrailing_;
    } else if (phoneTrailing_) {
      phoneTrailing_->hide();  // the row lets it go
      phoneTrailing_ = nullptr;
      phoneChevron_ = nullptr;
    }
    d.showChevron = bool(s.onRowTap) && s.showChevron;
    if (s.onRowTap) {
      d.onTap = [table = table_, index] {
        if (const auto tap = table->spec().onRowTap) tap(index);
      };
    } else if (expandable_) {
      d.onTap = [table = table_, index] { table->toggle(index); };
    }
    if (phone_) {
      phone_->setData(std::move(d));
    } else {
      phone_ = new KavroListRow(std::move(d), this);
      phone_->show();
    }
  } else {
    if (!grid_) {
      grid_ = new GridRow(table_, this);
      grid_->show();
    }
    grid_->bind(index, expandable_, expanded, animate);
  }

  // The cast holds because the panel's child is set nowhere but a few lines below, to a
  // NestedPanel.
  auto* nested = static_cast<NestedPanel*>(panel_->child());
  if (detail && !nested) {
    nested = new NestedPanel;
    nested->setDetail(detail);
    panel_->setChild(nested);
    // It opens from nothing.
    nested->hide();
    panel_->snap();
  } else if (nested) {
    nested->setDetail(detail);
  }
  if (nested) {
    // Visibility is what opens and closes the panel: its height then moves by animation, or is set
    // at once by the snap when `animate` is false. An expanded row without a detail stays closed.
    nested->setVisible(expanded && nested->detail());
    if (!animate) panel_->snap();
  }
  place();
}

// A row is as tall as its texts need at the entry's width (a long title takes a second line).
int RowEntry::rowHeight() const {
  // `held_` is a lower limit for a grid row: with 96 held and 80 needed the row is 96 tall. Before
  // the entry has a width its texts cannot be wrapped, so 64 stands in.
  if (grid_) return std::max(held_, width() > 0 ? grid_->neededHeight(width()) : int(kRowHeight));
  if (!phone_) return int(kRowHeight);
  return width() > 0 ? phone_->heightForWidth(width()) : phone_->sizeHint().height();
}

int RowEntry::entryHeight() const {
  // Uses the panel's height at this moment, part-way values included, so the rows below follow the
  // animation.
  return top() + rowHeight() + panel_->currentHeight();
}

void RowEntry::place() {
  const int row = rowHeight();
  if (QWidget* view = rowView()) view->setGeometry(0, top(), width(), row);
  // This may raise the very resize that eventFilter listens for. An unchanged size raises none,
  // which ends the round.
  panel_->setGeometry(0, top() + row, width(), panel_->currentHeight());
}

void RowEntry::resizeEvent(QResizeEvent*) {
  place();
}

bool RowEntry::eventFilter(QObject* watched, QEvent* event) {
  // The panel's height moves while it expands or collapses: the list makes room.
  if (watched == panel_ && event->type() == QEvent::Resize) {
    // Under any other parent the cast gives null and nothing is laid out; the event itself is
    // passed on either way.
    if (auto* rows = dynamic_cast<Rows*>(parentWidget())) rows->layoutEntries();
  }
  return Entry::eventFilter(watched, event);
}

// ---- SkeletonEntry ------------------------------------------------------------------------------

SkeletonEntry::SkeletonEntry(const TableView* table, int index, QWidget* parent)
    : Entry(EntryKind::skeleton, index, index > 0, parent), table_(table) {
  if (table->usesPhoneRows()) {
    // The order is that of blockBoxes, which resizeEvent pairs by position: main line, subline,
    // figure. The set is fixed here, so a change of layout or of columns in use needs new entries.
    blocks_ = {new SkeletonBlock(std::nullopt, kPhoneLine, kBlockRadius, this),
               new SkeletonBlock(std::nullopt, kPhoneSubline, kBlockRadius, this),
               new SkeletonBlock(std::nullopt, kPhoneLine, kBlockRadius, this)};
  } else {
    for (int i = 0; i < table->columnsInUse().size(); ++i)
      blocks_.append(new SkeletonBlock(std::nullopt, kGridBlock, kBlockRadius, this));
  }
}

QList<QRectF> SkeletonEntry::blockBoxes() const {
  const qreal w = skeletonWidthFactor(index());
  const qreal y0 = top();
  QList<QRectF> boxes;
  if (table_->usesPhoneRows()) {
    // At a width of 360 this is 360 - 40 - 16 - 72 = 232. Row 0 has the factor 0.45, so its main
    // line is 104.4 wide and its subline 0.7 of that, about 73. Very narrow entries stop at 0
    // rather than going negative.
    const qreal available = std::max<qreal>(0, width() - 2 * kRowInset - kPhoneFigureGap - kPhoneFigure);
    const qreal column = kPhoneLine + kPhoneLineGap + kPhoneSubline;
    const qreal top = y0 + (kRowHeight - column) / 2;
    boxes.append(QRectF(kRowInset, top, w * available, kPhoneLine));
    boxes.append(QRectF(kRowInset, top + kPhoneLine + kPhoneLineGap, kEndAlignedBlock * w * available, kPhoneSubline));
    boxes.append(QRectF(width() - kRowInset - kPhoneFigure, y0 + (kRowHeight - kPhoneLine) / 2, kPhoneFigure,
                        kPhoneLine));
    return boxes;
  }
  const GridSlots g = slotsOf(table_, width());
  const QList<const Column*> columns = inUse(table_);
  for (int i = 0; i < g.columns.size(); ++i) {
    const GridSlots::Span span = g.columns[i];
    const bool end = columns[i]->align == KavroColumnAlign::end;
    // The row's factor varies start-aligned blocks, while end-aligned ones keep 0.7 and their end
    // edge. In a slot of 100, row 1 gives 82 for the former, and 70 starting at 30 for the latter.
    const qreal bw = (end ? kEndAlignedBlock : w) * span.width;
    boxes.append(QRectF(end ? span.x + span.width - bw : span.x, y0 + (kRowHeight - kGridBlock) / 2, bw, kGridBlock));
  }
  return boxes;
}

void SkeletonEntry::resizeEvent(QResizeEvent*) {
  const QList<QRectF> boxes = blockBoxes();
  for (int i = 0; i < blocks_.size() && i < boxes.size(); ++i) placeMirrored(this, blocks_[i], boxes[i]);
}

// ---- StateEntry ---------------------------------------------------------------------------------

StateEntry::StateEntry(const TableView* table, EntryKind kind, QWidget* parent)
    : Entry(kind, 0, false, parent) {
  const Spec& s = table->spec();
  // Any kind other than error gets the empty state. The spec is read once, here, so a new message
  // or action needs a new entry.
  if (kind == EntryKind::error) {
    state_ = new ErrorState(s.error.message, s.error.onRetry, s.error.retryLabel, this);
  } else {
    const KavroEmptyContent& e = s.empty;
    state_ = new EmptyState({.icon = e.icon,
                             .title = e.title,
                             .message = e.message,
                             .animation = std::nullopt,
                             .actionLabel = e.actionLabel,
                             .onAction = e.onAction},
                            this);
  }
}

void StateEntry::resizeEvent(QResizeEvent*) {
  state_->setGeometry(rect());
}

// ---- FooterEntry --------------------------------------------------------------------------------

FooterEntry::FooterEntry(const TableView* table, int index, QWidget* parent)
    : Entry(EntryKind::footer, index, true, parent) {
  const Spec& s = table->spec();
  // Holds either the spinner or the button, chosen at construction, so a change of `loadingMore`
  // needs a new footer. Without a load handler the button is still shown, but disabled.
  if (s.loadingMore) {
    spinner_ = new KavroSpinner(kSpinnerSize, std::nullopt, this);
  } else {
    button_ = new KavroButton(s.loadMoreLabel, s.onLoadMore, KavroButtonVariant::ghost, KavroButtonSize::compact, this);
    button_->setButtonEnabled(bool(s.onLoadMore));
  }
}

void FooterEntry::resizeEvent(QResizeEvent*) {
  QWidget* content = spinner_ ? spinner_ : static_cast<QWidget*>(button_);
  const QSize hint = content->sizeHint();
  const int w = std::min(hint.width(), width());
  // Centred, so it needs no mirroring for right-to-left. A content 32 tall sits (56 - 32) / 2 = 12
  // below the entry's top.
  content->setGeometry((width() - w) / 2, top() + (int(kFooterHeight) - hint.height()) / 2, w, hint.height());
}

}  // namespace kavro::table_detail
