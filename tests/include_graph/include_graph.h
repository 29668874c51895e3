#pragma once
// The include graph between the components of one folder of src/: a component is a header and its
// source named alike (`sheet.h` and `sheet.cpp` are `sheet`; `tokens/motion.h` is `tokens/motion`),
// and A leads to B when a file of A includes B's header as "<folder>/b.h".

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

// The cycles: the strongly connected sets of more than one component, each sorted, in name order.
QList<QStringList> cyclesOf(const IncludeGraph& graph);

}  // namespace kavro::test
