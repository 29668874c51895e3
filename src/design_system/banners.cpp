#include "design_system/banners.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>

#include <cmath>

#include "design_system/control_row.h"
#include "design_system/icons.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "toolkit/direction.h"
#include "toolkit/text_painter.h"

namespace kavro {
namespace {

constexpr qreal kPadX = 14;
constexpr qreal kPadY = 12;
constexpr qreal kRadius = 10;
constexpr qreal kIconSize = 18;
constexpr qreal kGap = 10;
constexpr qreal kBorderOpacity = 0.25;
constexpr qreal kPressedScale = 0.97;
constexpr int kMaxLines = 1000;

constexpr qreal kPillPadX = 10;
constexpr qreal kPillPadY = 5;
constexpr qreal kPillGap = 4;
constexpr qreal kPillIcon = 14;

const KavroTextStyle& bannerText() {
  static const KavroTextStyle style = styleWith(KavroType::bodySm(), {.weight = QFont::DemiBold});
  return style;
}

const KavroTextStyle& pillText() {
  static const KavroTextStyle style = styleWith(KavroType::label(), {.weight = QFont::Bold});
  return style;
}

TextOptions wrapping(Qt::LayoutDirection direction) {
  return TextOptions{kMaxLines, Qt::AlignLeading | Qt::AlignVCenter, direction};
}

}  // namespace

QSizeF BannerActionPill::size() const {
  const TextMetrics text = TextPainter::measure(label, pillText(), 1e6);
  return {kPillPadX * 2 + text.size.width() + kPillGap + kPillIcon,
          kPillPadY * 2 + std::max(kPillIcon, text.size.height())};
}

void BannerActionPill::paint(QPainter& painter, const QWidget* host, const QRectF& box) const {
  const KavroColors& c = KavroColors::of(host);
  const QSizeF s = size();
  const QRectF pill = mirrorRect(host, QRectF(box.topLeft(), s));
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(c.ink);
  painter.drawRoundedRect(pill, s.height() / 2, s.height() / 2);
  const qreal textWidth = s.width() - kPillPadX * 2 - kPillGap - kPillIcon;
  painter.setPen(c.onInk);
  TextPainter::paint(painter, mirrorRect(host, QRectF(box.left() + kPillPadX, box.top(), textWidth, s.height())),
                     label, pillText(), {1, Qt::AlignLeading | Qt::AlignVCenter, host->layoutDirection()});
  const QRectF icon(box.left() + kPillPadX + textWidth + kPillGap, box.top() + (s.height() - kPillIcon) / 2,
                    kPillIcon, kPillIcon);
  paintIconFor(host, painter, mirrorRect(host, icon), u"chevron.forward", c.onInk);
  painter.restore();
}

NoticeBanner::NoticeBanner(const QString& text, ChipTone tone, QWidget* parent)
    : PaintedControl(parent), text_(text), tone_(tone), tactile_(new TactileScale(this, true)) {
  setPressedScale(kPressedScale);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setOnTap(nullptr);
}

NoticeBanner::~NoticeBanner() = default;

void NoticeBanner::setText(const QString& text) {
  text_ = text;
  setOnTap(onTap_);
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

void NoticeBanner::setOnTap(std::function<void()> onTap) {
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
  border.setAlphaF(kBorderOpacity);
  return border;
}

bool NoticeBanner::hasIcon() const {
  return !icon_.isEmpty() && resolveIcon(icon_, false).kind != ResolvedIcon::Kind::none;
}

qreal NoticeBanner::textWidth(qreal width) const {
  qreal w = width - 2 * kPadX;
  if (hasIcon()) w -= kIconSize + kGap;
  if (trailing_) w -= kGap + trailing_->size().width();
  return std::max<qreal>(0, w);
}

int NoticeBanner::heightForWidth(int width) const {
  const qreal text = TextPainter::measure(text_, bannerText(), textWidth(width), wrapping(layoutDirection())).size.height();
  qreal content = std::max(text, hasIcon() ? kIconSize : 0.0);
  if (trailing_) content = std::max(content, trailing_->size().height());
  return int(std::ceil(content + 2 * kPadY));
}

QSize NoticeBanner::sizeHint() const {
  const qreal natural = TextPainter::measure(text_, bannerText(), 1e6).size.width();
  qreal w = natural + 2 * kPadX + (hasIcon() ? kIconSize + kGap : 0) + (trailing_ ? kGap + trailing_->size().width() : 0);
  w = std::min<qreal>(w, 480);
  return QSize(int(std::ceil(w)), heightForWidth(int(std::ceil(w))));
}

QSize NoticeBanner::minimumSizeHint() const {
  return QSize(int(2 * kPadX + kIconSize), heightForWidth(width() > 0 ? width() : sizeHint().width()));
}

void NoticeBanner::paintContent(QPainter& painter) {
  const ToneColors pair = colors();
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(borderColor(), 1));
  painter.setBrush(pair.fill);
  painter.drawRoundedRect(box, kRadius, kRadius);

  const QRectF inner = QRectF(rect()).adjusted(kPadX, kPadY, -kPadX, -kPadY);
  qreal x = inner.left();
  if (hasIcon()) {
    const QRectF icon(x, inner.center().y() - kIconSize / 2, kIconSize, kIconSize);
    paintIconFor(this, painter, mirrorRect(this, icon), icon_, pair.foreground);
    x += kIconSize + kGap;
  }
  const qreal textW = textWidth(width());
  painter.setPen(pair.foreground);
  TextPainter::paint(painter, mirrorRect(this, QRectF(x, inner.top(), textW, inner.height())), text_, bannerText(),
                     wrapping(layoutDirection()));
  if (trailing_) {
    const QSizeF pill = trailing_->size();
    trailing_->paint(painter, this, QRectF(QPointF(inner.right() - pill.width(), inner.center().y() - pill.height() / 2), pill));
  }
}

void NoticeBanner::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) update();
  PaintedControl::changeEvent(event);
}

FreshnessBanner::FreshnessBanner(const QString& text, QWidget* parent)
    : NoticeBanner(text, ChipTone::warning, parent) {
  setIcon(QStringLiteral("arrow.triangle.2.circlepath"));
}

}  // namespace kavro
