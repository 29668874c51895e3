// The page scaffold and its header: when there is a header and a back tile, where things sit, and
// galleries of a page on a phone and a tablet.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include "design_system/cards.h"
#include "design_system/format.h"
#include "design_system/clipped_text.h"
#include "design_system/page.h"
#include "design_system/refresh.h"
#include "design_system/status.h"
#include "design_system/design_support.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

using test::kLooks;
using test::Look;
using test::ThemedPage;

TEST(PageScaffold, WithoutATitleHasNoHeaderAndASafePageKeepsItsBodyClearOfTheStatusArea) {
  ThemedPage window(kLooks[0]);
  // QMarginsF takes left, top, right, bottom, so the insets are 6, 24, 8 and 30. All four differ,
  // so a swapped side would show in the geometry below.
  overrideMedia(&window, {.size = QSizeF(400, 700), .safePadding = QMarginsF(6, 24, 8, 30)});
  auto* body = new QWidget;
  // The scaffold lives on the stack although the window is its parent. It must be declared after
  // the window: it is then destroyed first and leaves the window's children before the window
  // deletes them.
  KavroPageScaffold page(body, {.safeTop = true}, &window);
  page.resize(400, 700);
  page.show();
  window.show();
  // Layout requests are posted events, so geometry is read only after they have been handled.
  QApplication::processEvents();
  EXPECT_EQ(page.header(), nullptr);
  EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("kavro.page.header")), nullptr);
  // The width is 400 less 6 and 8, giving 386; the height is 700 less 24, giving 676, so the body
  // runs on beneath the 30 pixel bottom inset.
  EXPECT_EQ(body->geometry(), QRect(6, 24, 400 - 14, 700 - 24)) << "clear at the top and sides, not the bottom";

  auto* titled = new QWidget;
  KavroPageScaffold withHeader(titled, {.title = QStringLiteral("Till"), .safeTop = true}, &window);
  withHeader.resize(400, 700);
  withHeader.show();
  window.show();
  QApplication::processEvents();
  ASSERT_NE(withHeader.header(), nullptr);
  EXPECT_EQ(withHeader.header()->objectName(), QStringLiteral("kavro.page.header"));
  // The header takes the inset; the body follows the header.
  EXPECT_EQ(withHeader.header()->titleText()->parentWidget()->mapTo(&withHeader, QPoint()).y(), 12 + 24);
  // With a header the body spans the whole width and ignores the side insets of 6 and 8, unlike
  // the page without a title above.
  EXPECT_EQ(titled->x(), 0);
  EXPECT_EQ(titled->width(), 400);
}

TEST(PageScaffold, AHeaderInsetsByTheGutterAndAFramedPageKeepsItsWidthClass) {
  ThemedPage window(kLooks[0]);
  overrideMedia(&window, {.size = QSizeF(1200, 800)});
  auto* body = new QWidget;
  KavroPageScaffold plain(body, {.title = QStringLiteral("Orders")}, &window);
  plain.resize(1200, 800);
  plain.show();
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(plain.header()->mapTo(&plain, QPoint()), QPoint(24, 12)) << "the tablet gutter";
  // The gutter of 24 counts on both sides, which leaves the header 1152 of the 1200 pixels.
  EXPECT_EQ(plain.header()->width(), 1200 - 48);

  auto* wide = new QWidget;
  // With frameBody off, contentWidth limits the header alone.
  KavroPageScaffold framed(wide, {.contentWidth = KavroContentWidth::reading, .frameBody = false,
                                  .title = QStringLiteral("Settings")},
                           &window);
  framed.resize(1200, 800);
  framed.show();
  window.show();
  QApplication::processEvents();
  EXPECT_LE(framed.header()->width(), maxContentWidth(KavroContentWidth::reading));
  EXPECT_EQ(wide->width(), 1200) << "an unframed body spans the full width";

  auto* held = new QWidget;
  // The same page with frameBody on: now the body too must stay within the reading width.
  KavroPageScaffold both(held, {.contentWidth = KavroContentWidth::reading, .frameBody = true,
                                .title = QStringLiteral("Settings")},
                         &window);
  both.resize(1200, 800);
  both.show();
  window.show();
  QApplication::processEvents();
  EXPECT_LE(held->width(), maxContentWidth(KavroContentWidth::reading));
  // Mapping the point at height() gives the first row below the header, not its last row, so the
  // gap of 16 to the body is exact.
  const int headerBottom = both.header()->mapTo(&both, QPoint(0, both.header()->height())).y();
  EXPECT_EQ(held->mapTo(&both, QPoint()).y(), headerBottom + 16);
}

TEST(KavroHeader, TheSubtitleLinesUpWithTheTitle) {
  for (const Look& look : {kLooks[0], kLooks[1]}) {
    ThemedPage window(look);
    KavroHeader header(QStringLiteral("Bills"), &window);
    header.setSubtitle(QStringLiteral("3 open"));
    header.resize(400, header.sizeHint().height());
    window.resize(400, 200);
    window.show();
    QApplication::processEvents();
    // Measures how far a widget starts from the header's leading edge, so one expectation serves
    // both directions. QRect::right() is left + width - 1, hence the extra 1: in a 400 wide
    // header, a right-to-left widget touching the right edge has right() 399 and starts at 0.
    auto startOf = [&](QWidget* w) {
      const QRect r(w->mapTo(&header, QPoint()), w->size());
      return look.rtl ? header.width() - 1 - r.right() : r.left();
    };
    EXPECT_EQ(startOf(header.subtitleText()), 0) << look.name;
    // Outside a navigator, giving the header a callback is enough to bring the back tile in. Title
    // and subtitle must then both move from 0 to 56, or they would no longer line up.
    header.setOnBack([] {});
    header.resize(400, header.sizeHint().height());
    QApplication::processEvents();
    EXPECT_EQ(startOf(header.subtitleText()), 56) << look.name;
    EXPECT_EQ(startOf(header.titleText()), 56) << look.name;
    EXPECT_EQ(header.titleText()->objectName(), QStringLiteral("kavro.header.title"));
  }
}

// A route that refuses polite pops.
class StubbornRoute : public PageRoute {
 public:
  using PageRoute::PageRoute;

 protected:
  // The result offered is ignored, so the route refuses whatever the pop carries.
  bool willPop(const std::any&) override { return false; }
};

TEST(PageScaffold, OffersTheBackTileOnlyWhenItsRouteCanPop) {
  ScopedFakeClock clock;
  ThemedPage window(kLooks[0]);
  window.resize(400, 700);
  auto* nav = new Navigator(&window);
  nav->setGeometry(window.rect());
  KavroPageScaffold* first = nullptr;
  KavroPageScaffold* second = nullptr;
  nav->pushRoute(std::make_unique<PageRoute>([&] {
    return first = new KavroPageScaffold(new QWidget, {.title = QStringLiteral("Home")});
  }));
  window.show();
  // Lets the route's transition run on the fake clock before the header is examined.
  clock.advance(Millis{300});
  ASSERT_NE(first, nullptr);
  // The first route has nothing beneath it to go back to.
  EXPECT_FALSE(first->header()->hasBackTile());

  // A static setter: the label belongs to all headers, not to one, and here it is set before the
  // second page is built.
  KavroHeader::setBackLabel(QStringLiteral("Back"));
  nav->pushRoute(std::make_unique<PageRoute>([&] {
    return second = new KavroPageScaffold(new QWidget, {.title = QStringLiteral("Detail")});
  }));
  clock.advance(Millis{300});
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->header()->hasBackTile());
  // A screen reader hears what the back tile does, and hears it again in a language chosen later.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(second->header()->backTile())->text(QAccessible::Name), QStringLiteral("Back"));
  KavroHeader::setBackLabel(QStringLiteral("رجوع"));
  // The new label alone is not what the test relies on: the locale change follows it, as when a
  // user switches language, and the tile already on screen must then report the new name.
  window.setLocale(QLocale(QLocale::Arabic));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(second->header()->backTile())->text(QAccessible::Name), QStringLiteral("رجوع"));
  // The label outlives this page because it is set statically, so it is cleared here to keep the
  // Arabic text from carrying over into later tests.
  KavroHeader::setBackLabel(QString());
  test::tap(second->header()->backTile(), clock);
  clock.advance(Millis{300});
  // The tap popped the detail page and left only home.
  EXPECT_EQ(nav->routes().size(), 1);

  KavroPageScaffold* stubborn = nullptr;
  nav->pushRoute(std::make_unique<StubbornRoute>([&] {
    return stubborn = new KavroPageScaffold(new QWidget, {.title = QStringLiteral("Form")});
  }));
  clock.advance(Millis{300});
  // The tile is still offered here: it depends on there being a route beneath, not on whether this
  // one will agree to go. The refusal shows only when the tile is tapped.
  ASSERT_TRUE(stubborn->header()->hasBackTile());
  test::tap(stubborn->header()->backTile(), clock);
  clock.advance(Millis{300});
  EXPECT_EQ(nav->routes().size(), 2) << "a route that refuses stays";
}

TEST(PageGallery, APageOnAPhoneAndATablet) {
  struct Device {
    const char* name;
    QSize size;
  };
  for (const Device& device : {Device{"phone", {390, 720}}, Device{"tablet", {1024, 700}}}) {
    for (const Look& look : kLooks) {
      // Each combination of device and look gets its own clock and window, so no animation or size
      // carries over from the one before.
      ScopedFakeClock clock;
      ThemedPage window(look);
      // The media size and the window's real size are set separately and must match, or the page
      // would be laid out for one device and shown at the size of another.
      overrideMedia(&window, {.size = QSizeF(device.size)});
      window.resize(device.size);
      const bool ar = look.rtl;
      auto* list = new QWidget;
      auto* rows = new QVBoxLayout(list);
      rows->setSpacing(12);
      auto* stats = new QHBoxLayout;
      auto* open = new KavroStatCard(ar ? QStringLiteral("مفتوح") : QStringLiteral("Open"));
      open->setValue(QStringLiteral("7"));
      open->setCompact(true);
      auto* due = new KavroStatCard(ar ? QStringLiteral("مستحق") : QStringLiteral("Due"));
      // Amounts are in hundredths of the currency: 482550 is 4,825.50.
      due->setAmount(482550, QStringLiteral("EGP"));
      due->setCompact(true);
      stats->addWidget(open);
      stats->addWidget(due);
      rows->addLayout(stats);
      // Kept beside the card because the first row is later the target of the pull.
      QList<QWidget*> cardRows;
      for (int i = 1; i <= 4; ++i) {
        // A plain %1 gives Western digits in both languages, which is why the check further down
        // looks for the figure 1 in the Arabic row as well.
        auto* row = new KavroRow(ar ? QStringLiteral("طاولة %1").arg(i) : QStringLiteral("Table %1").arg(i));
        row->setGlyph(KavroGlyph::table);
        row->setSubtitle(ar ? QStringLiteral("٤ ضيوف · منذ ٢٥ د") : QStringLiteral("4 guests · 25m"));
        // The rows show 125.50, 251.00, 376.50 and 502.00 for i from 1 to 4.
        row->setValueText(KavroFormat::money(12550 * i, u"EGP", ar ? u"ar" : u"en"));
        row->setAction([] {});
        cardRows.append(row);
      }
      auto* card = new KavroCard(cardRows, 0);
      card->setFlush(true);
      rows->addWidget(card);
      rows->addStretch();
      auto* area = new KavroPullable(list);
      // The refresh work is a coroutine that finishes at once, so a pull has nothing to wait for.
      // The nesting is list inside pullable area inside refresh, and the refresh is the page's
      // body.
      auto* refresh = new KavroRefresh([]() -> QCoro::Task<> { co_return; }, area);
      auto* chip = new StatusChip(ar ? QStringLiteral("متصل") : QStringLiteral("Online"), ChipTone::success);
      KavroPageScaffold page(refresh,
                             {.title = ar ? QStringLiteral("الفواتير") : QStringLiteral("Bills"),
                              .subtitle = ar ? QStringLiteral("الفرع الرئيسي") : QStringLiteral("Main branch"),
                              .actions = {new KavroHeaderAction(KavroGlyph::search, [] {}, QStringLiteral("Search")),
                                          new KavroHeaderAction(KavroGlyph::plus, [] {}, QStringLiteral("New"))},
                              .headerBottom = chip},
                             &window);
      page.resize(device.size);
      window.show();
      page.show();
      // This page sits in no navigator, so no route offers a back tile; the callback brings it
      // into the picture.
      page.header()->setOnBack([] {});
      QApplication::processEvents();
      clock.advance(Millis{300});
      // Caught mid-pull, so the indicator shows.
      QWidget* target = cardRows[0];
      const QPoint start(target->width() / 2, target->height() / 2);
      QTest::mousePress(target, Qt::LeftButton, {}, start);
      // Eleven moves of 10 pixels with the button held, as a finger would drag, starting on a row
      // that has an action of its own. The picture is taken before the release, while the pull is
      // still held.
      for (int y = 10; y <= 110; y += 10) QTest::mouseMove(target, start + QPoint(0, y));
      // Device and look are both in the file name, so the pictures do not overwrite each other.
      const test::Shown shown = test::Shown::render(
          &page, QStringLiteral("page_%1_%2").arg(QLatin1StringView(device.name), QLatin1StringView(look.name)));
      // Title, subtitle, status, the figures and the first rows read whole mid-pull.
      EXPECT_TRUE(shown.whole({ar ? QStringLiteral("الفواتير") : QStringLiteral("Bills"),
                               ar ? QStringLiteral("الفرع الرئيسي") : QStringLiteral("Main branch"),
                               ar ? QStringLiteral("متصل") : QStringLiteral("Online"),
                               ar ? QStringLiteral("مفتوح") : QStringLiteral("Open"),
                               ar ? QStringLiteral("مستحق") : QStringLiteral("Due"),
                               ar ? QStringLiteral("طاولة 1") : QStringLiteral("Table 1")}))
          << device.name << " " << look.name;
      // Released where the last move ended, 110 pixels down, so the release itself adds no
      // movement.
      QTest::mouseRelease(target, Qt::LeftButton, {}, start + QPoint(0, 110));
      clock.advance(Millis{500});
    }
  }
}

}  // namespace
}  // namespace kavro
