// The layer that draws the application toast over a page.
#include <gtest/gtest.h>

#include <QTest>

#include "app/app_toast_layer.h"
#include "app_core/app_toast.h"
#include "harness/screens.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"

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

}  // namespace
}  // namespace kavro
