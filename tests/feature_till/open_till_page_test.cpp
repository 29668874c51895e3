// The way from selling to opening the till: the reconcile first, then the page when there is still no
// till of the teller's, the already-open tick when there is, and nothing when the screen went.
#include <gtest/gtest.h>

#include <QPointer>

#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "feature_till/open_till_page.h"
#include "feature_till/till_fakes.h"
#include "state/widget_ref.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

// The till reconcile waits until the test lets it answer.
class ReconcileCore : public test::TillCore {
 public:
  Completer<> answer;
  QCoro::Task<std::optional<TillView>> refreshTill() override {
    co_await answer.future();
    co_return ownTill;
  }
};

class OpenTillPage : public ::testing::Test {
 protected:
  OpenTillPage() {
    provideContainer(&window, container);
    window.resize(400, 600);
    navigator->setGeometry(window.rect());
    navigator->pushRoute(std::make_unique<PageRoute>([this] { return page; }, Route::Settings{"sell"}));
    window.show();
    clock.flush();
  }
  ~OpenTillPage() override { core->answer.complete(); }

  // Starts the way from the screen; the task keeps running in the background.
  void start() {
    ref.emplace(screen.data(), [] {});
    launch(openTillPage(screen, *ref), "open till page");
    clock.flush();
  }

  ScopedFakeClock clock;
  std::shared_ptr<ReconcileCore> core = std::make_shared<ReconcileCore>();
  ProviderContainer container{{bridgeProvider.overrideWithValue(core)}};
  QWidget window;
  Navigator* navigator = new Navigator(&window);
  QWidget* page = new QWidget;
  QPointer<QWidget> screen = new QWidget(page);  // the caller's screen on the tab's page
  std::optional<WidgetRef> ref;
};

TEST_F(OpenTillPage, WithoutATillThePageIsPushedOnceTheReconcileAnswers) {
  start();
  EXPECT_EQ(navigator->routes().size(), 1) << "nothing before the reconcile answers";
  core->answer.complete();
  clock.advance(Millis{600});
  EXPECT_EQ(navigator->routes().size(), 2);
  const QWidget* shown = navigator->top()->view();
  EXPECT_TRUE(shown->objectName() == QStringLiteral("open-till-page") ||
              shown->findChild<QWidget*>(QStringLiteral("open-till-page")) != nullptr);
  EXPECT_EQ(container.read(tillAlreadyOpenProvider), 0);
  navigator->pop();  // the way ends when the page is popped
  clock.advance(Millis{600});
}

TEST_F(OpenTillPage, AnOpenTillFoundByTheReconcileBumpsTheAlreadyOpenTick) {
  start();
  core->ownTill = test::tillOf(QStringLiteral("till-1"));
  core->answer.complete();
  clock.advance(Millis{600});
  EXPECT_EQ(navigator->routes().size(), 1);
  EXPECT_EQ(container.read(tillAlreadyOpenProvider), 1);
  EXPECT_TRUE(container.read(shellProvider).ownTill.has_value());
}

TEST_F(OpenTillPage, AScreenGoneBeforeTheAnswerPushesNothing) {
  start();
  ref.reset();
  delete screen.data();
  core->answer.complete();
  clock.advance(Millis{600});
  EXPECT_EQ(navigator->routes().size(), 1);
  EXPECT_EQ(container.read(tillAlreadyOpenProvider), 0);
}

}  // namespace
}  // namespace kavro
