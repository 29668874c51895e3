/*
 * Runs a navigator through its whole contract: pushing, popping, removing and replacing routes,
 * back requests, barriers, focus, reported faults and repainting. The base fixture builds a window
 * holding a navigator with one "home" route, on a fake clock, so transitions and resumed waiters
 * move on when a test advances or flushes it. Tests then compare the route names from bottom to
 * top, the recorder's list of observer calls and the state of the routes' widgets. Derived
 * fixtures add tab navigators inside the home page, routes that throw, and see-through routes
 * whose repaints are counted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "harness/paint_log.h"
#include "harness/report_capture.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

QWidget* plainPage(const QString& name) {
  auto* page = new QWidget;
  page->setObjectName(name);
  return page;
}

// The name goes in twice: the builder gives it to the page widget as its object name, and the
// settings give it to the route, which is what names(), the recorder and popUntil read.
std::unique_ptr<Route> page(const QString& name) {
  return std::make_unique<PageRoute>([name] { return plainPage(name); }, Route::Settings{name});
}

// The barrier's "Dismiss" text is checked later as the accessible name of the route's view, so
// changing it here breaks that test.
std::unique_ptr<ModalRoute> modal(const QString& name, bool dismissible = true) {
  return std::make_unique<ModalRoute>([name] { return plainPage(name); },
                                      ModalRoute::Barrier{dismissible, QColor(0, 0, 0, 128), "Dismiss"},
                                      Route::Settings{name});
}

// A route that refuses polite pops and remembers what they asked for.
class StubbornRoute : public PageRoute {
 public:
  StubbornRoute() : PageRoute([] { return plainPage("stubborn"); }, {"stubborn"}) {}
  std::vector<std::string> asked;

 protected:
  // Expects the result to be empty or a std::string; a result of another type would make any_cast
  // throw. An empty one is noted as "none". Returning false keeps the route in place.
  bool willPop(const std::any& result) override {
    asked.push_back(result.has_value() ? std::any_cast<std::string>(result) : "none");
    return false;
  }
};

struct Recorder : NavigatorObserver {
  std::vector<std::string> events;
  // A null route is written as "-", so a call without a neighbouring route can still be recorded.
  static std::string n(Route* r) { return r ? r->name().toStdString() : "-"; }
  void didPush(Route* r, Route* p) override { events.push_back("push " + n(r) + " over " + n(p)); }
  void didPop(Route* r, Route* p) override { events.push_back("pop " + n(r) + " to " + n(p)); }
  void didRemove(Route* r, Route* p) override { events.push_back("remove " + n(r) + " top " + n(p)); }
  // The new route comes first in the arguments but last in the text: replacing b gives "replace b
  // by b2".
  void didReplace(Route* r, Route* o) override { events.push_back("replace " + n(o) + " by " + n(r)); }
};

// What an awaited push came to. The flag is separate because an empty value has two meanings: the
// waiter has not resumed yet, or the route went without a result.
template <class T>
struct Result {
  std::optional<T> value;
  bool done = false;
};

// Takes the task by value so that it lives in the coroutine's own frame while suspended. The
// Result is written only after the wait, so it must still exist when the route completes.
template <class T>
QCoro::Task<> await(QCoro::Task<std::optional<T>> task, Result<T>* out) {
  out->value = co_await std::move(task);
  out->done = true;
}

class NavigatorTest : public ::testing::Test {
 protected:
  NavigatorTest() {
    window.resize(400, 300);
    nav = new Navigator(&window);
    nav->setGeometry(window.rect());
    // The observer is added before the first push, so it hears "home" arrive too; the list is
    // cleared at the end of the constructor so that each test's expected events begin with its
    // own.
    nav->addObserver(&recorder);
    nav->pushRoute(page("home"));
    window.show();
    QApplication::setActiveWindow(&window);
    // Lets the home page finish its entrance, so that tests start from a navigator at rest.
    clock.advance(Millis{500});
    recorder.events.clear();
  }
  std::vector<QString> names() const {
    std::vector<QString> out;
    for (Route* r : nav->routes()) out.push_back(r->name());
    return out;
  }
  // Lets every animation finish and the disposals run.
  void settle() { clock.advance(Millis{1000}); }

  // Declared first, so the fake clock is in place before the window and navigator are built and
  // outlasts them when the fixture is torn down.
  ScopedFakeClock clock;
  QWidget window;
  Navigator* nav;
  Recorder recorder;
};

TEST_F(NavigatorTest, PushAwaitsTheResultOfPopAndObserversHearInOrder) {
  Result<std::string> a;
  Result<std::string> b;
  // The push itself happens as soon as the coroutine is launched: both names are in the list below
  // before the clock has moved. Only the wait for the result is left pending.
  launch(await(nav->push<std::string>(page("a")), &a));
  launch(await(nav->push<std::string>(page("b")), &b));
  EXPECT_EQ(names(), (std::vector<QString>{"home", "a", "b"}));
  EXPECT_TRUE(nav->pop(std::string("from b")));
  EXPECT_FALSE(b.done) << "waiters resume after the navigator finished changing";
  clock.flush();
  ASSERT_TRUE(b.done);
  EXPECT_EQ(b.value, "from b");
  // A pop without a result still completes the waiter: done turns true while the value stays
  // nullopt.
  EXPECT_TRUE(nav->pop());
  clock.flush();
  ASSERT_TRUE(a.done);
  EXPECT_EQ(a.value, std::nullopt);
  EXPECT_FALSE(nav->pop()) << "the first route never pops";
  EXPECT_FALSE(nav->canPop());
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"push a over home", "push b over a", "pop b to a", "pop a to home"}));
}

TEST_F(NavigatorTest, PoppedRouteStaysOnScreenUntilItsExitEndsThenGoes) {
  Route* a = nav->pushRoute(page("a"));
  settle();
  // The guarded pointer turns null when the view is deleted, which is how the end of the test sees
  // the disposal without touching a dead widget.
  QPointer<QWidget> view = a->view();
  nav->pop();
  // The route may still be read after the pop because it lives on until its exit animation has
  // ended; after the settle below only the guarded pointer is used.
  EXPECT_FALSE(a->isActive());
  EXPECT_EQ(a->animation().status(), AnimationStatus::reverse);
  clock.advance(Millis{100});
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->isVisible());
  EXPECT_GT(view->x(), 0) << "slides out towards the end side";
  settle();
  EXPECT_TRUE(view.isNull());
}

TEST_F(NavigatorTest, PagesSlideInFromTheEndSideOfTheReadingDirection) {
  for (Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
    window.setLayoutDirection(dir);
    Route* r = nav->pushRoute(page("a"));
    // Far enough into the entrance to have started and too early to have arrived, so the sign of x
    // shows the side: positive when coming from the right, negative from the left.
    clock.advance(Millis{48});
    EXPECT_EQ(r->view()->x() > 0, dir == Qt::LeftToRight);
    EXPECT_EQ(r->view()->x() < 0, dir == Qt::RightToLeft);
    settle();
    EXPECT_EQ(r->view()->geometry(), nav->rect());
    // Back to the home page alone before the next direction is tried.
    nav->pop();
    settle();
  }
}

TEST_F(NavigatorTest, AnOpaqueRouteHidesTheRoutesBelowAndKeepsTheirState) {
  QWidget* home = nav->top()->page();
  auto* field = new QLineEdit(home);
  field->setText("kept");
  nav->pushRoute(page("a"));
  EXPECT_TRUE(home->isVisible()) << "still seen while the new page slides in";
  settle();
  EXPECT_FALSE(home->isVisible());
  nav->pushRoute(modal("m"));
  settle();
  // Index 0 is the home route, so index 1 is "a", directly under the modal route.
  EXPECT_TRUE(nav->routes()[1]->view()->isVisible()) << "a modal route leaves what is below on screen";
  // Takes both "m" and "a" off in one call. The home page has to be visible straight away, without
  // waiting for their exits.
  nav->popUntil([](const Route& r) { return r.name() == "home"; });
  EXPECT_TRUE(home->isVisible());
  EXPECT_EQ(field->text(), "kept");
  EXPECT_EQ(names(), (std::vector<QString>{"home"}));
}

TEST_F(NavigatorTest, MaybePopAsksTheRouteWhichMayRefuse) {
  auto owned = std::make_unique<StubbornRoute>();
  // Taken before ownership moves into the navigator; the unique_ptr is empty afterwards.
  StubbornRoute* stubborn = owned.get();
  nav->pushRoute(std::move(owned));
  // True although the route refuses: the return value says that there was a route to ask, not that
  // it went. With only the home route left, the last call gives false.
  EXPECT_TRUE(nav->maybePop(std::string("why")));
  EXPECT_EQ(stubborn->asked, (std::vector<std::string>{"why"}));
  EXPECT_EQ(nav->top(), stubborn) << "refused: it stays";
  EXPECT_TRUE(nav->pop()) << "a direct pop is never refused";
  clock.flush();
  EXPECT_FALSE(nav->maybePop()) << "nothing left that can pop";
}

TEST_F(NavigatorTest, RemoveAndReplaceRoutesBelowTheTop) {
  Result<int> a;
  Result<int> b;
  launch(await(nav->push<int>(page("a")), &a));
  Route* routeB = nullptr;
  launch(await(nav->push<int>(page("b")), &b));
  // The typed push hands back a task rather than the route, so the route is picked up from the top
  // while it is still there.
  routeB = nav->top();
  nav->pushRoute(page("c"));
  // The stack is home, a, b, c, so index 1 is "a", two below the top. Its waiter gets 7 just as if
  // it had been popped with that value, and the observer is told the current top, c, rather than a
  // neighbour.
  nav->removeRoute(nav->routes()[1], 7);
  clock.flush();
  EXPECT_TRUE(a.done);
  EXPECT_EQ(a.value, 7);
  // The old route's waiter completes with no value, and b2 takes b's place under c instead of
  // landing on top.
  nav->replaceRoute(routeB, page("b2"));
  clock.flush();
  EXPECT_TRUE(b.done);
  EXPECT_EQ(b.value, std::nullopt);
  EXPECT_EQ(names(), (std::vector<QString>{"home", "b2", "c"}));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"push a over home", "push b over a", "push c over b",
                                                       "remove a top c", "replace b by b2"}));
}

TEST_F(NavigatorTest, RouteOfFindsTheRouteFromAnyWidgetInsideIt) {
  Route* r = nav->pushRoute(modal("m"));
  // Two levels below the page, so the lookup has to climb through a plain widget. The window lies
  // outside every route and gives null.
  auto* deep = new QLabel(new QWidget(r->page()));
  EXPECT_EQ(Route::of(deep), r);
  EXPECT_EQ(Navigator::maybeOf(deep), nav);
  EXPECT_EQ(Route::of(&window), nullptr);
}

TEST_F(NavigatorTest, TheModalBarrierSwallowsPressesAndADismissibleOnePops) {
  int below = 0;
  auto* button = new QPushButton("below", nav->top()->page());
  button->setGeometry(10, 10, 100, 40);
  button->show();
  QObject::connect(button, &QPushButton::clicked, [&] { ++below; });
  // A control click: it shows that the button does count presses, so an unchanged count later
  // means that the barrier stopped them.
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_EQ(below, 1);

  nav->pushRoute(modal("fixed", /*dismissible=*/false));
  settle();
  // QTest sends a click straight to the widget it is given. Asking the window what lies at the
  // point finds the widget a real press would reach, and the position is then mapped into that
  // widget.
  QWidget* hit = window.childAt(QPoint(30, 30));
  ASSERT_NE(hit, button);
  QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window, QPoint(30, 30)));
  EXPECT_EQ(below, 0 + 1);
  EXPECT_EQ(nav->top()->name(), "fixed");
  EXPECT_EQ(nav->top()->view()->accessibleName(), "Dismiss");

  nav->pop();
  settle();
  Result<int> r;
  launch(await(nav->push<int>(modal("soft")), &r));
  settle();
  hit = window.childAt(QPoint(30, 30));
  QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window, QPoint(30, 30)));
  clock.flush();
  EXPECT_TRUE(r.done);
  // The press that dismissed the route did not also reach the button beneath it.
  EXPECT_EQ(below, 1);
}

TEST_F(NavigatorTest, FocusStaysInsideTheTopModalRoute) {
  auto* outside = new QLineEdit(nav->top()->page());
  outside->show();
  Route* m = nav->pushRoute(std::make_unique<ModalRoute>(
      [] {
        auto* p = new QWidget;
        auto* l = new QVBoxLayout(p);
        l->addWidget(new QLineEdit);
        l->addWidget(new QLineEdit);
        return p;
      },
      ModalRoute::Barrier{}, Route::Settings{"m"}));
  settle();
  auto fields = m->page()->findChildren<QLineEdit*>();
  ASSERT_EQ(fields.size(), 2);
  EXPECT_TRUE(m->view()->hasFocus()) << "the route takes the focus when pushed, with no caret in a field";
  // Focus asked for outside the route is sent back in, to its first field.
  outside->setFocus();
  EXPECT_TRUE(fields[0]->hasFocus());
  fields[1]->setFocus();
  // From the last of the two fields, Tab has to come round to the first, and Backtab from the
  // first goes back to the last. Neither may reach the line edit on the home page.
  QTest::keyClick(fields[1], Qt::Key_Tab);
  EXPECT_TRUE(fields[0]->hasFocus()) << "Tab wraps around inside the route";
  QTest::keyClick(fields[0], Qt::Key_Backtab);
  EXPECT_TRUE(fields[1]->hasFocus());
}

TEST_F(NavigatorTest, ReducedMotionShowsAndRemovesRoutesAtOnce) {
  // Set on the window, above the navigator, and before the push, so the new route's entrance
  // already sees it.
  overrideMedia(&window, {.reducedMotion = true});
  Route* a = nav->pushRoute(page("a"));
  EXPECT_EQ(a->animation().status(), AnimationStatus::completed);
  EXPECT_EQ(a->view()->x(), 0);
  QPointer<QWidget> view = a->view();
  nav->pop();
  // No time is advanced: with no exit animation to wait for, a flush is enough for the view to be
  // deleted.
  clock.flush();
  EXPECT_TRUE(view.isNull());
}

// A tab shell: the root navigator holds a page with two tab navigators, one shown.
class NestedNavigators : public NavigatorTest {
 protected:
  NestedNavigators() {
    QWidget* shell = nav->top()->page();
    tabA = new Navigator(shell);
    tabB = new Navigator(shell);
    for (Navigator* tab : {tabA, tabB}) {
      tab->setGeometry(0, 0, 400, 300);
      tab->show();
      tab->pushRoute(page("root"));
    }
    // Hidden only after its root page is pushed. Both tabs have the same geometry, so this one
    // must be out of sight for tabA to be the one in use.
    tabB->hide();
    settle();
  }
  Navigator* tabA;
  Navigator* tabB;
};

TEST_F(NestedNavigators, BackReachesTheInnermostNavigatorThatCanPop) {
  Route* inner = tabA->pushRoute(page("detail"));
  settle();
  EXPECT_EQ(Navigator::maybeOf(inner->page()), tabA);
  EXPECT_EQ(Navigator::rootOf(inner->page()), nav);

  // Escape pressed in the inner page pops tabA's "detail" and leaves its "root".
  QTest::keyClick(inner->page(), Qt::Key_Escape);
  EXPECT_EQ(tabA->routes().size(), 1);

  // A sheet on the root navigator takes the back request before the tab below it.
  tabA->pushRoute(page("detail"));
  nav->pushRoute(modal("sheet"));
  settle();
  // Alt+Left is another back request, sent to the window instead of a page. The root goes from two
  // routes to one while tabA keeps both of its own.
  QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(nav->routes().size(), 1);
  EXPECT_EQ(tabA->routes().size(), 2);

  QTest::mouseClick(tabA->top()->page(), Qt::BackButton);
  EXPECT_EQ(tabA->routes().size(), 1);
  EXPECT_EQ(tabB->routes().size(), 1) << "the hidden tab is never asked";
  // By now the root navigator and both tabs hold one route each, and a first route never pops.
  EXPECT_FALSE(Navigator::handleBack(&window)) << "nothing left to pop";
}

// A modal route whose own code fails once armed: its willPop, or its layout.
class FaultyRoute : public ModalRoute {
 public:
  FaultyRoute()
      : ModalRoute([] { return plainPage("faulty"); }, Barrier{true, Qt::transparent, "Dismiss"},
                   {"faulty"}) {}
  // Both faults start switched off so that the route can be pushed, laid out and settled normally
  // before a test arms one of them.
  bool failPop = false;
  bool failLayout = false;

 protected:
  bool willPop(const std::any&) override {
    if (failPop) throw std::runtime_error("willPop broke");
    return true;
  }
  void layoutView(const QRect& area, double t) override {
    if (failLayout) throw std::runtime_error("layout broke");
    ModalRoute::layoutView(area, t);
  }
};

// One way for route code to fail. failPop chooses the fault to arm, willPop when true and
// layoutView when false; act then sets it off. The report is matched exactly: the entry point's
// label, a colon and the exception's text. act is a plain function pointer, so its lambdas cannot
// capture.
struct FaultCase {
  const char* name;
  bool failPop;
  void (*act)(QWidget& window, Navigator& nav);
  std::string report;
};

class NavigatorFaults : public NavigatorTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(NavigatorFaults, WhatRouteCodeThrowsFromAnEventIsReported) {
  test::ReportCapture capture;
  auto owned = std::make_unique<FaultyRoute>();
  FaultyRoute* route = owned.get();
  nav->pushRoute(std::move(owned));
  // The entrance has to end before the fault is armed, or a layout during the slide could throw
  // and add reports of its own.
  settle();
  (GetParam().failPop ? route->failPop : route->failLayout) = true;
  GetParam().act(window, *nav);
  // Exactly one report is expected; a fault reported twice, or thrown on out of the event, fails
  // the test.
  EXPECT_EQ(capture.reports, std::vector<std::string>{GetParam().report});
  EXPECT_EQ(nav->top(), route) << "the refused pop leaves the route in place";
}

INSTANTIATE_TEST_SUITE_P(
    EntryPoints, NavigatorFaults,
    ::testing::Values(FaultCase{"back_key", true,
                                [](QWidget& w, Navigator&) { QTest::keyClick(&w, Qt::Key_Escape); },
                                "back key: willPop broke"},
                      FaultCase{"barrier_press", true,
                                [](QWidget& w, Navigator&) {
                                  QWidget* hit = w.childAt(QPoint(30, 30));
                                  QTest::mouseClick(hit, Qt::LeftButton, {},
                                                    hit->mapFrom(&w, QPoint(30, 30)));
                                },
                                "barrier press: willPop broke"},
                      FaultCase{"resize", false, [](QWidget&, Navigator& nav) { nav.resize(320, 240); },
                                "navigator layout: layout broke"}),
    [](const auto& info) { return std::string(info.param.name); });

// Routes that leave the screens below showing: what is beneath repaints only where something over it
// changed.
class SeeThroughRoutes : public NavigatorTest {
 protected:
  // A see-through route holding a page that draws nothing, over the home page.
  static std::unique_ptr<ModalRoute> clear(const QString& name) {
    return std::make_unique<ModalRoute>([name] { return plainPage(name); },
                                        ModalRoute::Barrier{true, Qt::transparent, "Dismiss"},
                                        Route::Settings{name, false});
  }
  QWidget* home() const { return nav->routes().front()->view(); }
  // Runs frames, painting after each as the window would.
  void frames(int n) {
    // Time moves in 16 ms steps with the event loop run after each, so that pending paints are
    // delivered frame by frame instead of being merged at the end.
    for (int i = 0; i < n; ++i) {
      clock.advance(Millis{16});
      QCoreApplication::processEvents();
    }
  }
};

// A card in a corner: a route that lays out its page in a small rectangle, as a top card does.
class CornerRoute : public Route {
 public:
  // Used both to place the card and, in the last test, as the only area where the home page may
  // repaint. It covers x 10 to 89 and y 10 to 49.
  static constexpr QRect kCard{10, 10, 80, 40};
  CornerRoute() : Route(Settings{"corner", false}) {}

 protected:
  QWidget* buildPage() override {
    QWidget* card = plainPage("corner");
    card->setGeometry(kCard);
    return card;
  }
  // Ignores the progress value, so the view stays in one place throughout the entrance and cannot
  // dirty anything outside the card.
  void layoutView(const QRect&, double) override { view()->setGeometry(kCard); }
};

TEST_F(SeeThroughRoutes, AClearBarrierRepaintsNothingWhileItsRouteComesInOrTakesTheFocus) {
  nav->pushRoute(clear("clear"));
  // The first frame runs before the log is opened, so that painting caused by showing the route is
  // not counted.
  frames(1);
  test::PaintLog log;
  frames(12);  // the rest of the route's 220 ms entrance
  nav->routes().back()->view()->setFocus();
  frames(1);
  EXPECT_TRUE(log.paints.empty()) << log.others(nullptr);
}

TEST_F(SeeThroughRoutes, AViewShowsInItsPlaceNotAtANewWidgetsDefaultSize) {
  // Wider and taller than that default: what a view shown there first covers repaints once more.
  window.resize(900, 700);
  nav->setGeometry(window.rect());
  // Installed on the application, it sees the events of every object and keeps the geometry of the
  // navigator's direct children at the moment they are shown. Returning false lets each event
  // carry on.
  struct Shown : QObject {
    const QObject* in = nullptr;
    std::vector<QRect> at;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && o->parent() == in) at.push_back(static_cast<QWidget*>(o)->geometry());
      return false;
    }
  } shown;
  shown.in = nav;
  qApp->installEventFilter(&shown);
  nav->pushRoute(clear("clear"));
  nav->pushRoute(page("next"));
  qApp->removeEventFilter(&shown);
  // The clock has not moved since the pushes, so the page is still at the start of its slide: one
  // full width, 900 pixels, to the right.
  EXPECT_EQ(shown.at, (std::vector<QRect>{nav->rect(), nav->rect().translated(900, 0)}))
      << "the page starts its slide from the end side";
}

TEST_F(SeeThroughRoutes, ARouteOpenedOnTopRepaintsOnlyWhereItsViewLies) {
  nav->pushRoute(clear("clear"));
  settle();
  // Delivers paints left over from the first route, which would otherwise be counted against the
  // card.
  QCoreApplication::processEvents();
  QRegion painted;
  struct Regions : QObject {
    QWidget* watched;
    QRegion* into;
    bool eventFilter(QObject* o, QEvent* e) override {
      // Adds up every region painted on the home view, so that one stray repaint in either frame
      // shows in the total.
      if (o == watched && e->type() == QEvent::Paint) *into += static_cast<QPaintEvent*>(e)->region();
      return false;
    }
  } regions;
  regions.watched = home();
  regions.into = &painted;
  home()->installEventFilter(&regions);
  nav->pushRoute(std::make_unique<CornerRoute>());
  frames(2);
  home()->removeEventFilter(&regions);
  // Subtracting the card leaves what was painted outside it. The home view fills the navigator
  // from its origin, so both use the same coordinates.
  EXPECT_TRUE((painted - CornerRoute::kCard).isEmpty()) << "the home page repainted beyond the new card";
}

}  // namespace
}  // namespace kavro
