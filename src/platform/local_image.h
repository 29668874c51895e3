#pragma once
// Pictures the core keeps on this device (menu items' images), decoded at the width they are shown at.
// The paths come from the catalogue, which comes from the server, so a file is read only when it lies
// inside the core's media folder, is not too large and decodes within the allocation limit; anything
// else is no picture and the caller shows its fallback.

#include <QPixmap>
#include <QString>

#include <optional>

namespace kavro {

class LocalImages {
 public:
  // Larger files are not read.
  static constexpr qint64 kMaxFileBytes = 10 * 1024 * 1024;
  // The decoder's allocation limit, in MiB.
  static constexpr int kAllocationLimitMiB = 64;

  // The core's media folder (the folder of its database); empty: none, so nothing is read.
  static void setMediaFolder(const QString& folder);

  // The file's canonical path when it lies inside the media folder (no link or ".." leading out; a
  // relative path is taken inside the folder) and is a regular file; else none.
  static std::optional<QString> admit(const QString& path);

  // The bytes of an admitted file of at most kMaxFileBytes (and not empty); else none.
  static std::optional<QByteArray> readBytes(const QString& path);

  // The picture at `path` decoded round(logicalWidth × devicePixelRatio) pixels wide, its aspect kept
  // and the ratio set on it, from the pixmap cache when it was decoded at that width before. None when
  // the file is refused, missing, too large or cannot be decoded.
  static std::optional<QPixmap> read(const QString& path, qreal logicalWidth, qreal devicePixelRatio);
};

}  // namespace kavro
