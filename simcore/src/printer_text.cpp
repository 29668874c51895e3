#include "printer_text.h"

#include <QRegularExpression>

#include <fribidi.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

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
  return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E8) ||
         (c >= 0x06EA && c <= 0x06ED);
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
  // Only letters and marks of the Arabic block change: most lines hold neither.
  if (std::none_of(logical.begin(), logical.end(), [](QChar c) { return c.unicode() >= kFirstLetter && c.unicode() <= 0x06ED; }))
    return logical;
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

// Characters code page 864 lacks, spelt as it can print them so that they read the same: a letter it
// has no form of as the letter it reads as (a hamza kept where the page has one: an alef's below it as
// the page's alef with a hamza above, not as a bare alef), a Persian digit as the Arabic one, a sign as
// the nearest one the page holds or as a few ASCII characters, a zero-width character as nothing.
// Checked against the system's IBM864 table. Sorted by code point.
struct Spelling {
  char16_t c;
  const char16_t* as;
};
constexpr Spelling kSpellings[] = {
    {0x0625, u"\u0623"},  // alef with hamza below: alef with hamza above
    {0x066B, u"."},        // Arabic decimal separator
    {0x066C, u","},        // Arabic thousands separator
    {0x066D, u"*"},        // Arabic five-pointed star
    {0x0671, u"\u0627"},  // alef wasla: alef
    {0x0672, u"\u0623"},  // alef with wavy hamza above: alef with hamza above
    {0x0673, u"\u0623"},  // alef with wavy hamza below: alef with hamza above
    {0x067E, u"\u0628"},  // peh: beh
    {0x0686, u"\u062C"},  // tcheh: jeem
    {0x0698, u"\u0632"},  // jeh: zain
    {0x06A4, u"\u0641"},  // veh: feh
    {0x06A9, u"\u0643"},  // keheh: kaf
    {0x06AF, u"\u0643"},  // gaf: kaf
    {0x06BE, u"\u0647"},  // heh doachashmee: heh
    {0x06C1, u"\u0647"},  // heh goal: heh
    {0x06CC, u"\u064A"},  // Farsi yeh: yeh
    {0x06D4, u"."},        // Urdu full stop
    {0x06F0, u"\u0660"},  // Extended Arabic-Indic digits: the Arabic-Indic ones
    {0x06F1, u"\u0661"},
    {0x06F2, u"\u0662"},
    {0x06F3, u"\u0663"},
    {0x06F4, u"\u0664"},
    {0x06F5, u"\u0665"},
    {0x06F6, u"\u0666"},
    {0x06F7, u"\u0667"},
    {0x06F8, u"\u0668"},
    {0x06F9, u"\u0669"},
    {0x200B, u""},  // zero-width space, non-joiner and joiner
    {0x200C, u""},
    {0x200D, u""},
    {0x2010, u"-"},  // hyphens and dashes
    {0x2011, u"-"},
    {0x2012, u"-"},
    {0x2013, u"-"},
    {0x2014, u"-"},
    {0x2015, u"-"},
    {0x2018, u"'"},  // quotation marks
    {0x2019, u"'"},
    {0x201A, u"'"},
    {0x201B, u"'"},
    {0x201C, u"\""},
    {0x201D, u"\""},
    {0x201E, u"\""},
    {0x201F, u"\""},
    {0x2022, u"\u00B7"},  // bullet: middle dot
    {0x2026, u"..."},
    {0x2032, u"'"},
    {0x2033, u"\""},
    {0x2060, u""},  // word joiner
    {0x2212, u"-"},  // minus sign
    {0x2713, u"\u221A"},  // check marks: the square root sign
    {0x2714, u"\u221A"},
    {0x2717, u"x"},  // ballot crosses
    {0x2718, u"x"},
    {0xFB50, u"\uFE8D"},  // alef wasla, isolated and final: alef
    {0xFB51, u"\uFE8E"},
    {0xFDFC, u"\u0631\u064A\u0627\u0644"},  // rial sign: the word
    {0xFE87, u"\uFE83"},  // alef with hamza below, isolated and final: alef with hamza above
    {0xFE88, u"\uFE84"},
    {0xFEF9, u"\uFEF7"},  // lam-alef with hamza below, isolated and final: lam-alef with hamza above
    {0xFEFA, u"\uFEF8"},
    {0xFEFF, u""},  // zero-width no-break space
};

const char16_t* spellingOf(char16_t c) {
  const auto* end = std::end(kSpellings);
  const auto* it =
      std::lower_bound(std::begin(kSpellings), end, c, [](const Spelling& e, char16_t v) { return e.c < v; });
  return it != end && it->c == c ? it->as : nullptr;
}

// Arrows are spelt only once the line is in print order, so that a right-to-left line does not turn
// them round ("->" is mirrored there, the arrow is not).
const char* arrowSpelling(char16_t c) {
  switch (c) {
    case 0x2190:
      return "<-";
    case 0x2192:
      return "->";
    case 0x21D0:
      return "<=";
    case 0x21D2:
      return "=>";
    default:
      return nullptr;
  }
}

int cp864(char16_t c);

// A Latin letter the page lacks as its ASCII base ("é" as "e", "ﬁ" as "fi", a full-width "Ａ" as "A"),
// else empty.
QString latinBase(char16_t c) {
  const bool latin = (c >= 0x00C0 && c <= 0x02AF) || (c >= 0x1E00 && c <= 0x1EFF) || (c >= 0xFB00 && c <= 0xFB06) ||
                     (c >= 0xFF01 && c <= 0xFF5E);
  if (!latin) return {};
  QString base;
  for (QChar d : QString(QChar(c)).normalized(QString::NormalizationForm_KD))
    if (d.unicode() < 0x80) base.append(d);
  return base;
}

// Calls fn for each character `c` is spelt as (see kSpellings): itself when the page has it or
// nothing reads closer.
template <class F>
void forEachSpelt(char16_t c, F&& fn) {
  if (c < 0x80) return fn(c);
  if (const char16_t* s = spellingOf(c)) {
    for (; *s; ++s) fn(*s);
    return;
  }
  if (cp864(c) < 0)
    if (const QString base = latinBase(c); !base.isEmpty()) {
      for (QChar b : base) fn(b.unicode());
      return;
    }
  fn(c);
}

// The text with every character spelt as the page prints it, arrows aside.
QString spelt(const QString& logical) {
  const auto plain = [](QChar c) { return c.unicode() < 0x80; };
  if (std::all_of(logical.begin(), logical.end(), plain)) return logical;
  QString out;
  out.reserve(logical.size());
  for (QChar c : logical) forEachSpelt(c.unicode(), [&out](char16_t s) { out.append(QChar(s)); });
  return out;
}

// The line in print order with its arrows spelt.
QString withArrows(const QString& visual) {
  if (std::none_of(visual.begin(), visual.end(), [](QChar c) { return arrowSpelling(c.unicode()) != nullptr; }))
    return visual;
  QString out;
  out.reserve(visual.size() + 4);
  for (QChar c : visual) {
    if (const char* a = arrowSpelling(c.unicode()))
      out += QLatin1String(a);
    else
      out += c;
  }
  return out;
}

int arrows(QStringView text) {
  return int(std::count_if(text.begin(), text.end(), [](QChar c) { return arrowSpelling(c.unicode()) != nullptr; }));
}

bool isArabicLetter(char16_t c) {
  return (c >= 0x0600 && c <= 0x06FF && !(c >= 0x0660 && c <= 0x0669) && !(c >= 0x06F0 && c <= 0x06F9)) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// Characters that break a line where the text itself says so; on a slip only the layout breaks lines.
bool isBreak(char16_t c) {
  return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x0085 || c == 0x2028 ||
         c == 0x2029;
}

// Controls a printer would run as commands, and direction marks the slip orders itself.
bool isControl(char16_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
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

// The code page holds only some forms of most letters; printers take the nearest one it has.
int cp864WithFallback(char16_t c) {
  // 0x25 is the code page's percent sign, the Arabic one.
  if (c < 0x80) return c;
  if (c == 0x066A) return '%';
  if (int b = cp864(c); b >= 0) return b;
  if (const LetterForms* l = letter(c)) return cp864WithFallback(l->isolated);
  for (const LetterForms& l : kLetters) {
    if (l.forms == 0 || c < l.isolated || c >= l.isolated + l.forms) continue;
    // The nearest form the page has: an ending form for an ending one, a joining one for a joining
    // one, then the rest (yeh with hamza has only its initial form).
    constexpr int kNearest[4][3] = {
        {final, initial, medial}, {isolated, medial, initial}, {medial, isolated, final}, {initial, final, isolated}};
    for (int alternative : kNearest[c - l.isolated]) {
      if (alternative >= l.forms) continue;
      if (int b = cp864(char16_t(l.isolated + alternative)); b >= 0) return b;
    }
  }
  return -1;
}

}  // namespace

QString clean(const QString& text) {
  const auto unsafe = [](QChar c) { return isBreak(c.unicode()) || isControl(c.unicode()); };
  if (std::none_of(text.begin(), text.end(), unsafe)) return text;
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (isBreak(c.unicode()))
      out.append(QLatin1Char(' '));
    else if (!isControl(c.unicode()))
      out.append(c);
  }
  return out;
}

namespace {

// The shaped line in the order the Unicode bidirectional algorithm gives it.
QString ordered(const QString& shaped, bool rtl, bool arabic) {
  if (!arabic && !rtl) {
    // Nothing to reorder in a left-to-right line without right-to-left letters.
    bool plain = true;
    for (QChar c : shaped)
      if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL || c.direction() == QChar::DirAN) {
        plain = false;
        break;
      }
    if (plain) return shaped;
  }
  QList<uint> text = shaped.toUcs4();
  const auto n = FriBidiStrIndex(text.size());
  const auto size = static_cast<size_t>(n);
  std::vector<FriBidiCharType> types(size);
  std::vector<FriBidiBracketType> brackets(size);
  std::vector<FriBidiLevel> levels(size);
  fribidi_get_bidi_types(text.constData(), n, types.data());
  fribidi_get_bracket_types(text.constData(), n, types.data(), brackets.data());
  FriBidiParType direction = rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) == 0)
    return shaped;  // out of memory in the library: logical order still prints every character
  fribidi_shape_mirroring(levels.data(), n, text.data());
  if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), n, 0, direction, levels.data(), text.data(),
                           nullptr) == 0)
    return shaped;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(text.constData()), text.size());
}

constexpr QChar kLeftToRightIsolate{0x2066};
constexpr QChar kPopIsolate{0x2069};

// A reference, code or phone: "#0024", "#W-1001", "TILL-2", "+966 55 123 4567". Each is read left
// to right as one unit, whatever the line around it.
const QRegularExpression& unitPattern() {
  static const QRegularExpression re(QStringLiteral(
      R"((?<![A-Za-z0-9])(?:#[A-Za-z0-9]+(?:-[A-Za-z0-9]+)*|\+[0-9]+(?:[ -][0-9]+)*|[A-Za-z0-9]+(?:-[A-Za-z0-9]+)+)(?![A-Za-z0-9]))"));
  return re;
}

// The line with each unit in a left-to-right isolate, so that reordering keeps it whole. In a line
// without Arabic a unit after a Latin word already reads on with it ("Order #0002").
QString withUnitsIsolated(const QString& text, bool arabic) {
  QString out;
  qsizetype from = 0;
  for (auto it = unitPattern().globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    // A unit of letters alone ("Wi-Fi") reads right as it is.
    const QString unit = m.captured();
    if (std::none_of(unit.begin(), unit.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) continue;
    const QStringView before = QStringView(text).left(m.capturedStart());
    if (!arabic && std::any_of(before.begin(), before.end(), [](QChar c) { return c.direction() == QChar::DirL; }))
      continue;
    out += QStringView(text).mid(from, m.capturedStart() - from);
    out += kLeftToRightIsolate + unit + kPopIsolate;
    from = m.capturedEnd();
  }
  if (from == 0) return text;
  out += QStringView(text).mid(from);
  return out;
}

// The letter a character prints as when it prints as one (an alef for alef wasla), else 0.
char16_t printedLetter(char16_t c) {
  char16_t only = 0;
  int count = 0;
  forEachSpelt(c, [&](char16_t s) { only = ++count == 1 ? s : 0; });
  return only;
}

// Columns one character takes on paper.
int printedWidth(char16_t c) {
  if (isMark(c)) return 0;
  if (arrowSpelling(c)) return 2;
  int count = 0;
  forEachSpelt(c, [&count](char16_t) { ++count; });
  return count;
}

}  // namespace

QString visual(const QString& logical, bool rtl) {
  QString shaped = shape(spelt(logical));
  // Code page 864 has only the Arabic percent sign: it stands for "%" where the line is Arabic.
  const bool arabic = hasArabic(shaped);
  if (arabic) shaped.replace(QLatin1Char('%'), QChar(char16_t(0x066A)));
  if (!rtl && !arabic) return withArrows(ordered(shaped, rtl, arabic));
  // The isolates only steer the order: they take no place on paper.
  QString out = ordered(withUnitsIsolated(shaped, arabic), rtl, arabic);
  out.remove(kLeftToRightIsolate);
  out.remove(kPopIsolate);
  return withArrows(out);
}

qsizetype fit(QStringView text, qsizetype from, int columns) {
  const qsizetype n = text.size();
  int used = 0;
  qsizetype at = from;
  while (at < n) {
    const char16_t c = text[at].unicode();
    qsizetype next = at + 1;
    const int width = printedWidth(c);
    if (printedLetter(c) == kLam) {
      // Lam and the alef after it (past any marks) print as one glyph and are not cut apart.
      qsizetype j = next;
      while (j < n && printedWidth(text[j].unicode()) == 0) ++j;
      if (j < n && lamAlef(printedLetter(text[j].unicode()))) next = j + 1;
    }
    if (used + width > columns) break;
    used += width;
    at = next;
  }
  return at == from && from < n ? from + 1 : at;
}

int columns(QStringView logical) {
  // What shape(spelt(logical)) would hold: one glyph a character, vowel marks none, a lam and the
  // alef after it one.
  int glyphs = 0;
  bool afterLam = false;
  for (QChar c : logical)
    forEachSpelt(c.unicode(), [&](char16_t s) {
      if (isMark(s)) return;
      if (afterLam && lamAlef(s)) {
        afterLam = false;
        return;
      }
      afterLam = s == kLam;
      ++glyphs;
    });
  return glyphs + arrows(logical);
}

QByteArray encode(const QString& visualText, const QByteArray& latinPercent) {
  QByteArray out;
  out.reserve(visualText.size());
  for (QChar c : visualText) {
    if (c == QLatin1Char('%')) {
      out.append(latinPercent);
      continue;
    }
    // A control byte would be a command; clean() keeps them out, this keeps them out of the bytes.
    const int b = isControl(c.unicode()) ? -1 : cp864WithFallback(c.unicode());
    out.append(b < 0 ? '?' : char(b));
  }
  return out;
}

bool hasArabic(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return isArabicLetter(c.unicode()); });
}

}  // namespace simcore::printer_text
