#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include "app/host_vault.h"

namespace kavro {
namespace {

class HostVaultTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path() const { return dir.filePath(QStringLiteral("prefs.ini")); }
};

TEST_F(HostVaultTest, FreshStoreReadsTheDefaults) {
  const HostVault vault = HostVault::openFile(path());
  EXPECT_EQ(vault.themeMode(), QStringLiteral("light"));
  EXPECT_EQ(vault.locale(), QString());
  EXPECT_EQ(vault.sellLayout(), QStringLiteral("standard"));
  EXPECT_EQ(vault.motion(), QStringLiteral("full"));
  EXPECT_EQ(vault.orientationMode(), QStringLiteral("device"));
  EXPECT_DOUBLE_EQ(vault.tabletThresholdInches(), 7.0);
  EXPECT_TRUE(vault.landscapeRight());
}

TEST_F(HostVaultTest, WritesReadBackAtOnceAndSurviveAReopen) {
  {
    HostVault vault = HostVault::openFile(path());
    vault.setThemeMode(QStringLiteral("dark"));
    EXPECT_EQ(vault.themeMode(), QStringLiteral("dark"));
    vault.setLocale(QStringLiteral("ar"));
    vault.setSellLayout(QStringLiteral("fast"));
    vault.setMotion(QStringLiteral("reduced"));
    vault.setOrientationMode(QStringLiteral("landscape"));
    vault.setTabletThresholdInches(7.5);
    vault.setLandscapeRight(false);
  }
  const HostVault reopened = HostVault::openFile(path());
  EXPECT_EQ(reopened.themeMode(), QStringLiteral("dark"));
  EXPECT_EQ(reopened.locale(), QStringLiteral("ar"));
  EXPECT_EQ(reopened.sellLayout(), QStringLiteral("fast"));
  EXPECT_EQ(reopened.motion(), QStringLiteral("reduced"));
  EXPECT_EQ(reopened.orientationMode(), QStringLiteral("landscape"));
  EXPECT_DOUBLE_EQ(reopened.tabletThresholdInches(), 7.5);
  EXPECT_FALSE(reopened.landscapeRight());
}

TEST_F(HostVaultTest, EmptyLocaleStaysEmptyAndUnknownTextsPassThrough) {
  HostVault vault = HostVault::openFile(path());
  vault.setLocale(QString());
  EXPECT_EQ(vault.locale(), QString());
  // The vault does not judge the names it stores; readers parse them leniently.
  vault.setThemeMode(QStringLiteral("sepia"));
  EXPECT_EQ(vault.themeMode(), QStringLiteral("sepia"));
}

TEST_F(HostVaultTest, UnreadableNumbersFallBackToTheirDefaults) {
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[kavro]\ntablet_threshold_inches=abc\nlandscape_right=maybe\n");
  file.close();
  const HostVault vault = HostVault::openFile(path());
  EXPECT_DOUBLE_EQ(vault.tabletThresholdInches(), 7.0);
  EXPECT_TRUE(vault.landscapeRight());
}

TEST_F(HostVaultTest, AStoreThatCannotBeWrittenFailsToOpen) {
  EXPECT_THROW(HostVault::openFile(QStringLiteral("/proc/kavro/prefs.ini")), std::runtime_error);
}

}  // namespace
}  // namespace kavro
