/*
 * Picks the crash-report address, builds the client's options and starts the client. The address
 * is settled first, and the data folder and version are read once there is one. A missing address,
 * or an exception while the client starts, ends in a logged warning and a null pointer.
 */
#include "app/observability.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QUrl>

#include "platform/crash_client.h"
#include "toolkit/failure.h"

#ifndef KAVRO_CRASH_ENDPOINT
#error "KAVRO_CRASH_ENDPOINT is a build setting"
#endif

namespace kavro {

QString crashEndpoint() {
  // An unset variable and one set to an empty string both read as empty here, so either falls back
  // to the build setting.
  const QString configured = qEnvironmentVariable("KAVRO_CRASH_ENDPOINT");
  return configured.isEmpty() ? QStringLiteral(KAVRO_CRASH_ENDPOINT) : configured;
}

CrashReportingOptions configureReportingOptions(const QString& endpoint, const QString& version,
                                                const QString& dataDir) {
  CrashReportingOptions options;
  options.endpoint = QUrl(endpoint);
  options.environment = QStringLiteral("prod");
  options.release = QStringLiteral("kavro@") + version;
  // No data folder, no spool: the client then refuses to start.
  if (!dataDir.isEmpty()) options.spoolDir = dataDir + QStringLiteral("/crash-reports");
  return options;
}

std::unique_ptr<CrashClient> initObservability() {
  const QString endpoint = crashEndpoint();
  if (endpoint.isEmpty()) {
    qWarning("crash reporting is built in but has no endpoint (KAVRO_CRASH_ENDPOINT); it stays off");
    return nullptr;
  }
  const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  try {
    auto client = std::make_unique<CrashClient>(
        configureReportingOptions(endpoint, QCoreApplication::applicationVersion(), dataDir));
    // If either call throws, unwinding destroys the client, so the caller gets a fully started one
    // or null.
    client->listenForErrors();
    client->flush();
    return client;
  } catch (...) {
    qWarning("crash reporting could not start: %s", qPrintable(describeException(std::current_exception())));
    return nullptr;
  }
}

}  // namespace kavro
