// The bare Qt windows bench/startup.sh compares the application's first frame with: a widget the size
// of the application's window holding one label in the platform's default font, shown at once; its
// first painted frame prints "first frame" and quits, as the application's --startup-probe does.
// `--empty`: the same window without the label (it paints nothing), the anchor of figures taken
// before 2026-12-17.
// `--text <folder>`: no label; it first registers every .ttf of that folder (the bundled faces) and
// paints one line in English and one in Arabic: the least that any screen with the application's own
// faces costs here (the faces registered, text shaped and its glyphs rasterised).
// `--taps`: the window with the label stays open, and each tap (a release) changes the label's text:
// the anchor of bench/screen_taps.sh, the least a tap costs from the input event to the screen here.
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cstdio>

#include "app/first_frame.h"

namespace {

class BareWindow : public QWidget {
 public:
  explicit BareWindow(bool text) : text_(text) {}
  QLabel* tapped = nullptr;  // --taps: the label a tap changes

 protected:
  void mouseReleaseEvent(QMouseEvent*) override {
    if (!tapped) return;
    ++taps_;
    tapped->setText(taps_ % 2 ? QStringLiteral("Tapped: one line in the cart") : QStringLiteral("Tapped again"));
    tapped->adjustSize();
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest && !reported_ && !tapped) {
      reported_ = true;
      kavro::reportFirstFrameAndQuit();
    }
    return QWidget::event(event);
  }
  void paintEvent(QPaintEvent*) override {
    if (!text_) return;
    QPainter painter(this);
    QFont font(QStringLiteral("IBM Plex Sans Arabic"));
    font.setPixelSize(24);
    painter.setFont(font);
    painter.drawText(QPointF(40, 60), QStringLiteral("Type your PIN on the pad or the keyboard"));
    painter.drawText(QPointF(40, 100), QStringLiteral("اكتب رمزك على اللوحة أو لوحة المفاتيح"));
  }

 private:
  bool text_;
  bool reported_ = false;
  int taps_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool text = argc == 3 && QLatin1String(argv[1]) == QLatin1String("--text");
  if (text) {
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    const QStringList faces = folder.entryList({QStringLiteral("*.ttf")}, QDir::Files);
    for (const QString& face : faces) {
      if (QFontDatabase::addApplicationFont(folder.filePath(face)) < 0) {
        std::fprintf(stderr, "bare_window: could not load %s\n", qPrintable(face));
        return 1;
      }
    }
    if (faces.isEmpty()) {
      std::fprintf(stderr, "bare_window: no faces in %s\n", argv[2]);
      return 1;
    }
  }
  const bool empty = argc == 2 && QLatin1String(argv[1]) == QLatin1String("--empty");
  const bool taps = argc == 2 && QLatin1String(argv[1]) == QLatin1String("--taps");
  BareWindow window(text);
  if (!text && !empty) {
    auto* label = new QLabel(QStringLiteral("Type your PIN on the pad or the keyboard"), &window);
    label->move(40, 40);
    if (taps) window.tapped = label;
  }
  window.resize(1280, 800);
  window.show();
  return QApplication::exec();
}
