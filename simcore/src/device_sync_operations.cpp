#include "device_sync_operations.h"

#include <QDateTime>
#include <QUuid>

#include "core_bridge/generated/api/error.h"
#include "simcore/device_sync.h"
#include "simcore/feeds.h"
#include "simcore/session_core.h"

namespace simcore {

namespace {

// Runs `body` with the state; the outbox first follows the service's reachability, so that coming
// back online sends what waits.
template <typename F>
decltype(auto) state(F&& body) {
  return DeviceSync::instance().with([&](DeviceSync& s) -> decltype(auto) {
    s.outbox().setOnline(!World::offline());
    return body(s);
  });
}

// Table watchers hear of every write.
void changed(const char* area) {
  Feeds::instance().tablesChanged({QString::fromLatin1(area)});
}

const QString kManager = QStringLiteral("manager");

void requireManager(const DeviceSync& s) {
  const QString role = s.signedInRole();
  if (role.isEmpty()) throw KavroError::unauthenticated(QStringLiteral("not signed in"));
  if (role != kManager) throw KavroError::forbidden(QStringLiteral("device"), QStringLiteral("set_branch"));
}

SyncStatusView syncPassWhileOnline() {
  SyncStatusView status = state([](DeviceSync& s) {
    if (!s.outbox().online()) throw KavroError::offline(QStringLiteral("could not reach the service"));
    s.outbox().syncPass();
    return s.outbox().status();
  });
  changed("sync");
  return status;
}

}  // namespace

DeviceSync& DeviceSync::instance() {
  static DeviceSync sync;
  return sync;
}

DeviceSync::DeviceSync()
    : m_device(DeviceStore::fromDemoData()),
      m_lan(QStringLiteral("dev-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8)) {
  wire();
}

void DeviceSync::wire() {
  m_outbox.onRefused([this](const Outbox::Item& item) {
    m_logs.add(nowStamp(), QStringLiteral("error"),
               QStringLiteral("%1 refused: %2").arg(item.kind, item.lastError.value_or(QString())));
  });
}

void DeviceSync::reset() {
  std::lock_guard guard(m_lock);
  m_device = DeviceStore::fromDemoData();
  m_lan = LanLink(m_lan.deviceId());
  m_outbox = Outbox();
  m_logs = RecentLogs();
  wire();
}

QString DeviceSync::nowStamp() {
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

kavro::ReconfigureReadinessView DeviceSync::readiness() const {
  QList<kavro::ReconfigureBlockerView> blockers;
  if (const quint32 refused = m_outbox.refusedCount())
    blockers << kavro::ReconfigureBlockerView(
        QStringLiteral("dead"), refused,
        QStringLiteral("%1 write(s) refused by the service: retry or discard them").arg(refused),
        std::nullopt, std::nullopt);
  if (const quint32 waiting = m_outbox.waitingCount() + m_outbox.heldCount())
    blockers << kavro::ReconfigureBlockerView(QStringLiteral("pending"), waiting,
                                              QStringLiteral("%1 write(s) not sent yet").arg(waiting),
                                              std::nullopt, std::nullopt);
  const bool ready = blockers.isEmpty();
  return kavro::ReconfigureReadinessView(ready, blockers, 0);
}

DeviceConfigView DeviceSyncOperations::deviceConfig(Instance&) {
  return state([](DeviceSync& s) { return s.device().config(); });
}

QString DeviceSyncOperations::deviceCode(Instance&) {
  return state([](DeviceSync& s) { return s.device().deviceCode(); });
}

void DeviceSyncOperations::setDeviceCode(Instance&, const QString& deviceCode) {
  state([&](DeviceSync& s) { s.device().setDeviceCode(deviceCode); });
  changed("device");
}

void DeviceSyncOperations::setDevicePrinter(Instance&, const std::optional<QString>& printerHost,
                                            const std::optional<quint16>& printerPort,
                                            const std::optional<QString>& printerBrand) {
  state([&](DeviceSync& s) { s.device().setPrinter(printerHost, printerPort, printerBrand); });
  changed("device");
}

void DeviceSyncOperations::setDevicePrinterBt(Instance&, const std::optional<QString>& printerBtAddress,
                                              const std::optional<QString>& printerBtName) {
  state([&](DeviceSync& s) { s.device().setPrinterBt(printerBtAddress, printerBtName); });
  changed("device");
}

void DeviceSyncOperations::setDevicePrinterPaper(Instance&, const std::optional<quint32>& paperDots) {
  state([&](DeviceSync& s) { s.device().setPaper(paperDots); });
  changed("device");
}

void DeviceSyncOperations::setDevicePrinterTransport(Instance&, const QString& printerTransport) {
  state([&](DeviceSync& s) { s.device().setTransport(printerTransport); });
  changed("device");
}

void DeviceSyncOperations::setDeviceReceiptStub(Instance&, bool receiptStub) {
  state([&](DeviceSync& s) { s.device().setReceiptStub(receiptStub); });
  changed("device");
}

void DeviceSyncOperations::setDeviceReceiptGetKavro(Instance&, bool receiptGetKavro) {
  state([&](DeviceSync& s) { s.device().setReceiptGetKavro(receiptGetKavro); });
  changed("device");
}

void DeviceSyncOperations::setDeviceLanHub(Instance&, const std::optional<QString>& lanHub) {
  state([&](DeviceSync& s) { s.device().setLanHub(lanHub); });
  changed("device");
}

BranchView DeviceSyncOperations::activateDevice(Instance&, const QString& activationCode) {
  BranchView branch = state([&](DeviceSync& s) { return s.device().activate(activationCode); });
  changed("device");
  return branch;
}

QList<BranchView> DeviceSyncOperations::listBranches(Instance&) {
  return state([](DeviceSync& s) {
    requireManager(s);
    return s.device().branches();
  });
}

void DeviceSyncOperations::setDeviceBranch(Instance&, const QString& branchId,
                                           const std::optional<QString>& branchName) {
  state([&](DeviceSync& s) {
    // Going back to the device's own branch (a cancelled reconfiguration) needs no manager.
    if (s.device().branchId() != branchId) requireManager(s);
    s.device().setBranch(branchId, branchName);
  });
  changed("device");
}

ReconfigureReadinessView DeviceSyncOperations::reconfigureReadiness(Instance&) {
  return state([](DeviceSync& s) { return s.readiness(); });
}

ReconfigureReadinessView DeviceSyncOperations::reconfigurePushNow(Instance&) {
  return state([](DeviceSync& s) {
    s.outbox().syncPass();
    return s.readiness();
  });
}

void DeviceSyncOperations::startReconfigure(Instance&) {
  state([](DeviceSync& s) {
    if (!s.readiness().ready())
      throw KavroError::validation(
          QStringLiteral("reconfigure"),
          QStringLiteral("writes still waiting: the device cannot be set up again yet"));
    s.lan().stop();
    s.device().startReconfigure();
  });
  changed("device");
}

bool DeviceSyncOperations::lanActive(Instance&) {
  return state([](DeviceSync& s) { return s.lan().active(); });
}

void DeviceSyncOperations::lanStart(Instance&) {
  state([](DeviceSync& s) {
    try {
      s.lan().start(s.device().branchId());
    } catch (const KavroError&) {
      s.logs().add(DeviceSync::nowStamp(), QStringLiteral("warning"),
                   s.lan().status().lastError().value_or(QString()));
      throw;
    }
  });
  changed("lan");
}

void DeviceSyncOperations::lanStop(Instance&) {
  state([](DeviceSync& s) { s.lan().stop(); });
  changed("lan");
}

LanStatusView DeviceSyncOperations::lanStatus(Instance&) {
  return state([](DeviceSync& s) { return s.lan().status(); });
}

quint32 DeviceSyncOperations::lanPeerCount(Instance&) {
  return state([](DeviceSync& s) { return s.lan().peerCount(); });
}

std::optional<LanAdvertView> DeviceSyncOperations::lanAdvert(Instance&) {
  return state(
      [](DeviceSync& s) { return s.lan().advert(s.signedInRole(), std::nullopt, s.device().deviceCode()); });
}

bool DeviceSyncOperations::lanNotePeer(Instance&, const QString& deviceId, const QString& branchId,
                                       const QString& host, quint16 port, const QString& role,
                                       const std::optional<QString>& stationId,
                                       const std::optional<QString>& deviceCode) {
  return state([&](DeviceSync& s) {
    return s.lan().notePeer(deviceId, branchId, host, port, role, stationId, deviceCode);
  });
}

SyncStatusView DeviceSyncOperations::syncStatus(Instance&) {
  return state([](DeviceSync& s) { return s.outbox().status(); });
}

SyncStatusView DeviceSyncOperations::syncNow(Instance&) {
  return syncPassWhileOnline();
}

SyncStatusView DeviceSyncOperations::syncFull(Instance&) {
  // The local data is the demo branch itself, so a rebuild is a full pass over the outbox.
  return syncPassWhileOnline();
}

QList<OutboxItemView> DeviceSyncOperations::listOutbox(Instance&) {
  return state([](DeviceSync& s) { return s.outbox().list(); });
}

bool DeviceSyncOperations::discardOutboxItem(Instance&, const QString& itemId) {
  const bool discarded = state([&](DeviceSync& s) { return s.outbox().discard(itemId); });
  if (discarded) changed("sync");
  return discarded;
}

void DeviceSyncOperations::retryOutbox(Instance&) {
  state([](DeviceSync& s) { s.outbox().retryRefused(); });
  changed("sync");
}

quint32 DeviceSyncOperations::pendingOutboxCount(Instance&) {
  return state([](DeviceSync& s) { return s.outbox().waitingCount(); });
}

QList<DiagLogView> DeviceSyncOperations::recentLogs(Instance&) {
  return state([](DeviceSync& s) { return s.logs().entries(); });
}

void DeviceSyncOperations::clearLogs(Instance&) {
  state([](DeviceSync& s) { s.logs().clear(); });
}

bool DeviceSyncOperations::probeConnectivity(Instance&) {
  return state([](DeviceSync& s) { return s.outbox().online(); });
}

bool DeviceSyncOperations::refreshConnectivity(Instance&) {
  return state([](DeviceSync& s) {
    s.outbox().syncPass();
    return s.outbox().online();
  });
}

}  // namespace simcore
