/*
 * Answers questions about the device's stored settings and LAN status, and converts the printer
 * address between its stored form and the text of its field. The printer functions branch on the
 * transport first, since it decides which address counts and which paper width is assumed.
 * `printerAddressText` and `parsePrinterAddress` are a pair: what the first writes, the second
 * must be able to read back. Translated wording is left to the caller, who receives keys.
 */
#include "records/device_rules.h"

#include <limits>

#include "records/printing_rules.h"

namespace kavro::device {

namespace {

QString trimmed(const std::optional<QString>& text) {
  return text ? text->trimmed() : QString();
}

}  // namespace

bool isBluetoothTransport(const DeviceConfigView& config) {
  return config.printerTransport() == PrinterTransportKind::bluetooth;
}

ActivePrinter activePrinter(const DeviceConfigView& config) {
  // Only the chosen transport's own address counts: a host left over in a Bluetooth configuration
  // does not make the network printer active, and an address of blanks counts as none.
  if (isBluetoothTransport(config))
    return trimmed(config.printerBtAddress()).isEmpty() ? ActivePrinter::none : ActivePrinter::bluetooth;
  return trimmed(config.printerHost()).isEmpty() ? ActivePrinter::none : ActivePrinter::network;
}

bool isStarBrand(const DeviceConfigView& config) {
  return printing::printerBrandOf(config.printerBrand()) == PrinterBrand::star;
}

quint32 effectivePaperDots(const DeviceConfigView& config) {
  // A stored width wins over the transport's default, whatever its value.
  if (config.paperDots()) return *config.paperDots();
  return isBluetoothTransport(config) ? kPaperDots58 : kPaperDots80;
}

QStringList printerSummaryKeys(const DeviceConfigView& config) {
  const bool bluetooth = isBluetoothTransport(config);
  // A Bluetooth printer counts as set for the summary whenever an address is present, even empty.
  const bool set =
      bluetooth ? config.printerBtAddress().has_value() : !trimmed(config.printerHost()).isEmpty();
  // The early return keeps brand, transport and paper out of the summary when there is no printer
  // for them to describe. Below, any width other than 384 dots is labelled as 80 paper.
  if (!set) return {QStringLiteral("settings.printer_none")};
  return {isStarBrand(config) ? QStringLiteral("settings.printer_star")
                              : QStringLiteral("settings.printer_epson"),
          bluetooth ? QStringLiteral("settings.printer_bluetooth") : QStringLiteral("settings.printer_lan"),
          effectivePaperDots(config) == kPaperDots58 ? QStringLiteral("settings.printer_paper_58")
                                                     : QStringLiteral("settings.printer_paper_80")};
}

QString printerAddressText(const DeviceConfigView& config) {
  const QString host = trimmed(config.printerHost());
  // A port stored without a host is no address to show.
  if (host.isEmpty() || !config.printerPort() || *config.printerPort() == kDefaultPrinterPort) return host;
  // Without brackets the port could not be told from the last group of an IPv6 host. Host
  // "fe80::1" with port 9101 becomes "[fe80::1]:9101", which `parsePrinterAddress` splits again.
  const QString shownHost =
      host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
  return shownHost + QLatin1Char(':') + QString::number(*config.printerPort());
}

ParsedPrinterAddress parsePrinterAddress(const QString& text) {
  const QString field = text.trimmed();
  QString host = field;
  QString portText;
  if (field.startsWith(QLatin1Char('['))) {
    const qsizetype close = field.indexOf(QLatin1Char(']'));
    if (close < 0) return {std::nullopt, PrinterAddressError::unclosedBracket};
    // For "[fe80::1]:9101" `close` is 8, so 7 characters from index 1 give "fe80::1" and the rest,
    // ":9101", gives the port text "9101".
    host = field.mid(1, close - 1).trimmed();
    const QString rest = field.mid(close + 1);
    if (rest.startsWith(QLatin1Char(':'))) portText = rest.mid(1);
  } else if (field.count(QLatin1Char(':')) == 1) {
    // Only a single colon separates a port. With several, neither branch runs, so the whole field
    // stays the host and the port text stays empty.
    const qsizetype colon = field.lastIndexOf(QLatin1Char(':'));
    host = field.left(colon).trimmed();
    portText = field.mid(colon + 1);
  }
  PrinterAddress address;
  if (!host.isEmpty()) address.host = host;
  bool isNumber = false;
  // Parsed into a wide type so that 65537 is seen as out of range instead of wrapping to 1 in 16
  // bits. Empty port text fails to parse, which leaves the default port in place.
  const qlonglong port = portText.trimmed().toLongLong(&isNumber);
  if (isNumber) {
    if (port < 1 || port > std::numeric_limits<quint16>::max())
      return {std::nullopt, PrinterAddressError::portOutOfRange};
    address.port = static_cast<quint16>(port);
  }
  return {address, std::nullopt};
}

std::optional<QString> lanHubArgument(const QString& text) {
  const QString hub = text.trimmed();
  if (hub.isEmpty()) return std::nullopt;
  return hub;
}

std::optional<QString> shownBranchName(const DeviceConfigView& config) {
  const QString name = trimmed(config.branchName());
  if (name.isEmpty()) return std::nullopt;
  return name;
}

bool showsDeviceSetup(const DeviceConfigView& config) {
  // The presence test must come before the dereference. A device being reconfigured shows the form
  // even though it still has a branch.
  return config.reconfiguring() || !config.branchId() || config.branchId()->isEmpty();
}

QStringList lanDiscoveryKeys(const LanStatusView& status) {
  QStringList keys;
  if (status.bonjour()) keys << QStringLiteral("settings.lan_disc_bonjour");
  if (status.mdns()) keys << QStringLiteral("settings.lan_disc_mdns");
  if (status.beacon()) keys << QStringLiteral("settings.lan_disc_beacon");
  if (status.manualPeers() > 0) keys << QStringLiteral("settings.lan_disc_manual");
  return keys;
}

qint64 effectiveClockSkewMinutes(const LanStatusView& status, bool lanActive, qint64 coreSkewMinutes) {
  // Saturates rather than overflowing on the most negative value.
  const auto magnitude = [](qint64 v) {
    return v == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : qAbs(v);
  };
  const qint64 core = magnitude(coreSkewMinutes);
  // With a LAN skew of -7 and a core skew of 3 this gives 7 while the link is active and 3
  // otherwise.
  return lanActive ? std::max(core, magnitude(status.clockSkewMinutes())) : core;
}

bool showsClockSkewBanner(qint64 skewMinutes) {
  // The threshold is exclusive: 4 minutes shows nothing, 5 is the first to show the banner.
  return skewMinutes > 4;
}

bool blockerIsDanger(const ReconfigureBlockerView& blocker) {
  return blocker.kind() == BlockerKind::dead;
}

bool blockerShowsLock(const ReconfigureBlockerView& blocker) {
  return blocker.kind() == BlockerKind::tillOpen;
}

QString blockerIdentity(const ReconfigureBlockerView& blocker) {
  // A blocker without a reference ends in the bare dash, so its kind alone tells it apart.
  return QStringLiteral("blocker-") + blocker.kind() + QLatin1Char('-') + blocker.ref().value_or(QString());
}

QList<ReconfigureBlockerView> shownBlockers(const ReconfigureReadinessView& readiness) {
  return readiness.ready() ? QList<ReconfigureBlockerView>() : readiness.blockers();
}

}  // namespace kavro::device
