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

}  // namespace
