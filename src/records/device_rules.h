#pragma once
// How the front-end reads the device area's records: printer, paper, address field, LAN status.
// Pure functions over the decoded records, shared by the sign-in, settings and printing code.

#include <QString>
#include <QStringList>

#include <optional>

#include "core_bridge/generated/api/device.h"

namespace kavro::device {

inline constexpr quint16 kDefaultPrinterPort = 9100;
inline constexpr quint32 kPaperDots58 = 384;
inline constexpr quint32 kPaperDots80 = 576;

// The printer that bytes go to, if any.
enum class ActivePrinter { none, network, bluetooth };

bool isBluetoothTransport(const DeviceConfigView& config);
ActivePrinter activePrinter(const DeviceConfigView& config);
bool isStarBrand(const DeviceConfigView& config);
quint32 effectivePaperDots(const DeviceConfigView& config);

// Keys of the printer summary's parts, to be translated and joined with " · "; just
// "settings.printer_none" when no printer is set.
QStringList printerSummaryKeys(const DeviceConfigView& config);

// The printer sheet's address field as it starts: the host alone, or host:port when the port is not
// 9100 (an IPv6 host in brackets then).
QString printerAddressText(const DeviceConfigView& config);

// The address field split into what setDevicePrinter takes.
struct PrinterAddress {
  std::optional<QString> host;  // none when the field holds no host
  quint16 port = kDefaultPrinterPort;
  bool operator==(const PrinterAddress&) const = default;
};
enum class PrinterAddressError { portOutOfRange, unclosedBracket };
struct ParsedPrinterAddress {
  std::optional<PrinterAddress> address;  // none when the text is refused
  std::optional<PrinterAddressError> error;
};
// Trimmed; the port follows the last ":" when it parses as an integer, else 9100. A port outside
// 1-65535 is refused rather than wrapped into another port. "[v6]:port" and "[v6]" take the
// address inside the brackets; a bare text with more than one ":" is an IPv6 host on port 9100.
ParsedPrinterAddress parsePrinterAddress(const QString& text);

// The hub field's text as setDeviceLanHub takes it: trimmed, empty as none.
std::optional<QString> lanHubArgument(const QString& text);

// The branch name to show: trimmed; none when missing or empty (callers show their fallback).
std::optional<QString> shownBranchName(const DeviceConfigView& config);

// The sign-in screen shows the device-setup form instead of the PIN form.
bool showsDeviceSetup(const DeviceConfigView& config);

// Discovery modes' keys in display order (bonjour, mdns, beacon, manual); empty when none.
QStringList lanDiscoveryKeys(const LanStatusView& status);

// The clock skew the sync health card shows: the larger of the LAN's (only while the link is active)
// and the core's, signs ignored.
qint64 effectiveClockSkewMinutes(const LanStatusView& status, bool lanActive, qint64 coreSkewMinutes);
bool showsClockSkewBanner(qint64 skewMinutes);

// Reconfiguration blockers.
bool blockerIsDanger(const ReconfigureBlockerView& blocker);
bool blockerShowsLock(const ReconfigureBlockerView& blocker);
QString blockerIdentity(const ReconfigureBlockerView& blocker);
// Blockers to show: none while ready.
QList<ReconfigureBlockerView> shownBlockers(const ReconfigureReadinessView& readiness);

}  // namespace kavro::device
