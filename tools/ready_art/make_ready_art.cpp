// Writes the brand artwork ready to draw: each picture scaled, as the screens would scale it, to the
// device pixels of a box it is drawn in, as premultiplied ARGB words behind a 16-byte header ("KVRA",
// then width, height and bytes a line, 32-bit, this machine's byte order). A screen then draws it from
// where the resource lies, without inflating or scaling anything.
//   kavro_ready_art OUT_DIR RATIO PICTURE.png BOX_WxBOX_H...
// writes OUT_DIR/<picture's name>@<W>x<H>@<RATIO>x.argb for each box.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <cstdint>
#include <cstdio>

namespace {

int fail(const QString& what) {
  std::fprintf(stderr, "kavro_ready_art: %s\n", qPrintable(what));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return fail(QStringLiteral("usage: OUT_DIR RATIO PICTURE.png BOX_WxBOX_H..."));
  const QString out = QString::fromLocal8Bit(argv[1]);
  const int ratio = QString::fromLatin1(argv[2]).toInt();
  const QString picture = QString::fromLocal8Bit(argv[3]);
  QImageReader reader(picture, "png");
  reader.setAutoDetectImageFormat(false);
  const QImage full = reader.read();
  if (full.isNull() || ratio < 1) return fail(picture + QStringLiteral(": ") + reader.errorString());
  for (int i = 4; i < argc; ++i) {
    const QStringList box = QString::fromLatin1(argv[i]).split(QLatin1Char('x'));
    if (box.size() != 2) return fail(QStringLiteral("not a box: ") + QString::fromLatin1(argv[i]));
    const QSizeF logical(box[0].toDouble(), box[1].toDouble());
    // As the screens fit it: the aspect kept, never larger than the picture itself.
    const QSize pixels = QSizeF(full.size()).scaled(logical * ratio, Qt::KeepAspectRatio).toSize();
    QImage ready = pixels.isEmpty() || pixels.width() >= full.width()
                       ? full
                       : full.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ready = ready.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QString name = QStringLiteral("%1/%2@%3x%4@%5x.argb")
                             .arg(out, QFileInfo(picture).completeBaseName(), box[0], box[1])
                             .arg(ratio);
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return fail(name + QStringLiteral(": ") + file.errorString());
    const std::uint32_t header[4] = {0x4152564bu /* "KVRA" */, std::uint32_t(ready.width()),
                                     std::uint32_t(ready.height()), std::uint32_t(ready.bytesPerLine())};
    file.write(reinterpret_cast<const char*>(header), sizeof header);
    file.write(reinterpret_cast<const char*>(ready.constBits()), ready.sizeInBytes());
    if (!file.flush()) return fail(name + QStringLiteral(": ") + file.errorString());
  }
  return 0;
}
