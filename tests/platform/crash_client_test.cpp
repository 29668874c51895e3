// The crash client against a bare HTTP listener on the loopback interface: reports wait in the spool
// while the endpoint is down and go out later, and what the process logs or fails with becomes reports.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness/file_modes.h"
#include "core_bridge/bridge_exception.h"
#include "platform/crash_client.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// Answers every complete request with `status` and keeps its body.
class LocalListener {
 public:
  LocalListener() {
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
    });
  }

  bool listen() {
    if (!server_.listen(QHostAddress::LocalHost, port_)) return false;
    port_ = server_.serverPort();
    return true;
  }
  void close() { server_.close(); }
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/reports").arg(port_)); }

  int status = 200;
  QList<QByteArray> bodies;

 private:
  void serve(QTcpSocket* socket) {
    socket->setParent(&server_);
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      *buffer += socket->readAll();
      const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
      if (headerEnd < 0) return;
      qsizetype length = 0;
      for (const QByteArray& line : buffer->left(headerEnd).split('\n')) {
        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
      }
      if (buffer->size() < headerEnd + 4 + length) return;
      bodies.append(buffer->mid(headerEnd + 4, length));
      socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(status) +
                    " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      socket->disconnectFromHost();
    });
  }

  QTcpServer server_;
  quint16 port_ = 0;
};

QJsonObject readReport(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(f.readAll()).object();
}

class CrashClientTest : public ::testing::Test {
 protected:
  CrashReportingOptions options() {
    CrashReportingOptions o;
    o.endpoint = listener.url();
    o.release = QStringLiteral("kavro@9.9.9");
    o.spoolDir = dir.path() + QStringLiteral("/spool");
    return o;
  }
  // Waits for the loopback round trip; the retry timers run on the fake clock.
  static bool settled(const CrashClient& client) {
    return QTest::qWaitFor([&] { return !client.isSending(); }, 10'000);
  }

  ScopedFakeClock clock;
  QTemporaryDir dir;
  LocalListener listener;
};

struct DownCase {
  const char* name;
  bool refuseConnections;  // else the service answers 503
  friend void PrintTo(const DownCase& c, std::ostream* os) { *os << c.name; }
};

class CrashClientDown : public CrashClientTest, public ::testing::WithParamInterface<DownCase> {};

TEST_P(CrashClientDown, SpoolsWhileTheEndpointIsDownAndSendsAfterTheRetryDelay) {
  ASSERT_TRUE(listener.listen());
  if (GetParam().refuseConnections) {
    listener.close();
  } else {
    listener.status = 503;
  }
  CrashClient client(options());
  client.captureMessage(QStringLiteral("receipt failed for customer_email=sara@example.com"),
                        QStringLiteral("error"));
  ASSERT_TRUE(settled(client));
  ASSERT_EQ(client.spooledReports().size(), 1) << "a report that could not go was lost";
  const qsizetype triedBefore = listener.bodies.size();

  listener.status = 200;
  if (GetParam().refuseConnections) {
    ASSERT_TRUE(listener.listen());
  }
  clock.advance(CrashClient::kFirstRetry - Millis{1});
  EXPECT_FALSE(client.isSending()) << "tried again before the retry delay";
  clock.advance(Millis{1});
  EXPECT_TRUE(client.isSending());
  ASSERT_TRUE(settled(client));

  EXPECT_TRUE(client.spooledReports().isEmpty());
  ASSERT_EQ(listener.bodies.size(), triedBefore + 1);
  const QJsonObject sent = QJsonDocument::fromJson(listener.bodies.last()).object();
  EXPECT_EQ(sent.value("message").toString(), QStringLiteral("receipt failed for customer_email=[redacted]"));
  EXPECT_EQ(sent.value("release").toString(), QStringLiteral("kavro@9.9.9"));
  EXPECT_EQ(sent.value("environment").toString(), QStringLiteral("prod"));
  EXPECT_EQ(sent.value("level").toString(), QStringLiteral("error"));
  EXPECT_FALSE(sent.value("event_id").toString().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Endpoints, CrashClientDown,
                         ::testing::Values(DownCase{"refusingConnections", true},
                                           DownCase{"serviceUnavailable", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrashClientTest, AReportTheServiceRefusesIsDroppedAndTheNextOneStillGoes) {
  ASSERT_TRUE(listener.listen());
  listener.status = 400;
  CrashClient client(options());
  client.captureMessage(QStringLiteral("first"), QStringLiteral("error"));
  client.captureMessage(QStringLiteral("second"), QStringLiteral("error"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return listener.bodies.size() == 2 && !client.isSending(); }, 10'000));
  EXPECT_TRUE(client.spooledReports().isEmpty());
  EXPECT_EQ(QJsonDocument::fromJson(listener.bodies.last()).object().value("message").toString(),
            QStringLiteral("second"));
}

TEST_F(CrashClientTest, TheSpoolKeepsTheNewestReportsUpToItsLimit) {
  ASSERT_TRUE(listener.listen());
  listener.close();
  CrashReportingOptions o = options();
  o.maxSpooledReports = 3;
  CrashClient client(o);
  for (int i = 0; i < 5; ++i) client.captureMessage(QStringLiteral("m%1").arg(i), QStringLiteral("error"));
  ASSERT_TRUE(settled(client));
  QStringList messages;
  for (const QString& file : client.spooledReports())
    messages << readReport(file).value("message").toString();
  EXPECT_EQ(messages, (QStringList{"m2", "m3", "m4"}));
}

// Reports are scrubbed, yet a report waiting in the folder is nobody else's to read: under a umask that
// would leave it readable by all, a new report is the owner's alone, and so are the folder and the
// reports an older build left there.
TEST_F(CrashClientTest, WaitingReportsAreTheOwnersAlone) {
  const test::SharedUmask umask;
  ASSERT_TRUE(listener.listen());
  listener.close();  // keeps the reports in the folder
  const QString spool = options().spoolDir;
  ASSERT_TRUE(QDir().mkpath(spool));
  ASSERT_TRUE(test::setMode(spool, 0755));
  const QString left = spool + QStringLiteral("/0000000000000-000000-left.json");
  {
    QFile file(left);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
  }
  ASSERT_TRUE(test::setMode(left, 0644));

  CrashClient client(options());
  client.captureMessage(QStringLiteral("printer offline"), QStringLiteral("error"));
  ASSERT_TRUE(settled(client));
  const QStringList files = client.spooledReports();
  ASSERT_EQ(files.size(), 2);
  EXPECT_EQ(test::modeOf(spool), mode_t(0700));
  for (const QString& file : files) EXPECT_EQ(test::modeOf(file), mode_t(0600)) << qPrintable(file);
}

TEST_F(CrashClientTest, AnEventWithAPinInEveryTextComesOutClean) {
  ASSERT_TRUE(listener.listen());
  listener.close();  // keeps the report in the spool to read
  const QString pin = QStringLiteral("pin=4821");
  CrashClient client(options());
  client.addBreadcrumb(CrashBreadcrumb{{},
                                       QStringLiteral("ui ") + pin,
                                       QStringLiteral("info ") + pin,
                                       QStringLiteral("tapped ") + pin,
                                       QJsonObject{{"pin", "4821"}}});
  CrashEvent event;
  event.level = QStringLiteral("error ") + pin;
  event.logger = QStringLiteral("kavro.") + pin;
  event.message = QStringLiteral("failed with ") + pin;
  event.exceptions = {CrashException{QStringLiteral("Type ") + pin, QStringLiteral("value ") + pin,
                                     QStringLiteral("frame ") + pin}};
  event.fingerprint = {QStringLiteral("fp"), pin};
  event.tags = {{QStringLiteral("pin"), QStringLiteral("4821")}, {QStringLiteral("note"), pin}};
  event.extras = QJsonObject{{"pin", 4821},
                             {"nested", QJsonObject{{"deep", QJsonArray{pin, QJsonObject{{"pin", 4821}}}}}}};
  event.breadcrumbs = {CrashBreadcrumb{QDateTime::currentDateTimeUtc(), QStringLiteral("cat ") + pin,
                                       QStringLiteral("lvl ") + pin, QStringLiteral("msg ") + pin,
                                       QJsonObject{{"text", pin}}}};
  event.request = QJsonObject{
      {"url", QStringLiteral("https://pos.example/a;") + pin + QStringLiteral("?pin=4821")}, {"data", pin}};
  event.user = QJsonObject{{"pin", "4821"}};
  client.capture(event);
  ASSERT_TRUE(settled(client));

  const QStringList files = client.spooledReports();
  ASSERT_EQ(files.size(), 1);
  QFile f(files.first());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  const QJsonObject sent = QJsonDocument::fromJson(text).object();
  // The random event id and the clock's stamps may contain the digits by chance; every other text may not.
  QJsonObject scrubbed = sent;
  scrubbed.remove(QStringLiteral("event_id"));
  scrubbed.remove(QStringLiteral("timestamp"));
  QJsonArray crumbs;
  for (const QJsonValue& crumb : sent.value("breadcrumbs").toArray()) {
    QJsonObject c = crumb.toObject();
    c.remove(QStringLiteral("timestamp"));
    crumbs.append(c);
  }
  scrubbed.insert(QStringLiteral("breadcrumbs"), crumbs);
  const QByteArray rest = QJsonDocument(scrubbed).toJson(QJsonDocument::Compact);
  EXPECT_FALSE(rest.contains("4821")) << text.toStdString();
  EXPECT_EQ(sent.value("tags").toObject().value("note").toString(), QStringLiteral("pin=[redacted]"));
  EXPECT_EQ(sent.value("breadcrumbs").toArray().size(), 2);
  EXPECT_EQ(sent.value("request").toObject(), (QJsonObject{{"url", "https://pos.example/a;pin=[redacted]"}}));
  EXPECT_FALSE(sent.contains("user"));
}

TEST_F(CrashClientTest, ListensForLogsAndUnhandledFailuresUntilItGoes) {
  ASSERT_TRUE(listener.listen());
  listener.close();
  std::vector<std::string> reported;
  UnhandledReporter outer = setUnhandledReporter([&](std::exception_ptr, const char* where) {
    reported.emplace_back(where);
    qCritical("unhandled failure in %s", where);  // as the default reporter logs it: no second report
  });
  QStringList files;
  {
    CrashClient client(options());
    client.listenForErrors();
    qWarning("tried pin=4821 twice");
    qInfo("opened the till");
    qDebug("not a breadcrumb");
    qCritical("printer lost for customer_phone=01012345678");
    reportUnhandled(std::make_exception_ptr(CorePanic("core panicked: owner=Sara")), "timer");
    ASSERT_TRUE(settled(client));
    files = client.spooledReports();
  }
  EXPECT_EQ(reported, std::vector<std::string>{"timer"}) << "the earlier reporter was not called";
  ASSERT_EQ(files.size(), 2);

  const QJsonObject logged = readReport(files[0]);
  EXPECT_EQ(logged.value("message").toString(), QStringLiteral("printer lost for customer_phone=[redacted]"));
  EXPECT_EQ(logged.value("tags").toObject().value("source").toString(), QStringLiteral("log"));
  QStringList crumbs;
  for (const QJsonValue& c : logged.value("breadcrumbs").toArray()) {
    crumbs << c.toObject().value("level").toString() + QLatin1Char(' ') +
                  c.toObject().value("message").toString();
  }
  EXPECT_EQ(crumbs, (QStringList{"warning tried pin=[redacted] twice", "info opened the till"}));

  const QJsonObject failure = readReport(files[1]);
  const QJsonObject exception = failure.value("exception").toArray().first().toObject();
  EXPECT_EQ(exception.value("type").toString(), QStringLiteral("kavro::CorePanic"));
  EXPECT_EQ(exception.value("value").toString(), QStringLiteral("core panicked: owner=[redacted]"));
  EXPECT_EQ(failure.value("tags").toObject(), (QJsonObject{{"source", "native_core"}, {"where", "timer"}}));
  EXPECT_EQ(failure.value("fingerprint").toArray(), (QJsonArray{"timer", "core panicked: owner=[redacted]"}));

  // Gone: what it replaced is back.
  qCritical("after the client");
  reportUnhandled(std::make_exception_ptr(std::runtime_error("late")), "task");
  EXPECT_EQ(reported, (std::vector<std::string>{"timer", "task"}));
  EXPECT_EQ(QDir(dir.path() + QStringLiteral("/spool")).entryList(QDir::Files).size(), 2);
  setUnhandledReporter(std::move(outer));
}

struct EndpointCase {
  const char* name;
  const char* url;
  bool accepted;
  friend void PrintTo(const EndpointCase& c, std::ostream* os) { *os << c.name; }
};

class CrashEndpoint : public ::testing::TestWithParam<EndpointCase> {};

TEST_P(CrashEndpoint, HttpsOrLoopbackOnly) {
  EXPECT_EQ(isAcceptableCrashEndpoint(QUrl(QString::fromUtf8(GetParam().url))), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, CrashEndpoint,
    ::testing::Values(EndpointCase{"https", "https://reports.example/api/1", true},
                      EndpointCase{"loopbackHttp", "http://127.0.0.1:8123/r", true},
                      EndpointCase{"loopbackV6Http", "http://[::1]:8123/r", true},
                      EndpointCase{"plainHttpElsewhere", "http://reports.example/api/1", false},
                      EndpointCase{"otherScheme", "ftp://reports.example/", false},
                      EndpointCase{"noHost", "https:///api", false}, EndpointCase{"empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The last moments of a process: the report is written before the process ends and goes out on the
// next run. The dying child is a fresh run of this test, so the folder comes through the environment.
struct DeathCase {
  const char* name;
  void (*die)();
  const char* level;
  const char* source;
  const char* text;  // the exception's value, scrubbed
  friend void PrintTo(const DeathCase& c, std::ostream* os) { *os << c.name; }
};

class CrashClientDeath : public ::testing::TestWithParam<DeathCase> {};

TEST_P(CrashClientDeath, TheReportIsSpooledBeforeTheProcessEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const QByteArray inherited = qgetenv("KAVRO_CRASH_TEST_SPOOL");
  std::optional<QTemporaryDir> parentDir;
  if (inherited.isEmpty()) parentDir.emplace();
  const QString spool = parentDir ? parentDir->path() : QString::fromLocal8Bit(inherited);
  qputenv("KAVRO_CRASH_TEST_SPOOL", spool.toLocal8Bit());
  const auto die = [&] {
    CrashReportingOptions o;
    o.endpoint = QUrl(QStringLiteral("http://127.0.0.1:9/r"));
    o.spoolDir = spool;
    CrashClient client(o);
    client.listenForErrors();
    GetParam().die();
  };
  EXPECT_DEATH(die(), "");
  qunsetenv("KAVRO_CRASH_TEST_SPOOL");

  const QStringList files = QDir(spool).entryList({"*.json"}, QDir::Files);
  ASSERT_EQ(files.size(), 1);
  const QJsonObject report = readReport(spool + QLatin1Char('/') + files.first());
  EXPECT_EQ(report.value("level").toString(), QString::fromUtf8(GetParam().level));
  EXPECT_EQ(report.value("tags").toObject().value("source").toString(), QString::fromUtf8(GetParam().source));
  EXPECT_EQ(report.value("exception").toArray().first().toObject().value("value").toString(),
            QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Ends, CrashClientDeath,
                         ::testing::Values(DeathCase{"terminate",
                                                     [] {
                                                       try {
                                                         throw std::runtime_error("drawer jammed, pin=4821");
                                                       } catch (...) {
                                                         std::terminate();
                                                       }
                                                     },
                                                     "fatal", "terminate", "drawer jammed, pin=[redacted]"},
                                           DeathCase{"fatalMessage",
                                                     [] { qFatal("ledger unreadable, pin=4821"); }, "fatal",
                                                     "log", "ledger unreadable, pin=[redacted]"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro
