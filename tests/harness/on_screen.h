#pragma once
// What a window shows now (its backing store) and what a whole repaint of it would draw, to compare
// after a repaint that painted only part of it.

#include <QBackingStore>
#include <QImage>
#include <QPaintDevice>
#include <QPixmap>
#include <QWidget>

namespace kavro::test {

// Null when the platform's backing store is not an image.
inline QImage onScreen(const QWidget& window) {
  QPaintDevice* device = window.backingStore()->paintDevice();
  if (device->devType() != QInternal::Image) return {};
  return static_cast<QImage*>(device)->convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

inline QImage repainted(QWidget& window) {
  return window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace kavro::test
