#pragma once

#include <QString>

class QWidget;

namespace kavro::test {

// Renders `widget` to build/screens/<name>.png so a person can look at it. Returns the file's path;
// fails the running test when the file cannot be written.
QString renderScreen(QWidget* widget, const QString& name);
// Where a screen called `name` is written (for images a test composes itself).
QString screenPath(const QString& name);

}  // namespace kavro::test
