// simcore's device, LAN and sync side: the models on their own, then the operations through the real
// entry points.
#include <gtest/gtest.h>

#include "core_bridge/call_executor.h"
#include "core_bridge/generated/api/error.h"
#include "simcore/device_sync.h"
#include "simcore/store.h"
#include "simcore/test_control.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

using simcore::DeviceSync;
using simcore::LanLink;
using simcore::Outbox;

// Checks how queued writes leave the device, how devices of a branch find each other, and which
// settings and acts the device refuses. The first tests drive the outbox over an in-memory store
// and the LAN link with no store at all. The later ones go through the core's operations and reach
// into the site only to prepare state, such as a role, a queued item or a till row. Being offline
// takes two switches there, the test control's and the outbox's own, and TearDown resets the test
// control for the next test.
QStringList states(const Outbox& outbox) {
  QStringList out;
  for (const auto& item : outbox.list())
    out << item.state() + (item.held() ? QStringLiteral("+held") : QString());
  return out;
}

// Items keep their order and state while offline, and leave the list once they are sent.
TEST(SimcoreOutbox, WaitsOfflineAndSyncsWhenOnline) {
  const std::unique_ptr<simcore::Store> store = simcore::Store::open(QStringLiteral(":memory:"));
  Outbox outbox(*store);
  outbox.setOnline(false);
  outbox.enqueue(QStringLiteral("create_order"), QStringLiteral("t1"));
  outbox.enqueue(QStringLiteral("cash_movement"), QStringLiteral("t2"));
  // A pass while offline must leave both items untouched: not sent, and not marked as failed
  // either.
  outbox.syncPass();
  EXPECT_EQ(outbox.status().pendingCount(), 2u);
  EXPECT_FALSE(outbox.status().online());
  EXPECT_EQ(states(outbox), (QStringList{QStringLiteral("pending"), QStringLiteral("pending")}));

  // Going online runs a pass by itself; no syncPass() is called here, yet the list is empty
  // afterwards.
  outbox.setOnline(true);
  EXPECT_TRUE(outbox.list().isEmpty());
  EXPECT_EQ(outbox.syncedCount(), 2u);
  EXPECT_EQ(outbox.status().pendingCount(), 0u);
}

// Later writes may depend on the refused one, as an order does on its till, so they are held until
// it is retried or discarded.
TEST(SimcoreOutbox, ARefusedItemHoldsWhatFollowsUntilDiscardedOrRetried) {
  const std::unique_ptr<simcore::Store> store = simcore::Store::open(QStringLiteral(":memory:"));
  Outbox outbox(*store);
  // Offline first, so all three items are queued before the first one is sent and refused.
  outbox.setOnline(false);
  const QString first = outbox.enqueue(QStringLiteral("open_till"), QStringLiteral("t1"));
  outbox.enqueue(QStringLiteral("create_order"), QStringLiteral("t2"));
  outbox.enqueue(QStringLiteral("close_till"), QStringLiteral("t3"));
  QStringList refused;
  // Collects the kind of each refused item, which shows that the listener hears of the refused one
  // and not of the two held behind it.
  outbox.onRefused([&](const Outbox::Item& item) { refused << item.kind; });
  // Applies to the next item sent, which is the oldest in the queue, and to that one only.
  outbox.refuseNext(QStringLiteral("till already open"));
  outbox.setOnline(true);

  EXPECT_EQ(refused, QStringList{QStringLiteral("open_till")});
  EXPECT_EQ(states(outbox), (QStringList{QStringLiteral("dead"), QStringLiteral("pending+held"),
                                         QStringLiteral("pending+held")}));
  const auto status = outbox.status();
  EXPECT_EQ(status.failedCount(), 1u);
  EXPECT_EQ(status.heldCount(), 2u);
  // Held items are counted apart from pending ones. Of three items, one is failed, two are held
  // and none is pending, although the state of the held ones still reads pending.
  EXPECT_EQ(status.pendingCount(), 0u);
  EXPECT_EQ(outbox.list().first().lastError(), QStringLiteral("till already open"));

  EXPECT_FALSE(outbox.discard(outbox.list().at(1).itemId()));  // only refused items go
  // The refusal was used up by the first attempt, so this time the first item goes through and the
  // two behind it follow.
  outbox.retryRefused();
  EXPECT_TRUE(outbox.list().isEmpty());

  outbox.refuseNext(QStringLiteral("bad"));
  // The outbox is online by now, so enqueue() sends at once and the refusal is there to see
  // without a pass.
  const QString again = outbox.enqueue(QStringLiteral("void_order"), QStringLiteral("t4"));
  EXPECT_EQ(outbox.status().failedCount(), 1u);
  EXPECT_TRUE(outbox.discard(again));
  // That item was sent by the retry above, so there is nothing left to discard under its id.
  EXPECT_FALSE(outbox.discard(first));
  EXPECT_TRUE(outbox.list().isEmpty());
}

// No answer is not a refusal. The item becomes failed, not dead, it still counts as pending, and
// the next pass sends it again without anyone's help.
TEST(SimcoreOutbox, AnUnansweredSendStaysForTheNextPass) {
  const std::unique_ptr<simcore::Store> store = simcore::Store::open(QStringLiteral(":memory:"));
  Outbox outbox(*store);
  outbox.dropNext();
  outbox.enqueue(QStringLiteral("create_order"), QStringLiteral("t1"));
  ASSERT_EQ(outbox.list().size(), 1);
  EXPECT_EQ(outbox.list().first().state(), QStringLiteral("failed"));
  EXPECT_EQ(outbox.status().pendingCount(), 1u);
  outbox.syncPass();
  EXPECT_TRUE(outbox.list().isEmpty());
}

// Each refusal breaks one rule at a time: link not running, other branch, own device id, empty
// device id. A peer that breaks none is taken.
TEST(SimcoreLanLink, TakesPeersOfItsBranchOnlyAndNeverItself) {
  LanLink lan(QStringLiteral("me"));
  const std::optional<QString> none;
  EXPECT_FALSE(
      lan.notePeer(QStringLiteral("p1"), QStringLiteral("b1"), QStringLiteral("10.0.0.2"), 1, {}, none, none))
      << "not running yet";
  lan.start(QStringLiteral("b1"));
  EXPECT_FALSE(lan.notePeer(QStringLiteral("p1"), QStringLiteral("b2"), QStringLiteral("10.0.0.2"), 1, {},
                            none, none));
  EXPECT_FALSE(lan.notePeer(QStringLiteral("me"), QStringLiteral("b1"), QStringLiteral("10.0.0.2"), 1, {},
                            none, none));
  EXPECT_FALSE(lan.notePeer(QString(), QStringLiteral("b1"), QStringLiteral("10.0.0.2"), 1, {}, none, none));
  EXPECT_TRUE(lan.notePeer(QStringLiteral("p1"), QStringLiteral("b1"), QStringLiteral("10.0.0.2"), 47800,
                           QStringLiteral("manager"), none, none));
  // The same device seen at a new address replaces its earlier entry, so the count stays at one
  // and the newer host is kept.
  EXPECT_TRUE(lan.notePeer(QStringLiteral("p1"), QStringLiteral("b1"), QStringLiteral("10.0.0.3"), 47800,
                           QStringLiteral("manager"), none, none));
  EXPECT_EQ(lan.peerCount(), 1u);
  EXPECT_EQ(lan.peers().value(QStringLiteral("p1")).host, QStringLiteral("10.0.0.3"));

  EXPECT_TRUE(lan.status().active());
  EXPECT_EQ(lan.status().port(), LanLink::kTcpPort);
  lan.stop();
  // Stopping forgets the peers as well, so a later start does not begin with stale addresses.
  EXPECT_EQ(lan.peerCount(), 0u);
  EXPECT_FALSE(lan.status().active());
}

// Two conditions are needed, a running link and a role. Each is left out once before both are met.
TEST(SimcoreLanLink, AdvertisesOnlyWhileRunningWithSomeoneSignedIn) {
  LanLink lan(QStringLiteral("me"));
  EXPECT_EQ(lan.advert(QStringLiteral("teller"), std::nullopt, QString()), std::nullopt);
  lan.start(QStringLiteral("b1"));
  EXPECT_EQ(lan.advert(QString(), std::nullopt, QString()), std::nullopt);
  // The whole view is compared, so a field left unset in the expected value must be unset in the
  // advert too.
  EXPECT_EQ(lan.advert(QStringLiteral("teller"), std::nullopt, QStringLiteral("T2")),
            LanAdvertView({.deviceId = QStringLiteral("me"),
                           .branchId = QStringLiteral("b1"),
                           .role = QStringLiteral("teller"),
                           .deviceCode = QStringLiteral("T2"),
                           .tcpPort = LanLink::kTcpPort}));
}

class SimcoreDeviceSync : public test::SimcoreFixture {
 protected:
  void SetUp() override { SimcoreFixture::SetUp(); }
  void TearDown() override { simcore::TestControl::reset(); }
  DeviceSync& sync() { return site->deviceSync(); }
  // A device that was never set up (the demo database starts bound to its branch).
  void unbind() { site->store().db().exec("UPDATE device SET branch_id = NULL, branch_name = NULL"); }
};

// Everything is written first and read afterwards, so a setter that overwrote another's field
// would show. The network printer and the Bluetooth one are kept side by side; the transport is a
// setting of its own.
TEST_F(SimcoreDeviceSync, DeviceWritesReadBack) {
  signIn("1111");
  core->setDeviceCode(QStringLiteral(" T2 "));
  settled(core->setDevicePrinter(QStringLiteral("10.0.0.9"), quint16(9101), QStringLiteral("star")));
  settled(core->setDevicePrinterBt(QStringLiteral("00:11:22:33:44:55"), QStringLiteral("Pocket")));
  settled(core->setDevicePrinterPaper(quint32(384)));
  settled(core->setDevicePrinterTransport(QStringLiteral("bluetooth")));
  settled(core->setDeviceReceiptStub(false));
  settled(core->setDeviceReceiptGetKavro(true));
  settled(core->setDeviceLanHub(QStringLiteral("10.0.0.1:47800")));

  const DeviceConfigView cfg = core->deviceConfig();
  // The code comes back with its spaces: it is stored as given, not trimmed.
  EXPECT_EQ(core->deviceCode(), QStringLiteral(" T2 "));
  EXPECT_EQ(cfg.printerHost(), QStringLiteral("10.0.0.9"));
  EXPECT_EQ(cfg.printerPort(), quint16(9101));
  EXPECT_EQ(cfg.printerBrand(), QStringLiteral("star"));
  EXPECT_EQ(cfg.printerBtAddress(), QStringLiteral("00:11:22:33:44:55"));
  EXPECT_EQ(cfg.printerBtName(), QStringLiteral("Pocket"));
  EXPECT_EQ(cfg.paperDots(), quint32(384));
  EXPECT_EQ(cfg.printerTransport(), QStringLiteral("bluetooth"));
  EXPECT_FALSE(cfg.receiptStub());
  EXPECT_TRUE(cfg.receiptGetKavro());
  EXPECT_EQ(cfg.lanHub(), QStringLiteral("10.0.0.1:47800"));

  // An absent host clears the stored printer address, even though a port and a brand are still
  // passed.
  settled(core->setDevicePrinter(std::nullopt, quint16(9100), QStringLiteral("epson")));
  settled(core->setDeviceLanHub(std::nullopt));
  EXPECT_EQ(core->deviceConfig().printerHost(), std::nullopt);
  EXPECT_EQ(core->deviceConfig().lanHub(), std::nullopt);
}

// One notice for each write, in order and not merged, even when two in a row touch the same table.
TEST_F(SimcoreDeviceSync, TableWatchersHearOfEachWrite) {
  signIn("1111");
  // Created after the sign-in, so that only the three writes below are recorded.
  test::TableChanges changes;
  settled(core->setDeviceReceiptStub(false));
  core->setDeviceCode(QStringLiteral("T1"));
  settled(core->retryOutbox());
  EXPECT_EQ(
      changes.seen(),
      (QList<QStringList>{{QStringLiteral("device")}, {QStringLiteral("device")}, {QStringLiteral("sync")}}));
}

TEST_F(SimcoreDeviceSync, RefusesSettingsTheDeviceCannotUse) {
  EXPECT_EQ(failure(core->setDevicePrinter(QStringLiteral("h"), quint16(0), QStringLiteral("epson"))).tag(),
            KavroError::Tag::validation);
  EXPECT_EQ(failure(core->setDevicePrinterTransport(QStringLiteral("usb"))).tag(),
            KavroError::Tag::validation);
  // The refused transport must not have been stored on the way to the error.
  EXPECT_EQ(core->deviceConfig().printerTransport(), std::nullopt);
}

// A wrong code leaves the device unbound. A right one binds it to its branch, and the case of the
// letters does not matter.
TEST_F(SimcoreDeviceSync, ActivationByCode) {
  // The demo database starts out bound, so without this the check that a bad code binds nothing
  // could not hold.
  unbind();
  const KavroError bad = failure(core->activateDevice(QStringLiteral("NOPE-0000")));
  ASSERT_EQ(bad.tag(), KavroError::Tag::validation);
  EXPECT_EQ(bad.asValidation()->detail, QStringLiteral("activation code not valid"));
  EXPECT_EQ(core->deviceConfig().branchId(), std::nullopt);

  const BranchView branch = settled(core->activateDevice(QStringLiteral("demo-5678")));
  EXPECT_EQ(branch.branchId(), QStringLiteral("br-corniche"));
  const DeviceConfigView cfg = core->deviceConfig();
  EXPECT_EQ(cfg.branchId(), QStringLiteral("br-corniche"));
  EXPECT_EQ(cfg.branchName(), QStringLiteral("Corniche"));
  EXPECT_FALSE(cfg.reconfiguring());
}

// Goes up the ladder: nobody signed in is unauthenticated, a teller is forbidden, and a manager
// may list and pick. Even a manager cannot pick a branch that does not exist.
TEST_F(SimcoreDeviceSync, BranchPickNeedsASignedInManager) {
  EXPECT_EQ(failure(core->listBranches()).tag(), KavroError::Tag::unauthenticated);
  // Replaces the source of the role directly, so the gate is tested without a PIN sign-in.
  sync().setSignedInRole([] { return QStringLiteral("teller"); });
  EXPECT_EQ(failure(core->setDeviceBranch(QStringLiteral("br-corniche"), QStringLiteral("Corniche"))).tag(),
            KavroError::Tag::forbidden);

  sync().setSignedInRole([] { return QStringLiteral("branch_manager"); });
  const QList<BranchView> branches = settled(core->listBranches());
  ASSERT_EQ(branches.size(), 2);
  settled(core->setDeviceBranch(branches.at(1).branchId(), branches.at(1).name()));
  EXPECT_EQ(core->deviceConfig().branchId(), QStringLiteral("br-corniche"));
  EXPECT_EQ(failure(core->setDeviceBranch(QStringLiteral("br-elsewhere"), std::nullopt)).tag(),
            KavroError::Tag::validation);
}

// A device with unsent writes may not change branch, because they belong to the branch it is
// leaving.
TEST_F(SimcoreDeviceSync, ReconfigurationWaitsForTheOutboxThenCancelsBackToItsBranch) {
  settled(core->activateDevice(QStringLiteral("DEMO-1234")));
  // The outbox keeps its own online flag, so both are switched off before the item is queued;
  // otherwise it would be sent at once and block nothing.
  simcore::TestControl::setOffline(true);
  sync().outbox().setOnline(false);
  sync().outbox().enqueue(QStringLiteral("create_order"), DeviceSync::nowStamp());
  const auto blocked = core->reconfigureReadiness();
  EXPECT_FALSE(blocked.ready());
  ASSERT_EQ(blocked.blockers().size(), 1);
  EXPECT_EQ(blocked.blockers().first().kind(), QStringLiteral("pending"));
  EXPECT_EQ(failure(core->startReconfigure()).tag(), KavroError::Tag::validation);

  simcore::TestControl::setOffline(false);
  // Only the test control was switched back, so the push itself has to bring the outbox online and
  // empty it before it can report ready.
  EXPECT_TRUE(settled(core->reconfigurePushNow()).ready());
  settled(core->startReconfigure());
  EXPECT_TRUE(core->deviceConfig().reconfiguring());

  // Cancelling goes back to the device's own branch; no manager is needed for that.
  settled(core->setDeviceBranch(QStringLiteral("br-olaya"), QStringLiteral("Olaya Street")));
  EXPECT_FALSE(core->deviceConfig().reconfiguring());
}

// Only a till that is both open and of this device blocks. Each of the first two rows misses one
// of these conditions.
TEST_F(SimcoreDeviceSync, ATillOpenOnThisDeviceBlocksReconfiguration) {
  settled(core->activateDevice(QStringLiteral("DEMO-1234")));
  // A till is this device's by the device's identity, whatever code it was opened under.
  const std::string here = sync().device().deviceId().toStdString();
  // Writes the row directly, which allows a till of another device or one already closed. The
  // staff id comes from whichever staff row the SELECT finds first, so the table must not be
  // empty.
  auto openTill = [&](const char* id, const std::string& device, const char* status) {
    SQLite::Statement q(sync().store().db(),
                        "INSERT INTO tills (id, staff_id, device_id, device_code, label, opening_float_minor, opened_at, "
                        "status) SELECT ?, id, ?, 'T1', 'Front', 0, '2026-01-01T08:00:00Z', ? FROM staff LIMIT 1");
    q.bind(1, id);
    q.bind(2, device);
    q.bind(3, status);
    q.exec();
  };
  openTill("till-other", "dv-other", "open");
  openTill("till-old", here, "closed");
  EXPECT_TRUE(core->reconfigureReadiness().ready()) << "closed tills and other devices' tills do not count";

  openTill("till-1", here, "open");
  // Pushing sends what is queued but closes no till, so the blocker is still there afterwards.
  const auto blocked = settled(core->reconfigurePushNow());
  EXPECT_FALSE(blocked.ready());
  ASSERT_EQ(blocked.blockers().size(), 1);
  EXPECT_EQ(blocked.blockers().first().kind(), QStringLiteral("till_open"));
  EXPECT_EQ(blocked.blockers().first().ref(), QStringLiteral("till-1"));
  EXPECT_TRUE(blocked.blockers().first().message().contains(QStringLiteral("Front")));
  EXPECT_EQ(failure(core->startReconfigure()).tag(), KavroError::Tag::validation);
}

// The same rules as for the link on its own, now with the branch and the device id coming from the
// device's own configuration.
TEST_F(SimcoreDeviceSync, LanLinkThroughTheOperations) {
  unbind();
  // Starting fails without a branch, and the reason stays readable in the status afterwards.
  EXPECT_EQ(failure(core->lanStart()).tag(), KavroError::Tag::validation);
  EXPECT_FALSE(core->lanActive());
  EXPECT_EQ(core->lanStatus().lastError(), QStringLiteral("device is not bound to a branch"));

  settled(core->activateDevice(QStringLiteral("DEMO-1234")));
  settled(core->lanStart());
  EXPECT_TRUE(core->lanActive());
  EXPECT_EQ(core->lanAdvert(), std::nullopt);  // nobody signed in
  sync().setSignedInRole([] { return QStringLiteral("waiter"); });
  const auto advert = core->lanAdvert();
  ASSERT_TRUE(advert.has_value());
  EXPECT_EQ(advert->branchId(), QStringLiteral("br-olaya"));

  const std::optional<QString> none;
  EXPECT_FALSE(core->lanNotePeer(QStringLiteral("p1"), QStringLiteral("br-corniche"),
                                 QStringLiteral("10.0.0.4"), 47800, QStringLiteral("manager"), none, none));
  // The device's own id, taken from its advert, is refused although the branch is the right one.
  EXPECT_FALSE(core->lanNotePeer(advert->deviceId(), QStringLiteral("br-olaya"),
                                 QStringLiteral("10.0.0.4"), 47800, QStringLiteral("manager"), none, none));
  EXPECT_TRUE(core->lanNotePeer(QStringLiteral("p2"), QStringLiteral("br-olaya"),
                                QStringLiteral("10.0.0.5"), 47800, QStringLiteral("teller"), none,
                                QStringLiteral("T9")));
  EXPECT_EQ(core->lanPeerCount(), 1u);
  settled(core->lanStop());
  EXPECT_FALSE(core->lanActive());
}

// Follows two items from offline to an empty outbox: unsent, then one refused and one held, then
// the refused one discarded and the other sent.
TEST_F(SimcoreDeviceSync, OutboxMovesToSyncedWhenOnlineAndRefusalsAreLogged) {
  simcore::TestControl::setOffline(true);
  sync().outbox().setOnline(false);
  sync().outbox().enqueue(QStringLiteral("open_till"), DeviceSync::nowStamp());
  sync().outbox().enqueue(QStringLiteral("create_order"), DeviceSync::nowStamp());
  EXPECT_FALSE(settled(core->probeConnectivity()));
  EXPECT_FALSE(settled(core->refreshConnectivity()));
  // An explicit sync reports that it is offline, while the two connectivity checks above merely
  // answer false.
  EXPECT_EQ(failure(core->syncNow()).tag(), KavroError::Tag::offline);
  SyncStatusView offline = core->syncStatus();
  EXPECT_FALSE(offline.online());
  EXPECT_EQ(offline.pendingCount(), 2u);
  EXPECT_EQ(settled(core->pendingOutboxCount()), 2u);
  EXPECT_EQ(settled(core->listOutbox()).size(), 2);

  // Set up before going online, so it meets the till item, the older of the two, on the first
  // pass.
  sync().outbox().refuseNext(QStringLiteral("till already open"));
  simcore::TestControl::setOffline(false);
  // Refreshing also brings the outbox online and sends, which is why the list below already shows
  // the outcome.
  EXPECT_TRUE(settled(core->refreshConnectivity()));
  const QList<OutboxItemView> items = settled(core->listOutbox());
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items.at(0).state(), QStringLiteral("dead"));
  EXPECT_TRUE(items.at(1).held());
  const QList<DiagLogView> logs = settled(core->recentLogs());
  // One entry for the one refusal; the held item was never sent, so it logs nothing.
  ASSERT_EQ(logs.size(), 1);
  EXPECT_EQ(logs.first().level(), QStringLiteral("error"));
  EXPECT_TRUE(logs.first().message().contains(QStringLiteral("till already open")));

  // Discarding is reserved for a manager, and nobody has been signed in up to here.
  signIn("9999");
  EXPECT_TRUE(settled(core->discardOutboxItem(items.at(0).itemId())));
  // With the refused item gone nothing holds the order back, so the outbox ends up empty.
  const SyncStatusView synced = settled(core->syncNow());
  EXPECT_TRUE(synced.online());
  EXPECT_EQ(synced.pendingCount(), 0u);
  EXPECT_EQ(synced.failedCount(), 0u);
  EXPECT_TRUE(settled(core->listOutbox()).isEmpty());

  settled(core->clearLogs());
  EXPECT_TRUE(settled(core->recentLogs()).isEmpty());
}

// Dropping an outbox item and the full rebuild are acts of a role, refused to anyone else.
struct OutboxActCase {
  // Also the suffix of the test's name, so letters and digits only.
  const char* name;
  const char* pin;  // none: nobody signed in
  bool mayDiscard;
  // Whether the role gets past the gate, not whether the rebuild works: it cannot succeed while
  // offline.
  bool mayRebuild;
};

class OutboxActs : public SimcoreDeviceSync, public ::testing::WithParamInterface<OutboxActCase> {};

// Each row tries both acts as one role. The rebuild comes first and fails in either case, so the
// queued item is still there for the discard.
TEST_P(OutboxActs, FollowTheRolesTable) {
  const OutboxActCase& row = GetParam();
  if (row.pin) signIn(row.pin);
  // Offline, so the item stays and a rebuild that passes the gate fails for want of the service.
  simcore::TestControl::setOffline(true);
  sync().outbox().setOnline(false);
  sync().outbox().enqueue(QStringLiteral("create_order"), DeviceSync::nowStamp());
  const QList<OutboxItemView> items = settled(core->listOutbox());
  ASSERT_FALSE(items.isEmpty());
  // The error tells how far the call came: offline means the role was accepted and the service was
  // missing, forbidden means it stopped at the role.
  EXPECT_EQ(failure(core->syncFull()).tag(), row.mayRebuild ? KavroError::Tag::offline : KavroError::Tag::forbidden);
  if (row.mayDiscard) {
    // settled() expects success, so a refusal would fail the test here.
    settled(core->discardOutboxItem(items.last().itemId()));  // passes the gate
  } else {
    EXPECT_EQ(failure(core->discardOutboxItem(items.last().itemId())).tag(), KavroError::Tag::forbidden);
  }
}

// The teller's row keeps the two permissions apart: a teller may rebuild but not discard, so one
// shared check for both acts would fail.
INSTANTIATE_TEST_SUITE_P(Roles, OutboxActs,
                         ::testing::Values(OutboxActCase{"Nobody", nullptr, false, false},
                                           OutboxActCase{"Waiter", "2222", false, false},
                                           OutboxActCase{"Teller", "1111", false, true},
                                           OutboxActCase{"Manager", "9999", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro
