#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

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
        TextCase{"arabicAroundAPhone", "اتصل 01012345678 الآن", "اتصل [redacted] الآن"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PiiKeys, EveryExactKeyAndFragmentIsPersonal) {
  const QStringList exact{"pass", "pin",  "otp",  "lat",   "lng", "lon", "ssn", "nid", "dob", "tel",  "addr",
                          "key",  "auth", "user", "owner", "uid", "cvv", "cvc", "gps", "pwd", "floor"};
  for (const QString& key : exact) {
    EXPECT_TRUE(isPiiKey(key)) << key.toStdString();
    EXPECT_TRUE(isPiiKey(key.toUpper())) << key.toStdString();
    EXPECT_FALSE(isPiiKey(key + QStringLiteral("_x")))
        << key.toStdString() << " is personal only as a whole key";
  }
  const QStringList fragments{
      "phone",      "mobile",      "msisdn",         "whatsapp",      "email",      "name",
      "customer",   "recipient",   "address",        "street",        "building",   "apartment",
      "landmark",   "unit_number", "delivery_notes", "postcode",      "zipcode",    "latitude",
      "longitude",  "coordinate",  "geolocation",    "national_id",   "nationalid", "passport",
      "salary",     "wage",        "payslip",        "payroll",       "password",   "passwd",
      "passphrase", "secret",      "token",          "credential",    "cookie",     "jwt",
      "bearer",     "api_key",     "apikey",         "authorization", "signature",  "private_key",
      "privatekey", "pin_hash",    "pinhash",        "otp_code",      "sessionid",  "session_token",
      "iban",       "card_number", "cardnumber"};
  ASSERT_EQ(fragments.size(), 51);
  for (const QString& fragment : fragments) {
    EXPECT_TRUE(isPiiKey(QStringLiteral("x_") + fragment.toUpper() + QStringLiteral("_y")))
        << fragment.toStdString();
    // The text pattern finds them too, as part of a longer label.
    EXPECT_EQ(scrubText(QStringLiteral("my") + fragment + QStringLiteral("=v1")),
              QStringLiteral("my") + fragment + QStringLiteral("=[redacted]"))
        << fragment.toStdString();
  }
}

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
