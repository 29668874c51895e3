/*
 * Declares the two handler classes through which device, LAN and sync requests enter the core.
 * Neither holds any data: each call receives the Instance it acts on and finds its state there, so
 * one handler object can serve several instances. Failures reach the caller as KavroError
 * exceptions, not as return values.
 */
#pragma once
// The device, LAN and sync operations over DeviceSync; a reconfiguration asks TillArea for the tills
// it would leave without their drawer.

#include "simcore/generated/handler_device.h"
#include "simcore/generated/handler_sync.h"

namespace simcore {

// Operations on the device's settings, its branch and its LAN link. The settings are changed
// inside store writes, while the LAN calls act on a link held in memory.
class DeviceOperations final : public DeviceHandler {
 public:
  // device
  DeviceConfigView deviceConfig(Instance&) override;
  QString deviceCode(Instance&) override;
  // Needs a signed-in user, and refuses a different code while a till is open.
  void setDeviceCode(Instance&, const QString& deviceCode) override;
  void setDevicePrinter(Instance&, const std::optional<QString>& printerHost,
                        const std::optional<quint16>& printerPort,
                        const std::optional<QString>& printerBrand) override;
  void setDevicePrinterBt(Instance&, const std::optional<QString>& printerBtAddress,
                          const std::optional<QString>& printerBtName) override;
  void setDevicePrinterPaper(Instance&, const std::optional<quint32>& paperDots) override;
  void setDevicePrinterTransport(Instance&, const QString& printerTransport) override;
  void setDeviceReceiptStub(Instance&, bool receiptStub) override;
  void setDeviceReceiptGetKavro(Instance&, bool receiptGetKavro) override;
  void setDeviceLanHub(Instance&, const std::optional<QString>& lanHub) override;
  BranchView activateDevice(Instance&, const QString& activationCode) override;
  QList<BranchView> listBranches(Instance&) override;
  // Needs a manager unless branchId is the one the device already has.
  void setDeviceBranch(Instance&, const QString& branchId, const std::optional<QString>& branchName) override;
  ReconfigureReadinessView reconfigureReadiness(Instance&) override;
  ReconfigureReadinessView reconfigurePushNow(Instance&) override;
  // Throws a validation error carrying the first blocker's message if anything still stands in the
  // way.
  void startReconfigure(Instance&) override;
  bool lanActive(Instance&) override;
  void lanStart(Instance&) override;
  void lanStop(Instance&) override;
  LanStatusView lanStatus(Instance&) override;
  quint32 lanPeerCount(Instance&) override;
  std::optional<LanAdvertView> lanAdvert(Instance&) override;
  bool lanNotePeer(Instance&, const QString& deviceId, const QString& branchId, const QString& host,
                   quint16 port, const QString& role, const std::optional<QString>& stationId,
                   const std::optional<QString>& deviceCode) override;
};

// Operations on the outbox, the connection state and the diagnostic log. Permission is checked for
// a full sync and for discarding an item.
class SyncOperations final : public SyncHandler {
 public:
  // sync
  SyncStatusView syncStatus(Instance&) override;
  // Throws an offline error when the service cannot be reached.
  SyncStatusView syncNow(Instance&) override;
  SyncStatusView syncFull(Instance&) override;
  QList<OutboxItemView> listOutbox(Instance&) override;
  bool discardOutboxItem(Instance&, const QString& itemId) override;
  void retryOutbox(Instance&) override;
  quint32 pendingOutboxCount(Instance&) override;
  QList<DiagLogView> recentLogs(Instance&) override;
  void clearLogs(Instance&) override;
  bool probeConnectivity(Instance&) override;
  // Runs a sync pass before answering, where probeConnectivity only reads the outbox's flag.
  bool refreshConnectivity(Instance&) override;
};

}  // namespace simcore
