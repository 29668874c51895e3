// A closed set of words the core sends is compared through its members (`status == TableStatus::seated`),
// never through a literal: a word misspelt, or renamed in the schema, still compiles and is quietly never
// equal. A named constant that spells a set's word (`const QString kReceived = QStringLiteral("received")`)
// is the same literal one step away, so it counts too. A comparison or constant with one of a set's words
// in quotes stands only beside a comment that names that word in quotes and so says why (a name of the
// branch's own that happens to be spelt alike, the store's own words, the conversion itself).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <set>

#include "include_graph/fixture_tree.h"
#include "include_graph/widget_reach.h"

namespace kavro::test {
namespace {

// Every member of every set of words the schema declares.
std::set<QString> setWordsIn(const QString& schemaDir) {
  static const QRegularExpression member(QStringLiteral(R"(^\s+([a-z0-9_]+)\b)"));
  std::set<QString> out;
  for (const QFileInfo& file : QDir(schemaDir).entryInfoList({QStringLiteral("*.schema")}, QDir::Files)) {
    bool inWords = false;
    for (const QString& line : readText(file.filePath()).split(u'\n')) {
      if (line.isEmpty() || !line.front().isSpace()) {
        inWords = line.startsWith(QStringLiteral("words "));
        continue;
      }
      if (const auto m = member.match(line); inWords && m.hasMatch()) out.insert(m.captured(1));
    }
  }
  return out;
}

// The line's code and its comment, split at a `//` outside a string or character literal.
std::pair<QString, QString> codeAndComment(const QString& line) {
  QChar quote;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (!quote.isNull()) {
      if (c == u'\\') ++i;
      else if (c == quote) quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'/' && i + 1 < line.size() && line[i + 1] == u'/') {
      return {line.left(i), line.mid(i)};
    }
  }
  return {line, QString()};
}

bool isCommentLine(const QString& line) {
  const QString t = line.trimmed();
  return t.startsWith(QStringLiteral("//")) || t.startsWith(u'*') || t.startsWith(QStringLiteral("/*"));
}

// The comment that speaks for line `at`: its own, and the block of comment lines right above its
// statement (a statement may run over a few lines first).
QString commentFor(const QStringList& lines, qsizetype at) {
  QString said = codeAndComment(lines[at]).second;
  qsizetype j = at - 1;
  for (int codeLines = 0; j >= 0 && !lines[j].trimmed().isEmpty() && !isCommentLine(lines[j]); --j)
    if (++codeLines > 3) return said;
  for (; j >= 0 && isCommentLine(lines[j]); --j) said += lines[j];
  return said;
}

// A constant's declaration (`const QString kName = ...`, `constexpr ... kName[] = ...`, `{...}`) up to its
// end: the statement's lines from `at`, its last the one with the `;` (a few lines at most).
qsizetype constantEnd(const QStringList& lines, qsizetype at) {
  static const QRegularExpression start(
      QStringLiteral(R"re(\b(?:const|constexpr)\b[^=;(){}]*?\bk[A-Z]\w*\s*(?:\[\])?\s*(?:=|\{|\())re"));
  if (!start.match(codeAndComment(lines[at]).first).hasMatch()) return -1;
  for (qsizetype j = at; j < lines.size() && j < at + 6; ++j)
    if (codeAndComment(lines[j]).first.contains(u';')) return j;
  return at;
}

// The comparisons and constants of `path` with a set's word and no comment naming it, one line each
// ("file:line: "word"").
QStringList bareComparisonsIn(const QString& path, const QString& shownName, const std::set<QString>& words) {
  static const QRegularExpression after(QStringLiteral(R"re((?:==|!=)\s*(?:\w+\s*\(\s*)?u?"(\w+)")re"));
  static const QRegularExpression before(QStringLiteral(R"re(u?"(\w+)"\s*\)?\s*(?:==|!=))re"));
  static const QRegularExpression quoted(QStringLiteral(R"re(u?"(\w+)")re"));
  const QStringList lines = readText(path).split(u'\n');
  QStringList faults;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (isCommentLine(lines[i])) continue;
    const QString code = codeAndComment(lines[i]).first;
    std::set<QString> found;
    for (const auto* pattern : {&after, &before})
      for (auto match = pattern->globalMatch(code); match.hasNext();) {
        const QString word = match.next().captured(1);
        if (words.count(word)) found.insert(word);
      }
    QString said = commentFor(lines, i);
    if (const qsizetype end = constantEnd(lines, i); end >= 0) {
      for (qsizetype j = i; j <= end; ++j) {
        for (auto match = quoted.globalMatch(codeAndComment(lines[j]).first); match.hasNext();) {
          const QString word = match.next().captured(1);
          if (words.count(word)) found.insert(word);
        }
        said += codeAndComment(lines[j]).second;
      }
    }
    for (const QString& word : found)
      if (!said.contains(u'"' + word + u'"'))
        faults << QStringLiteral("%1:%2: \"%3\"").arg(shownName).arg(i + 1).arg(word);
  }
  return faults;
}

QStringList bareComparisonsUnder(const QString& root, const QString& shownRoot, const std::set<QString>& words) {
  QStringList faults;
  for (const QString& file : filesUnder(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}))
    faults << bareComparisonsIn(root + u'/' + file, shownRoot + u'/' + file, words);
  return faults;
}

TEST(WordLiterals, NoSetsWordIsComparedAsALiteral) {
  const QString root = qEnvironmentVariable("KAVRO_SOURCE_DIR");
  ASSERT_FALSE(root.isEmpty()) << "KAVRO_SOURCE_DIR names the checkout";
  const std::set<QString> words = setWordsIn(root + QStringLiteral("/schema/records"));
  ASSERT_TRUE(words.count(QStringLiteral("seated")) && words.count(QStringLiteral("manual_percent")));
  for (const char* folder : {"src", "simcore/src", "simcore/include"})
    for (const QString& fault : bareComparisonsUnder(root + u'/' + QLatin1String(folder), QLatin1String(folder), words))
      ADD_FAILURE() << fault.toStdString() << ": compare with (or name) the set's member, or say why in a comment naming it";
}

// The reading itself: a set's word on either side of == or !=, bare, wrapped or as a UTF-16 literal, is
// found; one that is no set's word, one in a comment, one assigned, and one whose reason names it above
// its statement or beside it are left alone; a comment that names another word excuses nothing.
TEST(WordLiterals, FindsASetsWordComparedWithoutAReason) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  writeFile(dir, QStringLiteral("schema/floor.schema"),
        "# Floor.\nwords TableStatus   # a table's status\n  free\n  seated    # a party sits\n\n"
        "record FloorTableView decoded\n  label   String\n");
  writeFile(dir, QStringLiteral("src/f/a.cpp"),
        "bool a(const Table& t) {\n"
        "  if (t.status() == QLatin1String(\"seated\")) return true;\n"
        "  if (QStringLiteral(\"free\") != t.status()) return false;\n"
        "  // t.status() == \"free\" once read like this\n"
        "  const QString s = QStringLiteral(\"free\");\n"
        "  if (t.label() == u\"label\") return true;\n"
        "  // \"seated\" is the store's own word here, kept as it stands.\n"
        "  const bool x = t.flag() &&\n"
        "                 t.stored() == QLatin1String(\"seated\");\n"
        "  return t.kind() == \"free\";  // \"free\" names a seat's price, not a table's status\n"
        "}\n"
        "// Why \"seated\" is read here.\n"
        "bool b(const Table& t) { return t.status() == u\"free\"; }\n");
  const std::set<QString> words = setWordsIn(dir.filePath(QStringLiteral("schema")));
  EXPECT_EQ(words, (std::set<QString>{"free", "seated"}));
  EXPECT_EQ(bareComparisonsUnder(dir.filePath(QStringLiteral("src")), QStringLiteral("src"), words),
            (QStringList{"src/f/a.cpp:2: \"seated\"", "src/f/a.cpp:3: \"free\"", "src/f/a.cpp:13: \"free\""}));
}

// A constant that spells a set's word counts as the literal would, on one line or over an array's lines;
// one built from the set's member, one of another word, and one whose reason names it are left alone.
TEST(WordLiterals, FindsAConstantThatSpellsASetsWord) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  writeFile(dir, QStringLiteral("schema/floor.schema"), "words TableStatus\n  free\n  seated\n");
  writeFile(dir, QStringLiteral("src/f/b.cpp"),
        "const QString kSeated = QStringLiteral(\"seated\");\n"
        "inline constexpr char kFree[] = \"free\";\n"
        "const QString kFreeSet = QString(wireText(TableStatus::free));\n"
        "const QString kLabel = QStringLiteral(\"label\");\n"
        "constexpr std::array<const char*, 2> kKinds{\n"
        "    \"open\", \"seated\"};\n"
        "// \"free\" here is the price list's word, not a table's.\n"
        "const QString kPrice = QStringLiteral(\"free\");\n"
        "const QString kSeat = QStringLiteral(\"seated\");  // \"seated\" is the store's column\n"
        "QString name = QStringLiteral(\"seated\");\n");
  const std::set<QString> words = setWordsIn(dir.filePath(QStringLiteral("schema")));
  EXPECT_EQ(bareComparisonsUnder(dir.filePath(QStringLiteral("src")), QStringLiteral("src"), words),
            (QStringList{"src/f/b.cpp:1: \"seated\"", "src/f/b.cpp:2: \"free\"", "src/f/b.cpp:5: \"seated\""}));
}

}  // namespace
}  // namespace kavro::test
