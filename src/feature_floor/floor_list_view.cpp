/*
 * Turns the floor's sorted rows into one flush card of table rows per urgency and keeps the
 * widgets between builds. setInputs stores the inputs and runs rebuild, which groups the rows, has
 * the outer KeyedChildren hold one box per group, then fills each box's header, count and rows.
 * rowData puts a row's words, amount, tone and handlers together from the stored inputs, and the
 * handlers carry taps back out through onTap and onAction. keepTableRows does the keyed upkeep of
 * the rows and leaves their filling to its caller.
 */
#include "feature_floor/floor_list_view.h"
#include "feature_floor/urgency_look.h"
#include "records/floor_words.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/format.h"
#include "design_system/list_row.h"
#include "design_system/tokens/kavro_type.h"
#include "toolkit/keyed_children.h"
#include "toolkit/text_painter.h"
#include "toolkit/bidi_text.h"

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
  void setCount(int count) {
    const QString text = KavroFormat::ltr(QString::number(count));
    // rebuild sets the count at every build, so an equal text ends here and costs neither a new
    // layout nor a repaint.
    if (text == text_) return;
    text_ = text;
    setAccessibleName(QString::number(count));
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    // Measured in a width of a million so the number stays on one line, then rounded up: a text
    // 17.2 wide asks for 18, where cutting to 17 could clip its last digit.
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

// Looks each row's group up by urgency, so equal urgencies need not stand side by side: seated,
// free, seated gives seated with two rows, then free with one. No group is ever empty, as one is
// made only for a row that goes into it at once.
QList<FloorListGroup> groupFloorRows(const QList<FloorRow>& rows) {
  QList<FloorListGroup> groups;
  for (const FloorRow& row : rows) {
    auto it = std::find_if(groups.begin(), groups.end(), [&](const FloorListGroup& g) { return g.urgency == row.urgency; });
    if (it == groups.end()) {
      groups.append({row.urgency, {}});
      // The append may move the list's storage, so the iterator from the search is no longer valid
      // and a new one is taken.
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
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new urgency has no title.
  return {};
}

QString floorRowDetails(const FloorRow& row, WallTime now, const QString& locale, const FloorListWords& words) {
  QStringList parts;
  if (const std::optional<Duration> seated = row.seatedFor(now))
    parts << KavroFormat::elapsed(std::chrono::duration_cast<std::chrono::milliseconds>(*seated), locale);
  // This model carries no time, which is enough for covers, server and party name. Whether the
  // table is occupied comes from the row's stored urgency instead, so the details agree with the
  // group the row stands in.
  const FloorTableModel model = row.model();
  const bool occupied = isOccupied(row.urgency);
  const std::optional<qint32> covers = model.covers();
  // An occupied table with unknown guests gets no number here: the seats are for tables that are
  // not occupied, and showing them would read as a party of that size.
  if (covers && occupied)
    parts << words.guests.counted(*covers);
  else if (!occupied)
    parts << words.seats.counted(row.table.seats());
  if (const std::optional<QString> server = model.server()) parts << *server;
  if (const std::optional<QString> party = model.partyName()) parts << *party;
  if (row.urgency == FloorUrgency::reserved && row.table.bookingName()) parts << *row.table.bookingName();
  return bidi::joinIsolated(parts, QStringLiteral(" · "));
}

// Charging needs both a teller and a ticket, so a foodReady row lacking either offers nothing.
// rowData picks the button's words from this result and must know every action returned here.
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

// Installs a layout on the host, which must not have one yet: Qt refuses a second. The caller
// gives the returned area its content with setWidget.
QScrollArea* fillWithVerticalScroll(QWidget* host) {
  auto* outer = new QVBoxLayout(host);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(host);
  scroll->setFrameShape(QFrame::NoFrame);
  // The content takes the viewport's width, so rows stretch and shrink with the page instead of
  // keeping their own size.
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
  groups_ = new KeyedChildren(kGroupGap);
  column_->addWidget(groups_);
  // Takes up the height left over when the groups are shorter than the viewport, so they stay at
  // the top.
  column_->addStretch(1);
  scroll_->setWidget(content_);
}

void FloorListView::setInputs(FloorListInputs inputs) {
  inputs_ = std::move(inputs);
  rebuild();
}

KavroListRowData FloorListView::rowData(const FloorRow& r, FloorUrgency urgency) {
  KavroListRowData data;
  data.variant = KavroListRowVariant::bill;
  data.title = r.table.label();
  const QString details = floorRowDetails(r, inputs_.now, inputs_.locale, inputs_.words);
  if (!details.isEmpty()) data.subtitle = details;
  data.amount = tableAmountOf(r.ticket);
  data.currency = inputs_.currency;
  data.tone = urgencyTone(urgency);
  data.stripe = urgencyStripe(urgency, KavroColors::of(this));
  // The handlers outlive the build that made them, while the row refers to a list local to
  // rebuild; they therefore keep a copy of the table.
  const FloorTableStateView table = r.table;
  if (const std::optional<FloorAction> action = quickActionOf(r, inputs_.canCharge)) {
    // The last branch stands for seatBooking, the one other action quickActionOf returns. A
    // further action added there would get these words until it has a branch of its own.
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
  // While a move is on, the table it starts from is marked like the selected one, so two rows can
  // be marked at once.
  data.selected = (inputs_.selectedId && *inputs_.selectedId == table.id()) ||
                  (inputs_.moveSourceId && *inputs_.moveSourceId == table.id());
  return data;
}

// Groups and rows are kept by urgency and table and updated in place: a floor or bill tick makes no new
// widgets unless a group or a table joined.
void FloorListView::rebuild() {
  const QList<FloorListGroup> groups = groupFloorRows(inputs_.rows);
  QList<KeyedChild> groupKeys;
  for (const FloorListGroup& group : groups)
    groupKeys << KeyedChild{QStringLiteral("floor.groupbox.") + QString::number(int(group.urgency)), [] {
                              auto* box = new QWidget;
                              auto* column = new QVBoxLayout(box);
                              column->setContentsMargins(0, 0, 0, 0);
                              column->setSpacing(0);
                              auto* header = new KavroSectionHeader(QString());
                              // A placeholder: the build that makes the box sets the real count
                              // further down, through the same path as later updates.
                              header->setTrailing(new GroupCount(0));
                              // The header must stay the column's first item, since rebuild takes
                              // it from place 0 with an unchecked cast.
                              column->addWidget(header);
                              column->addSpacing(kHeaderGap);
                              auto* card = new KavroCard;
                              card->setFlush(true);
                              auto* rows = new KeyedChildren(0);
                              rows->setObjectName(QStringLiteral("floor.group_rows"));
                              card->addChild(rows);
                              column->addWidget(card);
                              return box;
                            }};
  groups_->setChildren(groupKeys);
  for (qsizetype g = 0; g < groups.size(); ++g) {
    const FloorListGroup& group = groups[g];
    QWidget* box = groups_->childFor(groupKeys[g].key);
    // The box's own pieces, by place (these classes have no meta object of their own to find them by).
    auto* header = static_cast<KavroSectionHeader*>(box->layout()->itemAt(0)->widget());
    header->setLabel(groupTitle(group.urgency, inputs_.words));
    header->setGlyph(urgencyGlyph(group.urgency));
    header->setObjectName(QStringLiteral("floor.group.") + QString::number(int(group.urgency)));
    // The cast is unchecked and rests on the object name, which within a header belongs to the
    // GroupCount alone.
    static_cast<GroupCount*>(header->findChild<QWidget*>(QStringLiteral("floor.group_count")))
        ->setCount(int(group.rows.size()));
    auto* rows = static_cast<KeyedChildren*>(box->findChild<QWidget*>(QStringLiteral("floor.group_rows")));
    QList<TableId> ids;
    for (const FloorRow& r : group.rows) ids << r.table.id();
    // The filling function refers to this group by reference, which holds because keepTableRows
    // calls it before returning and does not store it.
    keepTableRows(rows, QStringLiteral("floor.rowslot."), ids, [&](qsizetype i, KavroListRow* row) {
      const FloorRow& r = group.rows[i];
      row->setObjectName(QStringLiteral("floor.row.") + r.table.id().wire());
      row->setAccessibleName(r.table.label() + QStringLiteral(" · ") + groupTitle(group.urgency, inputs_.words));
      row->setData(rowData(r, group.urgency));
    });
  }
}

// Works in two passes: first the keys are set, so every table has its slot, then each slot is
// looked up by key and handed to the caller. The ids must differ, since a repeated id gives two
// equal keys that the lookup cannot tell apart.
void keepTableRows(KeyedChildren* rows, const QString& keyPrefix, const QList<TableId>& tableIds,
                   const std::function<void(qsizetype index, KavroListRow* row)>& fill) {
  QList<KeyedChild> keyed;
  for (const TableId& id : tableIds)
    keyed << KeyedChild{keyPrefix + id.wire(), [] {
                          auto* slot = new QWidget;
                          auto* column = new QVBoxLayout(slot);
                          column->setContentsMargins(0, 0, 0, 0);
                          column->setSpacing(0);
                          // The hairline goes in at place 0 and the row at place 1; the pass below
                          // reads them back by these places.
                          column->addWidget(new KavroHairline);
                          column->addWidget(new KavroListRow(KavroListRowData{}));
                          return slot;
                        }};
  rows->setChildren(keyed);
  for (qsizetype i = 0; i < tableIds.size(); ++i) {
    // The slot's hairline and row, by place (the classes have no meta object of their own to find them by).
    QWidget* slot = rows->childFor(keyed[i].key);
    // Set for every slot at every build because a kept slot can change places. When the order goes
    // from A, B to B, A, the line over B must go and the one over A must come back.
    slot->layout()->itemAt(0)->widget()->setVisible(i > 0);
    fill(i, static_cast<KavroListRow*>(slot->layout()->itemAt(1)->widget()));
  }
}

}  // namespace kavro::floor
