/*
 * Shows floor tables as a scrolling list with one card for each urgency that has rows. setInputs
 * stores the data and callbacks and rebuilds the whole column: groupFloorRows splits the rows, the
 * group helpers give each header its title and glyph, and row turns one table into a list row with
 * details, an amount and at most one quick action. Taps go back to the owner through the callbacks
 * in the inputs.
 */
#include "feature_order/floor_list_view.h"
#include "feature_order/floor_words.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/format.h"
#include "design_system/list_row.h"
#include "design_system/tokens/kavro_type.h"
#include "toolkit/text_painter.h"

namespace kavro::floor {

namespace {

constexpr int kGroupGap = 24;
constexpr int kHeaderGap = 12;
constexpr int kBottomPadding = 24;

// The group's count at the header's end: a left-to-right number.
class GroupCount : public QWidget {
 public:
  explicit GroupCount(int count, QWidget* parent = nullptr)
      : QWidget(parent), text_(KavroFormat::ltr(QString::number(count))) {
    setObjectName(QStringLiteral("floor.group_count"));
    setAccessibleName(QString::number(count));
  }
  QString text() const { return text_; }
  QSize sizeHint() const override {
    // The huge width keeps the number on one line while it is measured, and rounding up keeps its
    // last pixel: 17.2 becomes 18.
    const QSizeF s = TextPainter::measure(text_, KavroType::numMd(), 1e6).size;
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(KavroColors::of(this).textSecondary);
    TextOptions o;
    o.alignment = Qt::AlignTrailing | Qt::AlignVCenter;
    o.direction = Qt::LeftToRight;
    TextPainter::paint(p, rect(), text_, KavroType::numMd(), o);
  }

 private:
  QString text_;
};

}  // namespace

// Nothing is sorted here. Groups come in the order in which their urgency first appears and rows
// keep their order within a group: seated, free, seated gives a seated group of two, then a free
// group of one. The caller's row order therefore decides the order of the cards.
QList<FloorListGroup> groupFloorRows(const QList<FloorRow>& rows) {
  QList<FloorListGroup> groups;
  for (const FloorRow& row : rows) {
    auto it = std::find_if(groups.begin(), groups.end(), [&](const FloorListGroup& g) { return g.urgency == row.urgency; });
    if (it == groups.end()) {
      groups.append({row.urgency, {}});
      // Appending can move the list's storage, so the iterator is taken afresh from the end.
      it = groups.end() - 1;
    }
    it->rows.append(row);
  }
  return groups;
}

QString groupTitle(FloorUrgency urgency, const FloorListWords& words) {
  switch (urgency) {
    case FloorUrgency::needsClearing: return words.needsClearing;
    case FloorUrgency::foodReady: return words.ready;
    case FloorUrgency::seated: return words.seated;
    case FloorUrgency::reserved: return words.reserved;
    case FloorUrgency::free: return words.free;
  }
  // The switch has no default, which lets a compiler point out an urgency added later without a
  // title.
  return {};
}

KavroGlyph groupGlyph(FloorUrgency urgency) {
  switch (urgency) {
    case FloorUrgency::needsClearing: return KavroGlyph::sparkle;
    case FloorUrgency::foodReady: return KavroGlyph::checkCircle;
    case FloorUrgency::seated: return KavroGlyph::users;
    case FloorUrgency::reserved: return KavroGlyph::calendar;
    case FloorUrgency::free: return KavroGlyph::hollow;
  }
  return KavroGlyph::hollow;
}

KavroTone groupTone(FloorUrgency urgency) {
  switch (urgency) {
    case FloorUrgency::needsClearing: return KavroTone::danger;
    case FloorUrgency::foodReady: return KavroTone::success;
    case FloorUrgency::seated: return KavroTone::accent;
    case FloorUrgency::reserved: return KavroTone::warning;
    case FloorUrgency::free: return KavroTone::neutral;
  }
  return KavroTone::neutral;
}

QString floorRowDetails(const FloorRow& row, WallTime now, const QString& locale, const FloorListWords& words) {
  QStringList parts;
  if (const std::optional<Duration> seated = row.seatedFor(now))
    parts << KavroFormat::elapsed(std::chrono::duration_cast<std::chrono::milliseconds>(*seated), locale);
  const FloorTableModel model = row.model();
  // An occupied table shows its guests and an unoccupied one its seats. An occupied table whose
  // covers are unknown shows neither.
  const bool occupied = isOccupied(row.urgency);
  const std::optional<qint32> covers = model.covers();
  if (covers && occupied)
    parts << words.guestsText(*covers);
  else if (!occupied)
    parts << QString::number(row.table.seats()) + QLatin1Char(' ') + words.seats;
  if (const std::optional<QString> server = model.server()) parts << *server;
  if (const std::optional<QString> party = model.partyName()) parts << *party;
  if (row.urgency == FloorUrgency::reserved && row.table.bookingName()) parts << *row.table.bookingName();
  return parts.join(QStringLiteral(" · "));
}

// The single button a row may carry. Charging needs both the permission and a ticket, so a table
// with food ready but no ticket gets no button.
std::optional<FloorAction> quickActionOf(const FloorRow& row, bool canCharge) {
  switch (row.urgency) {
    case FloorUrgency::needsClearing: return FloorAction::cleared;
    case FloorUrgency::foodReady:
      if (canCharge && row.ticket) return FloorAction::charge;
      return std::nullopt;
    case FloorUrgency::reserved: return FloorAction::seatBooking;
    case FloorUrgency::seated:
    case FloorUrgency::free: return std::nullopt;
  }
  return std::nullopt;
}

// The host must not have a layout yet, as this one becomes its layout. The scroll area is the
// host's child, and the caller still has to give it a content widget.
QScrollArea* fillWithVerticalScroll(QWidget* host) {
  auto* outer = new QVBoxLayout(host);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(host);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // A touch surface, as the cart and the menu: no desktop scroll bar beside the rows.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll);
  return scroll;
}

FloorListView::FloorListView(QWidget* parent) : QWidget(parent) {
  scroll_ = fillWithVerticalScroll(this);
  content_ = new QWidget;
  column_ = new QVBoxLayout(content_);
  column_->setContentsMargins(0, 0, 0, kBottomPadding);
  column_->setSpacing(0);
  // The content already has its layout when it is handed over, and from here on the scroll area
  // owns it.
  scroll_->setWidget(content_);
}

void FloorListView::setInputs(FloorListInputs inputs) {
  inputs_ = std::move(inputs);
  rebuild();
}

QWidget* FloorListView::row(const FloorRow& r, FloorUrgency urgency) {
  KavroListRowData data;
  data.variant = KavroListRowVariant::bill;
  data.title = r.table.label();
  const QString details = floorRowDetails(r, inputs_.now, inputs_.locale, inputs_.words);
  if (!details.isEmpty()) data.subtitle = details;
  data.amount = tableAmountOf(r.ticket);
  data.currency = inputs_.currency;
  data.tone = groupTone(urgency);
  // Only seated rows set a stripe, in the info colour, besides the tone of their group.
  if (urgency == FloorUrgency::seated) data.stripe = KavroColors::of(this).info;
  // The table is copied for the callbacks, so a row holds nothing that points into inputs_, which
  // the next setInputs replaces.
  const FloorTableStateView table = r.table;
  if (const std::optional<FloorAction> action = quickActionOf(r, inputs_.canCharge)) {
    // The last branch stands for seatBooking, the only other action quickActionOf returns. A new
    // quick action needs its own label here.
    data.actionLabel = *action == FloorAction::cleared  ? inputs_.words.cleared
                       : *action == FloorAction::charge ? inputs_.words.charge
                                                        : inputs_.words.seatBooking;
    data.onAction = [on = inputs_.onAction, a = *action, table] {
      if (on) on(a, table);
    };
  }
  data.onTap = [on = inputs_.onTap, table] {
    if (on) on(table);
  };
  // The source of a running move is marked like the selected table, so two rows can be marked at
  // once.
  data.selected = (inputs_.selectedId && *inputs_.selectedId == table.id()) ||
                  (inputs_.moveSourceId && *inputs_.moveSourceId == table.id());
  auto* widget = new KavroListRow(std::move(data));
  widget->setObjectName(QStringLiteral("floor.row.") + table.id());
  widget->setAccessibleName(table.label() + QStringLiteral(" · ") + groupTitle(urgency, inputs_.words));
  return widget;
}

void FloorListView::rebuild() {
  // Every row is made anew below, so the scroll position is kept here and set again at the end.
  // Without this each refresh would throw the list back.
  const int scrolled = scroll_->verticalScrollBar()->value();
  // Spacings and stretches are items without a widget. Deleting their null pointer does nothing,
  // so one loop clears all kinds of items.
  while (QLayoutItem* item = column_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const QList<FloorListGroup> groups = groupFloorRows(inputs_.rows);
  for (qsizetype g = 0; g < groups.size(); ++g) {
    const FloorListGroup& group = groups[g];
    if (g > 0) column_->addSpacing(kGroupGap);
    auto* header = new KavroSectionHeader(groupTitle(group.urgency, inputs_.words));
    header->setGlyph(groupGlyph(group.urgency));
    header->setTrailing(new GroupCount(int(group.rows.size())));
    header->setObjectName(QStringLiteral("floor.group.") + QString::number(int(group.urgency)));
    column_->addWidget(header);
    column_->addSpacing(kHeaderGap);
    auto* card = new KavroCard;
    card->setFlush(true);
    for (qsizetype i = 0; i < group.rows.size(); ++i) {
      // Lines go only between rows: three rows get two.
      if (i > 0) card->addChild(new KavroHairline);
      card->addChild(row(group.rows[i], group.urgency));
    }
    column_->addWidget(card);
  }
  // The stretch takes the spare height, so a short list stays at the top instead of spreading out.
  column_->addStretch(1);
  scroll_->verticalScrollBar()->setValue(scrolled);
}

}  // namespace kavro::floor
