// Draws the brand artwork under assets/brand: the symbol (a ring around a dot with an orbiting
// satellite) in its primary and reversed colouring, and the lockups (symbol and word mark) in Latin
// and Arabic script, each also reversed. Run by hand when the artwork changes:
//   g++ -std=c++20 -fPIC make_brand_art.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_brand_art
//   QT_QPA_PLATFORM=offscreen /tmp/make_brand_art <repo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kInk(0xFF14181E);
const QColor kInkReversed(0xFFEFF3F4);
const QColor kSatellite(0xFF0D6273);          // on the light ground
const QColor kSatelliteReversed(0xFF2AA7B8);  // on the dark ground

// The mark in a square of side `side` at `origin`, in units of side / 82.432 about its centre.
void paintMark(QPainter& p, QPointF origin, qreal side, bool reversed) {
  const qreal u = side / 82.432;
  const QPointF c = origin + QPointF(side / 2, side / 2);
  const QColor ink = reversed ? kInkReversed : kInk;
  p.setPen(QPen(ink, 5.4 * u));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 28.1 * u, 28.1 * u);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawEllipse(c, 9.9 * u, 9.9 * u);
  p.setBrush(reversed ? kSatelliteReversed : kSatellite);
  p.drawEllipse(c + QPointF(19.8 * u, -19.9 * u), 6.6 * u, 6.6 * u);
}

void save(const QImage& image, const QString& path) {
  if (!image.save(path)) qFatal("cannot write %s", qPrintable(path));
}

void symbol(const QString& dir, bool reversed) {
  QImage image(720, 720, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  paintMark(p, {0, 0}, 720, reversed);
  p.end();
  save(image, dir + (reversed ? "/symbol_reversed.png" : "/symbol_primary.png"));
}

// 220 × 28 at four times: the mark at the start, the word mark after it.
void lockup(const QString& dir, const QString& family, bool arabic, bool reversed) {
  const int w = 880, h = 112;
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal markSide = h * 1.1;  // the ring fills about two thirds of the square
  const qreal markX = arabic ? w - markSide + h * 0.05 : -h * 0.05;
  paintMark(p, {markX, -h * 0.05}, markSide, reversed);
  QFont font(family);
  // Arabic letters reach further below the line: a smaller size keeps them inside.
  font.setPixelSize(int(h * (arabic ? 0.6 : 0.78)));
  font.setWeight(QFont::Bold);
  if (!arabic) font.setLetterSpacing(QFont::AbsoluteSpacing, -2);
  p.setFont(font);
  p.setPen(reversed ? kInkReversed : kInk);
  const QRectF text =
      arabic ? QRectF(0, 0, w - markSide - 8, h) : QRectF(markSide + 8, 0, w - markSide - 8, h);
  p.drawText(text, Qt::AlignVCenter | (arabic ? Qt::AlignRight : Qt::AlignLeft),
             arabic ? QStringLiteral("كافرو") : QStringLiteral("Kavro"));
  p.end();
  save(image, dir + "/lockup_" + (arabic ? "arabic" : "latin") + (reversed ? "_reversed" : "") + ".png");
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) qFatal("usage: make_brand_art <repo>");
  const QString repo = QString::fromLocal8Bit(argv[1]);
  const int id = QFontDatabase::addApplicationFont(repo + "/assets/fonts/IBMPlexSansArabic_700Bold.ttf");
  if (id < 0) qFatal("font missing");
  const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
  const QString dir = repo + "/assets/brand";
  for (bool reversed : {false, true}) {
    symbol(dir, reversed);
    lockup(dir, family, false, reversed);
    lockup(dir, family, true, reversed);
  }
  return 0;
}
