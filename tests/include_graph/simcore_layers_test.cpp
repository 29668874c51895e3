// simcore's README places every component in a layer, from the bottom; a component includes only
// components of its own layer and those below. The table is read from the README itself, so the
// layers a reader is told and the includes cannot drift apart. The components the README sets beside
// the layers ("Beside them: ...") may include any layer, and no layered component includes them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "include_graph/fixture_tree.h"
#include "include_graph/include_graph.h"

namespace kavro::test {
namespace {

struct Layers {
  QList<QPair<QString, QStringList>> rows;  // each layer's name and its component patterns, from the bottom
  QStringList beside;
};

QStringList backticked(const QString& text) {
  static const QRegularExpression name(QStringLiteral("`([^`]+)`"));
  QStringList out;
  for (auto m = name.globalMatch(text); m.hasNext();) out << m.next().captured(1);
  return out;
}

Layers layersOf(const QString& readme) {
  Layers layers;
  const qsizetype start = readme.indexOf(QStringLiteral("## The layers, from the bottom"));
  if (start < 0) return layers;
  const qsizetype end = readme.indexOf(QStringLiteral("\n## "), start + 1);
  const QString section = readme.mid(start, end < 0 ? -1 : end - start);
  bool beside = false;  // in the paragraph that starts "Beside them:"
  for (const QString& line : section.split(u'\n')) {
    beside = line.startsWith(QStringLiteral("Beside them:")) || (beside && !line.trimmed().isEmpty());
    if (beside) {
      layers.beside << backticked(line);
      continue;
    }
    if (!line.startsWith(QStringLiteral("| "))) continue;
    const QStringList cells = line.split(u'|');
    if (cells.size() < 4 || cells[1].trimmed() == QStringLiteral("layer")) continue;
    layers.rows.append({cells[1].trimmed(), backticked(cells[2])});
  }
  return layers;
}

// The layer a component is in, -1 when none names it.
int layerOf(const Layers& layers, const QString& component) {
  for (int i = 0; i < layers.rows.size(); ++i)
    for (const QString& pattern : layers.rows[i].second)
      if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(component).hasMatch())
        return i;
  return -1;
}

// What is wrong with the graph against the layers, one line each.
QStringList faultsOf(const IncludeGraph& graph, const Layers& layers) {
  QStringList faults;
  for (const auto& [component, targets] : graph.edges) {
    const int own = layerOf(layers, component);
    if (own < 0) {
      if (!layers.beside.contains(component)) faults << component + QStringLiteral(" is in no layer");
      continue;
    }
    for (const QString& target : targets) {
      const int theirs = layerOf(layers, target);
      if (theirs > own)
        faults << QStringLiteral("%1 (%2) includes %3 (%4)")
                      .arg(component, layers.rows[own].first, target, layers.rows[theirs].first);
      else if (theirs < 0 && layers.beside.contains(target))
        faults << component + QStringLiteral(" includes ") + target + QStringLiteral(", which is beside the layers");
    }
  }
  return faults;
}

QString readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(SimcoreLayers, EachComponentIncludesOnlyItsLayerAndThoseBelow) {
  const QString root = qEnvironmentVariable("KAVRO_SOURCE_DIR");
  ASSERT_FALSE(root.isEmpty()) << "KAVRO_SOURCE_DIR names the checkout";
  const QDir simcore(root + QStringLiteral("/simcore"));
  const Layers layers = layersOf(readAll(simcore.filePath(QStringLiteral("README.md"))));
  ASSERT_GE(layers.rows.size(), 5) << "the README's table of layers";
  const IncludeGraph graph = includeGraphOf(
      QStringList{simcore.filePath(QStringLiteral("include/simcore")), simcore.filePath(QStringLiteral("src"))},
      QStringLiteral("simcore"));
  for (const QString& fault : faultsOf(graph, layers)) ADD_FAILURE() << fault.toStdString();
}

// The reading itself: patterns name components, an include upwards, one of a component beside the
// layers and a component in no layer are each found; within a layer and downwards is fine.
TEST(SimcoreLayers, FindsAnIncludeUpwardsAndAComponentWithoutALayer) {
  const Layers layers = layersOf(QStringLiteral(
      "# x\n\n## The layers, from the bottom\n\n| layer | components | what |\n|---|---|---|\n"
      "| values | `money`, `keys` | plain |\n| store | `store`, `seed` | the database |\n"
      "| areas | `*_area` | the domain |\n\nBeside them: `test_control` over the store\nand `demo_history` over the areas.\n\n## Next\n| x | `nope` | y |\n"));
  ASSERT_EQ(layers.rows.size(), 3);
  EXPECT_EQ(layers.beside, (QStringList{"test_control", "demo_history"}));
  EXPECT_EQ(layerOf(layers, QStringLiteral("till_area")), 2);
  EXPECT_EQ(layerOf(layers, QStringLiteral("nope")), -1) << "a table of another section";

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  writeFile(dir, "money.h", "#pragma once\n");
  writeFile(dir, "store.h", "#pragma once\n#include \"f/money.h\"\n");
  writeFile(dir, "seed.cpp", "#include \"f/store.h\"\n");
  writeFile(dir, "till_area.cpp", "#include \"f/seed.h\"\n");
  writeFile(dir, "seed.h", "#pragma once\n");
  writeFile(dir, "test_control.cpp", "#include \"f/till_area.h\"\n");
  writeFile(dir, "till_area.h", "#pragma once\n");
  EXPECT_TRUE(faultsOf(includeGraphOf(dir.path(), QStringLiteral("f")), layers).isEmpty());

  writeFile(dir, "seed.cpp", "#include \"f/store.h\"\n#include \"f/till_area.h\"\n");
  writeFile(dir, "money.h", "#pragma once\n#include \"f/test_control.h\"\n");
  writeFile(dir, "test_control.h", "#pragma once\n");
  writeFile(dir, "printer.h", "#pragma once\n");
  EXPECT_EQ(faultsOf(includeGraphOf(dir.path(), QStringLiteral("f")), layers),
            (QStringList{"money includes test_control, which is beside the layers", "printer is in no layer",
                         "seed (store) includes till_area (areas)"}));
}

}  // namespace
}  // namespace kavro::test
