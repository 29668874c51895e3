// The window that follows the boot until the application root lands: what it says in each phase,
// its retry, and how it looks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include "app/boot.h"
#include "app/boot_rig.h"
#include "app/bootstrap.h"
#include "app/root_window.h"
#include "app/screenshot.h"
#include "app_core/orientation.h"
#include "design_system/button.h"
#include "harness/screens.h"
#include "simcore/runtime.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

class RootWindowTest : public ::testing::Test, public test::BootRig {
 protected:
  // The rig's base part is complete before the container is made from it. Rig fields such as
  // vaultFailures may still be set afterwards, as long as that happens before the window is
  // created.
  RootWindowTest() : container(makeContainer()) {}
  ~RootWindowTest() override {
    // The window is built on *container, so it has to go first.
    window.reset();
    container.reset();
  }

  // Enough rounds and frames for the boot to end and the window to rebuild.
  void settle() {
    // Each round hands deliver() one frame interval, so a settle covers twenty frames.
    for (int i = 0; i < 20; ++i) deliver(Clock::kFrameInterval);
  }

  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<RootWindow> window;
};

TEST_F(RootWindowTest, SaysWhenTheCoreHasStarted) {
  window = std::make_unique<RootWindow>(*container);
  window->resize(800, 500);
  // Nothing has been delivered yet, so the boot cannot have ended.
  EXPECT_EQ(window->phase(), RootWindow::Phase::booting);
  settle();
  EXPECT_EQ(window->phase(), RootWindow::Phase::ready);
  EXPECT_TRUE(window->statusText().contains(QStringLiteral("has started")))
      << window->statusText().toStdString();
  // isVisibleTo() answers for a window that is not on screen yet, where isVisible() would be false
  // either way.
  EXPECT_FALSE(window->retryButton()->isVisibleTo(window.get()));
  window->show();
  const QImage image(test::renderScreen(window.get(), QStringLiteral("boot_ready")));
  ASSERT_FALSE(image.isNull());
  // The image is measured in device pixels: at a ratio of 2 it is 1600 by 1000.
  EXPECT_EQ(image.size(), QSize(800, 500) * window->devicePixelRatioF());
}

TEST_F(RootWindowTest, AFailedBootShowsItsMessageAndItsRetryBootsAgain) {
  // One failure is enough for the first boot to fail and for the retry to succeed.
  vaultFailures = 1;
  window = std::make_unique<RootWindow>(*container);
  window->resize(800, 500);
  window->show();
  settle();
  ASSERT_EQ(window->phase(), RootWindow::Phase::failed);
  EXPECT_EQ(window->statusText(), QStringLiteral("The device preferences could not be opened: prefs.ini"));
  KavroButton* retry = window->retryButton();
  ASSERT_TRUE(retry->isVisibleTo(window.get()));
  EXPECT_EQ(retry->label(), QStringLiteral("Retry"));
  test::renderScreen(window.get(), QStringLiteral("boot_failed"));

  QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
  settle();
  EXPECT_EQ(window->phase(), RootWindow::Phase::ready);
}

TEST(Bootstrap, CapsTheImageCacheAndClassifiesTheDeviceFromTheFirstView) {
  OrientationController orientation;
  QWidget phone;
  phone.resize(390, 844);
  prepareToolkit(&phone, orientation);
  // Qt counts this limit in kilobytes, so 32 * 1024 is 32 MB.
  EXPECT_EQ(QPixmapCache::cacheLimit(), 32 * 1024);
  EXPECT_EQ(orientation.lastSize(), QSizeF(390, 844));
  EXPECT_FALSE(orientation.isTablet());

  // With no window the primary screen stands in.
  prepareToolkit(nullptr, orientation);
  // The screen's size depends on the machine, so the expectation is computed, not written out.
  EXPECT_EQ(orientation.lastSize(), firstViewSize(nullptr));
}

TEST(Screenshot, ReportsAnUnwritablePath) {
  QWidget widget;
  QString error;
  // Directories cannot be created under /proc, even by root, so the write fails on any Linux
  // machine.
  EXPECT_FALSE(renderWidgetToPng(&widget, QStringLiteral("/proc/kavro/nope.png"), &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace kavro
