/*
 * Covers crash reporting from two sides: the options computed from plain strings, and a client
 * started from environment variables and the application version. The client test logs one
 * critical message, waits for sending to stop, then reads the spooled file back as JSON.
 * Environment and version are process-wide, so both are put back for later tests.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "app/observability.h"
#include "platform/crash_client.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// Sets environment variables for its lifetime.
class ScopedEnv {
 public:
  // The old value is read in the initialiser list, before qputenv overwrites it. The name pointer
  // is kept as it is, so it must outlive the object, as a string literal does.
  ScopedEnv(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    // qgetenv gives an empty array both for an unset and for an empty variable, so had_ decides
    // between restoring and removing.
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

TEST(ConfigureReportingOptions, ReleaseIsTheProductWordAndTheVersion) {
  const CrashReportingOptions options = configureReportingOptions(
      QStringLiteral("https://reports.example/api"), QStringLiteral("0.1.0"), QStringLiteral("/data"));
  EXPECT_EQ(options.release, QStringLiteral("kavro@0.1.0"));
  EXPECT_EQ(options.environment, QStringLiteral("prod"));
  EXPECT_EQ(options.endpoint, QUrl(QStringLiteral("https://reports.example/api")));
  EXPECT_EQ(options.spoolDir, QStringLiteral("/data/crash-reports"));
  EXPECT_EQ(options.maxSpooledReports, 200);
  // Simply appending the suffix to an empty folder would give "/crash-reports".
  EXPECT_TRUE(configureReportingOptions(QStringLiteral("https://r.example"), QStringLiteral("1"), QString())
                  .spoolDir.isEmpty())
      << "no data folder must not mean a spool at the root";
}

TEST(InitObservability, StartsWithTheConfiguredEndpointAndTheApplicationsVersion) {
  ScopedFakeClock clock;
  QTemporaryDir data;
  ScopedEnv home("XDG_DATA_HOME", data.path().toLocal8Bit());
  ScopedEnv endpoint("KAVRO_CRASH_ENDPOINT", "http://127.0.0.1:9/reports");
  const QString version = QCoreApplication::applicationVersion();
  QCoreApplication::setApplicationVersion(QStringLiteral("7.7.7"));
  QStringList files;
  {
    const std::unique_ptr<CrashClient> client = initObservability();
    // Put back before the first ASSERT, which could leave the test early. The report must still
    // say 7.7.7, so the release is fixed when the client starts.
    QCoreApplication::setApplicationVersion(version);
    ASSERT_NE(client, nullptr);
    qCritical("till report failed");
    // Runs the event loop for up to ten seconds until the client stops sending. The paths are
    // copied out because the client ends with this block.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client->isSending(); }, 10'000));
    files = client->spooledReports();
  }
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(files.first().startsWith(data.path())) << "the spool is not under the data folder";
  QFile report(files.first());
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  const QJsonObject sent = QJsonDocument::fromJson(report.readAll()).object();
  EXPECT_EQ(sent.value("release").toString(), QStringLiteral("kavro@7.7.7"));
  EXPECT_EQ(sent.value("message").toString(), QStringLiteral("till report failed"));
}

TEST(InitObservability, AnEndpointItMayNotUseLeavesItOff) {
  // Plain http again, but to a named host: the loopback address in the test above does start a
  // client.
  ScopedEnv endpoint("KAVRO_CRASH_ENDPOINT", "http://reports.example/api");
  EXPECT_EQ(initObservability(), nullptr);
}

}  // namespace
}  // namespace kavro
