// The sentence for each core error through the core's `tr`, texts that resolve when shown, and the
// plural form a count picks.
#include <gtest/gtest.h>

#include <QMap>

#include "core_bridge/generated/api/error.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/uitext.h"
#include "test_support/fake_kavro_bridge.h"

namespace kavro {
namespace {

// Checks the texts shown to a user against a fake bridge whose translation function makes its
// input visible. Most keys come back as the language and the key, such as en[err.generic], so an
// expected value shows which key was chosen and in which language it was resolved. The error
// table, the texts resolved when shown and the plural forms all rest on this idea of reading the
// choice from the result. The plural tests use a small table of texts of their own.
class Texts : public testing::Test {
 protected:
  void SetUp() override {
    bridge.onTr = [this](const QString& key) {
      // The one key that returns a template, so that a test can see the placeholder being filled.
      if (key == QLatin1String("login.pin_wait")) return QStringLiteral("wait {seconds}s");
      return QStringLiteral("%1[%2]").arg(language, key);
    };
  }
  // Read anew at each translation, so a test can switch the language after its texts were made.
  QString language = QStringLiteral("en");
  test::FakeKavroBridge bridge;
};

struct Case {
  const char* name;
  KavroError error;
  QString expected;
};

// Joins the fixture with the case table, so each error gets a fresh bridge in English.
class HumanMessageOf : public Texts, public testing::WithParamInterface<Case> {};

TEST_P(HumanMessageOf, Error) {
  EXPECT_EQ(KavroErrorMessage::humanMessage(bridge, GetParam().error), GetParam().expected);
}

// The rows fix which rule wins. "pin_code" becomes "pin code" before its detail, but a detail with
// its own sentence, as for amount, replaces the prefix. A forbidden error shows its detail for the
// upper-case code and the general sentence for the lower-case one. The throttled PIN puts its
// detail "30" into {seconds}, giving "wait 30s". An offline error also tries its detail before the
// general sentence. The last row shows that details are matched exactly: a leading blank is enough
// to miss the sentence, and the text is shown as it came.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, HumanMessageOf,
    testing::Values(
        Case{"ValidationFieldPrefix", KavroError::validation("pin_code", "too short"), "pin code too short"},
        Case{"ValidationBlankField", KavroError::validation("  ", "cart is empty"), "en[err.cart_empty]"},
        Case{"ValidationMappedDetailWins", KavroError::validation("amount", "amount cannot be zero"),
             "en[err.amount_zero]"},
        Case{"ForbiddenCode", KavroError::forbidden("TILL_FORCE_CLOSE", "Managers only."), "Managers only."},
        Case{"ForbiddenLowerCase", KavroError::forbidden("till_force_close", "Managers only."),
             "en[err.not_allowed]"},
        Case{"ForbiddenDealBlank", KavroError::forbidden("deal", "   "), "en[err.not_allowed]"},
        Case{"ServerPinThrottled", KavroError::server(500, "PIN_THROTTLED", "30"), "wait 30s"},
        Case{"ServerOther", KavroError::server(409, "CONFLICT", "held order not found"),
             "en[err.parked_gone]"},
        Case{"OfflineUnmapped", KavroError::offline("socket closed"), "en[err.offline_no_setup]"},
        Case{"OfflineMapped", KavroError::offline("cart is empty"), "en[err.cart_empty]"},
        Case{"Unauthenticated", KavroError::unauthenticated("PIN not recognized."), "en[err.wrong_pin]"},
        Case{"Transient", KavroError::transient("timeout after 30s"), "en[err.network]"},
        Case{"InternalEmpty", KavroError::internal(""), "en[err.generic]"},
        Case{"InternalBlank", KavroError::internal("   "), "en[err.generic]"},
        Case{"InternalLeadingBlank", KavroError::internal(" cart is empty"), " cart is empty"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(Texts, UiTextResolvesWhenShownSoItFollowsTheLanguage) {
  const UiText key = UiText::fromKey("err.generic");
  const UiText error = UiText::fromError(KavroError::internal("cart is empty"));
  EXPECT_EQ(key.of(bridge), QLatin1String("en[err.generic]"));
  EXPECT_EQ(error.of(bridge), QLatin1String("en[err.cart_empty]"));
  // The two texts above were made in English and are not made again. They must now come out in
  // Arabic, which fails if a text keeps its sentence instead of its key or error.
  language = QStringLiteral("ar");
  EXPECT_EQ(key.of(bridge), QLatin1String("ar[err.generic]"));
  EXPECT_EQ(error.of(bridge), QLatin1String("ar[err.cart_empty]"));
  EXPECT_EQ(UiText::fromText("as typed").of(bridge), QLatin1String("as typed"));
  EXPECT_EQ(UiText().of(bridge), QString());
  EXPECT_EQ(trKey(bridge, "login.sign_in"), QLatin1String("ar[login.sign_in]"));
}

struct PluralCase {
  const char* name;
  const char* locale;
  qint64 count;
  const char* category;
};

class PluralCategoryOf : public testing::TestWithParam<PluralCase> {};

TEST_P(PluralCategoryOf, Count) {
  EXPECT_EQ(pluralCategory(QString::fromLatin1(GetParam().locale), GetParam().count),
            QString::fromLatin1(GetParam().category));
}

// Each row tests the edge of a rule. English takes "one" for exactly 1, so 101 is "other". Arabic
// "few" goes by the last two digits, so 103 counts as 3, and it ends at 10, so 11 is "other".
// Arabic "two" is for exactly 2, so 102 is "other". Zero has no form of its own in either language
// here.
INSTANTIATE_TEST_SUITE_P(
    Languages, PluralCategoryOf,
    testing::Values(PluralCase{"EnglishOne", "en", 1, "one"}, PluralCase{"EnglishZero", "en", 0, "other"},
                    PluralCase{"EnglishTwo", "en", 2, "other"}, PluralCase{"EnglishHundredAndOne", "en", 101, "other"},
                    PluralCase{"NoLanguage", "", 1, "one"}, PluralCase{"ArabicZero", "ar", 0, "other"},
                    PluralCase{"ArabicOne", "ar", 1, "one"}, PluralCase{"ArabicTwo", "ar", 2, "two"},
                    PluralCase{"ArabicThree", "ar", 3, "few"}, PluralCase{"ArabicTen", "ar", 10, "few"},
                    PluralCase{"ArabicEleven", "ar", 11, "other"}, PluralCase{"ArabicHundredAndThree", "ar", 103, "few"},
                    PluralCase{"ArabicHundredAndTwo", "ar", 102, "other"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrCount, PicksTheFormFallsBackToTheKeysOwnTextAndFillsTheCount) {
  test::FakeKavroBridge bridge;
  QString locale = QStringLiteral("en");
  bridge.onLocale = [&] { return locale; };
  // The form's name is added to the key, as in n.items.one. There is no n.items.two, so that an
  // Arabic count of 2 has to fall back.
  const QMap<QString, QString> texts{{QStringLiteral("n.items"), QStringLiteral("{count} items")},
                                     {QStringLiteral("n.items.one"), QStringLiteral("{count} item")},
                                     {QStringLiteral("n.items.few"), QStringLiteral("{count} few")}};
  // A key without a text comes back unchanged, so trCount has to take such an echo as a missing
  // form and not show it.
  bridge.onTr = [&](const QString& key) { return texts.value(key, key); };
  const QString key = QStringLiteral("n.items");
  // The number is kept left to right inside the text.
  const auto ltrCount = [](const char* n, const char* rest) {
    return QChar(0x2066) + QLatin1String(n) + QChar(0x2069) + QLatin1String(rest);
  };
  EXPECT_EQ(trCount(bridge, key, 1), ltrCount("1", " item"));
  EXPECT_EQ(trCount(bridge, key, 3), ltrCount("3", " items")) << "English has no few form";
  locale = QStringLiteral("ar");
  EXPECT_EQ(trCount(bridge, key, 3), ltrCount("3", " few"));
  EXPECT_EQ(trCount(bridge, key, 2), ltrCount("2", " items")) << "no two form: the key's own text";
  bridge.onLocale = nullptr;
  EXPECT_EQ(trCount(bridge, key, 1), ltrCount("1", " item")) << "a core that cannot name its language";
}

TEST(UiText, EqualityHashAndTextForm) {
  EXPECT_EQ(UiText::fromKey("a.b"), UiText::fromKey("a.b"));
  EXPECT_EQ(qHash(UiText::fromKey("a.b")), qHash(UiText::fromKey("a.b")));
  // The kind counts as well as the content: a key and a typed text with the same letters differ,
  // since only the key is translated.
  EXPECT_NE(UiText::fromKey("a.b"), UiText::fromText("a.b"));
  EXPECT_EQ(UiText::fromError(KavroError::offline("x")), UiText::fromError(KavroError::offline("x")));
  EXPECT_NE(UiText::fromError(KavroError::offline("x")), UiText::fromError(KavroError::internal("x")));
  EXPECT_EQ(UiText::fromKey("a.b").toString(), QLatin1String("UiText(a.b)"));
  // The text form needs no bridge and names the key or error behind the text, not the sentence a
  // user would see.
  EXPECT_EQ(UiText::fromError(KavroError::transient("t")).toString(),
            QLatin1String("UiText(KavroError.transient(detail: t))"));
  EXPECT_EQ(UiText().toString(), QLatin1String("UiText(null)"));
}

}  // namespace
}  // namespace kavro
