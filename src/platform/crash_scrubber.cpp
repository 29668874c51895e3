#include "platform/crash_scrubber.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <utility>

#include "core_bridge/bridge_exception.h"

namespace kavro {
namespace {

// Dotted names that look personal but are not.
const QSet<QString>& safeNames() {
  static const QSet<QString> names{
      QStringLiteral("os.name"),      QStringLiteral("runtime.name"),     QStringLiteral("browser.name"),
      QStringLiteral("sdk.name"),     QStringLiteral("job.name"),         QStringLiteral("app.name"),
      QStringLiteral("package.name"), QStringLiteral("integration.name"), QStringLiteral("transaction.name"),
      QStringLiteral("span.name"),    QStringLiteral("event.name"),       QStringLiteral("device.family"),
      QStringLiteral("device.model"),
  };
  return names;
}

// Short keys that are personal only as a whole key ("pin" is, "ping" is not).
const QStringList& exactPiiKeys() {
  static const QStringList keys{
      QStringLiteral("pass"),  QStringLiteral("pin"),  QStringLiteral("otp"),   QStringLiteral("lat"),
      QStringLiteral("lng"),   QStringLiteral("lon"),  QStringLiteral("ssn"),   QStringLiteral("nid"),
      QStringLiteral("dob"),   QStringLiteral("tel"),  QStringLiteral("addr"),  QStringLiteral("key"),
      QStringLiteral("auth"),  QStringLiteral("user"), QStringLiteral("owner"), QStringLiteral("uid"),
      QStringLiteral("cvv"),   QStringLiteral("cvc"),  QStringLiteral("gps"),   QStringLiteral("pwd"),
      QStringLiteral("floor"),
  };
  return keys;
}

// Fragments that make any key containing them personal. A name is personal by its own rule (namesAPerson).
const QStringList& personalFragments() {
  static const QStringList fragments{
      QStringLiteral("phone"),       QStringLiteral("mobile"),      QStringLiteral("msisdn"),
      QStringLiteral("whatsapp"),    QStringLiteral("email"),       QStringLiteral("customer"),
      QStringLiteral("recipient"),   QStringLiteral("address"),     QStringLiteral("street"),
      QStringLiteral("building"),    QStringLiteral("apartment"),   QStringLiteral("landmark"),
      QStringLiteral("unit_number"), QStringLiteral("delivery_notes"), QStringLiteral("postcode"),
      QStringLiteral("zipcode"),     QStringLiteral("latitude"),    QStringLiteral("longitude"),
      QStringLiteral("coordinate"),  QStringLiteral("geolocation"), QStringLiteral("national_id"),
      QStringLiteral("nationalid"),  QStringLiteral("passport"),    QStringLiteral("salary"),
      QStringLiteral("wage"),        QStringLiteral("payslip"),     QStringLiteral("payroll"),
      QStringLiteral("iban"),        QStringLiteral("card_number"), QStringLiteral("cardnumber"),
  };
  return fragments;
}

// Fragments that make any key containing them a secret's.
const QStringList& secretFragments() {
  static const QStringList fragments{
      QStringLiteral("password"),    QStringLiteral("passwd"),        QStringLiteral("passphrase"),
      QStringLiteral("secret"),      QStringLiteral("token"),         QStringLiteral("credential"),
      QStringLiteral("cookie"),      QStringLiteral("jwt"),           QStringLiteral("bearer"),
      QStringLiteral("api_key"),     QStringLiteral("apikey"),        QStringLiteral("authorization"),
      QStringLiteral("signature"),   QStringLiteral("private_key"),   QStringLiteral("privatekey"),
      QStringLiteral("pin_hash"),    QStringLiteral("pinhash"),       QStringLiteral("otp_code"),
      QStringLiteral("sessionid"),   QStringLiteral("session_token"),
  };
  return fragments;
}

// Words that name a secret wherever they stand in a key, however it is written ("approval_pin",
// "managerPin", "PIN-code", "card_cvv"); unlike the short keys above, which are personal only whole.
const QStringList& secretWords() {
  static const QStringList words{
      QStringLiteral("pin"), QStringLiteral("pass"), QStringLiteral("passcode"), QStringLiteral("pwd"),
      QStringLiteral("otp"), QStringLiteral("cvv"),  QStringLiteral("cvc"),
  };
  return words;
}

// Short secret words that also name a secret inside one word run together: after another word of at least
// three letters ("userpin", "adminpwd"), or followed by a plural or by what such a key holds ("pincode",
// "pins"). Not "spin", "pinned", "ping", "shipping".
bool isRunTogetherSecret(const QString& word) {
  static const QStringList stems{QStringLiteral("pin"), QStringLiteral("pwd"), QStringLiteral("otp")};
  static const QStringList endings{QStringLiteral("s"),    QStringLiteral("code"),   QStringLiteral("codes"),
                                   QStringLiteral("hash"), QStringLiteral("number"), QStringLiteral("num"),
                                   QStringLiteral("no")};
  for (const QString& stem : stems) {
    for (qsizetype at = word.indexOf(stem); at >= 0; at = word.indexOf(stem, at + 1)) {
      const QStringView before = QStringView(word).left(at);
      const QStringView after = QStringView(word).mid(at + stem.size());
      const bool joined = before.size() >= 3 && std::all_of(before.begin(), before.end(), [](QChar c) {
                            return c.isLetter();
                          });
      if ((before.isEmpty() || joined) && (after.isEmpty() || endings.contains(after))) return true;
    }
  }
  return false;
}

// The Arabic names of a PIN or a password, two words each with or without the article: "كلمة المرور",
// "كلمة السر", "الرقم السري", "الرمز السري", "رمز الدخول", "رقم التعريف الشخصي" (its last two words).
bool isArabicSecretName(QStringView first, QStringView second) {
  const auto bare = [](QStringView word) {
    return word.startsWith(u"ال") && word.size() > 3 ? word.mid(2) : word;
  };
  static const QStringList heads{QStringLiteral("كلمة"), QStringLiteral("رقم"), QStringLiteral("رمز"),
                                 QStringLiteral("تعريف")};
  static const QStringList tails{QStringLiteral("مرور"), QStringLiteral("سر"),   QStringLiteral("سري"),
                                 QStringLiteral("سرية"), QStringLiteral("دخول"), QStringLiteral("شخصي")};
  return heads.contains(bare(first)) && tails.contains(bare(second));
}

// What a name may be the name of without being a person's: the system's own things. A name of anything
// else (a customer, a user, a display name, a bare "name") is taken for a person's.
const QStringList& namedThings() {
  static const QStringList things{
      QStringLiteral("host"),     QStringLiteral("item"),    QStringLiteral("product"), QStringLiteral("menu"),
      QStringLiteral("category"), QStringLiteral("modifier"), QStringLiteral("addon"),  QStringLiteral("option"),
      QStringLiteral("variant"),  QStringLiteral("size"),    QStringLiteral("combo"),   QStringLiteral("meal"),
      QStringLiteral("deal"),     QStringLiteral("discount"), QStringLiteral("tax"),    QStringLiteral("method"),
      QStringLiteral("station"),  QStringLiteral("kitchen"), QStringLiteral("printer"), QStringLiteral("till"),
      QStringLiteral("table"),    QStringLiteral("section"), QStringLiteral("branch"),  QStringLiteral("brand"),
      QStringLiteral("file"),     QStringLiteral("path"),    QStringLiteral("dir"),     QStringLiteral("folder"),
      QStringLiteral("app"),      QStringLiteral("os"),      QStringLiteral("sdk"),     QStringLiteral("package"),
      QStringLiteral("module"),   QStringLiteral("class"),   QStringLiteral("type"),    QStringLiteral("field"),
      QStringLiteral("column"),   QStringLiteral("screen"),  QStringLiteral("route"),   QStringLiteral("page"),
      QStringLiteral("tab"),      QStringLiteral("widget"),  QStringLiteral("font"),    QStringLiteral("queue"),
      QStringLiteral("event"),    QStringLiteral("job"),     QStringLiteral("report"),  QStringLiteral("role"),
      QStringLiteral("service"),  QStringLiteral("server"),  QStringLiteral("domain"),  QStringLiteral("locale"),
      QStringLiteral("language"), QStringLiteral("currency"), QStringLiteral("unit"),   QStringLiteral("tag"),
      QStringLiteral("theme"),    QStringLiteral("span"),    QStringLiteral("transaction"),
  };
  return things;
}

// Whether the key names a person: a word "name" (or ending in it, "username", "hostname") whose
// qualifier (the rest of its word, else the word before it) is not one of the system's own things.
bool namesAPerson(const QStringList& words) {
  for (qsizetype i = 0; i < words.size(); ++i) {
    QStringView word = words[i];
    if (word.endsWith(u"names")) word.chop(1);
    if (!word.endsWith(u"name")) continue;
    const QStringView qualifier =
        word.size() > 4 ? word.chopped(4) : (i > 0 ? QStringView(words[i - 1]) : QStringView());
    if (!namedThings().contains(qualifier)) return true;
  }
  return false;
}

// A key's words in lower case: split at anything but letters and digits, and where a capital starts
// a word ("managerPin", "PINCode").
QStringList keyWords(const QString& key) {
  QStringList words;
  QString word;
  for (qsizetype i = 0; i < key.size(); ++i) {
    const QChar c = key[i];
    if (!c.isLetterOrNumber()) {
      if (!word.isEmpty()) words << word;
      word.clear();
      continue;
    }
    const bool startsWord = c.isUpper() && i > 0 &&
                            (key[i - 1].isLower() || key[i - 1].isDigit() ||
                             (key[i - 1].isUpper() && i + 1 < key.size() && key[i + 1].isLower()));
    if (startsWord && !word.isEmpty()) {
      words << word;
      word.clear();
    }
    word += c.toLower();
  }
  if (!word.isEmpty()) words << word;
  return words;
}

// Every class is spelled out in ASCII: \w and \d would follow the engine's Unicode settings.
QRegularExpression compiled(const QString& pattern, QRegularExpression::PatternOptions options = {}) {
  QRegularExpression re(pattern, options);
  Q_ASSERT(re.isValid());
  re.optimize();
  return re;
}

// Digits as a keyboard of either script types them.
#define KAVRO_DIGITS "0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}"
#define KAVRO_ANY_DIGIT "[" KAVRO_DIGITS "]"
#define KAVRO_SPACE "[ \\t\\n\\r\\f\\v]"

// The pieces a labelled value is written with. A key's quotes, plain, escaped once or more inside a
// message, or URL-encoded; its separator, URL-encoded too.
#define KAVRO_QUOTE "(?:\\\\*\"|%22|')"
#define KAVRO_SEPARATOR KAVRO_SPACE "*(?:[:=]|%3[AaDd])" KAVRO_SPACE "*"
// A word of a value: up to a delimiter, written or URL-encoded (an encoded space stays inside it).
#define KAVRO_WORD \
  "(?:\\[redacted\\]|(?:(?!%(?:2[26CcFf]|3[BbFf]|23))[^,;&/?|>)}\\]\" \\t\\n\\r\\f\\v\\x{060C}\\x{061B}])+)"
// A value: quoted (escaped or URL-encoded quotes included), a list, a number (its digits in groups, as
// a phone or a card is written), or every word up to the end of its clause (a delimiter, a line's end,
// a sentence's end or the next "label:"), since a name or a password may be several words.
#define KAVRO_VALUE                                                                                   \
  "(?:\\\\+\"(?:[^\"\\\\]|\\\\+[^\"\\\\])*\\\\+\"|\"[^\"]*\"|'[^']*'|%22(?:(?!%22).)*%22|\\[[^\\[\\]]*\\]|" \
  "\\+?" KAVRO_ANY_DIGIT "+(?:[ \\-]{1,2}" KAVRO_ANY_DIGIT "+)*(?=[,;&|)}\\]\" \\t\\n\\r\\f\\v]|%|$)|"      \
  KAVRO_WORD "(?:(?<![.!?])[ \\t]+(?![A-Za-z0-9_.\\-\\x{0621}-\\x{064A}]+[ \\t]*(?:[:=]|%3[AaDd]))" KAVRO_WORD ")*)"

// "key: value", "key=value", "\"key\":\"value\"", "key%3Dvalue": groups "label" (all before the value),
// "key" and "value". Keys are picked by isPiiKey; the pattern only finds candidates.
const QRegularExpression& labelledPattern() {
  static const QRegularExpression re = [] {
    QStringList alternatives{QStringLiteral("name")};
    for (const QString& f : personalFragments() + secretFragments() + exactPiiKeys() + secretWords())
      alternatives << QRegularExpression::escape(f);
    return compiled(QStringLiteral("(?<label>" KAVRO_QUOTE "?(?<key>[A-Za-z0-9_]*(?:%1)[A-Za-z0-9_]*)" KAVRO_QUOTE
                                   "?" KAVRO_SEPARATOR ")(?<value>" KAVRO_VALUE ")")
                        .arg(alternatives.join(QLatin1Char('|'))),
                    QRegularExpression::CaseInsensitiveOption);
  }();
  return re;
}

const QRegularExpression& authSchemePattern() {
  static const QRegularExpression re =
      compiled(QStringLiteral(R"re(\b(bearer|basic|token)[ \t\n\r\f\v]+[A-Za-z0-9\-._~+/=]{8,})re"),
               QRegularExpression::CaseInsensitiveOption);
  return re;
}

// The Arabic names of a PIN and of a password (isArabicSecretName), with or without the article.
#define KAVRO_ARABIC_PIN "(?:ال)?(?:رقم|رمز)[ \\t_]+(?:ال)?(?:سري|شخصي)"
#define KAVRO_ARABIC_SECRET \
  "(?:ال)?(?:كلمة|رقم|رمز|تعريف)[ \\t_]+(?:ال)?(?:مرور|سرية|سري|سر|دخول|شخصي)"

// A PIN named in prose, its digits glued on or after a separator or words: "PIN 4821", "PIN4821",
// "pin no. 4821", "pin code 4821", "PIN-4821", "PIN is ٤٨٢١", "الرقم السري ٤٨٢١". Group "label" is all
// before the digits.
const QRegularExpression& spokenPinPattern() {
  static const QRegularExpression re = compiled(
      QStringLiteral("(?<label>\\bpin(?:[ \\t_-]*(?:code|number|num|no\\.?|nr\\.?))?"
                     "(?:[ \\t]+(?:is|was)[ \\t]+|[ \\t]*(?:[-#:=]|%3[AaDd]|%23)[ \\t]*|[ \\t]*)"
                     "|" KAVRO_ARABIC_PIN "(?:[ \\t]+(?:هو|هي)[ \\t]+|[ \\t]*[:=][ \\t]*|[ \\t]+))"
                     KAVRO_ANY_DIGIT "{3,12}(?!" KAVRO_ANY_DIGIT ")"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// A password written in words, in either language, up to the end of its clause: "password is correct
// horse", "pwd: x", "كلمة المرور هي x", "{\"كلمة_المرور\":\"x\"}". The label needs "is" or a separator:
// "كلمة المرور غير صحيحة" (the password is wrong) says nothing secret. Group "label" is all before
// the value.
const QRegularExpression& writtenPasswordPattern() {
  static const QRegularExpression re = compiled(
      QStringLiteral("(?<label>" KAVRO_QUOTE "?(?:\\b(?:pass(?:word|phrase|code)|passwd|pwd)\\b|" KAVRO_ARABIC_SECRET
                     ")" KAVRO_QUOTE "?(?:[ \\t]+(?:is|was|هي|هو)[ \\t]+|" KAVRO_SEPARATOR "))"
                     "(?!\\[redacted\\])(?<value>" KAVRO_VALUE ")"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// A run of digits in groups split the same way throughout (spaces, two spaces, dashes or dots): a card
// number when it has 13 to 19 digits and passes the Luhn check.
const QRegularExpression& cardPattern() {
  static const QRegularExpression re = compiled(QStringLiteral(
      "(?<![A-Za-z0-9_." KAVRO_DIGITS "])" KAVRO_ANY_DIGIT "+(?:(?<split> {1,2}|[.\\-])" KAVRO_ANY_DIGIT
      "+)?(?:\\k<split>" KAVRO_ANY_DIGIT "+)*(?![A-Za-z0-9_" KAVRO_DIGITS "])"));
  return re;
}

bool passesLuhn(const QString& run) {
  int sum = 0;
  int count = 0;
  for (qsizetype i = run.size() - 1; i >= 0; --i) {
    if (!run[i].isDigit()) continue;
    int digit = run[i].digitValue();
    if (count++ % 2 == 1) digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
    sum += digit;
  }
  return count >= 13 && count <= 19 && sum % 10 == 0;
}

const QRegularExpression& emailPattern() {
  static const QRegularExpression re =
      compiled(QStringLiteral(R"re([A-Za-z0-9_.+-]+@[A-Za-z0-9_-]+\.[A-Za-z0-9_.-]+)re"));
  return re;
}

const QRegularExpression& phonePattern() {
  static const QRegularExpression re = compiled(QStringLiteral(
      "(?<![A-Za-z0-9_.])\\+?" KAVRO_ANY_DIGIT "[" KAVRO_DIGITS " ()\\-]{6,18}" KAVRO_ANY_DIGIT "(?![A-Za-z0-9_.])"));
  return re;
}

// The segments of a path (or of anything split by slashes).
const QRegularExpression& pathSegmentPattern() {
  static const QRegularExpression re = compiled(QStringLiteral("[^/?#&=\"'<> \\t\\n\\r\\f\\v]+"));
  return re;
}

#undef KAVRO_ARABIC_SECRET
#undef KAVRO_ARABIC_PIN
#undef KAVRO_VALUE
#undef KAVRO_WORD
#undef KAVRO_SEPARATOR
#undef KAVRO_QUOTE
#undef KAVRO_SPACE
#undef KAVRO_ANY_DIGIT
#undef KAVRO_DIGITS

// Every match replaced by what `replacement` makes of it.
template <class Replace>
QString replaceEach(const QString& text, const QRegularExpression& re, Replace&& replacement) {
  QRegularExpressionMatchIterator it = re.globalMatch(text);
  if (!it.hasNext()) return text;
  QString out;
  out.reserve(text.size());
  qsizetype done = 0;
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(text).mid(done, m.capturedStart() - done);
    out += replacement(m);
    done = m.capturedEnd();
  }
  out += QStringView(text).mid(done);
  return out;
}

// Whether the key, or its words however it separates them ("api-key", "cardNumber", "Session Token"),
// holds one of the fragments.
bool hasFragment(const QString& lowerKey, const QStringList& words, const QStringList& fragments) {
  const QString joined = words.join(QLatin1Char('_'));
  const QString run = words.join(QString());
  for (const QString& fragment : fragments) {
    if (lowerKey.contains(fragment) || joined.contains(fragment) ||
        run.contains(QString(fragment).remove(QLatin1Char('_'))))
      return true;
  }
  return false;
}

// Whether a key names a secret (a PIN, a password, a token), in either language.
bool isSecretKey(const QString& lowerKey, const QStringList& words) {
  for (qsizetype i = 0; i < words.size(); ++i) {
    if (secretWords().contains(words[i]) || isRunTogetherSecret(words[i])) return true;
    if (i + 1 < words.size() && isArabicSecretName(words[i], words[i + 1])) return true;
  }
  return hasFragment(lowerKey, words, secretFragments());
}

// A secret in a path: the segment after one that names a secret ("/staff/pin/4821/verify",
// "/token/abc123/refresh").
QString scrubPathSecrets(const QString& text) {
  if (!text.contains(QLatin1Char('/'))) return text;
  qsizetype secretEnds = -1;  // where the last segment that names a secret ends
  return replaceEach(text, pathSegmentPattern(), [&](const QRegularExpressionMatch& m) {
    const QString segment = m.captured(0);
    const bool follows = secretEnds >= 0 && m.capturedStart() == secretEnds + 1 && text[secretEnds] == QLatin1Char('/');
    secretEnds = isSecretKey(segment.toLower(), keyWords(segment)) ? m.capturedEnd() : -1;
    return follows && segment != kRedacted ? kRedacted : segment;
  });
}

bool isNativeCoreFailure(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const CorePanic&) {
    return true;
  } catch (const CoreGenericFailure&) {
    return true;
  } catch (...) {
    return false;
  }
}

QString addressBeforeQuery(const QString& url) {
  const qsizetype query = url.indexOf(QLatin1Char('?'));
  return query < 0 ? url : url.left(query);
}

}  // namespace

bool isPiiPath(const std::optional<QString>& parent, const QString& key) {
  const QString k = key.toLower();
  if (parent && safeNames().contains(parent->toLower() + QLatin1Char('.') + k)) return false;
  if (safeNames().contains(k)) return false;
  if (exactPiiKeys().contains(k)) return true;
  const QStringList words = keyWords(key);
  return isSecretKey(k, words) || namesAPerson(words) || hasFragment(k, words, personalFragments());
}

bool isPiiKey(const QString& key) {
  return isPiiPath(std::nullopt, key);
}

bool looksLikePhoneNumber(const QString& text) {
  QString digits;
  for (const QChar c : text) {
    if (c.isDigit()) digits += QChar(u'0' + c.digitValue());
  }
  if (digits.size() < 9 || digits.size() > 15) return false;
  // With the international prefix ("+", "00") or the trunk prefix ("0").
  if (text.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('0'))) return true;
  // Without either: a calling code of the region and a subscriber number of 8 to 10 digits...
  static const QStringList callingCodes{
      QStringLiteral("20"),  QStringLiteral("212"), QStringLiteral("213"), QStringLiteral("216"),
      QStringLiteral("218"), QStringLiteral("249"), QStringLiteral("961"), QStringLiteral("962"),
      QStringLiteral("963"), QStringLiteral("964"), QStringLiteral("965"), QStringLiteral("966"),
      QStringLiteral("967"), QStringLiteral("968"), QStringLiteral("970"), QStringLiteral("971"),
      QStringLiteral("973"), QStringLiteral("974")};
  for (const QString& code : callingCodes) {
    const qsizetype subscriber = digits.size() - code.size();
    if (digits.startsWith(code) && subscriber >= 8 && subscriber <= 10) return true;
  }
  // ...or a mobile number in its national form with its 0 left off: 5x xxx xxxx in the Gulf, 1x xxxx xxxx
  // in Egypt.
  if (digits.size() == 9 && digits.startsWith(QLatin1Char('5'))) return true;
  static const QStringList egyptianMobiles{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
                                           QStringLiteral("15")};
  return digits.size() == 10 && egyptianMobiles.contains(digits.left(2));
}

QString scrubText(const QString& text) {
  if (text.isEmpty()) return text;
  QString out = replaceEach(text, authSchemePattern(), [](const QRegularExpressionMatch& m) {
    return m.captured(1) + QLatin1Char(' ') + kRedacted;
  });
  out = replaceEach(out, labelledPattern(), [](const QRegularExpressionMatch& m) {
    if (m.captured(u"value").startsWith(kRedacted) || !isPiiKey(m.captured(u"key"))) return m.captured(0);
    return m.captured(u"label") + kRedacted;
  });
  const auto keepLabel = [](const QRegularExpressionMatch& m) { return m.captured(u"label") + kRedacted; };
  out = replaceEach(out, spokenPinPattern(), keepLabel);
  out = replaceEach(out, writtenPasswordPattern(), keepLabel);
  out = scrubPathSecrets(out);
  out = replaceEach(out, emailPattern(), [](const QRegularExpressionMatch&) { return kRedacted; });
  out = replaceEach(out, cardPattern(), [](const QRegularExpressionMatch& m) {
    return passesLuhn(m.captured(0)) ? kRedacted : m.captured(0);
  });
  return replaceEach(out, phonePattern(), [](const QRegularExpressionMatch& m) {
    return looksLikePhoneNumber(m.captured(0)) ? kRedacted : m.captured(0);
  });
}

QJsonValue scrubValue(const QJsonValue& value, const std::optional<QString>& path) {
  if (value.isString()) return scrubText(value.toString());
  if (value.isObject()) return scrubMap(value.toObject(), path);
  if (value.isArray()) {
    QJsonArray items;
    for (const QJsonValue& item : value.toArray()) items.append(scrubValue(item, path));
    return items;
  }
  return value;
}

QJsonObject scrubMap(const QJsonObject& map, const std::optional<QString>& path) {
  QJsonObject out;
  for (auto it = map.begin(); it != map.end(); ++it) {
    out.insert(it.key(),
               isPiiPath(path, it.key()) ? QJsonValue(kRedacted) : scrubValue(it.value(), it.key()));
  }
  return out;
}

CrashBreadcrumb scrubBreadcrumb(CrashBreadcrumb crumb) {
  if (crumb.message) crumb.message = scrubText(*crumb.message);
  crumb.data = scrubMap(crumb.data);
  crumb.category = scrubText(crumb.category);
  crumb.level = scrubText(crumb.level);
  return crumb;
}

CrashBreadcrumb beforeBreadcrumb(CrashBreadcrumb crumb) {
  return scrubBreadcrumb(std::move(crumb));
}

CrashEvent beforeSend(CrashEvent event) {
  if (isNativeCoreFailure(event.error)) event.tags.insert(QStringLiteral("source"), kNativeCoreSource);
  event.user.reset();
  if (event.request) {
    const QString url = event.request->value(QLatin1String("url")).toString();
    event.request = QJsonObject{{QStringLiteral("url"), scrubText(addressBeforeQuery(url))}};
  }
  for (CrashException& e : event.exceptions) {
    e.type = scrubText(e.type);
    e.value = scrubText(e.value);
    e.stacktrace = scrubText(e.stacktrace);
  }
  for (CrashBreadcrumb& crumb : event.breadcrumbs) crumb = scrubBreadcrumb(std::move(crumb));
  for (auto it = event.tags.begin(); it != event.tags.end(); ++it) {
    it.value() = isPiiKey(it.key()) ? kRedacted : scrubText(it.value());
  }
  event.extras = scrubMap(event.extras);
  // Texts a caller or a log line fills in can carry personal data as much as the ones above.
  event.level = scrubText(event.level);
  event.logger = scrubText(event.logger);
  if (event.message) event.message = scrubText(*event.message);
  for (QString& part : event.fingerprint) part = scrubText(part);
  return event;
}

}  // namespace kavro
