#pragma once
// Starting crash reporting. Whether the application does is a build switch (main.cpp); this part is
// built either way so the tests cover it.

#include <QString>

#include <memory>

namespace kavro {

class CrashClient;
struct CrashReportingOptions;

// The reports' address: $KAVRO_CRASH_ENDPOINT when set, else the build setting (empty by default).
QString crashEndpoint();

// The client's options: the endpoint, environment "prod", release "kavro@" and the application's
// version, the spool under the application's data folder.
CrashReportingOptions configureReportingOptions(const QString& endpoint, const QString& version,
                                                const QString& dataDir);

// Starts the client, sends what earlier runs left in the spool and listens for errors. Null, with a log
// line, when it cannot start: the application then runs without it.
std::unique_ptr<CrashClient> initObservability();

}  // namespace kavro
