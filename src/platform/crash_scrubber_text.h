#pragma once
// The crash scrubber's own parts, shared by its files: the folded text a scrub matches over, the spans it
// replaces, and what each file finds in it. Not for use outside the scrubber.

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>


namespace kavro::scrub {

// ---- the text as it is matched ------------------------------------------------------------------
// Matching runs over a folded copy: every character in its compatibility form (full-width letters and
// digits, ligatures, presentation forms), digits of any script as ASCII digits, every space as a space,
// every dash as "-", and the invisible format characters left out. Each folded character remembers the
// span of the original it came from, so what is replaced is the original's, and the rest stays as written.

struct Folded {
  QString text;
  std::vector<qsizetype> from;  // per folded character: where its original starts
  std::vector<qsizetype> to;    // and ends
  bool identity = false;        // nothing changed: the original itself
};

Folded fold(const QString& original);

// What is to be replaced, as spans of the folded text.
class Spans {
 public:
  void add(qsizetype from, qsizetype to) {
    if (to > from) spans_.emplace_back(from, to);
  }

  // The original with every span (merged where they meet) replaced by the marker.
  // The original with every span (folded positions) replaced by the redaction marker.
  QString applyTo(const QString& original, const Folded& f);

 private:
  std::vector<std::pair<qsizetype, qsizetype>> spans_;
};


// ---- patterns ------------------------------------------------------------------------------------
// Every pattern starts where few places can (a word's start, a literal) and repeats only within bounds,
// so a text costs time in proportion to its length however it is made. Classes are spelled out in ASCII:
// the folded text has ASCII digits and spaces.

inline QRegularExpression compiled(const QString& pattern, QRegularExpression::PatternOptions options = {}) {
  QRegularExpression re(pattern, options);
  Q_ASSERT(re.isValid());
  re.optimize();
  return re;
}

template <class Each>
void forEachMatch(const QString& text, const QRegularExpression& re, Each&& each) {
  QRegularExpressionMatchIterator it = re.globalMatch(text);
  while (it.hasNext()) each(it.next());
}

// ---- scanning --------------------------------------------------------------------------------------

inline bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

inline bool isHex(QChar c) {
  return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

inline bool isSpaceOrTab(QChar c) {
  return c == u' ' || c == u'\t';
}

inline bool isBlank(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

inline bool isWordChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_';
}

// "%xx" at `at`, any case.
inline bool encodedAt(QStringView t, qsizetype at, QStringView hex) {
  return at + 3 <= t.size() && t[at] == u'%' && t.mid(at + 1, 2).compare(hex, Qt::CaseInsensitive) == 0;
}

// A value after its label (quoted, a list, a number in groups, or words up to the end of its clause): where
// it ends.
qsizetype valueEnd(QStringView t, qsizetype at, bool words = true);
// Keys under which the system writes its own numbers: their values stay whole.
bool isSystemIdKey(const QString& key);
bool hasDigit(QStringView text);
// An Arabic word without its article.
QStringView withoutArticle(QStringView word);
// Arabic words that make "رمز" (a code) the system's own.
const QStringList& arabicSystemCodeQualifiers();

// Secrets named in prose, in any language the staff write: a PIN, a card's security code, a code that
// opens something, a password; and the Arabic codes.
void scrubSpokenSecrets(const QString& t, Spans& spans);
// Payment cards and phone numbers, in groups or whole, and phone numbers in messaging links.
void scrubNumbers(const QString& t, Spans& spans);

}  // namespace kavro::scrub
