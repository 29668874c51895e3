// The crash scrubber's secrets named in prose: a PIN, a card's security code, a code that opens
// something and a password, in the languages the staff write, with or without a separator after the name.

#include "platform/crash_scrubber.h"
#include "platform/crash_scrubber_text.h"

namespace kavro::scrub {
namespace {

// The Arabic names of a PIN and of a password (isArabicSecretName), with or without the article; a PIN's
// also in three words ("رقم التعريف الشخصي"), a password's also borrowed ("الباسورد").
#define KAVRO_ARABIC_PIN \
  "(?:ال)?رقم[ \\t_]{1,4}(?:ال)?تعريف[ \\t_]{1,4}(?:ال)?شخصي|(?:ال)?(?:رقم|رمز)[ \\t_]{1,4}(?:ال)?(?:سري|شخصي)"
#define KAVRO_ARABIC_PASSWORD "(?:ال)?باسو?ورد"
#define KAVRO_ARABIC_SECRET "(?:ال)?(?:كلمة|رقم|رمز|تعريف)[ \\t_]{1,4}(?:ال)?(?:مرور|سرية|سري|سر|دخول|شخصي)"
// A password's name, in any language the staff use.
#define KAVRO_PASSWORD_NAME \
  "(?:\\b(?:pass(?:word|phrase|code)|passwd|pwd|passwort|kennwort|contrase[nñ]a|senha)\\b|" KAVRO_ARABIC_SECRET \
  "|" KAVRO_ARABIC_PASSWORD ")"
#define KAVRO_SEPARATOR "[ \\t]{0,8}(?:[-#:=]|%3[AaDd]|%23)[ \\t]{0,8}"
// A code's value: a run of letters, digits and dashes holding a digit.
#define KAVRO_CODE_VALUE "(?=[A-Za-z0-9\\-]{0,40}[0-9])[A-Za-z0-9\\-]{3,40}(?![A-Za-z0-9\\-])"

// A PIN (or a passcode, or a card's security code) named in prose, its digits glued on or after a
// separator, "is", a line break, or a few words and a bracket or quote; the digits together or spaced:
// "PIN 4821", "PIN4821", "pin no. 4821", "PIN\n4821", "PIN 4 8 2 1", "passcode 4821", "cvv 123",
// "the PIN you entered (4821)", "PIN is ٤٨٢١", "الرقم السري ٤٨٢١", "رقم التعريف الشخصي ٤٨٢١". Group 1
// is the digits.
#define KAVRO_BLANKS "[ \\t\\r\\n]"
const QRegularExpression& spokenPinPattern() {
  static const QRegularExpression re = compiled(
      QStringLiteral("(?:\\b(?:pin|pass[ -]?code|cvv2?|cvc2?|csc)(?:[ \\t_-]{0,4}(?:code|number|num|no\\.?|nr\\.?))?"
                     "(?:" KAVRO_BLANKS "{1,8}(?:is|was|ist|war)" KAVRO_BLANKS "{1,8}|"
                     KAVRO_BLANKS "{0,8}(?:[-#:=]|%3[AaDd]|%23)" KAVRO_BLANKS "{0,8}|"
                     "(?:[ \\t]{1,4}[A-Za-z]{1,16}){1,4}[ \\t]{0,4}[(\"']|" KAVRO_BLANKS "{0,8})"
                     "|(?:" KAVRO_ARABIC_PIN ")(?:" KAVRO_BLANKS "{1,8}(?:هو|هي)" KAVRO_BLANKS "{1,8}|"
                     KAVRO_BLANKS "{0,8}[:=]" KAVRO_BLANKS "{0,8}|" KAVRO_BLANKS "{1,8}))"
                     "([0-9](?:[ \\t.-]?[0-9]){2,11})(?![0-9])"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// A code that opens something, named in prose: "approver code 4821", "manager code: 4821",
// "activation code DEMO-1234". Group 1 is the value.
const QRegularExpression& spokenCodePattern() {
  static const QRegularExpression re = compiled(
      QStringLiteral("\\b(?:approv(?:al|er)|manager|supervisor|admin|access|auth(?:orization)?|security|"
                     "verification|confirmation|otp|one[ -]time|login|sign[ -]?in|sms|activation|unlock|reset|"
                     "door|safe|alarm|pairing|recovery|override)[ \\t_-]{0,2}code"
                     "(?:[ \\t]{1,8}(?:is|was)[ \\t]{1,8}|" KAVRO_SEPARATOR "|[ \\t]{1,8})"
                     "(" KAVRO_CODE_VALUE ")"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// "رمز" (a code) and up to two words that say whose, then its value: "رمز المدير ٤٨٢١". Group "whose"
// is the first of those words, group "value" the value.
const QRegularExpression& arabicCodePattern() {
  static const QRegularExpression re = compiled(
      QStringLiteral("(?:ال)?رمز(?:[ \\t_]{1,4}(?<whose>[\\x{0621}-\\x{064A}]{2,20})(?:[ \\t_]{1,4}"
                     "[\\x{0621}-\\x{064A}]{2,20})?)?(?:[ \\t]{0,8}[:=][ \\t]{0,8}|[ \\t]{1,8}(?:(?:هو|هي)[ \\t]{1,8})?)"
                     "(?<value>" KAVRO_CODE_VALUE ")"));
  return re;
}

// A password named and then written straight after it, with no "is" or separator: one word that holds a
// digit ("my password hunter2", "passcode 4821", "الباسورد abc123"). A word without one says nothing
// secret ("password reset failed"). Group 1 is the word.
const QRegularExpression& bareWordPasswordPattern() {
  static const QRegularExpression re = compiled(
      QStringLiteral(KAVRO_PASSWORD_NAME "[ \\t]{1,8}"
                     "((?=[^ \\t\\r\\n,;]{0,63}[0-9])[^ \\t\\r\\n,;]{3,64})"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// A password written in words, in any language the staff use, up to the end of its clause (scanned
// after the match): "password is correct horse", "pwd: x", "Passwort=x", "كلمة المرور هي x". The label
// needs "is" or a separator: "كلمة المرور غير صحيحة" (the password is wrong) says nothing secret.
const QRegularExpression& writtenPasswordPattern() {
  static const QRegularExpression re = compiled(
      QStringLiteral(KAVRO_PASSWORD_NAME "(?:\\\\{0,8}\"|%22|')?"
                     "(?:[ \\t]{1,8}(?:is|was|ist|war|هي|هو)[ \\t]{1,8}|[ \\t]{0,8}(?:[:=]|%3[AaDd])[ \\t]{0,8})"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

void scrubWrittenPasswords(const QString& t, Spans& spans) {
  forEachMatch(t, writtenPasswordPattern(), [&](const QRegularExpressionMatch& m) {
    const qsizetype v = m.capturedEnd();
    if (QStringView(t).mid(v).startsWith(kRedacted)) return;
    spans.add(v, valueEnd(t, v));
  });
}

void scrubArabicCodes(const QString& t, Spans& spans) {
  forEachMatch(t, arabicCodePattern(), [&](const QRegularExpressionMatch& m) {
    const QStringView whose = m.capturedView(u"whose");
    if (arabicSystemCodeQualifiers().contains(whose) || arabicSystemCodeQualifiers().contains(withoutArticle(whose)))
      return;
    spans.add(m.capturedStart(u"value"), m.capturedEnd(u"value"));
  });
}

}  // namespace

void scrubSpokenSecrets(const QString& t, Spans& spans) {
  for (const QRegularExpression* re : {&spokenPinPattern(), &spokenCodePattern(), &bareWordPasswordPattern()})
    forEachMatch(t, *re, [&](const QRegularExpressionMatch& m) { spans.add(m.capturedStart(1), m.capturedEnd(1)); });
  scrubArabicCodes(t, spans);
  scrubWrittenPasswords(t, spans);
}

}  // namespace kavro::scrub
