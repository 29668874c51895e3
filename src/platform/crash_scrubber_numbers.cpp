// The crash scrubber's numbers: payment cards and phone numbers, in groups or whole.

#include "platform/crash_scrubber.h"
#include "platform/crash_scrubber_text.h"

namespace kavro {
namespace scrub {
namespace {

struct Group {
  qsizetype from;
  qsizetype to;
  QStringView gapBefore;  // what separates it from the group before (a view into the text)
};

bool passesLuhn(const QString& digits) {
  int sum = 0;
  for (qsizetype i = digits.size() - 1, n = 0; i >= 0; --i, ++n) {
    int digit = digits[i].unicode() - u'0';
    if (n % 2 == 1) digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
    sum += digit;
  }
  return sum % 10 == 0;
}

bool gapOf(QStringView gap, QStringView allowed) {
  return std::all_of(gap.begin(), gap.end(), [&](QChar c) { return allowed.contains(c); });
}

// A date written as digits (2026-12-14, 14/12/2026): three groups, four and two and two (or two and two
// and four), one separator.
bool isDate(const std::vector<Group>& g, std::size_t i) {
  if (i + 2 >= g.size()) return false;
  const QStringView gap = g[i + 1].gapBefore;
  if (gap.size() != 1 || g[i + 2].gapBefore != gap || !(gap == u"-" || gap == u"/" || gap == u".")) return false;
  const qsizetype a = g[i].to - g[i].from, b = g[i + 1].to - g[i + 1].from, c = g[i + 2].to - g[i + 2].from;
  return (a == 4 && b <= 2 && c <= 2) || (a <= 2 && b <= 2 && c == 4);
}

// The key a run of digits is the value of ("order_id=1000000000017"), or none.
QString keyBefore(const QString& t, qsizetype at) {
  qsizetype k = at;
  for (int blanks = 0; k > 0 && blanks < 8 && isSpaceOrTab(t[k - 1]); ++blanks) --k;
  if (k > 0 && (t[k - 1] == u'"' || t[k - 1] == u'\'')) --k;
  if (k > 0 && (t[k - 1] == u':' || t[k - 1] == u'=')) {
    --k;
  } else if (k >= 3 && (encodedAt(t, k - 3, u"3D") || encodedAt(t, k - 3, u"3A"))) {
    k -= 3;
  } else {
    return {};
  }
  for (int blanks = 0; k > 0 && blanks < 8 && isSpaceOrTab(t[k - 1]); ++blanks) --k;
  if (k > 0 && (t[k - 1] == u'"' || t[k - 1] == u'\'')) --k;
  const qsizetype end = k;
  while (k > 0 && end - k < 64 && isWordChar(t[k - 1])) --k;
  return t.mid(k, end - k);
}

// The windows of a run that are a card or a phone number, the longest first, from the left.
// A payment card: 13 to 19 digits of a card issuer (2 to 6 first) that pass the Luhn check, whole or in
// groups (four first, then three to six: Amex 4-6-5, a long card's last group shorter) split by spaces,
// dashes, dots or a line break in any mix. A phone number: spaces, dashes and brackets between its groups (dots too
// after a "+"), no more than one short group after the first unless it starts with "+", and the number
// rule of looksLikePhoneNumber.
void scrubNumberRun(const QString& t, const std::vector<Group>& g, bool plus, qsizetype plusAt, bool noPhone,
                    Spans& spans) {
  std::size_t i = 0;
  while (i < g.size()) {
    if (isDate(g, i)) {
      i += 3;
      continue;
    }
    const bool startsRun = i == 0 && plus;
    QString digits;
    std::optional<std::size_t> card, phone;
    bool cardShape = true;
    bool phoneShape = true;
    int shortGroups = 0;
    for (std::size_t j = i; j < g.size(); ++j) {
      const qsizetype size = g[j].to - g[j].from;
      if (j > i) {
        if (isDate(g, j)) break;
        if (g[i].to - g[i].from != 4 || size < 3 || size > 6 || !gapOf(g[j].gapBefore, u" \t-.\r\n")) cardShape = false;
        if (size < 3) ++shortGroups;
        if (noPhone || !gapOf(g[j].gapBefore, startsRun ? QStringView(u" -().") : QStringView(u" -()")) ||
            (!startsRun && shortGroups > 1))
          phoneShape = false;
        if (!cardShape && !phoneShape) break;
      }
      digits += QStringView(t).mid(g[j].from, size);
      if (digits.size() > 19) break;
      if (cardShape && digits.size() >= 13 && digits[0] >= u'2' && digits[0] <= u'6' && passesLuhn(digits)) card = j;
      if (!noPhone && phoneShape && digits.size() >= 9 && digits.size() <= 15 &&
          looksLikePhoneNumber(startsRun ? QStringLiteral("+") + digits : digits))
        phone = j;
    }
    if (card) {
      spans.add(g[i].from, g[*card].to);
      i = *card + 1;
    } else if (phone) {
      qsizetype from = startsRun ? plusAt : g[i].from;
      if (from > 0 && t[from - 1] == u'(') --from;
      spans.add(from, g[*phone].to);
      i = *phone + 1;
    } else {
      ++i;
    }
  }
}

// Runs of digit groups (split by one to three spaces, dashes, dots, slashes or brackets), each
// searched for cards and phone numbers. A run glued to a word ("B-2026-000123", "v1.0101") is an id, as
// is the value of a key the system writes its numbers under.
// A card's number alone, 13 to 19 digits of a card issuer that pass the Luhn check.
bool isCardNumber(QStringView digits) {
  return digits.size() >= 13 && digits.size() <= 19 && digits[0] >= u'2' && digits[0] <= u'6' &&
         passesLuhn(digits.toString());
}

// Whether the word before `at` (past blanks, a "#" and a "no."/"number") names one of the system's own
// documents, whose number this is: "Receipt 000123456789", "order #0501234567", "فاتورة ٠٥٠١٢٣٤٥٦٧".
bool namedAsTheSystemsNumber(const QString& t, qsizetype at) {
  static const QStringList things{
      QStringLiteral("receipt"), QStringLiteral("order"),  QStringLiteral("bill"),    QStringLiteral("invoice"),
      QStringLiteral("ticket"),  QStringLiteral("ref"),    QStringLiteral("reference"), QStringLiteral("transaction"),
      QStringLiteral("txn"),     QStringLiteral("batch"),  QStringLiteral("till"),    QStringLiteral("shift"),
      QStringLiteral("table"),   QStringLiteral("إيصال"), QStringLiteral("الإيصال"), QStringLiteral("فاتورة"),
      QStringLiteral("الفاتورة"), QStringLiteral("طلب"),  QStringLiteral("الطلب")};
  static const QStringList numberWords{QStringLiteral("no"), QStringLiteral("no."), QStringLiteral("nr"),
                                       QStringLiteral("nr."), QStringLiteral("number"), QStringLiteral("num")};
  const auto wordBefore = [&t](qsizetype& k) {
    while (k > 0 && isSpaceOrTab(t[k - 1])) --k;
    if (k > 0 && t[k - 1] == u'#') --k;
    while (k > 0 && isSpaceOrTab(t[k - 1])) --k;
    const qsizetype end = k;
    while (k > 0 && end - k < 24 && (isWordChar(t[k - 1]) || t[k - 1] == u'.')) --k;
    return t.mid(k, end - k).toLower();
  };
  qsizetype k = at;
  QString word = wordBefore(k);
  if (numberWords.contains(word)) word = wordBefore(k);
  return things.contains(word);
}

// A phone number in a messaging or calling link: "wa.me/966501234567", "tel:+966...", "sms:0501234567".
const QRegularExpression& messagingLinkPattern() {
  static const QRegularExpression re = compiled(
      QStringLiteral("(?:\\bwa\\.me/|\\bwhatsapp\\.com/send/?\\?phone=|\\bt\\.me/|\\b(?:tel|sms|callto):(?://)?|"
                     "\\bviber://(?:chat|contact)\\?number=)((?:\\+|%2[Bb])?[0-9](?:[0-9 ().-]|%20){6,24}[0-9])"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

void scrubMessagingLinks(const QString& t, Spans& spans) {
  forEachMatch(t, messagingLinkPattern(), [&](const QRegularExpressionMatch& m) {
    QString digits;
    for (const QChar c : m.capturedView(1))
      if (isAsciiDigit(c)) digits += c;
    if (looksLikePhoneNumber(QStringLiteral("+") + digits) || looksLikePhoneNumber(digits))
      spans.add(m.capturedStart(1), m.capturedEnd(1));
  });
}

}  // namespace

void scrubNumbers(const QString& t, Spans& spans) {
  scrubMessagingLinks(t, spans);
  const qsizetype n = t.size();
  const auto isGap = [](QChar c) {
    return c == u' ' || c == u'\t' || c == u'-' || c == u'.' || c == u'/' || c == u'(' || c == u')' || c == u'\n' ||
           c == u'\r';
  };
  qsizetype i = 0;
  while (i < n) {
    if (!isAsciiDigit(t[i])) {
      ++i;
      continue;
    }
    std::vector<Group> groups;
    qsizetype q = i;
    QStringView gap;
    for (;;) {
      const qsizetype from = q;
      while (q < n && isAsciiDigit(t[q])) ++q;
      groups.push_back(Group{from, q, gap});
      qsizetype next = q;
      while (next < n && next - q < 3 && isGap(t[next])) ++next;
      if (next == q || next >= n || !isAsciiDigit(t[next])) break;
      gap = QStringView(t).mid(q, next - q);
      q = next;
    }
    const qsizetype runEnd = q;
    const qsizetype start = i;
    i = runEnd;
    // Glued to a word on its left: letters or digits just before, or a word and a dash or a dot; unless it
    // is a card's number whole ("PAN4111...", "ref.4111..."): no id of the system's is one.
    if (start > 0) {
      const QChar before = t[start - 1];
      const bool glued = isWordChar(before) ||
                         ((before == u'-' || before == u'.' || before == u'/') && start > 1 && isWordChar(t[start - 2]));
      if (glued) {
        const Group& first = groups.front();
        const bool endsAlone = first.to == t.size() || !isWordChar(t[first.to]);
        if (endsAlone && isCardNumber(QStringView(t).mid(first.from, first.to - first.from)))
          spans.add(first.from, first.to);
        continue;
      }
    }
    // A last group glued to a word on its right is that word's.
    if (runEnd < n && (t[runEnd].isLetter() || t[runEnd] == u'_')) groups.pop_back();
    if (groups.empty()) continue;
    const bool plus = start > 0 && t[start - 1] == u'+';
    const QString key = keyBefore(t, plus ? start - 1 : start);
    if (!key.isEmpty() && isSystemIdKey(key)) continue;
    scrubNumberRun(t, groups, plus, start - 1, !plus && namedAsTheSystemsNumber(t, start), spans);
  }
}

}  // namespace scrub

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

}  // namespace kavro
