// DNS-SD through a real Avahi daemon, when one can run privately here: a dbus-daemon of its own
// serves as the system bus, and avahi-daemon runs in a network namespace of its own (on a veth
// pair inside it), so no multicast leaves the machine. The outer test sets them up and runs the
// inner tests in child processes side by side, whose D-Bus library then reads the private bus address
// at start-up; without root, unshare, ip, dbus-daemon or avahi-daemon it skips and says why.
// KAVRO_SHOW_AVAHI=1 prints the child's output.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <signal.h>
#include <unistd.h>

#include <functional>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <optional>

#include "app/lan_discovery.h"
#include "core_bridge/generated/api/all.h"
#include "platform/avahi_dns_sd.h"
#include "test_support/fake_kavro_bridge.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

const char* const kInnerFlag = "KAVRO_PRIVATE_AVAHI";

// ---- the private daemons -------------------------------------------------------------------------

QString findTool(const QString& name) {
  QString path = QStandardPaths::findExecutable(name);
  if (path.isEmpty()) path = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
  return path;
}

bool writeFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Ends the processes it started, by their own handles.
class PrivateAvahi {
 public:
  ~PrivateAvahi() {
    for (QProcess* process : {&avahi_, &bus_}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->terminate();
      if (!process->waitForFinished(5000)) process->kill();
      process->waitForFinished(5000);
    }
  }

  // Why it cannot run here, or nothing once the daemon is up.
  std::optional<QString> start() { return startAll({this}); }

  // Starts the daemons side by side: why one cannot run here, or nothing once all are up.
  static std::optional<QString> startAll(std::initializer_list<PrivateAvahi*> daemons) {
    for (PrivateAvahi* daemon : daemons)
      if (std::optional<QString> why = daemon->launch()) return why;
    for (PrivateAvahi* daemon : daemons)
      if (std::optional<QString> why = daemon->awaitUp()) return why;
    return std::nullopt;
  }

  // Ends the daemon and starts it again on the same bus; nothing once it is back up.
  std::optional<QString> restartDaemon() {
    log();
    avahi_.terminate();
    if (!avahi_.waitForFinished(10000)) return "avahi-daemon did not end";
    log_.clear();
    if (std::optional<QString> why = launchDaemon()) return why;
    return awaitUp();
  }

  const QString& busAddress() const { return address_; }
  qint64 daemonPid() const { return avahi_.processId(); }
  QString log() {
    log_ += avahi_.readAll();
    return QString::fromLocal8Bit(log_);
  }

 private:
  // Its bus up and its daemon started, or why not.
  std::optional<QString> launch() {
    if (geteuid() != 0) return "needs root for a network namespace of its own";
    const QString dbusDaemon = findTool("dbus-daemon");
    const QString avahiDaemon = findTool("avahi-daemon");
    const QString unshare = findTool("unshare");
    const QString ip = findTool("ip");
    if (dbusDaemon.isEmpty() || avahiDaemon.isEmpty()) return "dbus-daemon or avahi-daemon is not installed";
    if (unshare.isEmpty() || ip.isEmpty()) return "unshare or ip is not installed";
    if (!dir_.isValid()) return "no temporary folder";

    const QString socket = dir_.filePath("bus");
    const QByteArray busConfig =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>system</type><listen>unix:path=" +
        socket.toUtf8() +
        "</listen>"
        "<auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"root\"/><allow own=\"*\"/>"
        "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
    const QByteArray avahiConfig =
        "[server]\nuse-ipv4=yes\nuse-ipv6=yes\nallow-interfaces=kv0,kv1\nenable-dbus=yes\n"
        "ratelimit-interval-usec=1000000\nratelimit-burst=1000\n"
        "[wide-area]\nenable-wide-area=no\n"
        "[publish]\npublish-hinfo=no\npublish-workstation=no\n";
    if (!writeFile(dir_.filePath("bus.conf"), busConfig) ||
        !writeFile(dir_.filePath("avahi.conf"), avahiConfig))
      return "cannot write the daemons' configuration";

    bus_.setProcessChannelMode(QProcess::SeparateChannels);
    bus_.start(dbusDaemon, {"--config-file=" + dir_.filePath("bus.conf"), "--nofork", "--print-address=1"});
    if (!bus_.waitForStarted(5000) || !bus_.waitForReadyRead(10000))
      return "dbus-daemon did not start: " + QString::fromLocal8Bit(bus_.readAllStandardError());
    address_ = "unix:path=" + socket;
    unshare_ = unshare;
    ip_ = ip;
    avahiDaemon_ = avahiDaemon;
    return launchDaemon();
  }

  std::optional<QString> launchDaemon() {
    // A mount namespace too, so the daemon's pid file under /run is its own.
    const QString script = QStringLiteral(
                               "set -e; mount -t tmpfs tmpfs /run; mkdir -p /run/avahi-daemon; "
                               "%1 link set lo up; "
                               "%1 link add kv0 type veth peer name kv1; "
                               "%1 addr add 10.213.7.1/24 dev kv0; %1 addr add 10.213.7.2/24 dev kv1; "
                               "%1 link set kv0 up; %1 link set kv1 up; "
                               "exec %2 -f %3 --no-drop-root --no-chroot --no-rlimits --no-proc-title")
                               .arg(ip_, avahiDaemon_, dir_.filePath("avahi.conf"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", address_);
    avahi_.setProcessEnvironment(env);
    avahi_.setProcessChannelMode(QProcess::MergedChannels);
    avahi_.start(unshare_, {"--mount", "--net", "sh", "-c", script});
    if (!avahi_.waitForStarted(5000)) return "unshare did not start";
    return std::nullopt;
  }

  std::optional<QString> awaitUp() {
    // Up once it says so; an early exit means namespaces or the daemon are refused here.
    QDeadlineTimer deadline(20000);
    while (!log_.contains("Server startup complete")) {
      if (avahi_.state() == QProcess::NotRunning || deadline.hasExpired())
        return "avahi-daemon did not come up in a private namespace: " + QString::fromLocal8Bit(log_);
      avahi_.waitForReadyRead(500);
      log_ += avahi_.readAll();
    }
    return std::nullopt;
  }

  QTemporaryDir dir_;
  QProcess bus_;
  QProcess avahi_;
  QString address_;
  QString unshare_, ip_, avahiDaemon_;
  QByteArray log_;
};

struct InnerRun {
  int exitCode = -1;
  QString output;
};

// The inner tests of `suite` whose names match one of `tests`, in a child process on the given system
// bus, started at once; run() waits for its end. Children run side by side: each waits mostly on a
// daemon's probing, which takes the same time however many run.
class Inner {
 public:
  Inner(const QString& suite, const QStringList& tests, const QString& busAddress, qint64 daemonPid = 0) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("GTEST_TOTAL_SHARDS");
    env.remove("GTEST_SHARD_INDEX");
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", busAddress);
    env.insert(kInnerFlag, suite);
    if (daemonPid) env.insert("KAVRO_AVAHI_PID", QString::number(daemonPid));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    QStringList filter;
    for (const QString& test : tests) filter << suite + "." + test;
    process_.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter.join(':')});
  }
  InnerRun run() {
    if (!process_.waitForFinished(120000)) {
      process_.kill();
      process_.waitForFinished();
      return {-1, "the inner tests hang: " + QString::fromLocal8Bit(process_.readAll())};
    }
    InnerRun run{process_.exitCode(), QString::fromLocal8Bit(process_.readAll())};
    if (qEnvironmentVariableIsSet("KAVRO_SHOW_AVAHI")) std::cout << run.output.toStdString();
    return run;
  }

 private:
  QProcess process_;
};

InnerRun runInner(const QString& suite, const QString& busAddress, qint64 daemonPid = 0) {
  return Inner(suite, {"*"}, busAddress, daemonPid).run();
}

// Each child's tests passed, `count` of them.
::testing::AssertionResult passed(const InnerRun& run, int count, PrivateAvahi* daemon = nullptr) {
  const QString summary = count == 1 ? QStringLiteral("[  PASSED  ] 1 test.")
                                     : QStringLiteral("[  PASSED  ] %1 tests.").arg(count);
  if (run.exitCode == 0 && run.output.contains(summary)) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "exit code " << run.exitCode << ", not \"" << summary.toStdString()
                                               << "\":\n" << run.output.toStdString();
  if (daemon) failure << "\n--- avahi-daemon:\n" << daemon->log().toStdString();
  return failure;
}

TEST(AvahiDnsSd, AdvertisesBrowsesAndResolvesThroughAPrivateDaemon) {
  // The children run side by side, each on a daemon of its own (they would take each other's names,
  // and the last ends its daemon): each waits mostly for a daemon's probing, which takes as long
  // however many run.
  PrivateAvahi found, lan, goes;
  if (const std::optional<QString> why = PrivateAvahi::startAll({&found, &lan, &goes}))
    GTEST_SKIP() << why->toStdString();
  Inner foundRun("AvahiDnsSdWithDaemon", {"AnAdvertised*", "AnAdvertisement*"}, found.busAddress());
  Inner lanRun("AvahiDnsSdWithDaemon", {"LanDiscovery*", "ANameTaken*"}, lan.busAddress());
  // With daemons of its own, which it restarts.
  Inner backRun("AvahiDnsSdDaemonReturns", {"*"}, QString());
  Inner goesRun("AvahiDnsSdDaemonGoes", {"*"}, goes.busAddress(), goes.daemonPid());
  EXPECT_TRUE(passed(foundRun.run(), 2, &found));
  EXPECT_TRUE(passed(lanRun.run(), 2, &lan));
  EXPECT_TRUE(passed(backRun.run(), 1));
  EXPECT_TRUE(passed(goesRun.run(), 1, &goes));
}

TEST(AvahiDnsSd, WithoutADaemonEveryUseFailsAndDiscoveryStaysOff) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_TRUE(passed(runInner("AvahiDnsSdWithoutDaemon", "unix:path=" + dir.filePath("no-bus")), 1));
}

// ---- inside the child process --------------------------------------------------------------------

class InnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString suite =
        QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_suite()->name());
    if (qEnvironmentVariable(kInnerFlag) != suite)
      GTEST_SKIP() << "runs only in the child process of AvahiDnsSd";
  }
  // Runs the event loop until `done` holds (real time: these are a real daemon's answers).
  static bool waitUntil(const std::function<bool()>& done, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
  }
  // One pass of LAN discovery, run to its end.
  static bool ensured(LanBonjour& bonjour) {
    bool ran = false;
    launch([](LanBonjour& b, bool& ran) -> QCoro::Task<> {
      co_await b.ensure();
      ran = true;
    }(bonjour, ran));
    return waitUntil([&] { return ran; });
  }
};

template <class T>
std::optional<T> await(QCoro::Task<T> task, int ms = 20000) {
  std::optional<T> result;
  bool failed = false;
  launch([](QCoro::Task<T> t, std::optional<T>& out, bool& failed) -> QCoro::Task<> {
    try {
      out.emplace(co_await std::move(t));
    } catch (const std::exception&) {
      failed = true;
    }
  }(std::move(task), result, failed));
  QDeadlineTimer deadline(ms);
  while (!result && !failed && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return result;
}

using AvahiDnsSdWithDaemon = InnerTest;

TEST_F(AvahiDnsSdWithDaemon, AnAdvertisedServiceIsFoundResolvedAndLost) {
  AvahiDnsSd dnsSd;
  const DnsSdService service{"kavro-n-itest",
                             "_kavro._tcp",
                             7001,
                             {{"device_id", "itest"}, {"branch_id", "br-1"}, {"station_id", ""}},
                             {}};
  std::optional<std::unique_ptr<DnsSdAdvertisement>> advert = await(dnsSd.advertise(service));
  ASSERT_TRUE(advert.has_value()) << "the service was not announced";

  std::unique_ptr<DnsSdBrowser> browser = dnsSd.browse("_kavro._tcp");
  std::optional<DnsSdService> resolved;
  bool lost = false;
  browser->setListener([&](const DnsSdEvent& event) {
    if (event.service.name != service.name) return;
    if (event.kind == DnsSdEvent::Kind::found) browser->resolve(event.service);
    if (event.kind == DnsSdEvent::Kind::resolved) resolved = event.service;
    if (event.kind == DnsSdEvent::Kind::lost) lost = true;
  });
  browser->start();
  ASSERT_TRUE(waitUntil([&] { return resolved.has_value(); })) << "never resolved";
  EXPECT_EQ(resolved->port, 7001);
  EXPECT_EQ(resolved->txt, service.txt);
  const std::optional<QString> host = LanBonjour::pickHost(resolved->addresses);
  ASSERT_TRUE(host.has_value()) << resolved->addresses.join(' ').toStdString();
  EXPECT_TRUE(host->startsWith("10.213.7.")) << host->toStdString();

  advert->reset();
  EXPECT_TRUE(waitUntil([&] { return lost; })) << "a withdrawn service is lost";
}

// What waits for an announcement resumes after Avahi's callback has returned, so it may drop the
// advertisement (and with it the entry group) at once.
TEST_F(AvahiDnsSdWithDaemon, AnAdvertisementDroppedAsSoonAsItIsUpIsFreedSafely) {
  AvahiDnsSd dnsSd;
  const DnsSdService service{"kavro-n-brief", "_kavro._tcp", 7002, {{"device_id", "brief"}}, {}};
  int dropped = 0;
  for (int round = 0; round < 2; ++round) {
    launch([](AvahiDnsSd& d, DnsSdService s, int& dropped) -> QCoro::Task<> {
      std::unique_ptr<DnsSdAdvertisement> advert = co_await d.advertise(s);
      advert.reset();
      ++dropped;
    }(dnsSd, service, dropped));
    ASSERT_TRUE(waitUntil([&] { return dropped == round + 1; })) << "round " << round;
  }
}

TEST_F(AvahiDnsSdWithDaemon, LanDiscoveryNotesAPeerOfItsBranchWithTheCore) {
  auto core = std::make_shared<test::FakeKavroBridge>();
  core->onLanAdvert = [] {
    return LanAdvertView({.deviceId = "dev-1", .branchId = "br-1", .role = "teller", .tcpPort = 7001});
  };
  QStringList noted;
  core->onLanNotePeer = [&](const QString& id, const QString&, const QString& host, quint16 port,
                            const QString&, const std::optional<QString>&, const std::optional<QString>&) {
    noted << QStringLiteral("%1@%2:%3").arg(id, host).arg(port);
    return true;
  };
  LanBonjour bonjour(core, std::make_shared<AvahiDnsSd>());
  launch(bonjour.ensure());
  ASSERT_TRUE(waitUntil([&] { return bonjour.advertising() && bonjour.browsing(); }));

  AvahiDnsSd other;  // a second device of the branch, with a client of its own
  std::optional<std::unique_ptr<DnsSdAdvertisement>> peer =
      await(other.advertise(LanBonjour::serviceFor(LanAdvertView({.deviceId = "dev-2",
                                                                  .branchId = "br-1",
                                                                  .role = "waiter",
                                                                  .deviceCode = "W2",
                                                                  .tcpPort = 7002}))));
  ASSERT_TRUE(peer.has_value());
  ASSERT_TRUE(waitUntil([&] { return !noted.isEmpty(); }));
  EXPECT_TRUE(noted.first().startsWith("dev-2@10.213.7.")) << noted.first().toStdString();
  EXPECT_TRUE(noted.first().endsWith(":7002")) << noted.first().toStdString();
  for (const QString& line : noted) EXPECT_FALSE(line.startsWith("dev-1@")) << "this device is never noted";

  launch(bonjour.stop());
  EXPECT_FALSE(bonjour.advertising());
}

// Two devices that would announce one name: the second is refused (the name is taken) and LAN
// discovery does without, saying so in the log; once the name is free again its next pass announces.
TEST_F(AvahiDnsSdWithDaemon, ANameTakenIsRefusedAndAnnouncedOnceFree) {
  const LanAdvertView own({.deviceId = "dev-1", .branchId = "br-1", .role = "teller", .tcpPort = 7001});
  // Another device that took this one's name first: its own address and port under the same name.
  DnsSdService theirs = LanBonjour::serviceFor(own);
  theirs.port = 7002;
  AvahiDnsSd other;
  std::optional<std::unique_ptr<DnsSdAdvertisement>> taken = await(other.advertise(theirs));
  ASSERT_TRUE(taken.has_value());

  auto core = std::make_shared<test::FakeKavroBridge>();
  core->onLanAdvert = [own] { return own; };
  LanBonjour bonjour(core, std::make_shared<AvahiDnsSd>());
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) warnings << text;
  });
  ASSERT_TRUE(ensured(bonjour));
  qInstallMessageHandler(previous);
  EXPECT_FALSE(bonjour.advertising()) << "a name another device holds";
  EXPECT_FALSE((*taken)->failed()) << "the first holder keeps its name";
  ASSERT_FALSE(warnings.isEmpty()) << "refused without a line in the log";
  EXPECT_TRUE(warnings.first().startsWith("LAN advertise: ")) << warnings.first().toStdString();

  taken->reset();
  launch(bonjour.ensure());
  EXPECT_TRUE(waitUntil([&] { return bonjour.advertising(); })) << "announced once the name is free";
  launch(bonjour.stop());
}

using AvahiDnsSdDaemonGoes = InnerTest;

TEST_F(AvahiDnsSdDaemonGoes, TheAdvertisementFailsTheBrowserSaysSoAndNothingConnectsAfter) {
  AvahiDnsSd dnsSd;
  std::optional<std::unique_ptr<DnsSdAdvertisement>> advert =
      await(dnsSd.advertise(DnsSdService{"kavro-n-gone", "_kavro._tcp", 7001, {{"device_id", "gone"}}, {}}));
  ASSERT_TRUE(advert.has_value());
  std::unique_ptr<DnsSdBrowser> browser = dnsSd.browse("_kavro._tcp");
  int failures = 0;
  browser->setListener([&](const DnsSdEvent& event) { failures += event.kind == DnsSdEvent::Kind::failed; });
  browser->start();

  const qint64 pid = qEnvironmentVariableIntValue("KAVRO_AVAHI_PID");
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);  // the daemon the outer test started
  ASSERT_TRUE(waitUntil([&] { return failures > 0 && (*advert)->failed(); }));
  EXPECT_EQ(failures, 1);
  EXPECT_THROW(dnsSd.browse("_kavro._tcp"), DnsSdError) << "a new connection finds no daemon";
}

using AvahiDnsSdDaemonReturns = InnerTest;

// Nothing calls ensure again after the restart: the announcement and the browser come back on their own.
TEST_F(AvahiDnsSdDaemonReturns, LanDiscoveryAnnouncesAndBrowsesAgainOnceTheDaemonRestarted) {
  PrivateAvahi avahi;
  if (const std::optional<QString> why = avahi.start()) FAIL() << why->toStdString();
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", avahi.busAddress().toUtf8());  // before the first client connects

  auto core = std::make_shared<test::FakeKavroBridge>();
  core->onLanAdvert = [] {
    return LanAdvertView({.deviceId = "dev-1", .branchId = "br-1", .role = "teller", .tcpPort = 7001});
  };
  QStringList noted;
  core->onLanNotePeer = [&](const QString& id, const QString&, const QString&, quint16, const QString&,
                            const std::optional<QString>&, const std::optional<QString>&) {
    noted << id;
    return true;
  };
  LanBonjour bonjour(core, std::make_shared<AvahiDnsSd>());
  launch(bonjour.ensure());
  ASSERT_TRUE(waitUntil([&] { return bonjour.advertising() && bonjour.browsing(); }));

  const std::optional<QString> restart = avahi.restartDaemon();
  ASSERT_FALSE(restart.has_value()) << restart->toStdString();

  AvahiDnsSd other;  // another device of the branch, after the restart
  std::optional<std::unique_ptr<DnsSdAdvertisement>> peer = await(other.advertise(LanBonjour::serviceFor(
      LanAdvertView({.deviceId = "dev-2", .branchId = "br-1", .role = "waiter", .tcpPort = 7002}))));
  ASSERT_TRUE(peer.has_value());
  std::unique_ptr<DnsSdBrowser> browser = other.browse("_kavro._tcp");
  bool seen = false;
  browser->setListener([&](const DnsSdEvent& event) {
    seen = seen || (event.kind == DnsSdEvent::Kind::found && event.service.name == "kavro-n-dev-1");
  });
  browser->start();
  EXPECT_TRUE(waitUntil([&] { return seen; })) << "this device is announced again";
  EXPECT_TRUE(waitUntil([&] { return noted.contains("dev-2"); })) << "this device browses again";
}

using AvahiDnsSdWithoutDaemon = InnerTest;

TEST_F(AvahiDnsSdWithoutDaemon, AdvertiseAndBrowseFailAndLanDiscoveryAbsorbsIt) {
  AvahiDnsSd dnsSd;
  EXPECT_THROW(dnsSd.browse("_kavro._tcp"), DnsSdError);
  EXPECT_FALSE(await(dnsSd.advertise(DnsSdService{"kavro-n-x", "_kavro._tcp", 7001, {}, {}})).has_value());

  auto core = std::make_shared<test::FakeKavroBridge>();
  core->onLanAdvert = [] {
    return LanAdvertView({.deviceId = "dev-1", .branchId = "br-1", .role = "teller", .tcpPort = 7001});
  };
  LanBonjour bonjour(core, std::make_shared<AvahiDnsSd>());
  ASSERT_TRUE(ensured(bonjour));
  EXPECT_FALSE(bonjour.advertising());
  EXPECT_FALSE(bonjour.advertised().has_value());
  EXPECT_FALSE(bonjour.browsing());
}

}  // namespace
}  // namespace kavro
