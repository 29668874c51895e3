#include "platform/crash_scrubber.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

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

// Fragments that make any key containing them personal.
const QStringList& piiKeyFragments() {
  static const QStringList fragments{
      QStringLiteral("phone"),         QStringLiteral("mobile"),      QStringLiteral("msisdn"),
      QStringLiteral("whatsapp"),      QStringLiteral("email"),       QStringLiteral("name"),
      QStringLiteral("customer"),      QStringLiteral("recipient"),   QStringLiteral("address"),
      QStringLiteral("street"),        QStringLiteral("building"),    QStringLiteral("apartment"),
      QStringLiteral("landmark"),      QStringLiteral("unit_number"), QStringLiteral("delivery_notes"),
      QStringLiteral("postcode"),      QStringLiteral("zipcode"),     QStringLiteral("latitude"),
      QStringLiteral("longitude"),     QStringLiteral("coordinate"),  QStringLiteral("geolocation"),
      QStringLiteral("national_id"),   QStringLiteral("nationalid"),  QStringLiteral("passport"),
      QStringLiteral("salary"),        QStringLiteral("wage"),        QStringLiteral("payslip"),
      QStringLiteral("payroll"),       QStringLiteral("password"),    QStringLiteral("passwd"),
      QStringLiteral("passphrase"),    QStringLiteral("secret"),      QStringLiteral("token"),
      QStringLiteral("credential"),    QStringLiteral("cookie"),      QStringLiteral("jwt"),
      QStringLiteral("bearer"),        QStringLiteral("api_key"),     QStringLiteral("apikey"),
      QStringLiteral("authorization"), QStringLiteral("signature"),   QStringLiteral("private_key"),
      QStringLiteral("privatekey"),    QStringLiteral("pin_hash"),    QStringLiteral("pinhash"),
      QStringLiteral("otp_code"),      QStringLiteral("sessionid"),   QStringLiteral("session_token"),
      QStringLiteral("iban"),          QStringLiteral("card_number"), QStringLiteral("cardnumber"),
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

// Group 1 the label with its quotes and separator, group 3 the key, group 4 the value.
const QRegularExpression& labelledPattern() {
  static const QRegularExpression re = [] {
    QStringList alternatives;
    for (const QString& f : piiKeyFragments() + exactPiiKeys()) alternatives << QRegularExpression::escape(f);
    return compiled(
        QStringLiteral(R"re((("?)([A-Za-z0-9_]*(?:%1)[A-Za-z0-9_]*)"?[ \t\n\r\f\v]*[:=][ \t\n\r\f\v]*))re"
                       R"re(("[^"]*"|'[^']*'|\[redacted\]|[^,;&/? \t\n\r\f\v>)}\]"]+))re")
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

// Digits as a keyboard of either script types them.
#define KAVRO_ANY_DIGIT "[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]"

// "PIN 4821", "pin code 4821", "PIN-4821", "PIN is ٤٨٢١": a PIN named in prose. Group 1 is all before the
// digits.
const QRegularExpression& spokenPinPattern() {
  static const QRegularExpression re = compiled(
      QStringLiteral(R"re(\b(pin(?:[ \t_-]*code)?(?:[ \t]+(?:is|was)[ \t]+|[ \t]*[-#:=][ \t]*|[ \t]+)))re"
                     KAVRO_ANY_DIGIT "{3,12}(?!" KAVRO_ANY_DIGIT ")"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// A password written in words: "password is hunter2", "pwd: x", "كلمة المرور هي x". Group 1 is all
// before the value.
const QRegularExpression& writtenPasswordPattern() {
  static const QRegularExpression re = compiled(
      QStringLiteral(R"re(((?:\b(?:pass(?:word|phrase|code)|passwd|pwd)\b(?:[ \t]+(?:is|was)[ \t]+|[ \t]*[:=][ \t]*)))re"
                     R"re(|(?:كلمة[ \t]+(?:المرور|السر)|الرمز[ \t]+السري|رمز[ \t]+المرور)(?:[ \t]+هي[ \t]+|[ \t]*[:=][ \t]*|[ \t]+)))re"
                     R"re((?!\[redacted\])[^ \t\n\r\f\v,;]+)re"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// A run of 13 to 19 digits, in groups split by spaces or dashes: a card number when it passes the Luhn
// check.
const QRegularExpression& cardPattern() {
  static const QRegularExpression re =
      compiled(QStringLiteral(R"re((?<![A-Za-z0-9_.])[0-9](?:[ \-]?[0-9]){12,18}(?![A-Za-z0-9_]))re"));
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

#undef KAVRO_ANY_DIGIT

const QRegularExpression& emailPattern() {
  static const QRegularExpression re =
      compiled(QStringLiteral(R"re([A-Za-z0-9_.+-]+@[A-Za-z0-9_-]+\.[A-Za-z0-9_.-]+)re"));
  return re;
}

const QRegularExpression& phonePattern() {
  static const QRegularExpression re = compiled(
      QStringLiteral(R"re((?<![A-Za-z0-9_.])(?:\+|00)?[0-9][0-9 ()\-]{6,18}[0-9](?![A-Za-z0-9_.]))re"));
  return re;
}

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
  for (const QString& word : words) {
    if (secretWords().contains(word)) return true;
  }
  // A fragment however the key separates its words: "api-key", "cardNumber", "Session Token".
  const QString joined = words.join(QLatin1Char('_'));
  const QString run = words.join(QString());
  for (const QString& fragment : piiKeyFragments()) {
    if (k.contains(fragment) || joined.contains(fragment) || run.contains(QString(fragment).remove(QLatin1Char('_'))))
      return true;
  }
  return false;
}

bool isPiiKey(const QString& key) {
  return isPiiPath(std::nullopt, key);
}

bool looksLikePhoneNumber(const QString& text) {
  const bool international = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1String("00"));
  QString digits;
  for (const QChar c : text) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  }
  if (digits.size() < 9 || digits.size() > 15) return false;
  if (international) return true;
  return digits.startsWith(QLatin1Char('0')) || digits.startsWith(QLatin1String("20"));
}

QString scrubText(const QString& text) {
  if (text.isEmpty()) return text;
  QString out = replaceEach(text, authSchemePattern(), [](const QRegularExpressionMatch& m) {
    return m.captured(1) + QLatin1Char(' ') + kRedacted;
  });
  out = replaceEach(out, labelledPattern(), [](const QRegularExpressionMatch& m) {
    if (m.captured(4).startsWith(kRedacted) || !isPiiKey(m.captured(3))) return m.captured(0);
    return m.captured(1) + kRedacted;
  });
  const auto keepLabel = [](const QRegularExpressionMatch& m) { return m.captured(1) + kRedacted; };
  out = replaceEach(out, spokenPinPattern(), keepLabel);
  out = replaceEach(out, writtenPasswordPattern(), keepLabel);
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
