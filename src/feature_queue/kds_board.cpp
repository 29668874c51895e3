/*
 * Shows the kitchen's tickets as cards in a scrolling grid, with banners above it and a loading,
 * failed or all-clear view in its place when there is no grid. KdsBoardBody::rebuild() copies the
 * watched state into fields, and place() turns those fields into geometry, keeping card widgets
 * only for rows in or next to the view. Heights come from static functions that need no widget, so
 * what they add up has to match what the cards lay out and the rows paint. Taps go back through
 * the notifier, and the state it changes reaches the cards by the next rebuild().
 */
#include "feature_queue/kds_board.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app_core/core_access.h"
#include "app_core/realtime_signals.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/control_row.h"
#include "design_system/format.h"
#include "design_system/glyphs.h"
#include "design_system/modal.h"
#include "design_system/responsive.h"
#include "design_system/spinner.h"
#include "design_system/states.h"
#include "design_system/tokens/kavro_controls.h"
#include "design_system/status_marks.h"
#include "design_system/touch.h"
#include "design_system/view_pieces.h"
#include "feature_queue/kds_state.h"
#include "feature_queue/queue_pieces.h"
#include "records/incoming_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/keyed_children.h"
#include "toolkit/text_painter.h"
#include "toolkit/bidi_text.h"

namespace kavro {

namespace {

constexpr qreal kMark = 22;
constexpr qreal kGap = 12;
constexpr qreal kPad = 8;
// Ages are whole minutes, so repainting every 20 seconds shows a new minute at most about 20
// seconds late.
constexpr Millis kRepaint{20000};

// Each watch, read and notifier call in the board goes through this one key, so they all reach the
// same provider.
auto board() { return kdsProvider(std::nullopt); }

KavroTextStyle weighted(const KavroTextStyle& style, QFont::Weight weight) { return styleWith(style, {.weight = weight}); }

// Held in a static because a Piece keeps the address of its style; a temporary would be gone by
// the time the piece is measured or painted.
const KavroTextStyle& comboStyle() {
  static const KavroTextStyle s = weighted(KavroType::bodySm(), QFont::DemiBold);
  return s;
}

// Records compare their lists by identity and every reload brings new ones: compared by value, a
// reload that changed nothing leaves a card and its rows as they are.
bool sameLine(const KdsLineView& a, const KdsLineView& b) {
  // A field that a row shows has to be compared here too, or a change to it alone would stop at
  // the early return in setLine().
  return a.id() == b.id() && a.name() == b.name() && a.qty() == b.qty() && a.variant() == b.variant() &&
         a.modifiers() == b.modifiers() && a.note() == b.note() && a.course() == b.course() &&
         a.badge() == b.badge() && a.bumped() == b.bumped() && a.combo() == b.combo();
}

bool sameTicket(const KdsTicketView& a, const KdsTicketView& b) {
  // The four-iterator form of std::equal also answers false when one ticket has more lines than
  // the other, and it compares in order, so lines that merely swapped places count as a change.
  return a.id() == b.id() && a.ref() == b.ref() && a.tableLabel() == b.tableLabel() && a.number() == b.number() &&
         a.source() == b.source() && a.status() == b.status() && a.createdAt() == b.createdAt() &&
         std::equal(a.lines().begin(), a.lines().end(), b.lines().begin(), b.lines().end(), sameLine);
}

// The grid's canvas inside the scroll area: a new width places the cards again.
class KdsCanvas : public QWidget {
 public:
  explicit KdsCanvas(std::function<void()> onResize) : onResize_(std::move(onResize)) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    onResize_();
  }

 private:
  std::function<void()> onResize_;
};

}  // namespace

// Finds how many columns of at least 260 fit with 16 between them: n columns need 276n - 16, hence
// the 16 added before dividing. With width 1024 and inset 24 that is 992 / 276, so 3 columns,
// which place() then widens to 314 each. A very narrow view still gets one column, so callers can
// divide by the result.
int kdsColumns(qreal width, qreal inset, bool singleColumn) {
  if (singleColumn) return 1;
  return std::max(1, int(std::floor((width - 2 * inset + 16) / 276)));
}

KavroTone kdsTone(const KdsTicketView& ticket, qint64 ageMinutes) {
  switch (kds::cardTone(ticket, ageMinutes)) {
    case kds::CardTone::success:
      return KavroTone::success;
    case kds::CardTone::accent:
      return KavroTone::accent;
    case kds::CardTone::warning:
      return KavroTone::warning;
    case kds::CardTone::danger:
      return KavroTone::danger;
  }
  // Reached only by a value outside the four cases. The switch has no default, which lets a
  // compiler warn when a tone is added without a case.
  return KavroTone::accent;
}

// ---- line row --------------------------------------------------------------------------------------

KdsLineRow::KdsLineRow(KdsLineView line, bool busy, QString comboText, std::function<void(const KdsLineView&)> onTap,
                       QWidget* parent)
    : PaintedControl(parent), line_(std::move(line)), busy_(busy), comboText_(std::move(comboText)), onTap_(std::move(onTap)) {
  // KdsTicketCard::rowFor() finds the row by this name, so the prefix and the id have to stay the
  // same in both places.
  setObjectName(QStringLiteral("line.") + line_.id());
  new TactileScale(this, true, 0.97);
  setOnTap([this] { handleTap(); });
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  announce();
}

// Takes new data into an existing row, which keeps its widget and any sweep under way. Equal data
// returns early, so a reload that changed nothing causes no repaint.
void KdsLineRow::setLine(KdsLineView line, bool busy) {
  if (sameLine(line, line_) && busy == busy_) return;
  const bool taller = line.modifiers() != line_.modifiers() || line.note() != line_.note() || line.combo() != line_.combo();
  line_ = std::move(line);
  busy_ = busy;
  // No real width is -1, so the next heightForWidth() measures the new text instead of answering
  // with the old line's height. The card calls it from fitRows() right after updating its rows.
  measuredWidth_ = -1;
  announce();
  if (taller) updateGeometry();
  update();
}

void KdsLineRow::announce() {
  const QList<Piece> all = pieces();
  // The spoken name is the first piece with its quantity, such as "2× Latte"; the row reads as
  // disabled while busy and as checked once bumped.
  markAccessibleButton(this, all.isEmpty() ? line_.name() : all.first().lead + all.first().text, !busy_, line_.bumped());
}

// A busy row ignores taps, so a second tap can't send another toggle while the first is running.
// The sweep plays only when a line is being bumped, not when a bump is taken back, and the growing
// count gives each sweep a trigger value it has not had before.
void KdsLineRow::handleTap() {
  if (busy_) return;
  if (!line_.bumped()) {
    ++sweeps_;
    if (sweep_) sweep_->setTrigger(sweeps_);
  }
  if (onTap_) onTap_(line_);
}

QStringList KdsLineRow::shownTexts() const {
  QStringList out;
  for (const Piece& piece : pieces()) out << piece.lead + piece.text;
  if (const QString badge = badgeText(); !badge.isEmpty()) out << badge;
  return out;
}

QString KdsLineRow::badgeText() const { return badgeOf(line_); }

// An absent badge and one of blanks alone both come out as an empty string, which painting and
// measuring take as "no badge" and so reserve no width for it.
QString KdsLineRow::badgeOf(const KdsLineView& line) { return line.badge().value_or(QString()).trimmed().toUpper(); }

// Builds the row's text blocks from top to bottom: name, combo, modifiers, note, the last three
// only when present. A quantity of 2 of "Latte" with the variant "Large" gives the lead "2× " and
// the text "Latte · Large". Painting, measuring and the accessible name all use this list, so a
// block added here shows up in each of them.
QList<KdsLineRow::Piece> KdsLineRow::piecesOf(const KdsLineView& line, const QString& comboText) {
  QList<Piece> out;
  QString main = line.name();
  if (line.variant() && !line.variant()->isEmpty()) main += QStringLiteral(" · ") + *line.variant();
  const bool bumped = line.bumped();
  out << Piece{main, &KavroType::title(), bumped ? &KavroColors::textMuted : &KavroColors::text, bumped,
               QString::number(line.qty()) + QStringLiteral("× ")};
  if (line.combo()) {
    QString combo = comboText;
    // The translated text carries a {combo} placeholder, so each language can put the combo's name
    // where its grammar needs it.
    combo.replace(QStringLiteral("{combo}"), line.combo()->name());
    out << Piece{combo, &comboStyle(), &KavroColors::accent, false};
  }
  if (!line.modifiers().isEmpty())
    // Each one isolated: between a Latin and an Arabic name the comma would go to the far end.
    out << Piece{bidi::joinIsolated(line.modifiers(), QStringLiteral(", ")), &KavroType::bodySm(),
                 &KavroColors::textSecondary, false};
  const QString note = line.note().value_or(QString()).trimmed();
  if (!note.isEmpty()) out << Piece{note, &comboStyle(), &KavroColors::warning, false};
  return out;
}

// Measures the quantity on a single line, the width of 1e6 being too large to wrap at. Without a
// lead it returns Qt's default QSizeF, which is invalid and for which isEmpty() is true, so
// leadDrop() gives 0.
QSizeF KdsLineRow::leadSize(const Piece& piece) {
  if (piece.lead.isEmpty()) return {};
  return TextPainter::measure(piece.lead, KavroType::numLg(), 1e6).size;
}

// The text is centred on the first line of the larger figures before it.
qreal KdsLineRow::leadDrop(const Piece& piece, QSizeF lead) {
  // With figures 28 high and a text line of 22 the text moves down by 3. Text taller than the
  // figures is not moved up, since the result stops at 0.
  return lead.isEmpty() ? 0 : std::max<qreal>(0, (lead.height() - piece.style->lineHeight()) / 2);
}

int KdsLineRow::heightForWidth(int width) const {
  // A board holds hundreds of rows and every rebuild fits them: measure a line once per width.
  if (width == measuredWidth_) return measuredHeight_;
  // Only the last width is remembered, so asking for two widths in turn measures each time.
  // setLine() resets it when the content changes.
  measuredWidth_ = width;
  measuredHeight_ = heightFor(line_, comboText_, width);
  return measuredHeight_;
}

// Works out a row's height without a widget, so the board can size cards it has not made. It has
// to follow paintContent() step for step: the same mark, gaps, badge width, three-line limit and 2
// between blocks, or text would be cut off or leave a hole. At width 260 without a badge the text
// column is 260 - 22 - 12 = 226, less the quantity's width in the first block.
int KdsLineRow::heightFor(const KdsLineView& line, const QString& comboText, int width) {
  const QString badge = badgeOf(line);
  qreal textWidth = width - kMark - kGap;
  if (!badge.isEmpty()) textWidth -= TextPainter::measure(badge, KavroType::labelSm(), 1e6).size.width() + kGap;
  qreal h = 0;
  const QList<Piece> all = piecesOf(line, comboText);
  for (int i = 0; i < all.size(); ++i) {
    if (i > 0) h += 2;
    const QSizeF lead = leadSize(all[i]);
    // At least 40 is kept for the text even when a long badge or quantity takes the rest of the
    // row; paintContent() has the same floor.
    const qreal text = TextPainter::measure(all[i].text, *all[i].style, std::max<qreal>(textWidth - lead.width(), 40),
                                            {.maxLines = 3})
                           .size.height();
    // A block is as tall as its figures or its lowered text, whichever reaches further down.
    h += std::max(lead.height(), text + leadDrop(all[i], lead));
  }
  // Rounded up so a fraction of a pixel never clips the last line, and held to kLeastHeight, which
  // leastHeightFor() relies on for its lower bound.
  return int(std::ceil(std::max<qreal>(kLeastHeight, h + 2 * kPad)));
}

QSize KdsLineRow::sizeHint() const {
  const int w = width() > 0 ? width() : 260;
  return QSize(w, heightForWidth(w));
}

void KdsLineRow::paintContent(QPainter& p) {
  const KavroColors& colors = KavroColors::of(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const qreal w = width();
  // Positions are worked out for left to right and flipped here: in a row 300 wide the mark at 0
  // to 22 moves to 278 to 300.
  const auto mirror = [&](QRectF r) { return rtl ? QRectF(w - r.right(), r.top(), r.width(), r.height()) : r; };
  const QRectF mark = mirror(QRectF(0, kPad, kMark, kMark));
  if (busy_) {
    p.setPen(QPen(colors.accent, 2.5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, and negative spans run clockwise: this draws
    // three quarters of a circle starting at the top.
    p.drawArc(mark.adjusted(2, 2, -2, -2), 90 * 16, -270 * 16);
  } else {
    paintGlyphFor(this, p, mark, line_.bumped() ? KavroGlyph::checkCircle : KavroGlyph::ring,
                  line_.bumped() ? colors.success : colors.textMuted, false);
  }
  const QString badge = badgeText();
  qreal end = w;
  if (!badge.isEmpty()) {
    const qreal bw = TextPainter::measure(badge, KavroType::labelSm(), 1e6).size.width();
    p.setPen(colors.textMuted);
    TextPainter::paint(p, mirror(QRectF(w - bw, kPad + 2, bw, 20)), badge, KavroType::labelSm(),
                       {.alignment = Qt::AlignLeading | Qt::AlignTop});
    // The text column ends a gap before the badge, for every block and not just the first, as
    // heightFor() assumes.
    end = w - bw - kGap;
  }
  qreal y = kPad;
  const qreal x = kMark + kGap;
  for (const Piece& piece : pieces()) {
    // A copy, because the strike-out is set on it and the style behind the pointer is shared by
    // all rows.
    KavroTextStyle style = *piece.style;
    style.font.setStrikeOut(piece.struck);
    p.setPen(colors.*piece.role);
    const QSizeF lead = leadSize(piece);
    if (!lead.isEmpty()) {
      KavroTextStyle figures = KavroType::numLg();
      figures.font.setStrikeOut(piece.struck);
      // The figures read left to right on either side; the space after them faces the text.
      TextPainter::paint(p, mirror(QRectF(x, y, lead.width(), lead.height())), piece.lead.trimmed(), figures,
                         {.alignment = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop,
                          .direction = Qt::LeftToRight});
    }
    const qreal drop = leadDrop(piece, lead);
    // The height of 200 is only room to draw in; the next block's position comes from the measured
    // height below.
    const QRectF box = mirror(QRectF(x + lead.width(), y + drop, std::max<qreal>(end - x - lead.width(), 40), 200));
    const TextMetrics m = TextPainter::paint(p, box, piece.text, style,
                                             {.maxLines = 3, .alignment = Qt::AlignLeading | Qt::AlignTop,
                                              .direction = layoutDirection()});
    // The same sum as in heightFor(); the 2 added after the last block falls into the bottom
    // padding.
    y += std::max(lead.height(), m.size.height() + drop) + 2;
  }
}

// ---- ticket card -----------------------------------------------------------------------------------

KdsTicketCard::KdsTicketCard(KdsTicketView ticket, qint64 ageMinutes, std::function<void(const KdsLineView&)> onToggleLine,
                             std::function<void()> onBumpAll, QSet<QString> busyLineIds, bool bumpingAll, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      ticket_(std::move(ticket)),
      age_(ageMinutes),
      onToggleLine_(std::move(onToggleLine)),
      onBumpAll_(std::move(onBumpAll)),
      busy_(ownBusy(ticket_, busyLineIds)),
      bumpingAll_(bumpingAll) {
  // ownBusy() in the initialisers reads the member ticket_, as the parameter has been moved from
  // by then, so the class has to declare ticket_ before busy_.
  setObjectName(QStringLiteral("kds-card-") + ticket_.id());
  // The margin of 1 leaves room for the border that paintEvent() draws. This margin, the header's
  // 64 and the margins of the lines and footer are counted again in heightAround(), so change them
  // together.
  QVBoxLayout* column = columnOf(this, 0, QMargins(1, 1, 1, 1));
  header_ = new QWidget(this);
  header_->setFixedHeight(64);
  header_->setObjectName(QStringLiteral("kds.header"));
  QHBoxLayout* head = rowOf(header_, 8, QMargins(16, 0, 16, 0));
  heading_ = new KavroRoleText(QString(), KavroType::h2(), &KavroColors::text, 1);
  heading_->setObjectName(QStringLiteral("kds.heading"));
  head->addWidget(heading_, 1, Qt::AlignVCenter);
  round_ = new KavroRoleText(QString(), KavroType::numMd(), &KavroColors::accent, 1);
  // Kept left to right so the figures of the round do not change order in a right-to-left layout.
  round_->setLayoutDirection(Qt::LeftToRight);
  round_->setObjectName(QStringLiteral("kds.round"));
  head->addWidget(round_, 0, Qt::AlignVCenter);
  waiter_ = new RoleIcon(QStringLiteral("person.fill"), 18, &KavroColors::accent);
  waiter_->setObjectName(QStringLiteral("kds.waiter"));
  head->addWidget(waiter_, 0, Qt::AlignVCenter);
  clockIcon_ = new RoleIcon(QStringLiteral("clock"), 18, &KavroColors::accent);
  head->addWidget(clockIcon_, 0, Qt::AlignVCenter);
  ageText_ = new KavroRoleText(QString(), KavroType::moneyMd(), &KavroColors::accent, 1);
  ageText_->setObjectName(QStringLiteral("kds.age"));
  head->addWidget(ageText_, 0, Qt::AlignVCenter);
  column->addWidget(header_);
  lines_ = new KeyedChildren(0, this);
  auto* linesBox = new QWidget(this);
  columnOf(linesBox, 0, QMargins(16, 8, 16, 8))->addWidget(lines_);
  column->addWidget(linesBox);
  auto* foot = new QWidget(this);
  QHBoxLayout* footer = rowOf(foot, 8, QMargins(16, 4, 16, 16));
  ready_ = new KavroTag(QString(), KavroTone::success, foot);
  ready_->setGlyph(KavroGlyph::check);
  ready_->setObjectName(QStringLiteral("kds.ready"));
  footer->addWidget(ready_);
  bumpAll_ = new KavroButton(QString(), [this] { if (onBumpAll_) onBumpAll_(); }, KavroButtonVariant::secondary,
                             KavroButtonSize::compact, foot);
  bumpAll_->setGlyph(KavroGlyph::checkCircle);
  bumpAll_->setObjectName(QStringLiteral("kds.bump_all"));
  footer->addWidget(bumpAll_);
  footer->addStretch(1);
  column->addWidget(foot);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  // Texts, colours and rows are all still empty here; rebuild() fills them.
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

// Called by place() for each card near the view, on every scroll step too, so the early return is
// what keeps scrolling from rebuilding cards. The busy set is narrowed before the ticket is moved
// from.
void KdsTicketCard::setData(KdsTicketView ticket, qint64 ageMinutes, QSet<QString> busyLineIds, bool bumpingAll) {
  QSet<QString> busy = ownBusy(ticket, busyLineIds);
  if (sameTicket(ticket, ticket_) && ageMinutes == age_ && busy == busy_ && bumpingAll == bumpingAll_) return;
  ticket_ = std::move(ticket);
  age_ = ageMinutes;
  busy_ = std::move(busy);
  bumpingAll_ = bumpingAll;
  ref_.rebuildNow();
}

// The busy lines of this ticket alone, so that another ticket's tap leaves this card as it is.
QSet<QString> KdsTicketCard::ownBusy(const KdsTicketView& ticket, const QSet<QString>& busyLineIds) {
  QSet<QString> own;
  for (const KdsLineView& line : ticket.lines())
    if (busyLineIds.contains(line.id())) own.insert(line.id());
  return own;
}

// Searches all descendants, since a row sits inside its sweep inside the keyed list. It returns
// null when the ticket has no row for that line.
KdsLineRow* KdsTicketCard::rowFor(const QString& lineId) const {
  return findChild<KdsLineRow*>(QStringLiteral("line.") + lineId);
}

// The column's parts as the constructor lays them out: border, header, the lines between their margins,
// and the footer around the ready tag or the bump-all button.
int KdsTicketCard::heightFor(const KdsTicketView& ticket, const QString& comboText, int width) {
  // Takes off the border on both sides and the 16 margins of the lines box: a card 314 wide leaves
  // its rows 280. fitRows() uses the same sum.
  const int inner = width - 2 - 32;
  int lines = 0;
  for (const KdsLineView& line : ticket.lines()) lines += KdsLineRow::heightFor(line, comboText, inner);
  return heightAround(ticket, lines);
}

// A lower bound that needs no text layout. Each row is at least kLeastHeight and the rest of the
// card is counted the same way, so measuring a card later can only make it taller than this
// estimate, never shorter.
int KdsTicketCard::leastHeightFor(const KdsTicketView& ticket) {
  return heightAround(ticket, int(ticket.lines().size()) * KdsLineRow::kLeastHeight);
}

int KdsTicketCard::heightAround(const KdsTicketView& ticket, int lines) {
  const int foot = int(kds::isReady(ticket) ? tagSpec().height : buttonSizeSpec(KavroButtonSize::compact).height);
  // The fixed parts add up to 102, so rows of 150 in total and a footer control of 36 make a card
  // 288 high.
  return 1 + 64 + (8 + lines + 8) + (4 + foot + 16) + 1;
}

// Brings all of the card up to date from its fields: tone first, since the header colours and the
// footer depend on it, then the rows, then their heights.
void KdsTicketCard::rebuild() {
  ++builds_;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  tone_ = kdsTone(ticket_, age_);
  const QColor KavroColors::*strong = tone_ == KavroTone::success   ? &KavroColors::success
                                      : tone_ == KavroTone::warning ? &KavroColors::warning
                                      : tone_ == KavroTone::danger  ? &KavroColors::danger
                                                                    : &KavroColors::accent;
  heading_->setText(kds::title(ticket_));
  round_->setVisible(kds::showsRoundTag(ticket_));
  round_->setText(trKey(*core, QStringLiteral("kds.round")) + QString::number(ticket_.number()));
  round_->setRole(const_cast<QColor KavroColors::*>(strong));
  waiter_->setVisible(kds::showsWaiterMark(ticket_));
  waiter_->setAccessibleName(trKey(*core, QStringLiteral("kds.waiter")));
  // Both icons were created as RoleIcon in the constructor, so the casts hold; they would have to
  // change along with it.
  static_cast<RoleIcon*>(waiter_)->setRole(const_cast<QColor KavroColors::*>(strong));
  static_cast<RoleIcon*>(clockIcon_)->setRole(const_cast<QColor KavroColors::*>(strong));
  ageText_->setText(KavroFormat::ltr(KavroFormat::elapsed(std::chrono::minutes(age_), KavroFormat::localeOf(this))));
  ageText_->setRole(const_cast<QColor KavroColors::*>(strong));
  QList<KeyedChild> rows;
  for (const KdsLineView& line : ticket_.lines()) {
    // The key is the line's id, so a row stays with its line when the order of lines changes. The
    // factory copies the line but reads the busy set when it runs.
    rows << KeyedChild{QStringLiteral("row-") + line.id(), [this, line, combo = trKey(*core, QStringLiteral("combo.in_combo"))] {
                         auto* row = new KdsLineRow(line, busy_.contains(line.id()), combo, onToggleLine_);
                         auto* sweep = new SweepCheck(row, 0, 8);
                         row->setSweep(sweep);
                         return sweep;
                       }};
  }
  lines_->setChildren(rows);
  // Brings rows that were kept up to date. A row just made by the factory already has this data,
  // and setLine() returns at once for it.
  for (const KdsLineView& line : ticket_.lines())
    if (KdsLineRow* row = rowFor(line.id())) row->setLine(line, busy_.contains(line.id()));
  // Has to come after setLine(), because new text can wrap to another number of lines.
  fitRows();
  const bool ready = tone_ == KavroTone::success;
  ready_->setVisible(ready);
  ready_->setLabel(trKey(*core, QStringLiteral("kds.ready")));
  // Exactly one of the tag and the button shows, and heightAround() counts just one. It chooses by
  // kds::isReady() and this code by tone, so the two have to agree for the card's height to be
  // right.
  bumpAll_->setVisible(!ready);
  bumpAll_->setLabel(trKey(*core, QStringLiteral("kds.bump_all")));
  bumpAll_->setBusy(bumpingAll_);
  update();
}

void KdsTicketCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitRows();
}

// Wrapped lines take the height the card's width gives them (the sweep around a row follows it).
void KdsTicketCard::fitRows() {
  if (width() <= 0) return;
  const int inner = width() - 2 - 32;
  for (KdsLineRow* row : findChildren<KdsLineRow*>()) {
    const int h = row->heightForWidth(inner);
    // The height alone is not enough to skip a row: the layout may have given it that height
    // without it being fixed, and the next layout could then change it.
    if (row->height() == h && row->minimumHeight() == h) continue;
    row->setFixedHeight(h);
    if (QWidget* sweep = row->parentWidget()) sweep->setFixedHeight(h);
  }
}

void KdsTicketCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const KavroColors& colors = KavroColors::of(this);
  // Half a pixel inwards, so that the border, one pixel wide, falls on whole pixels instead of
  // blurring over two.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath card;
  card.addRoundedRect(box, 16, 16);
  p.fillPath(card, colors.surface);
  p.save();
  // The clip rounds the upper corners of the header's tint. It is lifted again before the border
  // is drawn, as it would cut off the outer half of that line.
  p.setClipPath(card);
  // The header starts below the top margin of 1, so the tint needs one more pixel to reach the
  // header's lower edge.
  p.fillRect(QRectF(0, 0, width(), header_->height() + 1), toneColors(tone_, colors).fill);
  p.restore();
  p.setPen(QPen(colors.line, 1));
  p.drawPath(card);
}

// ---- the board -------------------------------------------------------------------------------------

DiscardPill::DiscardPill(std::function<void()> onTap, QWidget* parent) : PaintedControl(parent) {
  setObjectName(QStringLiteral("kds.discard"));
  new TactileScale(this, true, 0.97);
  setOnTap(std::move(onTap));
  setCursor(Qt::PointingHandCursor);
}

void DiscardPill::setLabel(const QString& label) {
  if (pill_.label == label) return;
  pill_.label = label;
  markAccessibleButton(this, label, true);
  updateGeometry();
  update();
}

// toSize() rounds to the nearest pixel and may round down; the extra pixel keeps the pill's edge
// inside the widget: 71.4 becomes 71, then 72.
QSize DiscardPill::sizeHint() const { return pill_.size().toSize() + QSize(1, 1); }

void DiscardPill::paintContent(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  pill_.paint(painter, this, QRectF(QPointF(0, 0), pill_.size()));
}

KdsBoardBody::KdsBoardBody(QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), acts_(ref_, queueViewsOver(this)) {
  setObjectName(QStringLiteral("kds-board"));
  QVBoxLayout* column = columnOf(this, 0);
  banners_ = new QWidget(this);
  columnOf(banners_, 0);
  offline_ = new NoticeBanner(QString(), ChipTone::warning, banners_);
  offline_->setIcon(QStringLiteral("wifi.slash"));
  offline_->setObjectName(QStringLiteral("kds.offline"));
  refused_ = new NoticeBanner(QString(), ChipTone::danger, banners_);
  refused_->setIcon(QStringLiteral("xmark.circle"));
  refused_->setObjectName(QStringLiteral("kds.refused"));
  refused_->setAction([this] { launch(ref_.notifier(board()).retryRefused(), "retry refused bumps"); });
  discard_ = new DiscardPill([this] { confirmDiscard(); });
  refused_->setTrailingWidget(discard_);
  // Each banner sits in a holder that carries the space of 12 above it. rebuild() shows and hides
  // the holder, so a hidden banner leaves no gap behind.
  for (QWidget* banner : {static_cast<QWidget*>(offline_), static_cast<QWidget*>(refused_)}) {
    auto* holder = new QWidget(banners_);
    columnOf(holder, 0, QMargins(0, 12, 0, 0))->addWidget(banner);
    banners_->layout()->addWidget(holder);
  }
  column->addWidget(banners_);
  body_ = new QWidget(this);
  columnOf(body_, 0);
  column->addWidget(body_, 1);
  scroll_ = new QScrollArea(body_);
  scroll_->setObjectName(QStringLiteral("kds.grid"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No bar on a touch screen; the pull to refresh works on a short board all the same.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  // The canvas can be resized before the first rebuild(). place() copes with that because tickets_
  // is still empty, so it never calls ageOf_, which is not set yet.
  gridHost_ = new KdsCanvas([this] { place(); });
  gridHost_->setAutoFillBackground(false);
  scroll_->setWidget(gridHost_);
  // The bar is hidden but still holds the scroll position, so each scroll step makes the cards
  // coming into view and drops those left behind.
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
  body_->layout()->addWidget(scroll_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
  // The loads start one frame later, when construction is over. The captured alive mark is checked
  // first, because the board may be gone before that frame comes.
  firstFrame_ = clock().nextFrame([this, alive = ref_.alive()](Millis) {
    if (!alive) return;
    KdsNotifier& kitchen = ref_.notifier(board());
    launch(kitchen.loadStations(), "kitchen stations");
    launch(kitchen.load(), "kitchen board");
  });
  // Ages and tones move on without a core call; the timer ends with the board.
  repaint_ = clock().every(kRepaint, [this, alive = ref_.alive()] {
    if (alive) ref_.rebuildNow();
  });
}

KdsBoardBody::~KdsBoardBody() = default;

KdsTicketCard* KdsBoardBody::cardFor(const QString& ticketId) const { return cards_.value(ticketId); }

QList<NoticeBanner*> KdsBoardBody::banners() const {
  QList<NoticeBanner*> shown;
  // isVisibleTo() follows the parents only up to the board, so it sees a hidden holder and still
  // answers correctly while the board itself is not on screen. It takes a non-const pointer, hence
  // the cast.
  for (NoticeBanner* b : {offline_, refused_})
    if (b->isVisibleTo(const_cast<KdsBoardBody*>(this))) shown << b;
  return shown;
}

void KdsBoardBody::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool phone = isPhone(this);
  // Another column count needs new grid rows, so a full rebuild is queued to run once this resize
  // has finished. With the same count it is enough to place the cards again.
  if (kdsColumns(width(), phone ? 16 : 24, phone) != columns_)
    QMetaObject::invokeMethod(this, [this] { ref_.rebuildNow(); }, Qt::QueuedConnection);
  else
    place();  // a taller view shows more rows
}

void KdsBoardBody::confirmDiscard() {
  launch(acts_.discardRefused(), "discard refused bumps");
}

// Runs whenever the board's state or the realtime connection changes, and on the repaint timer. It
// ends with place(), which reads the fields set here, so those have to be filled before that call.
void KdsBoardBody::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const KdsState s = ref_.watch(board());
  const bool realtime = ref_.watch(realtimeConnectedProvider);
  const WallTime now = clock().wallNow();
  const bool phone = isPhone(this);
  const int inset = phone ? 16 : 24;

  // Banners: offline, or else reconnecting; then the refused bumps.
  banners_->layout()->setContentsMargins(inset, 0, inset, 0);
  const bool offline = !s.online;
  // A banner told its text again lays the whole board out again: only what changed is set.
  offline_->parentWidget()->setVisible(offline || !realtime);
  const QString offlineText =
      trKey(*core, offline ? QStringLiteral("kds.offline_banner") : QStringLiteral("kds.reconnecting"));
  if (offline_->text() != offlineText) offline_->setText(offlineText);
  refused_->parentWidget()->setVisible(!s.deadBumps.isEmpty());
  const QString refusedText =
      QString::number(s.deadBumps.size()) + QStringLiteral(" · ") + trKey(*core, QStringLiteral("kds.refused"));
  if (refused_->text() != refusedText) refused_->setText(refusedText);
  const QString retry = trKey(*core, QStringLiteral("kds.retry"));
  if (retry != retry_) {
    retry_ = retry;
    refused_->setTrailing(BannerActionPill{retry});
  }
  const QString discard = trKey(*core, QStringLiteral("kds.discard"));
  if (discard_->label() != discard) {
    discard_->setLabel(discard);
    // The pill sits inside the banner, and a longer or shorter label changes the room that the
    // banner has to give it.
    refused_->updateGeometry();
  }

  // The body's state.
  BodyShows kind = BodyShows::grid;
  // A failure counts only until something has been loaded: after that the tickets stay on screen
  // even if a later read fails.
  if (!s.loaded) kind = s.loadFailed ? BodyShows::failed : BodyShows::loading;
  else if (s.tickets.isEmpty()) kind = BodyShows::clear;
  // The view is made again only when its kind changes, so the spinner and the retry button outlive
  // the repaint timer. For the grid state_ stays null and the scroll area shows instead.
  if (kind != stateKind_) {
    stateKind_ = kind;
    delete state_;
    state_ = nullptr;
    if (kind == BodyShows::failed) {
      state_ = new ErrorState(trKey(*core, QStringLiteral("kds.load_failed")),
                              [this] { launch(ref_.notifier(board()).load(), "kitchen board"); },
                              trKey(*core, QStringLiteral("history.retry")), body_);
      state_->setObjectName(QStringLiteral("kds.load_failed"));
    } else if (kind == BodyShows::loading) {
      state_ = new QWidget(body_);
      auto* centre = new QVBoxLayout(state_);
      centre->addWidget(new KavroSpinner(28), 0, Qt::AlignCenter);
      state_->setObjectName(QStringLiteral("kds.loading"));
    } else if (kind == BodyShows::clear) {
      state_ = new QWidget(body_);
      state_->setObjectName(QStringLiteral("kds.all_clear"));
      QVBoxLayout* centre = columnOf(state_, 12);
      centre->addStretch(1);
      auto* tile = new RoleBox(QBoxLayout::LeftToRight, &KavroColors::successSoft, 16, QMargins(18, 18, 18, 18), 0, state_);
      tile->setFixedSize(72, 72);
      auto* check = new KavroGlyphIcon(KavroGlyph::checkCircle, 36);
      check->setColorRole(&KavroColors::success);
      tile->box()->addWidget(check);
      centre->addWidget(tile, 0, Qt::AlignHCenter);
      centre->addWidget(new KavroRoleText(trKey(*core, QStringLiteral("kds.all_clear")), KavroType::title(),
                                     &KavroColors::textSecondary),
                        0, Qt::AlignHCenter);
      centre->addStretch(1);
    }
    if (state_) body_->layout()->addWidget(state_);
  }
  scroll_->setVisible(kind == BodyShows::grid);

  // The grid, rows filled from the start side; the cards in view kept by ticket.
  columns_ = kdsColumns(width(), inset, phone);
  // Left empty unless the grid shows, which makes place() remove every card.
  tickets_ = kind == BodyShows::grid ? s.tickets : QList<KdsTicketView>();
  busyLineIds_ = s.busyLineIds;
  bumpingAllIds_ = s.bumpingAllIds;
  // Holds copies of the state and the time, so a card made by a later scroll gets its age from the
  // same moment as the cards already there.
  ageOf_ = [s, now](const KdsTicketView& ticket) { return s.ageMinutes(ticket, now); };
  comboText_ = trKey(*core, QStringLiteral("combo.in_combo"));
  QSet<QString> listed;
  for (const KdsTicketView& ticket : tickets_) listed.insert(ticket.id());
  // Heights of tickets that left the board are dropped, or the cache would grow for as long as the
  // board is open.
  for (auto it = heights_.begin(); it != heights_.end();) it = listed.contains(it.key()) ? std::next(it) : heights_.erase(it);
  QList<QStringList> grid;
  for (int start = 0; start < tickets_.size(); start += columns_) {
    QStringList ids;
    // The last row is filled up with empty ids so that each row has the same length: five tickets
    // in three columns give one row of three ids and one of two ids and an empty one.
    for (int i = start; i < start + columns_; ++i) ids << (i < tickets_.size() ? tickets_[i].id() : QString());
    grid << ids;
  }
  grid_ = grid;
  place();
}

// A ticket's card height at a width, measured again only when the ticket or the width changed.
int KdsBoardBody::cardHeight(const KdsTicketView& ticket, int width) {
  if (const std::optional<int> known = measuredHeight(ticket, width)) return *known;
  const int height = KdsTicketCard::heightFor(ticket, comboText_, width);
  // There is one entry per ticket, so a new width replaces the old height. The ticket is kept with
  // it because only comparing values tells whether a reload changed it.
  heights_.insert(ticket.id(), Measured{ticket, comboText_, width, height});
  return height;
}

// Looks up a height without measuring, so place() can tell a known height from one it has to
// estimate. A different width, combo text or ticket content makes the entry count as unknown.
std::optional<int> KdsBoardBody::measuredHeight(const KdsTicketView& ticket, int width) const {
  const auto it = heights_.constFind(ticket.id());
  if (it != heights_.cend() && it->width == width && it->combo == comboText_ && sameTicket(it->ticket, ticket))
    return it->height;
  return std::nullopt;
}

// Spreads the measuring of far rows over frames, with at most one step waiting. Each step ends in
// place(), which asks for another while estimates remain: 200 unmeasured tickets take five steps.
// If the width changed in the meantime, place() finds the new width unmeasured and asks again with
// that one.
void KdsBoardBody::measureRest(int width) {
  if (measuring_.isActive()) return;
  measuring_ = clock().nextFrame([this, width, alive = ref_.alive()](Millis) {
    if (!alive) return;
    // A frame's share of the text layout: a rush of 200 tickets is whole within a few frames.
    constexpr int kPerFrame = 40;
    int measured = 0;
    for (const KdsTicketView& ticket : tickets_) {
      if (measuredHeight(ticket, width)) continue;
      cardHeight(ticket, width);
      if (++measured == kPerFrame) break;
    }
    place();
  });
}

KdsTicketCard* KdsBoardBody::makeCard(const KdsTicketView& ticket, qint64 age) {
  return new KdsTicketCard(
      ticket, age, [this](const KdsLineView& line) { launch(ref_.notifier(board()).toggleLine(line), "bump a line"); },
      [this, id = ticket.id()] {
        // The ticket is looked up by id at the moment of the tap, since the one the card was made
        // from may be out of date. If it has left the board, nothing is sent.
        const KdsState now = ref_.read(board());
        for (const KdsTicketView& t : now.tickets)
          if (t.id() == id) launch(ref_.notifier(board()).bumpAll(t), "bump a ticket");
      },
      busyLineIds_, bumpingAllIds_.contains(ticket.id()), gridHost_);
}

// Lays out the grid from the fields rebuild() filled: row heights first, then the range of rows in
// view, then the cards in them, and last the removal of the others. It runs on rebuilds, resizes,
// scrolling and measuring steps.
void KdsBoardBody::place() {
  // Setting the canvas height below can resize the canvas, which calls place() again from inside
  // itself; that inner call has to do nothing.
  if (placing_) return;
  placing_ = true;
  const int canvas = gridHost_->width();
  const bool phone = isPhone(this);
  const int inset = phone ? 16 : 24;
  constexpr int kSpacing = 16;
  const int columns = std::max(1, columns_);
  // The gaps and insets come off before dividing: 1024 wide with inset 24 and three columns gives
  // (1024 - 48 - 32) / 3 = 314. The floor of 1 keeps the width positive before the canvas has a
  // real size.
  const int cell = std::max(1, (canvas - 2 * inset - (columns - 1) * kSpacing) / columns);
  const bool rtl = layoutDirection() == Qt::RightToLeft;

  // Every row's top and height. The rows down to a screen below the view are measured (their tops place
  // the cards); further rows not measured yet stand at their least height until measured over the next
  // frames, so the first paint waits only on the text it shows.
  const int top = scroll_->verticalScrollBar()->value();
  const int bottom = top + scroll_->viewport()->height();
  const int measuredTo = bottom + scroll_->viewport()->height();
  QList<int> tops, heights;
  int y = inset;
  bool estimated = false;
  for (int start = 0; start < tickets_.size(); start += columns) {
    int h = 0;
    for (int i = start; i < std::min<int>(start + columns, tickets_.size()); ++i) {
      // Rows are walked from the top, so those above the view are measured as well; an estimate
      // there would shift the cards in view once it was corrected.
      std::optional<int> card = y <= measuredTo ? cardHeight(tickets_[i], cell) : measuredHeight(tickets_[i], cell);
      if (!card) {
        card = KdsTicketCard::leastHeightFor(tickets_[i]);
        estimated = true;
      }
      // The tallest card sets the row's height, and the next row starts below it.
      h = std::max(h, *card);
    }
    tops << y;
    heights << h;
    y += h + kSpacing;
  }
  // The gap after the last row is swapped for the bottom inset: two rows of 200 with inset 24
  // bring y to 456, and 456 - 16 + 24 = 464.
  const int total = tickets_.isEmpty() ? 0 : y - kSpacing + inset;
  // The scroll area resizes its widget, so this minimum is what gives it something to scroll.
  if (gridHost_->minimumHeight() != total) gridHost_->setMinimumHeight(total);
  if (estimated) measureRest(cell);

  // The rows in view and one either side.
  int first = 0;
  while (first < tops.size() && tops[first] + heights[first] < top) ++first;
  // The end of the range is exclusive. With rows 200 high at 24, 240, 456 and 672 and a view from
  // 300 to 600, first is 1 and last becomes 3.
  int last = first;
  while (last < tops.size() && tops[last] <= bottom) ++last;
  // The extra row on each side has its cards ready before a scroll brings them in; the example
  // above becomes rows 0 to 3.
  first = std::max(0, first - 1);
  last = std::min<int>(int(tops.size()), last + 1);
  // Without a size there is no view to fill, so an empty range keeps cards from being made for
  // nothing.
  if (canvas <= 0 || scroll_->viewport()->height() <= 0) last = first;

  QSet<QString> present;
  for (int r = first; r < last; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int i = r * columns + c;
      if (i >= tickets_.size()) break;
      const KdsTicketView& ticket = tickets_[i];
      const qint64 age = ageOf_(ticket);
      const bool bumpingAll = bumpingAllIds_.contains(ticket.id());
      KdsTicketCard* card = cards_.value(ticket.id());
      if (!card) {
        card = makeCard(ticket, age);
        cards_.insert(ticket.id(), card);
      } else {
        card->setData(ticket, age, busyLineIds_, bumpingAll);
      }
      const int x = inset + c * (cell + kSpacing);
      // The card takes its own height, not the row's, so shorter cards in a row end earlier. From
      // right to left the first column of the example moves from 24 to 1024 - 24 - 314 = 686.
      card->setGeometry(rtl ? canvas - x - cell : x, tops[r], cell, cardHeight(ticket, cell));
      card->show();
      present.insert(ticket.id());
    }
  }
  // Cards outside the range go, whether they scrolled away or their ticket left. deleteLater()
  // waits for the event loop, so a card whose own tap led here is not destroyed while its handler
  // is still running.
  for (auto it = cards_.begin(); it != cards_.end();) {
    if (!present.contains(it.key())) {
      if (*it) (*it)->deleteLater();
      it = cards_.erase(it);
    } else {
      ++it;
    }
  }
  placing_ = false;
}

}  // namespace kavro
