// Reading the device area's records: printer summary and transport, paper, the address field both
// ways, the LAN status lines and the clock skew.
#include <gtest/gtest.h>

#include "records/device_rules.h"

namespace kavro::device {
namespace {

using OptText = std::optional<QString>;
// A field that was never set. The cases keep it apart from text(""), which is set but empty,
// because the two give different results for a Bluetooth address.
const OptText none;
OptText text(const char* t) {
  return QString::fromUtf8(t);
}

// The constructor lets a case list its leading fields in braces and leave out the rest, which then
// stay unset. The order matters, as the first four fields have the same type.
struct Printer {
  Printer(OptText host = {}, OptText brand = {}, OptText transport = {}, OptText btAddress = {},
          std::optional<quint16> port = {}, std::optional<quint32> dots = {})
      : host(std::move(host)),
        brand(std::move(brand)),
        transport(std::move(transport)),
        btAddress(std::move(btAddress)),
        port(port),
        dots(dots) {}
  OptText host, brand, transport, btAddress;
  std::optional<quint16> port;
  std::optional<quint32> dots;
};

// Fills a record from the printer fields and holds the rest fixed. The branch id and the
// reconfiguring flag are parameters because the setup form depends on them.
DeviceConfigView config(const Printer& p, OptText branchId = text("b1"), bool reconfiguring = false) {
  return DeviceConfigView({.branchId = branchId,
                           .branchName = text("Main"),
                           .auxText = none,
                           .printerHost = p.host,
                           .printerPort = p.port,
                           .printerBrand = p.brand,
                           .printerTransport = p.transport,
                           .printerBtAddress = p.btAddress,
                           .printerBtName = none,
                           .paperDots = p.dots,
                           .reconfiguring = reconfiguring,
                           .lanHub = none,
                           .scannerCamera = none,
                           .receiptStub = true});
}

struct SummaryCase {
  const char* name;
  Printer printer;
  // Kept apart from the summary because the two can disagree: a printer may be described in the
  // settings and still not be usable.
  ActivePrinter active;
  QStringList summary;
  quint32 dots;
};

class PrinterSummary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(PrinterSummary, ReadsTheRecord) {
  const auto& c = GetParam();
  const auto cfg = config(c.printer);
  EXPECT_EQ(activePrinter(cfg), c.active);
  EXPECT_EQ(printerSummaryKeys(cfg), c.summary);
  EXPECT_EQ(effectivePaperDots(cfg), c.dots);
}

const QStringList kNone{QStringLiteral("settings.printer_none")};
QStringList summary(const char* brand, const char* transport, const char* paper) {
  return {QString::fromUtf8(brand), QString::fromUtf8(transport), QString::fromUtf8(paper)};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterSummary,
    ::testing::Values(
        SummaryCase{"NothingSet", {}, ActivePrinter::none, kNone, 576},
        SummaryCase{"SpacesOnlyHost", {text("  ")}, ActivePrinter::none, kNone, 576},
        SummaryCase{"NetworkDefaults",
                    {text(" 10.0.0.5 ")},
                    ActivePrinter::network,
                    summary("settings.printer_epson", "settings.printer_lan", "settings.printer_paper_80"),
                    576},
        SummaryCase{"StarOn58",
                    {text("p.local"), text("star"), text("lan"), none, std::nullopt, 384},
                    ActivePrinter::network,
                    summary("settings.printer_star", "settings.printer_lan", "settings.printer_paper_58"),
                    384},
        SummaryCase{"UnknownBrandIsEpsonOddWidthIs80",
                    {text("p"), text("STAR"), none, none, std::nullopt, 512},
                    ActivePrinter::network,
                    summary("settings.printer_epson", "settings.printer_lan", "settings.printer_paper_80"),
                    512},
        SummaryCase{"BluetoothWithoutAddress",
                    {text("10.0.0.5"), none, text("bluetooth")},
                    ActivePrinter::none,
                    kNone,
                    384},
        SummaryCase{
            "BluetoothEmptyAddressCountsAsSetButDoesNotPrint",
            {none, none, text("bluetooth"), text("")},
            ActivePrinter::none,
            summary("settings.printer_epson", "settings.printer_bluetooth", "settings.printer_paper_58"),
            384},
        SummaryCase{
            "BluetoothSet",
            {none, none, text("bluetooth"), text("00:11:22:33:44:55")},
            ActivePrinter::bluetooth,
            summary("settings.printer_epson", "settings.printer_bluetooth", "settings.printer_paper_58"),
            384}),
    [](const auto& info) { return std::string(info.param.name); });

// A port of 9100 and an unset port look the same, so the text doesn't reveal whether the default
// was stored.
TEST(PrinterAddressText, ShowsThePortOnlyWhenItIsNotTheDefault) {
  EXPECT_EQ(printerAddressText(config({text("p.local"), none, none, none, 9100})), QStringLiteral("p.local"));
  EXPECT_EQ(printerAddressText(config({text("p.local")})), QStringLiteral("p.local"));
  EXPECT_EQ(printerAddressText(config({text("p.local"), none, none, none, 9101})),
            QStringLiteral("p.local:9101"));
  // An IPv6 host has colons of its own. Without the brackets, the port couldn't be told from the
  // last group of the address.
  EXPECT_EQ(printerAddressText(config({text("fd00::5"), none, none, none, 9101})),
            QStringLiteral("[fd00::5]:9101"));
  // Without a usable host the field stays empty, even though a port is stored.
  EXPECT_EQ(printerAddressText(config({text("  "), none, none, none, 9101})), QString());
}

struct AddressCase {
  const char* name;
  const char* field;
  // Each case expects either an address or an error, with the other at nullopt.
  std::optional<PrinterAddress> address;
  std::optional<PrinterAddressError> error;
};

class PrinterAddressParsing : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PrinterAddressParsing, SplitsOrRefuses) {
  const auto& c = GetParam();
  const auto parsed = parsePrinterAddress(QString::fromUtf8(c.field));
  EXPECT_EQ(parsed.address, c.address);
  EXPECT_EQ(parsed.error, c.error);
}

// A null host gives an address without a host that still carries its port, as a lone :9101 does.
PrinterAddress at(const char* host, quint16 port) {
  return {host ? std::optional<QString>(QString::fromUtf8(host)) : std::nullopt, port};
}
constexpr auto kOutOfRange = PrinterAddressError::portOutOfRange;

// A port that isn't a number falls back to 9100, while a number outside 1 to 65535 is an error:
// abc is accepted, 0, 65536 and -1 are not. The bare fd00::5 must stay whole, since splitting at
// its last colon would turn the 5 into a port. An IPv6 address needs brackets to carry a port, and
// a bracket that isn't closed is refused instead of being guessed at.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterAddressParsing,
    ::testing::Values(AddressCase{"HostAlone", " 10.0.0.5 ", at("10.0.0.5", 9100), std::nullopt},
                      AddressCase{"HostAndPort", "10.0.0.5:9101", at("10.0.0.5", 9101), std::nullopt},
                      AddressCase{"LettersForPort", "10.0.0.5:abc", at("10.0.0.5", 9100), std::nullopt},
                      AddressCase{"PortWithoutHost", ":9101", at(nullptr, 9101), std::nullopt},
                      AddressCase{"Empty", "   ", at(nullptr, 9100), std::nullopt},
                      AddressCase{"Port1", "h:1", at("h", 1), std::nullopt},
                      AddressCase{"Port9100", "h:9100", at("h", 9100), std::nullopt},
                      AddressCase{"Port65535", "h:65535", at("h", 65535), std::nullopt},
                      AddressCase{"Port0", "h:0", std::nullopt, kOutOfRange},
                      AddressCase{"Port65536", "h:65536", std::nullopt, kOutOfRange},
                      AddressCase{"Port70000", "h:70000", std::nullopt, kOutOfRange},
                      AddressCase{"NegativePort", "h:-1", std::nullopt, kOutOfRange},
                      AddressCase{"BracketedV6WithPort", "[fd00::5]:9101", at("fd00::5", 9101), std::nullopt},
                      AddressCase{"BracketedV6Alone", "[fd00::5]", at("fd00::5", 9100), std::nullopt},
                      AddressCase{"BracketedV6PortOutOfRange", "[::1]:65536", std::nullopt, kOutOfRange},
                      AddressCase{"BareV6", "fd00::5", at("fd00::5", 9100), std::nullopt},
                      AddressCase{"UnclosedBracket", "[fd00::5:9101", std::nullopt,
                                  PrinterAddressError::unclosedBracket}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceRules, HubBranchNameAndSetupForm) {
  // Blanks alone count as no hub. Otherwise the text is trimmed and passed on as typed.
  EXPECT_EQ(lanHubArgument(QStringLiteral("  ")), std::nullopt);
  EXPECT_EQ(lanHubArgument(QStringLiteral(" hub:1 ")), QStringLiteral("hub:1"));

  // config() always names the branch Main, so a blank name needs a record of its own.
  const DeviceConfigView blankName({.branchId = text("b"),
                                    .branchName = text("  "),
                                    .auxText = none,
                                    .printerHost = none,
                                    .printerBrand = none,
                                    .printerTransport = none,
                                    .printerBtAddress = none,
                                    .printerBtName = none,
                                    .lanHub = none,
                                    .scannerCamera = none});
  EXPECT_EQ(shownBranchName(blankName), std::nullopt);
  EXPECT_EQ(shownBranchName(config({})), QStringLiteral("Main"));

  // An empty branch id counts as no branch. With a branch in place, the form shows only while the
  // device is being reconfigured.
  EXPECT_TRUE(showsDeviceSetup(config({}, text(""))));
  EXPECT_TRUE(showsDeviceSetup(config({}, none)));
  EXPECT_TRUE(showsDeviceSetup(config({}, text("b1"), true)));
  EXPECT_FALSE(showsDeviceSetup(config({}, text("b1"), false)));
}

// The record always says that it is active. Whether the LAN counts as running is passed to the
// skew rule as a separate argument.
LanStatusView lan(bool beacon, bool mdns, bool bonjour, quint32 manual, qint64 skew = 0) {
  return LanStatusView({.active = true,
                        .manualPeers = manual,
                        .port = 7700,
                        .beacon = beacon,
                        .mdns = mdns,
                        .bonjour = bonjour,
                        .clockSkewMinutes = skew});
}

// The order is fixed and doesn't follow the fields of the record. Manual peers add a single entry
// whatever their number, here 2 and then 1.
TEST(LanStatusRules, DiscoveryModesInDisplayOrder) {
  EXPECT_TRUE(lanDiscoveryKeys(lan(false, false, false, 0)).isEmpty());
  EXPECT_EQ(
      lanDiscoveryKeys(lan(true, true, true, 2)),
      (QStringList{QStringLiteral("settings.lan_disc_bonjour"), QStringLiteral("settings.lan_disc_mdns"),
                   QStringLiteral("settings.lan_disc_beacon"), QStringLiteral("settings.lan_disc_manual")}));
  EXPECT_EQ(
      lanDiscoveryKeys(lan(true, false, false, 1)),
      (QStringList{QStringLiteral("settings.lan_disc_beacon"), QStringLiteral("settings.lan_disc_manual")}));
}

TEST(LanStatusRules, ClockSkewTakesTheLargerMagnitudeWhileLanRuns) {
  // The sign is dropped before comparing: 7 minutes slow outweigh 2 minutes fast.
  EXPECT_EQ(effectiveClockSkewMinutes(lan(false, false, false, 0, -7), true, 2), 7);
  // With the LAN not running, the larger value of 7 is ignored and the other source decides.
  EXPECT_EQ(effectiveClockSkewMinutes(lan(false, false, false, 0, -7), false, 2), 2);
  EXPECT_EQ(effectiveClockSkewMinutes(lan(false, false, false, 0, 1), true, -3), 3);
  // The lowest qint64 has no positive counterpart, so negating it would overflow. The result is
  // held at the highest value instead.
  EXPECT_EQ(
      effectiveClockSkewMinutes(lan(false, false, false, 0, std::numeric_limits<qint64>::min()), true, 0),
      std::numeric_limits<qint64>::max());
  // The banner starts at 5 minutes exactly.
  EXPECT_FALSE(showsClockSkewBanner(4));
  EXPECT_TRUE(showsClockSkewBanner(5));
}

// Two kinds of blocker with opposite looks: dead has the danger tone and no lock, till_open has
// the lock and no danger tone.
TEST(ReconfigureRules, BlockersShowOnlyWhileNotReadyWithToneIconAndIdentity) {
  const ReconfigureBlockerView dead(
      {.kind = QStringLiteral("dead"), .message = QStringLiteral("3 refused"), .auxText = none});
  const ReconfigureBlockerView till({.kind = QStringLiteral("till_open"),
                                     .message = QStringLiteral("till"),
                                     .ref = text("t9"),
                                     .auxText = none});
  // Once the device is ready nothing is shown, even if the record still lists blockers.
  EXPECT_TRUE(shownBlockers(ReconfigureReadinessView(true, {dead, till}, 0)).isEmpty());
  EXPECT_EQ(shownBlockers(ReconfigureReadinessView(false, {dead, till}, 0)).size(), 2);
  EXPECT_TRUE(blockerIsDanger(dead));
  EXPECT_FALSE(blockerIsDanger(till));
  EXPECT_TRUE(blockerShowsLock(till));
  EXPECT_FALSE(blockerShowsLock(dead));
  // Without a reference the identity still ends in its dash. With one, as in the next check, t9
  // follows it, so blockers of the same kind can be told apart by their references.
  EXPECT_EQ(blockerIdentity(dead), QStringLiteral("blocker-dead-"));
  EXPECT_EQ(blockerIdentity(till), QStringLiteral("blocker-till_open-t9"));
}

}  // namespace
}  // namespace kavro::device
