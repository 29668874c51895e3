#pragma once
// What the design-system tests share: a tap, and pages in either theme and reading direction (Arabic
// pages also take the Arabic locale, so money reads as in Arabic); the looks and the haptic recorder
// come with it.

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>

#include "design_system/looks.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "test_support/haptic_recorder.h"
#include "toolkit/fake_clock.h"

namespace kavro::test {

inline void tap(QWidget* w, FakeClock& clock, Millis hold = Millis{50}) {
  const QPoint at(w->width() / 2, w->height() / 2);
  QTest::mousePress(w, Qt::LeftButton, {}, at);
  clock.advance(hold);
  QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

class ThemedPage : public QWidget {
 public:
  explicit ThemedPage(const Look& look) {
    manager_.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
    manager_.attach(this);
    setAutoFillBackground(true);
    setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    setLocale(look.rtl ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale(QLocale::English));
  }
  // For a theme chosen while the page shows.
  KavroThemeManager& theme() { return manager_; }

 private:
  KavroThemeManager manager_;
};

// Counts the paints a widget receives and the area they cover (install it as the widget's event filter).
struct PaintCounter : QObject {
  int paints = 0;
  QRegion painted;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      painted += static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }
};

// Runs `frames` frames of the fake clock, painting after each.
inline void playFrames(FakeClock& clock, int frames) {
  for (int frame = 0; frame < frames; ++frame) {
    clock.advance(Millis{16});
    QCoreApplication::processEvents();
  }
}

// Whether the picture of `page` shows anything but `background` inside `w`'s box: a control drawn, not
// a blank where it lies.
inline bool drawsInside(const QImage& image, const QWidget* page, const QWidget* w, const QColor& background) {
  const qreal scale = qreal(image.width()) / page->width();
  const QRect box(w->mapTo(page, QPoint(0, 0)) * scale, w->size() * scale);
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      if (image.rect().contains(x, y) && image.pixelColor(x, y) != background) return true;
  return false;
}

inline QLabel* caption(const QString& text) {
  auto* label = new QLabel(text);
  label->setFont(KavroType::labelSm().font);
  return label;
}

}  // namespace kavro::test
