// Reading the cart's and the ticket's records: titles, detail texts, order details and rounds.
#include <gtest/gtest.h>

#include "records/cart_rules.h"

namespace kavro::cart {
namespace {

// The text is kept as UTF-8 bytes and decoded in the test, so the row with Arabic-Indic digits
// arrives as real characters.
struct ClockCase {
  const char* name;
  const char* text;
  bool clock;
};

class ClockTime : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockTime, OnlyDigitsColonTwoDigits) {
  EXPECT_EQ(looksLikeClockTime(QString::fromUtf8(GetParam().text)), GetParam().clock) << GetParam().text;
}

// The rows fix the shape from both sides: one or two digits before the colon and exactly two after
// it. So 9:05 passes, while 123:30 and 12:3 do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClockTime,
    ::testing::Values(ClockCase{"TwoDigitHour", "12:30", true}, ClockCase{"OneDigitHour", "9:05", true},
                      ClockCase{"ThreeMinuteDigits", "12:305", false}, ClockCase{"ThreeHourDigits", "123:30", false},
                      ClockCase{"OneMinuteDigit", "12:3", false}, ClockCase{"NoHour", ":30", false},
                      ClockCase{"Word", "Table by the window", false}, ClockCase{"Empty", "", false},
                      // Arabic-Indic digits are not what the core writes for a start time.
                      ClockCase{"ArabicIndicDigits", "١٢:٣٠", false}, ClockCase{"Dot", "12.30", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Fills the other fields with fixed values, so a test that empties the record can tell which ones
// were dropped and which were kept.
CartMeta meta(const char* name, std::optional<qint32> covers = std::nullopt) {
  return CartMeta({.name = QString::fromUtf8(name),
                   .draftId = QStringLiteral("dr-1"),
                   .bookingId = QStringLiteral("bk-1"),
                   .tableLabel = QStringLiteral("T4"),
                   .guestName = QStringLiteral("Guest"),
                   .startedAt = QStringLiteral("2026-01-01T10:00:00Z"),
                   .covers = covers,
                   .customerId = QStringLiteral("cu-1")});
}

// The name is trimmed before it is judged: " 12:30 " becomes 12:30 and gives no title, although
// the raw text with its spaces is no clock time. 12:305 does not have the clock shape, so it stays
// a title.
TEST(CartTitle, TrimmedNameUnlessEmptyOrAClockTime) {
  EXPECT_EQ(cartTitle(meta("  Omar  ")), QStringLiteral("Omar"));
  EXPECT_EQ(cartTitle(meta(" 12:30 ")), std::nullopt);
  EXPECT_EQ(cartTitle(meta("12:305")), QStringLiteral("12:305"));
  EXPECT_EQ(cartTitle(meta("   ")), std::nullopt);
}

// Zero and negative counts read the same as no count, so callers have one empty case to handle.
TEST(CartMetaRules, CoversBelowOneAreNone) {
  EXPECT_EQ(metaCovers(meta("", 0)), std::nullopt);
  EXPECT_EQ(metaCovers(meta("", -2)), std::nullopt);
  EXPECT_EQ(metaCovers(meta("", 3)), 3);
}

TEST(CartMetaRules, EmptiedKeepsTableBookingGuestAndCovers) {
  // Name, draft, start time and customer are all set here, so each of them has something to lose.
  const CartMeta emptied = emptiedMeta(meta("Omar", 4));
  EXPECT_TRUE(isBlankMeta(emptied));
  // Comparing whole records also catches a field that should have gone but was kept, which checks
  // on single fields could miss.
  EXPECT_EQ(emptied, CartMeta({.bookingId = QStringLiteral("bk-1"),
                               .tableLabel = QStringLiteral("T4"),
                               .guestName = QStringLiteral("Guest"),
                               .covers = 4}));
  // An empty name is not enough to make a record blank: this one still has its draft, start time
  // and customer. The table, booking, guest and covers do not count, since the emptied record
  // above has them and is blank.
  EXPECT_FALSE(isBlankMeta(meta("")));
  EXPECT_FALSE(isBlankMeta(emptied.withName(QStringLiteral("x"))));
}

CartAddonView addon(const char* name, qint64 qty) {
  return CartAddonView(QStringLiteral("ad"), QString::fromUtf8(name), qty, 0);
}
CartOptionalView optional(const char* label) {
  return CartOptionalView(QStringLiteral("op"), QString::fromUtf8(label), 0);
}
// The item id and quantity come last with defaults because the detail text tests do not need them;
// the quantity test passes both.
CartLineView line(const char* kind, std::optional<QString> size, QList<CartAddonView> addons,
                  QList<CartOptionalView> optionals, const char* itemId = "it-1", qint64 qty = 1) {
  return CartLineView({.lineKey = QStringLiteral("k"),
                       .itemId = QString::fromUtf8(itemId),
                       .name = QStringLiteral("Latte"),
                       .sizeLabel = std::move(size),
                       .addons = std::move(addons),
                       .optionals = std::move(optionals),
                       .qty = qty,
                       .lineTotalMinor = 1400,
                       .kind = QString::fromUtf8(kind)});
}

// Parts are joined with " · ", and an add-on shows its count from two upwards: Vanilla with 2
// becomes "Vanilla ×2", while Oat milk with 1 stays bare.
TEST(LineDetail, SizeAddonsThenOptionals) {
  EXPECT_EQ(lineDetailText(line("item", QStringLiteral("Large"), {addon("Oat milk", 1), addon("Vanilla", 2)},
                                {optional("Extra hot")})),
            QStringLiteral("Large · Oat milk · Vanilla ×2 · Extra hot"));
  // A combo line never shows its size.
  EXPECT_EQ(lineDetailText(line("combo", QStringLiteral("Large"), {}, {optional("Warmed")})), QStringLiteral("Warmed"));
  EXPECT_EQ(lineDetailText(line("item", std::nullopt, {}, {})), QString());
  // The size is present here but empty, unlike the missing one above. It must be skipped as well,
  // or the text would start with a separator.
  EXPECT_EQ(lineDetailText(line("item", QString(), {addon("Shot", 1)}, {})), QStringLiteral("Shot"));
}

TEST(ComboParts, FirstAndSecondRow) {
  // The part and its add-on both have a quantity of 2, which shows the two places it is written:
  // in front of the part's name and behind the add-on's.
  const CartPartView two({.auxText1 = "",
                          .auxText2 = "",
                          .itemId = "it-2",
                          .itemName = "Americano",
                          .sizeLabel = QStringLiteral("Small"),
                          .qty = 2,
                          .addons = {addon("Oat milk", 2)},
                          .optionals = {optional("Extra hot")}});
  EXPECT_EQ(partText(two), QStringLiteral("2× Americano · Small"));
  // Each extra has its own plus sign and two spaces stand between them, unlike the dots of a cart
  // line's detail.
  EXPECT_EQ(partExtrasText(two), QStringLiteral("+ Oat milk ×2  + Extra hot"));
  // The opposite case: a quantity of 1 gets no prefix, an empty size adds no separator, and the
  // add-ons and optionals left out give an empty second row.
  const CartPartView one({.auxText1 = "",
                          .auxText2 = "",
                          .itemId = "it-3",
                          .itemName = "Croissant",
                          .sizeLabel = QString(),
                          .qty = 1});
  EXPECT_EQ(partText(one), QStringLiteral("Croissant"));
  EXPECT_EQ(partExtrasText(one), QString());
}

TEST(ItemQuantity, SumsTheLinesOfOneItem) {
  const QList<CartLineView> lines{line("item", std::nullopt, {}, {}, "a", 2), line("item", std::nullopt, {}, {}, "b", 5),
                                  line("item", std::nullopt, {}, {}, "a", 3)};
  // The lines of item a are not next to each other, so the sum has to go through the whole list: 2
  // + 3 = 5. An item that is on no line gives 0.
  EXPECT_EQ(itemQuantity(lines, QStringLiteral("a")), 5);
  EXPECT_EQ(itemQuantity(lines, QStringLiteral("c")), 0);
}

// The id is built from the round number, so two lines of the same round share one; do not use it
// to tell lines apart.
TicketLineView ticketLine(qint32 round, const char* firedAt = "", std::optional<QString> variant = std::nullopt,
                          QStringList modifiers = {}) {
  return TicketLineView({.id = QStringLiteral("l%1").arg(round),
                         .name = QStringLiteral("Latte"),
                         .qty = 1,
                         .variant = std::move(variant),
                         .modifiers = std::move(modifiers),
                         .totalMinor = 1400,
                         .round = round,
                         .firedAt = QString::fromUtf8(firedAt)});
}

TEST(Rounds, ARoundIsARunOfTheSameNumber) {
  // The numbers run 1, 1, 2, 1. A new round starts wherever the number differs from the line
  // before, which gives three rounds. Grouping by number would give two and move the last line up
  // into the first.
  const QList<TicketRound> rounds =
      groupRounds({ticketLine(1, "10:00"), ticketLine(1, "10:01"), ticketLine(2, "10:30"), ticketLine(1, "")});
  ASSERT_EQ(rounds.size(), 3);
  EXPECT_EQ(rounds[0].number, 1);
  EXPECT_EQ(rounds[0].lines.size(), 2);
  // A round takes the time of its first line: 10:00, not the 10:01 of the second.
  EXPECT_EQ(rounds[0].firedAt, QStringLiteral("10:00"));
  EXPECT_EQ(rounds[1].number, 2);
  EXPECT_EQ(rounds[2].number, 1);
  // QString compares null and empty as equal, so this holds whichever of the two the round
  // carries.
  EXPECT_EQ(rounds[2].firedAt, QString());
  EXPECT_TRUE(groupRounds({}).isEmpty());
}

TEST(TicketLineDetail, VariantThenModifiers) {
  EXPECT_EQ(ticketLineDetailText(ticketLine(1, "", QStringLiteral("Large"), {"Oat milk", "Extra hot"})),
            QStringLiteral("Large · Oat milk · Extra hot"));
  // An empty variant is skipped just like a missing one, so no separator comes before the
  // modifiers.
  EXPECT_EQ(ticketLineDetailText(ticketLine(1, "", QString(), {"Oat milk"})), QStringLiteral("Oat milk"));
  EXPECT_EQ(ticketLineDetailText(ticketLine(1)), QString());
}

// A round's chits carry the order's kitchen note before each line's own; a blank note changes nothing.
TEST(OrderKitchenNote, GoesOnEveryLineOfTheRoundBeforeItsOwn) {
  const auto line = [](const char* key, std::optional<QString> note) {
    return CartLineView({.lineKey = QString::fromLatin1(key), .kitchenNote = std::move(note)});
  };
  // The three states a line's own note can be in: missing, text with spaces around it, and spaces
  // alone.
  const QList<CartLineView> round{line("a", std::nullopt), line("b", QStringLiteral(" no ice ")), line("c", QStringLiteral("  "))};
  const auto notes = [](const QList<CartLineView>& lines) {
    QStringList out;
    // A missing note is written as "-", so it cannot be confused with a note that is present but
    // empty.
    for (const CartLineView& l : lines) out << l.kitchenNote().value_or(QStringLiteral("-"));
    return out;
  };
  // Both notes are trimmed before they are joined. Line c has only spaces of its own, so it gets
  // the order's note with no trailing separator.
  EXPECT_EQ(notes(withOrderKitchenNote(round, QStringLiteral(" Nut allergy "))),
            QStringList({"Nut allergy", "Nut allergy · no ice", "Nut allergy"}));
  // Here the round must come back exactly as it went in. Even the spaces in " no ice " stay, so
  // notes are not tidied when there is nothing to add.
  for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>(QStringLiteral(" "))})
    EXPECT_EQ(withOrderKitchenNote(round, none), round);
}

// The order itself is fixed in the test at two teas and one bun; a row varies how many of each are
// already printed.
struct OnPaperCase {
  const char* name;
  qint64 teaPrinted, bunPrinted;
  QStringList sent;
};

class StillToSend : public ::testing::TestWithParam<OnPaperCase> {};

TEST_P(StillToSend, LeavesOutWhatTheKitchenHasOnPaper) {
  const auto line = [](const char* key, qint64 qty, qint64 printed) {
    return CartLineView({.lineKey = QString::fromLatin1(key), .qty = qty, .printedQty = printed});
  };
  QStringList sent;
  // Each line is written as its key, an x and the quantity left, so one comparison covers which
  // lines remain, their order and their amounts.
  for (const CartLineView& l : linesStillToSend({line("tea", 2, GetParam().teaPrinted), line("bun", 1, GetParam().bunPrinted)}))
    sent << l.lineKey() + QLatin1Char('x') + QString::number(l.qty());
  EXPECT_EQ(sent, GetParam().sent);
}

// What remains is the quantity less what was printed, and a line goes when that is zero or below.
// With two teas, one printed leaves teax1, while three printed gives -1 and the tea is left out
// instead of being sent as a negative amount.
INSTANTIATE_TEST_SUITE_P(
    Rounds, StillToSend,
    ::testing::Values(OnPaperCase{"NothingPrinted", 0, 0, {"teax2", "bunx1"}},
                      OnPaperCase{"OneLinePrintedWhole", 2, 0, {"bunx1"}},
                      OnPaperCase{"ALineGrownSinceItsChit", 1, 0, {"teax1", "bunx1"}},
                      OnPaperCase{"ALineShrunkSinceItsChit", 3, 0, {"bunx1"}},
                      OnPaperCase{"EveryLinePrinted", 2, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro::cart
