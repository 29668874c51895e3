// The application root: the splash, its cross-fade into the ready shell or the boot-failed page, the
// retry, and how each looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <coroutine>
#include <utility>
#include <vector>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QImage>
#include <QPixmapCache>
#include <QScreen>
#include <QTest>

#include "app/boot.h"
#include "app/boot_rig.h"
#include "app/bootstrap.h"
#include "app/kavro_app.h"
#include "app/kavro_shell.h"
#include "app/shell_support.h"
#include "toolkit/screenshot.h"
#include "app_core/orientation.h"
#include "design_system/theme.h"
#include "harness/screens.h"
#include "toolkit/cross_fade_switcher.h"

namespace kavro {
namespace {

class KavroAppTest : public ::testing::Test, public test::BootRig {
 protected:
  ~KavroAppTest() override {
    app.reset();
    container.reset();
    test::resetApplicationTheme();
  }

  // With `exposed`, the window is on screen (and the splash painted) before the boot goes on.
  void start(bool exposed = true) {
    container = makeContainer();
    app = std::make_unique<KavroApp>(*container, test::quietServices([this] { ++armed; }));
    app->resize(1000, 640);
    app->show();
    if (exposed) QCoreApplication::processEvents();  // the window's expose, which paints it
    ASSERT_EQ(app->windowHandle()->isExposed(), exposed);
  }

  // Rounds of core replies and frames until the window reaches `phase` (at most a second), noting
  // every phase it shows on the way.
  bool runUntil(KavroApp::Phase phase) {
    for (int i = 0; i < 60 && app->phase() != phase; ++i) {
      deliver(Clock::kFrameInterval);
      if (phases.empty() || phases.back() != app->phase()) phases.push_back(app->phase());
    }
    return app->phase() == phase;
  }

  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<KavroApp> app;
  std::vector<KavroApp::Phase> phases;
  int armed = 0;
};

struct ThemeRow {
  const char* name;
  QString stored;
  bool dark;
};

class KavroAppFade : public KavroAppTest, public ::testing::WithParamInterface<ThemeRow> {};

TEST_P(KavroAppFade, TheSplashFadesIntoTheShellIn300Milliseconds) {
  const ThemeRow& row = GetParam();
  vault().setThemeMode(row.stored);
  start();
  EXPECT_EQ(app->phase(), KavroApp::Phase::splash);
  EXPECT_EQ(app->switcher().currentKey(), QStringLiteral("splash"));
  if (!row.dark) test::renderScreen(app.get(), QStringLiteral("app_splash"));

  // The splash's ring (41 left of the centre) against what the shell alone paints there.
  const QPoint ring = app->rect().center() - QPoint(41, 0);
  const QColor splashRing = app->grab().toImage().pixelColor(ring);
  const auto shellAlone = [&] {
    QCoreApplication::sendPostedEvents();  // its layouts, as the event loop would
    return app->readyScope()->shell()->grab().toImage().pixelColor(ring);
  };

  ASSERT_TRUE(runUntil(KavroApp::Phase::ready));
  EXPECT_EQ(std::count(phases.begin(), phases.end(), KavroApp::Phase::failed), 0);  // never the failed page
  EXPECT_EQ(app->switcher().currentKey(), QStringLiteral("ready"));
  ASSERT_TRUE(app->switcher().isFading());
  deliver(Millis{144});
  EXPECT_TRUE(app->switcher().isFading());
  // Both sides show: neither the splash's ring nor the shell alone.
  const QColor shellRing = shellAlone();
  ASSERT_NE(shellRing, splashRing) << "the sample must tell the two pages apart";
  const QColor mid = app->grab().toImage().pixelColor(ring);
  EXPECT_NE(mid, splashRing);
  EXPECT_NE(mid, shellRing);
  test::renderScreen(app.get(), QStringLiteral("app_splash_to_shell_%1").arg(row.name));
  deliver(Millis{160});
  EXPECT_FALSE(app->switcher().isFading());
  EXPECT_EQ(app->grab().toImage().pixelColor(ring), shellAlone()) << "only the shell is left";

  ASSERT_NE(app->readyScope(), nullptr);
  auto* shell = dynamic_cast<KavroShell*>(app->readyScope()->shell());
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(KavroThemeManager::forWidget(shell).isDark(), row.dark);
  EXPECT_EQ(shell->layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(armed, 1);  // after the ready scope's first frame
  deliver(Millis{250});  // the theme's own switch ends
  test::renderScreen(app.get(), QStringLiteral("app_shell_%1").arg(row.name));
}

INSTANTIATE_TEST_SUITE_P(Themes, KavroAppFade,
                         ::testing::Values(ThemeRow{"light", QString(), false},
                                           ThemeRow{"dark", QStringLiteral("dark"), true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Paints of the boot pages (the splash, the failed page): on screen or for a snapshot.
struct BootPagePaints : QObject {
  int count = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("bootFrame")) ++count;
    return false;
  }
};

struct EntranceRow {
  const char* name;
  bool splashSeen;
};

class KavroAppEntrance : public KavroAppTest, public ::testing::WithParamInterface<EntranceRow> {};

// A boot that ends before the window is first exposed: nothing of the splash was painted, so the shell
// comes in at once, with no fade and no snapshot of the splash. Once the splash has been on screen, the
// shell fades in over it.
TEST_P(KavroAppEntrance, TheShellFadesInOnlyOverASplashThatWasSeen) {
  const EntranceRow& row = GetParam();
  BootPagePaints paints;
  QCoreApplication::instance()->installEventFilter(&paints);
  ASSERT_NO_FATAL_FAILURE(start(row.splashSeen));
  EXPECT_EQ(paints.count > 0, row.splashSeen);
  const int splashPaints = paints.count;
  const bool ready = runUntil(KavroApp::Phase::ready);
  QCoreApplication::instance()->removeEventFilter(&paints);
  ASSERT_TRUE(ready);
  EXPECT_EQ(app->switcher().isFading(), row.splashSeen);
  EXPECT_EQ(app->readyScope()->graphicsEffect() != nullptr, row.splashSeen);
  EXPECT_EQ(paints.count > splashPaints, row.splashSeen) << "only a seen splash is snapshot";
  deliver(Millis{320});
  EXPECT_FALSE(app->switcher().isFading());
  EXPECT_EQ(app->readyScope()->graphicsEffect(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Splash, KavroAppEntrance,
                         ::testing::Values(EntranceRow{"unseen", false}, EntranceRow{"seen", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The splash's bar keeps frames coming every 16 ms; the switch must not wait for the next of them, so
// that the cross-fade's first frame already shows the shell.
TEST_F(KavroAppTest, TheSplashGivesWayInTheTurnTheBootEndsNotAFrameLater) {
  start();
  bool ended = false;
  const Subscription watching = container->listen(
      bootProvider, [&ended](const AsyncValue<BootData>& boot) { ended = ended || !boot.isLoading(); });
  for (int i = 0; i < 1000 && !ended; ++i) {
    simcore::Runtime::instance().drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    if (!ended) clock.advance(Millis{1});
  }
  ASSERT_TRUE(ended);
  const quint64 frames = clock.frameCount();
  clock.flush();
  EXPECT_EQ(app->phase(), KavroApp::Phase::ready);
  EXPECT_EQ(clock.frameCount(), frames);
}

// The splash is painted once more for the cross-fade's snapshot after the phase turned ready: the window
// has no ready scope to give yet.
TEST_F(KavroAppTest, NoReadyScopeWhileTheSplashIsSnapshotForTheFade) {
  struct SplashPaints : QObject {
    KavroApp* app = nullptr;
    std::vector<const ReadyScope*> seen;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("bootFrame") &&
          app->phase() == KavroApp::Phase::ready)
        seen.push_back(app->readyScope());
      return false;
    }
  } paints;
  start();
  paints.app = app.get();
  QCoreApplication::instance()->installEventFilter(&paints);
  const bool ready = runUntil(KavroApp::Phase::ready);
  QCoreApplication::instance()->removeEventFilter(&paints);
  ASSERT_TRUE(ready);
  ASSERT_FALSE(paints.seen.empty()) << "the snapshot paints the splash";
  EXPECT_EQ(std::count(paints.seen.begin(), paints.seen.end(), nullptr), std::ssize(paints.seen));
  EXPECT_NE(app->readyScope(), nullptr);
}

TEST_F(KavroAppTest, AFailedBootShowsItsPageAndTheRetryBootsAgainWithoutTheSplash) {
  vaultFailures = 1;
  start();
  ASSERT_TRUE(runUntil(KavroApp::Phase::failed));
  EXPECT_EQ(app->failureMessage(), QStringLiteral("The device preferences could not be opened."));
  EXPECT_EQ(app->retryLabel(), QStringLiteral("Retry"));
  deliver(Millis{320});
  EXPECT_FALSE(app->switcher().isFading());
  test::renderScreen(app.get(), QStringLiteral("app_boot_failed"));

  auto* retry = app->findChild<QWidget*>(QStringLiteral("bootRetry"));
  ASSERT_NE(retry, nullptr);
  QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
  phases.clear();
  ASSERT_TRUE(runUntil(KavroApp::Phase::ready));
  // The failed page stays while the boot runs again, then fades into the shell.
  EXPECT_EQ(phases, (std::vector<KavroApp::Phase>{KavroApp::Phase::failed, KavroApp::Phase::ready}));
  EXPECT_TRUE(app->switcher().isFading());
  EXPECT_EQ(trace.count(QStringLiteral("vault")), 2);
}

TEST_F(KavroAppTest, ASecondFailureUpdatesTheFailedPageInPlace) {
  vaultFailures = 2;
  start();
  ASSERT_TRUE(runUntil(KavroApp::Phase::failed));
  const QWidget* page = app->switcher().current();
  app->retry();
  for (int i = 0; i < 10; ++i) deliver(Clock::kFrameInterval);
  EXPECT_EQ(app->phase(), KavroApp::Phase::failed);
  EXPECT_EQ(app->switcher().current(), page);
  EXPECT_EQ(trace.count(QStringLiteral("vault")), 2);
}

TEST(SplashOrbit, PaintsTheInkOfItsFlagAndTheAccentUnmirrored) {
  for (const bool dark : {false, true}) {
    QImage image(120, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SplashOrbit::paintMark(painter, QPointF(60, 60), 120, dark);
    painter.end();
    EXPECT_EQ(image.pixelColor(60, 60), QColor::fromRgba(dark ? 0xFFEFF3F4 : 0xFF14181E));
    // The accent's centre is up and to the right of the mark's, in any direction of writing.
    const qreal unit = 120 / 82.432;
    EXPECT_EQ(image.pixelColor(int(60 + 19.8 * unit), int(60 - 19.9 * unit)), QColor::fromRgba(SplashOrbit::kAccent));
    EXPECT_NE(image.pixelColor(int(60 - 19.8 * unit), int(60 - 19.9 * unit)), QColor::fromRgba(SplashOrbit::kAccent));
  }
}

TEST(Bootstrap, CapsTheImageCacheAndClassifiesTheDeviceFromTheFirstView) {
  OrientationController orientation;
  QWidget phone;
  phone.resize(390, 844);
  prepareToolkit(&phone, orientation);
  EXPECT_EQ(QPixmapCache::cacheLimit(), 32 * 1024);
  EXPECT_EQ(orientation.lastSize(), QSizeF(390, 844));
  EXPECT_FALSE(orientation.isTablet());

  // With no window the primary screen stands in.
  prepareToolkit(nullptr, orientation);
  EXPECT_EQ(orientation.lastSize(), firstViewSize(nullptr));
}

struct BuildRow {
  const char* name;
  bool coreAnswered;  // before the window is built
  KavroApp::Phase phase;
};

// The core's answer to its start, posted to the UI thread as the core's thread posts it.
struct PostedAnswer {
  struct Awaiter {
    PostedAnswer* answer;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { answer->waiting = handle; }
    void await_resume() const noexcept {}
  };

  QObject receiver;
  std::coroutine_handle<> waiting;

  void post() {
    QMetaObject::invokeMethod(
        &receiver, [this] { std::exchange(waiting, {}).resume(); }, Qt::QueuedConnection);
  }
};

QCoro::Task<KavroCore> answeredStart(PostedAnswer* answer, KavroCore core) {
  co_await PostedAnswer::Awaiter{answer};
  co_return core;
}

class BootstrapWindow : public KavroAppTest, public ::testing::WithParamInterface<BuildRow> {};

// The boot starts before the application object and the window: a core that has answered by the time
// the window is built leads straight to its screen, and no splash is built to be thrown away unseen.
TEST_P(BootstrapWindow, TakesTheBootsAnswersBeforeChoosingItsFirstPage) {
  const BuildRow& row = GetParam();
  const std::unique_ptr<ProviderContainer> first = makeContainer();
  (void)first->read(bootProvider);
  for (int i = 0; i < 100 && first->read(bootProvider).isLoading(); ++i) deliver();
  ASSERT_TRUE(first->read(bootProvider).hasValue());
  PostedAnswer answer;
  env.startCore = [&answer, core = first->read(bootProvider).valueOrNone()->core](const KavroConfig&) {
    return answeredStart(&answer, core);
  };
  struct SplashesShown : QObject {
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Polish && watched->objectName() == QLatin1String("bootFrame")) ++count;
      return false;
    }
  } splashes;
  QCoreApplication::instance()->installEventFilter(&splashes);
  Bootstrapped ui;
  ui.container = makeContainer();
  (void)ui.container->read(bootProvider);
  if (row.coreAnswered) answer.post();
  buildWindow(ui, test::quietServices(), orientation);
  QCoreApplication::instance()->removeEventFilter(&splashes);
  EXPECT_EQ(ui.window->phase(), row.phase);
  EXPECT_EQ(splashes.count > 0, !row.coreAnswered);
  EXPECT_TRUE(ui.window->isVisible());
  if (!row.coreAnswered) answer.post();
  deliver();
  EXPECT_EQ(ui.window->phase(), KavroApp::Phase::ready);
}

INSTANTIATE_TEST_SUITE_P(Boot, BootstrapWindow,
                         ::testing::Values(BuildRow{"answered", true, KavroApp::Phase::ready},
                                           BuildRow{"stillStarting", false, KavroApp::Phase::splash}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CommandLineRow {
  const char* name;
  std::vector<const char*> arguments;
  bool plain;
};

class PlainStart : public ::testing::TestWithParam<CommandLineRow> {};

// Only a plain start boots before the application object: help and the version print and exit with
// it, and options only Qt reads (it takes them out of the command line) are not known here yet.
TEST_P(PlainStart, IsAStartThatNeedsNothingOfTheApplicationObject) {
  const CommandLineRow& row = GetParam();
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption(QCommandLineOption(QStringLiteral("screenshot"), QString(), QStringLiteral("file")));
  parser.addOption(QCommandLineOption(QStringLiteral("startup-probe")));
  std::vector<QByteArray> storage;
  std::vector<char*> argv;
  for (const char* argument : row.arguments) storage.emplace_back(argument);
  for (QByteArray& argument : storage) argv.push_back(argument.data());
  EXPECT_EQ(plainStart(parser, int(argv.size()), argv.data()), row.plain);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, PlainStart,
    ::testing::Values(CommandLineRow{"none", {"kavro-cashier"}, true},
                      CommandLineRow{"probe", {"kavro-cashier", "--startup-probe"}, true},
                      CommandLineRow{"screenshot", {"kavro-cashier", "--screenshot", "--help"}, true},
                      CommandLineRow{"help", {"kavro-cashier", "--help"}, false},
                      CommandLineRow{"shortHelp", {"kavro-cashier", "-h"}, false},
                      CommandLineRow{"helpAll", {"kavro-cashier", "--help-all"}, false},
                      CommandLineRow{"version", {"kavro-cashier", "--version"}, false},
                      CommandLineRow{"qtsOwn", {"kavro-cashier", "-platform", "offscreen"}, false},
                      CommandLineRow{"unknown", {"kavro-cashier", "--bogus"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FirstWindow, FitsTheScreensAvailableAreaAndFillsOneTooSmallForIt) {
  struct Case {
    QRect available;
    QRect placed;
  };
  const Case cases[] = {
      {QRect(0, 0, 1920, 1080), QRect(320, 140, 1280, 800)},  // room to spare: centred
      {QRect(0, 0, 390, 844), QRect(0, 0, 390, 844)},         // a phone: all of it
      {QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 768)},       // too short
      {QRect(0, 28, 1280, 772), QRect(0, 28, 1280, 772)},     // a panel above takes some height
      {QRect(), QRect(0, 0, 1280, 800)},                      // no screen known
  };
  for (const Case& c : cases) EXPECT_EQ(firstWindowGeometry(c.available), c.placed) << c.available.width();
}

TEST_F(KavroAppTest, TheWindowIsNeverLargerThanItsScreen) {
  container = makeContainer();
  app = std::make_unique<KavroApp>(*container, test::quietServices());
  const QRect screen = app->screen()->availableGeometry();
  EXPECT_LE(app->width(), screen.width());
  EXPECT_LE(app->height(), screen.height());
  EXPECT_TRUE(screen.contains(app->geometry())) << "placed inside the screen's available area";
}

TEST(Screenshot, ReportsAnUnwritablePath) {
  QWidget widget;
  QString error;
  EXPECT_FALSE(renderWidgetToPng(&widget, QStringLiteral("/proc/kavro/nope.png"), &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace kavro
