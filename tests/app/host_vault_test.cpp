/*
 * Checks the device preferences kept in an INI file: their defaults, their round trip through the
 * file, and the file modes they are left with. The plain tests open a vault on a path in a
 * temporary directory, write through its setters and read back, in some cases from a second vault.
 * The owner-only tests instead go through the application's own way of opening the vault and
 * finding its data folder. For that they first redirect the process-wide settings path and data
 * location into the temporary directory, and put them back afterwards.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

#include "app/boot.h"
#include "app/host_vault.h"
#include "harness/file_modes.h"

namespace kavro {
namespace {

class HostVaultTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each one starts with an empty directory, and
  // path() names a file that does not exist yet.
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
    // The inner block destroys this vault before the file is reopened. Each value written differs
    // from its default, such as 7.5 against 7.0, so a lost write cannot pass for a stored one.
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
  // Closing flushes the text to disk before the vault reads it. An empty file would give the same
  // defaults, and the test would pass without parsing anything.
  file.close();
  const HostVault vault = HostVault::openFile(path());
  EXPECT_DOUBLE_EQ(vault.tabletThresholdInches(), 7.0);
  EXPECT_TRUE(vault.landscapeRight());
}

// The start screen shows what stops it, never where the file lives.
TEST_F(HostVaultTest, AStoreThatCannotBeWrittenFailsToOpen) {
  // On Linux no folder can be created under /proc, not even by root, so opening fails whichever
  // user runs the tests.
  EXPECT_THROW(HostVault::openFile(QStringLiteral("/proc/kavro/prefs.ini")), std::runtime_error);
  try {
    HostVault::openFile(QStringLiteral("/proc/kavro/prefs.ini"));
  } catch (const std::runtime_error& error) {
    // The whole text is compared, so a message that included the path would fail here.
    EXPECT_STREQ(error.what(), "The device preferences could not be opened.");
  }
}

// ---- owner-only --------------------------------------------------------------------------------------

// The device's preferences and data folder are the owner's alone under a umask that would leave them
// readable by everyone: made so, or narrowed when an older build left them open.
class OwnerOnlyPlaces : public HostVaultTest {
 protected:
  // Both settings must be in place before useBoth() runs, since the vault and the data folder take
  // their locations from them.
  OwnerOnlyPlaces() {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
  }
  ~OwnerOnlyPlaces() override {
    // The settings path and the environment outlive the fixture, so without this later tests would
    // be pointed at a deleted directory.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    qunsetenv("XDG_DATA_HOME");
  }
  // QSettings places an INI file in a folder named for the organisation and names the file after
  // the application, so these paths must match the names the vault uses.
  QString prefsFolder() const { return dir.filePath(QStringLiteral("Kavro")); }
  QString prefsFile() const { return dir.filePath(QStringLiteral("Kavro/Kavro Cashier.ini")); }
  // Opened, written and closed, as a run of the application leaves them.
  QString useBoth() {
    {
      std::optional<HostVault> vault;
      // The lambda captures by reference and its closure is a temporary. That holds because
      // waitFor blocks until the coroutine has finished, within the same full expression.
      QCoro::waitFor([&]() -> QCoro::Task<> { vault.emplace(co_await HostVault::open()); }());
      vault->setThemeMode(QStringLiteral("dark"));
    }
    return BootEnvironment::platform().appSupportDir();
  }
  // Held as a member, the umask covers the whole test, including the second run in the narrowing
  // case.
  test::SharedUmask umask_;
};

TEST_F(OwnerOnlyPlaces, AreMadeTheOwnersAlone) {
  const QString data = useBoth();
  EXPECT_EQ(test::modeOf(prefsFolder()), mode_t(0700));
  EXPECT_EQ(test::modeOf(prefsFile()), mode_t(0600));
  // Reading the value back from this path proves that the file whose mode was checked is the one
  // the vault wrote.
  EXPECT_TRUE(HostVault::openFile(prefsFile()).themeMode() == QStringLiteral("dark")) << "written through";
  // This must stop the test on failure: the loop below climbs parent by parent until it meets the
  // temporary directory, and from a path outside it would stay at the root forever.
  ASSERT_TRUE(data.startsWith(dir.filePath(QStringLiteral("data/")))) << qPrintable(data);
  for (QString level = data; level != dir.path(); level = QFileInfo(level).absolutePath())
    EXPECT_EQ(test::modeOf(level), mode_t(0700)) << qPrintable(level);
}

TEST_F(OwnerOnlyPlaces, AreNarrowedWhenAnOlderBuildLeftThemOpen) {
  const QString data = useBoth();
  // The first run created the places, and they are now widened to 0755 and 0644. The second run
  // finds them existing and must bring them back to 0700 and 0600.
  for (const QString& folder : {prefsFolder(), data}) ASSERT_TRUE(test::setMode(folder, 0755));
  ASSERT_TRUE(test::setMode(prefsFile(), 0644));
  useBoth();
  EXPECT_EQ(test::modeOf(prefsFolder()), mode_t(0700));
  EXPECT_EQ(test::modeOf(prefsFile()), mode_t(0600));
  EXPECT_EQ(test::modeOf(data), mode_t(0700));
}

}  // namespace
}  // namespace kavro
