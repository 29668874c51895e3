#pragma once
// The crash reporting client. Every event is scrubbed, written to a spool folder and sent from there as
// JSON, so what cannot go out now (offline, the service down, the process dying) goes out later.

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <functional>

#include "platform/crash_scrubber.h"
#include "toolkit/clock.h"
#include "toolkit/failure.h"

class QNetworkAccessManager;

namespace kavro {

struct CrashReportingOptions {
  QUrl endpoint;
  QString environment = QStringLiteral("prod");
  QString release;
  // Where reports wait until they are sent; created when missing.
  QString spoolDir;
  // The oldest reports go first when there are more.
  int maxSpooledReports = 200;
  int maxBreadcrumbs = 100;
  std::function<CrashEvent(CrashEvent)> beforeSend = kavro::beforeSend;
  std::function<CrashBreadcrumb(CrashBreadcrumb)> beforeBreadcrumb = kavro::beforeBreadcrumb;
};

// Reports go over HTTPS; plain HTTP only to this machine's loopback interface.
bool isAcceptableCrashEndpoint(const QUrl& endpoint);

class CrashClient : public QObject {
 public:
  // Waits between failed sends: doubling from the first to the last.
  static constexpr Millis kFirstRetry{30'000};
  static constexpr Millis kLastRetry{15 * 60'000};

  // Throws std::invalid_argument for an endpoint it may not send to, std::runtime_error when the spool
  // folder cannot be made.
  explicit CrashClient(CrashReportingOptions options, QObject* parent = nullptr);
  ~CrashClient() override;

  // Catches what would otherwise end the process or only be logged: the terminate handler, qFatal and
  // qCritical messages, and failures that reach the toolkit's last-resort reporter; info and warning
  // messages become breadcrumbs. The destructor undoes it. One client listens at a time.
  void listenForErrors();

  // Scrubs the event, adds the breadcrumbs, spools it and starts sending. From any thread.
  void capture(CrashEvent event);
  void captureMessage(const QString& message, const QString& level, QMap<QString, QString> tags = {});
  void addBreadcrumb(CrashBreadcrumb crumb);

  // Sends the spool, oldest first; after a failure tries again later.
  void flush();

  // The spooled reports' files, oldest first.
  QStringList spooledReports() const;
  bool isSending() const { return sending_; }

 private:
  friend struct CrashHandlers;

  // Writes the event to the spool without sending (also when the process is about to end).
  void spool(CrashEvent event) noexcept;
  void takeLogMessage(QtMsgType type, const char* category, const QString& text);
  void captureTermination(std::exception_ptr error) noexcept;
  void finishSend(const QString& file, int status);
  void retryLater();
  bool onOwnThread() const;

  CrashReportingOptions options_;
  QNetworkAccessManager* network_;
  QList<CrashBreadcrumb> breadcrumbs_;
  bool sending_ = false;
  bool listening_ = false;
  Millis retryDelay_ = kFirstRetry;
  Timer retry_;
  UnhandledReporter previousReporter_;
};

}  // namespace kavro
