/*
 * Turns a stored path into raw bytes or a pixmap scaled for the screen. The folder is process-wide
 * state with no lock, and until it is set each request yields nothing. Both readers pass the path
 * through admission, open the canonical path it returns and test the size on the open file.
 * Decoded pixmaps are cached, and a hit comes only after those checks.
 */
#include "platform/local_image.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmapCache>

#include <cmath>

namespace kavro {
namespace {

QString& folderSlot() {
  static QString folder;
  return folder;
}

}  // namespace

void LocalImages::setMediaFolder(const QString& folder) {
  folderSlot() = folder;
}

std::optional<QString> LocalImages::admit(const QString& path) {
  if (path.isEmpty() || folderSlot().isEmpty()) return std::nullopt;
  // Root and file are both resolved, so a media folder reached through a link still matches its
  // own files.
  const QString root = QFileInfo(folderSlot()).canonicalFilePath();
  if (root.isEmpty()) return std::nullopt;
  const QFileInfo file(QDir(root).filePath(path));  // an absolute path stays as it is
  const QString canonical = file.canonicalFilePath();
  if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) return std::nullopt;
  // The slash keeps out siblings: with root /data/media, /data/media2/a.png is refused.
  if (!canonical.startsWith(root + QLatin1Char('/'))) return std::nullopt;
  return canonical;
}

std::optional<QByteArray> LocalImages::readBytes(const QString& path) {
  const std::optional<QString> admitted = admit(path);
  if (!admitted) return std::nullopt;
  QFile file(*admitted);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  if (file.size() > kMaxFileBytes || file.size() <= 0) return std::nullopt;
  // Asks for one byte over the limit, so a file that grew after the size test is caught below.
  QByteArray bytes = file.read(kMaxFileBytes + 1);
  if (bytes.isEmpty() || bytes.size() > kMaxFileBytes) return std::nullopt;
  return bytes;
}

std::optional<QPixmap> LocalImages::read(const QString& path, qreal logicalWidth, qreal devicePixelRatio) {
  const int width = int(std::lround(logicalWidth * devicePixelRatio));
  if (width <= 0 || !std::isfinite(logicalWidth) || !std::isfinite(devicePixelRatio)) return std::nullopt;
  const std::optional<QString> admitted = admit(path);
  if (!admitted) return std::nullopt;

  QFile file(*admitted);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Measured on the opened file, so what is decoded is what was measured.
  if (file.size() > kMaxFileBytes || file.size() <= 0) return std::nullopt;
  // The modification time makes a rewritten file decode again. The path goes last, so a "%1" in it
  // is not filled in by a later arg.
  const QString key = QStringLiteral("kavro.local:%1:%2:%3:%4")
                          .arg(width)
                          .arg(devicePixelRatio)
                          .arg(QFileInfo(file).lastModified().toMSecsSinceEpoch())
                          .arg(*admitted);
  QPixmap cached;
  if (QPixmapCache::find(key, &cached)) return cached;

  QImageReader reader(&file);
  reader.setAllocationLimit(kAllocationLimitMiB);
  reader.setAutoTransform(true);
  const QSize full = reader.size();
  if (full.isValid() && full.width() > 0) {
    // 1200×800 at width 300 gives 200; 3000×10 at width 100 rounds to 0 and is raised to 1.
    const int height = std::max(1, int(std::lround(qreal(width) * full.height() / full.width())));
    reader.setScaledSize(QSize(width, height));
  }
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  // A format that could not say its size beforehand decodes whole and is scaled here.
  if (image.width() != width) image = image.scaledToWidth(width, Qt::SmoothTransformation);
  QPixmap pixmap = QPixmap::fromImage(std::move(image));
  if (pixmap.isNull()) return std::nullopt;
  // Set before the insert, so a cache hit carries the ratio too.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

}  // namespace kavro
