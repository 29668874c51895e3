#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace kavro {

// A widget (and its children) painted into an image at the widget's device pixel ratio; a null
// image when there is no widget.
QImage renderWidget(QWidget* widget);

// Renders a widget (and its children) to a PNG file, creating the folder when needed.
// Returns false with a reason in `error` when the file could not be written.
bool renderWidgetToPng(QWidget* widget, const QString& path, QString* error = nullptr);

}  // namespace kavro
