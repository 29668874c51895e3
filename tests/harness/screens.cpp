#include "harness/screens.h"

#include <gtest/gtest.h>

#include <QDir>

#include "toolkit/screenshot.h"

namespace kavro::test {

QString screenPath(const QString& name) {
  // CTest sets the folder; a hand-run binary writes below the current folder.
  QString dir = qEnvironmentVariable("KAVRO_SCREENS_DIR");
  if (dir.isEmpty()) dir = QStringLiteral("build/screens");
  // Callers save straight to the path, and shards run in any order on a fresh clone.
  QDir().mkpath(dir);
  return QDir(dir).filePath(name + QStringLiteral(".png"));
}

QString renderScreen(QWidget* widget, const QString& name) {
  const QString path = screenPath(name);
  QString error;
  EXPECT_TRUE(renderWidgetToPng(widget, path, &error)) << error.toStdString();
  return path;
}

}  // namespace kavro::test
