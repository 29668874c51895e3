// The sentence shown for each kind of core error, the message map and the code pattern.
#include <gtest/gtest.h>

#include <functional>

#include "core_bridge/kavro_error_message.h"

namespace kavro {
namespace {

using M = KavroErrorMessage;
using Rule = std::function<QString(M::TextLookup)>;

// The core's `tr` as far as these rules see it: the key in brackets, "{seconds}" kept for the wait.
QString fakeTr(const QString& key) {
  // The placeholder stands in the text twice, so replacing just the first one would show: 30 must
  // give "wait 30s (30)".
  if (key == QLatin1String("login.pin_wait")) return QStringLiteral("wait {seconds}s ({seconds})");
  if (key == QLatin1String("err.text_too_long_max")) return QStringLiteral("at most {max}");
  // The brackets tell a looked-up text from a detail passed through unchanged.
  return QLatin1Char('[') + key + QLatin1Char(']');
}

struct Case {
  // Becomes the gtest case name, so it must be unique and hold nothing but letters, digits and
  // underscores.
  const char* name;
  // Takes the lookup and returns the sentence, so rows calling functions with different arguments
  // fit one table.
  Rule rule;
  QString expected;
};

class HumanMessage : public testing::TestWithParam<Case> {};

TEST_P(HumanMessage, Shows) {
  EXPECT_EQ(GetParam().rule(&fakeTr), GetParam().expected);
}

// Lives at namespace scope, so the rows' lambdas can use it without a capture.
const QString kCode = QStringLiteral("TILL_FORCE_CLOSE");

// Rows pair a hit with its near miss. An unmapped validation detail gets the field in front,
// underscores turned to spaces: "pin_code" and "too short" give "pin code too short". A mapped
// detail drops the field. The numbered detail is matched as a whole and its number fills {max}, so
// 1000 gives "at most 1000"; with the number missing or text after it, the detail is shown as it
// came.
INSTANTIATE_TEST_SUITE_P(
    Rules, HumanMessage,
    testing::Values(
        Case{"ValidationFieldPrefixesAnUnmappedDetail",
             [](auto tr) { return M::validation(tr, "pin_code", "too short"); }, "pin code too short"},
        Case{"ValidationBlankFieldUsesTheMappedDetail",
             [](auto tr) { return M::validation(tr, "   ", "cart is empty"); }, "[err.cart_empty]"},
        Case{"ValidationMappedDetailWinsOverTheField",
             [](auto tr) { return M::validation(tr, "amount", "amount cannot be zero"); },
             "[err.amount_zero]"},
        Case{"ForbiddenCodeShowsTheAction",
             [](auto tr) { return M::forbidden(tr, kCode, "Only a manager may close this till."); },
             "Only a manager may close this till."},
        Case{"ForbiddenLowerCaseResourceIsNotAllowed",
             [](auto tr) { return M::forbidden(tr, kCode.toLower(), "Only a manager may close this till."); },
             "[err.not_allowed]"},
        Case{"ForbiddenDealWithBlankActionIsNotAllowed",
             [](auto tr) { return M::forbidden(tr, "deal", "  "); }, "[err.not_allowed]"},
        Case{"ForbiddenDealKeepsTheActionUntrimmed",
             [](auto tr) { return M::forbidden(tr, "deal", " Deal ended. "); }, " Deal ended. "},
        Case{"ForbiddenSingleLetterIsNoCode", [](auto tr) { return M::forbidden(tr, "X", "Nope"); },
             "[err.not_allowed]"},
        Case{"ServerPinThrottledFillsEverySeconds",
             [](auto tr) { return M::server(tr, "PIN_THROTTLED", "30"); }, "wait 30s (30)"},
        Case{"ServerOtherCodeShowsTheDetail",
             [](auto tr) { return M::server(tr, "CONFLICT", "table is taken"); }, "[err.table_taken]"},
        Case{"OfflineUnmappedDetailIsNeverShown",
             [](auto tr) { return M::offline(tr, "dns lookup failed for api"); }, "[err.offline_no_setup]"},
        Case{"OfflineMappedDetail", [](auto tr) { return M::offline(tr, "cart is empty"); },
             "[err.cart_empty]"},
        Case{"TransientNeverShowsItsDetail", [](auto tr) { return M::transient(tr); }, "[err.network]"},
        Case{"EmptyDetailIsGeneric", [](auto tr) { return M::orText(tr, ""); }, "[err.generic]"},
        Case{"BlankDetailIsGeneric", [](auto tr) { return M::orText(tr, " \t "); }, "[err.generic]"},
        Case{"LeadingBlankIsNoMapHit", [](auto tr) { return M::orText(tr, " cart is empty"); },
             " cart is empty"},
        Case{"MapIsCaseSensitive", [](auto tr) { return M::orText(tr, "Cart is empty"); }, "Cart is empty"},
        Case{"ValidationNumberedDetailSaysItsNumber",
             [](auto tr) { return M::validation(tr, "note", "text is too long (at most 1000 characters)"); },
             "at most 1000"},
        Case{"NumberedDetailWithoutItsNumberIsNoHit",
             [](auto tr) { return M::orText(tr, "text is too long (at most  characters)"); },
             "text is too long (at most  characters)"},
        Case{"NumberedDetailWithMoreAfterItIsNoHit",
             [](auto tr) { return M::orText(tr, "text is too long (at most 1000 characters) or so"); },
             "text is too long (at most 1000 characters) or so"},
        Case{"OfflineNumberedDetail",
             [](auto tr) { return M::offline(tr, "text is too long (at most 200 characters)"); }, "at most 200"},
        Case{"AFullDiskIsASentence", [](auto tr) { return M::orText(tr, "database: database or disk is full"); },
             "[err.disk_full]"},
        Case{"AReadOnlyStorageIsASentence",
             [](auto tr) { return M::orText(tr, "database: the storage is read-only"); }, "[err.storage_read_only]"},
        Case{"NonAsciiEntry",
             [](auto tr) {
               // The dash is part of the map key, so it is written as an escape in a UTF-16
               // literal and must match that exact character; a plain hyphen would be a different
               // text.
               return M::orText(tr,
                                QStringLiteral("no offline bundle cached \u2014 sign in online once first"));
             },
             "[err.no_offline_bundle]"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A code starts with a capital letter and has at least one more character, so "A1" passes while
// "A" and "1A" do not. The trailing newline is tested because a pattern ending in $ would accept
// it: in regular expressions of this kind, $ also matches just before a final newline.
TEST(KavroErrorMessage, CodePatternIsTheWholeText) {
  EXPECT_TRUE(M::isCoded("PIN_THROTTLED"));
  EXPECT_TRUE(M::isCoded("A1"));
  EXPECT_FALSE(M::isCoded("A"));
  EXPECT_FALSE(M::isCoded("1A"));
  EXPECT_FALSE(M::isCoded("PIN_THROTTLED\n"));
  EXPECT_FALSE(M::isCoded("PIN-THROTTLED"));
}

}  // namespace
}  // namespace kavro
