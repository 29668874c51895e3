#include "design_system/brand_panel.h"

#include <QHash>
#include <QPainter>
#include <QImageReader>
#include <QResource>
#include <QThreadPool>

#include <cstdint>
#include <cstring>
#include <future>

#include "design_system/control_row.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "toolkit/direction.h"
#include "toolkit/text_painter.h"

// The ready artwork is an object of its own, which a static library's link keeps only when named.
static void registerReadyArtwork() { Q_INIT_RESOURCE(kavro_brand_ready); }

namespace kavro {
namespace {

// By resource path, and scaled copies by path and size in device pixels.
using Artwork = QHash<QString, QImage>;

constexpr QSizeF kWatermark(360, 360);
constexpr QSizeF kLockup(220, 28);

// All of the artwork is PNG: read as such, without probing the data, it needs none of the image
// plugins, which would otherwise all be loaded before the first screen that shows it is drawn.
QImage readArtwork(const QString& path) {
  QImageReader reader(path, "png");
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

// The artwork fitted into `box`, scaled once to the device pixels it is drawn at so that a paint
// copies it rather than filtering the full-size picture each time; the picture itself when the box
// is no smaller.
const QImage& fitted(Artwork& artwork, const QString& path, const QSizeF& box, qreal pixelRatio) {
  auto full = artwork.find(path);
  if (full == artwork.end()) full = artwork.insert(path, readArtwork(path));
  const QSize pixels = QSizeF(full->size()).scaled(box * pixelRatio, Qt::KeepAspectRatio).toSize();
  if (full->isNull() || pixels.isEmpty() || pixels.width() >= full->width()) return *full;
  const QString key = QStringLiteral("%1@%2x%3").arg(path).arg(pixels.width()).arg(pixels.height());
  auto scaled = artwork.find(key);
  if (scaled == artwork.end())
    scaled = artwork.insert(key, full->scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return *scaled;
}

struct ArtworkCache {
  Artwork artwork;
  // The ready forms found, by their resource path (a null image where there is none).
  Artwork ready;
  std::shared_future<Artwork> preloading;
};

ArtworkCache& artworkCache() {
  static ArtworkCache cache;
  return cache;
}

bool shippedReady(qreal pixelRatio) {
  return pixelRatio == 1.0 || pixelRatio == 2.0;
}

const QImage& image(const QString& path, const QSizeF& box, qreal pixelRatio) {
  ArtworkCache& cache = artworkCache();
  if (shippedReady(pixelRatio)) {
    const QString ready = readyArtworkPath(path, box, pixelRatio);
    auto found = cache.ready.find(ready);
    if (found == cache.ready.end()) found = cache.ready.insert(ready, readyArtwork(path, box, pixelRatio));
    if (!found->isNull()) return *found;
  }
  if (cache.preloading.valid()) {
    cache.artwork.insert(cache.preloading.get());
    cache.preloading = {};
  }
  return fitted(cache.artwork, path, box, pixelRatio);
}

bool isDark(const QWidget* w) {
  return KavroThemeManager::forWidget(w).isDark();
}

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

QString readyArtworkPath(const QString& path, const QSizeF& box, qreal pixelRatio) {
  const QString name = path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
  return QStringLiteral(":/brand/ready/%1@%2x%3@%4x.argb")
      .arg(name)
      .arg(box.width())
      .arg(box.height())
      .arg(pixelRatio);
}

QImage readyArtwork(const QString& path, const QSizeF& box, qreal pixelRatio) {
  static const bool registered = (registerReadyArtwork(), true);
  Q_UNUSED(registered);
  const QResource resource(readyArtworkPath(path, box, pixelRatio));
  // Drawn where it lies only when stored as written and aligned for 32-bit words.
  if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) return {};
  const uchar* data = resource.data();
  std::uint32_t header[4];
  if (resource.size() < qint64(sizeof header) || quintptr(data) % alignof(std::uint32_t) != 0) return {};
  std::memcpy(header, data, sizeof header);
  const auto [magic, width, height, bytesPerLine] = header;
  if (magic != 0x4152564bu || width == 0 || height == 0 || bytesPerLine < width * 4 ||
      resource.size() != qint64(sizeof header) + qint64(bytesPerLine) * height)
    return {};
  // Read-only: a QImage over constant data never writes to it.
  return QImage(data + sizeof header, int(width), int(height), int(bytesPerLine),
                QImage::Format_ARGB32_Premultiplied);
}

void preloadBrandArtwork(qreal pixelRatio) {
  // Screens of these ratios draw the artwork as shipped, ready.
  if (shippedReady(pixelRatio)) return;
  ArtworkCache& cache = artworkCache();
  if (cache.preloading.valid()) return;
  auto decoded = std::make_shared<std::promise<Artwork>>();
  cache.preloading = decoded->get_future().share();
  QThreadPool::globalInstance()->start([decoded, pixelRatio] {
    Artwork artwork;
    for (const bool dark : {false, true}) {
      fitted(artwork, symbolAsset(dark), kWatermark, pixelRatio);
      for (const bool arabic : {false, true}) fitted(artwork, lockupAsset(arabic, dark), kLockup, pixelRatio);
    }
    decoded->set_value(std::move(artwork));
  });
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
  paintFitted(p, image(symbolAsset(isDark(this)), size(), devicePixelRatioF()), QRectF(rect()), false,
              layoutDirection());
}

KavroLockup::KavroLockup(bool arabic, QWidget* parent) : QWidget(parent), arabic_(arabic) {
  setAccessibleName(QStringLiteral("Kavro"));
  setFixedSize(sizeHint());
}

QSize KavroLockup::sizeHint() const {
  return kLockup.toSize();
}

void KavroLockup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintFitted(p, image(lockupAsset(arabic_, isDark(this)), size(), devicePixelRatioF()), QRectF(rect()),
              false, layoutDirection());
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
  paintFitted(p, image(symbolAsset(dark), kWatermark, devicePixelRatioF()),
              mirrorRect(QRectF(QPointF(80, 80), kWatermark), w, dir), false, dir);
  p.restore();

  const QRectF content = QRectF(rect()).adjusted(48, 48, -48, -48);
  paintFitted(p, image(lockupAsset(arabic_, dark), kLockup, devicePixelRatioF()),
              mirrorRect(QRectF(content.topLeft(), kLockup), w, dir), true, dir);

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
  const qreal freeTop = content.top() + kLockup.height();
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
