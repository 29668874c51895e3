#pragma once
// A widget that fills itself with one colour (an invalid colour: it paints nothing), for the tests of
// what a repaint draws where.

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QWidget>

namespace kavro::test {

class ColourPatch : public QWidget {
 public:
  ColourPatch(QWidget* parent, QRect geometry, QColor colour) : QWidget(parent), colour(colour) {
    setGeometry(geometry);
  }
  QColor colour;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (colour.isValid()) QPainter(this).fillRect(rect(), colour);
  }
};

}  // namespace kavro::test
