/*
 * Traces, by reading source text rather than compiling, how a file under a root comes to include a
 * Qt widget header. The include lines of a file are parsed and followed depth first through quoted
 * headers found under the root, and the first path to reach a widget header is kept. Results are
 * cached per file in the object, so later edits on disk go unseen.
 */
#include "include_graph/widget_reach.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>

namespace kavro::test {

QString readText(const QString& file) {
  QFile source(file);
  // An unreadable file reads as empty, so it has no includes and yields no chain.
  if (!source.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(source.readAll());
}

QStringList filesUnder(const QString& root, const QStringList& patterns) {
  QStringList out;
  QDirIterator it(root, patterns, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(root).relativeFilePath(it.next());
  // QDirIterator promises no order; sorting keeps reports stable.
  out.sort();
  return out;
}

QList<Include> includesOf(const QString& file) {
  static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^">]+)[">])"),
                                          QRegularExpression::MultilineOption);
  QList<Include> out;
  for (auto match = include.globalMatch(readText(file)); match.hasNext();) {
    const auto m = match.next();
    out << Include{m.captured(2), m.captured(1) == u'"'};
  }
  return out;
}

bool WidgetReach::isQtWidgetHeader(const Include& include) const {
  if (include.quoted) return false;
  // "QtWidgets/QWidget" is looked up as "QWidget"; a name still holding a slash, such as
  // "QtCore/QString", is rejected.
  const QString name = include.name.startsWith(QStringLiteral("QtWidgets/")) ? include.name.mid(10) : include.name;
  return !name.contains(u'/') && QFileInfo::exists(widgets_ + u'/' + name);
}

bool WidgetReach::isOurs(const Include& include) const {
  return include.quoted && QFileInfo::exists(root_ + u'/' + include.name);
}

QStringList WidgetReach::widgetChain(const QString& header) {
  if (const auto found = chains_.find(header); found != chains_.end()) return found->second;
  chains_[header] = {};  // a header being read leads nowhere new a second time
  QStringList chain;
  for (const Include& include : includesOf(root_ + u'/' + header)) {
    if (isQtWidgetHeader(include)) {
      chain = {header, include.name};
      break;
    }
    if (!isOurs(include)) continue;
    if (const QStringList further = widgetChain(include.name); !further.isEmpty()) {
      // Prepending on return builds the chain outermost first: f/sheet.cpp, f/sheet.h, QLabel.
      chain = QStringList{header} + further;
      break;
    }
  }
  chains_[header] = chain;
  return chain;
}

QStringList WidgetReach::files(const QStringList& patterns) const {
  return filesUnder(root_, patterns);
}

QString qtWidgetHeaders() {
  return QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets");
}

}  // namespace kavro::test
