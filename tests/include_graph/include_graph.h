#pragma once
// The include graph between the components of one folder of src/, or of simcore: a component is a
// header and its source named alike (`sheet.h` and `sheet.cpp` are `sheet`; `tokens/motion.h` is
// `tokens/motion`), and A leads to B when a file of A includes B's header as "<folder>/b.h", or as
// "b.h" beside it.

#include <QString>
#include <QStringList>

#include <map>
#include <set>

namespace kavro::test {

struct IncludeGraph {
  std::map<QString, std::set<QString>> edges;  // every component, with the components it includes
};

// The graph of the folder at `path`, whose sources include its headers as "<name>/x.h".
IncludeGraph includeGraphOf(const QString& path, const QString& name);
// The same over a library whose files lie under several roots, each file named from its own root
// (simcore: `include/simcore/store.h` and `src/store.cpp` are both `store`).
IncludeGraph includeGraphOf(const QStringList& roots, const QString& name);

// The cycles: the strongly connected sets of more than one component, each sorted, in name order.
QList<QStringList> cyclesOf(const IncludeGraph& graph);

}  // namespace kavro::test
