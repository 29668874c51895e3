#include "simcore/device_store.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

#include "core_bridge/generated/api/error.h"

namespace simcore {

using kavro::KavroError;

namespace {

std::optional<QString> nonEmpty(std::optional<QString> text) {
  if (text) *text = text->trimmed();
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

DeviceStore::DeviceStore(QList<ActivationCode> codes, QList<kavro::BranchView> branches)
    : m_codes(std::move(codes)), m_branches(std::move(branches)) {}

DeviceStore DeviceStore::fromDemoData() {
  QFile file(QStringLiteral(":/simcore/data/device.json"));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("simcore: device.json is missing");
  const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
  QList<kavro::BranchView> branches;
  for (const auto& v : root.value(QStringLiteral("branches")).toArray()) {
    const QJsonObject b = v.toObject();
    branches << kavro::BranchView(b.value(QStringLiteral("id")).toString(),
                                  b.value(QStringLiteral("name")).toString(), false, std::nullopt);
  }
  QList<ActivationCode> codes;
  for (const auto& v : root.value(QStringLiteral("activationCodes")).toArray()) {
    const QJsonObject c = v.toObject();
    const QString branchId = c.value(QStringLiteral("branch")).toString();
    const auto branch = std::find_if(branches.begin(), branches.end(),
                                     [&](const kavro::BranchView& b) { return b.branchId() == branchId; });
    if (branch == branches.end()) throw std::runtime_error("simcore: activation code for an unknown branch");
    codes << ActivationCode{c.value(QStringLiteral("code")).toString(), branchId, branch->name()};
  }
  return DeviceStore(std::move(codes), std::move(branches));
}

kavro::DeviceConfigView DeviceStore::config() const {
  return kavro::DeviceConfigView(m_branchId, m_branchName, std::nullopt, m_printerHost, m_printerPort,
                                 m_printerBrand, m_printerTransport, m_printerBtAddress, m_printerBtName,
                                 m_paperDots, m_reconfiguring, m_lanHub, std::nullopt, m_receiptStub,
                                 m_receiptGetKavro, false);
}

void DeviceStore::setPrinter(std::optional<QString> host, std::optional<quint16> port,
                             std::optional<QString> brand) {
  if (port && *port == 0)
    throw KavroError::validation(QStringLiteral("printerPort"),
                                 QStringLiteral("port 0 is not a printer port"));
  if (brand && *brand != QStringLiteral("star") && *brand != QStringLiteral("epson"))
    throw KavroError::validation(QStringLiteral("printerBrand"), QStringLiteral("unknown printer brand"));
  m_printerHost = nonEmpty(std::move(host));
  m_printerPort = port;
  if (brand) m_printerBrand = brand;
}

void DeviceStore::setPrinterBt(std::optional<QString> address, std::optional<QString> name) {
  m_printerBtAddress = std::move(address);
  m_printerBtName = std::move(name);
}

void DeviceStore::setPaper(std::optional<quint32> dots) {
  if (dots && *dots == 0)
    throw KavroError::validation(QStringLiteral("paperDots"), QStringLiteral("paper width 0"));
  m_paperDots = dots;
}

void DeviceStore::setTransport(const QString& transport) {
  if (transport != QStringLiteral("lan") && transport != QStringLiteral("bluetooth"))
    throw KavroError::validation(QStringLiteral("printerTransport"),
                                 QStringLiteral("unknown printer transport"));
  m_printerTransport = transport;
}

void DeviceStore::setLanHub(std::optional<QString> hub) {
  m_lanHub = nonEmpty(std::move(hub));
}

kavro::BranchView DeviceStore::activate(const QString& code) {
  const QString typed = code.trimmed();
  for (const auto& known : m_codes) {
    if (typed.isEmpty() || known.code.compare(typed, Qt::CaseInsensitive) != 0) continue;
    m_branchId = known.branchId;
    m_branchName = known.branchName;
    m_reconfiguring = false;
    return kavro::BranchView(known.branchId, known.branchName, false, std::nullopt);
  }
  throw KavroError::validation(QStringLiteral("activationCode"), QStringLiteral("activation code not valid"));
}

void DeviceStore::setBranch(const QString& branchId, std::optional<QString> branchName) {
  const bool listed = std::any_of(m_branches.begin(), m_branches.end(),
                                  [&](const kavro::BranchView& b) { return b.branchId() == branchId; });
  if (branchId.isEmpty() || (!listed && m_branchId != branchId))
    throw KavroError::validation(QStringLiteral("branchId"), QStringLiteral("unknown branch"));
  m_branchId = branchId;
  m_branchName = std::move(branchName);
  m_reconfiguring = false;
}

}  // namespace simcore
