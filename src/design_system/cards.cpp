/*
 * Draws and lays out the system's cards, list rows, money bar and section headers. The card leaves
 * its children to a Qt column layout, while the row and the header place their child widgets by
 * hand and paint the rest themselves. Positions are worked out left to right and mirrored at the
 * last step for right-to-left. Setters store a value, then refresh what depends on it: the tap
 * handler and accessible name, the placement, the size hint or the painting. A size change places
 * things again, because hand-placed children and the card's mask follow the widget's current size.
 */
#include "design_system/cards.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <cmath>

#include "design_system/control_row.h"
#include "design_system/format.h"
#include "design_system/icons.h"
#include "design_system/money.h"
#include "design_system/spinner.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/motion.h"
#include "design_system/touch.h"
#include "toolkit/animation_controller.h"
#include "toolkit/direction.h"
#include "toolkit/text_painter.h"

namespace kavro {
namespace {

// Rounds up so that a fractional text width is not cut: 100.2 by 47.5 becomes 101 by 48.
QSize ceilSize(qreal w, qreal h) {
  return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

// Only the vertical position is centred; x is the left edge. With centreY 24 and side 16 the top
// is 16.
QRectF centredSquare(qreal x, qreal centreY, qreal side) {
  return QRectF(x, centreY - side / 2, side, side);
}

}  // namespace

// A 1 px pen straddles its path, so the path is inset by half a pixel to keep the whole stroke
// inside the box. The radius shrinks by the same half, which leaves the outer edge at the spec's
// radius.
void paintCardBox(QPainter& painter, const QRectF& box, const KavroColors& colors) {
  painter.save();
  painter.setPen(QPen(colors.hairline, 1));
  painter.setBrush(colors.surface);
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kCardSpec.radius - 0.5, kCardSpec.radius - 0.5);
  painter.restore();
}

// The list is empty whatever widget is passed, so a caller that loops over it draws no shadow.
QList<BoxShadow> elevationShadows(const QWidget*) {
  return {};
}

// The border drawn over clipped content, so content that runs to the edge does not cover it.
class KavroCard::Border : public QWidget {
 public:
  // A child of the card but not part of its column, so relayout() has to size it and keep it on
  // top.
  explicit Border(QWidget* card) : QWidget(card) {
    // It covers the whole card; without this it would take the clicks meant for the content below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(KavroColors::of(this).hairline, 1));
    painter.setBrush(Qt::NoBrush);
    // Uses the same inset and radius as paintCardBox(), so the border does not move when clipping
    // is switched on or off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardSpec.radius - 0.5,
                            kCardSpec.radius - 0.5);
  }
};

KavroCard::KavroCard(QWidget* child, QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)), border_(new Border(this)) {
  // With a Maximum policy the size hint is the greatest height a layout gives the card, so a hint
  // that is too low would cut wrapped content. sizeHint() corrects for that.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  border_->hide();
  if (child) addChild(child);
  relayout();
}

// Starts as an empty card, then applies the spacing and adds the children in list order; the
// second relayout() is what puts the spacing into the column.
KavroCard::KavroCard(const QList<QWidget*>& children, qreal spacing, QWidget* parent)
    : KavroCard(nullptr, parent) {
  spacing_ = spacing;
  for (QWidget* child : children) addChild(child);
  relayout();
}

KavroCard::~KavroCard() = default;

// The layout's plain hint may assume wider content than the card has. If it says 60 but the text
// wraps to 90 at the current width, the hint becomes 90; the height is raised here, not lowered.
QSize KavroCard::sizeHint() const {
  QSize hint = QWidget::sizeHint();
  if (width() > 0 && hasHeightForWidth()) hint.setHeight(std::max(hint.height(), heightForWidth(width())));
  return hint;
}

void KavroCard::addChild(QWidget* child) {
  column_->addWidget(child);
  // A newly parented child lands on top of its siblings and would cover the border.
  border_->raise();
}

void KavroCard::setSpacing(qreal spacing) {
  spacing_ = spacing;
  relayout();
}

void KavroCard::setPadding(std::optional<KavroInsets> padding) {
  padding_ = padding;
  relayout();
}

void KavroCard::setFlush(bool flush) {
  flush_ = flush;
  relayout();
}

void KavroCard::setClip(bool clip) {
  clip_ = clip;
  relayout();
}

// An explicit padding wins even over flush; flush only replaces the default padding with zero.
KavroInsets KavroCard::padding() const {
  if (padding_) return *padding_;
  return flush_ ? KavroInsets{} : KavroInsets::all(kCardSpec.padding);
}

// Brings margins, spacing, border and mask in line with the current fields and size. It is safe to
// repeat, and has to run after a change to any of them.
void KavroCard::relayout() {
  const KavroInsets p = padding();
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Content margins are physical left and right, so start and end are swapped by hand. With start
  // 16 and end 8, right-to-left gives left 8 and right 16.
  column_->setContentsMargins(qRound(rtl ? p.end : p.start), qRound(p.top), qRound(rtl ? p.start : p.end),
                              qRound(p.bottom));
  // Flush ignores the spacing but leaves spacing_ stored, so turning flush off brings it back.
  column_->setSpacing(flush_ ? 0 : qRound(spacing_));
  border_->setVisible(clipsContent());
  border_->setGeometry(rect());
  border_->raise();
  if (clipsContent()) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCardSpec.radius, kCardSpec.radius);
    // The mask cuts child widgets as well as the card's own painting. It is made of whole pixels,
    // so its corners are not smoothed; the antialiased border is drawn along them. It is fixed to
    // the current size and has to be rebuilt on a resize.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
  } else {
    // Without this the old rounded mask would stay after clipping is turned off, and at a stale
    // size after a resize.
    clearMask();
  }
  update();
}

void KavroCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const KavroColors& c = KavroColors::of(this);
  if (clipsContent()) {
    // The border comes on top of the content.
    painter.setPen(Qt::NoPen);
    // The mask already rounds the corners, so a plain rectangle is enough for the fill.
    painter.setBrush(c.surface);
    painter.drawRect(rect());
    return;
  }
  paintCardBox(painter, rect(), c);
}

void KavroCard::resizeEvent(QResizeEvent* event) {
  relayout();
  // The hint follows the width when the content wraps.
  if (event->size().width() != event->oldSize().width() && hasHeightForWidth()) updateGeometry();
}

// The margins hold start and end as left and right, so a change of direction has to work them out
// again.
void KavroCard::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) relayout();
  QWidget::changeEvent(event);
}

KavroRow::KavroRow(const QString& title, QWidget* parent)
    : PaintedControl(parent), title_(this), subtitle_(this), tactile_(new TactileScale(this, false)) {
  title_.setText(title);
  title_.setStyle(KavroType::title());
  subtitle_.setStyle(KavroType::bodySm());
  setPressedScale(rowSpec(false).pressedScale);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Runs after the title is set, since it copies the title into the accessible name. With no
  // action yet, the row starts out as plain text that cannot be pressed.
  rewire();
}

KavroRow::~KavroRow() = default;

// Goes through rewire() because the title is also the accessible name, both with and without an
// action.
void KavroRow::setTitle(const QString& title) {
  title_.setText(title);
  rewire();
  update();
}

void KavroRow::setSubtitle(const QString& subtitle) {
  subtitle_.setText(subtitle);
  describe();
  // The first subtitle adds a line to the row's height and clearing it takes the line away, so the
  // parent layout has to ask again.
  updateGeometry();
  place();
}

// A glyph hides the leading widget but does not delete it; clearing the glyph shows the widget
// again.
void KavroRow::setGlyph(std::optional<KavroGlyph> glyph) {
  glyph_ = glyph;
  if (leading_) leading_->setVisible(!glyph_);
  place();
}

// The row owns what is in a slot. A replaced widget is deleted later, from the event loop, so it
// may be swapped from inside its own signal handler. Passing the same widget again keeps it, and
// null empties the slot.
void KavroRow::adopt(QPointer<QWidget>& slot, QWidget* widget) {
  if (slot && slot != widget) slot->deleteLater();
  slot = widget;
  if (widget) {
    widget->setParent(this);
    // Changing the parent hides a widget, so it has to be shown again.
    widget->show();
  }
  updateGeometry();
  place();
}

void KavroRow::setLeading(QWidget* leading) {
  adopt(leading_, leading);
  // adopt() has just shown the widget; it is hidden again while a glyph holds the leading place.
  if (leading_) leading_->setVisible(!glyph_);
}

void KavroRow::setValueText(const QString& value) {
  valueText_ = value;
  describe();
  place();
}

void KavroRow::setValue(QWidget* value) {
  adopt(value_, value);
}

void KavroRow::setTrailing(QWidget* trailing) {
  adopt(trailing_, trailing);
}

void KavroRow::setAction(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  rewire();
  // An unset chevron follows the action, so gaining or losing one moves the trailing pieces and
  // the end of the text.
  place();
}

void KavroRow::setChevron(std::optional<bool> chevron) {
  chevron_ = chevron;
  place();
}

// Unset means a chevron exactly when there is an action; an explicit true or false overrides that.
bool KavroRow::showsChevron() const {
  return chevron_.value_or(bool(onTap_));
}

void KavroRow::setCompact(bool compact) {
  compact_ = compact;
  updateGeometry();
  update();
}

void KavroRow::setTitleStyle(std::optional<KavroTextStyle> style) {
  titleStyle_ = std::move(style);
  title_.setStyle(titleStyle_ ? *titleStyle_ : KavroType::title());
  updateGeometry();
  update();
}

// Shared by geometry(), which measures the value, and paintContent(), which draws it, so the box
// fits the text.
const KavroTextStyle& KavroRow::valueStyle() const {
  return KavroType::money();
}

void KavroRow::rewire() {
  if (onTap_) {
    // The handler holds its own copy of the action, so a change to onTap_ has no effect until
    // rewire() runs again. The haptic pulse comes before the action.
    PaintedControl::setOnTap([onTap = onTap_] {
      KavroHaptics::selection();
      onTap();
    });
    markAccessibleButton(this, title_.text(), true);
  } else {
    PaintedControl::setOnTap(nullptr);
    unmarkAccessibleButton(this);
    setAccessibleName(title_.text());
  }
  // No gesture without an action: no press, no spring.
  pressable().setEnabled(bool(onTap_));
}

void KavroRow::describe() {
  // What the row shows under and after its title is said after its name.
  QStringList parts;
  for (const QString& part : {subtitle_.text(), valueText_})
    if (!part.isEmpty()) parts << part;
  // Empty parts were skipped, so there is no stray comma: "Due today" and "3" give "Due today, 3",
  // and a lone "3" stays "3".
  setAccessibleDescription(parts.join(QStringLiteral(", ")));
}

// Counts one line for the title and one for a subtitle, if there is one. With line heights 22 and
// 18 and a text padding of 8 that is 22 + 18 + 16 = 56.
qreal KavroRow::textBlockHeight() const {
  const KavroRowSpec& row = rowSpec(compact_);
  qreal h = title_.style().lineHeight();
  if (!subtitle_.text().isEmpty()) h += KavroType::bodySm().lineHeight();
  return h + 2 * row.textPadding;
}

// Computes the boxes left to right; place() and paintContent() mirror them. The leading piece
// moves x inwards, the end pieces move end inwards, and the text gets what is left. With width
// 320, inset 16, a 20 wide chevron and a chevron gap of 8, the chevron spans 284 to 304 and end
// becomes 276. A 40 wide trailing widget then spans 236 to 276.
KavroRow::Geometry KavroRow::geometry(qreal width) const {
  const KavroRowSpec& row = rowSpec(compact_);
  Geometry g;
  const qreal h = height();
  const qreal cy = h / 2;
  qreal x = row.inset;
  if (glyph_) {
    g.leading = centredSquare(x, cy, row.glyphSize);
    x += row.glyphSize + row.leadingGap;
  } else if (leading_) {
    const QSize s = leading_->sizeHint();
    g.leading = QRectF(x, cy - s.height() / 2.0, s.width(), s.height());
    x += s.width() + row.leadingGap;
  }
  // From the end backwards.
  qreal end = width - row.inset;
  if (showsChevron()) {
    g.chevron = centredSquare(end - row.chevronSize, cy, row.chevronSize);
    end -= row.chevronSize + row.chevronGap;
  }
  if (trailing_) {
    const QSize s = trailing_->sizeHint();
    g.trailing = QRectF(end - s.width(), cy - s.height() / 2.0, s.width(), s.height());
    end -= s.width() + row.gap;
  }
  if (value_ || !valueText_.isEmpty()) {
    // A value widget takes precedence over the text. The huge measuring width keeps the text on
    // one line at its natural width.
    const QSizeF s = value_ ? QSizeF(value_->sizeHint())
                            : QSizeF(TextPainter::measure(valueText_, valueStyle(), 1e6).size);
    g.value = QRectF(end - s.width(), cy - s.height() / 2, s.width(), s.height());
    end -= s.width() + row.gap;
  }
  // When the side pieces meet or overlap the text gets width 0 instead of a negative one: x 120
  // and end 100 give 0.
  g.text = QRectF(x, row.textPadding, std::max<qreal>(0, end - x), h - 2 * row.textPadding);
  return g;
}

void KavroRow::place() {
  const Geometry g = geometry(width());
  // With a glyph set, g.leading is the glyph's box and not the hidden widget's, so the widget is
  // left where it is.
  if (!glyph_) placeMirrored(this, leading_, g.leading);
  placeMirrored(this, value_, g.value);
  placeMirrored(this, trailing_, g.trailing);
  update();
}

QSize KavroRow::sizeHint() const {
  const KavroRowSpec& row = rowSpec(compact_);
  qreal h = std::max(row.minHeight, textBlockHeight());
  qreal w = 2 * row.inset + title_.measure(1e6).size.width();
  for (QWidget* child : {leading_.data(), value_.data(), trailing_.data()}) {
    if (!child) continue;
    // The tallest piece decides the height: a minimum of 48, a text block of 56 and a trailing
    // widget of 60 give 60.
    h = std::max<qreal>(h, child->sizeHint().height());
    w += child->sizeHint().width() + row.gap;
  }
  if (glyph_) w += row.glyphSize + row.leadingGap;
  if (showsChevron()) w += row.chevronSize + row.chevronGap;
  return ceilSize(w, h);
}

// The row may shrink to its two insets in width, where the text box falls to zero, but it keeps
// its full height.
QSize KavroRow::minimumSizeHint() const {
  const KavroRowSpec& row = rowSpec(compact_);
  return QSize(int(2 * row.inset), sizeHint().height());
}

void KavroRow::paintContent(QPainter& painter) {
  const KavroColors& c = KavroColors::of(this);
  const Geometry g = geometry(width());
  const Qt::LayoutDirection dir = layoutDirection();
  if (glyph_) paintGlyphFor(this, painter, mirrorRect(this, g.leading), *glyph_, c.textSecondary, false);

  const bool hasSubtitle = !subtitle_.text().isEmpty();
  const qreal titleH = title_.style().lineHeight();
  const qreal subH = hasSubtitle ? KavroType::bodySm().lineHeight() : 0;
  // Centres title and subtitle as one block. With the text centre at 28 and heights 22 and 18 the
  // top is 8; without a subtitle the title starts at 17.
  const qreal top = g.text.center().y() - (titleH + subH) / 2;
  painter.setPen(c.text);
  title_.setOptions({1, Qt::AlignLeading | Qt::AlignVCenter, dir});
  title_.paint(painter, mirrorRect(this, QRectF(g.text.left(), top, g.text.width(), titleH)));
  if (hasSubtitle) {
    painter.setPen(c.textSecondary);
    subtitle_.setOptions({1, Qt::AlignLeading | Qt::AlignVCenter, dir});
    subtitle_.paint(painter, mirrorRect(this, QRectF(g.text.left(), top + titleH, g.text.width(), subH)));
  }
  if (!value_ && !valueText_.isEmpty()) {
    painter.setPen(c.text);
    TextPainter::paint(painter, mirrorRect(this, g.value), valueText_, valueStyle(),
                       {1, Qt::AlignLeading | Qt::AlignVCenter, dir});
  }
  if (showsChevron()) {
    paintGlyphFor(this, painter, mirrorRect(this, g.chevron), KavroGlyph::chevronForward, c.textMuted, false);
  }
}

// The child widgets are in no layout, so nothing else moves them when the row changes size.
void KavroRow::resizeEvent(QResizeEvent*) {
  place();
}

void KavroRow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) place();
  PaintedControl::changeEvent(event);
}

// Qt hands an unaccepted press on to the parent widget, and the release would follow it. Accepting
// it here lets a title or subtitle hint work even on a row without an action.
void KavroRow::mousePressEvent(QMouseEvent* event) {
  PaintedControl::mousePressEvent(event);
  if (wantsPress(title_.hint(), event) || wantsPress(subtitle_.hint(), event)) event->accept();
}

void KavroRow::mouseReleaseEvent(QMouseEvent* event) {
  PaintedControl::mouseReleaseEvent(event);
  if (title_.hint() || subtitle_.hint()) event->accept();
}

KavroMoneyBar::KavroMoneyBar(const QString& label, qint64 amount, const QString& currency,
                             std::function<void()> onTap, QWidget* parent)
    : PaintedControl(parent),
      label_(this),
      noteLabel_(this),
      amount_(new MoneyTransition(this)),
      onTap_(std::move(onTap)),
      tactile_(new TactileScale(this, false)) {
  label_.setText(label);
  noteLabel_.setStyle(KavroType::bodySm());
  setPressedScale(MotionSpec::pressScale);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Has to come before setBarSize(), which reads this look back and changes only its split flag.
  amount_->setLook({amount, currency, false, false, &KavroType::moneyMd(), std::nullopt}, false);
  // Sets the label style and the height, and ends in rewire(), which connects the action stored by
  // the initialiser list.
  setBarSize(KavroButtonSize::regular);
}

KavroMoneyBar::~KavroMoneyBar() = default;

const KavroMoneyBarSpec& KavroMoneyBar::form() const {
  return moneyBarSpec(size_);
}

void KavroMoneyBar::setLabel(const QString& label) {
  label_.setText(label);
  rewire();
}

// Edits a copy of the current look, so the split chosen by setBarSize() is kept. The bar is marked
// again because its spoken name contains the amount.
void KavroMoneyBar::setAmount(qint64 amount, const QString& currency) {
  MoneyLook look = amount_->look();
  look.amount = amount;
  look.currency = currency;
  amount_->setLook(look);
  markAccessibleButton(this, spokenText(), isInteractive());
}

QString KavroMoneyBar::spokenText() const {
  // The amount it shows is part of what it says ("Charge, SAR 9.00").
  const QString amount = MoneyLayout(amount_->look(), KavroFormat::localeOf(this)).text();
  return label_.text().isEmpty() ? amount : label_.text() + QStringLiteral(", ") + amount;
}

void KavroMoneyBar::setAction(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  rewire();
}

void KavroMoneyBar::setBarSize(KavroButtonSize size) {
  // Stored first, because form() reads it for the style and the height below.
  size_ = size;
  label_.setStyle(form().labelStyle);
  MoneyLook look = amount_->look();
  // The bar form shows the currency label smaller and fainter.
  look.split = isBarForm();
  amount_->setLook(look, false);
  setFixedHeight(int(form().height));
  rewire();
}

void KavroMoneyBar::setBarEnabled(bool enabled) {
  enabled_ = enabled;
  rewire();
}

void KavroMoneyBar::setBusy(bool busy) {
  // A repeated call with the same value must not restart the spinner's turn.
  if (busy_ == busy) return;
  busy_ = busy;
  setOpacity(busy ? moneyBarSpec(size_).busyOpacity : 1.0);
  if (busy) {
    spinner_ = startSpinnerTurn(this);
  } else {
    spinner_.reset();
  }
  rewire();
}

void KavroMoneyBar::setNote(const QString& note) {
  note_ = note;
  noteLabel_.setText(note);
  update();
}

// A bar that is not interactive gets a null handler and no press spring, but keeps its spoken name
// and is marked as unavailable.
void KavroMoneyBar::rewire() {
  const bool interactive = isInteractive();
  PaintedControl::setOnTap(interactive ? impactThen(onTap_) : nullptr);
  pressable().setEnabled(interactive);
  markAccessibleButton(this, spokenText(), interactive);
  updateGeometry();
  update();
}

// Both branches set a fill; paintContent() dereferences it without a check, so a new branch has to
// set one too.
KavroButtonColors KavroMoneyBar::colors() const {
  const KavroColors& c = KavroColors::of(this);
  if (enabled_) return {c.ink, c.onInk};
  return {c.surfaceSunken, c.textMuted};
}

// Left-to-right box of the amount. In the bar form the label goes first: with inner edges 16 and
// 304, a label of 80 and an amount gap of 12, the amount gets 108 to 304. Otherwise it sits at the
// end at its natural width, so 90 wide gives 214 to 304. A label that fills the bar leaves the
// amount a width of 0.
QRectF KavroMoneyBar::amountBox() const {
  const KavroMoneyBarSpec& f = form();
  const QRectF inner = QRectF(rect()).adjusted(f.padding, 0, -f.padding, 0);
  const qreal natural = amount_->naturalSize().width();
  if (isBarForm() && !busy_ && !showsNote()) {
    // The label keeps its natural width where it can; the amount fills the rest.
    const qreal labelW = std::min(label_.measure(1e6).size.width(), inner.width());
    const qreal left = inner.left() + labelW + form().amountGap;
    return QRectF(left, inner.top(), std::max<qreal>(0, inner.right() - left), inner.height());
  }
  const qreal w = std::min(natural, std::max<qreal>(0, inner.width()));
  return QRectF(inner.right() - w, inner.top(), w, inner.height());
}

// Shrinks but does not enlarge: a natural width of 200 in a room of 150 gives 0.75, and 100 in 150
// gives 1.
qreal KavroMoneyBar::amountScale() const {
  const qreal natural = amount_->naturalSize().width();
  const qreal room = amountBox().width();
  return natural > room && natural > 0 ? room / natural : 1.0;
}

QSize KavroMoneyBar::sizeHint() const {
  const KavroMoneyBarSpec& f = form();
  const qreal end = showsNote() ? noteLabel_.measure(1e6).size.width()
                    : busy_      ? form().spinnerSize
                                 : amount_->naturalSize().width();
  // With padding 20, label 80, gap 12 and an amount of 90 the width is 40 + 80 + 12 + 90 = 222.
  return ceilSize(2 * f.padding + label_.measure(1e6).size.width() + form().gap + end, f.height);
}

QSize KavroMoneyBar::minimumSizeHint() const {
  return ceilSize(2 * form().padding, form().height);
}

// The end piece (spinner, note or amount) is settled first, because the label's box stops a gap
// before its left edge.
void KavroMoneyBar::paintContent(QPainter& painter) {
  const KavroMoneyBarSpec& f = form();
  const KavroButtonColors pair = colors();
  const Qt::LayoutDirection dir = layoutDirection();
  painter.setPen(Qt::NoPen);
  painter.setBrush(*pair.fill);
  painter.drawRoundedRect(rect(), f.radius, f.radius);

  const QRectF inner = QRectF(rect()).adjusted(f.padding, 0, -f.padding, 0);
  const TextOptions oneLine{1, Qt::AlignLeading | Qt::AlignVCenter, dir};
  QRectF endPiece;  // left-to-right
  if (busy_) {
    endPiece = centredSquare(inner.right() - form().spinnerSize, inner.center().y(), form().spinnerSize);
    paintSpinnerArc(painter, mirrorRect(this, endPiece), pair.content, spinnerStroke(form().spinnerSize),
                    spinner_ ? spinner_->value() : 0.0);
  } else if (showsNote()) {
    // The note takes what it needs beside the label's own width; only when both cannot fit does each
    // give way, the note down to half the bar.
    const qreal labelW = label_.measure(1e6).size.width();
    // With an inner width of 288 and a gap of 12, a label of 80 leaves the note up to 196. A label
    // of 200 would leave 76, so the note gets half, 144, and the label is cut to 288 - 144 - 12 =
    // 132.
    const qreal noteW = std::min(noteLabel_.measure(1e6).size.width(),
                                 std::max(inner.width() / 2, inner.width() - labelW - form().gap));
    endPiece = QRectF(inner.right() - noteW, inner.top(), noteW, inner.height());
    painter.setPen(pair.content);
    noteLabel_.setOptions(oneLine);
    noteLabel_.paint(painter, mirrorRect(this, endPiece));
  } else {
    endPiece = amountBox();
    const QRectF visual = mirrorRect(this, endPiece);
    // At the end of the bar: the right in left-to-right, the left in right-to-left.
    const Qt::Alignment atEnd = Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight);
    // The box is already mirrored, so the alignment is absolute; a relative one would be flipped a
    // second time in right-to-left.
    amount_->paint(painter, visual, pair.content, atEnd);
  }
  // Has to pick the same gap as amountBox(). There the amount began at 108, so taking off 12 and
  // the inner edge 16 gives the label back its 80.
  const qreal gap = (isBarForm() && !busy_ && !showsNote()) ? form().amountGap : form().gap;
  const QRectF labelBox(inner.left(), inner.top(), std::max<qreal>(0, endPiece.left() - gap - inner.left()),
                        inner.height());
  painter.setPen(pair.content);
  label_.setOptions(oneLine);
  label_.paint(painter, mirrorRect(this, labelBox));
}

// As in the row, the label's hint can claim a press that the base class leaves unaccepted.
void KavroMoneyBar::mousePressEvent(QMouseEvent* event) {
  PaintedControl::mousePressEvent(event);
  if (wantsPress(label_.hint(), event)) event->accept();
}

void KavroMoneyBar::mouseReleaseEvent(QMouseEvent* event) {
  PaintedControl::mouseReleaseEvent(event);
  if (label_.hint()) event->accept();
}

KavroSectionHeader::KavroSectionHeader(const QString& label, QWidget* parent)
    : QWidget(parent), label_(this) {
  label_.setStyle(sectionHeaderSpec().labelStyle);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setLabel(label);
}

void KavroSectionHeader::setLabel(const QString& label) {
  // Scripts without case (Arabic) come through unchanged.
  label_.setText(label.toUpper());
  // The spoken name keeps the case as given; only the drawn label is in capitals.
  setAccessibleName(label);
}

void KavroSectionHeader::setGlyph(std::optional<KavroGlyph> glyph) {
  glyph_ = glyph;
  update();
}

void KavroSectionHeader::setIcon(const QString& name) {
  icon_ = name;
  update();
}

// The header owns the trailing widget: a replaced one is deleted later, and null removes it.
void KavroSectionHeader::setTrailing(QWidget* trailing) {
  if (trailing_ && trailing_ != trailing) trailing_->deleteLater();
  trailing_ = trailing;
  if (trailing) {
    trailing->setParent(this);
    trailing->show();
  }
  updateGeometry();
  place();
}

// An icon name that resolves to nothing counts as no mark, so the size hint and the painting leave
// no empty space for it.
bool KavroSectionHeader::hasMark() const {
  return glyph_ || (!icon_.isEmpty() && resolveIcon(icon_, false).kind != ResolvedIcon::Kind::none);
}

// Sets the widget against the end edge, centred vertically: 40 wide in a header of 300 starts at
// 260, before mirroring.
void KavroSectionHeader::place() {
  if (!trailing_) return;
  const QSize s = trailing_->sizeHint();
  placeMirrored(this, trailing_,
                QRectF(width() - s.width(), (height() - s.height()) / 2.0, s.width(), s.height()));
}

QSize KavroSectionHeader::sizeHint() const {
  qreal h = std::max(sectionHeaderSpec().minHeight, sectionHeaderSpec().labelStyle.lineHeight());
  qreal w = label_.measure(1e6).size.width();
  if (hasMark()) w += sectionHeaderSpec().markSize + sectionHeaderSpec().gap;
  if (trailing_) {
    h = std::max<qreal>(h, trailing_->sizeHint().height());
    w += sectionHeaderSpec().gap + trailing_->sizeHint().width();
  }
  return ceilSize(w, h);
}

// The width may go down to 0, since the label is given whatever room is left; the height does not
// give way.
QSize KavroSectionHeader::minimumSizeHint() const {
  return QSize(0, sizeHint().height());
}

void KavroSectionHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor color = KavroColors::of(this).textSecondary;
  const qreal cy = height() / 2.0;
  qreal x = 0;
  if (hasMark()) {
    const QRectF mark = mirrorRect(this, centredSquare(0, cy, sectionHeaderSpec().markSize));
    // A glyph wins when both a glyph and an icon name are set.
    if (glyph_) {
      paintGlyphFor(this, painter, mark, *glyph_, color, false);
    } else {
      paintIconFor(this, painter, mark, icon_, color);
    }
    x += sectionHeaderSpec().markSize + sectionHeaderSpec().gap;
  }
  // With a mark of 16, a gap of 8 and a 40 wide trailing widget in 300, the label runs from 24 to
  // 252. Reading the same size hint as place() keeps it clear of the widget.
  const qreal end = trailing_ ? width() - trailing_->sizeHint().width() - sectionHeaderSpec().gap : width();
  painter.setPen(color);
  label_.setOptions({1, Qt::AlignLeading | Qt::AlignVCenter, layoutDirection()});
  label_.paint(painter, mirrorRect(this, QRectF(x, 0, std::max<qreal>(0, end - x), height())));
}

void KavroSectionHeader::resizeEvent(QResizeEvent*) {
  place();
}

bool KavroSectionHeader::event(QEvent* event) {
  // The trailing part sits outside any layout: when its size hint changes (a count filled in) it
  // asks here, and is placed again.
  if (event->type() == QEvent::LayoutRequest) {
    // The new size may change the header's own hint, so its parent layout is told as well.
    updateGeometry();
    place();
  }
  return QWidget::event(event);
}

}  // namespace kavro
