// Draws the pictures of a few demo menu items under simcore/data/media: flat drawings of a latte, a
// croissant, a glass of orange juice and a brownie, each on a soft ground. simcore copies them into its
// media folder when it seeds a new database. Run by hand when the pictures change:
//   g++ -std=c++20 -fPIC make_menu_art.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_menu_art
//   QT_QPA_PLATFORM=offscreen /tmp/make_menu_art <repo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 360;

void save(const QImage& image, const QString& path) {
  if (!image.save(path)) qFatal("cannot write %s", qPrintable(path));
}

// A picture: a vertical wash from `top` to `bottom`, a table edge, and the drawing.
void draw(const QString& path, QColor top, QColor bottom, const std::function<void(QPainter&)>& subject) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient wash(0, 0, 0, kHeight);
  wash.setColorAt(0, top);
  wash.setColorAt(1, bottom);
  p.fillRect(image.rect(), wash);
  p.fillRect(QRectF(0, kHeight * 0.74, kWidth, kHeight * 0.26), bottom.darker(112));
  p.setPen(Qt::NoPen);
  subject(p);
  p.end();
  save(image, path);
}

void shadow(QPainter& p, QPointF centre, qreal rx, qreal ry) {
  p.setBrush(QColor(0, 0, 0, 40));
  p.drawEllipse(centre, rx, ry);
}

void latte(QPainter& p) {
  shadow(p, {240, 286}, 150, 22);
  p.setBrush(QColor(0xF4F1EC));
  p.drawEllipse(QPointF(240, 276), 140, 26);  // saucer
  QPainterPath cup;
  cup.moveTo(150, 150);
  cup.lineTo(330, 150);
  cup.cubicTo(326, 230, 300, 272, 240, 272);
  cup.cubicTo(180, 272, 154, 230, 150, 150);
  p.setBrush(QColor(0xFFFFFF));
  p.drawPath(cup);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0xFFFFFF), 16));
  p.drawArc(QRectF(300, 170, 70, 60), -80 * 16, 170 * 16);  // handle
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xB27A4B));
  p.drawEllipse(QPointF(240, 150), 90, 22);  // coffee
  p.setBrush(QColor(0xF6E7D3));
  QPainterPath leaf;
  leaf.moveTo(206, 150);
  leaf.cubicTo(220, 132, 262, 132, 276, 150);
  leaf.cubicTo(262, 168, 220, 168, 206, 150);
  p.drawPath(leaf);
  p.setBrush(QColor(0xB27A4B));
  p.drawRect(QRectF(204, 149, 70, 2));
}

void croissant(QPainter& p) {
  shadow(p, {240, 278}, 170, 20);
  p.translate(0, 34);  // resting on the table
  const QColor crust(0xD9903F);
  const QColor light(0xEDB867);
  // Five segments from the middle out, the middle one largest.
  const struct {
    qreal x, y, rx, ry;
    bool lightOne;
  } parts[] = {{120, 226, 52, 34, false}, {360, 226, 52, 34, false}, {172, 206, 64, 48, true},
               {308, 206, 64, 48, true},  {240, 196, 76, 62, false}};
  for (const auto& part : parts) {
    p.setBrush(part.lightOne ? light : crust);
    p.drawEllipse(QPointF(part.x, part.y), part.rx, part.ry);
  }
  p.setPen(QPen(QColor(0xB56E2A), 4, Qt::SolidLine, Qt::RoundCap));
  for (qreal x : {200.0, 240.0, 280.0}) p.drawLine(QPointF(x, 150), QPointF(x + 8, 240));
  p.setPen(Qt::NoPen);
}

void orangeJuice(QPainter& p) {
  shadow(p, {240, 288}, 90, 14);
  QPainterPath glass;
  glass.moveTo(170, 80);
  glass.lineTo(310, 80);
  glass.lineTo(292, 286);
  glass.lineTo(188, 286);
  glass.closeSubpath();
  p.setBrush(QColor(255, 255, 255, 120));
  p.drawPath(glass);
  QPainterPath juice;
  juice.moveTo(176, 120);
  juice.lineTo(304, 120);
  juice.lineTo(289, 278);
  juice.lineTo(191, 278);
  juice.closeSubpath();
  p.setBrush(QColor(0xF59B1C));
  p.drawPath(juice);
  p.setBrush(QColor(0xFBC15A));
  p.drawRect(QRectF(176, 120, 128, 10));
  // A slice on the rim.
  p.setBrush(QColor(0xF7A531));
  p.drawEllipse(QPointF(300, 86), 40, 40);
  p.setBrush(QColor(0xFCD98A));
  p.drawEllipse(QPointF(300, 86), 30, 30);
  p.setPen(QPen(QColor(0xF7A531), 3));
  for (int i = 0; i < 4; ++i) {
    const qreal a = i * 3.14159 / 4;
    p.drawLine(QPointF(300 - 30 * std::cos(a), 86 - 30 * std::sin(a)),
               QPointF(300 + 30 * std::cos(a), 86 + 30 * std::sin(a)));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFFFFFF));
  p.drawRect(QRectF(226, 40, 10, 150));  // straw
}

void brownie(QPainter& p) {
  shadow(p, {240, 280}, 160, 18);
  p.setBrush(QColor(0xF4F1EC));
  p.drawEllipse(QPointF(240, 266), 170, 30);  // plate
  auto block = [&p](QPointF at) {
    p.setBrush(QColor(0x5A3520));
    p.drawRoundedRect(QRectF(at, QSizeF(120, 80)), 10, 10);
    p.setBrush(QColor(0x6E4329));
    p.drawRoundedRect(QRectF(at, QSizeF(120, 26)), 10, 10);
    p.setBrush(QColor(0x3B2214));
    for (int i = 0; i < 4; ++i) p.drawEllipse(at + QPointF(22 + i * 26, 50 + (i % 2) * 10), 6, 5);
  };
  block({120, 178});
  block({230, 166});
  p.setBrush(QColor(0xFFFFFF));
  for (int i = 0; i < 6; ++i) p.drawEllipse(QPointF(150 + i * 36, 172 + (i % 3) * 4), 3, 3);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) qFatal("usage: make_menu_art <repo>");
  const QString dir = QString::fromLocal8Bit(argv[1]) + "/simcore/data/media";
  draw(dir + "/latte.png", QColor(0xE9DCCB), QColor(0xD6C2A8), latte);
  draw(dir + "/croissant.png", QColor(0xF3E3C3), QColor(0xE2C99A), croissant);
  draw(dir + "/orange_juice.png", QColor(0xFCE9C8), QColor(0xF2D29B), orangeJuice);
  draw(dir + "/brownie.png", QColor(0xEBD9CF), QColor(0xD4B8A8), brownie);
  return 0;
}
