#include "platform/crash_scrubber.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

#include "core_bridge/bridge_exception.h"
#include "platform/crash_scrubber_text.h"

namespace kavro {
namespace {

using namespace scrub;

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
      QStringLiteral("floor"), QStringLiteral("refresh"), QStringLiteral("hmac"), QStringLiteral("mdp"),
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

// Fragments that make any key containing them a secret's, in the languages staff type keys in too.
const QStringList& secretFragments() {
  static const QStringList fragments{
      QStringLiteral("password"),    QStringLiteral("passwd"),        QStringLiteral("passphrase"),
      QStringLiteral("secret"),      QStringLiteral("token"),         QStringLiteral("credential"),
      QStringLiteral("cookie"),      QStringLiteral("jwt"),           QStringLiteral("bearer"),
      QStringLiteral("api_key"),     QStringLiteral("apikey"),        QStringLiteral("authorization"),
      QStringLiteral("signature"),   QStringLiteral("private_key"),   QStringLiteral("privatekey"),
      QStringLiteral("pin_hash"),    QStringLiteral("pinhash"),       QStringLiteral("otp_code"),
      QStringLiteral("sessionid"),   QStringLiteral("session_token"), QStringLiteral("passwort"),
      QStringLiteral("kennwort"),    QStringLiteral("contraseña"),    QStringLiteral("contrasena"),
      QStringLiteral("motdepasse"),  QStringLiteral("mot_de_passe"),  QStringLiteral("senha"),
  };
  return fragments;
}

// Words that name a secret wherever they stand in a key, however it is written ("approval_pin",
// "managerPin", "PIN-code", "card_cvv", "req-sig"); unlike the short keys above, which are personal
// only whole.
const QStringList& secretWords() {
  static const QStringList words{
      QStringLiteral("pin"), QStringLiteral("pass"), QStringLiteral("passcode"), QStringLiteral("pwd"),
      QStringLiteral("otp"), QStringLiteral("cvv"),  QStringLiteral("cvc"),      QStringLiteral("sig"),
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

}  // namespace

namespace scrub {
QStringView withoutArticle(QStringView word) {
  return word.startsWith(u"ال") && word.size() > 3 ? word.mid(2) : word;
}
}  // namespace scrub

namespace {

// The Arabic names of a PIN or a password, two words each with or without the article: "كلمة المرور",
// "كلمة السر", "الرقم السري", "الرمز السري", "رمز الدخول", "رقم التعريف الشخصي" (its last two words).
bool isArabicSecretName(QStringView first, QStringView second) {
  static const QStringList heads{QStringLiteral("كلمة"), QStringLiteral("رقم"), QStringLiteral("رمز"),
                                 QStringLiteral("تعريف")};
  static const QStringList tails{QStringLiteral("مرور"), QStringLiteral("سر"),   QStringLiteral("سري"),
                                 QStringLiteral("سرية"), QStringLiteral("دخول"), QStringLiteral("شخصي")};
  return heads.contains(withoutArticle(first)) && tails.contains(withoutArticle(second));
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

// Whether a key names a secret (a PIN, a password, a token, a signature), in any language it is written in.
bool isSecretKey(const QString& lowerKey, const QStringList& words) {
  for (qsizetype i = 0; i < words.size(); ++i) {
    if (secretWords().contains(words[i]) || isRunTogetherSecret(words[i])) return true;
    if (i + 1 < words.size() && isArabicSecretName(words[i], words[i + 1])) return true;
  }
  return hasFragment(lowerKey, words, secretFragments());
}

// ---- codes ----------------------------------------------------------------------------------------
// A code is a secret when it opens something (a manager's approval, a sign-in, a door), and the
// system's own when it names a state or a thing (an error, a currency). A code nobody qualifies is
// taken for a secret when its value holds a digit: "4821" goes, "NOT_FOUND" stays.

const QStringList& secretCodeQualifiers() {
  static const QStringList words{
      QStringLiteral("approval"),     QStringLiteral("approver"),    QStringLiteral("approve"),
      QStringLiteral("manager"),      QStringLiteral("supervisor"),  QStringLiteral("admin"),
      QStringLiteral("access"),       QStringLiteral("auth"),        QStringLiteral("authorization"),
      QStringLiteral("security"),     QStringLiteral("verification"), QStringLiteral("verify"),
      QStringLiteral("confirmation"), QStringLiteral("confirm"),     QStringLiteral("otp"),
      QStringLiteral("sms"),          QStringLiteral("login"),       QStringLiteral("signin"),
      QStringLiteral("activation"),   QStringLiteral("activate"),    QStringLiteral("unlock"),
      QStringLiteral("reset"),        QStringLiteral("time"),        QStringLiteral("door"),
      QStringLiteral("safe"),         QStringLiteral("alarm"),       QStringLiteral("pairing"),
      QStringLiteral("recovery"),     QStringLiteral("backup"),      QStringLiteral("secret"),
      QStringLiteral("pass"),         QStringLiteral("pin"),         QStringLiteral("staff"),
      QStringLiteral("override"),     QStringLiteral("void"),        QStringLiteral("refund"),
  };
  return words;
}

const QStringList& systemCodeQualifiers() {
  static const QStringList words{
      QStringLiteral("error"),    QStringLiteral("err"),      QStringLiteral("status"),   QStringLiteral("http"),
      QStringLiteral("response"), QStringLiteral("exit"),     QStringLiteral("return"),   QStringLiteral("result"),
      QStringLiteral("reason"),   QStringLiteral("currency"), QStringLiteral("country"),  QStringLiteral("language"),
      QStringLiteral("lang"),     QStringLiteral("locale"),   QStringLiteral("region"),   QStringLiteral("tax"),
      QStringLiteral("item"),     QStringLiteral("product"),  QStringLiteral("sku"),      QStringLiteral("bar"),
      QStringLiteral("qr"),       QStringLiteral("branch"),   QStringLiteral("device"),   QStringLiteral("source"),
      QStringLiteral("op"),       QStringLiteral("key"),      QStringLiteral("char"),     QStringLiteral("unit"),
      QStringLiteral("color"),    QStringLiteral("colour"),   QStringLiteral("iso"),      QStringLiteral("category"),
      QStringLiteral("station"),  QStringLiteral("printer"),  QStringLiteral("table"),    QStringLiteral("event"),
      QStringLiteral("state"),    QStringLiteral("type"),     QStringLiteral("kind"),     QStringLiteral("fault"),
      QStringLiteral("failure"),  QStringLiteral("message"),  QStringLiteral("warning"),  QStringLiteral("zip"),
      QStringLiteral("post"),     QStringLiteral("area"),     QStringLiteral("dial"),     QStringLiteral("method"),
      QStringLiteral("payment"),  QStringLiteral("discount"), QStringLiteral("course"),   QStringLiteral("section"),
  };
  return words;
}

}  // namespace

namespace scrub {
// Arabic words that make "رمز" (a code) the system's own: an error's, a currency's, a country's.
const QStringList& arabicSystemCodeQualifiers() {
  static const QStringList words{
      QStringLiteral("خطأ"),  QStringLiteral("الخطأ"), QStringLiteral("حالة"), QStringLiteral("عملة"),
      QStringLiteral("دولة"), QStringLiteral("بلد"),   QStringLiteral("لغة"),  QStringLiteral("منتج"),
      QStringLiteral("صنف"),  QStringLiteral("ضريبة"), QStringLiteral("فرع"),  QStringLiteral("بريدي"),
      QStringLiteral("لون"),  QStringLiteral("طابعة"), QStringLiteral("جهاز"), QStringLiteral("استجابة"),
  };
  return words;
}
}  // namespace scrub

namespace {

enum class CodeKind { none, system, ifDigits, secret };

CodeKind codeKindOf(const std::optional<QString>& parent, const QStringList& words) {
  CodeKind kind = CodeKind::none;
  const auto judge = [](QStringView qualifier, bool bare) {
    if (secretCodeQualifiers().contains(qualifier)) return CodeKind::secret;
    if (systemCodeQualifiers().contains(qualifier)) return CodeKind::system;
    return bare ? CodeKind::ifDigits : CodeKind::none;
  };
  for (qsizetype i = 0; i < words.size(); ++i) {
    const QString& word = words[i];
    CodeKind found = CodeKind::none;
    if (word == u"code" || word == u"codes") {
      QString qualifier;
      if (i > 0) {
        qualifier = words[i - 1];
      } else if (parent) {
        const QStringList above = keyWords(*parent);
        if (!above.isEmpty()) qualifier = above.last();
      }
      found = judge(qualifier, true);
    } else if (word.endsWith(u"code") && word.size() > 4) {
      found = judge(QStringView(word).chopped(4), false);  // "authcode"; not "unicode", "encode"
    } else if (withoutArticle(word) == u"رمز") {
      const QStringView next = i + 1 < words.size() ? QStringView(words[i + 1]) : QStringView();
      found = arabicSystemCodeQualifiers().contains(next) || arabicSystemCodeQualifiers().contains(withoutArticle(next))
                  ? CodeKind::system
                  : CodeKind::ifDigits;
    }
    kind = std::max(kind, found);
  }
  return kind;
}

enum class KeyKind { plain, secretIfDigits, personal };

KeyKind keyKindOf(const std::optional<QString>& parent, const QString& key) {
  const QString k = key.toLower();
  if (parent && safeNames().contains(parent->toLower() + QLatin1Char('.') + k)) return KeyKind::plain;
  if (safeNames().contains(k)) return KeyKind::plain;
  if (exactPiiKeys().contains(k)) return KeyKind::personal;
  const QStringList words = keyWords(key);
  if (isSecretKey(k, words) || namesAPerson(words) || hasFragment(k, words, personalFragments()))
    return KeyKind::personal;
  switch (codeKindOf(parent, words)) {
    case CodeKind::secret:
      return KeyKind::personal;
    case CodeKind::ifDigits:
      return KeyKind::secretIfDigits;
    default:
      return KeyKind::plain;
  }
}

}  // namespace

namespace scrub {
bool hasDigit(QStringView text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}
}  // namespace scrub


namespace scrub {
// Keys under which the system writes its own numbers: a bill's, an order's, a line's. Their values
// stay whole even when they look like a card or a phone number.
bool isSystemIdKey(const QString& key) {
  static const QStringList ends{QStringLiteral("id"),  QStringLiteral("ids"),      QStringLiteral("ref"),
                                QStringLiteral("refs"), QStringLiteral("reference"), QStringLiteral("no"),
                                QStringLiteral("num"), QStringLiteral("number"),   QStringLiteral("seq"),
                                QStringLiteral("uuid")};
  static const QStringList things{
      QStringLiteral("order"),   QStringLiteral("bill"),     QStringLiteral("receipt"), QStringLiteral("sale"),
      QStringLiteral("ticket"),  QStringLiteral("invoice"),  QStringLiteral("till"),    QStringLiteral("shift"),
      QStringLiteral("table"),   QStringLiteral("item"),     QStringLiteral("line"),    QStringLiteral("batch"),
      QStringLiteral("request"), QStringLiteral("trace"),    QStringLiteral("span"),    QStringLiteral("event"),
      QStringLiteral("job"),     QStringLiteral("device"),   QStringLiteral("branch"),  QStringLiteral("product"),
      QStringLiteral("menu"),    QStringLiteral("category"), QStringLiteral("transaction"), QStringLiteral("txn"),
      QStringLiteral("payment"), QStringLiteral("refund"),   QStringLiteral("void"),    QStringLiteral("queue"),
      QStringLiteral("kitchen"), QStringLiteral("print"),    QStringLiteral("printer"), QStringLiteral("drawer"),
      QStringLiteral("outbox"),  QStringLiteral("message"),  QStringLiteral("correlation"), QStringLiteral("build"),
  };
  // Numbers an item carries on its label.
  static const QStringList codes{QStringLiteral("barcode"), QStringLiteral("ean"), QStringLiteral("gtin"),
                                 QStringLiteral("upc"), QStringLiteral("sku"), QStringLiteral("plu")};
  const QStringList words = keyWords(key);
  if (!words.isEmpty() && codes.contains(words.last())) return true;
  if (words.isEmpty() || !ends.contains(words.last())) return false;
  if (words.size() == 1) return words.last() == u"id" || words.last() == u"ref" || words.last() == u"seq";
  return things.contains(words[words.size() - 2]);
}
}  // namespace scrub

namespace {

const QRegularExpression& authSchemePattern() {
  static const QRegularExpression re =
      compiled(QStringLiteral(R"re(\b(?:bearer|basic|token)[ \t\n\r\f\v]{1,8}([A-Za-z0-9\-._~+/=]{8,}))re"),
               QRegularExpression::CaseInsensitiveOption);
  return re;
}

// A call whose name is a sign-in's or a secret's: its arguments go ("login(\"layla\", \"hunter2\")").
const QRegularExpression& callPattern() {
  static const QRegularExpression re =
      compiled(QStringLiteral("(?<![A-Za-z0-9_])([A-Za-z_][A-Za-z0-9_]{0,63})[ \\t]{0,4}\\("));
  return re;
}

// Secrets known by their shape.
// A signed token: a header and a payload in base64url JSON ("eyJ" is "{\""), and its signature.
const QRegularExpression& jwtPattern() {
  static const QRegularExpression re = compiled(
      QStringLiteral("(?<![A-Za-z0-9_\\-])eyJ[A-Za-z0-9_\\-]{4,}\\.[A-Za-z0-9_\\-]{4,}\\.[A-Za-z0-9_\\-]*"));
  return re;
}

// Keys written with the prefix that says what they are: a live or test secret key, a webhook's secret,
// personal access tokens, cloud access key ids.
const QRegularExpression& prefixedKeyPattern() {
  static const QRegularExpression re = compiled(QStringLiteral(
      "(?<![A-Za-z0-9_])(?:(?:sk|rk|pk)_(?:live|test|prod)_[A-Za-z0-9]{8,}|whsec_[A-Za-z0-9]{16,}|"
      "gh[pousr]_[A-Za-z0-9]{30,}|github_pat_[A-Za-z0-9_]{30,}|xox[abprse]-[A-Za-z0-9\\-]{10,}|"
      "glpat-[A-Za-z0-9_\\-]{20,}|npm_[A-Za-z0-9]{30,}|AKIA[0-9A-Z]{16}|AIza[0-9A-Za-z_\\-]{35})"));
  return re;
}

// A card's magnetic stripe as read: track 1 ("%B4111...^DOE/JOHN^2512...?") and track 2
// (";4111...=2512...?"), start and end marks optional.
const QRegularExpression& trackPattern() {
  static const QRegularExpression re = compiled(QStringLiteral(
      "(?<![A-Za-z0-9])(?:%?[Bb][0-9]{12,19}\\^[^^\\n]{0,60}\\^[0-9]{4}[^?\\n ]{0,80}[?]?|"
      ";?[0-9]{12,19}=[0-9]{4}[0-9]{0,40}[?]?)"));
  return re;
}

// An IBAN's candidate: a country, two check digits and up to 30 letters and digits, in groups or not.
const QRegularExpression& ibanPattern() {
  static const QRegularExpression re =
      compiled(QStringLiteral("(?<![A-Za-z0-9])[A-Za-z]{2}[0-9]{2}(?: ?[A-Za-z0-9]){11,30}"));
  return re;
}

// The segments of a path (or of anything split by slashes).
const QRegularExpression& pathSegmentPattern() {
  static const QRegularExpression re = compiled(QStringLiteral("[^/?#&=\"'<> \\t\\n\\r\\f\\v]+"));
  return re;
}

#undef KAVRO_CODE_VALUE
#undef KAVRO_SEPARATOR
#undef KAVRO_ARABIC_SECRET
#undef KAVRO_ARABIC_PIN

}  // namespace

namespace scrub {

// ---- the text as it is matched ------------------------------------------------------------------

namespace {
const QString& compatibilityForm(char32_t code) {
  thread_local QHash<char32_t, QString> cache;
  auto it = cache.constFind(code);
  if (it != cache.constEnd()) return *it;
  if (cache.size() > 4096) cache.clear();
  return *cache.insert(code, QString::fromUcs4(&code, 1).normalized(QString::NormalizationForm_KC));
}

}  // namespace

QString Spans::applyTo(const QString& original, const Folded& f) {
  if (spans_.empty()) return original;
  std::sort(spans_.begin(), spans_.end());
  QString out;
  out.reserve(original.size());
  qsizetype done = 0;
  for (std::size_t i = 0; i < spans_.size();) {
    qsizetype from = spans_[i].first;
    qsizetype to = spans_[i].second;
    for (++i; i < spans_.size() && spans_[i].first <= to; ++i) to = std::max(to, spans_[i].second);
    const qsizetype start = f.identity ? from : f.from[from];
    const qsizetype end = f.identity ? to : f.to[to - 1];
    if (end <= done) continue;
    out += QStringView(original).mid(done, std::max(start, done) - done);
    out += kRedacted;
    done = end;
  }
  out += QStringView(original).mid(done);
  return out;
}

Folded fold(const QString& original) {
  Folded f;
  const bool ascii = std::all_of(original.begin(), original.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (ascii) {
    f.text = original;
    f.identity = true;
    return f;
  }
  f.text.reserve(original.size());
  f.from.reserve(original.size());
  f.to.reserve(original.size());
  const auto put = [&f](QChar c, qsizetype from, qsizetype to) {
    f.text += c;
    f.from.push_back(from);
    f.to.push_back(to);
  };
  for (qsizetype i = 0; i < original.size();) {
    const qsizetype start = i;
    char32_t code = original[i].unicode();
    if (QChar::isHighSurrogate(code) && i + 1 < original.size() && original[i + 1].isLowSurrogate()) {
      code = QChar::surrogateToUcs4(original[i], original[i + 1]);
      i += 2;
    } else {
      i += 1;
    }
    if (code < 0x80) {
      put(QChar(char16_t(code)), start, i);
      continue;
    }
    const QChar::Category category = QChar::category(code);
    if (category == QChar::Other_Format) continue;
    if (category == QChar::Separator_Space) {
      put(QLatin1Char(' '), start, i);
      continue;
    }
    if (category == QChar::Punctuation_Dash || code == 0x2212) {
      put(QLatin1Char('-'), start, i);
      continue;
    }
    if (category == QChar::Number_DecimalDigit && QChar::digitValue(code) >= 0) {
      put(QChar(char16_t(u'0' + QChar::digitValue(code))), start, i);
      continue;
    }
    const QString& form = compatibilityForm(code);
    for (const QChar c : form) {
      if (c.category() == QChar::Other_Format) continue;
      if (c.isDigit()) {
        put(QChar(char16_t(u'0' + c.digitValue())), start, i);
      } else if (c.category() == QChar::Separator_Space) {
        put(QLatin1Char(' '), start, i);
      } else {
        put(c, start, i);
      }
    }
  }
  return f;
}

}  // namespace scrub

namespace {

// ---- scanning --------------------------------------------------------------------------------------

// What ends a word of a value: a delimiter, written or URL-encoded (an encoded space stays inside it).
bool endsWord(QStringView t, qsizetype at) {
  const QChar c = t[at];
  switch (c.unicode()) {
    case u',': case u';': case u'&': case u'/': case u'?': case u'|': case u'>': case u')': case u'}':
    case u']': case u'"': case u' ': case u'\t': case u'\n': case u'\r': case u'\f': case u'\v':
    case 0x060C: case 0x061B:
      return true;
    case u'%':
      for (const char16_t* hex : {u"22", u"26", u"2C", u"2F", u"3B", u"3F", u"23"})
        if (encodedAt(t, at, hex)) return true;
      return false;
    default:
      return false;
  }
}

qsizetype wordEnd(QStringView t, qsizetype at) {
  if (t.mid(at).startsWith(kRedacted)) return at + kRedacted.size();
  while (at < t.size() && !endsWord(t, at)) ++at;
  return at;
}

// Whether a "label:" starts at `at` (the next label of a line ends the value before it).
bool labelAt(QStringView t, qsizetype at) {
  qsizetype k = at;
  while (k < t.size() && (t[k].isLetterOrNumber() || t[k] == u'_' || t[k] == u'.' || t[k] == u'-')) ++k;
  if (k == at) return false;
  while (k < t.size() && isSpaceOrTab(t[k])) ++k;
  return k < t.size() && (t[k] == u':' || t[k] == u'=' || encodedAt(t, k, u"3A") || encodedAt(t, k, u"3D"));
}

// Every word of a value up to the end of its clause: a delimiter, a line's end, a sentence's end or
// the next "label:", since a name or a password may be several words.
qsizetype wordsEnd(QStringView t, qsizetype at) {
  qsizetype end = wordEnd(t, at);
  if (end == at) return at;
  for (;;) {
    const QChar last = t[end - 1];
    if (last == u'.' || last == u'!' || last == u'?') break;
    qsizetype next = end;
    while (next < t.size() && isSpaceOrTab(t[next])) ++next;
    if (next == end || next == t.size() || labelAt(t, next)) break;
    const qsizetype after = wordEnd(t, next);
    if (after == next) break;
    end = after;
  }
  return end;
}

}  // namespace

namespace scrub {
// A value after its label: quoted (escaped or URL-encoded quotes included; an unclosed quote runs to the
// end of its clause), a list, a number (its digits in groups, as a phone or a card is written), or words.
qsizetype valueEnd(QStringView t, qsizetype at, bool words) {
  const qsizetype n = t.size();
  if (at >= n) return at;
  if (t[at] == u'\\') {
    qsizetype q = at;
    while (q < n && t[q] == u'\\') ++q;
    if (q < n && t[q] == u'"') {
      const qsizetype close = t.indexOf(u'"', q + 1);
      return close >= 0 ? close + 1 : wordsEnd(t, q + 1);
    }
  }
  if (t[at] == u'"' || t[at] == u'\'') {
    const qsizetype close = t.indexOf(t[at], at + 1);
    return close >= 0 ? close + 1 : std::max(wordsEnd(t, at + 1), at + 1);
  }
  if (encodedAt(t, at, u"22")) {
    const qsizetype close = t.indexOf(QStringLiteral("%22"), at + 3, Qt::CaseInsensitive);
    return close >= 0 ? close + 3 : std::max(wordsEnd(t, at + 3), at + 3);
  }
  if (t[at] == u'[') {
    for (qsizetype q = at + 1; q < n && t[q] != u'['; ++q)
      if (t[q] == u']') return q + 1;
  }
  // A number: the longest run of digit groups that a delimiter follows.
  qsizetype q = at;
  if (t[q] == u'+') ++q;
  if (q < n && isAsciiDigit(t[q])) {
    std::vector<qsizetype> ends;
    for (;;) {
      while (q < n && isAsciiDigit(t[q])) ++q;
      ends.push_back(q);
      qsizetype gap = q;
      while (gap < n && gap - q < 2 && (t[gap] == u' ' || t[gap] == u'-')) ++gap;
      if (gap == q || gap >= n || !isAsciiDigit(t[gap])) break;
      q = gap;
    }
    for (auto e = ends.rbegin(); e != ends.rend(); ++e)
      if (*e == n || t[*e] == u'%' || endsWord(t, *e)) return *e;
  }
  return words ? wordsEnd(t, at) : wordEnd(t, at);
}
}  // namespace scrub

namespace {

// Each "key: value", "key=value", "\"key\":\"value\"", "key%3Dvalue": the value goes when the key is
// personal (or a code and the value has a digit).
void scrubLabelled(const QString& t, Spans& spans) {
  QHash<QString, KeyKind> kinds;
  const qsizetype n = t.size();
  for (qsizetype i = 0; i < n; ++i) {
    qsizetype after;
    if (t[i] == u':' || t[i] == u'=') {
      after = i + 1;
    } else if (encodedAt(t, i, u"3A") || encodedAt(t, i, u"3D")) {
      after = i + 3;
    } else {
      continue;
    }
    // The key: before the separator, its quotes (plain, escaped, URL-encoded) and blanks.
    qsizetype k = i;
    for (int blanks = 0; k > 0 && blanks < 8 && isSpaceOrTab(t[k - 1]); ++blanks) --k;
    if (k > 0 && t[k - 1] == u'"') {
      --k;
      while (k > 0 && t[k - 1] == u'\\') --k;
    } else if (k > 0 && t[k - 1] == u'\'') {
      --k;
    } else if (k >= 3 && encodedAt(t, k - 3, u"22")) {
      k -= 3;
    }
    const qsizetype keyEnd = k;
    while (k > 0 && keyEnd - k <= 64 &&
           (isWordChar(t[k - 1]) || t[k - 1] == u'-' || t[k - 1] == u'.'))
      --k;
    if (keyEnd - k > 64) continue;  // a run that long is no key
    // A key right after an encoded delimiter ("%26pin") starts after it.
    if (k > 0 && t[k - 1] == u'%' && keyEnd - k > 2 && isHex(t[k]) && isHex(t[k + 1])) k += 2;
    while (k < keyEnd && (t[k] == u'-' || t[k] == u'.')) ++k;
    if (k == keyEnd) continue;
    const QString key = t.mid(k, keyEnd - k);
    auto found = kinds.constFind(key);
    if (found == kinds.constEnd()) found = kinds.insert(key, keyKindOf(std::nullopt, key));
    if (*found == KeyKind::plain) continue;
    qsizetype v = after;
    while (v < n && isBlank(t[v])) ++v;
    if (QStringView(t).mid(v).startsWith(kRedacted)) continue;
    // A code is one word (or one quoted value); other values run to the end of their clause.
    const qsizetype end = *found == KeyKind::secretIfDigits ? valueEnd(t, v, false) : valueEnd(t, v);
    if (end <= v) continue;
    if (*found == KeyKind::secretIfDigits && !hasDigit(QStringView(t).mid(v, end - v))) continue;
    spans.add(v, end);
    i = end - 1;
  }
}

bool isCredentialCall(const QString& name) {
  static const QStringList actions{QStringLiteral("login"),        QStringLiteral("logon"),
                                   QStringLiteral("signin"),       QStringLiteral("authenticate"),
                                   QStringLiteral("auth"),         QStringLiteral("authorize"),
                                   QStringLiteral("unlock"),       QStringLiteral("approve")};
  const QStringList words = keyWords(name);
  for (qsizetype i = 0; i < words.size(); ++i) {
    if (actions.contains(words[i])) return true;
    if (i + 1 < words.size() && words[i + 1] == u"in" && (words[i] == u"sign" || words[i] == u"log")) return true;
  }
  return isSecretKey(name.toLower(), words);
}

// The arguments of a call to a sign-in or a secret's function, up to its closing bracket (quotes kept
// together), within the line.
void scrubCalls(const QString& t, Spans& spans) {
  qsizetype taken = 0;  // where the arguments last taken end: a call inside them goes with them
  forEachMatch(t, callPattern(), [&](const QRegularExpressionMatch& m) {
    if (m.capturedStart() < taken || !isCredentialCall(m.captured(1))) return;
    const qsizetype open = m.capturedEnd();
    qsizetype q = open;
    int depth = 0;
    QChar quote;
    for (; q < t.size() && q - open < 1024 && t[q] != u'\n'; ++q) {
      const QChar c = t[q];
      if (!quote.isNull()) {
        if (c == u'\\') ++q;
        else if (c == quote) quote = QChar();
      } else if (c == u'"' || c == u'\'') {
        quote = c;
      } else if (c == u'(') {
        ++depth;
      } else if (c == u')' && depth-- == 0) {
        break;
      }
    }
    qsizetype from = open;
    qsizetype to = std::min(q, t.size());
    while (from < to && isBlank(t[from])) ++from;
    while (to > from && isBlank(t[to - 1])) --to;
    taken = q;
    if (QStringView(t).mid(from, to - from) == kRedacted) return;
    spans.add(from, to);
  });
}

// A secret in a path: the segment after one that names a secret ("/staff/pin/4821/verify",
// "/token/abc123/refresh").
void scrubPathSecrets(const QString& t, Spans& spans) {
  if (!t.contains(QLatin1Char('/'))) return;
  qsizetype secretEnds = -1;  // where the last segment that names a secret ends
  forEachMatch(t, pathSegmentPattern(), [&](const QRegularExpressionMatch& m) {
    const bool follows = secretEnds >= 0 && m.capturedStart() == secretEnds + 1 && t[secretEnds] == u'/';
    const QString segment = m.captured(0);
    secretEnds = segment.size() <= 64 && isSecretKey(segment.toLower(), keyWords(segment)) ? m.capturedEnd() : -1;
    if (follows && segment != kRedacted) spans.add(m.capturedStart(), m.capturedEnd());
  });
}

void scrubShapes(const QString& t, Spans& spans) {
  for (const QRegularExpression* re : {&jwtPattern(), &prefixedKeyPattern(), &trackPattern()})
    forEachMatch(t, *re, [&](const QRegularExpressionMatch& m) { spans.add(m.capturedStart(), m.capturedEnd()); });
}

bool passesMod97(const QString& iban) {
  const QString moved = iban.mid(4) + iban.left(4);
  int rest = 0;
  for (const QChar c : moved) {
    if (isAsciiDigit(c)) {
      rest = (rest * 10 + (c.unicode() - u'0')) % 97;
    } else {
      const int value = c.toUpper().unicode() - u'A' + 10;
      rest = (rest * 100 + value) % 97;
    }
  }
  return rest == 1;
}

// IBANs: the longest candidate, ending at a group's end, whose check digits hold.
void scrubIbans(const QString& t, Spans& spans) {
  forEachMatch(t, ibanPattern(), [&](const QRegularExpressionMatch& m) {
    const qsizetype start = m.capturedStart();
    std::vector<qsizetype> ends;
    for (qsizetype q = start + 4; q <= m.capturedEnd(); ++q) {
      const bool atEnd = q == t.size() || !(t[q].isLetterOrNumber());
      if (q == m.capturedEnd() ? atEnd : t[q] == u' ') ends.push_back(q);
    }
    for (auto e = ends.rbegin(); e != ends.rend(); ++e) {
      QString compact = t.mid(start, *e - start);
      compact.remove(QLatin1Char(' '));
      if (compact.size() < 15 || compact.size() > 34) continue;
      if (passesMod97(compact)) {
        spans.add(start, *e);
        return;
      }
    }
  });
}

// E-mail addresses, at each "@" (or "%40"): the address's characters either side.
void scrubEmails(const QString& t, Spans& spans) {
  const qsizetype n = t.size();
  const auto localChar = [&](qsizetype at) {
    const QChar c = t[at];
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'+' || c == u'-';
  };
  const auto domainChar = [&](qsizetype at) {
    const QChar c = t[at];
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.';
  };
  for (qsizetype i = 0; i < n; ++i) {
    qsizetype afterAt;
    if (t[i] == u'@') {
      afterAt = i + 1;
    } else if (encodedAt(t, i, u"40")) {
      afterAt = i + 3;
    } else {
      continue;
    }
    qsizetype from = i;
    for (;;) {
      if (from > 0 && localChar(from - 1)) {
        --from;
      } else if (from >= 3 && (encodedAt(t, from - 3, u"2B") || encodedAt(t, from - 3, u"2E"))) {
        from -= 3;
      } else {
        break;
      }
    }
    qsizetype to = afterAt;
    bool dot = false;
    for (;;) {
      if (to < n && domainChar(to)) {
        dot = dot || (t[to] == u'.' && to > afterAt);
        ++to;
      } else if (encodedAt(t, to, u"2E")) {
        dot = true;
        to += 3;
      } else {
        break;
      }
    }
    while (to > afterAt && (t[to - 1] == u'.' || t[to - 1] == u'-')) --to;
    if (from == i || to == afterAt || !dot) continue;
    spans.add(from, to);
    i = to - 1;
  }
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

QJsonValue scrubUnder(const QJsonValue& value, const QString& key, KeyKind kind) {
  if (kind == KeyKind::personal) return kRedacted;
  if (kind == KeyKind::secretIfDigits && (value.isDouble() || (value.isString() && hasDigit(value.toString()))))
    return kRedacted;
  return scrubValue(value, key);
}

}  // namespace

bool isPiiPath(const std::optional<QString>& parent, const QString& key) {
  return keyKindOf(parent, key) == KeyKind::personal;
}

bool isPiiKey(const QString& key) {
  return isPiiPath(std::nullopt, key);
}

QString scrubText(const QString& text) {
  if (text.isEmpty()) return text;
  const Folded folded = fold(text);
  const QString& t = folded.text;
  Spans spans;
  forEachMatch(t, authSchemePattern(), [&](const QRegularExpressionMatch& m) {
    spans.add(m.capturedStart(1), m.capturedEnd(1));
  });
  scrubLabelled(t, spans);
  scrubSpokenSecrets(t, spans);
  scrubCalls(t, spans);
  scrubPathSecrets(t, spans);
  scrubShapes(t, spans);
  scrubIbans(t, spans);
  scrubEmails(t, spans);
  scrubNumbers(t, spans);
  return spans.applyTo(text, folded);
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
  for (auto it = map.begin(); it != map.end(); ++it)
    out.insert(it.key(), scrubUnder(it.value(), it.key(), keyKindOf(path, it.key())));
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
    const KeyKind kind = keyKindOf(std::nullopt, it.key());
    it.value() = kind == KeyKind::personal || (kind == KeyKind::secretIfDigits && hasDigit(it.value()))
                     ? kRedacted
                     : scrubText(it.value());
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
