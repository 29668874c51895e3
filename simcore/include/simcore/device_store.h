#pragma once
// This device's settings as simcore keeps them: branch, device code, printer, paper, receipt options,
// LAN hub, and the set-up by activation code or by a manager's branch pick.

#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/device.h"
#include "simcore/export.h"

namespace simcore {

struct ActivationCode {
  QString code;
  QString branchId;
  QString branchName;
};

class SIMCORE_EXPORT DeviceStore {
 public:
  DeviceStore(QList<ActivationCode> codes, QList<kavro::BranchView> branches);
  // The demo codes and branches compiled into simcore.
  static DeviceStore fromDemoData();

  kavro::DeviceConfigView config() const;
  const QString& deviceCode() const { return m_deviceCode; }
  bool isBound() const { return m_branchId && !m_branchId->isEmpty(); }
  const std::optional<QString>& branchId() const { return m_branchId; }
  bool reconfiguring() const { return m_reconfiguring; }

  void setDeviceCode(const QString& code) { m_deviceCode = code; }
  // The setters refuse what the device could not use (KavroError.validation naming the field).
  void setPrinter(std::optional<QString> host, std::optional<quint16> port, std::optional<QString> brand);
  void setPrinterBt(std::optional<QString> address, std::optional<QString> name);
  void setPaper(std::optional<quint32> dots);
  void setTransport(const QString& transport);
  void setReceiptStub(bool on) { m_receiptStub = on; }
  void setReceiptGetKavro(bool on) { m_receiptGetKavro = on; }
  void setLanHub(std::optional<QString> hub);

  // Binds the device to the code's branch; a code not known fails with "activation code not valid".
  kavro::BranchView activate(const QString& code);
  const QList<kavro::BranchView>& branches() const { return m_branches; }
  // Binds the device to a listed branch (or back to its own one after a cancelled reconfiguration)
  // and ends any reconfiguration.
  void setBranch(const QString& branchId, std::optional<QString> branchName);
  void startReconfigure() { m_reconfiguring = true; }

 private:
  QList<ActivationCode> m_codes;
  QList<kavro::BranchView> m_branches;

  std::optional<QString> m_branchId;
  std::optional<QString> m_branchName;
  QString m_deviceCode;
  std::optional<QString> m_printerHost;
  std::optional<quint16> m_printerPort;
  std::optional<QString> m_printerBrand;
  std::optional<QString> m_printerTransport;
  std::optional<QString> m_printerBtAddress;
  std::optional<QString> m_printerBtName;
  std::optional<quint32> m_paperDots;
  bool m_reconfiguring = false;
  std::optional<QString> m_lanHub;
  bool m_receiptStub = true;
  bool m_receiptGetKavro = false;
};

}  // namespace simcore
