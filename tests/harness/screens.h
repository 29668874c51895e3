#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace kavro::test {

// Whether the screens tests render are written out for a person to look at: only when asked with
// KAVRO_SCREENS=1, since encoding every picture in every run costs the suite more than painting them.
bool screensWanted();

// Paints `widget` as a person would see it and returns the picture (as a PNG of it reads back); writes
// it to build/screens/<name>.png when screens are wanted, failing the running test when the file
// cannot be written.
QImage renderScreen(QWidget* widget, const QString& name);
// Writes a picture a test composed itself as the screen `name` when screens are wanted; true when it
// was written or was not asked for.
bool saveScreen(const QImage& image, const QString& name);
// Where a screen called `name` is written (KAVRO_SCREENS_DIR, else build/screens below the current
// folder), whether or not screens are wanted: a failure's picture is written always.
QString screenPath(const QString& name);

}  // namespace kavro::test
