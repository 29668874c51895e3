// GCC 12 destroys some temporaries of a co_await expression twice: a record built by name inside one
// (`co_await core->login(LoginRequest({.mode = …}))`) frees its texts twice. Such a record is named
// before the co_await. A lambda's body inside the expression is a function of its own and is left alone.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QRegularExpression>

#include "include_graph/widget_reach.h"

namespace kavro::test {
namespace {

// `text` from `from` (just after a lambda's `[`) past the lambda's body; `from` when it is no lambda.
qsizetype pastLambda(const QString& text, qsizetype from) {
  qsizetype i = text.indexOf(u']', from);
  if (i < 0) return from;
  ++i;
  while (i < text.size() && text[i] != u'{' && text[i] != u';' && text[i] != u')' && text[i] != u',') {
    if (text[i] == u'(') {
      int depth = 0;
      for (; i < text.size(); ++i) {
        if (text[i] == u'(') ++depth;
        if (text[i] == u')' && --depth == 0) break;
      }
    }
    ++i;
  }
  if (i >= text.size() || text[i] != u'{') return from;
  int depth = 0;
  for (; i < text.size(); ++i) {
    if (text[i] == u'{') ++depth;
    if (text[i] == u'}' && --depth == 0) return i + 1;
  }
  return text.size();
}

// `text` without its comments (string and character literals kept whole).
QString withoutComments(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'"' || (c == u'\'' && !(i > 0 && text[i - 1].isLetterOrNumber()))) {  // not 1'000
      out += c;
      for (++i; i < text.size() && text[i] != c; ++i) {
        out += text[i];
        if (text[i] == u'\\' && i + 1 < text.size()) out += text[++i];
      }
      if (i < text.size()) out += text[i];
    } else if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'/') {
      while (i < text.size() && text[i] != u'\n') ++i;
      out += u'\n';
    } else if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'*') {
      const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
      i = end < 0 ? text.size() : end + 1;
      out += u' ';
    } else {
      out += c;
    }
  }
  return out;
}

// Each co_await statement of `code` that builds a record by name outside a lambda, one line each.
QStringList recordsBuiltInCoAwait(const QString& code) {
  const QString source = withoutComments(code);
  static const QRegularExpression byName(QStringLiteral(R"(\w\(\s*\{\s*\.\w+\s*=)"));
  static const QRegularExpression await(QStringLiteral(R"(\bco_await\b)"));
  QStringList found;
  for (auto it = await.globalMatch(source); it.hasNext();) {
    const qsizetype start = it.next().capturedStart();
    QString kept;
    int depth = 0;
    for (qsizetype i = start; i < source.size(); ++i) {
      const QChar c = source[i];
      if (c == u'[') {  // a lambda opens after "(", "," or "="; an index after a name
        qsizetype before = i - 1;
        while (before >= 0 && source[before].isSpace()) --before;
        const qsizetype past = before >= 0 && QStringLiteral("(,=").contains(source[before]) ? pastLambda(source, i) : i;
        if (past != i) {
          i = past - 1;
          continue;
        }
      }
      if (c == u'(' || c == u'{' || c == u'[') ++depth;
      if (c == u')' || c == u'}' || c == u']') --depth;
      if ((c == u';' && depth <= 0) || depth < 0) break;
      kept += c;
    }
    if (byName.match(kept).hasMatch()) found << kept.simplified();
  }
  return found;
}

TEST(CoAwaitTemporaries, NoRecordIsBuiltByNameInsideACoAwait) {
  const QString root = qEnvironmentVariable("KAVRO_SOURCE_DIR");
  ASSERT_FALSE(root.isEmpty()) << "KAVRO_SOURCE_DIR names the checkout";
  int files = 0;
  for (const QString& folder : {QStringLiteral("/src"), QStringLiteral("/tests"), QStringLiteral("/simcore")}) {
    QDirIterator it(root + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      if (file.endsWith(QStringLiteral("co_await_temporaries_test.cpp"))) continue;  // its cases
      ++files;
      for (const QString& statement : recordsBuiltInCoAwait(readText(file)))
        ADD_FAILURE() << file.mid(root.size() + 1).toStdString() << ": " << statement.toStdString();
    }
  }
  EXPECT_GT(files, 100);
}

TEST(CoAwaitTemporaries, ReadsTheStatementAndSkipsLambdas) {
  struct Case {
    const char* source;
    bool found;
  };
  const Case cases[] = {
      {"co_await core->login(LoginRequest({.mode = LoginMode::pin, .pin = pin}));", true},
      {"const auto r = co_await f(\n    Request(\n        {.id = id}));", true},
      {"const LoginRequest r({.mode = m});\nco_await core->login(r);", false},
      {"co_await failureOf([&] { return core->login(LoginRequest({.pin = pin})); });", false},
      {"co_await failureOf([&](int x) mutable { return g(R({.a = x})); }, R2({.b = 1}));", true},
      {"co_await showKavroSheet<bool>(context, builder, {.size = SheetSize::hug});", false},
      {"co_await f(a);\nconst R later({.a = 1});", false},
      {"co_await f(v[0], R({.a = 1}));", true},
      {"// the co_await of a comment\nconst R r({.a = 1});\nco_await g(\"https://x\", r);", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!recordsBuiltInCoAwait(QString::fromUtf8(c.source)).isEmpty(), c.found) << c.source;
}

}  // namespace
}  // namespace kavro::test
