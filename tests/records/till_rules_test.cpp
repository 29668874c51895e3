// Reading the till area's records: row status, movement titles, the open-bills banner, the label of
// a till elsewhere and the history's own open till.
#include <gtest/gtest.h>

#include "records/till_rules.h"

namespace kavro::till {
namespace {

// A closing time is filled in exactly when the row is not open, so the two always agree. The
// difference is passed on as given, even for an open till, which lets a case check that it is
// ignored.
TillSummaryView summary(const QString& id, bool open, const QString& status, std::optional<qint64> difference) {
  return TillSummaryView(
      {.tillId = id,
       .tellerName = QStringLiteral("Sara"),
       .openedAt = QStringLiteral("2026-12-14T06:00:00Z"),
       .closedAt = open ? std::nullopt : std::optional<QString>(QStringLiteral("2026-12-14T14:00:00Z")),
       .openingFloatMinor = 50000,
       .differenceMinor = difference,
       .status = status,
       .open = open});
}

struct StatusCase {
  // Names the generated test, so it has to be unique in the suite and free of spaces and
  // punctuation.
  const char* name;
  bool open;
  const char* status;
  std::optional<qint64> difference;
  RowStatus expected;
};

class TillRowStatus : public ::testing::TestWithParam<StatusCase> {};

// The cases together fix the order of the checks: open first, then a forced close, then a missing
// difference, and last the sign of the difference. An open till 500 short is therefore still just
// open, and a forced close with 300 over is shown as forced.
TEST_P(TillRowStatus, FirstMatchWins) {
  const StatusCase& c = GetParam();
  EXPECT_EQ(rowStatus(summary(QStringLiteral("t"), c.open, QString::fromLatin1(c.status), c.difference)), c.expected);
}

// The last three cases use -1, 1 and 0, the nearest values around the turning point: a single
// minor unit is already short or over. A missing difference is not the same as 0: it gives the
// neutral closed status and not the balanced one.
INSTANTIATE_TEST_SUITE_P(
    Cases, TillRowStatus,
    ::testing::Values(StatusCase{"OpenEvenWhenShort", true, "open", -500, {"tills.open_now", Tone::accent}},
                      StatusCase{"OpenWinsOverForced", true, "force_closed", std::nullopt,
                                 {"tills.open_now", Tone::accent}},
                      StatusCase{"ForcedWhateverItsDifference", false, "force_closed", 300,
                                 {"tills.force_closed", Tone::danger}},
                      StatusCase{"NoDifference", false, "closed", std::nullopt, {"tills.closed", Tone::neutral}},
                      StatusCase{"Short", false, "closed", -1, {"tills.short", Tone::danger}},
                      StatusCase{"Over", false, "closed", 1, {"tills.over", Tone::warning}},
                      StatusCase{"Balanced", false, "closed", 0, {"tills.balanced", Tone::success}}),
    [](const auto& info) { return std::string(info.param.name); });

// The note is empty unless given, so the title cases depend on kind and amount alone.
CashMovementView movement(const char* kind, qint64 amount, const QString& note = QString()) {
  return CashMovementView({.movementId = QStringLiteral("m"),
                           .kind = QString::fromLatin1(kind),
                           .amountMinor = amount,
                           .note = note,
                           .actorName = QStringLiteral("Sara"),
                           .at = QStringLiteral("2026-12-14T08:00:00Z")});
}

struct TitleCase {
  const char* name;
  const char* kind;
  qint64 amount;
  const char* key;
};

class CashMovementTitle : public ::testing::TestWithParam<TitleCase> {};

// A kind with its own title keeps it whatever the amount, so a pay_in of -5 is still a pay-in.
// Other kinds, the empty one included, go by the sign: below zero is a pay-out, and zero counts as
// a pay-in.
TEST_P(CashMovementTitle, KindThenSign) {
  const TitleCase& c = GetParam();
  EXPECT_EQ(movementTitleKey(movement(c.kind, c.amount)), QLatin1String(c.key));
}

INSTANTIATE_TEST_SUITE_P(Cases, CashMovementTitle,
                         ::testing::Values(TitleCase{"SafeDrop", "safe_drop", -100, "cash.kind.safe_drop"},
                                           TitleCase{"Correction", "correction", 100, "cash.kind.correction"},
                                           TitleCase{"PayInKeepsItsKindWhateverTheSign", "pay_in", -5, "cash.pay_in"},
                                           TitleCase{"PayOut", "pay_out", -5, "cash.pay_out"},
                                           TitleCase{"OtherNegative", "expense_advance", -3000, "cash.pay_out"},
                                           TitleCase{"OtherZero", "float", 0, "cash.pay_in"},
                                           TitleCase{"OtherPositive", "", 10, "cash.pay_in"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stands in for the text lookup. Capitals show which part of a result came through the lookup,
// while notes and names, which do not, keep their own case.
const auto keyUpper = [](const QString& key) { return key.toUpper(); };

TEST(CashLedger, TitleTakesANoteThatIsNotBlankAndTheNetSumsSignedAmounts) {
  EXPECT_EQ(movementTitle(movement("pay_out", -100, QStringLiteral("Milk")), keyUpper),
            QStringLiteral("CASH.PAY_OUT \u00b7 Milk"));
  // A blank and a tab count as no note, so the separating dot is left out as well.
  EXPECT_EQ(movementTitle(movement("pay_in", 100, QStringLiteral(" \t")), keyUpper), QStringLiteral("CASH.PAY_IN"));
  // The sum uses the signs as they stand and pays no attention to the kind: 2500 - 1200 - 300 =
  // 1000, with the unknown kind x counted like the others. An empty ledger gives 0.
  EXPECT_EQ(ledgerNetMinor({movement("pay_in", 2500), movement("pay_out", -1200), movement("x", -300)}), 1000);
  EXPECT_EQ(ledgerNetMinor({}), 0);
}

// auxCount is set one above billCount on purpose for the checks: a text built from the wrong one
// would read 4 where 3 is expected. The hours stay at 12 in each case.
OpenBillsNoticeView notice(qint64 count, qint64 old, std::optional<QString> since, std::optional<QString> fallback) {
  return OpenBillsNoticeView({.billCount = count,
                              .auxCount = count + 1,
                              .sinceFallback = std::move(fallback),
                              .oldBillCount = old,
                              .oldHours = 12,
                              .auxMinor = 9900,
                              .since = std::move(since)});
}

// Returns templates with their placeholders still in them, so the code under test has to do the
// filling in. Any other key comes back as it is.
const auto texts = [](const QString& key) {
  if (key == QLatin1String("till.open_bills_notice")) return QStringLiteral("{count} open since {since}");
  if (key == QLatin1String("till.old_bills")) return QStringLiteral("{count} over {hours} h");
  return key;
};

// The prefix proves that a time was formatted before it went into the text; the raw s1 alone would
// not match.
const auto stamped = [](const QString& stamp) { return QStringLiteral("at ") + stamp; };

// Unicode isolates, which keep a piece of text from reordering its surroundings in mixed-direction
// lines. The expectations put numbers and a code that follows a name in the left-to-right one, and
// times and names in the first-strong one, which takes its direction from the content. The third
// closes either.
const QString kLri = QStringLiteral("\u2066");
const QString kFsi = QStringLiteral("\u2068");
const QString kPdi = QStringLiteral("\u2069");

struct BannerCase {
  const char* name;
  OpenBillsNoticeView notice;
  bool shown;
  bool warns;
  QString text;
};

class OpenBillsBanner : public ::testing::TestWithParam<BannerCase> {};

// The three functions are checked on the same notice but do not depend on each other: a notice
// that is not shown still has its text and can still warn.
TEST_P(OpenBillsBanner, TextToneAndWhetherShown) {
  const BannerCase& c = GetParam();
  EXPECT_EQ(showsOpenBills(c.notice), c.shown);
  EXPECT_EQ(openBillsWarn(c.notice), c.warns);
  EXPECT_EQ(openBillsText(c.notice, texts, stamped), c.text);
}

// The expected texts follow a fixed order of choice for the time: since, then the fallback, then a
// dash, which stands without isolate marks. Old bills add a second sentence after a dot and turn
// the warning on. The last case has 0 open bills and 2 old ones: showing depends on the first
// number, warning on the second.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenBillsBanner,
    ::testing::Values(
        BannerCase{"SinceWins", notice(3, 0, QStringLiteral("s1"), QStringLiteral("f1")), true, false,
                   kLri + "3" + kPdi + " open since " + kFsi + "at s1" + kPdi},
        BannerCase{"FallbackStamp", notice(1, 0, std::nullopt, QStringLiteral("f1")), true, false,
                   kLri + "1" + kPdi + " open since " + kFsi + "at f1" + kPdi},
        BannerCase{"NoStamp", notice(1, 0, std::nullopt, std::nullopt), true, false,
                   kLri + "1" + kPdi + " open since \u2014"},
        BannerCase{"OldBillsWarn", notice(4, 2, QStringLiteral("s1"), std::nullopt), true, true,
                   kLri + "4" + kPdi + " open since " + kFsi + "at s1" + kPdi + " \u00b7 " + kLri + "2" + kPdi +
                       " over " + kLri + "12" + kPdi + " h"},
        BannerCase{"NoOpenBillsHidesEvenWithOldOnes", notice(0, 2, std::nullopt, std::nullopt), false, true,
                   kLri + "0" + kPdi + " open since \u2014 \u00b7 " + kLri + "2" + kPdi + " over " + kLri + "12" +
                       kPdi + " h"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TillElsewhere, DeviceLabelPrefersTheNameWithItsCode) {
  // Takes both parts as optional, so the four checks below can cover each combination of code and
  // name.
  const auto label = [](std::optional<QString> code, std::optional<QString> name) {
    return elsewhereDeviceLabel(TillElsewhereView({.tillId = QStringLiteral("t"),
                                                   .deviceCode = std::move(code),
                                                   .deviceName = std::move(name),
                                                   .openedAt = QStringLiteral("2026-12-14T06:00:00Z")}),
                                keyUpper);
  };
  // Beside a name the code is put in a left-to-right isolate; alone, two checks further down, it
  // takes the name's place and its first-strong isolate. With neither, the looked-up device word
  // is used, isolated in the same way.
  EXPECT_EQ(label(QStringLiteral("T1"), QStringLiteral("Bar")), kFsi + "Bar" + kPdi + " \u00b7 " + kLri + "T1" + kPdi);
  EXPECT_EQ(label(std::nullopt, QStringLiteral("Bar")), kFsi + "Bar" + kPdi);
  EXPECT_EQ(label(QStringLiteral("T1"), std::nullopt), kFsi + "T1" + kPdi);
  EXPECT_EQ(label(std::nullopt, std::nullopt), kFsi + "TILL.Z_DEVICE" + kPdi);
}

// The status text says open whatever the flag is, so a till made with false shows that the flag
// decides and not the text.
TillView ownTill(const QString& id, bool open) {
  return TillView({.tillId = id,
                   .auxText = QStringLiteral("T1"),
                   .auxName = QStringLiteral("stf"),
                   .tellerName = QStringLiteral("Sara"),
                   .openingFloatMinor = 50000,
                   .openedAt = QStringLiteral("2026-12-14T06:00:00Z"),
                   .status = QStringLiteral("open"),
                   .open = open,
                   .tillLabel = QStringLiteral("T-0003"),
                   .auxCode = QStringLiteral("c"),
                   .auxFlag = true});
}

// An own till is added only when there is one, it is open and its id is not in the list yet. The
// first three checks break one of these conditions each.
TEST(TillHistory, TheOwnOpenTillLeadsOnlyWhenTheListLacksIt) {
  const QList<TillSummaryView> rows{summary(QStringLiteral("a"), false, QStringLiteral("closed"), 0)};
  // isSharedWith asks for more than equal contents: the result must still use the same data as the
  // input list, so a list that needs no change is handed back without a copy.
  EXPECT_TRUE(withOwnOpenTill(rows, std::nullopt).isSharedWith(rows));
  EXPECT_TRUE(withOwnOpenTill(rows, ownTill(QStringLiteral("b"), false)).isSharedWith(rows)) << "not open";
  const QList<TillSummaryView> listed{summary(QStringLiteral("b"), true, QStringLiteral("open"), std::nullopt)};
  EXPECT_TRUE(withOwnOpenTill(listed, ownTill(QStringLiteral("b"), true)).isSharedWith(listed));

  // Till b is open and missing from the rows, so it is put in front and the existing row moves to
  // index 1 unchanged.
  const QList<TillSummaryView> out = withOwnOpenTill(rows, ownTill(QStringLiteral("b"), true));
  ASSERT_EQ(out.size(), 2);
  EXPECT_EQ(out[1], rows[0]);
  // The row is built from the till itself: its tillLabel becomes the row's auxLabel, while the
  // closing time and the difference stay absent, since an open till has neither.
  EXPECT_EQ(out[0], TillSummaryView({.tillId = QStringLiteral("b"),
                                     .tellerName = QStringLiteral("Sara"),
                                     .openedAt = QStringLiteral("2026-12-14T06:00:00Z"),
                                     .openingFloatMinor = 50000,
                                     .status = QStringLiteral("open"),
                                     .open = true,
                                     .auxLabel = QStringLiteral("T-0003"),
                                     .auxCode = QStringLiteral("c"),
                                     .auxFlag = true}));
}

}  // namespace
}  // namespace kavro::till
