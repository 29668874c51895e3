// The floor tab against simcore's demo branch with tables seated, billed and to clear: the tablet with
// the worklist or the inspector beside the plan or list, a taller-than-wide tablet with the panel
// below, a move, a status filter, the phone's list, plan and inspector sheet, the arrivals and waitlist
// sheets, the clear prompt and the unsectioned tables; both themes and directions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app_core/app_state_support.h"
#include "app_core/core_access.h"
#include "design_system/chips.h"
#include "design_system/looks.h"
#include "design_system/segmented.h"
#include "design_system/theme.h"
#include "feature_floor/floor_screen.h"
#include "harness/screens.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"
#include "toolkit/navigator.h"

namespace kavro::floor {
namespace {

// One signed-in floor tab in its own window, with its own core, container and fake clock. Members
// are built top to bottom and destroyed bottom to top, and the order matters: the container wraps
// the core's handle, and the window has to go before the theme, container and core it uses.
struct FloorScene {
  ScopedFakeClock clock;
  test::SimcoreCore sim;
  ProviderContainer container{{coreProvider.overrideWithValue(sim.core())}};
  KavroThemeManager theme;
  QWidget window;
  Navigator* nav = nullptr;
  // Set by the route's builder, so it stays null until the navigator has built the page.
  FloorScreen* screen = nullptr;

  // Brings the core to its starting state first and builds the window last, so the screen's first
  // read already finds the tables seated, fired and dirty.
  FloorScene(const test::Look& look, QSize size) {
    sim.bridge().setLocale(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    finish(sim.bridge().signIn(LoginRequest(
        {.mode = LoginMode::pin, .pin = QStringLiteral("1111"), .branchId = QStringLiteral("br-olaya")})));
    KavroBridge& core = sim.bridge();
    finish(core.seatTable(TableId(QStringLiteral("tb-2")), 3));
    // The cart is filled before the ticket is fired, so table tb-3 has something to send.
    finish(core.cartAdd(CartId(QStringLiteral("tb-3")), QStringLiteral("it-croissant"), QString(), 2));
    finish(core.fireTicket(TableId(QStringLiteral("tb-3")), std::nullopt, std::nullopt, 2, std::nullopt, std::nullopt));
    finish(core.mirrorTableStatus(TableId(QStringLiteral("tb-6")), QStringLiteral("dirty")));
    theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
    theme.attach(&window);
    window.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    window.setAutoFillBackground(true);
    window.resize(size);
    // Comes before the navigator and its pages are made, so they can find the container from the
    // window above them.
    provideContainer(&window, container);
    nav = new Navigator(&window);
    nav->setGeometry(window.rect());
    nav->pushRoute(std::make_unique<PageRoute>(
        [this] { return screen = new FloorScreen(true); }, Route::Settings{"floor"}));
    window.show();
    pump();
  }
  ~FloorScene() {
    // Deletes the navigator and its pages while the container and core still exist, then pumps so
    // that what their end set off is handled too. Clearing the pointer first keeps it from
    // dangling meanwhile.
    delete std::exchange(nav, nullptr);
    pump();
  }
  template <class T>
  T finish(QCoro::Task<T> task) {
    // Gives the task up to 100 rounds and stops as soon as it is ready. It does not advance the
    // clock itself, unlike pump.
    for (int i = 0; i < 100 && !task.isReady(); ++i) test::deliver();
    return test::takeResult(task);
  }
  // Runs 20 rounds of 50 ms, one second of fake time. The three steps repeat because each can
  // queue work for the others: an answer changes state, state asks for layout, and layout may
  // start an animation.
  void pump() {
    for (int i = 0; i < 20; ++i) {
      test::deliver();
      clock.advance(Millis{50});
      QApplication::processEvents();  // layout requests
    }
  }
  OrderState state() { return container.read(orderProvider); }
  // Returns a copy of the table as it is now, so callers look it up again after a change instead
  // of keeping an old one.
  FloorTableStateView table(const char* id) {
    const FloorState now = container.read(floorProvider);
    for (const FloorTableStateView& t : now.floorLayout->tables())
      if (t.id() == TableId(QLatin1String(id))) return t;
    // A fatal ASSERT cannot be used in a function that returns a value, so an unknown id is
    // recorded as a failure and the first table stands in.
    ADD_FAILURE() << id;
    return now.floorLayout->tables().first();
  }
  // Starts the task and pumps for a second without checking that it ended, so it also suits
  // actions that stay open waiting for the user.
  void act(QCoro::Task<> task) {
    launch(std::move(task), "floor screen act");
    pump();
  }
  // Chooses the plan (0) or the list (1).
  void chooseView(int index) {
    KavroSegmentedBase* view = screen->viewSwitch();
    // Leaves this method only; the test that called it carries on.
    ASSERT_TRUE(view);
    QTest::mouseClick(view->slotWidgets().at(index), Qt::LeftButton);
    pump();
  }
  void shoot(const QString& what, const test::Look& look) {
    // Settles the screen first, which is why the clicks and launches below can go straight to a
    // picture.
    pump();
    test::renderScreen(&window, QStringLiteral("floor_page_%1_%2").arg(what, QLatin1String(look.name)));
  }
};

const QSize kTablet(1180, 820);
const QSize kTallTablet(820, 1180);
const QSize kPhone(390, 844);

// Each block builds a fresh scene and ends it before the next, so a filter or selection from one
// size does not reach another.
TEST(FloorPageScreens, TabletPhoneSheetsAndStates) {
  for (const test::Look& look : test::kLooks) {
    {
      FloorScene s(look, kTablet);
      ASSERT_TRUE(s.screen);
      s.shoot(QStringLiteral("tablet_plan_worklist"), look);
      s.act(s.screen->onTable(s.table("tb-3")));
      s.shoot(QStringLiteral("tablet_plan_inspector"), look);
      s.chooseView(1);
      s.shoot(QStringLiteral("tablet_list_inspector"), look);
      s.chooseView(0);
      // The table is read again here rather than reused from the inspector step.
      s.act(s.screen->perform(FloorAction::move, s.table("tb-3")));
      s.shoot(QStringLiteral("tablet_move"), look);
      // Tapped before the status filter is chosen, so the filter picture does not start from the
      // move.
      QTest::mouseClick(s.screen->findChild<QWidget*>(QStringLiteral("floor.move_banner")), Qt::LeftButton);
      QTest::mouseClick(s.screen->findChild<QWidget*>(QStringLiteral("floor.status.seated")), Qt::LeftButton);
      s.shoot(QStringLiteral("tablet_filter"), look);
      launch(s.screen->perform(FloorAction::seatBooking, s.table("tb-1")), "arrivals");
      s.shoot(QStringLiteral("arrivals"), look);
      // Closes the sheet from outside, and the pump lets the task that opened it run to its end
      // before the next step.
      s.nav->pop();
      s.pump();
      QTest::mouseClick(s.screen->findChild<KavroChip*>(QStringLiteral("floor.waitlist")), Qt::LeftButton);
      s.shoot(QStringLiteral("waitlist"), look);
      s.nav->pop();
      s.pump();
      // Asks through the notifier instead of a tap, for the table marked dirty in the constructor.
      // The prompt is popped without an answer.
      s.container.notifier(floorProvider).askToClear(TableId(QStringLiteral("tb-6")), QStringLiteral("T6"));
      s.shoot(QStringLiteral("clear_prompt"), look);
      s.nav->pop();
      s.pump();
    }
    {
      FloorScene s(look, kTallTablet);
      s.act(s.screen->onTable(s.table("tb-2")));
      s.shoot(QStringLiteral("tall_tablet_panel_below"), look);
    }
    {
      FloorScene s(look, kPhone);
      // Taken before any choice of view: the phone starts on the list, so the plan has to be
      // chosen next.
      s.shoot(QStringLiteral("phone_list"), look);
      s.chooseView(0);
      s.shoot(QStringLiteral("phone_plan"), look);
      launch(s.screen->onTable(s.table("tb-3")), "inspector sheet");
      s.shoot(QStringLiteral("phone_inspector_sheet"), look);
      s.nav->pop();
      s.pump();
      QTest::mouseClick(s.screen->findChild<QWidget*>(QStringLiteral("floor.section.__no_section__")),
                        Qt::LeftButton);
      s.shoot(QStringLiteral("phone_no_section"), look);
    }
  }
}

}  // namespace
}  // namespace kavro::floor
