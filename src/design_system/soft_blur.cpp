/*
 * Paints a glow or shadow by drawing the shape into an alpha mask, box-blurring it and tinting the
 * result. Painting asks for an image at the device's pixel ratio, which comes from the cache or is
 * blurred on a miss, and stretches it over the target. The cache and the blur counter are shared
 * by all callers without a lock, so the calls belong on one thread.
 */
#include "design_system/soft_blur.h"

#include <QCache>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kavro {

namespace {

struct CacheKey {
  int w, h, radius, sigma, dpr;  // in hundredths
  bool oval;
  QRgb color;
  bool operator==(const CacheKey&) const = default;
};

size_t qHash(const CacheKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.w, k.h, k.radius, k.sigma, k.dpr, k.oval, k.color);
}

// Rounding lets nearly equal shapes share an image: 12.341 and 12.344 both become 1234.
int hundredths(qreal v) {
  return int(std::lround(v * 100));
}

quint64 blurCount = 0;

// One horizontal or vertical box-blur pass over an 8-bit channel.
void boxPass(std::vector<quint8>& data, int w, int h, int r, bool horizontal) {
  if (r < 1) return;
  const int len = horizontal ? w : h;
  const int lines = horizontal ? h : w;
  std::vector<quint8> line(static_cast<size_t>(len));
  const int span = 2 * r + 1;
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> quint8& {
      return horizontal ? data[size_t(l) * size_t(w) + size_t(i)] : data[size_t(i) * size_t(w) + size_t(l)];
    };
    // Copied first, because `at` overwrites pixels that the sliding sum must still subtract.
    for (int i = 0; i < len; ++i) line[size_t(i)] = at(i);
    int sum = 0;
    for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < len) ? line[size_t(i)] : 0;
    for (int i = 0; i < len; ++i) {
      at(i) = quint8(sum / span);
      const int out = i - r;
      const int in = i + r + 1;
      if (out >= 0) sum -= line[size_t(out)];
      if (in < len) sum += line[size_t(in)];
    }
  }
}

QImage blurred(const SoftShape& shape, qreal dpr) {
  ++blurCount;
  const qreal reach = softReach(shape.sigma);
  // Leaves room for the blur on both sides: 40 wide at sigma 4 and ratio 2 gives (40 + 24) * 2 =
  // 128 pixels.
  const QSize px(std::max(1, int(std::ceil((shape.size.width() + 2 * reach) * dpr))),
                 std::max(1, int(std::ceil((shape.size.height() + 2 * reach) * dpr))));
  QImage mask(px, QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(dpr, dpr);
    const QRectF r(reach, reach, shape.size.width(), shape.size.height());
    QPainterPath path;
    if (shape.oval)
      path.addEllipse(r);
    else
      path.addRoundedRect(r, shape.radius, shape.radius);
    p.fillPath(path, Qt::black);
  }
  // Three box passes each way come close to a Gaussian of the same sigma.
  const qreal sigmaPx = shape.sigma * dpr;
  // Three boxes of radius r have a variance of r * (r + 1); this solves it for sigma squared. A
  // sigma of 8 pixels gives 7.52, rounded to 8.
  const int r = std::max(0, int(std::lround((std::sqrt(4.0 * sigmaPx * sigmaPx + 1.0) - 1.0) / 2.0)));
  // Packed without the padding `QImage` may put after each scan line, so y * width + x indexes it.
  std::vector<quint8> data(size_t(px.width()) * size_t(px.height()));
  for (int y = 0; y < px.height(); ++y)
    std::copy_n(mask.constScanLine(y), px.width(), data.begin() + ptrdiff_t(y) * px.width());
  for (int i = 0; i < 3; ++i) {
    boxPass(data, px.width(), px.height(), r, true);
    boxPass(data, px.width(), px.height(), r, false);
  }
  QImage out(px, QImage::Format_ARGB32_Premultiplied);
  const QColor c = shape.color;
  for (int y = 0; y < px.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < px.width(); ++x) {
      const int a = data[size_t(y) * size_t(px.width()) + size_t(x)] * c.alpha() / 255;
      row[x] = qPremultiply(qRgba(c.red(), c.green(), c.blue(), a));
    }
  }
  out.setDevicePixelRatio(dpr);
  return out;
}

}  // namespace

qreal softReach(qreal sigma) {
  return std::max<qreal>(0, 3 * sigma);
}

QImage softShapeImage(const SoftShape& shape, qreal devicePixelRatio) {
  static QCache<CacheKey, QImage> cache(96);
  const CacheKey key{hundredths(shape.size.width()), hundredths(shape.size.height()), hundredths(shape.radius),
                     hundredths(shape.sigma), hundredths(devicePixelRatio), shape.oval, shape.color.rgba()};
  if (const QImage* hit = cache.object(key)) return *hit;
  QImage image = blurred(shape, devicePixelRatio);
  // The cache owns this copy, which shares its pixels with the returned image; eviction leaves the
  // caller's image valid.
  cache.insert(key, new QImage(image));
  return image;
}

void paintSoftShape(QPainter& painter, const QRectF& shapeRect, const SoftShape& shape) {
  if (shape.size.isEmpty() || shapeRect.isEmpty()) return;
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QImage image = softShapeImage(shape, dpr);
  const qreal reach = softReach(shape.sigma);
  // The blurred margin stretches too: a reach of 12 around a shape 40 wide, drawn 80 wide, becomes
  // 24.
  const qreal sx = shapeRect.width() / shape.size.width();
  const qreal sy = shapeRect.height() / shape.size.height();
  const QRectF target(shapeRect.left() - reach * sx, shapeRect.top() - reach * sy,
                      (shape.size.width() + 2 * reach) * sx, (shape.size.height() + 2 * reach) * sy);
  painter.drawImage(target, image);
}

quint64 softShapeBlurCount() {
  return blurCount;
}

}  // namespace kavro
