// The menu grid against simcore's demo menu: chips over the grid on a phone and a tablet, the fast
// form's boxes and a picked category under its bar, search results and the no-result state, and the
// loading placeholders; both themes and directions.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app_core/core_access.h"
#include "design_system/looks.h"
#include "design_system/theme.h"
#include "feature_order/menu_grid.h"
#include "order_hub/order_providers.h"
#include "harness/screens.h"
#include "simcore/runtime.h"
#include "order_hub/simcore_hub.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// Draws menu grids over one core and container that the whole test shares, so pictures follow each
// other without a restart. Language, theme, window and grid are set up anew for each picture.
class MenuGridScreens : public test::SimcoreHubFixture {
 protected:
  void SetUp() override {
    SimcoreHubFixture::SetUp();
    startHub();
    // Two of the demo items in the counter cart.
    settled(core->cartAdd(std::nullopt, QStringLiteral("it-croissant"), QString(), 2));
    // The items went straight into the core, so the cart is loaded here for the provider to know
    // of them.
    launch(container->notifier(cartProvider(CartPlace::counter())).load());
    pump();
  }

  // Builds a window for one picture. The optional step runs on a grid that is already shown and
  // pumped, as a user's tap would, and is pumped again before the picture.
  void shoot(const test::Look& look, const char* name, QSize size, MenuGrid::Options options,
             const std::function<void(MenuGrid&)>& setUp = {}) {
    core->setLocale(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    // Declared before the window, so it outlives the window it is attached to.
    KavroThemeManager theme;
    theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
    QWidget window;
    theme.attach(&window);
    provideContainer(&window, *container);
    window.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    window.setAutoFillBackground(true);
    window.resize(size);
    auto* grid = new MenuGrid(std::move(options), &window);
    grid->setGeometry(QRect(QPoint(0, 0), size));
    window.show();
    pump();
    // The default argument is an empty function, which tests false and must not be called.
    if (setUp) {
      setUp(*grid);
      pump();
    }
    clock.advance(600ms);
    test::renderScreen(&window, QStringLiteral("menu_grid_%1_%2").arg(QLatin1String(name), QLatin1String(look.name)));
  }

};

TEST_F(MenuGridScreens, ChipsBoxesSearchAndPlaceholders) {
  for (const test::Look& look : test::kLooks) {
    shoot(look, "phone", {390, 760}, {});
    shoot(look, "tablet_category", {820, 700}, {}, [](MenuGrid& g) { g.setCategory(QStringLiteral("cat-coffee")); });
    shoot(look, "fast_boxes", {900, 640}, {.fast = true});
    shoot(look, "fast_category", {900, 640}, {.fast = true},
          [](MenuGrid& g) { g.setCategory(QStringLiteral("cat-bakery")); });
    shoot(look, "search", {820, 640}, {.query = QStringLiteral("LAT")});
    // A query meant to match nothing, for the empty state.
    shoot(look, "no_results", {820, 640}, {.query = QStringLiteral("zzz")});
  }
  // Placeholders before the catalog's first read.
  ProviderContainer fresh(std::vector<Override>{bridgeProvider.overrideWithValue(core)});
  for (const test::Look& look : {test::kLooks[0], test::kLooks[3]}) {
    core->setLocale(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    KavroThemeManager theme;
    theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
    QWidget window;
    theme.attach(&window);
    // Uses the fresh container, because the fixture's own one has already served the grids above.
    provideContainer(&window, fresh);
    window.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    window.setAutoFillBackground(true);
    window.resize(820, 640);
    auto* grid = new MenuGrid({}, &window);
    grid->setGeometry(window.rect());
    window.show();
    clock.advance(40ms);
    // Sends the posted events just once, for layout, instead of calling pump(), which could let
    // the catalog's first read finish.
    QCoreApplication::sendPostedEvents();
    // Guards the picture: if the catalog had already arrived, the file would show items under the
    // name of the loading state.
    ASSERT_EQ(grid->catalog()->shows(), CatalogShows::loading);
    test::renderScreen(&window, QStringLiteral("menu_grid_loading_%1").arg(QLatin1String(look.name)));
  }
}

}  // namespace
}  // namespace kavro
