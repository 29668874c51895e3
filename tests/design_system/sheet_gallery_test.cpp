// Sheets and panel pages as a person sees them: a sheet over a page, two stacked sheets (one scrim)
// and a panel page in the tablet selling layout, in both themes and both reading directions, on a
// phone and a tablet. Rendered to build/screens.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/panel.h"
#include "design_system/sheet.h"
#include "design_system/sheet_route.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/gallery_scene.h"
#include "design_system/looks.h"
#include "harness/screens.h"
#include "toolkit/direction.h"
#include "toolkit/fake_clock.h"
#include "toolkit/navigator.h"
#include "toolkit/text_painter.h"

namespace kavro {
namespace {

using test::Backdrop;
using test::kLooks;
using test::kPhone;
using test::kTablet;
using test::Device;
using test::Look;
using test::pick;
using test::Scene;

QString chooseText(bool ar) {
  return pick(ar, "Choose a size and anything extra.", QStringLiteral("اختر الحجم وأي إضافات."));
}

// Sheet content: a heading, a line of text, a few choices and the action.
QWidget* itemContent(bool ar, const QString& title, const QString& text, const QString& action,
                     bool withChoices) {
  // Created without a parent; the sheet that runs the builder puts it into its card.
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 4, 20, 20);
  column->setSpacing(14);
  auto* heading = new KavroClippedText(title, KavroType::h2());
  column->addWidget(heading);
  auto* body = new KavroClippedText(text, KavroType::body());
  column->addWidget(body);
  // The choices are for the tall card. Without them only heading, text and action remain, which
  // keeps the natural height small for the hugging sheet.
  if (withChoices) {
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    const QString sizes[] = {pick(ar, "Small", QStringLiteral("صغير")),
                             pick(ar, "Medium", QStringLiteral("وسط")),
                             pick(ar, "Large", QStringLiteral("كبير"))};
    for (int i = 0; i < 3; ++i) {
      auto* chip = new KavroChip(
          sizes[i], [] {}, false);
      // Medium alone is selected, so each picture shows both states of a chip.
      chip->setSelected(i == 1);
      chips->addWidget(chip);
    }
    // The stretch takes the spare width, so the chips keep their own size and gather at the start
    // side, which is the right one in Arabic.
    chips->addStretch();
    column->addLayout(chips);
    column->addWidget(new KavroHairline);
    auto* extras = new QHBoxLayout;
    extras->setSpacing(8);
    for (const QString& extra : {pick(ar, "Oat milk", QStringLiteral("حليب الشوفان")),
                                 pick(ar, "Extra shot", QStringLiteral("جرعة إضافية"))}) {
      extras->addWidget(new KavroChip(
          extra, [] {}, false));
    }
    extras->addStretch();
    column->addLayout(extras);
    // A default sheet takes a fixed share of the height, whatever its content. This stretch
    // absorbs the surplus and pushes the action button to the bottom of the card.
    column->addStretch(1);
  }
  column->addWidget(new KavroButton(action, [] {}));
  return content;
}

// Scene, device and look together keep the pictures apart: the panel scene gives
// panel_page_tablet_ followed by the look's name.
QString screenName(const char* scene, const char* device, const Look& look) {
  return QStringLiteral("%1_%2_%3")
      .arg(QLatin1StringView(scene), QLatin1StringView(device), QLatin1StringView(look.name));
}

// The scrim darkens the page behind: a point of the page far above the card is darker than the
// canvas colour, and never twice as dark with two sheets.
void expectDimmedOnce(const QImage& image, QWidget& window) {
  // The scrim is black at half alpha, so one layer halves a channel: 240 would become 120, and a
  // second layer would bring it to 60.
  const QColor canvas = KavroColors::of(&window).canvas;
  // The image is in device pixels, so the logical point is scaled by the ratio: at ratio 2 it
  // reads pixel (12, 12).
  const QColor seen = image.pixelColor(QPoint(6, 6) * image.devicePixelRatio());
  EXPECT_NEAR(seen.red(), canvas.red() / 2, 2);
  EXPECT_NEAR(seen.green(), canvas.green() / 2, 2);
}

TEST(SheetGallery, SheetOverAPageAndTwoStackedSheets) {
  for (const Device& device : {kPhone, kTablet}) {
    for (const Look& look : kLooks) {
      Scene scene(look, device.size);
      // Filled by the route's builder. The sheet call needs a widget that sits below the
      // navigator, because it looks for its navigator from there.
      QWidget* page = nullptr;
      scene.root->pushRoute(std::make_unique<PageRoute>([&] { return page = new Backdrop(look.rtl); },
                                                        Route::Settings{"orders"}));
      scene.window.show();
      scene.settle();
      // Kept so that the second sheet can be opened from inside the first, as a button in it would
      // do.
      QWidget* first = nullptr;
      launch(showKavroSheet<int>(page, [&] {
        return first = itemContent(look.rtl, pick(look.rtl, "Cappuccino", QStringLiteral("كابتشينو")),
                                   chooseText(look.rtl),
                                   pick(look.rtl, "Add to order", QStringLiteral("أضف إلى الطلب")), true);
      }));
      // The entrance has to finish before rendering; earlier the scrim would still be rising and
      // the halved colour would not match.
      scene.settle();
      const QImage one(test::renderScreen(&scene.window, screenName("sheet_over_page", device.name, look)));
      ASSERT_FALSE(one.isNull());
      expectDimmedOnce(one, scene.window);

      launch(showKavroSheet<int>(
          first,
          [&] {
            return itemContent(
                look.rtl, pick(look.rtl, "Remove the extra shot?", QStringLiteral("إزالة الجرعة الإضافية؟")),
                pick(look.rtl, "The item costs less without it.", QStringLiteral("يصبح السعر أقل بدونها.")),
                pick(look.rtl, "Remove", QStringLiteral("إزالة")), false);
          },
          SheetOptions{.size = SheetSize::hug}));
      scene.settle();
      const QImage two(test::renderScreen(&scene.window, screenName("stacked_sheets", device.name, look)));
      ASSERT_FALSE(two.isNull());
      // The same expectation as with one sheet: the upper claim finds an owner and paints nothing,
      // so the page stays at half.
      expectDimmedOnce(two, scene.window);
    }
  }
}

TEST(SheetGallery, PanelPageInTheTabletSellingLayout) {
  for (const Look& look : kLooks) {
    Scene scene(look, kTablet.size);
    // A page inside the panel's own navigator. Opening from it is what makes the same call as in
    // the previous test yield a panel page: the panel host is found above it.
    QWidget* menu = nullptr;
    scene.root->pushRoute(std::make_unique<PageRoute>(
        [&] {
          auto* selling = new QWidget;
          auto* row = new QHBoxLayout(selling);
          row->setContentsMargins(0, 0, 0, 0);
          row->setSpacing(0);
          // The backdrop takes three parts of the width and the panel two, though never less than
          // 420.
          row->addWidget(new Backdrop(look.rtl), 3);
          auto* panelNav = new Navigator;
          auto* host = new KavroPanelHost(panelNav);
          host->setNavigator(panelNav);
          host->setTitle(pick(look.rtl, "Menu", QStringLiteral("القائمة")));
          host->setMinimumWidth(420);
          row->addWidget(host, 2);
          // Pushed on the inner navigator, not on the root, so the root keeps the selling page as
          // its single route.
          panelNav->pushRoute(std::make_unique<PageRoute>([&] { return menu = new Backdrop(look.rtl); },
                                                          Route::Settings{"menu"}));
          return selling;
        },
        Route::Settings{"selling"}));
    scene.window.show();
    scene.settle();
    launch(showKavroSheet<int>(menu, [&] {
      return itemContent(look.rtl, pick(look.rtl, "Cappuccino", QStringLiteral("كابتشينو")),
                         chooseText(look.rtl),
                         pick(look.rtl, "Add to order", QStringLiteral("أضف إلى الطلب")), true);
    }));
    scene.settle();
    // A sheet would have been pushed on the root as a second route beside the selling page.
    EXPECT_EQ(scene.root->routes().size(), 1) << "a panel page, not a sheet";
    const QImage image(test::renderScreen(&scene.window, screenName("panel_page", "tablet", look)));
    ASSERT_FALSE(image.isNull());
    const QColor canvas = KavroColors::of(&scene.window).canvas;
    // The backdrop is the row's first item, and a row starts at the right in right-to-left, so the
    // sampled point moves to that side to stay on the backdrop and off the panel.
    const QPoint corner(look.rtl ? scene.window.width() - 6 : 6, 6);
    // An exact match, unlike the halved colour of the sheet scenes, because nothing may be painted
    // over the backdrop here.
    EXPECT_EQ(image.pixelColor(corner * image.devicePixelRatio()), canvas) << "panels have no scrim";
  }
}

}  // namespace
}  // namespace kavro
