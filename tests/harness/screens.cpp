#include "harness/screens.h"

#include <gtest/gtest.h>

#include <QDir>

#include "app/screenshot.h"

namespace kavro::test {

QString renderScreen(QWidget* widget, const QString& name) {
  const QString path = QDir(QStringLiteral(KAVRO_SCREENS_DIR)).filePath(name + QStringLiteral(".png"));
  QString error;
  EXPECT_TRUE(renderWidgetToPng(widget, path, &error)) << error.toStdString();
  return path;
}

}  // namespace kavro::test
