#include "harness/screens.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>

#include "toolkit/screenshot.h"

namespace kavro::test {

bool screensWanted() {
  static const bool wanted = qEnvironmentVariableIntValue("KAVRO_SCREENS") != 0;
  return wanted;
}

QString screenPath(const QString& name) {
  // CTest sets the folder; a hand-run binary writes below the current folder.
  QString dir = qEnvironmentVariable("KAVRO_SCREENS_DIR");
  if (dir.isEmpty()) dir = QStringLiteral("build/screens");
  // Callers save straight to the path, and shards run in any order on a fresh clone.
  QDir().mkpath(dir);
  return QDir(dir).filePath(name + QStringLiteral(".png"));
}

QImage renderScreen(QWidget* widget, const QString& name) {
  QImage image = renderWidget(widget);
  EXPECT_FALSE(image.isNull()) << "nothing to paint for " << name.toStdString();
  if (screensWanted()) {
    const QString path = screenPath(name);
    EXPECT_TRUE(image.save(path, "PNG")) << "cannot write " << path.toStdString();
  }
  // A PNG keeps colours without premultiplied alpha: the picture as the written file reads back.
  return image.convertToFormat(QImage::Format_ARGB32);
}

bool saveScreen(const QImage& image, const QString& name) {
  return !screensWanted() || image.save(screenPath(name), "PNG");
}

}  // namespace kavro::test
