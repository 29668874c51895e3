/*
 * Looks up a Qt resource by path and returns its stored bytes in place, or an inflated copy when
 * it is compressed.
 */
#include "design_system/shipped_bytes.h"

#include <QResource>

namespace kavro {

QByteArray shippedBytes(const QString& path) {
  const QResource resource(path);
  if (!resource.isValid()) return {};
  if (resource.compressionAlgorithm() == QResource::NoCompression)
    return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size()));
  return resource.uncompressedData();
}

}  // namespace kavro
