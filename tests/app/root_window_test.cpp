#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>

#include "app/root_window.h"
#include "app/screenshot.h"
#include "harness/screens.h"

namespace kavro {
namespace {

TEST(RootWindow, RendersToPngAtItsSize) {
  RootWindow window;
  window.resize(640, 400);
  window.show();
  const QString path = test::renderScreen(&window, QStringLiteral("root_window"));
  const QImage image(path);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(640, 400) * window.devicePixelRatioF());
  EXPECT_EQ(image.pixelColor(10, 10), window.palette().window().color());
}

TEST(RootWindow, ScreenshotReportsAnUnwritablePath) {
  RootWindow window;
  QString error;
  EXPECT_FALSE(renderWidgetToPng(&window, QStringLiteral("/proc/kavro/nope.png"), &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace kavro
