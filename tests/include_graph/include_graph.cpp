/*
 * Reads the quoted includes of the headers and sources under some roots into a graph of
 * components, then finds the sets of components that include each other. The reading takes two
 * passes: the first names every component and its files over all the roots, the second resolves
 * the includes against that full list. The cycle search needs each target to be a key of `edges`,
 * which the second pass ensures.
 */
#include "include_graph/include_graph.h"

#include <QDirIterator>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace kavro::test {

IncludeGraph includeGraphOf(const QString& path, const QString& name) {
  return includeGraphOf(QStringList{path}, name);
}

IncludeGraph includeGraphOf(const QStringList& roots, const QString& name) {
  static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"([^"]+)\")"),
                                          QRegularExpression::MultilineOption);
  IncludeGraph graph;
  std::map<QString, QStringList> files;
  std::map<QString, QString> componentOf;  // by the file's clean path
  for (const QString& path : roots) {
    const QDir root(path);
    QDirIterator it(path, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = QDir::cleanPath(it.next());
      const QString relative = root.relativeFilePath(file);
      const QString component = relative.left(relative.lastIndexOf(u'.'));
      files[component] << file;
      componentOf[file] = component;
      // The bare lookup makes an empty entry, so a component that includes nothing is still a
      // node.
      graph.edges[component];
    }
  }
  const QString prefix = name + u'/';
  for (const auto& [component, paths] : files) {
    for (const QString& file : paths) {
      QFile source(file);
      if (!source.open(QIODevice::ReadOnly)) continue;
      const QString text = QString::fromUtf8(source.readAll());
      for (auto match = include.globalMatch(text); match.hasNext();) {
        const QString included = match.next().captured(1);
        // A quoted include is looked for beside the including file first, as the compiler does.
        const auto beside = componentOf.find(QDir::cleanPath(QFileInfo(file).dir().filePath(included)));
        // With the name `f`, `f/tokens/motion.h` gives `tokens/motion`: the prefix goes, then the
        // last dot and what follows it.
        QString target;
        if (beside != componentOf.end())
          target = beside->second;
        else if (included.startsWith(prefix))
          target = included.mid(prefix.size()).section(u'.', 0, -2);
        else
          continue;
        // A source's include of its own header would be an edge to itself, and a target found
        // under no root would make `edges.at` throw in the cycle search.
        if (target != component && graph.edges.count(target) != 0) graph.edges[component].insert(target);
      }
    }
  }
  return graph;
}

QList<QStringList> cyclesOf(const IncludeGraph& graph) {
  // Tarjan's strongly connected components.
  std::map<QString, int> index;
  std::map<QString, int> low;
  std::set<QString> onStack;
  QStringList stack;
  QList<QStringList> cycles;
  int next = 0;
  std::function<void(const QString&)> visit = [&](const QString& v) {
    index[v] = low[v] = next++;
    stack << v;
    onStack.insert(v);
    for (const QString& w : graph.edges.at(v)) {
      if (index.count(w) == 0) {
        visit(w);
        low[v] = std::min(low[v], low[w]);
      } else if (onStack.count(w) != 0) {
        low[v] = std::min(low[v], index[w]);
      }
    }
    // A smaller `low` means v leads back to an earlier component still on the stack; v stays there
    // for that one to collect.
    if (low[v] != index[v]) return;
    QStringList members;
    QString w;
    do {
      w = stack.takeLast();
      onStack.erase(w);
      members << w;
    } while (w != v);
    if (members.size() > 1) {
      members.sort();
      cycles << members;
    }
  };
  for (const auto& [component, _] : graph.edges)
    if (index.count(component) == 0) visit(component);
  std::sort(cycles.begin(), cycles.end(), [](const QStringList& a, const QStringList& b) { return a.first() < b.first(); });
  return cycles;
}

}  // namespace kavro::test
