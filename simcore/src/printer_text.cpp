#include "printer_text.h"

#include <QVector>

#include <algorithm>
#include <array>
#include <utility>

namespace simcore::printer_text {

namespace {

// Arabic letters U+0621 to U+064A: the isolated presentation form and how many forms follow it
// (isolated, final, initial, medial). 0 marks a code point that is no letter.
struct LetterForms {
  char16_t isolated;
  int forms;
};
constexpr char16_t kFirstLetter = 0x0621;
constexpr std::array<LetterForms, 0x064A - 0x0621 + 1> kLetters = {{
    {0xFE80, 1}, {0xFE81, 2}, {0xFE83, 2}, {0xFE85, 2}, {0xFE87, 2}, {0xFE89, 4}, {0xFE8D, 2},  // 0621-0627
    {0xFE8F, 4}, {0xFE93, 2}, {0xFE95, 4}, {0xFE99, 4}, {0xFE9D, 4}, {0xFEA1, 4}, {0xFEA5, 4},  // 0628-062E
    {0xFEA9, 2}, {0xFEAB, 2}, {0xFEAD, 2}, {0xFEAF, 2}, {0xFEB1, 4}, {0xFEB5, 4}, {0xFEB9, 4},  // 062F-0635
    {0xFEBD, 4}, {0xFEC1, 4}, {0xFEC5, 4}, {0xFEC9, 4}, {0xFECD, 4},                            // 0636-063A
    {0, 0},      {0, 0},      {0, 0},      {0, 0},      {0, 0},      {0, 0},                    // 063B-0640
    {0xFED1, 4}, {0xFED5, 4}, {0xFED9, 4}, {0xFEDD, 4}, {0xFEE1, 4}, {0xFEE5, 4}, {0xFEE9, 4},  // 0641-0647
    {0xFEED, 2}, {0xFEEF, 2}, {0xFEF1, 4},                                                      // 0648-064A
}};
constexpr char16_t kLam = 0x0644;
constexpr char16_t kTatweel = 0x0640;

enum Form { isolated = 0, final = 1, initial = 2, medial = 3 };

const LetterForms* letter(char16_t c) {
  if (c < kFirstLetter || c > 0x064A) return nullptr;
  const LetterForms& forms = kLetters[c - kFirstLetter];
  return forms.forms > 0 ? &forms : nullptr;
}

bool isMark(char16_t c) {
  return (c >= 0x064B && c <= 0x065F) || c == 0x0670;
}

// The isolated lam-alef ligature of lam followed by `alef`, or 0.
char16_t lamAlef(char16_t alef) {
  switch (alef) {
    case 0x0622:
      return 0xFEF5;
    case 0x0623:
      return 0xFEF7;
    case 0x0625:
      return 0xFEF9;
    case 0x0627:
      return 0xFEFB;
    default:
      return 0;
  }
}

// Joins the letter after it (on its left in print).
bool joinsNext(char16_t c) {
  const LetterForms* l = letter(c);
  return c == kTatweel || (l && l->forms == 4);
}
// Joins the letter before it.
bool joinsPrevious(char16_t c) {
  const LetterForms* l = letter(c);
  return c == kTatweel || (l && l->forms >= 2);
}

// Letters in their contextual forms, still in logical order; vowel marks dropped.
QString shape(const QString& logical) {
  QString s;
  s.reserve(logical.size());
  for (QChar c : logical)
    if (!isMark(c.unicode())) s.append(c);
  QString out;
  out.reserve(s.size());
  bool previousJoins = false;  // the character just written joins what follows it
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    const char16_t next = i + 1 < s.size() ? s[i + 1].unicode() : 0;
    const LetterForms* l = letter(c);
    if (c == kLam && lamAlef(next)) {
      out.append(QChar(char16_t(lamAlef(next) + (previousJoins ? 1 : 0))));
      previousJoins = false;  // the ligature ends in an alef, which joins nothing after it
      ++i;
      continue;
    }
    if (!l) {
      out.append(QChar(c));
      previousJoins = c == kTatweel;
      continue;
    }
    const bool before = previousJoins && l->forms >= 2;
    const bool after = joinsNext(c) && joinsPrevious(next);
    int form = isolated;
    if (l->forms == 4)
      form = before && after ? medial : before ? final : after ? initial : isolated;
    else if (l->forms == 2)
      form = before ? final : isolated;
    out.append(QChar(char16_t(l->isolated + form)));
    previousJoins = after;
  }
  return out;
}

bool isArabicLetter(char16_t c) {
  return (c >= 0x0600 && c <= 0x06FF && !(c >= 0x0660 && c <= 0x0669) && !(c >= 0x06F0 && c <= 0x06F9)) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

enum class Kind { L, R, EN, AN, CS, ES, ET, ON };

Kind kindOf(QChar ch) {
  const char16_t c = ch.unicode();
  if (c >= u'0' && c <= u'9') return Kind::EN;
  if ((c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9) || c == 0x066B || c == 0x066C)
    return Kind::AN;
  if (c == 0x060C) return Kind::CS;
  if (isArabicLetter(c)) return Kind::R;
  if (c == u',' || c == u'.' || c == u':' || c == u'/') return Kind::CS;
  if (c == u'+' || c == u'-') return Kind::ES;
  if (c == u'%' || c == u'#' || c == u'$' || c == 0x066A) return Kind::ET;
  if (ch.isLetter()) return Kind::L;
  return Kind::ON;
}

char16_t mirrored(char16_t c) {
  constexpr std::pair<char16_t, char16_t> kPairs[] = {
      {u'(', u')'}, {u'[', u']'}, {u'{', u'}'}, {u'<', u'>'}, {0x00AB, 0x00BB}};
  for (auto [a, b] : kPairs) {
    if (c == a) return b;
    if (c == b) return a;
  }
  return c;
}

// Resolved direction of every character (false: left to right), after the weak and neutral rules
// of the bidirectional algorithm for one paragraph without embeddings.
QVector<int> levels(const QString& s, bool rtl) {
  const qsizetype n = s.size();
  QVector<Kind> k(n);
  for (qsizetype i = 0; i < n; ++i) k[i] = kindOf(s[i]);
  // A separator between two numbers of one kind, and terminators touching European numbers, join them.
  for (qsizetype i = 1; i + 1 < n; ++i) {
    if (k[i] == Kind::CS && k[i - 1] == k[i + 1] && (k[i - 1] == Kind::EN || k[i - 1] == Kind::AN))
      k[i] = k[i - 1];
    else if (k[i] == Kind::ES && k[i - 1] == Kind::EN && k[i + 1] == Kind::EN)
      k[i] = Kind::EN;
  }
  for (qsizetype i = 0; i < n; ++i) {
    if (k[i] != Kind::ET) continue;
    qsizetype j = i;
    while (j < n && k[j] == Kind::ET) ++j;
    const bool touches = (i > 0 && k[i - 1] == Kind::EN) || (j < n && k[j] == Kind::EN);
    for (qsizetype m = i; m < j; ++m) k[m] = touches ? Kind::EN : Kind::ON;
    i = j - 1;
  }
  for (Kind& kind : k)
    if (kind == Kind::CS || kind == Kind::ES || kind == Kind::ET) kind = Kind::ON;
  // A European number after left-to-right text (or at the start of such a paragraph) is left to right.
  Kind lastStrong = rtl ? Kind::R : Kind::L;
  for (qsizetype i = 0; i < n; ++i) {
    if (k[i] == Kind::L || k[i] == Kind::R)
      lastStrong = k[i];
    else if (k[i] == Kind::EN && lastStrong == Kind::L)
      k[i] = Kind::L;
  }
  // Neutrals take the direction of both sides when they agree (numbers count as right to left),
  // else the paragraph's.
  auto strong = [](Kind kind) { return kind == Kind::L ? Kind::L : Kind::R; };
  for (qsizetype i = 0; i < n; ++i) {
    if (k[i] != Kind::ON) continue;
    qsizetype j = i;
    while (j < n && k[j] == Kind::ON) ++j;
    const Kind before = i > 0 ? strong(k[i - 1]) : (rtl ? Kind::R : Kind::L);
    const Kind after = j < n ? strong(k[j]) : (rtl ? Kind::R : Kind::L);
    const Kind resolved = before == after ? before : (rtl ? Kind::R : Kind::L);
    for (qsizetype m = i; m < j; ++m) k[m] = resolved;
    i = j - 1;
  }
  QVector<int> level(n);
  for (qsizetype i = 0; i < n; ++i) {
    const bool number = k[i] == Kind::EN || k[i] == Kind::AN;
    if (!rtl)
      level[i] = k[i] == Kind::L ? 0 : number ? 2 : 1;
    else
      level[i] = k[i] == Kind::R ? 1 : 2;
  }
  return level;
}

// IBM code page 864, upper half: Unicode code point and byte, by code point.
constexpr std::pair<char16_t, unsigned char> kCp864[] = {
    {0x00A0, 0xA0}, {0x00A2, 0xC0}, {0x00A3, 0xA3}, {0x00A4, 0xA4}, {0x00A6, 0xDB}, {0x00AB, 0x97},
    {0x00AC, 0xDC}, {0x00AD, 0xA1}, {0x00B0, 0x80}, {0x00B1, 0x93}, {0x00B7, 0x81}, {0x00BB, 0x98},
    {0x00BC, 0x95}, {0x00BD, 0x94}, {0x00D7, 0xDE}, {0x00F7, 0xDD}, {0x03B2, 0x90}, {0x03C6, 0x92},
    {0x060C, 0xAC}, {0x061B, 0xBB}, {0x061F, 0xBF}, {0x0640, 0xE0}, {0x0651, 0xF1}, {0x0660, 0xB0},
    {0x0661, 0xB1}, {0x0662, 0xB2}, {0x0663, 0xB3}, {0x0664, 0xB4}, {0x0665, 0xB5}, {0x0666, 0xB6},
    {0x0667, 0xB7}, {0x0668, 0xB8}, {0x0669, 0xB9}, {0x2219, 0x82}, {0x221A, 0x83}, {0x221E, 0x91},
    {0x2248, 0x96}, {0x2500, 0x85}, {0x2502, 0x86}, {0x250C, 0x8D}, {0x2510, 0x8C}, {0x2514, 0x8E},
    {0x2518, 0x8F}, {0x251C, 0x8A}, {0x2524, 0x88}, {0x252C, 0x89}, {0x2534, 0x8B}, {0x253C, 0x87},
    {0x2592, 0x84}, {0x25A0, 0xFE}, {0xFE7D, 0xF0}, {0xFE80, 0xC1}, {0xFE81, 0xC2}, {0xFE82, 0xA2},
    {0xFE83, 0xC3}, {0xFE84, 0xA5}, {0xFE85, 0xC4}, {0xFE8B, 0xC6}, {0xFE8D, 0xC7}, {0xFE8E, 0xA8},
    {0xFE8F, 0xA9}, {0xFE91, 0xC8}, {0xFE93, 0xC9}, {0xFE95, 0xAA}, {0xFE97, 0xCA}, {0xFE99, 0xAB},
    {0xFE9B, 0xCB}, {0xFE9D, 0xAD}, {0xFE9F, 0xCC}, {0xFEA1, 0xAE}, {0xFEA3, 0xCD}, {0xFEA5, 0xAF},
    {0xFEA7, 0xCE}, {0xFEA9, 0xCF}, {0xFEAB, 0xD0}, {0xFEAD, 0xD1}, {0xFEAF, 0xD2}, {0xFEB1, 0xBC},
    {0xFEB3, 0xD3}, {0xFEB5, 0xBD}, {0xFEB7, 0xD4}, {0xFEB9, 0xBE}, {0xFEBB, 0xD5}, {0xFEBD, 0xEB},
    {0xFEBF, 0xD6}, {0xFEC1, 0xD7}, {0xFEC5, 0xD8}, {0xFEC9, 0xDF}, {0xFECA, 0xC5}, {0xFECB, 0xD9},
    {0xFECC, 0xEC}, {0xFECD, 0xEE}, {0xFECE, 0xED}, {0xFECF, 0xDA}, {0xFED0, 0xF7}, {0xFED1, 0xBA},
    {0xFED3, 0xE1}, {0xFED5, 0xF8}, {0xFED7, 0xE2}, {0xFED9, 0xFC}, {0xFEDB, 0xE3}, {0xFEDD, 0xFB},
    {0xFEDF, 0xE4}, {0xFEE1, 0xEF}, {0xFEE3, 0xE5}, {0xFEE5, 0xF2}, {0xFEE7, 0xE6}, {0xFEE9, 0xF3},
    {0xFEEB, 0xE7}, {0xFEEC, 0xF4}, {0xFEED, 0xE8}, {0xFEEF, 0xE9}, {0xFEF0, 0xF5}, {0xFEF1, 0xFD},
    {0xFEF2, 0xF6}, {0xFEF3, 0xEA}, {0xFEF5, 0xF9}, {0xFEF6, 0xFA}, {0xFEF7, 0x99}, {0xFEF8, 0x9A},
    {0xFEFB, 0x9D}, {0xFEFC, 0x9E},
};

int cp864(char16_t c) {
  const auto* end = std::end(kCp864);
  const auto* it =
      std::lower_bound(std::begin(kCp864), end, c, [](const auto& e, char16_t v) { return e.first < v; });
  return it != end && it->first == c ? it->second : -1;
}

// The code page holds only some forms of most letters; printers take the nearest one it has
// (the initial form for a medial one, the isolated form for a final one).
int cp864WithFallback(char16_t c) {
  // 0x25 is the code page's (Arabic) percent sign; it stands for both.
  if (c < 0x80) return c;
  if (c == 0x066A) return '%';
  if (int b = cp864(c); b >= 0) return b;
  if (c == 0xFEF9 || c == 0xFEFA) return cp864(char16_t(c + 2));  // lam-alef with hamza below
  if (const LetterForms* l = letter(c)) return cp864WithFallback(l->isolated);
  for (const LetterForms& l : kLetters) {
    if (l.forms == 0 || c < l.isolated || c >= l.isolated + l.forms) continue;
    const int form = c - l.isolated;
    const int order[4][3] = {
        {isolated, -1, -1}, {isolated, -1, -1}, {isolated, -1, -1}, {initial, isolated, -1}};
    for (int alternative : order[form]) {
      if (alternative < 0) break;
      if (int b = cp864(char16_t(l.isolated + alternative)); b >= 0) return b;
    }
  }
  return -1;
}

}  // namespace

QString visual(const QString& logical, bool rtl) {
  const QString s = shape(logical);
  const QVector<int> level = levels(s, rtl);
  QString out = s;
  for (qsizetype i = 0; i < out.size(); ++i)
    if (level[i] % 2 == 1) out[i] = QChar(mirrored(out[i].unicode()));
  // Reverse every run at or above each level, from the highest down to the lowest odd one.
  QVector<int> lv = level;
  const int highest = lv.isEmpty() ? 0 : *std::max_element(lv.begin(), lv.end());
  for (int target = highest; target >= 1; --target) {
    for (qsizetype i = 0; i < out.size(); ++i) {
      if (lv[i] < target) continue;
      qsizetype j = i;
      while (j < out.size() && lv[j] >= target) ++j;
      std::reverse(out.begin() + i, out.begin() + j);
      std::reverse(lv.begin() + i, lv.begin() + j);
      i = j;
    }
  }
  return out;
}

int columns(const QString& logical) {
  return int(shape(logical).size());
}

QByteArray encode(const QString& visualText) {
  QByteArray out;
  out.reserve(visualText.size());
  for (QChar c : visualText) {
    const int b = cp864WithFallback(c.unicode());
    out.append(b < 0 ? '?' : char(b));
  }
  return out;
}

bool hasArabic(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return isArabicLetter(c.unicode()); });
}

}  // namespace simcore::printer_text
