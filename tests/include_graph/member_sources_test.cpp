// A class's members are defined in one source, beside each other: a reader looking for a member finds
// it where the rest are, and a call between two components cannot hide in a member defined in the
// other's source, out of the include graph's sight.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <map>
#include <optional>
#include <set>

namespace kavro::test {
namespace {

// The class whose member a line of a source defines: "R Class::member(" (or a constructor or a
// destructor) at the start of the line, outside a comment; none for a call or a qualified name.
std::optional<QString> definedClass(const QString& line) {
  static const QRegularExpression definition(QStringLiteral(R"(^(?=[A-Za-z])[^=;({,/"]*?\b([A-Z]\w*)::~?\w+\()"));
  if (line.startsWith(QStringLiteral("return")) || line.startsWith(QStringLiteral("using"))) return std::nullopt;
  const QRegularExpressionMatch m = definition.match(line);
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1);
}

TEST(MemberSources, TheReaderFindsDefinitionsOnly) {
  struct Case {
    const char* line;
    const char* cls;  // "" for none
  };
  for (const Case& c : std::initializer_list<Case>{
           {"QCoro::Task<bool> CartNotifier::hold() {", "CartNotifier"},
           {"CartState::CartState(const CartState&) = default;", "CartState"},
           {"HeldOrders::~HeldOrders() {", "HeldOrders"},
           {"QCoro::Task<HeldOrders::Outcome> HeldOrders::park(std::optional<CartId> cartId,", "HeldOrders"},
           {"const KavroColors& KavroColors::of(const QWidget* widget) {", "KavroColors"},
           {"  return Clock::now();", ""},
           {"  CartNotifier::hold();", ""},
           {"// see CartNotifier::hold() for the park", ""},
           {"return Range::of(x);", ""},
           {"const QString kAllow = QStringLiteral(\"Allow::x(\");", ""},
           {"static const KavroTheme theme{KavroColors::light(), false};", ""},
       }) {
    const std::optional<QString> cls = definedClass(QString::fromLatin1(c.line));
    EXPECT_EQ(cls.value_or(QString()), QString::fromLatin1(c.cls)) << c.line;
  }
}

TEST(MemberSources, EachClassHasItsMembersInOneSource) {
  // Each with its reason: the hub's start and reloads compose the domains, whose sources include the
  // hub, so in the hub's own source they would close a cycle; a colour set's lookup by widget reads
  // the theme manager, which the widget-free values cannot see.
  const std::set<QString> spread{QStringLiteral("OrderNotifier"), QStringLiteral("KavroColors")};

  const QString root = qEnvironmentVariable("KAVRO_SOURCE_DIR");
  ASSERT_FALSE(root.isEmpty()) << "KAVRO_SOURCE_DIR names the checkout";
  std::map<QString, std::set<QString>> sources;
  QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString name = path.mid(root.size() + 5);
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
      if (const std::optional<QString> cls = definedClass(line)) sources[*cls].insert(name);
  }
  ASSERT_GT(sources.size(), 100u) << "the reader found the tree's classes";
  for (const auto& [cls, files] : sources) {
    if (files.size() < 2) continue;
    if (spread.count(cls)) continue;
    QStringList where(files.begin(), files.end());
    ADD_FAILURE() << cls.toStdString() << " has members in " << where.join(QStringLiteral(", ")).toStdString();
  }
  for (const QString& cls : spread)
    EXPECT_GT(sources[cls].size(), 1u) << cls.toStdString() << " is one source now: take it off the list";
}

}  // namespace
}  // namespace kavro::test
