#pragma once

#include <QString>

class QWidget;

namespace kavro {

// Renders a widget (and its children) to a PNG file, creating the folder when needed.
// Returns false with a reason in `error` when the file could not be written.
bool renderWidgetToPng(QWidget* widget, const QString& path, QString* error = nullptr);

}  // namespace kavro
