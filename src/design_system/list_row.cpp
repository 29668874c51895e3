/*
 * Paints a tappable list row in four variants and a label-with-value summary line. setData is the
 * entry point of both: it takes the data, sets the texts and accessibility, then asks for a new
 * layout and a repaint. The row works out its boxes in geometryAt, in left-to-right coordinates,
 * and the size hints, the child placement and the painting all draw on the same measures;
 * mirroring happens only when a box is used. Text that is measured in one method and painted in
 * another has to keep the same style and options in both, or it no longer fits its box.
 */
#include "design_system/list_row.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "design_system/button.h"
#include "design_system/control_row.h"
#include "design_system/format.h"
#include "design_system/money.h"
#include "design_system/touch.h"
#include "toolkit/direction.h"
#include "toolkit/text_painter.h"

namespace kavro {
namespace {

// Row measures.
constexpr qreal kMinHeight = 64;
constexpr qreal kEndGap = 20;
constexpr qreal kLeadingGap = 16;
// Kept above and below both the text and the value box; the action and trailing views get no such
// inset in the row height.
constexpr qreal kTextInset = 12;
constexpr qreal kSubtitleGap = 2;
constexpr qreal kValueGap = 16;
constexpr qreal kGap = 12;
constexpr qreal kGlyphSize = 22;
constexpr qreal kBadgeSize = 32;
constexpr qreal kBadgeGlyph = 16;
constexpr qreal kChevronSize = 18;
constexpr qreal kPillGap = 4;
constexpr qreal kPillHeight = 26;
constexpr qreal kStripeWidth = 4;
constexpr qreal kPressedScale = 0.985;

// Summary line measures.
constexpr qreal kSummaryGap = 16;
constexpr qreal kSummaryMin = 36;
constexpr qreal kSummaryMinEmphasis = 48;

// Rounds up, so that a text 100.2 wide gets 101 pixels and is not cut.
QSize ceilSize(qreal w, qreal h) {
  return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

// Centres on the vertical axis only; x is the left edge of the result.
QRectF centred(qreal x, qreal centreY, QSizeF size) {
  return QRectF(x, centreY - size.height() / 2, size.width(), size.height());
}

}  // namespace

QColor toneForeground(KavroTone tone, const KavroColors& colors) {
  return toneColors(tone, colors).foreground;
}

QColor toneFill(KavroTone tone, const KavroColors& colors) {
  return toneColors(tone, colors).fill;
}

// setData comes last because it ends in place(), which measures the title and so needs the styles
// already set.
KavroListRow::KavroListRow(KavroListRowData data, QWidget* parent)
    : PaintedControl(parent),
      title_(this),
      subtitle_(this),
      pillLabel_(this),
      tactile_(new TactileScale(this, false)) {
  title_.setStyle(KavroType::title());
  subtitle_.setStyle(KavroType::bodySm());
  pillLabel_.setStyle(KavroType::labelSm());
  setPressedScale(kPressedScale);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setData(std::move(data));
}

KavroListRow::~KavroListRow() = default;

// Replaces the whole content and can be called again on a living row. The row takes over the
// widgets in `data`, including a value view that its variant does not show. The steps depend on
// their order: views and button must be settled before rewire() and place() read them.
void KavroListRow::setData(KavroListRowData data) {
  data_ = std::move(data);
  title_.setText(data_.title);
  subtitle_.setText(data_.subtitle.value_or(QString()));
  pillLabel_.setText(data_.status ? data_.status->label : QString());
  // The views belong to the row; a view that is no longer given goes.
  auto adopt = [this](QPointer<QWidget>& slot, QWidget* widget) {
    // The same widget given again is kept; only a different one, or none, retires the old view.
    if (slot && slot != widget) {
      slot->hide();  // until it is deleted: a rebound row must not show the old view at its corner
      slot->deleteLater();
    }
    slot = widget;
    // setParent hides a widget, so it has to be shown again afterwards.
    if (widget) {
      widget->setParent(this);
      widget->show();
    }
  };
  adopt(valueView_, data_.variant == KavroListRowVariant::bill ? data_.valueView : nullptr);
  // Only a bill row shows a value view. In the other variants it would have no owner, so it is
  // deleted here.
  if (data_.valueView && data_.variant != KavroListRowVariant::bill) data_.valueView->deleteLater();
  // From here on valueView_ alone tracks the widget; the plain pointer in data_ would dangle once
  // the view is deleted. The trailing view is handled the same way.
  data_.valueView = nullptr;
  adopt(trailing_, data_.trailing);
  data_.trailing = nullptr;
  if (data_.actionLabel) {
    // The button is made on first need and reused by later calls, which only change its label,
    // callback and state.
    if (!action_)
      action_ =
          new KavroButton(QString(), nullptr, KavroButtonVariant::secondary, KavroButtonSize::compact, this);
    action_->setLabel(*data_.actionLabel);
    action_->setAction(data_.onAction);
    // A label without a callback still shows the button, but disabled.
    action_->setButtonEnabled(bool(data_.onAction));
    action_->show();
  } else if (action_) {
    action_->deleteLater();
    // Cleared at once, since the measuring code tests this pointer while the button itself lives
    // on until the event loop deletes it.
    action_ = nullptr;
  }
  rewire();
  // The parent layout is told that the hints changed, but the row may keep its size and then gets
  // no resize event, so the children are also placed directly.
  updateGeometry();
  place();
}

// Brings the tap handler and the accessible name, role and description in line with data_. It has
// to run after each change of data_, because the handler keeps its own copy of the callback.
void KavroListRow::rewire() {
  // What the row shows under its title is said after its name.
  setAccessibleDescription(data_.subtitle.value_or(QString()));
  if (data_.onTap) {
    PaintedControl::setOnTap([onTap = data_.onTap] {
      KavroHaptics::selection();
      onTap();
    });
    markAccessibleButton(this, data_.title, true, data_.selected);
  } else {
    PaintedControl::setOnTap(nullptr);
    unmarkAccessibleButton(this);
    setAccessibleName(data_.title);
  }
  // What the row paints beside its title, so that a screen reader hears the amount too.
  QStringList more;
  for (const QString& part : {data_.subtitle.value_or(QString()), trailingText()})
    if (!part.isEmpty()) more << part;
  // Empty parts are left out, so no stray comma is read: subtitle "Today" with value "3" gives
  // "Today, 3", and "3" alone stays "3".
  setAccessibleDescription(more.join(QStringLiteral(", ")));
  // Without a tap callback the row gives no press feedback.
  pressable().setEnabled(bool(data_.onTap));
}

// A chevron needs a tap callback as well as the flag. A pick row never has one, as its radio or
// check mark stands at that end.
bool KavroListRow::showsChevron() const {
  return data_.variant != KavroListRowVariant::pick && data_.onTap && data_.showChevron;
}

// paintContent reads the glyph without testing it, relying on this answer being false for a nav or
// pick row that has none.
bool KavroListRow::hasLeadingMark() const {
  switch (data_.variant) {
    case KavroListRowVariant::nav:
    case KavroListRowVariant::pick:
      return data_.glyph.has_value();
    case KavroListRowVariant::ledger:
      return true;
    case KavroListRowVariant::bill:
      return false;
  }
  return false;
}

// A missing amount counts as zero, and zero counts as positive. badgeColors and trailingColor
// split at the same point, so the sign, the badge and the figure agree; change them together.
KavroGlyph KavroListRow::badgeGlyph() const {
  return data_.amount.value_or(0) < 0 ? KavroGlyph::minus : KavroGlyph::plus;
}

ToneColors KavroListRow::badgeColors() const {
  return toneColors(data_.amount.value_or(0) < 0 ? KavroTone::danger : KavroTone::success,
                    KavroColors::of(this));
}

// Guards the value text for the measuring, painting and accessibility code. For a bill it also
// guarantees that an amount or a value is present, which trailingText relies on when it reads the
// value unchecked. A value view takes the place of the text.
bool KavroListRow::paintsValueText() const {
  switch (data_.variant) {
    case KavroListRowVariant::nav:
      return data_.value.has_value();
    case KavroListRowVariant::ledger:
      return true;
    case KavroListRowVariant::bill:
      return !valueView_ && (data_.amount || data_.value);
    case KavroListRowVariant::pick:
      return false;
  }
  return false;
}

// Wider than paintsValueText: it asks whether a value box is needed at all, which is also true for
// a mark, a view or a bill that has nothing but a status pill.
bool KavroListRow::hasTrailingValue() const {
  if (data_.variant == KavroListRowVariant::pick) return true;  // the radio or check mark
  if (data_.variant == KavroListRowVariant::bill)
    return valueView_ || data_.amount || data_.value || data_.status;
  return paintsValueText();
}

// A bill prefers its amount and falls back to the plain value. A ledger row asks for the signed
// form, with a missing amount taken as zero.
QString KavroListRow::trailingText() const {
  if (!paintsValueText()) return {};
  const QString language = KavroFormat::localeOf(this);
  switch (data_.variant) {
    case KavroListRowVariant::ledger:
      return MoneyLayout(
                 {data_.amount.value_or(0), data_.currency, true, false, &KavroType::money(), std::nullopt},
                 language)
          .text();
    case KavroListRowVariant::bill:
      if (data_.amount)
        return MoneyLayout({*data_.amount, data_.currency, false, false, &KavroType::money(), std::nullopt},
                           language)
            .text();
      return *data_.value;
    default:
      return data_.value.value_or(QString());
  }
}

// For a pick row this is the colour of the radio or check mark rather than of a text.
QColor KavroListRow::trailingColor() const {
  const KavroColors& c = KavroColors::of(this);
  switch (data_.variant) {
    case KavroListRowVariant::nav:
      return c.textSecondary;
    case KavroListRowVariant::ledger:
      return data_.amount.value_or(0) < 0 ? c.danger : c.success;
    case KavroListRowVariant::bill:
      return c.text;
    case KavroListRowVariant::pick:
      return data_.selected ? c.ink : c.textMuted;
  }
  return c.text;
}

// The first match wins: an explicit stripe, then the tone, then the ink of a selected bill. A
// selected bill with a danger tone therefore keeps the danger stripe.
std::optional<QColor> KavroListRow::stripeColor() const {
  if (data_.stripe) return data_.stripe;
  const KavroColors& c = KavroColors::of(this);
  if (data_.tone) return toneForeground(*data_.tone, c);
  if (data_.selected && data_.variant == KavroListRowVariant::bill) return c.ink;
  return std::nullopt;
}

std::optional<QColor> KavroListRow::background() const {
  if (data_.selected && data_.variant == KavroListRowVariant::bill) return KavroColors::of(this).inkSoft;
  return std::nullopt;
}

// Size of the value text on a single line, unlimited by the row. The look and style built here
// must match those in paintContent, or the painted text would not fit the box reserved for it.
QSizeF KavroListRow::valueTextSize() const {
  if (!paintsValueText()) return {};
  const bool money = data_.variant == KavroListRowVariant::ledger ||
                     (data_.variant == KavroListRowVariant::bill && data_.amount);
  if (money) {
    const MoneyLook look{
        data_.variant == KavroListRowVariant::ledger ? data_.amount.value_or(0) : *data_.amount,
        data_.currency,
        data_.variant == KavroListRowVariant::ledger,
        false,
        &KavroType::money(),
        std::nullopt};
    return MoneyLayout(look, KavroFormat::localeOf(this)).naturalSize();
  }
  const KavroTextStyle& style =
      data_.variant == KavroListRowVariant::bill ? KavroType::numMd() : KavroType::body();
  // The width of 1e6 is large enough that the text does not wrap.
  return TextPainter::measure(trailingText(), style, 1e6).size;
}

// Size of the whole value box, with the status pill stacked under the value in a bill. A value 20
// high gives 20 + 4 + 26 = 50; a pill on its own takes 26, without the gap.
QSizeF KavroListRow::valueSize() const {
  if (data_.variant == KavroListRowVariant::pick) return {kGlyphSize, kGlyphSize};
  QSizeF value = valueView_ ? QSizeF(valueView_->sizeHint()) : valueTextSize();
  if (data_.variant != KavroListRowVariant::bill || !data_.status) return value;
  const qreal pillW = KavroStatusPill::naturalWidth(pillLabel_);
  const qreal gap = value.isEmpty() ? 0 : kPillGap;
  return {std::max(value.width(), pillW), value.height() + gap + kPillHeight};
}

// Counts the lines each text takes at this width, held between 1 and 2: an empty title still
// reserves a line, and a longer text is limited to two. A missing subtitle counts 0, which also
// drops its gap in textHeight.
KavroListRow::TextLines KavroListRow::textLines(qreal width) const {
  const auto lines = [width](const QString& text, const KavroTextStyle& style) {
    return std::clamp(TextPainter::measure(text, style, width, {2, Qt::AlignLeading | Qt::AlignTop}).lines, 1, 2);
  };
  return {lines(data_.title, title_.style()), data_.subtitle ? lines(*data_.subtitle, KavroType::bodySm()) : 0};
}

qreal KavroListRow::textHeight(TextLines lines) const {
  qreal h = lines.title * title_.style().lineHeight();
  if (lines.subtitle > 0) h += kSubtitleGap + lines.subtitle * KavroType::bodySm().lineHeight();
  return h;
}

// The tallest part decides, with 64 as the least. Two title lines of 24 and one subtitle line of
// 20 make 48 + 2 + 20 = 70, and with the insets 94.
int KavroListRow::rowHeight(TextLines lines) const {
  qreal h = std::max(kMinHeight, textHeight(lines) + 2 * kTextInset);
  if (hasTrailingValue()) h = std::max(h, valueSize().height() + 2 * kTextInset);
  for (QWidget* child : {static_cast<QWidget*>(action_), trailing_.data()})
    if (child) h = std::max<qreal>(h, child->sizeHint().height());
  return int(std::ceil(h));
}

int KavroListRow::heightForWidth(int width) const {
  return rowHeight(textLines(geometryAt(QSizeF(width, kMinHeight)).text.width()));
}

// Lays the row out as if it read left to right; callers mirror the boxes. The leading mark pushes
// x forward, the parts at the far end pull `end` back one after another, and the text gets what
// remains. A nav row 360 wide with a glyph and a chevron, but no value, starts its text at 20 + 22
// + 16 = 58 and ends it at 340 - 18 - 12 = 310.
KavroListRow::Geometry KavroListRow::geometryAt(QSizeF size) const {
  Geometry g;
  const qreal cy = size.height() / 2.0;
  qreal x = kEndGap;
  if (hasLeadingMark()) {
    const qreal side = data_.variant == KavroListRowVariant::ledger ? kBadgeSize : kGlyphSize;
    g.leading = centred(x, cy, {side, side});
    x += side + kLeadingGap;
  }
  qreal end = size.width() - kEndGap;
  if (showsChevron()) {
    g.chevron = centred(end - kChevronSize, cy, {kChevronSize, kChevronSize});
    end -= kChevronSize + kGap;
  }
  if (trailing_) {
    const QSizeF s = trailing_->sizeHint();
    g.trailing = centred(end - s.width(), cy, s);
    end -= s.width() + kGap;
  }
  if (action_) {
    const QSizeF s = action_->sizeHint();
    g.action = centred(end - s.width(), cy, s);
    end -= s.width() + kGap;
  }
  if (hasTrailingValue()) {
    const QSizeF s = valueSize();
    // The value keeps its width beside the title's; only when both cannot fit does it give way to
    // the title, down to half the row.
    const qreal room = std::max<qreal>(0, end - x);
    const qreal title = title_.measure(1e6).size.width();
    // With a room of 200 and a value of 130, a title of 40 leaves 200 - 40 - 16 = 144, so the
    // value keeps its 130. A title of 150 leaves only 34, so the value is cut to half the room,
    // 100.
    const qreal w = std::min(s.width(), std::max(room / 2, room - title - kValueGap));
    g.value = centred(end - w, cy, {w, s.height()});
    end -= w + kValueGap;
  }
  // In a very narrow row the end parts can pass x; the width then stops at 0 instead of going
  // negative.
  g.text = QRectF(x, kTextInset, std::max<qreal>(0, end - x), size.height() - 2 * kTextInset);
  return g;
}

// Moves the child widgets to their boxes. It must run whenever the size, the content or the
// reading direction changes, since no layout manages these children.
void KavroListRow::place() {
  const Geometry g = geometry();
  if (valueView_) {
    // The view sits at the top end of the value box, no wider than the box, which leaves the space
    // below it for the status pill.
    const QSizeF s = valueView_->sizeHint();
    placeMirrored(this, valueView_,
                  QRectF(g.value.right() - std::min(s.width(), g.value.width()), g.value.top(),
                         std::min(s.width(), g.value.width()), s.height()));
  }
  placeMirrored(this, action_, g.action);
  placeMirrored(this, trailing_, g.trailing);
  update();
}

QSize KavroListRow::sizeHint() const {
  // At the width it asks for, each text takes one line.
  const qreal h = rowHeight({1, data_.subtitle ? 1 : 0});
  // Adds the same sizes and gaps that geometryAt takes off, so at this width the title fits whole
  // beside a full-width value.
  qreal w = 2 * kEndGap + title_.measure(1e6).size.width();
  if (hasLeadingMark())
    w += (data_.variant == KavroListRowVariant::ledger ? kBadgeSize : kGlyphSize) + kLeadingGap;
  if (hasTrailingValue()) w += valueSize().width() + kValueGap;
  for (QWidget* child : {static_cast<QWidget*>(action_), trailing_.data()})
    if (child) w += child->sizeHint().width() + kGap;
  if (showsChevron()) w += kChevronSize + kGap;
  return ceilSize(w, h);
}

// Only the two end gaps are insisted on, so a layout may squeeze the row; the texts then wrap or
// give way.
QSize KavroListRow::minimumSizeHint() const {
  return QSize(int(2 * kEndGap), sizeHint().height());
}

// Paints from the geometry at the current size, the same that place() used for the child widgets,
// so painted parts and children line up. The background goes first and the stripe last, on top of
// it.
void KavroListRow::paintContent(QPainter& painter) {
  const KavroColors& c = KavroColors::of(this);
  const Geometry g = geometry();
  const Qt::LayoutDirection dir = layoutDirection();
  if (const auto fill = background()) painter.fillRect(rect(), *fill);

  if (hasLeadingMark()) {
    const QRectF lead = mirrorRect(this, g.leading);
    if (data_.variant == KavroListRowVariant::ledger) {
      const ToneColors badge = badgeColors();
      // Keeps the badge's pen and brush from leaking into what is painted next.
      painter.save();
      painter.setPen(Qt::NoPen);
      painter.setBrush(badge.fill);
      painter.drawEllipse(lead);
      painter.restore();
      const QRectF mark(lead.center().x() - kBadgeGlyph / 2, lead.center().y() - kBadgeGlyph / 2, kBadgeGlyph,
                        kBadgeGlyph);
      paintGlyphFor(this, painter, mark, badgeGlyph(), badge.foreground, false);
    } else {
      paintGlyphFor(this, painter, lead, *data_.glyph, c.textSecondary, false);
    }
  }

  const TextLines lines = textLines(g.text.width());
  const qreal titleH = lines.title * title_.style().lineHeight();
  // This includes the gap above the subtitle, which is why the gap is taken off again for the
  // subtitle's box. It is 0 without a subtitle.
  const qreal subH = textHeight(lines) - titleH;
  // Title and subtitle are centred as one block. With lines of 24 and 20 in a row 70 high the
  // block is 46 high, so it starts at 35 - 23 = 12.
  const qreal top = g.text.center().y() - (titleH + subH) / 2;
  painter.setPen(c.text);
  // Set before each paint, as the line limit follows the width and the direction can change while
  // the row lives.
  title_.setOptions({lines.title, Qt::AlignLeading | Qt::AlignVCenter, dir});
  title_.paint(painter, mirrorRect(this, QRectF(g.text.left(), top, g.text.width(), titleH)));
  if (data_.subtitle) {
    painter.setPen(c.textSecondary);
    subtitle_.setOptions({lines.subtitle, Qt::AlignLeading | Qt::AlignVCenter, dir});
    subtitle_.paint(painter, mirrorRect(this, QRectF(g.text.left(), top + titleH + kSubtitleGap,
                                                     g.text.width(), subH - kSubtitleGap)));
  }

  if (data_.variant == KavroListRowVariant::pick) {
    paintGlyphFor(this, painter, mirrorRect(this, g.value),
                  data_.selected ? KavroGlyph::checkCircle : KavroGlyph::radio, trailingColor(), false);
  } else if (hasTrailingValue()) {
    // Starts at the top of the value box and moves down past whatever value is shown, so a pill
    // without a value stays at the top.
    qreal pillTop = g.value.top();
    if (valueView_) {
      pillTop += valueView_->sizeHint().height() + kPillGap;
    } else if (paintsValueText()) {
      const QSizeF s = valueTextSize();
      // Lies against the far end of the value box, as place() does with a value view, and is cut
      // to the box when the value had to give way to the title.
      const QRectF box(g.value.right() - std::min(s.width(), g.value.width()), g.value.top(),
                       std::min(s.width(), g.value.width()), s.height());
      const bool money = data_.variant == KavroListRowVariant::ledger || data_.amount;
      if (money) {
        const MoneyLook look{
            data_.amount.value_or(0), data_.currency, data_.variant == KavroListRowVariant::ledger, false,
            &KavroType::money(),      std::nullopt};
        MoneyLayout(look, KavroFormat::localeOf(this))
            .paint(painter, mirrorRect(this, box), trailingColor(), Qt::AlignTrailing);
      } else {
        painter.setPen(trailingColor());
        TextPainter::paint(
            painter, mirrorRect(this, box), trailingText(),
            data_.variant == KavroListRowVariant::bill ? KavroType::numMd() : KavroType::body(),
            {1, Qt::AlignTrailing | Qt::AlignVCenter, dir});
      }
      pillTop += s.height() + kPillGap;
    }
    if (data_.variant == KavroListRowVariant::bill && data_.status) {
      // The pill may be wider than the box once that has been narrowed, so its width is limited
      // too.
      const qreal w = std::min(KavroStatusPill::naturalWidth(pillLabel_), g.value.width());
      KavroStatusPill::paint(painter, this, QRectF(g.value.right() - w, pillTop, w, kPillHeight),
                             *data_.status, pillLabel_);
    }
  }

  if (showsChevron())
    paintGlyphFor(this, painter, mirrorRect(this, g.chevron), KavroGlyph::chevronForward, c.textMuted, false);

  // The stripe runs down the starting edge: left in a left-to-right layout, right in a mirrored
  // one.
  if (const auto stripe = stripeColor())
    painter.fillRect(mirrorRect(this, QRectF(0, 0, kStripeWidth, height())), *stripe);
}

void KavroListRow::resizeEvent(QResizeEvent*) {
  place();
}

// A new direction flips the child boxes, and a new language or locale can change the width of a
// formatted amount, so the children are placed again.
void KavroListRow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::LanguageChange ||
      event->type() == QEvent::LocaleChange)
    place();
  PaintedControl::changeEvent(event);
}

// The base class handles the press first. Accepting the event for a text's hint makes Qt send the
// matching release to this row even when the row has no tap callback.
void KavroListRow::mousePressEvent(QMouseEvent* event) {
  PaintedControl::mousePressEvent(event);
  if (wantsPress(title_.hint(), event) || wantsPress(subtitle_.hint(), event)) event->accept();
}

void KavroListRow::mouseReleaseEvent(QMouseEvent* event) {
  PaintedControl::mouseReleaseEvent(event);
  if (title_.hint() || subtitle_.hint()) event->accept();
}

KavroSummaryLine::KavroSummaryLine(KavroSummaryLineData data, QWidget* parent)
    : QWidget(parent), label_(this) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setData(std::move(data));
}

// data_ is stored first, because the accessible name and the size hints are derived from it. The
// name joins label and value, so that a screen reader hears both.
void KavroSummaryLine::setData(KavroSummaryLineData data) {
  data_ = std::move(data);
  label_.setText(data_.label);
  label_.setStyle(data_.emphasis ? KavroType::title() : KavroType::body());
  setAccessibleName(data_.label + QStringLiteral(" ") + valueText());
  updateGeometry();
  update();
}

// The one source of the value's style, so that measuring and painting cannot drift apart.
const KavroTextStyle& KavroSummaryLine::valueStyle() const {
  return data_.emphasis ? KavroType::moneyMd() : KavroType::money();
}

// An amount wins over a plain value when both are given.
QString KavroSummaryLine::valueText() const {
  if (data_.amount)
    return MoneyLayout({*data_.amount, data_.currency, data_.isSigned, false, &valueStyle(), std::nullopt},
                       KavroFormat::localeOf(this))
        .text();
  return KavroFormat::ltr(data_.value.value_or(QString()));
}

// Muted or struck wins over the tone, so a struck line with a danger tone is shown muted.
QColor KavroSummaryLine::valueColor() const {
  const KavroColors& c = KavroColors::of(this);
  if (data_.muted || data_.struck) return c.textMuted;
  if (data_.tone) return toneForeground(*data_.tone, c);
  return c.text;
}

// Emphasis wins over muted here, whereas the value of such a line does turn muted.
QColor KavroSummaryLine::labelColor() const {
  const KavroColors& c = KavroColors::of(this);
  if (data_.emphasis) return c.text;
  return data_.muted ? c.textMuted : c.textSecondary;
}

QSizeF KavroSummaryLine::valueSize() const {
  if (data_.amount)
    return MoneyLayout({*data_.amount, data_.currency, data_.isSigned, false, &valueStyle(), std::nullopt},
                       KavroFormat::localeOf(this))
        .naturalSize();
  // Width 0 is how paintEvent learns that there is no value to draw; the line height is kept so
  // that the row does not shrink.
  if (!data_.value || data_.value->isEmpty()) return {0, valueStyle().lineHeight()};
  return TextPainter::measure(valueText(), valueStyle(), 1e6).size;
}

QSize KavroSummaryLine::sizeHint() const {
  const QSizeF value = valueSize();
  const qreal minH = data_.emphasis ? kSummaryMinEmphasis : kSummaryMin;
  const qreal labelW = label_.measure(1e6).size.width();
  return ceilSize(labelW + kSummaryGap + value.width(),
                  std::max({minH, value.height(), label_.style().lineHeight()}));
}

// The label may wrap beside the value, so the height depends on the width.
bool KavroSummaryLine::hasHeightForWidth() const {
  return true;
}

// The value keeps its natural width and the label wraps in the rest: a width of 300 with a value
// of 80 leaves 300 - 80 - 16 = 204. The floor of 1 keeps the measuring width positive in a very
// narrow line.
int KavroSummaryLine::heightForWidth(int width) const {
  const QSizeF value = valueSize();
  const qreal labelW = std::max<qreal>(1, width - value.width() - kSummaryGap);
  const qreal minH = data_.emphasis ? kSummaryMinEmphasis : kSummaryMin;
  return int(std::ceil(std::max({minH, value.height(), label_.measure(labelW).size.height()})));
}

// Only the value is protected from shrinking; the label can lose its whole width.
QSize KavroSummaryLine::minimumSizeHint() const {
  return QSize(int(std::ceil(valueSize().width())), sizeHint().height());
}

// The value is painted first and the label gets the width it leaves. Boxes are worked out left to
// right and mirrored on use, as in the row.
void KavroSummaryLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Qt::LayoutDirection dir = layoutDirection();
  const QSizeF value = valueSize();
  const qreal valueW = std::min<qreal>(value.width(), width());
  const QRectF valueBox(width() - valueW, (height() - value.height()) / 2, valueW, value.height());
  const QColor colour = valueColor();
  if (data_.amount) {
    MoneyLayout({*data_.amount, data_.currency, data_.isSigned, false, &valueStyle(), std::nullopt},
                KavroFormat::localeOf(this))
        .paint(painter, mirrorRect(this, valueBox), colour, Qt::AlignTrailing);
  } else if (valueW > 0) {
    painter.setPen(colour);
    TextPainter::paint(painter, mirrorRect(this, valueBox), valueText(), valueStyle(),
                       {1, Qt::AlignTrailing | Qt::AlignVCenter, dir});
  }
  // Drawn after the value, so the line crosses over the figures, in the same colour and over the
  // whole width of their box.
  if (data_.struck && valueW > 0) {
    painter.setPen(QPen(colour, 1.5));
    const QRectF shown = mirrorRect(this, valueBox);
    painter.drawLine(QPointF(shown.left(), shown.center().y()), QPointF(shown.right(), shown.center().y()));
  }
  const qreal labelW = std::max<qreal>(0, width() - valueW - (valueW > 0 ? kSummaryGap : 0));
  painter.setPen(labelColor());
  label_.setOptions({2, Qt::AlignLeading | Qt::AlignVCenter, dir});
  label_.paint(painter, mirrorRect(this, QRectF(0, 0, labelW, height())));
}

// Only a press that the label's hint wants is taken; for others the QWidget handler ignores the
// event, so that it travels on to the parent.
void KavroSummaryLine::mousePressEvent(QMouseEvent* event) {
  if (wantsPress(label_.hint(), event))
    event->accept();
  else
    QWidget::mousePressEvent(event);
}

// Accepted whenever the label has a hint, wherever the release lands, so that a release ending a
// press on the label does not reach the parent.
void KavroSummaryLine::mouseReleaseEvent(QMouseEvent* event) {
  if (label_.hint())
    event->accept();
  else
    QWidget::mouseReleaseEvent(event);
}

}  // namespace kavro
