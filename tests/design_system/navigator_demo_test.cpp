// A small window built from the toolkit alone: a page with painted buttons, a second page pushed over
// it and a modal card over that. Rendered to PNG so a person can look at it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include "design_system/theme.h"
#include "design_system/tokens/kavro_type.h"
#include "harness/screens.h"
#include "toolkit/direction.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"
#include "toolkit/painted_control.h"
#include "toolkit/text_painter.h"

namespace kavro {
namespace {

// Every widget in this demo paints with the light palette from here and does not ask its own
// window for a theme, so the pictures stay light.
const KavroColors& colors() {
  return KavroTheme::light().colors;
}

class DemoButton : public PaintedControl {
 public:
  // The label also becomes the object name, so two buttons with the same text share one name.
  DemoButton(const QString& label, bool primary, QWidget* parent)
      : PaintedControl(parent), label_(label), primary_(primary) {
    setObjectName(label);
    setPressSpring(SpringDescription::withDampingRatio(1.0, 620.0, 0.72));
    // The PaintedControl test below checks this exact value: a press held for a second must settle
    // at 0.97, and one caught halfway must lie between 0.97 and 1.0.
    setPressedScale(0.97);
  }

 protected:
  // Draws at full size from rect() and never reads scale(), so the press shrink is not part of
  // this drawing.
  void paintContent(QPainter& p) override {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(shape, primary_ ? colors().ink : colors().surfaceSunken);
    p.setPen(primary_ ? colors().onInk : colors().text);
    TextOptions options;
    options.alignment = Qt::AlignCenter;
    // The label loses 22 pixels on each side: a 260 pixel button leaves it 216, the 120 pixel one
    // in the last test only 76.
    TextPainter::paint(p, QRectF(rect()).adjusted(22, 0, -22, 0), label_, KavroType::button(), options);
  }

 private:
  QString label_;
  bool primary_;
};

// A page: a title at the start of the reading direction and two buttons.
class DemoPage : public QWidget {
 public:
  DemoPage(const QString& title, QWidget* parent = nullptr) : QWidget(parent), title_(title) {
    setObjectName(title);
    open = new DemoButton(QStringLiteral("Open the next page"), true, this);
    ask = new DemoButton(QStringLiteral("Ask to confirm"), false, this);
  }
  // Both buttons are children of the page and are deleted with it, so these pointers are good only
  // while the page lives.
  DemoButton* open;
  DemoButton* ask;

 protected:
  // There is no layout, so the buttons get a place only here. Rectangles are written for left to
  // right and passed through mirrorRect. The first button spans y 96 to 152, which leaves a 12
  // pixel gap before the second at 164.
  void resizeEvent(QResizeEvent*) override {
    open->setGeometry(mirrorRect(this, QRectF(24, 96, 260, 56)).toRect());
    ask->setGeometry(mirrorRect(this, QRectF(24, 164, 260, 56)).toRect());
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), colors().canvas);
    p.setPen(colors().text);
    TextOptions options;
    options.alignment = Qt::AlignLeading | Qt::AlignVCenter;
    options.direction = layoutDirection();
    TextPainter::paint(p, mirrorRect(this, QRectF(24, 24, width() - 48, 48)), title_, KavroType::h1(),
                       options);
  }

 private:
  QString title_;
};

// The content of a modal route: a card centred in a transparent page.
class DemoCard : public QWidget {
 public:
  DemoCard() {
    setObjectName("card");
    confirm = new DemoButton(QStringLiteral("Confirm"), true, this);
  }
  DemoButton* confirm;
  // Worked out afresh from the current size, so the painted card and the button placed in
  // resizeEvent agree. At 720 by 480 the card's corner is at (180, 140).
  QRect card() const {
    const QSize size(360, 200);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const QRect c = card();
    // QRect::bottom() is top + height - 1. For a card at y 140 that is 339, so the button starts
    // at 259 and is 312 wide.
    confirm->setGeometry(c.left() + 24, c.bottom() - 24 - 56, c.width() - 48, 56);
  }
  // Only the rounded card is filled; the rest of the widget is left unpainted so that the barrier
  // and the page beneath show through.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card()), 20, 20);
    p.fillPath(shape, colors().surface);
    p.setPen(colors().text);
    TextOptions options;
    options.maxLines = 2;
    options.alignment = Qt::AlignLeading | Qt::AlignTop;
    // The 100 pixels taken off the bottom keep the question clear of the button: with the card at
    // y 140 the text ends at 240 and the button starts at 259.
    TextPainter::paint(p, QRectF(card()).adjusted(24, 24, -24, -100),
                       QStringLiteral("Close the till for today and print the summary?"), KavroType::h3(),
                       options);
  }
};

TEST(NavigatorDemo, PushesAPageAndAModalRouteOverIt) {
  ScopedFakeClock clock;
  QWidget window;
  window.resize(720, 480);
  auto* nav = new Navigator(&window);
  nav->setGeometry(window.rect());
  DemoPage* home = nullptr;
  nav->pushRoute(std::make_unique<PageRoute>([&] { return home = new DemoPage(QStringLiteral("Till")); },
                                             Route::Settings{"home"}));
  window.show();
  clock.advance(Millis{500});

  DemoPage* second = nullptr;
  home->open->setOnTap([&] {
    nav->pushRoute(std::make_unique<PageRoute>(
        [&] { return second = new DemoPage(QStringLiteral("Close the till")); }, Route::Settings{"close"}));
  });
  QTest::mouseClick(home->open, Qt::LeftButton);
  ASSERT_NE(second, nullptr);
  // Stops 100 ms into the push to picture the page on its way in; the 400 ms after the picture let
  // it finish, and only then is the covered page expected to be hidden.
  clock.advance(Millis{100});
  test::renderScreen(&window, "navigator_page_sliding_in");
  clock.advance(Millis{400});
  EXPECT_FALSE(home->isVisible());

  // Empty until the modal route answers, so a missing answer cannot pass for false.
  std::optional<bool> answer;
  DemoCard* card = nullptr;
  second->ask->setOnTap([&] {
    // The coroutine captures nothing and takes all it needs as parameters. Parameters are copied
    // into the coroutine's frame, while captures would live in this temporary lambda, which is
    // gone by the time the answer arrives.
    launch([](Navigator* nav, DemoCard** card, std::optional<bool>* answer) -> QCoro::Task<> {
      // Built before the co_await: GCC 12 destroys some temporaries of a co_await expression twice.
      auto route = std::make_unique<ModalRoute>(
          [card] { return *card = new DemoCard; },
          ModalRoute::Barrier{false, QColor(0, 0, 0, 128), QStringLiteral("Dismiss")},
          Route::Settings{"confirm"});
      *answer = co_await nav->push<bool>(std::move(route));
    }(nav, &card, &answer));
  });
  QTest::mouseClick(second->ask, Qt::LeftButton);
  ASSERT_NE(card, nullptr);
  // Can be set only now, because the card is built by the click above. The value given to pop is
  // what the awaiting push<bool> returns, and so what lands in answer.
  card->confirm->setOnTap([&] { nav->pop(true); });
  clock.advance(Millis{500});
  test::renderScreen(&window, "navigator_modal_over_page");

  QTest::mouseClick(card->confirm, Qt::LeftButton);
  clock.advance(Millis{500});
  EXPECT_EQ(answer, true);
  // The pop took away the modal route alone; the page that asked is on top again.
  EXPECT_EQ(nav->top()->name(), "close");
}

TEST(PaintedControl, SpringsDownWhilePressedAndBackOnRelease) {
  ScopedFakeClock clock;
  QWidget window;
  window.resize(200, 100);
  auto* button = new DemoButton(QStringLiteral("Pay"), true, &window);
  button->setGeometry(10, 10, 120, 56);
  window.show();
  int taps = 0;
  button->setOnTap([&] { ++taps; });
  QTest::mousePress(button, Qt::LeftButton);
  clock.advance(Millis{32});
  const qreal midway = button->scale();
  EXPECT_LT(midway, 1.0);
  EXPECT_GT(midway, 0.97);
  QTest::mouseRelease(button, Qt::LeftButton);  // turns around from where it is
  // The release changes the spring's target, not its present value: until the clock moves on, the
  // scale is exactly what it was. The tap has already been counted by then.
  EXPECT_DOUBLE_EQ(button->scale(), midway);
  EXPECT_EQ(taps, 1);
  clock.advance(Millis{1000});
  EXPECT_NEAR(button->scale(), 1.0, 1e-3);

  QTest::mousePress(button, Qt::LeftButton);
  clock.advance(Millis{1000});
  EXPECT_NEAR(button->scale(), 0.97, 1e-3);
  QTest::mouseRelease(button, Qt::LeftButton);
  clock.advance(Millis{1000});

  // Set only after the ordinary press has been measured, so the same button is seen to drop the
  // shrink while still taking taps.
  overrideMedia(&window, {.reducedMotion = true});
  QTest::mousePress(button, Qt::LeftButton);
  clock.advance(Millis{100});
  EXPECT_NEAR(button->scale(), 1.0, 1e-3) << "reduced motion: no shrink";
  QTest::mouseRelease(button, Qt::LeftButton);
  // Three press and release pairs, the one under reduced motion included.
  EXPECT_EQ(taps, 3);
}

}  // namespace
}  // namespace kavro
