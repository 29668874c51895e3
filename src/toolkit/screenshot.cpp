/*
 * Paints a widget into a transparent image at its device pixel ratio, and can save that image as a
 * PNG after creating the folder.
 */
#include "toolkit/screenshot.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace kavro {

QImage renderWidget(QWidget* widget) {
  if (!widget) return {};
  if (!widget->testAttribute(Qt::WA_WState_Polished)) widget->ensurePolished();
  const qreal dpr = widget->devicePixelRatioF();
  QImage image(widget->size() * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  // A new QImage has uninitialised pixels, which would show wherever the widget paints nothing.
  image.fill(Qt::transparent);
  widget->render(&image);
  return image;
}

bool renderWidgetToPng(QWidget* widget, const QString& path, QString* error) {
  if (!widget) {
    if (error) *error = QStringLiteral("no widget to render");
    return false;
  }
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) {
    if (error) *error = QStringLiteral("cannot create folder %1").arg(info.absolutePath());
    return false;
  }
  // A widget of zero size gives a null image, which save refuses, so it ends here too.
  if (!renderWidget(widget).save(path, "PNG")) {
    if (error) *error = QStringLiteral("cannot write %1").arg(path);
    return false;
  }
  return true;
}

}  // namespace kavro
