// The printing area's rules: the command set from the brand setting, a line chit's route, and how a
// chit preview draws its lines.
#include <gtest/gtest.h>

#include "records/printing_rules.h"

namespace kavro::printing {
namespace {

struct BrandCase {
  const char* name;
  // Null stands for a setting that was never given, kept apart from an empty text although both
  // lead to the same brand.
  std::optional<QString> text;
  PrinterBrand brand;
};

class Brand : public ::testing::TestWithParam<BrandCase> {};

TEST_P(Brand, OnlyExactlyStarIsStar) {
  EXPECT_EQ(printerBrandOf(GetParam().text), GetParam().brand);
}

// The match is exact, with no trimming and no folding of case, so " star" and "Star" both miss.
// Whatever misses, including empty and null, gets the epson command set, so a bad setting still
// leaves a usable choice.
INSTANTIATE_TEST_SUITE_P(
    Settings, Brand,
    ::testing::Values(BrandCase{"Star", QStringLiteral("star"), PrinterBrand::star},
                      BrandCase{"CapitalLetter", QStringLiteral("Star"), PrinterBrand::epson},
                      BrandCase{"LeadingSpace", QStringLiteral(" star"), PrinterBrand::epson},
                      BrandCase{"Empty", QString(), PrinterBrand::epson},
                      BrandCase{"None", std::nullopt, PrinterBrand::epson},
                      BrandCase{"Epson", QStringLiteral("epson"), PrinterBrand::epson}),
    [](const auto& info) { return std::string(info.param.name); });

struct RouteCase {
  const char* name;
  std::optional<QString> host;
  std::optional<quint16> port;
  ChitRoute route;
};

class Route : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Route, FollowsTheTargetsHostAndPort) {
  // The id is the same in each case, so the route can differ only because of the host and port.
  const ChitPrinterTarget target(
      {.auxId = QStringLiteral("st-bar"), .host = GetParam().host, .port = GetParam().port});
  EXPECT_EQ(chitRoute(target), GetParam().route);
}

// The presence of a host is decided first, then the port. An empty host still counts as present
// and leads to the target's own printer. A host without a port is reported as missing one instead
// of getting a default, and a port without a host is ignored in favour of the active transport.
INSTANTIATE_TEST_SUITE_P(
    Targets, Route,
    ::testing::Values(RouteCase{"HostAndPort", QStringLiteral("10.0.0.9"), 9101, ChitRoute::ownPrinter},
                      RouteCase{"HostWithoutPort", QStringLiteral("10.0.0.9"), std::nullopt,
                                ChitRoute::missingPort},
                      RouteCase{"EmptyHostIsStillAHost", QString(), 9100, ChitRoute::ownPrinter},
                      RouteCase{"PortWithoutHost", std::nullopt, 9100, ChitRoute::activeTransport},
                      RouteCase{"Neither", std::nullopt, std::nullopt, ChitRoute::activeTransport}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChitLine, FlagsChooseAlignmentWeightAndStyle) {
  // With no flags set a line has weight 400; with the three set it has weight 800 and both
  // switches on.
  EXPECT_EQ(chitLineLook(ChitLineView(QStringLiteral("2x Latte"), false, false, false)),
            (ChitLineLook{false, 400, false}));
  EXPECT_EQ(chitLineLook(ChitLineView(QStringLiteral("KITCHEN"), true, true, true)),
            (ChitLineLook{true, 800, true}));
}

}  // namespace
}  // namespace kavro::printing
