// The LAN link: the start retrier's schedule and guards, what is advertised and when it is
// advertised again, which resolved peers reach the core and with which address and port.
#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <optional>
#include <stdexcept>

#include "app/lan_discovery.h"
#include "core_bridge/generated/api/all.h"
#include "test_support/fake_dns_sd.h"
#include "test_support/fake_kavro_bridge.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;
using test::FakeDnsSd;

// Turns whole seconds into the clock's unit, so that a schedule can be compared with the recorded
// start times as one list.
QList<Millis> secondsList(std::initializer_list<int> values) {
  QList<Millis> out;
  for (int v : values) out << Millis(v * 1000);
  return out;
}

// ---- the retrier ---------------------------------------------------------------------------------

struct RetrierRig {
  // Declared first, so the clock is in place before the retrier is built and is still there when
  // the retrier is destroyed.
  ScopedFakeClock clock;
  bool signedIn = true;
  bool active = false;
  bool activeAfterStart = false;
  bool holdStart = false;
  bool startThrows = false;
  QList<Millis> starts;
  std::optional<Completer<>> held;
  int activated = 0;
  // The callbacks are, in order: start the link, is it active, is someone signed in, and the link
  // became active. They capture this and read the fields above, so the retrier is declared after
  // them.
  LanRetrier retrier{{[this] { return start(); }, [this] { return active; }, [this] { return signedIn; },
                      [this] { ++activated; }}};

  // The retrier is disposed first, so that finishing a held start cannot set off a retry or an
  // activation. Completing it then lets the suspended coroutine run to its end while the fields it
  // touches still exist.
  ~RetrierRig() {
    retrier.dispose();
    if (held) held->complete();
  }
  // Notes the time, waits if told to, then sets the link's state before it may throw. That order
  // makes it possible to script a start that fails and still leaves the link running.
  QCoro::Task<> start() {
    starts << clock.now();
    if (holdStart) {
      held.emplace();
      co_await held->future();
    }
    if (activeAfterStart) active = true;
    if (startThrows) throw KavroError::offline(QStringLiteral("no network"));
  }
};

TEST(LanRetrier, AnInactiveLinkIsRetriedAfter5DoublingTo60SecondsAndAKickStartsAgain) {
  RetrierRig rig;
  rig.startThrows = true;
  rig.retrier.kick();
  rig.clock.advance(200s);
  // The gaps are 5, 10, 20, 40, 60 and 60 seconds: doubling 40 would give 80, so the cap of 60
  // applies. The next start would fall at 255, beyond the 200 seconds played.
  EXPECT_EQ(rig.starts, secondsList({0, 5, 15, 35, 75, 135, 195}));
  rig.starts.clear();
  // A kick starts at once and puts the delay back to its beginning: 200, then 5 seconds later,
  // then 10. The following one, at 235, lies past the 220 reached here.
  rig.retrier.kick();
  rig.clock.advance(20s);
  EXPECT_EQ(rig.starts, secondsList({200, 205, 215}));
  EXPECT_EQ(rig.activated, 0);
}

TEST(LanRetrier, WithoutASessionNothingStartsAndPendingRetriesEnd) {
  RetrierRig rig;
  rig.signedIn = false;
  rig.retrier.kick();
  EXPECT_TRUE(rig.starts.isEmpty());
  EXPECT_FALSE(rig.retrier.retryPending());

  rig.signedIn = true;
  // This start succeeds but leaves the link inactive, and that alone is enough to schedule a
  // retry; no exception is needed.
  rig.retrier.kick();
  ASSERT_TRUE(rig.retrier.retryPending());
  rig.signedIn = false;  // signed out before the retry
  rig.clock.advance(120s);
  // The one start is the kick's own. When the retry came due it found no session, so it neither
  // started nor scheduled another.
  EXPECT_EQ(rig.starts.size(), 1);
  EXPECT_FALSE(rig.retrier.retryPending());
}

// The activity check comes before the start: a link that is already up goes straight to the
// activation callback, with nothing to retry.
TEST(LanRetrier, AnActiveLinkIsNotStartedAndDiscoveryRunsAtOnce) {
  RetrierRig rig;
  rig.active = true;
  rig.retrier.kick();
  EXPECT_TRUE(rig.starts.isEmpty());
  EXPECT_EQ(rig.activated, 1);
  EXPECT_FALSE(rig.retrier.retryPending());
}

TEST(LanRetrier, OneStartAtATimeAndAFailedStartThatLeftTheLinkRunningCounts) {
  RetrierRig rig;
  rig.holdStart = true;
  rig.activeAfterStart = true;
  rig.startThrows = true;
  rig.retrier.kick();
  // The second kick meets a start still in flight and is dropped. The 30 seconds that follow cover
  // several retry delays, so they also show that no retry runs beside a pending start.
  rig.retrier.kick();
  rig.clock.advance(30s);
  EXPECT_EQ(rig.starts.size(), 1);
  // The held start resumes, sets the link active and then throws. What decides is the link's state
  // after the start, not the exception, so this counts as an activation.
  rig.held->complete();
  rig.clock.flush();
  EXPECT_EQ(rig.activated, 1);
  EXPECT_FALSE(rig.retrier.retryPending());
}

TEST(LanRetrier, AStartThatEndsAfterDisposeDoesNothingMore) {
  RetrierRig rig;
  rig.holdStart = true;
  rig.activeAfterStart = true;
  rig.retrier.kick();
  rig.retrier.dispose();
  // The start finishes after the disposal and even leaves the link active, yet the retrier reports
  // no activation and schedules nothing. A later kick is ignored as well.
  rig.held->complete();
  rig.clock.advance(120s);
  EXPECT_EQ(rig.activated, 0);
  EXPECT_EQ(rig.starts.size(), 1);
  rig.retrier.kick();
  EXPECT_EQ(rig.starts.size(), 1);
}

// ---- addresses and attributes --------------------------------------------------------------------

struct HostCase {
  const char* name;
  QStringList addresses;
  // Empty when none of the addresses can be used.
  std::optional<QString> host;
};

class PickHost : public ::testing::TestWithParam<HostCase> {};

TEST_P(PickHost, TakesTheFirstIPv4ElseTheFirstRoutableIPv6) {
  EXPECT_EQ(LanBonjour::pickHost(GetParam().addresses), GetParam().host);
}

// The list order decides only within a family: a later IPv4 address still beats an earlier IPv6
// one. Loopback is refused in both families, and so is link-local IPv6, with or without a scope.
// Short forms such as "127.1", which inet_aton-style parsers accept, do not count as addresses.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickHost,
    ::testing::Values(HostCase{"ipv4_after_loopback_and_link_local",
                               {"::1", "fe80::1c2a:3bff:fe4d:5e6f", "192.168.1.20"},
                               "192.168.1.20"},
                      HostCase{"global_ipv6_after_link_local", {"fe80::1", "2001:db8::7"}, "2001:db8::7"},
                      HostCase{"ipv4_beats_an_earlier_ipv6", {"2001:db8::7", "10.0.0.4"}, "10.0.0.4"},
                      HostCase{"first_of_two_ipv4", {"10.0.0.4", "10.0.0.5"}, "10.0.0.4"},
                      HostCase{"only_loopback_and_link_local", {"::1", "127.0.0.1", "fe80::1"}, std::nullopt},
                      HostCase{"scoped_link_local", {"fe80::1%eth0"}, std::nullopt},
                      HostCase{"not_addresses", {"printer.local", "", "10.0.0", "127.1", "1"}, std::nullopt},
                      HostCase{"none", {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The record's own port is 7000 while the usual attributes say 7100, so a result shows which of
// the two was used.
DnsSdService peerService(QMap<QString, QString> txt, QStringList addresses = {"10.0.0.9"}) {
  return DnsSdService{QStringLiteral("kavro-n-dev-2"), LanBonjour::serviceType, 7000, std::move(txt),
                      std::move(addresses)};
}

const QMap<QString, QString> kPeerTxt = {{"device_id", "dev-2"}, {"branch_id", "br-1"}, {"role", "waiter"},
                                         {"station_id", "st-4"}, {"device_code", "W2"}, {"tcp_port", "7100"}};

// Both helpers work on a copy, so the shared attributes stay complete for the other cases. In the
// one below, insert replaces the value of a key that is already there.
QMap<QString, QString> without(const QString& key) {
  QMap<QString, QString> txt = kPeerTxt;
  txt.remove(key);
  return txt;
}
QMap<QString, QString> with(const QString& key, const QString& value) {
  QMap<QString, QString> txt = kPeerTxt;
  txt.insert(key, value);
  return txt;
}

struct PeerCase {
  const char* name;
  DnsSdService service;
  std::optional<LanBonjour::Peer> peer;
};

class PeerOf : public ::testing::TestWithParam<PeerCase> {};

TEST_P(PeerOf, ReadsTheAttributesAsTheCoreTakesThem) {
  EXPECT_EQ(LanBonjour::peerOf(GetParam().service), GetParam().peer);
}

using Peer = LanBonjour::Peer;
// The attribute's port wins when it is a valid one. "abc", a missing value and 70000, which is
// above the 16-bit limit of 65535, fall back to the record's 7000. A missing station is none,
// while an empty one stays an empty text; a missing branch or role becomes an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeerOf,
    ::testing::Values(PeerCase{"complete", peerService(kPeerTxt),
                               Peer{"dev-2", "br-1", "10.0.0.9", 7100, "waiter", "st-4", "W2"}},
                      PeerCase{"no_device_id", peerService(without("device_id")), std::nullopt},
                      PeerCase{"empty_device_id", peerService(with("device_id", "")), std::nullopt},
                      PeerCase{"no_usable_address", peerService(kPeerTxt, {"::1", "fe80::2"}), std::nullopt},
                      PeerCase{"port_not_a_number", peerService(with("tcp_port", "abc")),
                               Peer{"dev-2", "br-1", "10.0.0.9", 7000, "waiter", "st-4", "W2"}},
                      PeerCase{"port_out_of_range", peerService(with("tcp_port", "70000")),
                               Peer{"dev-2", "br-1", "10.0.0.9", 7000, "waiter", "st-4", "W2"}},
                      PeerCase{"port_missing", peerService(without("tcp_port")),
                               Peer{"dev-2", "br-1", "10.0.0.9", 7000, "waiter", "st-4", "W2"}},
                      PeerCase{"missing_texts_are_empty_or_none", peerService({{"device_id", "dev-2"}}),
                               Peer{"dev-2", "", "10.0.0.9", 7000, "", std::nullopt, std::nullopt}},
                      PeerCase{"present_but_empty_station_stays_present", peerService(with("station_id", "")),
                               Peer{"dev-2", "br-1", "10.0.0.9", 7100, "waiter", "", "W2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The port travels twice, in the record and as the "tcp_port" text. A station that is not set is
// sent as an empty text, not left out, and the addresses stay empty in a record made for
// announcing.
TEST(LanBonjour, AnAdvertBecomesItsServiceRecord) {
  const DnsSdService service = LanBonjour::serviceFor(LanAdvertView(
      {.deviceId = "dev-1", .branchId = "br-1", .role = "teller", .deviceCode = "T1", .tcpPort = 7001}));
  EXPECT_EQ(service.name, "kavro-n-dev-1");
  EXPECT_EQ(service.type, "_kavro._tcp");
  EXPECT_EQ(service.port, 7001);
  EXPECT_EQ(service.txt, (QMap<QString, QString>{{"device_id", "dev-1"},
                                                 {"branch_id", "br-1"},
                                                 {"role", "teller"},
                                                 {"station_id", ""},
                                                 {"device_code", "T1"},
                                                 {"tcp_port", "7001"}}));
  EXPECT_TRUE(service.addresses.isEmpty());
}

// ---- advertising and browsing --------------------------------------------------------------------

struct NotedPeer {
  QString deviceId, branchId, host;
  quint16 port;
  QString role;
  std::optional<QString> stationId, deviceCode;
  // Compares field by field, so a whole list of noted peers can be checked at once, including
  // whether an optional is absent or merely empty.
  bool operator==(const NotedPeer&) const = default;
};

struct BonjourRig {
  ScopedFakeClock clock;
  std::shared_ptr<test::FakeKavroBridge> core = std::make_shared<test::FakeKavroBridge>();
  std::shared_ptr<FakeDnsSd> dnsSd = std::make_shared<FakeDnsSd>();
  // Empty means that the core has nothing to advertise, which is a different case from a read that
  // throws, scripted by the flag below.
  std::optional<LanAdvertView> advert =
      LanAdvertView({.deviceId = "dev-1", .branchId = "br-1", .role = "teller", .tcpPort = 7001});
  bool advertFails = false;
  QList<NotedPeer> noted;
  // Built after the core and the fake service it is given, and destroyed before the rig's own
  // references to them.
  LanBonjour bonjour{core, dnsSd};

  BonjourRig() {
    core->onLanAdvert = [this] {
      if (advertFails) throw KavroError::internal(QStringLiteral("core busy"));
      return advert;
    };
    core->onLanNotePeer = [this](const QString& id, const QString& branch, const QString& host, quint16 port,
                                 const QString& role, const std::optional<QString>& station,
                                 const std::optional<QString>& code) {
      noted << NotedPeer{id, branch, host, port, role, station, code};
      return true;
    };
  }
  // Lets an announcement that the fake still holds finish, so that no coroutine is left waiting
  // when the members go.
  ~BonjourRig() { dnsSd->release(); }
  // launch does not wait for the task. The flush runs what is ready, so ensure has ended on return
  // unless the fake is holding the announcement.
  void ensure() {
    launch(bonjour.ensure());
    clock.flush();
  }
  // Delivers a resolved peer directly, without the found event and the resolving that come before
  // it on a real network.
  void resolved(const DnsSdService& service) {
    dnsSd->browser()->send({DnsSdEvent::Kind::resolved, service});
  }
};

TEST(LanBonjour, EnsureAdvertisesAndBrowsesOnceAndAgainOnlyWhenTheAdvertChanges) {
  BonjourRig rig;
  rig.ensure();
  ASSERT_EQ(rig.dnsSd->advertised.size(), 1);
  EXPECT_EQ(rig.dnsSd->advertised[0].name, "kavro-n-dev-1");
  ASSERT_EQ(rig.dnsSd->browsers.size(), 1);
  EXPECT_EQ(rig.dnsSd->browser()->type, "_kavro._tcp");
  EXPECT_TRUE(rig.dnsSd->browser()->started);

  rig.ensure();
  EXPECT_EQ(rig.dnsSd->advertised.size(), 1) << "an equal advert leaves the announcement alone";
  EXPECT_TRUE(rig.dnsSd->withdrawn.isEmpty());
  EXPECT_EQ(rig.dnsSd->browsers.size(), 1);

  // Only the port differs, from 7001 to 7002, and that makes the advert a new one: the old
  // announcement is withdrawn, so a single one stays live. The browser does not depend on the
  // advert's port and is kept.
  rig.advert = LanAdvertView({.deviceId = "dev-1", .branchId = "br-1", .role = "teller", .tcpPort = 7002});
  rig.ensure();
  ASSERT_EQ(rig.dnsSd->advertised.size(), 2);
  EXPECT_EQ(rig.dnsSd->advertised[1].port, 7002);
  EXPECT_EQ(rig.dnsSd->withdrawn, QStringList{"kavro-n-dev-1"});
  EXPECT_EQ(rig.dnsSd->live.size(), 1);
  EXPECT_EQ(rig.dnsSd->browsers.size(), 1);
}

TEST(LanBonjour, NoAdvertStopsEverythingAndAnUnreadableOneChangesNothing) {
  BonjourRig rig;
  rig.ensure();
  // A failed read says nothing about what the core wants, so the running announcement and browser
  // are kept. An advert that is read and found empty, as below, ends both.
  rig.advertFails = true;
  rig.ensure();
  EXPECT_TRUE(rig.bonjour.advertising());
  EXPECT_TRUE(rig.bonjour.browsing());

  rig.advertFails = false;
  rig.advert.reset();
  rig.ensure();
  EXPECT_FALSE(rig.bonjour.advertising());
  EXPECT_FALSE(rig.bonjour.browsing());
  EXPECT_TRUE(rig.dnsSd->live.isEmpty());
  EXPECT_TRUE(rig.dnsSd->browsers.isEmpty());
}

TEST(LanBonjour, AFailedOrLostAdvertisementIsTriedAgainByTheNextEnsure) {
  BonjourRig rig;
  rig.dnsSd->failAdvertise = true;
  rig.ensure();
  EXPECT_FALSE(rig.bonjour.advertised().has_value());
  EXPECT_TRUE(rig.bonjour.browsing()) << "browsing does not wait for the announcement";

  rig.dnsSd->failAdvertise = false;
  rig.ensure();
  // The fake's list counts attempts, so the failed one is in it: one failed, one successful, and
  // only the second is live.
  EXPECT_EQ(rig.dnsSd->advertised.size(), 2);
  ASSERT_EQ(rig.dnsSd->live.size(), 1);

  // The advert has not changed, so comparing it alone would leave things as they are. The lost
  // announcement is what makes this ensure announce a third time.
  rig.dnsSd->live[0]->lost = true;
  rig.ensure();
  EXPECT_EQ(rig.dnsSd->advertised.size(), 3);
  EXPECT_EQ(rig.dnsSd->live.size(), 1);
}

TEST(LanBonjour, StopRightAfterEnsureWaitsForItThenEnsureStartsAgain) {
  BonjourRig rig;
  rig.dnsSd->holdAdvertise = true;
  QStringList done;
  // The lambda captures nothing on purpose. It is a temporary that is gone after this statement,
  // and a resumed coroutine would read its captures from a dead object. Parameters are kept in the
  // coroutine's frame, and the references here point to locals of the test.
  launch([](LanBonjour& b, QStringList& done) -> QCoro::Task<> {
    co_await b.ensure();
    done << "ensure";
  }(rig.bonjour, done));
  launch([](LanBonjour& b, QStringList& done) -> QCoro::Task<> {
    co_await b.stop();
    done << "stop";
  }(rig.bonjour, done));
  launch([](LanBonjour& b, QStringList& done) -> QCoro::Task<> {
    co_await b.ensure();
    done << "ensure";
  }(rig.bonjour, done));
  rig.clock.flush();
  EXPECT_TRUE(done.isEmpty()) << "the stop waits for the announcement in flight";
  // The three calls take turns: the stop and the second ensure have both been made, but only the
  // first ensure has reached the network.
  EXPECT_EQ(rig.dnsSd->advertised.size(), 1);

  rig.dnsSd->release();  // the first ensure ends, the stop withdraws, the second ensure announces
  rig.clock.flush();
  // The fake still holds each announcement, so the second ensure's needs a release of its own.
  rig.dnsSd->release();
  rig.clock.flush();
  EXPECT_EQ(done.size(), 3);
  // The withdrawal stands between the two announcements, so the second ensure did not overtake the
  // stop or take the old announcement for its own.
  EXPECT_EQ(rig.dnsSd->log, (QStringList{"advertise", "announced", "withdraw", "advertise", "announced"}));
  EXPECT_EQ(rig.dnsSd->live.size(), 1);
  EXPECT_TRUE(rig.bonjour.browsing());
}

TEST(LanBonjour, ResolvedPeersOfThisBranchAreNotedAtOnceAndEvery4Seconds) {
  BonjourRig rig;
  rig.ensure();
  FakeDnsSd::Browser* browser = rig.dnsSd->browser();
  // A found event carries only a name and type, with no port, attributes or addresses, so the peer
  // has to be resolved before there is anything to note.
  browser->send({DnsSdEvent::Kind::found, DnsSdService{"kavro-n-dev-2", "_kavro._tcp", 0, {}, {}}});
  EXPECT_EQ(browser->resolving, QStringList{"kavro-n-dev-2"});

  rig.resolved(peerService(kPeerTxt, {"::1", "fe80::1", "192.168.1.20"}));
  const NotedPeer expected{"dev-2", "br-1", "192.168.1.20", 7100, "waiter", "st-4", "W2"};
  ASSERT_EQ(rig.noted, QList<NotedPeer>{expected});

  rig.clock.advance(8s);
  // One note on resolving plus the rounds at 4 and 8 seconds.
  EXPECT_EQ(rig.noted.size(), 3);

  // The event has no attributes or addresses, so the name is what identifies the peer to forget.
  browser->send({DnsSdEvent::Kind::lost, DnsSdService{"kavro-n-dev-2", "_kavro._tcp", 0, {}, {}}});
  rig.clock.advance(8s);
  EXPECT_EQ(rig.noted.size(), 3) << "a lost peer is no longer noted";
}

TEST(LanBonjour, ThisDeviceAndDevicesOfOtherBranchesAreNeverNoted) {
  BonjourRig rig;
  rig.ensure();
  DnsSdService self = peerService(with("device_id", "dev-1"));
  // Each refused service gets a name of its own, so that none replaces another or the one peer
  // that should pass, which keeps the default name.
  self.name = "kavro-n-dev-1";
  DnsSdService otherBranch = peerService(with("branch_id", "br-9"));
  otherBranch.name = "kavro-n-dev-3";
  // A peer that states no branch is treated like one of another branch: an empty text does not
  // match "br-1".
  DnsSdService noBranch = peerService(without("branch_id"));
  noBranch.name = "kavro-n-dev-4";
  DnsSdService managerClaim = peerService(with("role", "manager"));
  for (const DnsSdService& service : {self, otherBranch, noBranch, managerClaim}) rig.resolved(service);
  rig.clock.advance(4s);
  ASSERT_EQ(rig.noted.size(), 2) << "only the peer of this branch, once on resolving and once on the round";
  EXPECT_EQ(rig.noted[0].role, "manager") << "the role is passed on as the peer claims it";
}

TEST(LanBonjour, AFailedBrowserStopsDiscoveryAndTheNextEnsureBrowsesAgain) {
  BonjourRig rig;
  rig.ensure();
  rig.resolved(peerService(kPeerTxt));
  rig.dnsSd->browser()->send({DnsSdEvent::Kind::failed, {}});
  rig.clock.flush();
  EXPECT_FALSE(rig.bonjour.browsing());
  EXPECT_TRUE(rig.bonjour.knownServices().isEmpty());
  // Emptied so that a note made by a later round would stand out. The known peers went with the
  // browser, so the rounds find nothing.
  rig.noted.clear();
  rig.clock.advance(8s);
  EXPECT_TRUE(rig.noted.isEmpty());

  rig.ensure();
  EXPECT_TRUE(rig.bonjour.browsing());
  EXPECT_EQ(rig.dnsSd->advertised.size(), 1) << "the announcement was not touched";

  rig.dnsSd->failBrowseStart = true;
  // The running browser has to fail first, since ensure leaves a working one alone and would never
  // reach the start that is scripted to fail.
  rig.dnsSd->browser()->send({DnsSdEvent::Kind::failed, {}});
  rig.clock.flush();
  rig.ensure();
  EXPECT_FALSE(rig.bonjour.browsing()) << "a browser that cannot start is let go";
}

TEST(LanBonjour, WhenTheDaemonReturnsWhatWasLostIsAnnouncedAndBrowsedAgainUntilStopped) {
  BonjourRig rig;
  rig.ensure();
  // The daemon went: the announcement failed and the browser said so.
  rig.dnsSd->live[0]->lost = true;
  rig.dnsSd->browser()->send({DnsSdEvent::Kind::failed, {}});
  rig.clock.flush();
  ASSERT_FALSE(rig.bonjour.browsing());

  // No ensure is called here. The return of the daemon by itself brings back both the announcement
  // and the browser.
  rig.dnsSd->comeBack();
  rig.clock.flush();
  EXPECT_EQ(rig.dnsSd->advertised.size(), 2);
  EXPECT_EQ(rig.dnsSd->live.size(), 1);
  EXPECT_TRUE(rig.bonjour.browsing());

  launch(rig.bonjour.stop());
  rig.clock.flush();
  // The same signal after a stop must change nothing; otherwise a device that was told to stop
  // would appear again whenever the daemon restarts.
  rig.dnsSd->comeBack();
  rig.clock.flush();
  EXPECT_EQ(rig.dnsSd->advertised.size(), 2) << "a stopped device stays off the network";
  EXPECT_FALSE(rig.bonjour.browsing());
}

}  // namespace
}  // namespace kavro
