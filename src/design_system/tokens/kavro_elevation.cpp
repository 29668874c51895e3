/*
 * Paints box shadows from images blurred on the CPU and kept in caches. paintBoxShadow picks a
 * stretchable nine-slice image or, for small boxes, one of the exact size; both come from
 * renderShadow, which fills a mask, blurs it and tints it. The caches are plain statics with no
 * lock, so painting must stay on one thread.
 */
#include "design_system/tokens/kavro_elevation.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <vector>

namespace kavro {

// A radius of zero gives 0, not 0.5, because the code below takes 0 as no blur. A radius of 60
// gives about 35.14.
qreal BoxShadow::sigma() const {
  return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}

QList<BoxShadow> KavroElevationX::shadows(KavroElevation level, bool dark) {
  if (level != KavroElevation::raised) return {};
  QColor color(Qt::black);
  color.setAlphaF(dark ? 0.6f : 0.35f);
  return {BoxShadow{color, QPointF(0, 24), 60, 0}};
}

namespace {

// Three box blurs in a row approximate a Gaussian closely; these are their radii for `sigma`.
std::array<int, 3> boxRadii(qreal sigma) {
  // Mixes two neighbouring odd widths so that the three passes together come close to the wanted
  // variance. For sigma 35.14 the ideal width is about 70.3, so the widths are 69 and 71; one pass
  // takes the lower, giving radii 34, 35 and 35.
  constexpr int n = 3;
  const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
  int lower = static_cast<int>(std::floor(ideal));
  // A box centred on a pixel has an odd width, 2 * radius + 1.
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const int lowerCount = static_cast<int>(std::lround(
      (12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4.0)));
  std::array<int, 3> radii{};
  for (int i = 0; i < n; ++i) radii[i] = ((i < lowerCount ? lower : upper) - 1) / 2;
  return radii;
}

// Each pass spreads the shape by its radius, so the sum is the margin that holds the whole blur:
// 104 for radii 34, 35 and 35.
int blurExtent(qreal sigma) {
  if (sigma <= 0) return 0;
  const auto radii = boxRadii(sigma);
  return radii[0] + radii[1] + radii[2];
}

// One box blur along a line of `count` values `stride` apart; outside the line counts as zero.
void boxBlurLine(float* data, int count, int stride, int radius, std::vector<float>& scratch) {
  // The line is overwritten as the window moves, while values leaving the window must still be the
  // original ones.
  scratch.resize(count);
  for (int i = 0; i < count; ++i) scratch[i] = data[i * stride];
  const float scale = 1.0f / float(2 * radius + 1);
  float sum = 0;
  for (int i = 0; i <= radius && i < count; ++i) sum += scratch[i];
  for (int i = 0; i < count; ++i) {
    data[i * stride] = sum * scale;
    // Sliding the window costs one addition and one subtraction, whatever the radius.
    if (i + radius + 1 < count) sum += scratch[i + radius + 1];
    if (i - radius >= 0) sum -= scratch[i - radius];
  }
}

// The shadow of a rounded rect of `inner` size, blurred with `sigma`, in an image with `margin` pixels
// on every side.
QImage renderShadow(QSize inner, qreal cornerRadius, qreal sigma, const QColor& color, int margin) {
  const int width = inner.width() + 2 * margin;
  const int height = inner.height() + 2 * margin;
  QImage mask(width, height, QImage::Format_Alpha8);
  mask.fill(0);
  {
    // The scope ends the painter before the mask's pixels are read.
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(margin, margin, inner.width(), inner.height()), cornerRadius, cornerRadius);
    p.fillPath(shape, Qt::black);
  }
  std::vector<float> alpha(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    const uchar* line = mask.constScanLine(y);
    for (int x = 0; x < width; ++x) alpha[size_t(y) * width + x] = line[x] / 255.0f;
  }
  if (sigma > 0) {
    std::vector<float> scratch;
    // A box blur separates into rows and columns, so each radius runs along both.
    for (int radius : boxRadii(sigma)) {
      for (int y = 0; y < height; ++y) boxBlurLine(&alpha[size_t(y) * width], width, 1, radius, scratch);
      for (int x = 0; x < width; ++x) boxBlurLine(&alpha[x], height, width, radius, scratch);
    }
  }
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  const float colorAlpha = color.alphaF();
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const float a = std::clamp(alpha[size_t(y) * width + x] * colorAlpha, 0.0f, 1.0f);
      line[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), qRound(a * 255.0f)));
    }
  }
  return image;
}

// Radius and sigma are stored in quarter pixels, so near values share an image: 12 and 12.1 both
// become 48.
struct SliceKey {
  QRgb color;
  int radiusQuarters;
  int sigmaQuarters;
  QSize inner;  // empty for the nine-slice image
  bool operator==(const SliceKey&) const = default;
};

size_t qHash(const SliceKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.color, key.radiusQuarters, key.sigmaQuarters, key.inner.width(),
                    key.inner.height());
}

struct NineSlice {
  QImage image;
  int margin = 0;  // blur extent outside the box
  int corner = 0;  // box pixels inside each corner slice
};

// The reference points into the hash, and a later insert may move entries, so use it before asking
// for another slice.
const NineSlice& nineSlice(const BoxShadow& shadow, qreal cornerRadius) {
  static QHash<SliceKey, NineSlice> cache;
  const qreal sigma = shadow.sigma();
  const SliceKey key{shadow.color.rgba(), qRound(cornerRadius * 4), qRound(sigma * 4), QSize()};
  auto it = cache.find(key);
  if (it == cache.end()) {
    NineSlice slice;
    slice.margin = blurExtent(sigma);
    // Past the corner radius plus the blur's reach from the far edge, rows and columns are uniform.
    slice.corner = int(std::ceil(cornerRadius)) + slice.margin;
    // The extra pixel is the middle that gets stretched. With corner radius 16 and margin 104, the
    // corner is 120, the inner edge 241 and the image 449 wide.
    const int innerEdge = 2 * slice.corner + 1;
    slice.image = renderShadow(QSize(innerEdge, innerEdge), cornerRadius, sigma, shadow.color, slice.margin);
    it = cache.insert(key, slice);
  }
  return *it;
}

// Box size is part of the key, so resizing a box makes new entries; the byte limit bounds them.
QImage exactShadow(const BoxShadow& shadow, qreal cornerRadius, QSize inner) {
  static QCache<SliceKey, QImage> cache(16 * 1024 * 1024);  // cost in bytes
  const qreal sigma = shadow.sigma();
  const SliceKey key{shadow.color.rgba(), qRound(cornerRadius * 4), qRound(sigma * 4), inner};
  if (const QImage* hit = cache.object(key)) return *hit;
  const QImage image = renderShadow(inner, cornerRadius, sigma, shadow.color, blurExtent(sigma));
  // The cache owns its copy and may delete it at once if it exceeds the limit, so the local image
  // is returned. The two share pixels.
  cache.insert(key, new QImage(image), image.sizeInBytes());
  return image;
}

}  // namespace

void paintBoxShadow(QPainter& painter, const QRectF& box, qreal cornerRadius, const BoxShadow& shadow) {
  if (shadow.color.alpha() == 0) return;
  const QRectF rect =
      box.translated(shadow.offset).adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
  if (rect.width() <= 0 || rect.height() <= 0) return;
  // Spread grows the corners with the box; the limits keep the radius from going negative or past
  // half the shorter side.
  const qreal radius =
      std::max<qreal>(0, std::min({cornerRadius + shadow.spread, rect.width() / 2, rect.height() / 2}));
  const NineSlice& slice = nineSlice(shadow, radius);
  const int m = slice.margin;
  const int c = slice.corner;
  const QRectF outer = rect.adjusted(-m, -m, m, m);

  // Below this size the corner slices would overlap. With a corner of 120 both sides must reach
  // 241, so a 300 by 200 box takes the exact image.
  if (rect.width() < 2 * c + 1 || rect.height() < 2 * c + 1) {
    const QSize inner(qRound(rect.width()), qRound(rect.height()));
    painter.drawImage(QPointF(rect.left() - m, rect.top() - m), exactShadow(shadow, radius, inner));
    return;
  }

  // Source and target edges of the three columns and rows: corner, stretched middle, corner.
  const int srcSize = slice.image.width();
  // The image is square, so these edges serve rows too. Corners are drawn unscaled; only the
  // single middle pixel stretches.
  const qreal sx[4] = {0, qreal(m + c), qreal(srcSize - m - c), qreal(srcSize)};
  const qreal tx[4] = {outer.left(), outer.left() + m + c, outer.right() - m - c, outer.right()};
  const qreal ty[4] = {outer.top(), outer.top() + m + c, outer.bottom() - m - c, outer.bottom()};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const QRectF target(QPointF(tx[col], ty[row]), QPointF(tx[col + 1], ty[row + 1]));
      const QRectF source(QPointF(sx[col], sx[row]), QPointF(sx[col + 1], sx[row + 1]));
      painter.drawImage(target, slice.image, source);
    }
  }
}

}  // namespace kavro
