// The layer that draws the application toast over a page.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "app/app_toast_layer.h"
#include "app_core/app_toast.h"
#include "harness/screens.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"
#include "toolkit/tap_guard.h"

namespace kavro {
namespace {

struct ToastLayerTest : ::testing::Test {
  AppToastNotifier& toasts() { return container.notifier(appToastProvider); }
  std::optional<ToastData> shown() { return container.read(appToastProvider); }

  ScopedFakeClock clock;
  ProviderContainer container;
};

TEST_F(ToastLayerTest, TheLayerShowsTheToastOverItsPageAndHandsBackTimeoutsAndActions) {
  QWidget window;
  window.resize(600, 400);
  provideContainer(&window, container);
  auto* page = new QWidget(&window);
  auto* layer = new AppToastLayer(page, &window);
  layer->setGeometry(window.rect());
  window.show();
  EXPECT_EQ(page->geometry(), layer->rect());

  int undone = 0;
  toasts().show(QStringLiteral("Order sent to the kitchen"), QStringLiteral("checkmark.circle"), ChipTone::success,
                {.action = [&] { ++undone; }, .actionLabel = QStringLiteral("Undo")});
  clock.advance(Millis{300});
  ASSERT_TRUE(layer->host()->toast());
  EXPECT_EQ(layer->host()->toast()->id, 1);
  test::renderScreen(&window, QStringLiteral("app_toast_layer"));

  QWidget* action = layer->host()->actionButton();
  ASSERT_NE(action, nullptr);
  QTest::mouseClick(action, Qt::LeftButton, {}, action->rect().center());
  clock.flush();
  EXPECT_EQ(undone, 1);
  EXPECT_FALSE(shown());

  // A timed toast asks for its own dismissal when it runs out.
  toasts().show(QStringLiteral("Printed"), QStringLiteral("printer"), ChipTone::info);
  clock.advance(Millis{2700});
  EXPECT_FALSE(shown());
}

TEST_F(ToastLayerTest, TheAlertComesBackOnScreenWhenThePassingToastRunsOutAndItsViewStillWorks) {
  QWidget window;
  window.resize(600, 400);
  provideContainer(&window, container);
  auto* layer = new AppToastLayer(new QWidget, &window);
  layer->setGeometry(window.rect());
  window.show();
  int viewed = 0;
  const int alert =
      toasts().show(QStringLiteral("New online order — W-1001"), QStringLiteral("bell"), ChipTone::accent,
                    {.action = [&] { ++viewed; }, .actionLabel = QStringLiteral("View"), .sticky = true});
  clock.advance(Millis{1000});
  toasts().show(QStringLiteral("Sent to the kitchen."), QStringLiteral("checkmark.circle"), ChipTone::success);
  clock.advance(Millis{300});
  EXPECT_EQ(layer->host()->shown()->message, QStringLiteral("Sent to the kitchen."));
  clock.advance(Millis{2600});
  ASSERT_TRUE(layer->host()->toast());
  EXPECT_EQ(layer->host()->toast()->id, alert);
  clock.advance(Millis{300});
  EXPECT_TRUE(layer->host()->isVisible());
  EXPECT_EQ(layer->host()->visibility(), 1.0);
  clock.advance(Millis{60000});
  EXPECT_TRUE(layer->host()->toast()) << "sticky: it waits for the person";
  QWidget* view = layer->host()->actionButton();
  QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
  clock.flush();
  EXPECT_EQ(viewed, 1);
  EXPECT_FALSE(shown());
}

// The alert waits for an answer: it gets a band of its own under the page, lies over nothing of the
// page (a button at the page's foot, in every size), and keeps one place while it shows, a passing
// toast coming and going in front of it; answered, the page takes its whole height again.
TEST_F(ToastLayerTest, TheAlertTakesABandOfItsOwnAndKeepsItsPlace) {
  for (const QSize size : {QSize(1280, 800), QSize(1180, 820), QSize(390, 844)}) {
    SCOPED_TRACE(size.width());
    QWidget window;
    window.resize(size);
    provideContainer(&window, container);
    auto* page = new QWidget;
    auto* layer = new AppToastLayer(page, &window);
    layer->setGeometry(window.rect());
    auto* foot = new QPushButton(QStringLiteral("Charge"), page);
    window.show();
    const auto placeFoot = [&] { foot->setGeometry(0, page->height() - 56, page->width(), 56); };
    placeFoot();
    int viewed = 0;
    const int alert =
        toasts().show(QStringLiteral("New online order — W-1001"), QStringLiteral("bell"), ChipTone::accent,
                      {.action = [&] { ++viewed; }, .actionLabel = QStringLiteral("View"), .sticky = true});
    clock.advance(Millis{400});
    placeFoot();
    ASSERT_TRUE(layer->isBanded());
    EXPECT_EQ(page->geometry(), QRect(0, 0, size.width(), size.height() - AppToastLayer::kBandHeight));
    const QRect pill = layer->host()->geometry();
    const QRect band(0, size.height() - AppToastLayer::kBandHeight, size.width(), AppToastLayer::kBandHeight);
    EXPECT_TRUE(band.contains(pill)) << "the pill lies in its band";
    EXPECT_FALSE(pill.intersects(foot->geometry())) << "and over nothing of the page";
    // A passing toast in front of it, then the alert again: all in the one place.
    toasts().show(QStringLiteral("Sent to the kitchen."), QStringLiteral("checkmark.circle"), ChipTone::success);
    clock.advance(Millis{400});
    EXPECT_TRUE(layer->isBanded()) << "the alert still waits behind";
    EXPECT_TRUE(band.contains(layer->host()->geometry()));
    clock.advance(Millis{3000});
    ASSERT_EQ(layer->host()->toast()->id, alert);
    EXPECT_EQ(layer->host()->geometry(), pill);
    QWidget* view = layer->host()->actionButton();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    clock.flush();
    EXPECT_EQ(viewed, 1);
    EXPECT_FALSE(layer->isBanded());
    EXPECT_EQ(page->geometry(), layer->rect());
  }
}

// The band moves what sat at the page's foot or middle: a press on its way there is held back for a
// moment, as the band comes and as it goes, and goes through again after.
TEST_F(ToastLayerTest, ThePageMovingForTheBandHoldsAPressOnItsWay) {
  QWidget window;
  window.resize(1180, 820);
  provideContainer(&window, container);
  auto* layer = new AppToastLayer(new QWidget, &window);
  layer->setGeometry(window.rect());
  window.show();
  const QPointF foot = window.mapToGlobal(QPointF(590, 800));
  const QPointF middle = window.mapToGlobal(QPointF(590, 410));
  EXPECT_FALSE(tap_guard::holds(&window, foot));
  const int alert = toasts().show(QStringLiteral("New online order"), QStringLiteral("bell"), ChipTone::accent,
                                  {.action = [] {}, .actionLabel = QStringLiteral("View"), .sticky = true});
  clock.advance(Millis{16});
  ASSERT_TRUE(layer->isBanded());
  EXPECT_TRUE(tap_guard::holds(&window, foot)) << "the band came";
  EXPECT_TRUE(tap_guard::holds(&window, middle));
  clock.advance(tap_guard::kSettle);
  EXPECT_FALSE(tap_guard::holds(&window, foot)) << "the hold is a moment long";
  toasts().dismiss(alert);
  clock.advance(Millis{16});
  ASSERT_FALSE(layer->isBanded());
  EXPECT_TRUE(tap_guard::holds(&window, foot)) << "the band went";
}

}  // namespace
}  // namespace kavro
