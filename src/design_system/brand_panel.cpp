#include "design_system/brand_panel.h"

#include <QHash>
#include <QPainter>

#include "design_system/control_row.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "toolkit/direction.h"
#include "toolkit/text_painter.h"

namespace kavro {
namespace {

const QImage& image(const QString& path) {
  static QHash<QString, QImage> cache;
  auto it = cache.find(path);
  if (it == cache.end()) it = cache.insert(path, QImage(path));
  return *it;
}

bool isDark(const QWidget* w) {
  return KavroThemeManager::forWidget(w).isDark();
}

constexpr qreal kLockupWidth = 220;
constexpr qreal kLockupHeight = 28;

const KavroTextStyle& headlineStyle() {
  static const KavroTextStyle style =
      styleWith(KavroType::display(), {.size = 44, .height = 1.1363636363636365});
  return style;
}

const KavroTextStyle& taglineStyle() {
  static const KavroTextStyle style = styleWith(KavroType::title(), {.weight = QFont::Medium});
  return style;
}

const KavroTextStyle& footerStyle() {
  static const KavroTextStyle style = styleWith(KavroType::label(), {.weight = QFont::Normal});
  return style;
}

}  // namespace

QString symbolAsset(bool dark) {
  return dark ? QStringLiteral(":/brand/symbol_reversed.png") : QStringLiteral(":/brand/symbol_primary.png");
}

QString lockupAsset(bool arabic, bool dark) {
  return QStringLiteral(":/brand/lockup_%1%2.png")
      .arg(arabic ? QStringLiteral("arabic") : QStringLiteral("latin"),
           dark ? QStringLiteral("_reversed") : QString());
}

void paintFitted(QPainter& painter, const QImage& img, const QRectF& box, bool startAligned,
                 Qt::LayoutDirection direction) {
  if (img.isNull()) return;
  const QSizeF fitted = QSizeF(img.size()).scaled(box.size(), Qt::KeepAspectRatio);
  QRectF target(QPointF(), fitted);
  target.moveCenter(box.center());
  if (startAligned) {
    if (direction == Qt::RightToLeft) {
      target.moveRight(box.right());
    } else {
      target.moveLeft(box.left());
    }
  }
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, img);
  painter.restore();
}

KavroSymbol::KavroSymbol(qreal size, qreal opacity, QWidget* parent)
    : QWidget(parent), size_(size), opacity_(opacity) {
  setAccessibleName(QStringLiteral("Kavro"));
  setFixedSize(sizeHint());
}

QSize KavroSymbol::sizeHint() const {
  return QSize(qRound(size_), qRound(size_));
}

void KavroSymbol::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Fully opaque draws straight, without an opacity layer.
  if (opacity_ != 1.0) p.setOpacity(opacity_);
  paintFitted(p, image(symbolAsset(isDark(this))), QRectF(rect()), false, layoutDirection());
}

KavroLockup::KavroLockup(bool arabic, QWidget* parent) : QWidget(parent), arabic_(arabic) {
  setAccessibleName(QStringLiteral("Kavro"));
  setFixedSize(sizeHint());
}

QSize KavroLockup::sizeHint() const {
  return QSize(int(kLockupWidth), int(kLockupHeight));
}

void KavroLockup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintFitted(p, image(lockupAsset(arabic_, isDark(this))), QRectF(rect()), false, layoutDirection());
}

KavroBrandPanel::KavroBrandPanel(const QString& headline, const QString& tagline, const QString& footer,
                                 bool arabic, QWidget* parent)
    : QWidget(parent), headline_(headline), tagline_(tagline), footer_(footer), arabic_(arabic) {}

void KavroBrandPanel::paintEvent(QPaintEvent*) {
  const KavroColors& c = KavroColors::of(this);
  const bool dark = isDark(this);
  const Qt::LayoutDirection dir = layoutDirection();
  const qreal w = width();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), c.surfaceSunken);

  // The watermark, 80 in from the start and the top.
  p.save();
  p.setOpacity(0.05);
  paintFitted(p, image(symbolAsset(dark)), mirrorRect(QRectF(80, 80, 360, 360), w, dir), false, dir);
  p.restore();

  const QRectF content = QRectF(rect()).adjusted(48, 48, -48, -48);
  paintFitted(p, image(lockupAsset(arabic_, dark)),
              mirrorRect(QRectF(content.left(), content.top(), kLockupWidth, kLockupHeight), w, dir), true,
              dir);

  TextOptions text;
  text.maxLines = 4;
  text.alignment = Qt::AlignLeading | Qt::AlignTop;
  text.direction = dir;
  const qreal taglineWidth = std::min<qreal>(300, content.width());
  const TextMetrics head = TextPainter::measure(headline_, headlineStyle(), content.width(), text);
  const TextMetrics tag = TextPainter::measure(tagline_, taglineStyle(), taglineWidth, text);
  const qreal footerHeight = footerStyle().lineHeight();
  // Equal free space above and below the headline and tagline.
  const qreal blockHeight = head.size.height() + 16 + tag.size.height();
  const qreal freeTop = content.top() + kLockupHeight;
  const qreal freeBottom = content.bottom() - footerHeight;
  const qreal top = freeTop + std::max<qreal>(0, (freeBottom - freeTop - blockHeight) / 2);

  p.setPen(c.text);
  p.setFont(headlineStyle().font);
  TextPainter::paint(p, mirrorRect(QRectF(content.left(), top, content.width(), head.size.height()), w, dir),
                     headline_, headlineStyle(), text);
  p.setPen(c.textSecondary);
  p.setFont(taglineStyle().font);
  TextPainter::paint(
      p,
      mirrorRect(QRectF(content.left(), top + head.size.height() + 16, taglineWidth, tag.size.height()), w,
                 dir),
      tagline_, taglineStyle(), text);

  // Footer: a small ink dot and a caption.
  const qreal footerTop = content.bottom() - footerHeight;
  p.setPen(Qt::NoPen);
  p.setBrush(c.ink);
  p.drawEllipse(mirrorRect(QRectF(content.left(), footerTop + (footerHeight - 6) / 2, 6, 6), w, dir));
  p.setPen(c.textMuted);
  p.setFont(footerStyle().font);
  TextOptions one;
  one.direction = dir;
  TextPainter::paint(
      p, mirrorRect(QRectF(content.left() + 14, footerTop, content.width() - 14, footerHeight), w, dir),
      footer_, footerStyle(), one);
}

}  // namespace kavro
