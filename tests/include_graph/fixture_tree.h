#pragma once
// The checks' own tests each read a small tree written for them.

#include <QString>

class QTemporaryDir;

namespace kavro::test {

// Writes `text` to `name` under `dir`, making its folders; fails the test when it cannot.
void writeFile(const QTemporaryDir& dir, const QString& name, const char* text);

}  // namespace kavro::test
