#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cctype>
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

INSTANTIATE_TEST_SUITE_P(
    Texts, ScrubText,
    ::testing::Values(
        TextCase{"empty", "", ""},
        TextCase{"plain", "printer offline after 3 tries", "printer offline after 3 tries"},
        TextCase{"quotedJsonKey", R"({"customerName": "Sara Ali", "total": 1200})",
                 R"({"customerName": [redacted], "total": 1200})"},
        TextCase{"jsonKeysWithoutSpaces", R"({"api_key":"k-123","pin_hash":"9f8e","table":"7"})",
                 R"({"api_key":[redacted],"pin_hash":[redacted],"table":"7"})"},
        TextCase{"queryPinButNotPing", "ping=12&pin=4821&table=7", "ping=12&pin=[redacted]&table=7"},
        TextCase{"exactKeyInsideALongerWordStays", "floor_plan=main keyboard=us",
                 "floor_plan=main keyboard=us"},
        TextCase{"singleQuotedValue", "password='hunter two' next", "password=[redacted] next"},
        TextCase{"alreadyRedacted", "pin=[redacted]", "pin=[redacted]"},
        TextCase{"pinInProse", "wrong PIN 4821 for teller", "wrong PIN [redacted] for teller"},
        TextCase{"pinCodeInProse", "pin code 123456", "pin code [redacted]"},
        TextCase{"pinWordWithoutDigitsStays", "PIN pad ready, spinning 3 disks", "PIN pad ready, spinning 3 disks"},
        TextCase{"authorizationBearer", "Authorization: Bearer abcdefgh12345",
                 "Authorization: [redacted] [redacted]"},
        TextCase{"tokenEightChars", "sent token abcdefgh to core", "sent token [redacted] to core"},
        TextCase{"basicSevenCharsStays", "basic abcdefg", "basic abcdefg"},
        TextCase{"bearerUpperCase", "BEARER a.b-c_d~e+f/g=", "BEARER [redacted]"},
        TextCase{"email", "mail sara.ali+x@example.co.uk today", "mail [redacted] today"},
        TextCase{"elevenDigitsFromOneStay", "ref 15551234567 ok", "ref 15551234567 ok"},
        TextCase{"elevenDigitsWithPlus", "call +15551234567 now", "call [redacted] now"},
        TextCase{"zeroLeadingWithSpaces", "call 0101 234 5678 now", "call [redacted] now"},
        TextCase{"doubleZeroPrefix", "call 00201001234567", "call [redacted]"},
        TextCase{"twentyWithoutPlus", "call 20 100-123-4567", "call [redacted]"},
        TextCase{"eightDigitsStay", "order 01234567", "order 01234567"},
        TextCase{"sixteenDigitsAreNoPhone", "ref 0123456789012345", "ref 0123456789012345"},
        TextCase{"longDigitRunStays", "id 012345678901234567890123", "id 012345678901234567890123"},
        TextCase{"digitsAfterADotStay", "v1.01012345678", "v1.01012345678"},
        TextCase{"arabicAroundAPhone", "اتصل 01012345678 الآن", "اتصل [redacted] الآن"},
        // PINs however they are written.
        TextCase{"pinWithADash", "wrong PIN-4821 for teller", "wrong PIN-[redacted] for teller"},
        TextCase{"pinWithAHash", "pin#4821", "pin#[redacted]"},
        TextCase{"pinCodeDashed", "PIN-Code: 4821", "PIN-Code: [redacted]"},
        TextCase{"pinIsInWords", "the PIN is 4821", "the PIN is [redacted]"},
        TextCase{"pinInArabicIndicDigits", "رمز PIN ٤٨٢١ خاطئ", "رمز PIN [redacted] خاطئ"},
        TextCase{"pinInExtendedArabicDigits", "pin ۴۸۲۱", "pin [redacted]"},
        TextCase{"approvalPinKey", "approval_pin=4821&act=void", "approval_pin=[redacted]&act=void"},
        TextCase{"managerPinCamelJson", R"({"managerPin":"9999","act":"refund"})",
                 R"({"managerPin":[redacted],"act":"refund"})"},
        TextCase{"pinCodeUpperKey", "PIN_CODE=123456", "PIN_CODE=[redacted]"},
        // Passwords, tokens and secrets under keys of any case and separator, and in words.
        TextCase{"passwordKeyWithAPrefix", "db_password=s3cret!", "db_password=[redacted]"},
        TextCase{"passwordHeaderDashed", "X-Admin-Password: hunter2", "X-Admin-Password: [redacted]"},
        TextCase{"tokenUpperCase", "TOKEN=abc123 next", "TOKEN=[redacted] next"},
        TextCase{"secretDotted", "app.Secret: xyz", "app.Secret: [redacted]"},
        TextCase{"apiKeyDashed", "api-key=abc", "api-key=[redacted]"},
        TextCase{"passwordIsInWords", "password is hunter2", "password is [redacted]"},
        TextCase{"passwordWasInWords", "his Password was hunter2, sadly", "his Password was [redacted], sadly"},
        TextCase{"arabicPasswordInWords", "كلمة المرور هي hunter2", "كلمة المرور هي [redacted]"},
        TextCase{"arabicPasswordColon", "كلمة السر: ١٢٣٤٥٦", "كلمة السر: [redacted]"},
        // Card numbers: 13 to 19 digits that pass the Luhn check.
        TextCase{"cardInGroupsOfFour", "card 4111 1111 1111 1111 declined", "card [redacted] declined"},
        TextCase{"cardWithDashes", "4111-1111-1111-1111", "[redacted]"},
        TextCase{"cardOfFifteen", "amex 378282246310005 ok", "amex [redacted] ok"},
        TextCase{"cardOfNineteen", "pan 6011000990139424009", "pan [redacted]"},
        // Ordinary text is left whole.
        TextCase{"sixteenDigitsFailingLuhnStay", "ref 4111 1111 1111 1112", "ref 4111 1111 1111 1112"},
        TextCase{"pricesStay", "total SAR 1,234.50 paid 1234.50 change 0.50", "total SAR 1,234.50 paid 1234.50 change 0.50"},
        TextCase{"arabicPriceStays", "المجموع ١٢٫٥٠ ر.س", "المجموع ١٢٫٥٠ ر.س"},
        TextCase{"orderNumbersStay", "order #1042 (A-17) receipt 000123 table 12 of 2026-12-14",
                 "order #1042 (A-17) receipt 000123 table 12 of 2026-12-14"},
        TextCase{"timesStay", "closed at 2026-12-14T09:30:15.123Z after 01:05:00, 14:30",
                 "closed at 2026-12-14T09:30:15.123Z after 01:05:00, 14:30"},
        TextCase{"pingStays", "ping 4821 ms to the printer", "ping 4821 ms to the printer"},
        TextCase{"passwordWithoutAValueStays", "password reset screen opened", "password reset screen opened"}),
    [](const auto& info) { return std::string(info.param.name); });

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
      "otpCode", "sessionId", "Session-Token", "pass", "pin", "otp", "key", "auth", "pwd"};
  for (const QString& key : keys) {
    SCOPED_TRACE(key.toStdString());
    EXPECT_TRUE(isPiiKey(key));
    EXPECT_EQ(scrubMap(QJsonObject{{key, QStringLiteral("v1")}}), (QJsonObject{{key, QStringLiteral("[redacted]")}}));
    EXPECT_EQ(scrubText(QStringLiteral("sent ") + key + QStringLiteral("=v1 ok")),
              QStringLiteral("sent ") + key + QStringLiteral("=[redacted] ok"));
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
                      KeyCase{"ping", false}, KeyCase{"pinned", false}, KeyCase{"spinner", false},
                      KeyCase{"shipping_method", false}, KeyCase{"passage", false}, KeyCase{"keyboard", false},
                      KeyCase{"floor_plan", false}, KeyCase{"table", false}, KeyCase{"order_number", false}),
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
