// Every text key the front-end's sources ask for literally has an English and an Arabic text in
// simcore. Keys are found where texts are fetched: `trKey(bridge, "key")`, `tr("key")` (also
// `bridge.tr`, `core->tr`), `trCount(bridge, "key", n)` and `PluralText::read(…, "key")` (which also
// need the key's plural forms) and `UiText::fromKey("key")`, with plain, QStringLiteral, QLatin1String
// or u"" literals.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace {

// The checkout: from the environment (set by CTest), else three levels above the test binary.
QString sourceRoot() {
  QString root = qEnvironmentVariable("KAVRO_SOURCE_DIR");
  if (root.isEmpty()) root = QCoreApplication::applicationDirPath() + QStringLiteral("/../../..");
  return QDir(root).canonicalPath();
}

QJsonObject texts(const QString& locale) {
  QFile file(QStringLiteral(":/simcore/data/texts.%1.json").arg(locale));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Key literal as the argument of a text fetch.
const QRegularExpression& keyCall() {
  static const QRegularExpression re(QStringLiteral(
      R"re((\btrCount\s*\([^;()]*?,\s*|\bPluralText::read\s*\([^;()]*?,\s*|\btrKey\s*\([^;()]*?,\s*|\btr\s*\(\s*|\bUiText::fromKey\s*\(\s*))re"
      R"re((?:QStringLiteral\s*\(\s*|QLatin1String\s*\(\s*|u)?"([a-z][a-z0-9_]*(?:\.[a-z0-9_]+)+)")re"));
  return re;
}

TEST(TextKeys, PatternFindsEveryFormOfFetch) {
  const QString sample = QStringLiteral(
      R"(trKey(bridge, "a.one"); bridge.tr(QStringLiteral("b.two")); core->tr(u"c.three"); )"
      R"(UiText::fromKey(QLatin1String("d.four")); QObject::tr("Not a key"); can("payments.take"); )"
      R"(trCount(*core, QStringLiteral("e.five"), n); PluralText::read(in.locale, in.tr, QStringLiteral("f.six"));)");
  QStringList found;
  for (auto it = keyCall().globalMatch(sample); it.hasNext();) found << it.next().captured(2);
  EXPECT_EQ(found, (QStringList{"a.one", "b.two", "c.three", "d.four", "e.five", "f.six"}));
}

TEST(TextKeys, EveryKeyTheSourcesAskForHasBothTexts) {
  const QString root = sourceRoot();
  ASSERT_TRUE(QDir(root + QStringLiteral("/src")).exists())
      << "source folder not found from " << root.toStdString();
  const QJsonObject en = texts(QStringLiteral("en"));
  const QJsonObject ar = texts(QStringLiteral("ar"));
  ASSERT_FALSE(en.isEmpty());
  ASSERT_FALSE(ar.isEmpty());
  QStringList missing;
  int keys = 0;
  QDirIterator files(root + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                     QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll());
    for (auto it = keyCall().globalMatch(text); it.hasNext();) {
      const QRegularExpressionMatch match = it.next();
      const QString key = match.captured(2);
      ++keys;
      const QString where = QDir(root).relativeFilePath(path);
      QStringList needed{key};
      if (match.captured(1).startsWith(QLatin1String("trCount")) ||
          match.captured(1).startsWith(QLatin1String("PluralText")))
        for (const char* form : {".one", ".two", ".few"}) needed << key + QLatin1String(form);
      for (const QString& k : needed) {
        if (!en.contains(k)) missing << QStringLiteral("%1 (English) in %2").arg(k, where);
        if (!ar.contains(k)) missing << QStringLiteral("%1 (Arabic) in %2").arg(k, where);
      }
    }
  }
  // A reading that finds no key at all would pass by finding nothing missing.
  EXPECT_GT(keys, 100) << "the sources' text keys were not found";
  EXPECT_TRUE(missing.isEmpty()) << "keys without a text in simcore/data:\n  "
                                 << missing.join(QStringLiteral("\n  ")).toStdString();
}

TEST(TextKeys, BothLanguagesHaveTheSameKeys) {
  const QJsonObject en = texts(QStringLiteral("en"));
  const QJsonObject ar = texts(QStringLiteral("ar"));
  QStringList onlyOne;
  for (const QString& k : en.keys())
    if (!ar.contains(k)) onlyOne << k + QStringLiteral(" (no Arabic)");
  for (const QString& k : ar.keys())
    if (!en.contains(k)) onlyOne << k + QStringLiteral(" (no English)");
  EXPECT_TRUE(onlyOne.isEmpty()) << onlyOne.join(QStringLiteral(", ")).toStdString();
}

// A key written twice keeps only its last text, silently; keys added on two branches at once do this.
TEST(TextKeys, NoKeyIsWrittenTwice) {
  const QRegularExpression keyLine(QStringLiteral(R"re(^\s*"([^"]+)"\s*:)re"));
  for (const char* locale : {"en", "ar"}) {
    QFile file(QStringLiteral(":/simcore/data/texts.%1.json").arg(locale));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QSet<QString> seen;
    QStringList twice;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
      const QRegularExpressionMatch m = keyLine.match(line);
      if (!m.hasMatch()) continue;
      if (seen.contains(m.captured(1))) twice << m.captured(1);
      seen.insert(m.captured(1));
    }
    EXPECT_TRUE(twice.isEmpty()) << locale << ": " << twice.join(QStringLiteral(", ")).toStdString();
  }
}

// One thing keeps one word in each language: the till is never called the drawer in Arabic (nor the
// drawer the till), and the teller is named one way.
TEST(TextKeys, TheTillTheDrawerAndTheTellerKeepOneWordEach) {
  const QJsonObject en = texts(QStringLiteral("en"));
  const QJsonObject ar = texts(QStringLiteral("ar"));
  const QRegularExpression drawerEn(QStringLiteral(R"(\bdrawers?\b)"), QRegularExpression::CaseInsensitiveOption);
  const QRegularExpression drawerAr(QStringLiteral(R"(\b[وبلف]?(ال)?(درج|أدراج)(ك|ه|ي)?\b)"),
                                    QRegularExpression::UseUnicodePropertiesOption);
  const QRegularExpression tellerEn(QStringLiteral(R"(\btellers?\b)"), QRegularExpression::CaseInsensitiveOption);
  const QString tellerAr = QStringLiteral("أمين الصندوق");
  QStringList mixed;
  for (const QString& k : en.keys()) {
    const QString e = en.value(k).toString();
    const QString a = ar.value(k).toString();
    if (e.contains(drawerEn) != a.contains(drawerAr)) mixed << k;
    if (e.contains(tellerEn) && !a.contains(tellerAr)) mixed << k;
  }
  EXPECT_TRUE(mixed.isEmpty()) << mixed.join(QStringLiteral(", ")).toStdString();
}

// A thing is named by one word wherever a screen names it: the keys of one service mode (the cart's
// toggle, the phone's selling title, the charge sheet's title, the orders' filter) read alike in each
// language.
TEST(TextKeys, OneThingIsNamedByOneWordInEachLanguage) {
  const QList<QStringList> sameThing{
      {QStringLiteral("charge.pickup"), QStringLiteral("sell.takeaway"), QStringLiteral("charge.takeaway"),
       QStringLiteral("history.type.takeaway")},
      {QStringLiteral("charge.dine_in"), QStringLiteral("history.type.dine_in")}};
  for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
    const QJsonObject words = texts(locale);
    for (const QStringList& keys : sameThing) {
      const QString first = words.value(keys.first()).toString();
      ASSERT_FALSE(first.isEmpty()) << keys.first().toStdString();
      for (const QString& key : keys)
        EXPECT_EQ(words.value(key).toString(), first) << locale.toStdString() << " " << key.toStdString();
    }
  }
}

// The glossary kept beside the texts names each thing once per language: a text whose English names a
// thing names it in Arabic with the glossary's word, never with a rejected one.
QJsonObject glossary() {
  QFile file(sourceRoot() + QStringLiteral("/simcore/data/glossary.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Arabic as the glossary matches it: without vowel marks, shadda or dagger alef.
QString unmarked(QString text) {
  static const QRegularExpression marks(QStringLiteral("[\u064B-\u0652\u0670]"));
  return text.remove(marks);
}

struct GlossaryTerm {
  QString name;
  QRegularExpression en, ar, arNot, arNever;
  QStringList except;
};

QList<GlossaryTerm> glossaryTerms(const QJsonObject& g) {
  const auto re = [](const QJsonObject& t, const char* field, QRegularExpression::PatternOptions options) {
    const QString pattern = t.value(QLatin1String(field)).toString();
    return pattern.isEmpty() ? QRegularExpression() : QRegularExpression(pattern, options);
  };
  const auto arabic = QRegularExpression::UseUnicodePropertiesOption;
  QList<GlossaryTerm> terms;
  for (const QJsonValue& v : g.value(QStringLiteral("terms")).toArray()) {
    const QJsonObject t = v.toObject();
    GlossaryTerm term{t.value(QStringLiteral("en")).toString(),
                      re(t, "enMatch", QRegularExpression::CaseInsensitiveOption),
                      re(t, "arMatch", arabic),
                      re(t, "arNot", arabic),
                      re(t, "arNever", arabic),
                      {}};
    for (const QJsonValue& k : t.value(QStringLiteral("except")).toArray()) term.except << k.toString();
    terms << term;
  }
  return terms;
}

// What the glossary finds wrong in the texts, one line each.
QStringList glossaryBreaks(const QList<GlossaryTerm>& terms, const QJsonObject& en, const QJsonObject& ar) {
  QStringList breaks;
  for (const GlossaryTerm& t : terms)
    for (const QString& key : en.keys()) {
      const QString a = unmarked(ar.value(key).toString());
      const QString said = key + QStringLiteral(" «") + ar.value(key).toString() + QStringLiteral("»");
      if (!t.arNever.pattern().isEmpty() && a.contains(t.arNever))
        breaks << t.name + QStringLiteral(": never ") + t.arNever.pattern() + QStringLiteral(": ") + said;
      if (t.except.contains(key) || !en.value(key).toString().contains(t.en)) continue;
      if (!a.contains(t.ar))
        breaks << t.name + QStringLiteral(": says no ") + t.ar.pattern() + QStringLiteral(": ") + said;
      else if (!t.arNot.pattern().isEmpty() && a.contains(t.arNot))
        breaks << t.name + QStringLiteral(": says ") + t.arNot.pattern() + QStringLiteral(": ") + said;
    }
  return breaks;
}

TEST(Glossary, EveryTextNamesEachThingWithItsOneWord) {
  const QList<GlossaryTerm> terms = glossaryTerms(glossary());
  ASSERT_GT(terms.size(), 10) << "simcore/data/glossary.json not read";
  for (const GlossaryTerm& t : terms) {
    EXPECT_TRUE(t.en.isValid() && !t.en.pattern().isEmpty()) << t.name.toStdString();
    EXPECT_TRUE(t.ar.isValid() && !t.ar.pattern().isEmpty()) << t.name.toStdString();
    EXPECT_TRUE(t.arNot.isValid() && t.arNever.isValid()) << t.name.toStdString();
  }
  const QStringList breaks = glossaryBreaks(terms, texts(QStringLiteral("en")), texts(QStringLiteral("ar")));
  EXPECT_TRUE(breaks.isEmpty()) << breaks.join(QStringLiteral("\n")).toStdString();
}

// The reading itself catches the faults it is there for: each row is a text that breaks the glossary.
TEST(Glossary, FindsATextThatBreaksIt) {
  const QList<GlossaryTerm> terms = glossaryTerms(glossary());
  const struct {
    const char* en;
    const char* ar;
  } rows[] = {
      {"Void sale", "إلغاء البيع"},                // void said as cancel
      {"Cancel", "إبطال"},                        // cancel said as void
      {"Safe drop", "إيداع في الخزنة"},           // the pay-in word for cash leaving the drawer
      {"Rest here", "الباقي هنا"},                // the change word for what is left to pay
      {"Wrong PIN.", "رمز PIN غير صحيح."},        // English left in
      {"Discard", "تجاهل"},                       // "ignore" for a deletion
      {"Refunds", "المرتجعات"},                   // returned goods for money given back
      {"Queued", "في الانتظار"},                  // another word for the same state
      {"Online", "أونلاين"},                      // the second word for the channel
      {"Print chit", "طباعة البطاقة"},            // the card word for the kitchen ticket
  };
  for (const auto& row : rows) {
    const QJsonObject en{{QStringLiteral("k"), QString::fromUtf8(row.en)}};
    const QJsonObject ar{{QStringLiteral("k"), QString::fromUtf8(row.ar)}};
    EXPECT_FALSE(glossaryBreaks(terms, en, ar).isEmpty()) << row.en << " / " << row.ar;
  }
}

// Counts agree with their number. A counted key has its forms (the key is the form for 0 and 11 and
// over, ".one", ".two", ".few" for 3 to 10): in Arabic the one and two forms hold the number in the
// word itself ("مقعدان"), never a digit before it. Any other text with a count says "label: {count}",
// or follows it with a unit's abbreviation or words that do not agree with it.
QStringList countBreaks(const QJsonObject& ar) {
  static const QRegularExpression count(QStringLiteral(R"(\{(count|bills|tables|hours|minutes|max|seconds)\})"));
  static const QRegularExpression labelBefore(QStringLiteral(R"((:|\(|عدد\S*) ?$)"),
                                              QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression fineAfter(QStringLiteral(R"(^(?:$|[.:،؛؟)]|\s(?:[دسث](?:$|[\s.:])|على الأقل|كحد أقصى)))"),
                                            QRegularExpression::UseUnicodePropertiesOption);
  QSet<QString> counted;
  for (const QString& key : ar.keys())
    if (key.endsWith(QLatin1String(".one"))) counted.insert(key.chopped(4));
  QStringList breaks;
  for (const QString& key : ar.keys()) {
    const QString text = ar.value(key).toString();
    const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
    const QString form = key.mid(dot + 1);
    const bool isForm = form == QLatin1String("one") || form == QLatin1String("two") || form == QLatin1String("few");
    const QString base = isForm ? key.left(dot) : key;
    if (counted.contains(base)) {
      if ((form == QLatin1String("one") || form == QLatin1String("two")) && text.contains(QStringLiteral("{count}")))
        breaks << key + QStringLiteral(": a digit before the word's own number «") + text + QStringLiteral("»");
      continue;
    }
    for (auto it = count.globalMatch(text); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      const QString before = text.left(m.capturedStart());
      const QString after = text.mid(m.capturedEnd());
      if (!before.contains(labelBefore) && !after.contains(fineAfter))
        breaks << key + QStringLiteral(": a word after ") + m.captured() + QStringLiteral(" that cannot agree with it «") +
                      text + QStringLiteral("»");
    }
  }
  return breaks;
}

TEST(CountedTexts, EveryArabicCountAgreesWithItsNumber) {
  const QStringList breaks = countBreaks(texts(QStringLiteral("ar")));
  EXPECT_TRUE(breaks.isEmpty()) << breaks.join(QStringLiteral("\n")).toStdString();
}

TEST(CountedTexts, FindsACountBuiltOtherwise) {
  const struct {
    const char* key;
    const char* text;
  } rows[] = {
      {"a.seats.two", "{count} مقعدان"},                    // a digit before the dual
      {"a.items.one", "مسح {count} صنف؟"},                  // a digit before the singular
      {"a.actions", "{count} إجراءات بانتظار المراجعة"},    // a fixed plural after any number
      {"a.bills", "{count} فواتير ما زالت مفتوحة"},
      {"a.hours", "أكثر من {hours} ساعة"},
  };
  for (const auto& row : rows) {
    QJsonObject ar{{QString::fromLatin1(row.key), QString::fromUtf8(row.text)}};
    if (QString::fromLatin1(row.key).endsWith(QLatin1String(".one")) ||
        QString::fromLatin1(row.key).endsWith(QLatin1String(".two"))) {
      const QString base = QString::fromLatin1(row.key).section(QLatin1Char('.'), 0, 1);
      if (!ar.contains(base + QStringLiteral(".one"))) ar.insert(base + QStringLiteral(".one"), QStringLiteral("-"));
      ar.insert(base, QStringLiteral("{count}"));
    }
    EXPECT_FALSE(countBreaks(ar).isEmpty()) << row.key;
  }
  // And what is fine stays fine.
  const QJsonObject fine{{QStringLiteral("b.label"), QStringLiteral("النتائج: {count}")},
                         {QStringLiteral("b.unit"), QStringLiteral("{count} د")},
                         {QStringLiteral("b.seats"), QStringLiteral("{count} مقعدًا")},
                         {QStringLiteral("b.seats.one"), QStringLiteral("مقعد واحد")},
                         {QStringLiteral("b.seats.few"), QStringLiteral("{count} مقاعد")}};
  EXPECT_TRUE(countBreaks(fine).isEmpty()) << countBreaks(fine).join(QStringLiteral("\n")).toStdString();
}

// No code puts a number before a word by hand: a count goes through a counted key (PluralText,
// trCount) or a "label: {count}" text.
TEST(CountedTexts, NoSourceJoinsANumberAndAWord) {
  static const QRegularExpression joined(QStringLiteral(
      R"((?:QString::number|\bcount)\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\)\)?\s*\+\s*)"
      R"((?:QLatin1Char\(' '\)|u' '|' '|QStringLiteral\(" "\)|QLatin1String\(" "\)))"));
  const QString root = sourceRoot();
  QStringList found;
  int files = 0;
  for (const QString& folder : {QStringLiteral("/src"), QStringLiteral("/simcore/src")}) {
    QDirIterator it(root + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (!file.open(QIODevice::ReadOnly)) continue;
      ++files;
      const QString text = QString::fromUtf8(file.readAll());
      for (auto m = joined.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch hit = m.next();
        found << QDir(root).relativeFilePath(file.fileName()) + QLatin1Char(':') +
                     QString::number(text.left(hit.capturedStart()).count(QLatin1Char('\n')) + 1) + QStringLiteral(": ") +
                     hit.captured();
      }
    }
  }
  EXPECT_GT(files, 100) << "the sources were not found under " << root.toStdString();
  EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n")).toStdString();
  // The pattern sees the joins it is there for.
  const QString sample = QStringLiteral(
      R"(QString::number(n) + QLatin1Char(' ') + w; bidi::ltr(QString::number(t.seats())) + u' ' + x; count(a.b()) + ' ' + y;)");
  EXPECT_EQ(sample.count(joined), 3);
}

}  // namespace
