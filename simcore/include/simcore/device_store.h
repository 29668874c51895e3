#pragma once
// This device's settings as simcore keeps them in the store: branch, device code, printer, paper,
// receipt options, LAN hub, and the set-up by activation code or by a manager's branch pick, from
// the branch list and activation codes the database holds. Every setter is one write announcing
// "device".

#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/device.h"
#include "simcore/export.h"

namespace simcore {

class Store;

class SIMCORE_EXPORT DeviceStore {
 public:
  explicit DeviceStore(Store& store) : m_store(store) {}

  kavro::DeviceConfigView config() const;
  QString deviceCode() const;
  // What makes a till or a held order's lock this device's: made with the database, never changed (the
  // code is a label people may change).
  QString deviceId() const;
  bool isBound() const;
  std::optional<QString> branchId() const;
  bool reconfiguring() const;

  // The operation refuses it while a till is open here.
  void setDeviceCode(const QString& code);
  // The setters refuse what the device could not use (KavroError.validation naming the field).
  void setPrinter(std::optional<QString> host, std::optional<quint16> port, std::optional<QString> brand);
  void setPrinterBt(std::optional<QString> address, std::optional<QString> name);
  void setPaper(std::optional<quint32> dots);
  void setTransport(const QString& transport);
  void setReceiptStub(bool on);
  void setReceiptGetKavro(bool on);
  void setLanHub(std::optional<QString> hub);

  // Binds the device to the code's branch; a code not known fails with "activation code not valid".
  kavro::BranchView activate(const QString& code);
  QList<kavro::BranchView> branches() const;
  // Binds the device to a listed branch (or back to its own one after a cancelled reconfiguration)
  // and ends any reconfiguration.
  void setBranch(const QString& branchId, std::optional<QString> branchName);
  void startReconfigure();

 private:
  // Binds the device to a branch and ends any reconfiguration, as one write.
  void bindTo(const QString& branchId, const std::optional<QString>& branchName);
  // One column of the device row set to a value (or NULL), as one write.
  template <typename T>
  void set(const char* column, const T& value);

  Store& m_store;
};

}  // namespace simcore
