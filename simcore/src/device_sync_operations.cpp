/*
 * Answers the device, LAN and sync operations by handing each call to the instance's DeviceSync,
 * which owns the device settings, the LAN link, the outbox and the logs. Calls pass mainly through
 * two helpers: state runs a body directly, while write wraps it in a store transaction that
 * announces an area to watchers. Both bring the outbox in line with the service's reachability
 * before the body runs, except that during a store read this is queued for the worker instead. The
 * LAN link is reached through withLan, and its starts and stops are announced by hand.
 */
#include "device_sync_operations.h"

#include <QDateTime>
#include <QUuid>

#include "core_bridge/generated/api/error.h"
#include "approval_area.h"
#include "keys.h"
#include "loyalty_area.h"
#include "sim_instance.h"
#include "simcore/device_sync.h"
#include "simcore/feeds.h"
#include "simcore/runtime.h"
#include "simcore/session_core.h"
#include "till_session.h"

namespace simcore {

namespace {

// Runs `body` with the instance's device side; the outbox first follows the service's reachability,
// so that coming back online sends what waits.
template <typename F>
decltype(auto) state(DeviceSync& sync, F&& body) {
  // Must come before the body, because bodies read online() and the outbox counts and expect them
  // to reflect the current reachability.
  sync.followService();
  return body(sync);
}

// A read leaves following the service to the worker (see followLater).
template <typename F>
decltype(auto) state(Instance& instance, F&& body) {
  // Reachability is sampled once here, so the status and the decision to queue a follow-up rest on
  // the same value. The body still runs at once on the calling path, whether or not a follow-up
  // was queued.
  SimInstance& sim = simInstance(instance);
  if (Store::reading()) {
    const bool online = !World::offline();
    followLater(sim, sim.site().deviceSync().outbox().status(online), online);
  }
  return state(sim.site().deviceSync(), std::forward<F>(body));
}

// A write operation: one transaction, the outbox's catching up included; table watchers hear `area`
// once it has committed.
template <typename F>
decltype(auto) write(Instance& instance, const char* area, F&& body) {
  // The body's result is passed back through the store's write, so a body may return a value or
  // nothing. followService is called inside the transaction, not through state, so that whatever
  // catching up changes belongs to the same write as the body.
  DeviceSync& sync = simInstance(instance).site().deviceSync();
  return sync.store().write({QString::fromLatin1(area)}, [&](SQLite::Database&) -> decltype(auto) {
    sync.followService();
    return body(sync);
  });
}

// The LAN link lives in memory, not in the store: its watchers are told directly.
void changed(const char* area) {
  Feeds::instance().tablesChanged({QString::fromLatin1(area)});
}

const QString kManager = QStringLiteral("branch_manager");

// An empty role means nobody is signed in and gives unauthenticated, while a role other than the
// manager's gives forbidden. Keeping the two apart lets the caller tell a missing sign-in from
// missing rights.
void requireManager(const DeviceSync& s) {
  const QString role = s.signedInRole();
  if (role.isEmpty()) throw KavroError::unauthenticated(QStringLiteral("not signed in"));
  if (role != kManager) throw KavroError::forbidden(QStringLiteral("device"), QStringLiteral("set_branch"));
}

// write has already followed the service, so online() is current when it is tested. The test comes
// before the pass so that a caller who asked for a sync gets an error while offline, not an
// unchanged status. The status returned is the one after the pass.
SyncStatusView syncPassWhileOnline(Instance& instance) {
  return write(instance, "sync", [](DeviceSync& s) {
    if (!s.outbox().online()) throw KavroError::offline(QStringLiteral("could not reach the service"));
    s.outbox().syncPass();
    return s.outbox().status();
  });
}

// Dropping an outbox item loses a write and a rebuild replaces the local data: both by role.
void requirePermission(Instance& instance, const QString& key) {
  // The resource name in the error is derived from the key: upper case, with dots turned into
  // underscores, so a key "a.b" is reported as "A_B".
  if (!simInstance(instance).session.can(key))
    throw KavroError::forbidden(key.toUpper().replace(QLatin1Char('.'), QLatin1Char('_')), QString());
}

}  // namespace

// Queues one catch-up on the runtime when there is something to do: the reachability differs from
// what the outbox last recorded, or the service is reachable and items are pending. For example,
// online with an outbox already online and 0 pending queues nothing, while 3 pending does.
// exchange(true) returns the former flag, so when several reads arrive together only the first one
// queues the job.
void followLater(SimInstance& sim, const SyncStatusView& status, bool online) {
  DeviceSync& sync = sim.site().deviceSync();
  const bool due = online != sync.outbox().online() || (online && status.pendingCount() > 0);
  if (due && !sync.catchUpQueued().exchange(true))
    Runtime::instance().later([site = sim.siteHandle()] {
      // The flag is cleared before the work, not after it, so that a read arriving while the
      // catch-up runs can queue another one. Clearing it afterwards would swallow that request.
      // The empty body is enough, since state itself calls followService.
      site->deviceSync().catchUpQueued() = false;
      state(site->deviceSync(), [](DeviceSync&) {});
    });
}

// The LAN id is made afresh for each DeviceSync: the first 8 characters of a UUID are hex digits
// standing before its first hyphen, so the id is "dev-" plus 8 hex digits.
DeviceSync::DeviceSync(Store& store)
    : m_store(store),
      m_device(store),
      m_lan(QStringLiteral("dev-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8)),
      m_outbox(store),
      m_logs(store) {
  // Both handlers capture this, so the object has to stay at its address for as long as the outbox
  // can call them. A refusal is written to the logs with the item's kind and its last error, or
  // with no error text if the item has none.
  m_outbox.onRefused([this](const Outbox::Item& item) {
    m_logs.add(nowStamp(), QStringLiteral("error"),
               QStringLiteral("%1 refused: %2").arg(item.kind, item.lastError.value_or(QString())));
  });
  // Points are credited when the outbox reports the award as sent, not when it is queued, so an
  // award still waiting has not been credited by this handler.
  m_outbox.onSent(outbox_kind::kLoyaltyAward,
                  [this](const QString& payload) { LoyaltyArea::credit(m_store, payload); });
}

void DeviceSync::followService() {
  m_outbox.setOnline(!World::offline());
}

// The reachability is refreshed before the item is queued, so that enqueue works with the current
// online state. Returns what enqueue returns.
QString DeviceSync::send(const QString& kind, const QString& queuedAt, const QString& payload) {
  followService();
  return m_outbox.enqueue(kind, queuedAt, payload);
}

QString DeviceSync::nowStamp() {
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Takes the caller's blockers by value, adds the outbox's own and reports ready only if the list
// ends up empty. With 2 refused, 3 waiting and 1 held, it appends a "dead" blocker of 2 and a
// "pending" blocker of 4. The caller's entries stay in front, which matters to startReconfigure,
// as it reports the first message.
kavro::ReconfigureReadinessView DeviceSync::readiness(QList<kavro::ReconfigureBlockerView> blockers) const {
  if (const quint32 refused = m_outbox.refusedCount())
    blockers << kavro::ReconfigureBlockerView(
        {.kind = QStringLiteral("dead"),
         .auxCount = refused,
         .message =
             QStringLiteral("%1 write(s) refused by the service: retry or discard them").arg(refused)});
  if (const quint32 waiting = m_outbox.waitingCount() + m_outbox.heldCount())
    blockers << kavro::ReconfigureBlockerView(
        {.kind = QStringLiteral("pending"),
         .auxCount = waiting,
         .message = QStringLiteral("%1 write(s) not sent yet").arg(waiting)});
  const bool ready = blockers.isEmpty();
  return kavro::ReconfigureReadinessView(ready, blockers, 0);
}

// A read (answered beside a running write): the store's read side only.
DeviceConfigView DeviceOperations::deviceConfig(Instance& instance) {
  return simInstance(instance).site().deviceSync().device().config();
}

QString DeviceOperations::deviceCode(Instance& instance) {
  return state(instance, [](DeviceSync& s) { return s.device().deviceCode(); });
}

void DeviceOperations::setDeviceCode(Instance& instance, const QString& deviceCode) {
  // Whoever reaches the device's settings may name it: anyone signed in on it.
  write(instance, "device", [&](DeviceSync& s) {
    if (s.signedInRole().isEmpty()) throw KavroError::unauthenticated(QStringLiteral("not signed in"));
    // Setting the same code again is accepted even with a till open, because this return comes
    // before the till check.
    if (deviceCode == s.device().deviceCode()) return;
    // A till's report and its drawer carry the code it was opened under.
    if (!openTillBlockers(instance).isEmpty())
      throw KavroError::validation(QStringLiteral("deviceCode"), QStringLiteral("a till is open on this device"));
    s.device().setDeviceCode(deviceCode);
  });
}

// This and the setters below pass their optionals on untouched, so what an absent value means is
// decided by the device object, not here.
void DeviceOperations::setDevicePrinter(Instance& instance, const std::optional<QString>& printerHost,
                                        const std::optional<quint16>& printerPort,
                                        const std::optional<QString>& printerBrand) {
  write(instance, "device",
        [&](DeviceSync& s) { s.device().setPrinter(printerHost, printerPort, printerBrand); });
}

void DeviceOperations::setDevicePrinterBt(Instance& instance, const std::optional<QString>& printerBtAddress,
                                          const std::optional<QString>& printerBtName) {
  write(instance, "device", [&](DeviceSync& s) { s.device().setPrinterBt(printerBtAddress, printerBtName); });
}

void DeviceOperations::setDevicePrinterPaper(Instance& instance, const std::optional<quint32>& paperDots) {
  write(instance, "device", [&](DeviceSync& s) { s.device().setPaper(paperDots); });
}

void DeviceOperations::setDevicePrinterTransport(Instance& instance, const QString& printerTransport) {
  write(instance, "device", [&](DeviceSync& s) { s.device().setTransport(printerTransport); });
}

void DeviceOperations::setDeviceReceiptStub(Instance& instance, bool receiptStub) {
  write(instance, "device", [&](DeviceSync& s) { s.device().setReceiptStub(receiptStub); });
}

void DeviceOperations::setDeviceReceiptGetKavro(Instance& instance, bool receiptGetKavro) {
  write(instance, "device", [&](DeviceSync& s) { s.device().setReceiptGetKavro(receiptGetKavro); });
}

void DeviceOperations::setDeviceLanHub(Instance& instance, const std::optional<QString>& lanHub) {
  write(instance, "device", [&](DeviceSync& s) { s.device().setLanHub(lanHub); });
}

BranchView DeviceOperations::activateDevice(Instance& instance, const QString& activationCode) {
  BranchView branch =
      write(instance, "device", [&](DeviceSync& s) { return s.device().activate(activationCode); });
  // Runs after the activation's write has returned, outside its transaction, and is not reached if
  // the activation throws.
  offerDemoHistory(simInstance(instance));
  return branch;
}

QList<BranchView> DeviceOperations::listBranches(Instance& instance) {
  return state(instance, [](DeviceSync& s) {
    requireManager(s);
    return s.device().branches();
  });
}

void DeviceOperations::setDeviceBranch(Instance& instance, const QString& branchId,
                                       const std::optional<QString>& branchName) {
  write(instance, "device", [&](DeviceSync& s) {
    // Going back to the device's own branch (a cancelled reconfiguration) needs no manager.
    if (s.device().branchId() != branchId) requireManager(s);
    s.device().setBranch(branchId, branchName);
  });
}

// Open tills are passed in as the initial blockers, so they come ahead of the outbox's in the
// result.
ReconfigureReadinessView DeviceOperations::reconfigureReadiness(Instance& instance) {
  return state(instance, [&](DeviceSync& s) { return s.readiness(openTillBlockers(instance)); });
}

ReconfigureReadinessView DeviceOperations::reconfigurePushNow(Instance& instance) {
  return state(instance, [&](DeviceSync& s) {
    // The pass comes first so that the blockers describe the outbox as the pass left it. Unlike
    // syncNow, this raises no offline error of its own: writes that could not go simply show up as
    // blockers.
    s.outbox().syncPass();
    return s.readiness(openTillBlockers(instance));
  });
}

void DeviceOperations::startReconfigure(Instance& instance) {
  write(instance, "device", [&](DeviceSync& s) {
    // Readiness is worked out again inside the write, so an earlier answer from
    // reconfigureReadiness is not relied on. With several blockers, only the first one's message
    // reaches the caller.
    const kavro::ReconfigureReadinessView readiness = s.readiness(openTillBlockers(instance));
    if (!readiness.ready())
      throw KavroError::validation(QStringLiteral("reconfigure"), readiness.blockers().isEmpty()
                                                                       ? QStringLiteral("not ready")
                                                                       : readiness.blockers().first().message());
    // The link is stopped before the device enters reconfiguration, and only once the readiness
    // check has passed, so a refused request leaves the LAN running.
    s.withLan([](LanLink& lan) { lan.stop(); });
    s.device().startReconfigure();
  });
}

bool DeviceOperations::lanActive(Instance& instance) {
  return state(instance, [](DeviceSync& s) { return s.withLan([](LanLink& lan) { return lan.active(); }); });
}

void DeviceOperations::lanStart(Instance& instance) {
  state(instance, [](DeviceSync& s) {
    // The branch is read before withLan is entered, so the callback uses the link alone.
    const std::optional<QString> branchId = s.device().branchId();
    try {
      s.withLan([&](LanLink& lan) { lan.start(branchId); });
    } catch (const KavroError&) {
      // The exception itself is not logged; the text comes from the link's own lastError, read
      // through a second withLan call. The bare throw then passes the original error on to the
      // caller.
      const LanStatusView status = s.withLan([](LanLink& lan) { return lan.status(); });
      s.logs().add(DeviceSync::nowStamp(), QStringLiteral("warning"), status.lastError().value_or(QString()));
      throw;
    }
  });
  changed("lan");
}

void DeviceOperations::lanStop(Instance& instance) {
  state(instance, [](DeviceSync& s) { s.withLan([](LanLink& lan) { lan.stop(); }); });
  changed("lan");
}

LanStatusView DeviceOperations::lanStatus(Instance& instance) {
  return state(instance, [](DeviceSync& s) { return s.withLan([](LanLink& lan) { return lan.status(); }); });
}

quint32 DeviceOperations::lanPeerCount(Instance& instance) {
  return state(instance,
               [](DeviceSync& s) { return s.withLan([](LanLink& lan) { return lan.peerCount(); }); });
}

std::optional<LanAdvertView> DeviceOperations::lanAdvert(Instance& instance) {
  return state(instance, [](DeviceSync& s) {
    // Role and device code are collected before withLan, so that inside it the link works on
    // values already in hand.
    const QString role = s.signedInRole();
    const QString deviceCode = s.device().deviceCode();
    return s.withLan([&](LanLink& lan) { return lan.advert(role, std::nullopt, deviceCode); });
  });
}

bool DeviceOperations::lanNotePeer(Instance& instance, const QString& deviceId, const QString& branchId,
                                   const QString& host, quint16 port, const QString& role,
                                   const std::optional<QString>& stationId,
                                   const std::optional<QString>& deviceCode) {
  return state(instance, [&](DeviceSync& s) {
    return s.withLan([&](LanLink& lan) {
      return lan.notePeer(deviceId, branchId, host, port, role, stationId, deviceCode);
    });
  });
}

// A read (answered beside a running write): the counts from the store's read side, the reachability
// as it is now. Following it (which sends what waits) is a write, left to the worker.
SyncStatusView SyncOperations::syncStatus(Instance& instance) {
  // Avoids state on purpose: one sample of the reachability feeds both the returned status and
  // followLater, so the two cannot disagree.
  SimInstance& sim = simInstance(instance);
  const bool online = !World::offline();
  SyncStatusView status = sim.site().deviceSync().outbox().status(online);
  followLater(sim, status, online);
  return status;
}

SyncStatusView SyncOperations::syncNow(Instance& instance) {
  return syncPassWhileOnline(instance);
}

SyncStatusView SyncOperations::syncFull(Instance& instance) {
  // Checked before the write is opened, so a refused caller starts no transaction and does not
  // touch the outbox.
  requirePermission(instance, permission::kSyncFull);
  // The local data is the demo branch itself, so a rebuild is a full pass over the outbox.
  return syncPassWhileOnline(instance);
}

QList<OutboxItemView> SyncOperations::listOutbox(Instance& instance) {
  return state(instance, [](DeviceSync& s) { return s.outbox().list(); });
}

bool SyncOperations::discardOutboxItem(Instance& instance, const QString& itemId) {
  requirePermission(instance, permission::kSyncOutboxDiscard);
  // Announces "sync" only when an item went.
  return state(instance, [&](DeviceSync& s) { return s.outbox().discard(itemId); });
}

void SyncOperations::retryOutbox(Instance& instance) {
  write(instance, "sync", [](DeviceSync& s) { s.outbox().retryRefused(); });
}

// Counts waiting items only, whereas readiness adds the held ones. With 3 waiting and 1 held this
// gives 3, and the "pending" blocker says 4.
quint32 SyncOperations::pendingOutboxCount(Instance& instance) {
  return state(instance, [](DeviceSync& s) { return s.outbox().waitingCount(); });
}

QList<DiagLogView> SyncOperations::recentLogs(Instance& instance) {
  return state(instance, [](DeviceSync& s) { return s.logs().entries(); });
}

void SyncOperations::clearLogs(Instance& instance) {
  state(instance, [](DeviceSync& s) { s.logs().clear(); });
}

// Reports the flag stored in the outbox. Outside a store read, state has just refreshed it; during
// one, it is the value last recorded until the queued catch-up runs.
bool SyncOperations::probeConnectivity(Instance& instance) {
  return state(instance, [](DeviceSync& s) { return s.outbox().online(); });
}

bool SyncOperations::refreshConnectivity(Instance& instance) {
  return state(instance, [](DeviceSync& s) {
    // The pass runs before online() is read, so the answer includes anything the pass found out
    // about the connection.
    s.outbox().syncPass();
    return s.outbox().online();
  });
}

}  // namespace simcore
