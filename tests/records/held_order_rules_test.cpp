// Reading held orders and staff drinks: titles, the discard question's name, the strip's numbering, the
// details sent for a cart and a line, and the one text a staff-drink failure shows.
#include <gtest/gtest.h>

#include "core_bridge/generated/api/error.h"
#include "records/held_order_rules.h"
#include "test_support/fake_kavro_bridge.h"
#include "toolkit/bidi_text.h"

namespace kavro::held {
namespace {

// Id and item count stay fixed, so a test varies just the name and the table label, the two fields
// the titles are read from here.
DraftView draft(const char* name, std::optional<QString> tableLabel = std::nullopt) {
  return DraftView({.id = QStringLiteral("drf-1"),
                    .name = QString::fromUtf8(name),
                    .itemCount = 2,
                    .tableLabel = tableLabel});
}

class HeldRules : public ::testing::Test {
 protected:
  // googletest builds a new fixture object for each test, so a text hook set on this bridge does
  // not carry over into the next one.
  test::FakeKavroBridge core;
  void SetUp() override {
    // The brackets mark a looked-up text: an expected "<err.network>" proves that the key was sent
    // for translation, a bare "Ali" that the text was passed on as it came.
    core.onTr = [](const QString& key) { return QLatin1Char('<') + key + QLatin1Char('>'); };
  }
};

TEST_F(HeldRules, TitlesAndTheDiscardQuestionsName) {
  EXPECT_EQ(draftTitle(draft("  Ali  ")), QStringLiteral("Ali"));
  // A name that is just a clock time gives no title. "12:305" below has three digits after the
  // colon, so it is no time and stays a name.
  EXPECT_EQ(draftTitle(draft("09:15")), std::nullopt);
  EXPECT_EQ(draftTitle(draft("12:305")), QStringLiteral("12:305"));
  // Each side in its own isolate: in Arabic a Latin name beside a Latin label would read label-first.
  EXPECT_EQ(discardName(core, draft("Ali", QStringLiteral("T4"))), bidi::isolate(u"Ali") + " · " + bidi::isolate(u"T4"));
  EXPECT_EQ(discardName(core, draft("Ali")), QStringLiteral("Ali"));
  // With the time-like name dropped, the label stands alone and needs no isolate or separator.
  EXPECT_EQ(discardName(core, draft("09:15", QStringLiteral("T4"))), QStringLiteral("T4"));
  // Neither name nor label is left, so the question falls back to a translated phrase and does not
  // ask about an empty name.
  EXPECT_EQ(discardName(core, draft("09:15")), QStringLiteral("<drafts.this_order>"));
}

TEST_F(HeldRules, TabsAreNumberedByStartStamp) {
  // The result is parallel to the input and is not a sorted list: 09:00 stands first but started
  // later, so place 0 gets 2 and 08:30 gets 1.
  EXPECT_EQ(tabNumbers({QStringLiteral("2024-05-01T09:00:00Z"), QStringLiteral("2024-05-01T08:30:00Z")}),
            (QList<int>{2, 1}));
  // The live cart without a start stamp comes first; equal stamps keep their order.
  EXPECT_EQ(tabNumbers({QStringLiteral("2024-05-01T09:00:00Z"), QString(), QStringLiteral("2024-05-01T09:00:00Z")}),
            (QList<int>{2, 1, 3}));
}

TEST_F(HeldRules, WhatACartAndALineSend) {
  const CartMeta meta({.name = QStringLiteral("Ali"),
                       .draftId = QStringLiteral("drf-1"),
                       .bookingId = QStringLiteral("bk-1"),
                       .tableLabel = QStringLiteral("T4"),
                       .startedAt = QStringLiteral("2026-12-14T09:00:00Z"),
                       .covers = 2,
                       .customerId = QStringLiteral("cu-1")});
  // Parking sends the name, the draft id and the start stamp. The booking, table, covers and
  // customer are filled in above, so this comparison would show them if they leaked into the
  // input.
  EXPECT_EQ(parkInputOf(meta),
            HeldParkInput(QStringLiteral("Ali"), QStringLiteral("drf-1"), QStringLiteral("2026-12-14T09:00:00Z")));

  // No staff drink is set on this line, so the input names item, size and quantity, and an empty
  // note leaves the note at its default.
  const CartLineView plain({.lineKey = QStringLiteral("ln-1"),
                            .itemId = QStringLiteral("it-latte"),
                            .name = QStringLiteral("Latte"),
                            .sizeLabel = QStringLiteral("Small"),
                            .qty = 2,
                            .lineTotalMinor = 2800,
                            .kind = QStringLiteral("item")});
  EXPECT_EQ(staffDrinkInputOf(plain, QString()),
            StaffDrinkInput(
                {.itemId = QStringLiteral("it-latte"), .sizeLabel = QStringLiteral("Small"), .qty = 2}));
  // The same line with a staff drink already on it, even one with an empty first field and zero
  // amounts.
  const CartLineView marked({.lineKey = QStringLiteral("ln-1"),
                             .itemId = QStringLiteral("it-latte"),
                             .name = QStringLiteral("Latte"),
                             .qty = 1,
                             .lineTotalMinor = 1400,
                             .staffDrink = CartStaffDrinkView(QString(), QStringLiteral("Ali"), 0, 0),
                             .kind = QStringLiteral("item")});
  // An already marked line is sent with its own key, so the request refers to that line.
  EXPECT_EQ(staffDrinkInputOf(marked, QStringLiteral("for Ali")).markedLineKey(), QStringLiteral("ln-1"));
}

struct ErrorCase {
  const char* name;
  KavroError error;
  // The whole text expected on screen: the error's own message, or a key in the fixture's
  // brackets.
  QString shown;
};

// WithParamInterface adds the parameter to the existing fixture, which keeps the bridge and its
// bracketed lookup; TestWithParam would bring in a second Test base.
class StaffDrinkError : public HeldRules, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(StaffDrinkError, ShowsOneTextNeverTheTextForm) {
  const QString shown = staffDrinkErrorText(core, GetParam().error);
  EXPECT_EQ(shown, GetParam().shown);
  EXPECT_FALSE(shown.startsWith(QStringLiteral("KavroError.")));
}

// A message of one space counts as missing and gives way to a translated text. The cart's known
// English message is swapped for its own key, and a transient error's "timeout" is replaced by the
// network text.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaffDrinkError,
    ::testing::Values(
        ErrorCase{"ForbiddenAction", KavroError::forbidden(QStringLiteral("orders"), QStringLiteral("Ask a manager.")),
                  QStringLiteral("Ask a manager.")},
        ErrorCase{"ForbiddenWithoutAction", KavroError::forbidden(QStringLiteral("ORDERS_CREATE"), QStringLiteral(" ")),
                  QStringLiteral("<err.not_allowed>")},
        ErrorCase{"ValidationDetail", KavroError::validation(QStringLiteral("note"), QStringLiteral("A note, please.")),
                  QStringLiteral("A note, please.")},
        ErrorCase{"ValidationKnownMessage",
                  KavroError::validation(QStringLiteral("line_key"), QStringLiteral("that line is no longer in the cart")),
                  QStringLiteral("<err.line_gone>")},
        ErrorCase{"InternalWithoutDetail", KavroError::internal(QStringLiteral(" ")), QStringLiteral("<err.generic>")},
        ErrorCase{"Internal", KavroError::internal(QStringLiteral("disk full")), QStringLiteral("disk full")},
        ErrorCase{"Transient", KavroError::transient(QStringLiteral("timeout")), QStringLiteral("<err.network>")}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro::held
