/*
 * Lays out and paints a notice strip whose positions are computed left to right first and then
 * mirrored for the layout direction. Size queries and painting share the same width and
 * trailing-size helpers, so the height reported for a width is the one the wrapped message needs
 * when it is drawn. The pill and the trailing word are only painted, whereas a trailing widget is
 * a real child that has to be repositioned whenever the size, the direction or the widget itself
 * changes. Whether there is an action decides the press behaviour, the cursor and the accessible
 * role together.
 */
#include "design_system/banners.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>

#include <cmath>

#include "design_system/control_row.h"
#include "design_system/icons.h"
#include "design_system/tokens/kavro_controls.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "toolkit/direction.h"
#include "toolkit/text_painter.h"

namespace kavro {
namespace {

// High enough that a message in practice wraps in full and the banner grows taller to hold it.
constexpr int kMaxLines = 1000;

const KavroBannerSpec& spec() {
  return bannerSpec();
}

// Shared by heightForWidth and paintContent: if the two wrapped differently, the drawn text would
// no longer match the height reserved for it.
TextOptions wrapping(Qt::LayoutDirection direction) {
  return TextOptions{kMaxLines, Qt::AlignLeading | Qt::AlignVCenter, direction};
}

}  // namespace

QSizeF BannerActionPill::size() const {
  // The huge width leaves the label unconstrained, so the pill is as wide as its label needs.
  const TextMetrics text = TextPainter::measure(label, spec().pillLabelStyle, 1e6);
  return {spec().pillPaddingX * 2 + text.size.width() + spec().pillGap + spec().pillIconSize,
          spec().pillPaddingY * 2 + std::max(spec().pillIconSize, text.size.height())};
}

void BannerActionPill::paint(QPainter& painter, const QWidget* host, const QRectF& box) const {
  const KavroColors& c = KavroColors::of(host);
  const QSizeF s = size();
  // Only the top-left corner of the box counts; the pill's own size is used. The label and chevron
  // below are mirrored from the same left-to-right coordinates, so they keep their order inside
  // the mirrored pill.
  const QRectF pill = mirrorRect(host, QRectF(box.topLeft(), s));
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(c.ink);
  painter.drawRoundedRect(pill, s.height() / 2, s.height() / 2);
  // Undoes the sum in size() to get the label's width back without measuring again; the two must
  // change together.
  const qreal textWidth = s.width() - spec().pillPaddingX * 2 - spec().pillGap - spec().pillIconSize;
  painter.setPen(c.onInk);
  TextPainter::paint(painter, mirrorRect(host, QRectF(box.left() + spec().pillPaddingX, box.top(), textWidth, s.height())),
                     label, spec().pillLabelStyle, {1, Qt::AlignLeading | Qt::AlignVCenter, host->layoutDirection()});
  const QRectF icon(box.left() + spec().pillPaddingX + textWidth + spec().pillGap, box.top() + (s.height() - spec().pillIconSize) / 2,
                    spec().pillIconSize, spec().pillIconSize);
  paintIconFor(host, painter, mirrorRect(host, icon), u"chevron.forward", c.onInk);
  painter.restore();
}

NoticeBanner::NoticeBanner(const QString& text, ChipTone tone, QWidget* parent)
    : PaintedControl(parent), text_(text), tone_(tone), tactile_(new TactileScale(this, true)) {
  setPressedScale(spec().pressedScale);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Wrapping ties the height to the width, so layouts must ask heightForWidth instead of settling
  // on the hinted height.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // Starts inert, which also gives the banner its accessible name.
  setAction(nullptr);
}

NoticeBanner::~NoticeBanner() = default;

void NoticeBanner::setText(const QString& text) {
  text_ = text;
  // Passes the current action through again to refresh the accessible name in whichever role the
  // banner has. The argument is a copy, so the action survives being moved back into onTap_.
  setAction(onTap_);
  updateGeometry();
  update();
}

void NoticeBanner::setTone(ChipTone tone) {
  tone_ = tone;
  update();
}

void NoticeBanner::setIcon(const QString& name) {
  icon_ = name;
  updateGeometry();
  update();
}

void NoticeBanner::setTrailing(std::optional<BannerActionPill> pill) {
  trailing_ = std::move(pill);
  updateGeometry();
  update();
}

void NoticeBanner::setTrailingText(const QString& text) {
  trailingText_ = text;
  updateGeometry();
  update();
}

void NoticeBanner::setTrailingWidget(QWidget* widget) {
  // The previous widget is destroyed at once, so a pointer obtained earlier from trailingWidget()
  // dangles after this. Null just removes it.
  delete trailingWidget_;
  trailingWidget_ = widget;
  if (widget) {
    widget->setParent(this);
    // Reparenting hides a widget in Qt, so it has to be shown again.
    widget->show();
  }
  placeTrailingWidget();
  updateGeometry();
  update();
}

// The pill wins over the word when both are set. A widget adds its width and one gap to that,
// while the height is the taller of the two; a widget alone brings no gap.
QSizeF NoticeBanner::trailingSize() const {
  QSizeF own;
  if (trailing_) {
    own = trailing_->size();
  } else if (!trailingText_.isEmpty()) {
    own = TextPainter::measure(trailingText_, KavroType::label(), 1e6).size;
  }
  if (!trailingWidget_) return own;
  const QSize widget = trailingWidget_->sizeHint();
  if (own.isEmpty()) return QSizeF(widget);
  return {own.width() + spec().gap + widget.width(), std::max<qreal>(own.height(), widget.height())};
}

void NoticeBanner::placeTrailingWidget() {
  if (!trailingWidget_) return;
  const QSize size = trailingWidget_->sizeHint();
  const QRectF inner = QRectF(rect()).adjusted(spec().paddingX, spec().paddingY, -spec().paddingX, -spec().paddingY);
  const QRectF box(inner.right() - size.width(), inner.center().y() - size.height() / 2.0, size.width(), size.height());
  // Rounds outwards to whole pixels so that centring cuts nothing off: a top of 7.5 and a bottom
  // of 32.5 become 7 and 33.
  trailingWidget_->setGeometry(mirrorRect(this, box).toAlignedRect());
}

void NoticeBanner::resizeEvent(QResizeEvent* event) {
  PaintedControl::resizeEvent(event);
  placeTrailingWidget();
}

void NoticeBanner::setAction(std::function<void()> onTap) {
  // Stored first, because everything below reads the field.
  onTap_ = std::move(onTap);
  PaintedControl::setOnTap(onTap_ ? impactThen(onTap_) : nullptr);
  pressable().setEnabled(bool(onTap_));
  setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (onTap_) {
    markAccessibleButton(this, text_, true);
  } else {
    // Inert: announced as its text, not as a button.
    unmarkAccessibleButton(this);
    setAccessibleName(text_);
  }
}

ToneColors NoticeBanner::colors() const {
  return toneColors(tone_, KavroColors::of(this));
}

QColor NoticeBanner::borderColor() const {
  QColor border = colors().foreground;
  border.setAlphaF(spec().borderOpacity);
  return border;
}

// A name that resolves to no icon counts as none, so no room is reserved for it.
bool NoticeBanner::hasIcon() const {
  return !icon_.isEmpty() && resolveIcon(icon_, false).kind != ResolvedIcon::Kind::none;
}

// What is left for the message after both paddings and, where present, the icon and the trailing
// part with a gap each. Never negative, however narrow the banner.
qreal NoticeBanner::textWidth(qreal width) const {
  qreal w = width - 2 * spec().paddingX;
  if (hasIcon()) w -= spec().iconSize + spec().gap;
  if (const QSizeF end = trailingSize(); !end.isEmpty()) w -= spec().gap + end.width();
  return std::max<qreal>(0, w);
}

int NoticeBanner::heightForWidth(int width) const {
  const qreal text = TextPainter::measure(text_, spec().textStyle, textWidth(width), wrapping(layoutDirection())).size.height();
  qreal content = std::max(text, hasIcon() ? spec().iconSize : 0.0);
  content = std::max(content, trailingSize().height());
  // Rounded up so that a fractional text height does not lose its last pixel row.
  return int(std::ceil(content + 2 * spec().paddingY));
}

QSize NoticeBanner::sizeHint() const {
  const qreal natural = TextPainter::measure(text_, spec().textStyle, 1e6).size.width();
  qreal w = natural + 2 * spec().paddingX + (hasIcon() ? spec().iconSize + spec().gap : 0) + (trailingSize().isEmpty() ? 0 : spec().gap + trailingSize().width());
  // A short message gets its one-line width; a longer one stops at 480 and wraps, so a natural
  // width of 900 hints 480 with the height of the wrapped text.
  w = std::min<qreal>(w, 480);
  return QSize(int(std::ceil(w)), heightForWidth(int(std::ceil(w))));
}

QSize NoticeBanner::minimumSizeHint() const {
  // The width covers only the paddings and an icon, leaving the message free to wrap. The height
  // follows the current width, or the hinted one while the width is still zero.
  return QSize(int(2 * spec().paddingX + spec().iconSize), heightForWidth(width() > 0 ? width() : sizeHint().width()));
}

void NoticeBanner::paintContent(QPainter& painter) {
  const ToneColors pair = colors();
  // Half a pixel in, the one-pixel border falls wholly inside the widget instead of being cut at
  // its edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(borderColor(), 1));
  painter.setBrush(pair.fill);
  painter.drawRoundedRect(box, spec().radius, spec().radius);

  const QRectF inner = QRectF(rect()).adjusted(spec().paddingX, spec().paddingY, -spec().paddingX, -spec().paddingY);
  qreal x = inner.left();
  if (hasIcon()) {
    const QRectF icon(x, inner.center().y() - spec().iconSize / 2, spec().iconSize, spec().iconSize);
    paintIconFor(this, painter, mirrorRect(this, icon), icon_, pair.foreground);
    x += spec().iconSize + spec().gap;
  }
  const qreal textW = textWidth(width());
  painter.setPen(pair.foreground);
  TextPainter::paint(painter, mirrorRect(this, QRectF(x, inner.top(), textW, inner.height())), text_, spec().textStyle,
                     wrapping(layoutDirection()));
  // A control of its own takes the very end; the pill or word sits before it.
  const qreal endInset = trailingWidget_ ? trailingWidget_->sizeHint().width() + spec().gap : 0;
  const qreal right = inner.right() - endInset;
  if (trailing_) {
    const QSizeF pill = trailing_->size();
    trailing_->paint(painter, this, QRectF(QPointF(right - pill.width(), inner.center().y() - pill.height() / 2), pill));
  } else if (!trailingText_.isEmpty()) {
    const QSizeF end = trailingSize();
    // trailingSize() includes the widget and its gap, which are taken off again to leave the word:
    // with a word of 40, a gap of 8 and a widget of 24, 72 less 32 gives 40.
    const qreal w = end.width() - endInset;
    const QRectF box(right - w, inner.center().y() - end.height() / 2, w, end.height());
    TextPainter::paint(painter, mirrorRect(this, box), trailingText_, KavroType::label(),
                       {1, Qt::AlignLeading | Qt::AlignVCenter, layoutDirection()});
  }
}

void NoticeBanner::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) {
    // A change of direction need not come with a resize, so the child is moved to the other side
    // here.
    placeTrailingWidget();
    update();
  }
  PaintedControl::changeEvent(event);
}

FreshnessBanner::FreshnessBanner(const QString& text, QWidget* parent)
    : NoticeBanner(text, ChipTone::warning, parent) {
  setIcon(QStringLiteral("arrow.triangle.2.circlepath"));
}

}  // namespace kavro
