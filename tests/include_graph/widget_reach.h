#pragma once
// Which of our sources reach a Qt widget header: directly, or through our own headers (included as
// "<folder>/x.h" from the root of src/). Shared by the checks on controllers and on widget files.

#include <QList>
#include <QString>
#include <QStringList>

#include <map>

namespace kavro::test {

struct Include {
  QString name;
  bool quoted = false;
};

QList<Include> includesOf(const QString& file);
QString readText(const QString& file);
// Every file under `root` matching `patterns`, relative to it, sorted.
QStringList filesUnder(const QString& root, const QStringList& patterns);

// The tree under `root`, with Qt's widget headers in `widgetHeaders`.
class WidgetReach {
 public:
  WidgetReach(QString root, QString widgetHeaders) : root_(std::move(root)), widgets_(std::move(widgetHeaders)) {}

  const QString& root() const { return root_; }
  bool isQtWidgetHeader(const Include& include) const;
  bool isOurs(const Include& include) const;
  // The chain from `file` (a header or a source, relative to the root) through our headers to a
  // widget header of Qt, the file first; empty when none leads there.
  QStringList widgetChain(const QString& file);
  // Every source and header under the root, relative to it, sorted.
  QStringList files(const QStringList& patterns) const;

 private:
  QString root_;
  QString widgets_;
  std::map<QString, QStringList> chains_;
};

// Where this Qt keeps its widget headers.
QString qtWidgetHeaders();

}  // namespace kavro::test
