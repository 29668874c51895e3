/*
 * Turns exceptions, log messages and terminations into JSON reports that go to disk first and to
 * an HTTP endpoint afterwards. Hooks installed by listenForErrors feed capture, which spools the
 * event as a file and then calls flush; flush posts the oldest file, and finishSend deletes it or
 * schedules a retry before the next one goes. Breadcrumbs and sending state belong to the client's
 * thread, so calls from other threads are queued to it. Fatal messages and terminations are the
 * exception: they are spooled directly on the failing thread and left for a later flush.
 */
#include "platform/crash_client.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QThread>
#include <QUuid>

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

#include "platform/owner_only.h"
#include "toolkit/stack_trace.h"

namespace kavro {
namespace {

// A transfer that stalls for 30 seconds is aborted; if no response had arrived by then, finishSend
// sees status 0 and keeps the report for a retry.
constexpr int kTransferTimeoutMs = 30'000;

// The handlers the listening client replaced. Set and cleared on the client's thread; read by the
// handlers on whatever thread logs or terminates.
std::atomic<CrashClient*> listeningClient{nullptr};
QtMessageHandler previousMessageHandler = nullptr;
std::terminate_handler previousTerminate = nullptr;

// Set while a thread is inside the client's own capture, so what it logs meanwhile is not captured
// again (and cannot recurse).
thread_local bool capturing = false;

// Restores the earlier value rather than false, so a scope nested in another one does not switch
// capturing back on while the outer one is still at work.
class CapturingScope {
 public:
  CapturingScope() : was_(std::exchange(capturing, true)) {}
  ~CapturingScope() { capturing = was_; }
  CapturingScope(const CapturingScope&) = delete;
  CapturingScope& operator=(const CapturingScope&) = delete;

 private:
  bool was_;
};

QDateTime utcStamp(WallTime wall) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// The demangler returns a buffer from malloc, hence free() rather than delete; freeing null after
// a failure is harmless, and the raw name is used then.
QString demangled(const char* name) {
  int status = 0;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  const QString out = QString::fromUtf8(status == 0 && readable != nullptr ? readable : name);
  std::free(readable);
  return out;
}

// Rethrows to reach the object's dynamic type, so a std::runtime_error is not reported as plain
// std::exception. Types outside that hierarchy, such as a thrown int, are named through the C++
// ABI. The pointer must not be null: rethrowing a null one is undefined, which is why
// captureTermination tests it first.
QString exceptionTypeName(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return demangled(typeid(e).name());
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type != nullptr ? demangled(type->name()) : QStringLiteral("unknown");
  }
}

QString firstLine(const QString& text) {
  return text.section(QLatin1Char('\n'), 0, 0);
}

// The stack trace is taken here, so it shows where the error was captured and not where it was
// thrown. Exactly one exception is appended, which lets callers read exceptions.first() without a
// check.
CrashEvent exceptionEvent(const std::exception_ptr& error, const QString& level) {
  CrashEvent event;
  event.level = level;
  event.error = error;
  event.exceptions.append(
      CrashException{exceptionTypeName(error), describeException(error), currentStackTrace()});
  return event;
}

CrashEvent logEvent(const QString& level, const QString& logger, const QString& text) {
  CrashEvent event;
  event.level = level;
  event.logger = logger;
  event.message = text;
  event.tags = {{QStringLiteral("source"), QStringLiteral("log")}};
  return event;
}

QJsonObject breadcrumbJson(const CrashBreadcrumb& crumb) {
  QJsonObject out{{QStringLiteral("timestamp"), crumb.timestamp.toString(Qt::ISODateWithMs)},
                  {QStringLiteral("category"), crumb.category},
                  {QStringLiteral("level"), crumb.level},
                  {QStringLiteral("data"), crumb.data}};
  if (crumb.message) out.insert(QStringLiteral("message"), *crumb.message);
  return out;
}

// Logger, message, exception, fingerprint, request and user are left out when unset; tags, extra
// and breadcrumbs are written even when empty.
QByteArray eventJson(const CrashEvent& event, const CrashReportingOptions& options, const QString& id,
                     WallTime now) {
  QJsonObject out{{QStringLiteral("event_id"), id},
                  {QStringLiteral("timestamp"), utcStamp(now).toString(Qt::ISODateWithMs)},
                  {QStringLiteral("platform"), QStringLiteral("native")},
                  {QStringLiteral("level"), event.level},
                  {QStringLiteral("release"), options.release},
                  {QStringLiteral("environment"), options.environment}};
  if (!event.logger.isEmpty()) out.insert(QStringLiteral("logger"), event.logger);
  if (event.message) out.insert(QStringLiteral("message"), *event.message);
  QJsonArray exceptions;
  for (const CrashException& e : event.exceptions) {
    exceptions.append(QJsonObject{{QStringLiteral("type"), e.type},
                                  {QStringLiteral("value"), e.value},
                                  {QStringLiteral("stacktrace"), e.stacktrace}});
  }
  if (!exceptions.isEmpty()) out.insert(QStringLiteral("exception"), exceptions);
  if (!event.fingerprint.isEmpty())
    out.insert(QStringLiteral("fingerprint"), QJsonArray::fromStringList(event.fingerprint));
  QJsonObject tags;
  for (auto it = event.tags.begin(); it != event.tags.end(); ++it) tags.insert(it.key(), it.value());
  out.insert(QStringLiteral("tags"), tags);
  out.insert(QStringLiteral("extra"), event.extras);
  QJsonArray crumbs;
  for (const CrashBreadcrumb& crumb : event.breadcrumbs) crumbs.append(breadcrumbJson(crumb));
  out.insert(QStringLiteral("breadcrumbs"), crumbs);
  if (event.request) out.insert(QStringLiteral("request"), *event.request);
  if (event.user) out.insert(QStringLiteral("user"), *event.user);
  return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

}  // namespace

struct CrashHandlers {
  static void message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!capturing) {
      if (CrashClient* client = listeningClient.load()) {
        CapturingScope scope;
        try {
          client->takeLogMessage(type, context.category, text);
        } catch (...) {
          // Logging must go on whatever the report did.
        }
      }
    }
    // Runs whether or not the message was captured, so log output keeps flowing to the replaced
    // handler even while this thread is inside a capture.
    if (previousMessageHandler != nullptr) previousMessageHandler(type, context, text);
  }

  [[noreturn]] static void terminate() {
    if (!capturing) {
      if (CrashClient* client = listeningClient.load()) {
        CapturingScope scope;
        // The exception pointer is null when terminate was called with no exception being handled;
        // captureTermination has its own branch for that.
        client->captureTermination(std::current_exception());
      }
    }
    if (previousTerminate != nullptr) previousTerminate();
    // Reached when there was no previous handler or it returned; a terminate handler must not
    // return to its caller.
    std::abort();
  }
};

bool isAcceptableCrashEndpoint(const QUrl& endpoint) {
  if (!endpoint.isValid() || endpoint.host().isEmpty()) return false;
  const QString scheme = endpoint.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  return scheme == QLatin1String("http") && QHostAddress(endpoint.host()).isLoopback();
}

// Throws on an unacceptable endpoint before touching the disk, then on a missing or uncreatable
// folder. Nothing is sent from here; reports left by an earlier run go out with the first flush.
CrashClient::CrashClient(CrashReportingOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), network_(new QNetworkAccessManager(this)) {
  if (!isAcceptableCrashEndpoint(options_.endpoint)) {
    throw std::invalid_argument(
        "crash reports need an https address (plain http only to the loopback interface)");
  }
  // Reports are scrubbed, yet they stay the device owner's business.
  if (options_.spoolDir.isEmpty() || !makeOwnerOnlyFolder(options_.spoolDir)) {
    throw std::runtime_error("the crash report folder could not be created");
  }
  narrowFilesIn(options_.spoolDir);
}

CrashClient::~CrashClient() {
  if (listening_) {
    std::set_terminate(previousTerminate);
    qInstallMessageHandler(previousMessageHandler);
    setUnhandledReporter(std::move(previousReporter_));
    listeningClient.store(nullptr);
  }
  // A report in flight stays in the spool for the next run.
  for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>()) {
    // abort() emits finished at once, so the connection to this client is cut first; otherwise
    // finishSend would run, and schedule a retry, in the middle of destruction.
    reply->disconnect(this);
    reply->abort();
  }
}

// Calling this again on the listening client does nothing. The atomic exchange lets only one
// client in the process hold the hooks, as the replaced handlers are kept in single globals.
void CrashClient::listenForErrors() {
  if (listening_) return;
  CrashClient* none = nullptr;
  if (!listeningClient.compare_exchange_strong(none, this)) {
    throw std::logic_error("another crash client is already listening");
  }
  listening_ = true;
  previousReporter_ = setUnhandledReporter([this](std::exception_ptr error, const char* where) {
    try {
      CrashEvent event = exceptionEvent(error, QStringLiteral("error"));
      event.tags = {{QStringLiteral("source"), QStringLiteral("unhandled")},
                    {QStringLiteral("where"), QString::fromUtf8(where)}};
      // Only the first line of the description counts, so failures from the same place that differ
      // just in later lines get the same fingerprint.
      event.fingerprint = {QString::fromUtf8(where), firstLine(event.exceptions.first().value)};
      capture(std::move(event));
    } catch (...) {
      // The failure is still logged below.
    }
    // The previous reporter logs the failure; that line is not a second report.
    CapturingScope scope;
    if (previousReporter_) previousReporter_(error, where);
  });
  previousMessageHandler = qInstallMessageHandler(&CrashHandlers::message);
  previousTerminate = std::set_terminate(&CrashHandlers::terminate);
}

bool CrashClient::onOwnThread() const {
  return QThread::currentThread() == thread();
}

// On the client's thread the report is on disk before any network work starts. From another thread
// the call returns at once, and the event is spooled when the client's event loop gets to it.
void CrashClient::capture(CrashEvent event) {
  if (!onOwnThread()) {
    QMetaObject::invokeMethod(
        this, [this, event]() mutable { capture(std::move(event)); }, Qt::QueuedConnection);
    return;
  }
  spool(std::move(event));
  flush();
}

void CrashClient::captureMessage(const QString& message, const QString& level, QMap<QString, QString> tags) {
  CrashEvent event;
  event.level = level;
  event.message = message;
  event.tags = std::move(tags);
  capture(std::move(event));
}

void CrashClient::addBreadcrumb(CrashBreadcrumb crumb) {
  if (!onOwnThread()) {
    QMetaObject::invokeMethod(
        this, [this, crumb]() mutable { addBreadcrumb(std::move(crumb)); }, Qt::QueuedConnection);
    return;
  }
  // Crumbs made from log messages arrive without a time and are stamped here, before the hook sees
  // them.
  if (!crumb.timestamp.isValid()) crumb.timestamp = utcStamp(clock().wallNow());
  // The hook may rewrite the crumb, and its result is what gets stored. The oldest crumbs give
  // way: with a limit of 3, a fourth one pushes out the first.
  breadcrumbs_.append(options_.beforeBreadcrumb ? options_.beforeBreadcrumb(std::move(crumb))
                                                : std::move(crumb));
  while (breadcrumbs_.size() > options_.maxBreadcrumbs) breadcrumbs_.removeFirst();
}

// May run on any thread, including one that is about to end the process, so failures end in a
// warning and never in an exception.
void CrashClient::spool(CrashEvent event) noexcept {
  try {
    // The breadcrumbs belong to the client's thread; a report from elsewhere goes without them.
    if (onOwnThread()) event.breadcrumbs = breadcrumbs_ + event.breadcrumbs;
    // Runs after the breadcrumbs are merged and before serialising, so the hook sees them and its
    // changes reach the file.
    if (options_.beforeSend) event = options_.beforeSend(std::move(event));
    const WallTime now = clock().wallNow();
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    const QByteArray json = eventJson(event, options_, id, now);
    // Named by time and then by a running count, so the folder's order is the order of the reports.
    static std::atomic<quint32> written{0};
    // Zero padding makes name order equal time order: the eighth report of a run, at 1700000000000
    // ms, starts with "1700000000000-000007-". The count separates reports of the same
    // millisecond.
    const qint64 ms = utcStamp(now).toMSecsSinceEpoch();
    // QSaveFile puts the file under its final name only on commit, so a failed write leaves no
    // partial report there. Permissions are narrowed before the content is written.
    QSaveFile file(options_.spoolDir + QStringLiteral("/%1-%2-%3.json")
                                           .arg(ms, 13, 10, QLatin1Char('0'))
                                           .arg(written.fetch_add(1) % 1'000'000, 6, 10, QLatin1Char('0'))
                                           .arg(id));
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(json) != json.size() ||
        !file.commit()) {
      qWarning("a crash report could not be written to its folder");
      return;
    }
    const QStringList files = spooledReports();
    // Drops the oldest files beyond the limit: with 7 files and a limit of 5, indexes 0 and 1 go
    // and the loop stops at 2.
    for (qsizetype i = 0; i + options_.maxSpooledReports < files.size(); ++i) QFile::remove(files[i]);
  } catch (...) {
    qWarning("a crash report could not be made");
  }
}

QStringList CrashClient::spooledReports() const {
  const QDir dir(options_.spoolDir);
  QStringList files;
  for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
    files << dir.filePath(name);
  }
  return files;
}

// Sends at most one report at a time; finishSend calls back here for the next. A direct call also
// replaces a waiting retry, so the two cannot both start a request.
void CrashClient::flush() {
  if (!onOwnThread()) {
    QMetaObject::invokeMethod(
        this, [this] { flush(); }, Qt::QueuedConnection);
    return;
  }
  if (sending_) return;
  retry_.cancel();
  QString file;
  QByteArray body;
  for (const QString& candidate : spooledReports()) {
    QFile f(candidate);
    if (f.open(QIODevice::ReadOnly)) {
      // The whole body is in memory before posting, so spool may prune this file during the
      // transfer without harming the request.
      body = f.readAll();
      // An empty or cut-off file parses to a null document and is deleted below like an unreadable
      // one.
      if (!QJsonDocument::fromJson(body).isNull()) {
        file = candidate;
        break;
      }
    }
    // Not a report this client wrote: it would never go through.
    if (!QFile::remove(candidate)) {
      retryLater();
      return;
    }
  }
  // An empty spool ends any backoff, so the next failure starts from the shortest delay again.
  if (file.isEmpty()) {
    retryDelay_ = kFirstRetry;
    return;
  }
  QNetworkRequest request(options_.endpoint);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  request.setTransferTimeout(kTransferTimeoutMs);
  QNetworkReply* reply = network_->post(request, body);
  sending_ = true;
  connect(reply, &QNetworkReply::finished, this, [this, reply, file] {
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without an HTTP answer, as when the network is down, the attribute is invalid and 0 stands
    // for it.
    finishSend(file, status.isValid() ? status.toInt() : 0);
  });
}

void CrashClient::finishSend(const QString& file, int status) {
  // Cleared first, since the flush at the end would otherwise return without sending.
  sending_ = false;
  const bool delivered = status >= 200 && status < 300;
  // The service looked at it and will never take it; sending it again would block the rest.
  const bool refused = status >= 400 && status < 500 && status != 408 && status != 429;
  if (!delivered && !refused) {
    retryLater();
    return;
  }
  if (refused) qWarning("the crash report service refused a report (HTTP %d); it is dropped", status);
  QFile::remove(file);
  // A refusal leaves the grown delay as it is; only a delivery or an empty spool resets it.
  if (delivered) retryDelay_ = kFirstRetry;
  flush();
}

// Waits the current delay and then doubles it for the next failure, capped at kLastRetry.
void CrashClient::retryLater() {
  retry_ = clock().after(retryDelay_, [this] { flush(); });
  retryDelay_ = std::min(retryDelay_ * 2, kLastRetry);
}

// Debug messages are dropped, critical ones become reports, and warnings and infos become
// breadcrumbs for later reports.
void CrashClient::takeLogMessage(QtMsgType type, const char* category, const QString& text) {
  const QString logger = QString::fromUtf8(category != nullptr ? category : "default");
  if (type == QtDebugMsg) return;
  if (type == QtFatalMsg) {
    // Qt ends the process when this returns: spool now, send on the next run.
    CrashEvent event = logEvent(QStringLiteral("fatal"), logger, text);
    event.exceptions.append(CrashException{QStringLiteral("qFatal"), text, currentStackTrace()});
    spool(std::move(event));
    return;
  }
  if (!onOwnThread()) {
    QMetaObject::invokeMethod(
        this,
        [this, type, category = logger.toUtf8(), text] { takeLogMessage(type, category.constData(), text); },
        Qt::QueuedConnection);
    return;
  }
  if (type == QtCriticalMsg) {
    capture(logEvent(QStringLiteral("error"), logger, text));
    return;
  }
  addBreadcrumb(CrashBreadcrumb{
      {}, logger, type == QtWarningMsg ? QStringLiteral("warning") : QStringLiteral("info"), text, {}});
}

// Only spools: the process is ending, so a queued call or a network reply would never be handled.
void CrashClient::captureTermination(std::exception_ptr error) noexcept {
  try {
    CrashEvent event;
    if (error) {
      event = exceptionEvent(error, QStringLiteral("fatal"));
    } else {
      event.level = QStringLiteral("fatal");
      event.exceptions.append(CrashException{QStringLiteral("terminate"),
                                             QStringLiteral("terminate called without an active exception"),
                                             currentStackTrace()});
    }
    event.tags = {{QStringLiteral("source"), QStringLiteral("terminate")}};
    event.fingerprint = {QStringLiteral("terminate"), firstLine(event.exceptions.first().value)};
    spool(std::move(event));
  } catch (...) {
    // The process ends next whatever happens here.
  }
}

}  // namespace kavro
