// Past sales as the front-end reads them: number text and title, meta line, state and status, the
// search over loaded summaries and their order, newest first.
#include <gtest/gtest.h>

#include <QStringList>

#include "records/history_rules.h"
#include "toolkit/bidi_text.h"

namespace kavro::history {
namespace {

// Returns the key itself, so the expected texts below show which key was asked for and do not
// depend on a language.
const auto keys = [](const QString& key) { return key; };

// "SAR 1234.50", as a screen might pass.
const auto money = [](qint64 minor) {
  // The remainder is padded to two digits with zeros: 123450 gives 1234 and 50, so "SAR 1234.50",
  // and 1605 gives "SAR 16.05" where an unpadded 5 would read "16.5".
  return QStringLiteral("SAR %1.%2").arg(minor / 100).arg(minor % 100, 2, 10, QLatin1Char('0'));
};

// The defaults make an ordinary paid cash sale, so a case names just the fields it is about.
// Designated initializers must follow the declaration order, so moving a field here can stop the
// cases below from compiling.
struct Sale {
  QString id = QStringLiteral("ord-1");
  std::optional<qint32> number{};
  QString displayRef{};
  QString status = QStringLiteral("paid");
  bool queued = false;
  bool priceFlagged = false;
  QString createdAt = QStringLiteral("2026-12-14T08:00:00Z");
  qint64 totalMinor = 1600;
  QString method = QStringLiteral("cash");
  QString orderType = QStringLiteral("dine_in");
  std::optional<QString> typeNote{};
  std::optional<QString> paymentNote{};
  std::optional<QString> timeNote{};
};

// Turns the plain test fields into the record the rules read, wrapping the id and the payment
// method in their own types. A field left out here would keep its default in every case.
OrderSummaryView summary(const Sale& s) {
  return OrderSummaryView({.id = OrderId(s.id),
                           .number = s.number,
                           .totalMinor = s.totalMinor,
                           .paymentMethod = MethodId(s.method),
                           .status = s.status,
                           .createdAt = s.createdAt,
                           .queued = s.queued,
                           .typeNote = s.typeNote,
                           .orderType = s.orderType,
                           .paymentNote = s.paymentNote,
                           .priceFlagged = s.priceFlagged,
                           .timeNote = s.timeNote,
                           .displayRef = s.displayRef});
}

TEST(SaleNumber, DisplayRefThenNumberThenNone) {
  const auto both = summary(Sale{.number = 42, .displayRef = QStringLiteral("0042")});
  const auto numberOnly = summary(Sale{.number = 42});
  const auto neither = summary(Sale{});
  // The display reference wins over the number, and its leading zeros are kept: "0042", not "42".
  EXPECT_EQ(numberText(both), QStringLiteral("0042"));
  EXPECT_EQ(numberText(numberOnly), QStringLiteral("42"));
  // No number is reported as nullopt and not as empty text, so the column and the title can choose
  // their own fallback.
  EXPECT_EQ(numberText(neither), std::nullopt);

  // The "#" and the digits form one left-to-right unit, so the sign stays in front of the number
  // inside Arabic text.
  EXPECT_EQ(numberColumn(keys, both), bidi::ltr(u"#0042"));
  EXPECT_EQ(numberColumn(keys, neither), QStringLiteral("history.order"));
  EXPECT_EQ(saleTitle(keys, numberOnly), QStringLiteral("history.sale ") + bidi::ltr(u"#42"));
  // Without a number the title is the bare word, with no trailing space or lone "#".
  EXPECT_EQ(saleTitle(keys, neither), QStringLiteral("history.sale"));
}

TEST(SaleMeta, JoinsWhatIsPresentInOrder) {
  // All the optional notes are set here, so the expected line fixes the place of each.
  const Sale all{.orderType = QStringLiteral("takeaway"),
                 .typeNote = QStringLiteral("Table 4"),
                 .paymentNote = QStringLiteral("split"),
                 .timeNote = QStringLiteral("+2d")};
  // The order is time, time note, order type, type note, payment method, payment note. The time
  // and its note get direction marks of their own, because "+2d" beside Arabic could otherwise
  // move its sign.
  EXPECT_EQ(metaLine(keys, summary(all), QStringLiteral("14 Dec, 11:00"), QStringLiteral("Cash")),
            bidi::isolate(u"14 Dec, 11:00") + QStringLiteral(" · ") + bidi::ltr(u"+2d") +
                QStringLiteral(" · history.type.takeaway · Table 4 · Cash · split"));
  // Missing notes leave no doubled separator behind. The "delivery" type is shown under the key
  // for online orders.
  EXPECT_EQ(metaLine(keys, summary(Sale{.orderType = QStringLiteral("delivery")}), QStringLiteral("t"),
                     QStringLiteral("Card")),
            bidi::isolate(u"t") + QStringLiteral(" · history.type.online · Card"));
  // A type without a label of its own is shown as received, so a new type from the core still
  // gives readable text.
  EXPECT_EQ(orderTypeLabel(keys, QStringLiteral("drive_thru")), QStringLiteral("drive_thru"));
}

// One sale and everything its status should say, so that label, tone, glyph and the answer on
// voiding are checked together.
struct StatusCase {
  const char* name;
  Sale sale;
  SaleState state;
  const char* label;
  StatusTone tone;
  StatusGlyph glyph;
  const char* voidRefusal;  // "" when the sale may be voided
};

class SaleStatusRule : public ::testing::TestWithParam<StatusCase> {};

TEST_P(SaleStatusRule, StateStatusAndVoid) {
  const StatusCase& c = GetParam();
  const SaleStatus s = saleStatus(summary(c.sale));
  EXPECT_EQ(s.state, c.state);
  // The status holds a translation key and not finished text, so the comparison needs no lookup.
  EXPECT_EQ(s.label, UiText::fromKey(QString::fromLatin1(c.label)));
  EXPECT_EQ(s.tone, c.tone);
  EXPECT_EQ(s.glyph, c.glyph);
  // The rail repeats the tone except for success, where there is none: a plain paid sale carries
  // no coloured mark.
  EXPECT_EQ(s.rail(), c.tone == StatusTone::success ? std::nullopt : std::optional(c.tone));
  const QString refusal = QString::fromLatin1(c.voidRefusal);
  // The table holds plain C strings, so an empty one stands for nullopt here.
  EXPECT_EQ(s.voidRefusal, refusal.isEmpty() ? std::nullopt : std::optional(UiText::fromKey(refusal)));
  // A hint goes with the state and not with the label: a refunded or price-flagged sale is still
  // settled and so has none.
  EXPECT_EQ(s.hint.has_value(), c.state != SaleState::settled);
}

// The cases fix an order of precedence. Voided and failed beat queued, queued beats refunded, and
// a full or part refund beats the price flag. An unknown status such as "completed" reads as paid.
// Changing the order of these checks in the rules would show up in the cases that set two
// conditions at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaleStatusRule,
    ::testing::Values(
        StatusCase{"Paid", Sale{}, SaleState::settled, "history.status_paid", StatusTone::success, StatusGlyph::none,
                   ""},
        StatusCase{"AnyOtherStatusIsPaid", Sale{.status = QStringLiteral("completed")}, SaleState::settled,
                   "history.status_paid", StatusTone::success, StatusGlyph::none, ""},
        StatusCase{"VoidedWinsOverQueued", Sale{.status = QStringLiteral("voided"), .queued = true},
                   SaleState::voided, "history.voided", StatusTone::neutral, StatusGlyph::close,
                   "history.void_cannot_voided"},
        StatusCase{"FailedWinsOverQueued", Sale{.status = QStringLiteral("failed"), .queued = true},
                   SaleState::failed, "history.failed", StatusTone::danger, StatusGlyph::none,
                   "history.void_cannot_failed"},
        StatusCase{"Queued", Sale{.status = QStringLiteral("refunded"), .queued = true}, SaleState::queued,
                   "history.queued", StatusTone::warning, StatusGlyph::half, "history.void_cannot_queued"},
        StatusCase{"Refunded", Sale{.status = QStringLiteral("refunded"), .priceFlagged = true}, SaleState::settled,
                   "history.refunded", StatusTone::danger, StatusGlyph::none, ""},
        StatusCase{"PartRefundedWinsOverPriceFlag",
                   Sale{.status = QStringLiteral("partially_refunded"), .priceFlagged = true}, SaleState::settled,
                   "history.status_part_refunded", StatusTone::warning, StatusGlyph::none, ""},
        StatusCase{"PriceFlagged", Sale{.priceFlagged = true}, SaleState::settled, "history.price_flagged",
                   StatusTone::warning, StatusGlyph::percent, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct SearchCase {
  const char* name;
  const char* query;
  bool matches;
};

class SaleSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SaleSearch, Matches) {
  // Number and display reference share no digits, so a case shows which of the two was matched:
  // "04" is found in 1042 alone, "a-7" in the reference alone.
  const OrderSummaryView sale = summary(Sale{.number = 1042,
                                             .displayRef = QStringLiteral("A-77"),
                                             .totalMinor = 123450,
                                             .method = QStringLiteral("Card"),
                                             .typeNote = QStringLiteral("Table 4"),
                                             .paymentNote = QStringLiteral("Mada"),
                                             .timeNote = QStringLiteral("Yesterday")});
  EXPECT_EQ(matches(sale, QString::fromUtf8(GetParam().query), money), GetParam().matches);
}

// The query is trimmed and compared without regard to case, and a blank one matches. Notes and
// numbers match on a part, the money text just from its start: "sar 1234" finds "SAR 1234.50",
// "234.50" does not. A lone "#" leaves nothing to look for in the number and must not count as a
// blank query.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaleSearch,
    ::testing::Values(SearchCase{"NothingTypedMatches", "  ", true},
                      SearchCase{"PartOfTheNumber", "04", true},
                      SearchCase{"HashAndNumber", " #1042 ", true},
                      SearchCase{"DisplayRefAnyCase", "#a-7", true},
                      SearchCase{"HashAloneMatchesNoNumber", "#", false},
                      SearchCase{"PaymentNote", "MADA", true},
                      SearchCase{"TypeNote", "table", true},
                      SearchCase{"TimeNote", "yester", true},
                      SearchCase{"PaymentMethod", "card", true},
                      SearchCase{"TotalsMoneyTextPrefix", "sar 1234", true},
                      SearchCase{"TotalInsideTheMoneyTextIsNoPrefix", "234.50", false},
                      // The "#" is dropped only for the number test.
                      SearchCase{"HashBeforeANoteDoesNotMatch", "#mada", false},
                      SearchCase{"Unrelated", "latte", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaleSearch, ASaleWithoutNumberOrRefIsSearchedByItsOtherFields) {
  const auto bare = summary(Sale{.method = QStringLiteral("cash")});
  // The sale's id "ord-1" and its money text "SAR 16.00" both contain a 1, yet neither may match:
  // the id is not searched, and the money text matches from its start.
  EXPECT_FALSE(matches(bare, QStringLiteral("1"), money));
  EXPECT_TRUE(matches(bare, QStringLiteral("cas"), money));
}

struct SortCase {
  const char* name;
  QStringList stamps;    // the list received, as (id, createdAt) by position: id is the index
  QList<int> expected;   // the ids in the sorted order
};

class NewestFirst : public ::testing::TestWithParam<SortCase> {};

// Ids are the original positions, so the sorted ids read as a permutation: {1, 0, 2} says that the
// second sale received now comes first.
TEST_P(NewestFirst, Order) {
  QList<OrderSummaryView> sales;
  for (int i = 0; i < GetParam().stamps.size(); ++i)
    sales << summary(Sale{.id = QString::number(i), .createdAt = GetParam().stamps[i]});
  QList<int> ids;
  for (const OrderSummaryView& s : newestFirst(sales)) ids << s.id().wire().toInt();
  EXPECT_EQ(ids, GetParam().expected);
}

// Stamps are compared as instants: 10:00+03:00 is 07:00Z and so older than 08:00Z. The two stamps
// a microsecond apart fall in the same millisecond, so a comparison in milliseconds would call
// them equal and keep the order received. In the mixed list the readable stamps hold places 0, 2
// and 4; sorted they are 4, 2, 0, while 1 and 3 stay put.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewestFirst,
    ::testing::Values(
        SortCase{"NewestFirst", {"2026-12-14T08:00:00Z", "2026-12-14T10:00:00Z", "2026-12-13T23:00:00Z"}, {1, 0, 2}},
        SortCase{"EqualTimesKeepTheirOrder",
                 {"2026-12-14T08:00:00Z", "2026-12-14T09:00:00Z", "2026-12-14T08:00:00Z"},
                 {1, 0, 2}},
        SortCase{"OffsetsCompareAsInstants", {"2026-12-14T10:00:00+03:00", "2026-12-14T08:00:00Z"}, {1, 0}},
        SortCase{"MicrosecondsApart", {"2026-12-14T08:00:00.000001Z", "2026-12-14T08:00:00.000002Z"}, {1, 0}},
        // Unreadable times stay where they were; the readable ones fill the other places, newest first.
        SortCase{"UnreadableTimesKeepTheirPlaces",
                 {"2026-12-13T08:00:00Z", "", "2026-12-14T08:00:00Z", "not a time", "2026-12-15T08:00:00Z"},
                 {4, 1, 2, 3, 0}},
        SortCase{"AllUnreadable", {"x", "", "y"}, {0, 1, 2}},
        SortCase{"Empty", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro::history
