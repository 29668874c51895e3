/*
 * Turns one table's inputs into the inspector's widgets, and a list of rows into the worklist
 * beside it. For the inspector, setInputs() reduces the inputs to a Look snapshot and compares it
 * with the last one: an equal snapshot only moves the clock on, a different one has rebuild() make
 * header, bill, actions and history row afresh. The free functions decide words, facts and buttons
 * without touching widgets, so the snapshot and the builders get the same answers from the same
 * inputs. Taps go out through the callbacks in the inputs. Both panels need a translator in their
 * inputs, since building calls it without a check.
 */
#include "feature_floor/table_inspector.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/format.h"
#include "design_system/list_row.h"
#include "design_system/states.h"
#include "design_system/status.h"
#include "design_system/stepper.h"
#include "design_system/tokens/kavro_type.h"
#include "feature_floor/urgency_look.h"
#include "records/floor_rules.h"
#include "records/floor_words.h"
#include "toolkit/empty_layout.h"
#include "toolkit/keyed_children.h"
#include "toolkit/painted_control.h"
#include "feature_floor/floor_list_view.h"
#include "toolkit/flow_layout.h"
#include "toolkit/text_painter.h"
#include "toolkit/bidi_text.h"

namespace kavro::floor {

namespace {

constexpr int kMargin = 20;
constexpr int kBlockGap = 16;
constexpr int kItemGap = 8;
const QString kDot = QStringLiteral(" · ");

std::chrono::milliseconds millis(Duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d);
}

// A clock glyph and the elapsed text, both in the wait's tone.
class Clock : public QWidget {
 public:
  // Draws a 14-pixel glyph, a 4-pixel gap and then the text. The 18 in paintEvent() is that same
  // 14 + 4, so the sizes there and in sizeHint() have to change together.
  Clock(QString text, KavroTone tone, QWidget* parent = nullptr)
      : QWidget(parent), text_(std::move(text)), tone_(tone) {
    setObjectName(QStringLiteral("floor.inspector.clock"));
    setAccessibleName(text_);
  }
  // Called on each tick by FloorTableDetail::setInputs() when nothing else changed, so an
  // unchanged text and tone return before any repaint.
  void set(const QString& text, KavroTone tone) {
    if (text == text_ && tone == tone_) return;
    // Compares character counts, so it is true for a shorter text as well. Going from "9" to "10"
    // asks the layout for a new size, while "10" to "11" only repaints in the space already given.
    const bool wider = text.size() != text_.size();
    text_ = text;
    tone_ = tone;
    setAccessibleName(text_);
    if (wider) updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    // The huge width limit keeps the text on one line. A text measuring 30.2 by 17 gives a hint of
    // 14 + 4 + 31 = 49 wide, and 26 high because of the floor on the height.
    const QSizeF s = TextPainter::measure(text_, KavroType::num(), 1e6).size;
    return QSize(14 + 4 + int(std::ceil(s.width())), std::max(26, int(std::ceil(s.height()))));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const KavroColors& c = KavroColors::of(this);
    // The neutral tone takes the secondary text colour instead of going through toneForeground(),
    // so a wait without urgency reads as ordinary text.
    const QColor color = tone_ == KavroTone::neutral ? c.textSecondary : toneForeground(tone_, c);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal glyphX = rtl ? width() - 14 : 0;
    paintGlyphFor(this, p, QRectF(glyphX, (height() - 14) / 2.0, 14, 14), KavroGlyph::clock, color, false);
    p.setPen(color);
    TextOptions o;
    o.alignment = Qt::AlignLeading | Qt::AlignVCenter;
    // Right to left, the glyph sits at the right edge and the text gets everything up to 18 pixels
    // before it; left to right is the mirror image. QPainter does not mirror by itself, so both
    // boxes are worked out by hand.
    const QRectF textBox = rtl ? QRectF(0, 0, width() - 18, height()) : QRectF(18, 0, width() - 18, height());
    TextPainter::paint(p, textBox, text_, KavroType::num(), o);
  }

 private:
  QString text_;
  KavroTone tone_;
};

// Two buttons on one line, half the width each and 8 apart, from kPairLineWidth on; stacked below it.
class Pair : public QWidget {
 public:
  // Takes the two buttons over as children, so they are deleted with the pair. No layout manages
  // them: resizeEvent() places them, and heightForWidth() must agree with it about when they
  // stack.
  Pair(QWidget* first, QWidget* second, QWidget* parent = nullptr)
      : QWidget(parent), first_(first), second_(second) {
    first_->setParent(this);
    second_->setParent(this);
    // The height depends on the width because narrow pairs stack. Without the height-for-width
    // flag the parent layout would not ask again, and a stacked second button could fall outside
    // the space given.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  bool sharesLine() const { return width() >= kPairLineWidth; }
  bool hasHeightForWidth() const override { return true; }
  // With two buttons 44 high, a width of 356 gives 44, and 355 gives 44 + 8 + 44 = 96.
  int heightForWidth(int w) const override {
    const int h1 = first_->sizeHint().height();
    const int h2 = second_->sizeHint().height();
    return w >= kPairLineWidth ? std::max(h1, h2) : h1 + kItemGap + h2;
  }
  QSize sizeHint() const override { return {kPairLineWidth, heightForWidth(kPairLineWidth)}; }
  // A minimum width of 0 lets the pair shrink below kPairLineWidth, which is what makes stacking
  // reachable; the height is then the stacked one.
  QSize minimumSizeHint() const override { return {0, heightForWidth(0)}; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (sharesLine()) {
      // Integer division drops an odd pixel, and placing the second box from the right edge leaves
      // that pixel in the gap. At 356 wide each half is 174 with a gap of 8; at 357 the halves
      // stay 174 and the gap is 9.
      const int half = (width() - kItemGap) / 2;
      const QRect start(0, 0, half, height());
      const QRect end(width() - half, 0, half, height());
      // The first button belongs at the reading start, so the two boxes swap right to left.
      // Stacked buttons span the full width and need no swap.
      const bool rtl = layoutDirection() == Qt::RightToLeft;
      first_->setGeometry(rtl ? end : start);
      second_->setGeometry(rtl ? start : end);
    } else {
      const int h1 = first_->sizeHint().height();
      first_->setGeometry(0, 0, width(), h1);
      second_->setGeometry(0, h1 + kItemGap, width(), second_->sizeHint().height());
    }
  }

 private:
  QWidget* first_;
  QWidget* second_;
};

// The bill by rounds in a card tappable as a whole: a button that opens the bill, named by that and by the
// bill's total, so keys and a screen reader reach it as a finger does.
class BillPreview : public PaintedControl {
 public:
  // Everything is read from the ticket once, here. There is no way to update the card: a changed
  // ticket changes the Look, and FloorTableDetail::rebuild() makes a new one.
  BillPreview(const TicketView& ticket, const QString& currency, const QString& locale, const FloorTr& tr,
              const std::function<QString(const QString&)>& formatTime, std::function<void()> onOpen,
              QWidget* parent = nullptr)
      : PaintedControl(parent) {
    setObjectName(QStringLiteral("floor.inspector.bill"));
    setCursor(Qt::PointingHandCursor);
    if (onOpen) setOnTap(std::move(onOpen));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, 12, kMargin, 4);
    column->setSpacing(0);
    const QList<BillRound> rounds = groupBillByRound(ticket.lines());
    // A ticket without rounds still gets the card, with a pending line in place of the round lines
    // and the total below it.
    if (rounds.isEmpty()) {
      auto* pending = new KavroRoleText(tr(QStringLiteral("tables.bill_pending")), KavroType::bodySm(),
                                        &KavroColors::textMuted, 2, this);
      pending->setObjectName(QStringLiteral("floor.inspector.bill_pending"));
      column->addWidget(pending);
    }
    for (const BillRound& round : rounds) {
      QString label = tr(QStringLiteral("tables.round")) + QLatin1Char(' ') + QString::number(round.number);
      if (!round.firedAt.isEmpty() && formatTime) label += kDot + KavroFormat::ltr(formatTime(round.firedAt));
      // Sums only the lines that were not voided, in minor units. Lines of 500 and 300 plus a
      // voided 200 show 800, and a round whose lines are all voided shows 0.
      qint64 amount = 0;
      for (const TicketLineView& line : round.lines)
        if (!line.voided()) amount += line.totalMinor();
      auto* line =
          new KavroSummaryLine({.label = label, .amount = amount, .currency = currency, .muted = true}, this);
      line->setObjectName(QStringLiteral("floor.inspector.round.") + QString::number(round.number));
      column->addWidget(line);
    }
    column->addSpacing(4);
    column->addWidget(new KavroHairline(true, this));
    // Until the ticket has a bill its sum is labelled a subtotal. The same key and the same
    // ticketAmountMinor() feed the visible line and the accessible name, so a screen reader hears
    // the figure that is drawn.
    const QString totalKey = ticket.bill() ? QStringLiteral("order.total") : QStringLiteral("order.subtotal");
    auto* total = new KavroSummaryLine(
        {.label = tr(totalKey), .amount = ticketAmountMinor(ticket), .currency = currency, .emphasis = true},
        this);
    total->setObjectName(QStringLiteral("floor.inspector.total"));
    column->addWidget(total);
    setAccessibleName(tr(QStringLiteral("floor.open_bill")) + QStringLiteral(", ") + tr(totalKey) + QLatin1Char(' ') +
                      KavroFormat::money(ticketAmountMinor(ticket), currency, locale));
  }

 protected:
  void paintContent(QPainter& p) override { paintBorderedSurface(p, this, 16); }
};

QString seatsText(const FloorTableDetailInputs& in) {
  return PluralText::read(in.locale, in.tr, QStringLiteral("tables.seats")).counted(in.table.seats());
}

// Returns the first text that has something besides whitespace, trimmed, or nothing when all are
// missing or blank. Callers list their sources in order of preference.
std::optional<QString> firstNonBlank(std::initializer_list<std::optional<QString>> texts) {
  for (const std::optional<QString>& t : texts)
    if (t && !t->trimmed().isEmpty()) return t->trimmed();
  return std::nullopt;
}

}  // namespace

KavroStatus floorStatusOf(TableGlyphState state, const FloorTr& tr) {
  // A table set apart and a seated table's bill have their own word or glyph; the rest read as their urgency.
  if (state == TableGlyphState::held)
    return {tr(QStringLiteral("tables.held_res")), KavroTone::warning, KavroGlyph::lock};
  const FloorUrgency urgency = urgencyOfGlyphState(state);
  const UrgencyLook& look = urgencyLook(urgency);
  return {tr(QLatin1String(look.wordKey)), look.tone,
          state == TableGlyphState::bill ? KavroGlyph::receipt : look.glyph};
}

QString inspectorFacts(const FloorTableDetailInputs& in) {
  // The parts go in a fixed order: guests or seats, server, name, time, reference. A part without
  // a value is left out along with its separator, so an occupied table with 3 guests and only a
  // server known reads as guests, dot, server.
  const FloorTableModel model(in.table, in.ticket, in.now);
  const bool occupied = model.occupied();
  QStringList parts;
  // The table's own count comes first, then the ticket's if the table has none. A count below 1 is
  // treated as unknown and replaced by the pending covers, or dropped when there are none.
  std::optional<qint32> guests = in.table.covers();
  if (!guests && in.ticket) guests = in.ticket->covers();
  if (!guests || *guests < 1)
    guests = in.pendingCovers ? std::optional<qint32>(*in.pendingCovers) : std::nullopt;
  if (guests && occupied)
    parts << PluralText::read(in.locale, in.tr, QStringLiteral("tables.guests")).counted(*guests);
  if (!occupied) parts << seatsText(in);
  if (const std::optional<QString> server = model.server()) parts << *server;
  // A booking names the party at the table only once it has arrived; a walk-in seated before a later
  // booking is not that booking's guest. A free table's booking still to come is said to be that, with
  // its time: the name alone reads as the guest already there.
  const std::optional<QString> booked =
      !occupied || tableBookingSeated(in.table) ? in.table.bookingName() : std::nullopt;
  // A name on the ticket wins over the one on the table, and either wins over the booking's, so at
  // most one name is shown.
  const std::optional<QString> party =
      firstNonBlank({in.ticket ? in.ticket->guestName() : std::nullopt, in.table.partyName()});
  const std::optional<QString> bookedName = firstNonBlank({booked});
  // Can only be true on a free table: for an occupied one, a booking that has not been seated was
  // already dropped from booked above.
  const bool bookingAhead = !party && bookedName && !tableBookingSeated(in.table);
  if (party) parts << *party;
  else if (bookingAhead) parts << in.tr(QStringLiteral("tables.next_booking")) + QLatin1Char(' ') + *bookedName;
  else if (bookedName) parts << *bookedName;
  const bool reserved = tableGlyphState(in.table, in.ticket, in.now) == TableGlyphState::reserved;
  // The time goes with a reserved table or with a booking still ahead. Once the party is seated
  // the booked time is no longer news, and the clock pill shows how long they have been there.
  if ((reserved || bookingAhead) && in.table.bookingTime() && in.formatTime)
    parts << KavroFormat::ltr(in.formatTime(*in.table.bookingTime()));
  if (in.ticket && in.ticket->ref()) parts << KavroFormat::ltr(*in.ticket->ref());
  return bidi::joinIsolated(parts, kDot);
}

// These are the states whose buttons include FloorAction::seat, the one action that sends covers
// along. A state given a seat button in inspectorActions() belongs here too, or the user could not
// see or change the count being sent.
bool hasCoversBlock(TableGlyphState state) {
  return state == TableGlyphState::free || state == TableGlyphState::held;
}

// A table with 0 seats starts at 1, one with 6 at 6 and one with 24 at 20. This bounds only the
// starting value; the stepper in actions() goes up to 99.
int defaultCovers(const FloorTableStateView& table) {
  return std::clamp(int(table.seats()), 1, 20);
}

// The outer list holds the lines and each inner list the buttons on one line. An inner list must
// hold one or two buttons: actions() pairs exactly two and otherwise places the first alone.
// setInputs() also keeps the result in the Look, so a changed button set triggers a rebuild.
QList<QList<InspectorButton>> inspectorActions(TableGlyphState state, const FloorTableModel& model,
                                               bool canCharge, bool hasArrivals) {
  using V = KavroButtonVariant;
  using A = FloorAction;
  const auto button = [](A action, const char* key, V variant, std::optional<KavroGlyph> glyph) {
    return InspectorButton{action, QString::fromLatin1(key), variant, glyph,
                           QStringLiteral("floor.action.") + floorActionName(action)};
  };
  switch (state) {
    case TableGlyphState::free:
    case TableGlyphState::held: {
      InspectorButton seatAndOrder = button(A::seat, "floor.seat_and_order", V::primary, KavroGlyph::receipt);
      // Both seating buttons carry FloorAction::seat and would get the same key from the helper.
      // This one tells them apart, and actions() compares against this exact text to set
      // takeOrder, so the two places must change together.
      seatAndOrder.key = QStringLiteral("floor.seat_and_order");
      QList<QList<InspectorButton>> out{{seatAndOrder},
                                        {button(A::seat, "floor.seat", V::secondary, KavroGlyph::users)}};
      if (hasArrivals)
        out.append({button(A::seatBooking, "floor.seat_booking_here", V::ghost, KavroGlyph::calendar)});
      return out;
    }
    case TableGlyphState::needsClearing:
      return {{button(A::cleared, "floor.cleared", V::primary, KavroGlyph::check)}};
    case TableGlyphState::reserved:
      return {{button(A::seatBooking, "tables.seat_booking", V::primary, KavroGlyph::users)},
              {button(A::noShow, "tables.no_show", V::secondary, std::nullopt),
               button(A::walkIn, "floor.walk_in_here", V::ghost, std::nullopt)}};
    case TableGlyphState::seated:
      return {{button(A::takeOrder, "floor.take_order", V::primary, KavroGlyph::receipt)},
              {button(A::move, "floor.move", V::secondary, KavroGlyph::move)},
              {button(A::openBill, "floor.open_bill", V::ghost, std::nullopt),
               button(A::unseat, "floor.unseat", V::ghost, std::nullopt)}};
    case TableGlyphState::bill:
    case TableGlyphState::ready: {
      QList<QList<InspectorButton>> out;
      // The model decides whether charging is offered, not canCharge alone. Without it, adding a
      // round moves up from secondary to primary, so the list still has one primary button.
      const bool charges = model.actions(canCharge).contains(A::charge);
      if (charges) {
        InspectorButton charge = button(A::charge, "sell.charge", V::primary, KavroGlyph::check);
        charge.showsAmount = true;
        out.append({charge});
      }
      out.append(
          {button(A::addRound, "tables.add_round", charges ? V::secondary : V::primary, KavroGlyph::plus),
           button(A::move, "floor.move", V::secondary, KavroGlyph::move)});
      out.append({button(A::openBill, "floor.open_bill", V::ghost, KavroGlyph::receipt),
                  button(A::voidBill, "bill.void_bill", V::ghost, KavroGlyph::trash)});
      return out;
    }
  }
  // Reached only by a value outside the cases above, which gets no buttons.
  return {};
}

void paintBorderedSurface(QWidget* widget, qreal radius) {
  QPainter p(widget);
  paintBorderedSurface(p, widget, radius);
}

// The painter's state is saved and restored, so a caller can go on drawing its own content with
// the pen and hints it had.
void paintBorderedSurface(QPainter& p, const QWidget* widget, qreal radius) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const KavroColors& c = KavroColors::of(widget);
  QPainterPath path;
  // A one-pixel pen is centred on its path, so the path is inset by half a pixel. On a widget 100
  // wide it runs from 0.5 to 99.5 and the stroke covers 0 to 100, crisp and not cut off at the
  // edge.
  path.addRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  p.fillPath(path, c.surface);
  p.setPen(QPen(c.line, 1));
  p.drawPath(path);
  p.restore();
}

// ---- the inspector -------------------------------------------------------------------------------

FloorTableDetail::FloorTableDetail(QWidget* parent) : QWidget(parent) {
  scroll_ = fillWithVerticalScroll(this);
}

// Everything the inspector shows but the seated time, which a tick moves on in place.
struct FloorTableDetail::Look {
  FloorTableStateView table;
  std::optional<TicketView> ticket;
  TableGlyphState state;
  // Only whether there is a seated time, not its length. Comparing the length would make every
  // tick a difference and rebuild the panel; appearing or vanishing does need a rebuild, because
  // the clock pill comes or goes.
  bool seated;
  QString facts;
  QList<QList<InspectorButton>> actions;
  std::optional<qint64> amount;
  std::optional<QString> sectionName;
  QString currency;
  QString locale;
  // Callbacks cannot be compared, so only the presence of onClose is kept, which decides whether
  // the close tile is built.
  bool closable;
  // Compares every field. Something newly drawn by header(), actions() or rebuild() must be
  // covered by a field here, or a change to it alone would leave the old content standing.
  friend bool operator==(const Look&, const Look&) = default;
};

// Defined here because the unique_ptr member needs the complete Look to delete it, and the header
// only declares that type.
FloorTableDetail::~FloorTableDetail() = default;

void FloorTableDetail::setInputs(FloorTableDetailInputs inputs) {
  // Has to be worked out before inputs_ is overwritten. The first call has no earlier inputs and
  // so counts as another table, which gives covers_ its starting value.
  const bool sameTable = inputs_ && inputs_->table.id() == inputs.table.id();
  // Leaves the old stepper alone: another table means a different Look, so the rebuild below makes
  // a new stepper from covers_.
  if (!sameTable) covers_ = defaultCovers(inputs.table);
  inputs_ = std::move(inputs);
  const FloorTableDetailInputs& in = *inputs_;
  const FloorTableModel model(in.table, in.ticket, in.now);
  const TableGlyphState state = tableGlyphState(in.table, in.ticket, in.now);
  const std::optional<Duration> seated = model.seatedFor(in.now);
  Look look{in.table,   in.ticket,   state,       seated.has_value(), inspectorFacts(in),
            inspectorActions(state, model, in.canCharge, in.hasArrivals), model.amount(),
            in.sectionName, in.currency, in.locale, bool(in.onClose)};
  // The buttons read the inputs when tapped, so new callbacks need nothing built again.
  if (look_ && *look_ == look) {
    // The cast holds because header() stores nothing but a Clock or null in clock_. The tone is
    // passed as well, since a longer wait can change it without any other difference.
    if (clock_ && seated) static_cast<Clock*>(clock_)->set(KavroFormat::elapsed(millis(*seated), in.locale), waitTone(seated));
    return;
  }
  look_ = std::make_unique<Look>(std::move(look));
  ++builds_;
  rebuild();
}

// Without content, before the first setInputs(), the plain widget hint applies. Afterwards the
// height is asked for at a real width of at least 360, because wrapped facts and stacked buttons
// make a narrow panel taller.
QSize FloorTableDetail::sizeHint() const {
  if (!content_) return QWidget::sizeHint();
  const int w = std::max(width(), 360);
  const int h = content_->hasHeightForWidth() ? content_->heightForWidth(w) : content_->sizeHint().height();
  return {w, h};
}

// Serves outside callers and the stepper's own change callback. Nothing is rebuilt, because the
// seat buttons read covers_ when tapped. The value is stored as given, without a range check.
void FloorTableDetail::setCovers(int covers) {
  covers_ = covers;
  if (stepper_) stepper_->setValue(covers);
}

QWidget* FloorTableDetail::header(TableGlyphState state, const FloorTableModel& model) {
  const FloorTableDetailInputs& in = *inputs_;
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* titleLine = new QHBoxLayout;
  titleLine->setSpacing(8);
  auto* label = new KavroClippedText(in.table.label(), KavroType::h2());
  label->setObjectName(QStringLiteral("floor.inspector.label"));
  titleLine->addWidget(label, 0);
  if (in.sectionName) {
    auto* section = new KavroRoleText(*in.sectionName, KavroType::bodySm(), &KavroColors::textMuted, 1);
    section->setObjectName(QStringLiteral("floor.inspector.section"));
    titleLine->addWidget(section, 0, Qt::AlignBaseline);
  }
  titleLine->addStretch(1);
  texts->addLayout(titleLine);

  auto* pills = new QWidget;
  auto* flow = new FlowLayout(8, 4, pills);
  flow->setContentsMargins(0, 0, 0, 0);
  auto* status = new KavroStatusPill(floorStatusOf(state, in.tr));
  status->setObjectName(QStringLiteral("floor.inspector.status"));
  flow->addWidget(status);
  // rebuild() deletes the old clock with the old content. Clearing the pointer first means a table
  // without a seated time leaves null here, and not a pointer to a deleted widget.
  clock_ = nullptr;
  if (const std::optional<Duration> seated = model.seatedFor(in.now)) {
    clock_ = new Clock(KavroFormat::elapsed(millis(*seated), in.locale), waitTone(seated));
    flow->addWidget(clock_);
  }
  if (in.ticket && in.ticket->queued()) {
    auto* queued =
        new KavroStatusPill({in.tr(QStringLiteral("bill.queued")), KavroTone::warning, KavroGlyph::wifiOff});
    queued->setObjectName(QStringLiteral("floor.inspector.queued"));
    flow->addWidget(queued);
  }
  texts->addWidget(pills);
  const QString facts = inspectorFacts(in);
  if (!facts.isEmpty()) {
    auto* line = new KavroRoleText(facts, KavroType::bodySm(), &KavroColors::textMuted, 3);
    line->setObjectName(QStringLiteral("floor.inspector.facts"));
    texts->addWidget(line);
  }
  row->addLayout(texts, 1);
  if (in.onClose) {
    auto* close = new KavroGlyphTile(KavroGlyph::close, in.onClose, KavroButtonSize::compact);
    close->setObjectName(QStringLiteral("floor.inspector.close"));
    close->setTooltip(in.tr(QStringLiteral("common.close")));
    row->addWidget(close, 0, Qt::AlignTop);
  }
  return box;
}

QWidget* FloorTableDetail::actions(TableGlyphState state, const FloorTableModel& model) {
  const FloorTableDetailInputs& in = *inputs_;
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kItemGap);
  // Cleared for the same reason as the clock: states without a covers block build no stepper, and
  // setCovers() checks this pointer.
  stepper_ = nullptr;
  if (hasCoversBlock(state)) {
    column->addWidget(new KavroSectionHeader(in.tr(QStringLiteral("floor.party_size"))));
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    stepper_ = new KavroStepper(
        covers_, [this](int v) { setCovers(v); }, 1, 99, false);
    stepper_->setObjectName(QStringLiteral("floor.inspector.covers"));
    line->addWidget(stepper_);
    auto* seats =
        new KavroRoleText(seatsText(in), KavroType::bodySm(), &KavroColors::textMuted, 1);
    line->addWidget(seats, 1);
    column->addLayout(line);
    // The column already puts 8 between its items, so adding 16 - 8 makes the gap under the covers
    // block 16.
    column->addSpacing(kBlockGap - kItemGap);
  }
  const std::optional<qint64> amount = model.amount();
  for (const QList<InspectorButton>& item : inspectorActions(state, model, in.canCharge, in.hasArrivals)) {
    QList<KavroButton*> buttons;
    for (const InspectorButton& spec : item) {
      const bool seating = spec.action == FloorAction::seat;
      const bool takeOrder = spec.key == QLatin1String("floor.seat_and_order");
      auto* button = new KavroButton(
          in.tr(spec.labelKey),
          [this, action = spec.action, seating, takeOrder] {
            // The callback and the covers are looked up at the moment of the tap. That is why new
            // callbacks or a changed count work on buttons built earlier; only the action and its
            // two flags are fixed at build time.
            if (!inputs_ || !inputs_->onAction) return;
            inputs_->onAction(action, seating ? std::optional<int>(covers_) : std::nullopt, takeOrder);
          },
          spec.variant, KavroButtonSize::regular);
      button->setObjectName(spec.key);
      if (spec.glyph) button->setGlyph(*spec.glyph);
      // The trailing sum needs both the flag and an amount from the model; without an amount the
      // button shows its label alone.
      if (spec.showsAmount && amount)
        button->setTrailing(KavroFormat::money(*amount, in.currency, in.locale));
      buttons << button;
    }
    if (buttons.size() == 2)
      column->addWidget(new Pair(buttons[0], buttons[1]));
    else
      column->addWidget(buttons[0]);
  }
  return box;
}

// Replaces the whole content. The new tree is finished before the old one is removed, and the
// scroll position is carried across so that an update does not throw the reader back to the top.
void FloorTableDetail::rebuild() {
  const FloorTableDetailInputs& in = *inputs_;
  const int scrolled = scroll_->verticalScrollBar()->value();
  const FloorTableModel model(in.table, in.ticket, in.now);
  const TableGlyphState state = tableGlyphState(in.table, in.ticket, in.now);

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("floor.inspector"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  column->setSpacing(0);
  column->addWidget(header(state, model));
  if (in.ticket) {
    column->addSpacing(kBlockGap);
    // The card's tap and the open-bill button report the same action, with no covers and no
    // take-order.
    column->addWidget(new BillPreview(*in.ticket, in.currency, in.locale, in.tr, in.formatTime, [this] {
      if (inputs_ && inputs_->onAction) inputs_->onAction(FloorAction::openBill, std::nullopt, false);
    }));
  }
  column->addSpacing(kBlockGap);
  column->addWidget(actions(state, model));
  column->addSpacing(kBlockGap);
  KavroListRowData history;
  history.variant = KavroListRowVariant::nav;
  history.title = in.tr(QStringLiteral("tables.history"));
  history.subtitle = in.tr(QStringLiteral("tables.history_hint"));
  history.glyph = KavroGlyph::clock;
  history.onTap = [this] {
    if (inputs_ && inputs_->onAction) inputs_->onAction(FloorAction::history, std::nullopt, false);
  };
  auto* historyRow = new KavroListRow(std::move(history));
  historyRow->setObjectName(QStringLiteral("floor.inspector.history"));
  auto* card = new KavroCard(historyRow);
  card->setFlush(true);
  column->addWidget(card);
  column->addStretch(1);

  // takeWidget() hands the old content back to the caller, so it has to be deleted here.
  // setWidget() then makes the scroll area the owner of the new one.
  delete scroll_->takeWidget();
  content_ = content;
  updateGeometry();
  scroll_->setWidget(content);
  content->setAutoFillBackground(false);  // the panel's rounded surface shows through
  // The scroll bar limits the value to its range, so shorter content ends up at its lowest
  // position.
  scroll_->verticalScrollBar()->setValue(scrolled);
}

// ---- the worklist --------------------------------------------------------------------------------

QString worklistSubtitle(const FloorRow& row, WallTime now, const QString& locale, const FloorTr& tr) {
  // A seated row with an elapsed time reads as the waiting words, a dot and the time. A reserved
  // row reads as its status label and then the booking's name, with an elapsed time between them
  // only if the row has one.
  QStringList parts;
  if (row.urgency == FloorUrgency::seated)
    parts << tr(QStringLiteral("floor.waiting_long"));
  else
    parts << floorStatusOf(tableGlyphState(row.table, row.ticket, now), tr).label;
  if (const std::optional<Duration> seated = row.seatedFor(now))
    parts << KavroFormat::elapsed(millis(*seated), locale);
  if (row.urgency == FloorUrgency::reserved && row.table.bookingName()) parts << *row.table.bookingName();
  return parts.join(kDot);
}

// Nothing means the row gets no button. Any action other than clearing or charging falls through
// to the short seating word, so a new kind of quick action needs its own case here.
std::optional<std::pair<FloorAction, QString>> worklistQuickAction(const FloorRow& row, bool canCharge) {
  const std::optional<FloorAction> action = quickActionOf(row, canCharge);
  if (!action) return std::nullopt;
  // The list names the booking's seating after the booking; here the short word serves.
  const QString key = *action == FloorAction::cleared  ? QStringLiteral("floor.cleared")
                      : *action == FloorAction::charge ? QStringLiteral("sell.charge")
                                                       : QStringLiteral("floor.seat");
  return std::pair(*action, key);
}

// Builds both faces once, the calm message and the list, in one column. rebuild() shows exactly
// one of them, and each has stretch 1 so that the visible one fills the height.
FloorWorklist::FloorWorklist(QWidget* parent) : QWidget(parent) {
  scroll_ = fillWithVerticalScroll(this);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("floor.worklist"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  calm_ = new QWidget;
  auto* calmColumn = new QVBoxLayout(calm_);
  calmColumn->setContentsMargins(24, 24, 24, 24);
  column->addWidget(calm_, 1);
  list_ = new QWidget;
  auto* listColumn = new QVBoxLayout(list_);
  listColumn->setContentsMargins(0, 16, 0, 16);
  listColumn->setSpacing(0);
  header_ = new KavroSectionHeader(QString());
  count_ = new KavroClippedText(QString(), KavroType::num());
  count_->setObjectName(QStringLiteral("floor.worklist.count"));
  header_->setTrailing(count_);
  auto* headerBox = new QWidget;
  auto* headerLine = new QHBoxLayout(headerBox);
  headerLine->setContentsMargins(20, 0, 20, 0);
  headerLine->addWidget(header_);
  listColumn->addWidget(headerBox);
  listColumn->addSpacing(8);
  rows_ = new KeyedChildren(0);
  listColumn->addWidget(rows_);
  listColumn->addStretch(1);
  column->addWidget(list_, 1);
  scroll_->setWidget(content);
  // After setWidget, which turns the fill on: the panel's rounded surface shows through.
  content->setAutoFillBackground(false);
}

// Unlike the inspector this does not compare with the previous inputs; the saving comes from
// reusing row widgets.
void FloorWorklist::setInputs(FloorWorklistInputs inputs) {
  inputs_ = std::move(inputs);
  rebuild();
}

// Each build updates the rows it keeps (one per table) in place: a floor or bill tick makes no new
// widgets unless a table joined the list.
void FloorWorklist::rebuild() {
  const FloorTr& tr = inputs_.tr;
  const bool calm = inputs_.rows.isEmpty();
  calm_->setVisible(calm);
  list_->setVisible(!calm);
  if (calm) {
    const QStringList words{tr(QStringLiteral("floor.all_calm_title")), tr(QStringLiteral("floor.all_calm_desc"))};
    // The empty state is made again only when its words change, as on a switch of language.
    // Repeated updates while all is calm keep the same widget, so its animation is not restarted.
    if (words != calmWords_) {
      calmWords_ = words;
      auto* column = static_cast<QVBoxLayout*>(calm_->layout());
      emptyLayout(column, Emptying::deleteNow);
      auto* state = new EmptyState({.icon = QStringLiteral("checkmark.circle"),
                                    .title = words[0],
                                    .message = words[1],
                                    .animationSize = 140});
      state->setObjectName(QStringLiteral("floor.all_calm"));
      column->addStretch(1);
      column->addWidget(state);
      column->addStretch(1);
    }
    // Empties the hidden list too, so rows from before the calm do not linger with old callbacks.
    rows_->setChildren({});
    return;
  }
  header_->setLabel(tr(QStringLiteral("floor.needs_attention")));
  count_->setText(KavroFormat::ltr(QString::number(inputs_.rows.size())));
  count_->setColor(KavroColors::of(this).textMuted);
  // Same order as inputs_.rows, because the callback below uses its index to find the row's data
  // again.
  QList<TableId> ids;
  for (const FloorRow& r : inputs_.rows) ids << r.table.id();
  keepTableRows(rows_, QStringLiteral("floor.worklist.slot."), ids, [&](qsizetype i, KavroListRow* row) {
    const FloorRow& r = inputs_.rows[i];
    // Starts from blank data for every row, so a reused widget whose row no longer has a quick
    // action loses its old button.
    KavroListRowData data;
    data.variant = KavroListRowVariant::bill;
    data.title = r.table.label();
    data.subtitle = worklistSubtitle(r, inputs_.now, inputs_.locale, tr);
    data.amount = tableAmountOf(r.ticket);
    data.currency = inputs_.currency;
    data.tone = urgencyTone(r.urgency);
    data.stripe = urgencyStripe(r.urgency, KavroColors::of(this));
    // A copy for the tap callbacks to hold. They outlive this call, while r refers into
    // inputs_.rows, which the next setInputs() replaces. The callbacks from the inputs are copied
    // for the same reason.
    const FloorTableStateView table = r.table;
    if (const auto quick = worklistQuickAction(r, inputs_.canCharge)) {
      data.actionLabel = tr(quick->second);
      data.onAction = [on = inputs_.onAction, a = quick->first, table] {
        if (on) on(a, table);
      };
    }
    data.onTap = [on = inputs_.onOpen, table] {
      if (on) on(table);
    };
    row->setObjectName(QStringLiteral("floor.worklist.") + table.id().wire());
    row->setData(std::move(data));
  });
}

}  // namespace kavro::floor
