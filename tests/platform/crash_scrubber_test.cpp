#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cctype>
#include <cstring>
#include <stdexcept>

#include "core_bridge/bridge_exception.h"
#include "platform/crash_scrubber.h"

namespace kavro {
namespace {

struct TextCase {
  const char* name;
  const char* in;
  const char* out;
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class ScrubText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ScrubText, ReplacesPersonalData) {
  EXPECT_EQ(scrubText(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

// Every kind of secret and personal value goes, however it is written; the ordinary texts beside each
// kind, which only look like it, stay whole.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScrubText,
    ::testing::Values(
        // ---- labelled values: every way a key and its value are written
        TextCase{"quotedJsonKey", R"({"customerName": "Sara Ali", "total": 1200})",
                 R"({"customerName": [redacted], "total": 1200})"},
        TextCase{"jsonKeysWithoutSpaces", R"({"api_key":"k-123","pin_hash":"9f8e","table":"7"})",
                 R"({"api_key":[redacted],"pin_hash":[redacted],"table":"7"})"},
        TextCase{"escapedJsonInsideAMessage", R"(core said {\"pin\":\"4821\",\"till\":2})",
                 R"(core said {\"pin\":[redacted],\"till\":2})"},
        TextCase{"doublyEscapedJson", R"(body: "{\\\"password\\\":\\\"hunter 2\\\"}")",
                 R"(body: "{\\\"password\\\":[redacted]}")"},
        TextCase{"listUnderAPluralKey", R"({"staffPins":["1111","2222"],"branch":"olaya"})",
                 R"({"staffPins":[redacted],"branch":"olaya"})"},
        TextCase{"queryPinButNotPing", "ping=12&pin=4821&table=7", "ping=12&pin=[redacted]&table=7"},
        TextCase{"urlEncodedPin", "POST /login?pin%3D4821%26till%3D2", "POST /login?pin%3D[redacted]%26till%3D2"},
        TextCase{"urlEncodedPinAfterAnEncodedAmpersand", "q=a%3D1%26pin%3D4821", "q=a%3D1%26pin%3D[redacted]"},
        TextCase{"urlEncodedJson", "q=%7B%22pin%22%3A%224821%22%7D", "q=%7B%22pin%22%3A[redacted]%7D"},
        TextCase{"pinInAUrlPath", "GET /api/staff/pin/4821/verify failed", "GET /api/staff/pin/[redacted]/verify failed"},
        TextCase{"tokenInAUrlPath", "https://core.local/v1/token/abc123def/refresh",
                 "https://core.local/v1/token/[redacted]/refresh"},
        TextCase{"singleQuotedValue", "password='hunter two' next", "password=[redacted] next"},
        TextCase{"unclosedQuoteRunsToTheClauseEnd", "password=\"hunter two", "password=[redacted]"},
        TextCase{"alreadyRedacted", "pin=[redacted]", "pin=[redacted]"},
        TextCase{"pinCodeKeyInOneWord", "pincode=4821", "pincode=[redacted]"},
        TextCase{"userPinKeyInOneWord", "userpin: 4821", "userpin: [redacted]"},
        TextCase{"pluralPinsKey", "pins=[1111,2222] loaded", "pins=[redacted] loaded"},
        TextCase{"approvalPinKey", "approval_pin=4821&act=void", "approval_pin=[redacted]&act=void"},
        TextCase{"managerPinCamelJson", R"({"managerPin":"9999","act":"refund"})",
                 R"({"managerPin":[redacted],"act":"refund"})"},
        TextCase{"pinCodeUpperKey", "PIN_CODE=123456", "PIN_CODE=[redacted]"},
        TextCase{"passwordKeyWithAPrefix", "db_password=s3cret!", "db_password=[redacted]"},
        TextCase{"passwordHeaderDashed", "X-Admin-Password: hunter2", "X-Admin-Password: [redacted]"},
        TextCase{"tokenUpperCase", "TOKEN=abc123 next=1", "TOKEN=[redacted] next=1"},
        TextCase{"secretDotted", "app.Secret: xyz", "app.Secret: [redacted]"},
        TextCase{"apiKeyDashed", "api-key=abc", "api-key=[redacted]"},
        TextCase{"arabicPasswordKeyInJson", R"({"كلمة_المرور":"سر123","till":2})", R"({"كلمة_المرور":[redacted],"till":2})"},
        TextCase{"germanPasswordKey", "Passwort=hunter2", "Passwort=[redacted]"},
        TextCase{"otherLanguagesPasswordKeys", "kennwort: geheim; contraseña=clave1",
                 "kennwort: [redacted]; contraseña=[redacted]"},
        TextCase{"fullWidthKey", "ｐａｓｓｗｏｒｄ＝ｈｕｎｔｅｒ２", "ｐａｓｓｗｏｒｄ＝[redacted]"},
        TextCase{"signatureShortKey", "GET /r?id=7&sig=9f2c1ab04e&x=1", "GET /r?id=7&sig=[redacted]&x=1"},
        TextCase{"refreshKey", "renew refresh=rt.a81f09c2, failed", "renew refresh=[redacted], failed"},
        // Ordinary: keys that only hold a personal word, or name the system's own things.
        TextCase{"hostName", "hostname: till-2", "hostname: till-2"},
        TextCase{"itemName", "item_name: Mint tea", "item_name: Mint tea"},
        TextCase{"namesOfThings", "category_name=Hot drinks; printerName: Kitchen 1; fileName=log.txt",
                 "category_name=Hot drinks; printerName: Kitchen 1; fileName=log.txt"},
        TextCase{"safeDottedName", "os.name: Linux", "os.name: Linux"},
        TextCase{"exactKeyInsideALongerWordStays", "floor_plan=main keyboard=us", "floor_plan=main keyboard=us"},
        TextCase{"wordsThatHoldPin", "pinned: true, spinner=on, shipping: free, mapping=v2",
                 "pinned: true, spinner=on, shipping: free, mapping=v2"},
        TextCase{"urlsAndTimes", "GET https://core.local:8443/v1/menu at 09:30:15", "GET https://core.local:8443/v1/menu at 09:30:15"},

        // ---- a value's every word, up to the end of its clause
        TextCase{"multiWordPassword", "password: correct horse battery staple", "password: [redacted]"},
        TextCase{"multiWordPasswordInWords", "the password is correct horse battery, retrying",
                 "the password is [redacted], retrying"},
        TextCase{"fullNameUpToTheNextLabel", "customer: Sara Al Harbi table: 7", "customer: [redacted] table: 7"},
        TextCase{"fullNameUpToTheComma", "recipient=Sara Ali, 2 items", "recipient=[redacted], 2 items"},
        TextCase{"aNumberIsOneValue", "tried pin=4821 twice", "tried pin=[redacted] twice"},
        TextCase{"aNumberInGroupsIsOneValue", "phone: 0101 234 5678 (home)", "phone: [redacted] (home)"},
        TextCase{"fullNameInAQuery", "name=Sara Ali&table=7", "name=[redacted]&table=7"},
        TextCase{"urlEncodedFullName", "customerName=Sara%20Ali%26table%3D7", "customerName=[redacted]%26table%3D7"},
        TextCase{"fullNameUpToTheLineEnd", "name: Sara Ali\ntotal: 12.50", "name: [redacted]\ntotal: 12.50"},

        // ---- auth schemes
        TextCase{"authorizationBearer", "Authorization: Bearer abcdefgh12345", "Authorization: [redacted]"},
        TextCase{"tokenEightChars", "sent token abcdefgh to core", "sent token [redacted] to core"},
        TextCase{"bearerUpperCase", "BEARER a.b-c_d~e+f/g=", "BEARER [redacted]"},
        TextCase{"basicSevenCharsStays", "basic abcdefg", "basic abcdefg"},

        // ---- codes: those that open something go, the system's own stay
        TextCase{"approverCodeKey", "approver_code=4821", "approver_code=[redacted]"},
        TextCase{"approvalCodeCamel", "approvalCode: 4821, act: void", "approvalCode: [redacted], act: void"},
        TextCase{"bareCodeWithDigits", "GET /cb?code=4821&state=ok", "GET /cb?code=[redacted]&state=ok"},
        TextCase{"nestedCodeInJsonText", R"({"approval":{"code":"4821"}})", R"({"approval":{"code":[redacted]}})"},
        TextCase{"managerCodeInProse", "manager code 4821 refused", "manager code [redacted] refused"},
        TextCase{"activationCodeInProse", "activation code: DEMO-1234 not valid", "activation code: [redacted] not valid"},
        TextCase{"arabicManagersCode", "رمز المدير ٤٨٢١", "رمز المدير [redacted]"},
        TextCase{"arabicCodeKeyInJson", R"({"رمز_المدير":"٤٨٢١"})", R"({"رمز_المدير":[redacted]})"},
        TextCase{"errorCodeStays", "error_code=500 status code 404 statusCode: 503",
                 "error_code=500 status code 404 statusCode: 503"},
        TextCase{"symbolicCodeStays", R"({"code":"NOT_FOUND","message":"no such sale"})",
                 R"({"code":"NOT_FOUND","message":"no such sale"})"},
        TextCase{"currencyCodeStays", "currency_code=SAR رمز العملة SAR رمز الخطأ 500",
                 "currency_code=SAR رمز العملة SAR رمز الخطأ 500"},
        TextCase{"wordsEndingInCodeStay", "unicode=UTF-8 encode=base64", "unicode=UTF-8 encode=base64"},

        // ---- PINs and passwords in prose, in any language
        TextCase{"pinInProse", "wrong PIN 4821 for teller", "wrong PIN [redacted] for teller"},
        TextCase{"pinGluedToItsDigits", "wrong PIN4821 for teller", "wrong PIN[redacted] for teller"},
        TextCase{"pinNumberAbbreviated", "pin no. 4821 refused", "pin no. [redacted] refused"},
        TextCase{"pinNumberInFull", "PIN number 4821", "PIN number [redacted]"},
        TextCase{"pinCodeInProse", "pin code 123456", "pin code [redacted]"},
        TextCase{"pinWithADash", "wrong PIN-4821 for teller", "wrong PIN-[redacted] for teller"},
        TextCase{"pinWithAHash", "pin#4821", "pin#[redacted]"},
        TextCase{"pinCodeDashed", "PIN-Code: 4821", "PIN-Code: [redacted]"},
        TextCase{"pinIsInWords", "the PIN is 4821", "the PIN is [redacted]"},
        TextCase{"pinInFullWidthDigits", "PIN ４８２１", "PIN [redacted]"},
        TextCase{"pinInArabicIndicDigits", "رمز PIN ٤٨٢١ خاطئ", "رمز PIN [redacted] خاطئ"},
        TextCase{"pinInExtendedArabicDigits", "pin ۴۸۲۱", "pin [redacted]"},
        TextCase{"arabicWordsForPin", "الرقم السري ٤٨٢١ غير صحيح", "الرقم السري [redacted] غير صحيح"},
        TextCase{"arabicSecretCode", "الرمز السري: 4821", "الرمز السري: [redacted]"},
        TextCase{"passwordIsInWords", "password is hunter2", "password is [redacted]"},
        TextCase{"passwordWasInWords", "his Password was hunter2, sadly", "his Password was [redacted], sadly"},
        TextCase{"germanPasswordInWords", "das Passwort ist hunter2", "das Passwort ist [redacted]"},
        TextCase{"arabicPasswordInWords", "كلمة المرور هي hunter2", "كلمة المرور هي [redacted]"},
        TextCase{"arabicPasswordColon", "كلمة السر: ١٢٣٤٥٦", "كلمة السر: [redacted]"},
        TextCase{"arabicMultiWordPassword", "كلمة المرور: افتح يا سمسم", "كلمة المرور: [redacted]"},
        TextCase{"pinWordWithoutDigitsStays", "PIN pad ready, spinning 3 disks", "PIN pad ready, spinning 3 disks"},
        TextCase{"passwordWithoutAValueStays", "password reset screen opened", "password reset screen opened"},
        TextCase{"arabicPasswordMessageStays", "كلمة المرور غير صحيحة", "كلمة المرور غير صحيحة"},
        TextCase{"pingStays", "ping 4821 ms to the printer", "ping 4821 ms to the printer"},

        // ---- calls to a sign-in or a secret's function
        TextCase{"loginCall", R"(login("layla", "hunter2") threw)", R"(login([redacted]) threw)"},
        TextCase{"signInMethodCall", "auth.signIn('sara', 'x9') failed", "auth.signIn([redacted]) failed"},
        TextCase{"verifyPinCall", "verifyPin(4821)", "verifyPin([redacted])"},
        TextCase{"otherCallsStay", R"(print("receipt 12") then pinned(true))", R"(print("receipt 12") then pinned(true))"},

        // ---- secrets by their shape
        TextCase{"bareJwt",
                 "got eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.dBjftJeZ4CVPmB92K27uhbUJU1p1r_wW1gFWFOEjXk end",
                 "got [redacted] end"},
        TextCase{"liveSecretKey", "charge with sk_live_51HxYzAbCdEfGh12345678 failed", "charge with [redacted] failed"},
        TextCase{"restrictedTestKey", "key rk_test_abcdefgh1234, retry", "key [redacted], retry"},
        TextCase{"accessKeyId", "cloud AKIAIOSFODNN7EXAMPLE denied", "cloud [redacted] denied"},
        TextCase{"trackOne", "swipe %B4111111111111111^DOE/JOHN^2512101000000000000? ok", "swipe [redacted] ok"},
        TextCase{"trackTwo", "read ;4111111111111111=25121010000000000? ok", "read [redacted] ok"},
        TextCase{"ibanInGroups", "refund to SA03 8000 0000 6080 1016 7519 today", "refund to [redacted] today"},
        TextCase{"ibanWithLetters", "IBAN GB82 WEST 1234 5698 7654 32.", "IBAN [redacted]."},
        TextCase{"ibanUnbroken", "pay DE89370400440532013000 now", "pay [redacted] now"},
        TextCase{"ibanFollowedByAWord", "to SA03 8000 0000 6080 1016 7519 PAID", "to [redacted] PAID"},
        TextCase{"shapesThatDoNotHoldStay",
                 "eyJ starts JSON, sk_live_ is a prefix, ratio 2^10 = 1024, SA12 3456 7890 1234 5678 9012",
                 "eyJ starts JSON, sk_live_ is a prefix, ratio 2^10 = 1024, SA12 3456 7890 1234 5678 9012"},
        TextCase{"identifiersStay", "task_list_view ISO8601 AKIA-docs", "task_list_view ISO8601 AKIA-docs"},

        // ---- e-mail addresses
        TextCase{"email", "mail sara.ali+x@example.co.uk today", "mail [redacted] today"},
        TextCase{"urlEncodedEmail", "GET /r?to=sara.ali%40example.com&x=1", "GET /r?to=[redacted]&x=1"},
        TextCase{"fullWidthEmail", "mail ｓａｒａ＠ｅｘａｍｐｌｅ．ｃｏｍ now", "mail [redacted] now"},
        TextCase{"atWithoutADomainStays", "@home screen, a@b opened", "@home screen, a@b opened"},

        // ---- phone numbers
        TextCase{"elevenDigitsWithPlus", "call +15551234567 now", "call [redacted] now"},
        TextCase{"zeroLeadingWithSpaces", "call 0101 234 5678 now", "call [redacted] now"},
        TextCase{"doubleZeroPrefix", "call 00201001234567", "call [redacted]"},
        TextCase{"twentyWithoutPlus", "call 20 100-123-4567", "call [redacted]"},
        TextCase{"countryCodeWithoutPlus", "call 966501234567 now", "call [redacted] now"},
        TextCase{"mobileWithoutItsZero", "call 50 123 4567 now", "call [redacted] now"},
        TextCase{"egyptianMobileWithoutItsZero", "call 1001234567", "call [redacted]"},
        TextCase{"phoneWithDots", "call +966.50.123.4567 now", "call [redacted] now"},
        TextCase{"phoneWithBrackets", "call (050) 123 4567", "call [redacted]"},
        TextCase{"phoneWithAShortGroupAfterPlus", "call +966 50 123 4567", "call [redacted]"},
        TextCase{"arabicAroundAPhone", "اتصل 01012345678 الآن", "اتصل [redacted] الآن"},
        TextCase{"phoneInArabicIndicDigits", "اتصل ٠١٠١٢٣٤٥٦٧٨ الآن", "اتصل [redacted] الآن"},
        TextCase{"phoneWithPlusInArabicIndicDigits", "الجوال +٩٦٦٥٠١٢٣٤٥٦٧", "الجوال [redacted]"},
        TextCase{"elevenDigitsFromOneStay", "ref 15551234567 ok", "ref 15551234567 ok"},
        TextCase{"eightDigitsStay", "order 01234567", "order 01234567"},
        TextCase{"sixteenDigitsAreNoPhone", "ref 0123456789012345", "ref 0123456789012345"},
        TextCase{"digitsAfterADotStay", "v1.01012345678", "v1.01012345678"},
        TextCase{"billReferenceStays", "Bill B-2026-000123 settled", "Bill B-2026-000123 settled"},
        TextCase{"orderReferencesStay", "online W-1001 and W-1002 accepted", "online W-1001 and W-1002 accepted"},
        TextCase{"smallNumbersInARowStay", "qty 5 10 11 12 13 14", "qty 5 10 11 12 13 14"},
        TextCase{"dateAndTimeStay", "closed 2026-12-14 09:30 and 14/12/2026 20:15", "closed 2026-12-14 09:30 and 14/12/2026 20:15"},

        // ---- cards
        TextCase{"cardInGroupsOfFour", "card 4111 1111 1111 1111 declined", "card [redacted] declined"},
        TextCase{"cardWithDashes", "4111-1111-1111-1111", "[redacted]"},
        TextCase{"cardWithDots", "card 4111.1111.1111.1111 declined", "card [redacted] declined"},
        TextCase{"cardWithDoubleSpaces", "card 4111  1111  1111  1111 declined", "card [redacted] declined"},
        TextCase{"cardWithMixedSeparators", "card 4111 1111-1111 1111 declined", "card [redacted] declined"},
        TextCase{"cardWithNoBreakSpaces", "card 4111\u00a01111\u00a01111\u00a01111", "card [redacted]"},
        TextCase{"cardWithThinSpaces", "card 5555\u202f5555\u20095555\u202f4444.", "card [redacted]."},
        TextCase{"cardWithInvisibleJoins", "card 4111\u200b1111\u200b1111\u200b1111 ok", "card [redacted] ok"},
        TextCase{"cardWithEnDashes", "card 4111\u20131111\u20131111\u20131111", "card [redacted]"},
        TextCase{"cardInFullWidthDigits", "card ４１１１ １１１１ １１１１ １１１１ declined", "card [redacted] declined"},
        TextCase{"cardInArabicIndicDigits", "بطاقة ٤١١١ ١١١١ ١١١١ ١١١١ مرفوضة", "بطاقة [redacted] مرفوضة"},
        TextCase{"cardOfFifteen", "amex 378282246310005 ok", "amex [redacted] ok"},
        TextCase{"cardOfFifteenInItsGroups", "amex 3782 822463 10005 ok", "amex [redacted] ok"},
        TextCase{"cardOfNineteen", "pan 6011000990139424009", "pan [redacted]"},
        TextCase{"cardAsAJsonValue", R"({"note":"4111111111111111"})", R"({"note":"[redacted]"})"},
        TextCase{"orderIdStays", "order_id=1000000000017 paid", "order_id=1000000000017 paid"},
        TextCase{"anIdTheSystemWroteStays", "order_id=4000000000006, barcode=6291041500215",
                 "order_id=4000000000006, barcode=6291041500215"},
        TextCase{"longDigitRunStays", "id 012345678901234567890123", "id 012345678901234567890123"},
        TextCase{"sixteenDigitsFailingLuhnStay", "ref 4111 1111 1111 1112", "ref 4111 1111 1111 1112"},

        // ---- secrets named without a separator, across a line, spaced, in other words
        TextCase{"pinAfterALineBreak", "wrong PIN\n4821 at till 2", "wrong PIN\n[redacted] at till 2"},
        TextCase{"pinAfterACarriageReturn", "PIN:\r\n4821", "PIN:\r\n[redacted]"},
        TextCase{"pinWithSpacedDigits", "PIN 4 8 2 1 refused", "PIN [redacted] refused"},
        TextCase{"pinWithDashedDigits", "pin is 48-21", "pin is [redacted]"},
        TextCase{"pinNamedThenInBrackets", "the PIN you entered (4821) is wrong", "the PIN you entered ([redacted]) is wrong"},
        TextCase{"pinNamedThenQuoted", "PIN typed '9999' twice", "PIN typed '[redacted]' twice"},
        TextCase{"arabicPinInThreeWords", "رقم التعريف الشخصي ٤٨٢١ خاطئ", "رقم التعريف الشخصي [redacted] خاطئ"},
        TextCase{"arabicPinInThreeWordsWithArticles", "الرقم التعريفي", "الرقم التعريفي"},
        TextCase{"passcodeWithoutASeparator", "passcode 4821 rejected", "passcode [redacted] rejected"},
        TextCase{"passwordWordWithADigit", "my password hunter2 did not work", "my password [redacted] did not work"},
        TextCase{"passwordWordsWithoutADigitStay", "my password reset failed", "my password reset failed"},
        TextCase{"borrowedArabicPassword", "الباسورد abc123 غلط", "الباسورد [redacted] غلط"},
        TextCase{"borrowedArabicPasswordWithSeparator", "الباسورد: سرّي جدا", "الباسورد: [redacted]"},
        TextCase{"cvvInANote", "note: cvv 123 for the card", "note: cvv [redacted] for the card"},
        TextCase{"cvcGlued", "CVC2:987", "CVC2:[redacted]"},
        TextCase{"pinNumberWordsStay", "PIN attempts left 3 of 5", "PIN attempts left 3 of 5"},
        // ---- numbers glued, split or linked
        TextCase{"cardGluedToAWord", "PAN4111111111111111 declined", "PAN[redacted] declined"},
        TextCase{"cardGluedAfterADot", "ref.4111111111111111", "ref.[redacted]"},
        TextCase{"cardGluedFailingLuhnStays", "PAN4111111111111112", "PAN4111111111111112"},
        TextCase{"cardInTwoHalvesAcrossALine", "card 4111 1111\n1111 1111 declined", "card [redacted] declined"},
        TextCase{"cardInTwoHalvesAcrossACrLf", "5555 5555 5555\r\n4444", "[redacted]"},
        TextCase{"numbersOnTwoLinesStay", "qty 12\n13 left", "qty 12\n13 left"},
        TextCase{"phoneInAMessagingLink", "https://wa.me/966501234567?text=hi", "https://wa.me/[redacted]?text=hi"},
        TextCase{"phoneInACallLink", "tel:+966-50-123-4567", "tel:[redacted]"},
        TextCase{"linkIdStays", "https://t.me/kavro_support", "https://t.me/kavro_support"},
        TextCase{"receiptNumberStays", "Receipt 000123456789 printed", "Receipt 000123456789 printed"},
        TextCase{"orderNumberWithHashStays", "order #0501234567 ready", "order #0501234567 ready"},
        TextCase{"phoneAfterAnotherWordGoes", "call 0501234567 now", "call [redacted] now"},

        // ---- ordinary texts
        TextCase{"empty", "", ""},
        TextCase{"plain", "printer offline after 3 tries", "printer offline after 3 tries"},
        TextCase{"pricesStay", "total SAR 1,234.50 paid 1234.50 change 0.50", "total SAR 1,234.50 paid 1234.50 change 0.50"},
        TextCase{"pricesInARowStay", "paid 12.50 13.75 14.00 20.00 40.75", "paid 12.50 13.75 14.00 20.00 40.75"},
        TextCase{"addressesAndVersionsStay", "printer 192.168.1.20:9100 build 2026.12.16.1042",
                 "printer 192.168.1.20:9100 build 2026.12.16.1042"},
        TextCase{"arabicPriceStays", "المجموع ١٢٫٥٠ ر.س", "المجموع ١٢٫٥٠ ر.س"},
        TextCase{"fullWidthTextStaysAsWritten", "ﾌﾟﾘﾝﾀｰ ＯＫ ﬁle", "ﾌﾟﾘﾝﾀｰ ＯＫ ﬁle"},
        TextCase{"orderNumbersStay", "order #1042 (A-17) receipt 000123 table 12 of 2026-12-14",
                 "order #1042 (A-17) receipt 000123 table 12 of 2026-12-14"},
        TextCase{"timesStay", "closed at 2026-12-14T09:30:15.123Z after 01:05:00, 14:30",
                 "closed at 2026-12-14T09:30:15.123Z after 01:05:00, 14:30"}),
    [](const auto& info) { return std::string(info.param.name); });

// A long text is scrubbed whole, however it is made: a secret at its start or its end goes, whatever
// lies between.
TEST(ScrubText, ALongTextIsScrubbedWhole) {
  QString words;
  while (words.size() < 40 * 1024) words += QStringLiteral(" the kitchen printer ran out of paper again");
  const QString out = scrubText(QStringLiteral("password: hunter2") + words);
  EXPECT_FALSE(out.contains(QStringLiteral("hunter2")));
  EXPECT_TRUE(out.startsWith(QStringLiteral("password: [redacted]")));

  const char* const hostile[] = {"a", "1", "1 ", "4111 ", "a.", "@", "a@", "%40", "\\", "\\\"", "\"", "pin ",
                                 "pin=", "a=", "eyJ", "eyJa.", "%3D", "+", "+1.", "SA03 ", "B1^", "login(",
                                 "x: y ", "رمز ", "٤"};
  for (const char* unit : hostile) {
    SCOPED_TRACE(unit);
    const QString middle = QString::fromUtf8(unit).repeated(50 * 1024 / int(std::strlen(unit)));
    const QString text = QStringLiteral("pin=4821 ") + middle + QStringLiteral(" , card 4111 1111 1111 1111");
    const QString out = scrubText(text);
    EXPECT_FALSE(out.contains(QStringLiteral("4821"))) << "the start leaked";
    EXPECT_FALSE(out.contains(QStringLiteral("4111 1111 1111 1111"))) << "the end leaked";
  }
}

// Personal values under the keys that crash events' extras and breadcrumbs carry, written as the
// core's records, the wire and the screens write them: redacted in a map, and in a text that labels
// them.
TEST(PiiKeys, ValuesUnderPersonalKeysAreRedacted) {
  const QStringList keys{
      // Reaching a person.
      "customerPhone", "mobile_no", "msisdn", "whatsappNumber", "contact_email", "displayName", "customer",
      "recipient", "tel", "user", "uid", "owner",
      // Where they are.
      "delivery_address", "streetName", "building_no", "apartment", "landmark", "unit_number", "delivery_notes",
      "postcode", "ZipCode", "latitude", "longitude", "coordinates", "geolocation", "lat", "lng", "lon", "gps",
      "addr", "floor",
      // Who they are.
      "nationalId", "NATIONALID", "passportNo", "ssn", "nid", "dob",
      // Their money.
      "salary", "hourlyWage", "payslip_url", "payroll_ref", "iban", "cardNumber", "cvv", "cvc",
      // Secrets.
      "password", "passwd", "passphrase", "client_secret", "refreshToken", "credentials", "cookie", "jwt",
      "bearer", "apiKey", "api_key", "Authorization", "signature", "privateKey", "pinHash", "pin_hash",
      "otpCode", "sessionId", "Session-Token", "pass", "pin", "otp", "key", "auth", "pwd", "pincode", "userpin",
      "pins", "staffPins", "كلمة_المرور", "الرقم_السري", "Passwort", "kennwort", "sig", "refresh", "approver_code",
      "approvalCode", "authCode", "manager-code"};
  for (const QString& key : keys) {
    SCOPED_TRACE(key.toStdString());
    EXPECT_TRUE(isPiiKey(key));
    EXPECT_EQ(scrubMap(QJsonObject{{key, QStringLiteral("v1")}}), (QJsonObject{{key, QStringLiteral("[redacted]")}}));
    EXPECT_EQ(scrubText(QStringLiteral("sent ") + key + QStringLiteral("=v1, ok")),
              QStringLiteral("sent ") + key + QStringLiteral("=[redacted], ok"));
  }
}

struct KeyCase {
  const char* key;
  bool personal;
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.key; }
};

class KeyOfAnyCaseAndSeparator : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyOfAnyCaseAndSeparator, IsPersonalByItsWords) {
  EXPECT_EQ(isPiiKey(QString::fromUtf8(GetParam().key)), GetParam().personal);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyOfAnyCaseAndSeparator,
    ::testing::Values(KeyCase{"approval_pin", true}, KeyCase{"managerPin", true}, KeyCase{"PINCode", true},
                      KeyCase{"pin-code", true}, KeyCase{"Manager.PIN", true}, KeyCase{"user_password", true},
                      KeyCase{"DB-Password", true}, KeyCase{"accessToken", true}, KeyCase{"ACCESS_TOKEN", true},
                      KeyCase{"client-secret", true}, KeyCase{"Secret", true}, KeyCase{"api-key", true},
                      KeyCase{"Card-Number", true}, KeyCase{"card_cvv", true}, KeyCase{"Private Key", true},
                      KeyCase{"pincode", true}, KeyCase{"userpin", true}, KeyCase{"staffPins", true},
                      KeyCase{"username", true}, KeyCase{"first_name", true}, KeyCase{"name", true},
                      KeyCase{"hostname", false}, KeyCase{"item_name", false}, KeyCase{"printerName", false},
                      KeyCase{"namespace", false}, KeyCase{"mapping", false}, KeyCase{"pinpad", false},
                      KeyCase{"ping", false}, KeyCase{"pinned", false}, KeyCase{"spinner", false},
                      KeyCase{"shipping_method", false}, KeyCase{"passage", false}, KeyCase{"keyboard", false},
                      KeyCase{"floor_plan", false}, KeyCase{"table", false}, KeyCase{"order_number", false},
                      KeyCase{"approver_code", true}, KeyCase{"ACCESS-CODE", true}, KeyCase{"req_sig", true},
                      KeyCase{"error_code", false}, KeyCase{"statusCode", false}, KeyCase{"barcode", false},
                      KeyCase{"signal", false}, KeyCase{"refresh_rate", false}),
    [](const auto& info) {
      std::string name;
      for (const char c : std::string(info.param.key)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(PiiKeys, SafeNamesByThemselvesAndUnderTheirParent) {
  EXPECT_FALSE(isPiiKey(QStringLiteral("device.model")));
  EXPECT_FALSE(isPiiKey(QStringLiteral("OS.Name")));
  EXPECT_FALSE(isPiiPath(QStringLiteral("os"), QStringLiteral("name")));
  EXPECT_FALSE(isPiiPath(QStringLiteral("Device"), QStringLiteral("FAMILY")));
  EXPECT_TRUE(isPiiPath(QStringLiteral("customer"), QStringLiteral("name")));
  EXPECT_TRUE(isPiiPath(std::nullopt, QStringLiteral("name")));
  EXPECT_FALSE(isPiiKey(QStringLiteral("ping")));
  EXPECT_FALSE(isPiiKey(QStringLiteral("table")));
}

TEST(ScrubMap, FollowsNestedMapsAndListsWithTheParentKey) {
  const QJsonObject extras = QJsonDocument::fromJson(R"({
    "os": {"name": "Linux"},
    "device": {"model": "T2", "owner": "Sara"},
    "customer": {"name": "Sara", "tier": "gold"},
    "order": {"note": "call 01012345678", "lines": [{"name": "Latte", "qty": 2}, "mail a@b.co", 3],
              "total": 1200, "paid": true, "voided": null}
  })")
                                 .object();
  const QJsonObject expected = QJsonDocument::fromJson(R"({
    "os": {"name": "Linux"},
    "device": {"model": "T2", "owner": "[redacted]"},
    "customer": "[redacted]",
    "order": {"note": "call [redacted]", "lines": [{"name": "[redacted]", "qty": 2}, "mail [redacted]", 3],
              "total": 1200, "paid": true, "voided": null}
  })")
                                   .object();
  EXPECT_EQ(scrubMap(extras), expected);
}

// A code under a key that says whose (this key or the one above) is judged by it; a code nobody
// qualifies goes when it holds a digit.
TEST(ScrubMap, JudgesACodeByWhatItOpens) {
  const QJsonObject extras = QJsonDocument::fromJson(R"({
    "approval": {"code": "4821", "act": "void"},
    "error": {"code": 429, "text": "PIN_THROTTLED"},
    "reply": {"code": "NOT_FOUND"},
    "step": {"code": 4821},
    "status_code": 503,
    "data": {"Passwort": "hunter2", "رمز_المدير": "٤٨٢١", "order_id": "1000000000017"}
  })")
                                 .object();
  const QJsonObject expected = QJsonDocument::fromJson(R"({
    "approval": {"code": "[redacted]", "act": "void"},
    "error": {"code": 429, "text": "PIN_THROTTLED"},
    "reply": {"code": "NOT_FOUND"},
    "step": {"code": "[redacted]"},
    "status_code": 503,
    "data": {"Passwort": "[redacted]", "رمز_المدير": "[redacted]", "order_id": "1000000000017"}
  })")
                                   .object();
  EXPECT_EQ(scrubMap(extras), expected);
}

TEST(ScrubBreadcrumb, KeepsAMissingMessageAndScrubsTheData) {
  CrashBreadcrumb crumb;
  crumb.category = QStringLiteral("log");
  crumb.data = QJsonObject{{QStringLiteral("pin"), QStringLiteral("4821")}, {QStringLiteral("step"), 2}};
  const CrashBreadcrumb out = beforeBreadcrumb(crumb);
  EXPECT_FALSE(out.message.has_value());
  EXPECT_EQ(out.data, (QJsonObject{{QStringLiteral("pin"), QStringLiteral("[redacted]")},
                                   {QStringLiteral("step"), 2}}));

  crumb.message = QStringLiteral("signed in with pin=4821");
  EXPECT_EQ(beforeBreadcrumb(crumb).message, QStringLiteral("signed in with pin=[redacted]"));
}

struct SourceCase {
  const char* name;
  std::exception_ptr error;
  const char* source;
  friend void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }
};

class BeforeSendSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(BeforeSendSource, TagsErrorsOfTheNativeCore) {
  CrashEvent event;
  event.error = GetParam().error;
  event.tags = {{QStringLiteral("source"), QStringLiteral("unhandled")},
                {QStringLiteral("where"), QStringLiteral("task")}};
  const CrashEvent out = beforeSend(event);
  EXPECT_EQ(out.tags.value(QStringLiteral("source")), QString::fromUtf8(GetParam().source));
  EXPECT_EQ(out.tags.value(QStringLiteral("where")), QStringLiteral("task"));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BeforeSendSource,
    ::testing::Values(
        SourceCase{"panic", std::make_exception_ptr(CorePanic("boom")), "native_core"},
        SourceCase{"untypedFailure", std::make_exception_ptr(CoreFailure("bad")), "native_core"},
        SourceCase{"unusableReply", std::make_exception_ptr(ReplyFailure("bad")), "native_core"},
        SourceCase{"otherBridgeFailure", std::make_exception_ptr(StreamClosed()), "unhandled"},
        SourceCase{"ownFailure", std::make_exception_ptr(std::runtime_error("x")), "unhandled"},
        SourceCase{"none", nullptr, "unhandled"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BeforeSend, DropsTheUserAndAllOfARequestButItsAddress) {
  CrashEvent event;
  event.user = QJsonObject{{QStringLiteral("id"), QStringLiteral("teller-7")}};
  event.request = QJsonObject{
      {QStringLiteral("url"), QStringLiteral("https://api.example/v1/sara@example.com/orders?pin=4821&x=1")},
      {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Cookie"), QStringLiteral("s=1")}}},
      {QStringLiteral("data"), QStringLiteral("{}")}};
  const CrashEvent out = beforeSend(event);
  EXPECT_FALSE(out.user.has_value());
  EXPECT_EQ(
      out.request,
      (QJsonObject{{QStringLiteral("url"), QStringLiteral("https://api.example/v1/[redacted]/orders")}}));
}

TEST(BeforeSend, ScrubsTheFingerprintTagsAndExceptions) {
  CrashEvent event;
  event.fingerprint = {QStringLiteral("terminate"), QStringLiteral("sign-in failed for pin=4821")};
  event.tags = {{QStringLiteral("user"), QStringLiteral("Sara")},
                {QStringLiteral("screen"), QStringLiteral("mail a@b.co")}};
  event.exceptions = {CrashException{QStringLiteral("kavro::CorePanic"), {}, {}}};
  const CrashEvent out = beforeSend(event);
  EXPECT_EQ(out.fingerprint,
            (QStringList{QStringLiteral("terminate"), QStringLiteral("sign-in failed for pin=[redacted]")}));
  EXPECT_EQ(out.tags.value(QStringLiteral("user")), QStringLiteral("[redacted]"));
  EXPECT_EQ(out.tags.value(QStringLiteral("screen")), QStringLiteral("mail [redacted]"));
  EXPECT_EQ(out.exceptions.first().value, QString());
  EXPECT_EQ(out.exceptions.first().type, QStringLiteral("kavro::CorePanic"));
}

}  // namespace
}  // namespace kavro
