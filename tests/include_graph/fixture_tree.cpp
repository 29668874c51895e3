/*
 * Writes the files of a test's temporary tree; a second write to the same name replaces the whole
 * file, since `WriteOnly` truncates.
 */
#include "include_graph/fixture_tree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace kavro::test {

void writeFile(const QTemporaryDir& dir, const QString& name, const char* text) {
  QDir().mkpath(QFileInfo(dir.filePath(name)).path());
  QFile file(dir.filePath(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
  file.write(text);
}

}  // namespace kavro::test
