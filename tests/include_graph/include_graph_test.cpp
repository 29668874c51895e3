// The components of every folder of src/, and of simcore, include each other without a cycle: a
// component in a cycle cannot be understood, tested or moved alone. None stands; should one have to, it is listed
// below, and the list may only shrink (a cycle broken, or made smaller, is taken off or narrowed here).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "include_graph/fixture_tree.h"
#include "include_graph/include_graph.h"

namespace kavro::test {
namespace {

// Folder, then the components of the cycle in name order.
const QList<QStringList> kKnownCycles{};

QString sourceRoot() {
  const QString root = qEnvironmentVariable("KAVRO_SOURCE_DIR");
  return root.isEmpty() ? QString() : root + QStringLiteral("/src");
}

// simcore's files: its public headers and its sources, which include their own headers bare.
IncludeGraph simcoreGraph() {
  const QDir simcore(QDir(sourceRoot()).filePath(QStringLiteral("../simcore")));
  return includeGraphOf(QStringList{simcore.filePath(QStringLiteral("include/simcore")), simcore.filePath(QStringLiteral("src"))},
                        QStringLiteral("simcore"));
}

// Every cycle of every folder, as folder then components.
QList<QStringList> cyclesOfSources() {
  QList<QStringList> found;
  const QDir src(sourceRoot());
  for (const QString& folder : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    for (const QStringList& cycle : cyclesOf(includeGraphOf(src.filePath(folder), folder)))
      found << (QStringList{folder} + cycle);
  for (const QStringList& cycle : cyclesOf(simcoreGraph())) found << (QStringList{QStringLiteral("simcore")} + cycle);
  return found;
}

TEST(IncludeGraph, NoCycleBeyondTheKnownOnes) {
  ASSERT_FALSE(sourceRoot().isEmpty()) << "KAVRO_SOURCE_DIR names the checkout";
  for (const QStringList& cycle : cyclesOfSources())
    EXPECT_TRUE(kKnownCycles.contains(cycle)) << "a cycle: " << cycle.join(u' ').toStdString();
}

TEST(IncludeGraph, EveryKnownCycleStillStandsAsListed) {
  ASSERT_FALSE(sourceRoot().isEmpty());
  const QList<QStringList> found = cyclesOfSources();
  for (const QStringList& known : kKnownCycles)
    EXPECT_TRUE(found.contains(known)) << "broken or narrowed, take it off the list: "
                                       << known.join(u' ').toStdString();
}

// The reading itself, on the tree: the table includes its parts, which do not include it back.
TEST(IncludeGraph, ReadsTheIncludesOfAFolder) {
  const IncludeGraph graph = includeGraphOf(QDir(sourceRoot()).filePath(QStringLiteral("design_system")),
                                            QStringLiteral("design_system"));
  ASSERT_EQ(graph.edges.count(QStringLiteral("data_table")), 1u);
  EXPECT_EQ(graph.edges.at(QStringLiteral("data_table")).count(QStringLiteral("data_table_parts")), 1u);
  EXPECT_EQ(graph.edges.at(QStringLiteral("data_table_parts")).count(QStringLiteral("data_table")), 0u);
  EXPECT_EQ(graph.edges.count(QStringLiteral("tokens/motion")), 1u) << "components of subfolders";
}

// simcore is read from both its roots and through the includes its sources write bare: the store
// (its header and its source) reads its migrations and reports commits without knowing the feeds.
TEST(IncludeGraph, ReadsSimcoresTwoRootsAndBareIncludes) {
  ASSERT_FALSE(sourceRoot().isEmpty());
  const IncludeGraph graph = simcoreGraph();
  ASSERT_EQ(graph.edges.count(QStringLiteral("store")), 1u);
  EXPECT_EQ(graph.edges.at(QStringLiteral("store")).count(QStringLiteral("migrations")), 1u);
  EXPECT_EQ(graph.edges.at(QStringLiteral("site")).count(QStringLiteral("store")), 1u);
  EXPECT_EQ(graph.edges.at(QStringLiteral("store")).count(QStringLiteral("feeds")), 0u);
}

// A cycle through a source (a.cpp includes b.h, b.h includes c.h, c.cpp includes a.h) is found;
// includes of other folders, of a component's own header and of system headers lead nowhere.
TEST(IncludeGraph, FindsACycleThroughHeadersAndSources) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  writeFile(dir, "a.h", "#pragma once\n#include <vector>\n#include \"other/b.h\"\n");
  writeFile(dir, "a.cpp", "#include \"f/a.h\"\n  #  include \"f/b.h\"\n");
  writeFile(dir, "b.h", "#pragma once\n#include \"f/c.h\"\n");
  writeFile(dir, "c.h", "#pragma once\n");
  writeFile(dir, "c.cpp", "#include \"f/c.h\"\n#include \"f/a.h\"\n");
  writeFile(dir, "d.h", "#pragma once\n#include \"f/a.h\"\n");
  EXPECT_EQ(cyclesOf(includeGraphOf(dir.path(), QStringLiteral("f"))),
            (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}));
  writeFile(dir, "c.cpp", "#include \"f/c.h\"\n");
  EXPECT_TRUE(cyclesOf(includeGraphOf(dir.path(), QStringLiteral("f"))).isEmpty());
}

// Over two roots a component is named from its own root (h/a.h and s/a.cpp are `a`), and an include
// written bare leads to the file beside the includer, or nowhere.
TEST(IncludeGraph, FindsACycleAcrossRootsThroughBareIncludes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("h")) && QDir(dir.path()).mkpath(QStringLiteral("s")));
  const QStringList roots{dir.filePath(QStringLiteral("h")), dir.filePath(QStringLiteral("s"))};
  writeFile(dir, "h/a.h", "#pragma once\n");
  writeFile(dir, "s/a.cpp", "#include \"f/a.h\"\n#include \"b.h\"\n");
  writeFile(dir, "s/b.h", "#pragma once\n");
  writeFile(dir, "s/b.cpp", "#include \"b.h\"\n#include \"f/a.h\"\n");
  EXPECT_EQ(cyclesOf(includeGraphOf(roots, QStringLiteral("f"))),
            (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}}));
  writeFile(dir, "s/b.cpp", "#include \"b.h\"\n#include \"a.h\"\n");  // no a.h beside it
  EXPECT_TRUE(cyclesOf(includeGraphOf(roots, QStringLiteral("f"))).isEmpty());
}

}  // namespace
}  // namespace kavro::test
