// The shell chrome and its status pieces: where the rail, the person and the subtitle go on phones and
// tablets in both directions, what the pill and the badge show, the badge's halo, the rail's ring, and
// the tab stacks with the push that finds the right one.
#include "harness/paint_log.h"
#include <gtest/gtest.h>

#include <QAccessible>
#include <QBackingStore>
#include <QCoreApplication>
#include <QPainter>
#include <QTest>

#include <chrono>
#include <map>
#include <string>

#include "design_system/chrome.h"
#include "design_system/chrome_status.h"
#include "design_system/design_support.h"
#include "design_system/motion_support.h"
#include "design_system/playful.h"
#include "design_system/sheet.h"
#include "design_system/status_marks.h"
#include "design_system/tab_stack.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "toolkit/direction.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"
#include "toolkit/stepped_loop.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

const QSizeF kPhone(390, 760);
const QSizeF kTablet(1180, 800);

QList<KavroTab> someTabs(int badge = 0, int ring = 0) {
  return {{QStringLiteral("Sell"), KavroGlyph::bag, 0, 0},
          {QStringLiteral("Queue"), KavroGlyph::inbox, badge, ring},
          {QStringLiteral("Till"), KavroGlyph::wallet, 0, 0}};
}

KavroPerson sara(bool online = true) {
  return {QStringLiteral("Sara Nadim"), QStringLiteral("S"), online};
}

// A scaffold in a window of `size`, in one look.
struct ChromeStage {
  ScopedFakeClock clock;
  test::ThemedPage page;
  KavroShellScaffold* scaffold;
  std::vector<int> selected;

  ChromeStage(QSizeF size, const test::Look& look = test::kLooks[0]) : page(look) {
    overrideMedia(&page, {.size = size});
    page.resize(size.toSize());
    scaffold = new KavroShellScaffold(new QWidget, &page);
    scaffold->setGeometry(page.rect());
    scaffold->setTabs(someTabs(3), 0, [this](int i) { selected.push_back(i); });
    scaffold->setTopBar({QStringLiteral("Olaya Street"), QStringLiteral("K-104"),
                         KavroPillData{OutboxState::queued, QStringLiteral("Queued"), 2, nullptr}});
    scaffold->setPerson(sara(), [] {});
    page.show();
    clock.flush();
  }
  QRect inPage(const QWidget* w) const { return QRect(w->mapTo(&page, QPoint()), w->size()); }
};

struct PlacementCase {
  const char* name;
  bool tablet;
  bool rtl;
};

class ChromePlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(ChromePlacement, RailAtTheStartEdgeOnTabletsPersonInTheTopBarOnPhones) {
  const PlacementCase& c = GetParam();
  ChromeStage stage(c.tablet ? kTablet : kPhone, test::kLooks[c.rtl ? 1 : 0]);
  KavroShellScaffold* s = stage.scaffold;
  EXPECT_EQ(s->isTablet(), c.tablet);
  EXPECT_EQ(s->rail()->isVisible(), c.tablet);
  EXPECT_EQ(s->tabBar()->isVisible(), !c.tablet);
  const int width = stage.page.width();
  if (c.tablet) {
    const QRect rail = stage.inPage(s->rail());
    EXPECT_EQ(rail.width(), 88);
    EXPECT_EQ(c.rtl ? rail.right() : rail.left(), c.rtl ? width - 1 : 0);
    // The person stands at the rail's foot, not in the top bar.
    ASSERT_TRUE(s->rail()->who()->isVisible());
    EXPECT_GT(s->rail()->who()->y(), s->rail()->tabs().back()->geometry().bottom());
    EXPECT_EQ(s->topBar()->who(), nullptr);
    EXPECT_TRUE(s->topBar()->showsSubtitle());
  } else {
    EXPECT_FALSE(s->rail()->who()->isVisible());
    ASSERT_NE(s->topBar()->who(), nullptr);
    const QRect who = stage.inPage(s->topBar()->who());
    // At the start of the top bar, 16 in.
    EXPECT_EQ(c.rtl ? width - who.right() - 1 : who.left(), 16);
    EXPECT_LE(who.width(), 140);
    EXPECT_FALSE(s->topBar()->showsSubtitle());
    EXPECT_EQ(stage.inPage(s->tabBar()).bottom(), stage.page.height() - 1);
    // The first tab sits at the start edge.
    const QRect first = stage.inPage(s->tabBar()->tabs().front());
    EXPECT_EQ(c.rtl ? width - first.right() - 1 : first.left(), 8);
  }
  // The pill at the end of the top bar.
  const QRect pill = stage.inPage(s->topBar()->pill());
  const QRect bar = stage.inPage(s->topBar());
  const int pad = c.tablet ? 24 : 16;
  EXPECT_EQ(c.rtl ? pill.left() - bar.left() : bar.right() - pill.right(), pad);
  test::renderScreen(&stage.page, QStringLiteral("chrome_scaffold_") + QString::fromLatin1(c.name));
}

INSTANTIATE_TEST_SUITE_P(Chrome, ChromePlacement,
                         testing::Values(PlacementCase{"phone_ltr", false, false},
                                         PlacementCase{"phone_rtl", false, true},
                                         PlacementCase{"tablet_ltr", true, false},
                                         PlacementCase{"tablet_rtl", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChromeTopBar, TheTitleTakesAQuarterAndTheSubtitleThreeQuartersOfWhatIsLeft) {
  ChromeStage stage(kTablet);
  KavroTopBar* bar = stage.scaffold->topBar();
  const QString longText(200, QLatin1Char('x'));
  bar->setData({longText, longText, std::nullopt});
  const qreal shared = bar->subtitleRect().right() - bar->titleRect().left();
  // Both cut: their widths stand 1 : 3.
  EXPECT_NEAR(bar->subtitleRect().width() / bar->titleRect().width(), 3.0, 0.01);
  EXPECT_GT(shared, 0);
  // A short title leaves its room unused; without a subtitle it may take all of it.
  bar->setData({QStringLiteral("Olaya"), longText, std::nullopt});
  const qreal subtitleWithShortTitle = bar->subtitleRect().width();
  bar->setData({longText, longText, std::nullopt});
  EXPECT_DOUBLE_EQ(bar->subtitleRect().width(), subtitleWithShortTitle);
  bar->setData({longText, std::nullopt, std::nullopt});
  EXPECT_GT(bar->titleRect().width(), subtitleWithShortTitle);
  EXPECT_TRUE(bar->subtitleRect().isNull());
}

TEST(ChromeTabs, SelectionBadgesAndTapsFollowTheirInputs) {
  ChromeStage stage(kTablet);
  test::HapticRecorder haptics;
  KavroShellScaffold* s = stage.scaffold;
  const auto& rail = s->rail()->tabs();
  ASSERT_EQ(rail.size(), 3u);
  EXPECT_TRUE(rail[0]->isSelected());
  // A badge of 0 draws nothing; the queue's badge pulses while its tab is not selected.
  EXPECT_EQ(rail[0]->badge(), nullptr);
  ASSERT_NE(rail[1]->badge(), nullptr);
  EXPECT_TRUE(rail[1]->badge()->isVisible());
  EXPECT_TRUE(rail[1]->badge()->face()->isPulsing());

  // Tapping the selected tab still reports it, with the selection pulse at touch-down.
  test::tap(rail[0], stage.clock);
  EXPECT_EQ(stage.selected, std::vector<int>{0});
  EXPECT_EQ(haptics.events, std::vector<std::string>{"selection"});

  s->setTabs(someTabs(3), 1, [](int) {});
  EXPECT_FALSE(rail[1]->badge()->face()->isPulsing()) << "no pulse on the selected tab";
  // An index that matches no tab leaves every tab unselected.
  s->setTabs(someTabs(0), -1, [](int) {});
  for (KavroRailTab* tab : rail) EXPECT_FALSE(tab->isSelected());
  for (auto* tab : s->tabBar()->tabs()) EXPECT_FALSE(tab->isSelected());
  EXPECT_FALSE(rail[1]->badge()->isVisible());
  EXPECT_FALSE(rail[1]->badge()->face()->haloRunning());
  // The badge's pill sits 8 from the top and 10 from the tab's end edge.
  s->setTabs(someTabs(12), 0, [](int) {});
  const KavroBadge* badge = rail[1]->badge();
  EXPECT_EQ(badge->y() + kBadgeHaloSpill, 8);
  EXPECT_EQ(rail[1]->width() - (badge->x() + badge->width() - kBadgeHaloSpill), 10);
}

TEST(ChromeTabs, ARisingRingShakesTheRailGlyphOnceAndTheBarHasNoBell) {
  ChromeStage stage(kTablet);
  KavroRailTab* queue = stage.scaffold->rail()->tabs()[1];
  EXPECT_FALSE(queue->bell()->isRinging());
  stage.scaffold->setTabs(someTabs(0, 1), 0, [](int) {});
  stage.clock.advance(100ms);
  EXPECT_TRUE(queue->bell()->isRinging());
  stage.clock.advance(1000ms);
  EXPECT_FALSE(queue->bell()->isRinging());
  // The same value again rings nothing.
  stage.scaffold->setTabs(someTabs(0, 1), 0, [](int) {});
  stage.clock.advance(100ms);
  EXPECT_FALSE(queue->bell()->isRinging());
  // The phone's bar tabs hold no bell at all.
  for (QWidget* w : stage.scaffold->tabBar()->findChildren<QWidget*>())
    EXPECT_EQ(dynamic_cast<BellShake*>(w), nullptr);
}

TEST(ChromeBadge, TheHaloPulsesOnlyWhileShownAndStandsFaintUnderReducedMotion) {
  test::MotionStage stage;
  auto* badge = stage.add(new KavroBadge(3, true));
  stage.show();
  KavroBadgeFace* face = badge->face();
  EXPECT_TRUE(face->haloRunning());
  stage.clock.advance(375ms);
  EXPECT_GT(face->haloOpacity(), 0.5);
  // Full at the top of the pulse, shown on the shell's beat that follows it.
  stage.clock.advance(375ms + SteppedLoop::kScreenBeat);
  EXPECT_DOUBLE_EQ(face->haloOpacity(), 1.0);
  // Faint, full and faint again every 1.5 s, in steps on the shell's beat, 10 a second: no 60-a-second
  // ticker.
  const quint64 frames = stage.clock.frameCount();
  stage.clock.advance(1500ms);
  EXPECT_EQ(stage.clock.frameCount() - frames, 15u);
  EXPECT_DOUBLE_EQ(face->haloOpacity(), 1.0);
  badge->hide();
  stage.clock.flush();
  EXPECT_FALSE(face->haloRunning());
  EXPECT_DOUBLE_EQ(face->haloOpacity(), 0.25);
  badge->show();
  stage.clock.flush();
  EXPECT_TRUE(face->haloRunning());
  // Nothing of a minimised window is seen: the halo stands still and no frame is asked for.
  stage.page.window()->setWindowState(Qt::WindowMinimized);
  stage.clock.flush();
  EXPECT_FALSE(face->haloRunning());
  EXPECT_FALSE(stage.clock.frameScheduled());
  stage.page.window()->setWindowState(Qt::WindowNoState);
  stage.clock.flush();
  EXPECT_TRUE(face->haloRunning());

  test::MotionStage reduced(true);
  auto* still = reduced.add(new KavroBadge(3, true));
  reduced.show();
  EXPECT_FALSE(still->face()->haloRunning());
  EXPECT_DOUBLE_EQ(still->face()->haloOpacity(), 0.25);
  // A halo that was held still starts once motion is no longer reduced.
  overrideMedia(&reduced.page, {.reducedMotion = false});
  reduced.clock.flush();
  EXPECT_TRUE(still->face()->haloRunning());
}

using test::PaintLog;

// The shell as time passes for nobody touching it: frames, then the paints they asked for.
void frames(ChromeStage& stage, Millis span) {
  for (int i = 0; i < int(span / Clock::kFrameInterval); ++i) {
    stage.clock.advance(Clock::kFrameInterval);
    QCoreApplication::processEvents();
  }
}

QImage onScreen(QWidget& window) {
  QPaintDevice* device = window.backingStore()->paintDevice();
  if (device->devType() != QInternal::Image) return {};
  return static_cast<QImage*>(device)->convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A waiting tab's halo on the rail: each step repaints the badge alone, never its tab, the rail or the
// window down to it, also once it has popped and after its tab's bell has rung; what is on screen
// stays what a whole repaint draws.
TEST(ChromeBadge, EachStepOfTheHaloRepaintsTheBadgeAlone) {
  ChromeStage stage(kTablet);
  // Everything sent: the top bar's sync glyph rests, so the halo is the one loop left.
  stage.scaffold->setTopBar({QStringLiteral("Olaya Street"), QStringLiteral("K-104"),
                             KavroPillData{OutboxState::synced, QStringLiteral("Synced"), 0, nullptr}});
  KavroBadgeFace* face = stage.scaffold->rail()->tabs()[1]->badge()->face();
  ASSERT_TRUE(face->haloRunning());
  const auto stepsAlone = [&](const char* after) {
    SCOPED_TRACE(after);
    frames(stage, 1500ms);  // the rail's mark goes round once; a pop or a ring ends
    PaintLog log;
    frames(stage, 1000ms);
    EXPECT_NEAR(log.paints[face], 10, 1) << "a step on each of the shell's beats, 10 a second";
    EXPECT_EQ(log.others(face), "");
    EXPECT_EQ(onScreen(stage.page), stage.page.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
  };
  frames(stage, 12s);  // the rail's mark has gone round and finished its last breath
  ASSERT_FALSE(onScreen(stage.page).isNull()) << "the platform's backing store is not an image";
  stepsAlone("at rest");
  stage.scaffold->setTabs(someTabs(4), 0, [](int) {});
  stepsAlone("after the count rose and the badge popped");
  stage.scaffold->setTabs(someTabs(4, 1), 0, [](int) {});
  stepsAlone("after the tab's bell rang");
}

TEST(ChromeBadge, PopsWhenTheCountRisesNotWhenItFalls) {
  test::MotionStage stage;
  auto* badge = stage.add(new KavroBadge(2, false));
  stage.show();
  badge->setCount(1);
  stage.clock.advance(100ms);
  EXPECT_FALSE(badge->nudge()->isPlaying());
  badge->setCount(4);
  stage.clock.advance(100ms);
  EXPECT_TRUE(badge->nudge()->isPlaying());
  // One digit keeps the pill at its 20; three widen it.
  EXPECT_EQ(badge->face()->pillRect().width(), 20);
  badge->setCount(128);
  EXPECT_GT(badge->face()->pillRect().width(), 20);
}

struct PillCase {
  const char* name;
  OutboxState state;
  int count;
  bool syncGlyph;
  bool whiteText;
};

class OutboxPillLook : public testing::TestWithParam<PillCase> {};

TEST_P(OutboxPillLook, LeadsWithItsStatesPieceAndSpeaksTheCountWithTheLabel) {
  const PillCase& c = GetParam();
  test::MotionStage stage;
  auto* pill = stage.add(new KavroOutboxPill(c.state, QStringLiteral("Label"), c.count, [] {}));
  stage.show();
  EXPECT_EQ(pill->syncGlyph()->isVisible(), c.syncGlyph);
  EXPECT_EQ(pill->textColor() == QColor(Qt::white), c.whiteText);
  EXPECT_EQ(pill->height(), 32);
  QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(pill);
  ASSERT_NE(a11y, nullptr);
  EXPECT_EQ(a11y->role(), QAccessible::Button);
  EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Label, ") + QString::number(c.count));
  const int withCount = pill->sizeHint().width();
  pill->setStatus(c.state, QStringLiteral("Label"), 0);
  // No number at all for 0: the pill gets narrower by the figures and their gap.
  if (c.count > 0) {
    EXPECT_LT(pill->sizeHint().width(), withCount);
  }
}

INSTANTIATE_TEST_SUITE_P(Chrome, OutboxPillLook,
                         testing::Values(PillCase{"synced", OutboxState::synced, 0, true, false},
                                         PillCase{"queued", OutboxState::queued, 3, true, true},
                                         PillCase{"offline", OutboxState::offline, 3, false, true},
                                         PillCase{"stuck", OutboxState::stuck, 12, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChromeAvatar, TheDashedRingIsDashesOf5Every9CutAtTheEnd) {
  const auto dashes = avatarRingDashes(20);
  ASSERT_EQ(dashes.size(), 3);
  using Dash = std::pair<qreal, qreal>;
  EXPECT_EQ(dashes[0], Dash(0, 5));
  EXPECT_EQ(dashes[1], Dash(9, 14));
  EXPECT_EQ(dashes[2], Dash(18, 20));
}

// ---- tab stacks --------------------------------------------------------------------------------------

struct StacksStage {
  ScopedFakeClock clock;
  test::ThemedPage page{test::kLooks[0]};
  Navigator* root = new Navigator(&page);
  QWidget* home = new QWidget;
  KavroTabStack* first = nullptr;
  KavroTabStack* second = nullptr;
  int firstChanges = 0;
  int secondChanges = 0;

  StacksStage() {
    page.resize(600, 800);
    root->setGeometry(page.rect());
    root->pushRoute(std::make_unique<PageRoute>([this] { return home; }, Route::Settings{"home"}));
    first = new KavroTabStack(
        new QWidget, true, [this] { ++firstChanges; }, home);
    second = new KavroTabStack(
        new QWidget, false, [this] { ++secondChanges; }, home);
    first->resize(600, 800);
    second->resize(600, 800);
    second->hide();
    page.show();
    clock.advance(300ms);
  }
};

TEST(KavroTabStack, EveryChangeOfItsStackIsReportedOnce) {
  StacksStage stage;
  Navigator* nav = stage.first->navigator();
  EXPECT_EQ(stage.firstChanges, 0) << "the root page is no change";
  EXPECT_EQ(nav->routes().size(), 1);
  nav->pushRoute(KavroPages::pageRoute([] { return new QWidget; }, QStringLiteral("a")));
  EXPECT_EQ(stage.firstChanges, 1);
  Route* b = nav->pushRoute(KavroPages::pageRoute([] { return new QWidget; }, QStringLiteral("b")));
  nav->replaceRoute(b, KavroPages::pageRoute([] { return new QWidget; }, QStringLiteral("c")));
  EXPECT_EQ(stage.firstChanges, 3);
  nav->removeRoute(nav->routes()[1]);
  EXPECT_EQ(stage.firstChanges, 4);
  nav->pop();
  EXPECT_EQ(stage.firstChanges, 5);
  EXPECT_EQ(stage.secondChanges, 0);
}

TEST(KavroTabStack, APushFromASheetLandsOnTheActiveStackUnderTheSheet) {
  StacksStage stage;
  QWidget* sheetContent = nullptr;
  auto sheet = showKavroSheet<bool>(stage.home, [&] { return sheetContent = new QWidget; });
  stage.clock.advance(400ms);
  ASSERT_NE(sheetContent, nullptr);
  EXPECT_EQ(KavroPages::navigatorOf(sheetContent), stage.first->navigator());

  // The second tab becomes the active one; a page of the first tab still pushes on its own stack.
  QWidget* firstPage = stage.first->navigator()->top()->page();
  stage.first->setActive(false);
  stage.second->setActive(true);
  EXPECT_EQ(KavroPages::navigatorOf(sheetContent), stage.second->navigator());
  EXPECT_EQ(KavroPages::navigatorOf(firstPage), stage.first->navigator());

  auto pushed = KavroPages::push<bool>(sheetContent, [] { return new QWidget; });
  EXPECT_EQ(stage.second->navigator()->routes().size(), 2);
  EXPECT_TRUE(stage.root->top()->page()->isAncestorOf(sheetContent)) << "the sheet stays on top";

  // With no stack active and none above the caller: the caller's nearest navigator.
  stage.second->setActive(false);
  EXPECT_EQ(KavroTabStack::activeNavigator(), nullptr);
  EXPECT_EQ(KavroPages::navigatorOf(sheetContent), stage.root);
  // A stack that goes takes the active key with it.
  stage.first->setActive(true);
  delete stage.first;
  EXPECT_EQ(KavroTabStack::activeNavigator(), nullptr);
  stage.root->pop();
  stage.clock.advance(400ms);
}

// ---- gallery -----------------------------------------------------------------------------------------

TEST(ChromeGallery, PiecesInEveryLook) {
  for (const test::Look& look : test::kLooks) {
    ScopedFakeClock clock;
    test::ThemedPage page(look);
    page.resize(560, 300);
    overrideMedia(&page, {.size = kTablet, .reducedMotion = true});
    auto* bar = new KavroTopBar(&page);
    bar->setGeometry(0, 0, 560, 56);
    bar->setData({QStringLiteral("Olaya Street"), QStringLiteral("K-104"),
                  KavroPillData{OutboxState::synced, QStringLiteral("Online"), 0, nullptr}});
    const std::pair<OutboxState, const char*> states[] = {
        {OutboxState::queued, "Queued"}, {OutboxState::offline, "Offline"}, {OutboxState::stuck, "Stuck"}};
    int x = 16;
    for (const auto& [state, label] : states) {
      auto* pill = new KavroOutboxPill(state, QString::fromLatin1(label), 4, nullptr, &page);
      pill->move(x, 80);
      x += pill->width() + 12;
    }
    auto* online = new KavroAvatar(sara(true), 40, &page);
    online->move(16, 130);
    auto* offline = new KavroAvatar(sara(false), 40, &page);
    offline->move(70, 130);
    auto* empty = new KavroAvatar({QString(), QStringLiteral("·"), false}, 28, &page);
    empty->move(124, 136);
    auto* badge = new KavroBadge(7, true, &page);
    badge->placePill(QPointF(180, 140));
    auto* wide = new KavroBadge(128, false, &page);
    wide->placePill(QPointF(220, 140));
    auto* tab = new KavroRailTab({QStringLiteral("Queue"), KavroGlyph::inbox, 3, 0}, false, nullptr, &page);
    tab->move(300, 120);
    auto* selected =
        new KavroRailTab({QStringLiteral("Till"), KavroGlyph::wallet, 0, 0}, true, nullptr, &page);
    selected->move(380, 120);
    page.show();
    clock.advance(500ms);
    const test::Shown shown = test::Shown::render(&page, QStringLiteral("chrome_pieces_") + QString::fromLatin1(look.name));
    EXPECT_TRUE(shown.whole({QStringLiteral("Olaya Street"), QStringLiteral("K-104")}, QStringLiteral("kavro.topBar")))
        << look.name;
    EXPECT_TRUE(shown.whole({QStringLiteral("Online"), QStringLiteral("Queued"), QStringLiteral("Offline"),
                             QStringLiteral("Stuck"), QStringLiteral("4")},
                            QStringLiteral("kavro.outboxPill")))
        << look.name;
    EXPECT_TRUE(shown.whole({QStringLiteral("7"), QStringLiteral("128")}, QStringLiteral("kavro.badge"))) << look.name;
    EXPECT_TRUE(shown.whole({QStringLiteral("Queue"), QStringLiteral("Till")}, QStringLiteral("kavro.railTab")))
        << look.name;
  }
}

}  // namespace
}  // namespace kavro

namespace kavro {
namespace {

// The person on the rail: a usual full name shows whole, a long one is cut with an ellipsis.
TEST(ChromeRail, ThePersonsNameUsesTheRailsWidth) {
  for (const auto& [name, cut] : {std::pair{"Layla Mansour", false}, std::pair{"Abdulrahman Al-Qahtani", true}}) {
    chrome::Who who(true);
    who.setPerson(KavroPerson{QString::fromUtf8(name), QStringLiteral("L"), false}, nullptr);
    EXPECT_EQ(who.name().measure(who.width()).cut, cut) << name;
  }
}

// The chrome's looping marks (the pill's breathing glyph, the rail's brand mark, a waiting tab's pulsing
// badge) repaint their own pixels on each frame: the pill, the rail and the page under them are not
// painted again.
TEST(ChromeAtRest, LoopingMarksRepaintOnlyThemselves) {
  test::MotionStage stage;
  overrideMedia(&stage.page, {.reducedMotion = false});
  auto* rail = stage.add(new KavroRail());
  rail->setTabs({{QStringLiteral("Sell"), KavroGlyph::bag, 0, 0}, {QStringLiteral("Queue"), KavroGlyph::inbox, 1, 0}},
                0, nullptr);
  auto* pill = stage.add(new KavroOutboxPill(OutboxState::synced, QStringLiteral("Online"), 0, nullptr));
  stage.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(pill->findChild<SyncGlyph*>()->breatheLoop().isAnimating());
  ASSERT_TRUE(rail->mark()->isMoving());
  KavroBadge* badge = rail->tabs()[1]->badge();
  ASSERT_NE(badge, nullptr);
  ASSERT_TRUE(badge->face()->haloRunning());

  test::PaintCounter page, railPaints, pillPaints, glyph, mark;
  stage.page.installEventFilter(&page);
  rail->installEventFilter(&railPaints);
  pill->installEventFilter(&pillPaints);
  pill->findChild<SyncGlyph*>()->installEventFilter(&glyph);
  rail->mark()->installEventFilter(&mark);
  test::playFrames(stage.clock, 30);
  EXPECT_GT(glyph.paints, 0);
  EXPECT_GT(mark.paints, 0);
  EXPECT_EQ(pillPaints.paints, 0);
  EXPECT_EQ(railPaints.paints, 0);
  EXPECT_EQ(page.paints, 0);
}

}  // namespace
}  // namespace kavro
