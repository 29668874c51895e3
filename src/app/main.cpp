#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

#include <sys/stat.h>

#include "app/boot.h"
#include "app/bootstrap.h"
#include "app/observability.h"
#include "app/kavro_app.h"
#include "toolkit/screenshot.h"
#include "design_system/brand_panel.h"
#include "design_system/kavro_fonts.h"
#include "design_system/scroll_style.h"
#include "platform/crash_client.h"
#include "platform/freed_memory.h"
#include "platform/session_bus.h"
#include "state/async_provider.h"
#include "toolkit/clock.h"
#include "toolkit/reporting_application.h"

#ifndef KAVRO_CRASH_REPORTING
#error "KAVRO_CRASH_REPORTING is a build setting"
#endif

int main(int argc, char** argv) {
  // A shift is one long process: what a day's lists take for a moment goes back when they are let go.
  kavro::mapLargeBlocksApart();
  // Whatever the process inherits, what it writes is the device owner's alone (the stores it keeps
  // also set their modes themselves).
  ::umask(077);
  const bool sessionBus = kavro::settleUnreachableSessionBus();
  // Names first: the preferences and the data folder are found by them, also before the application
  // object exists.
  QApplication::setApplicationName(QStringLiteral("Kavro Cashier"));
  QApplication::setOrganizationName(QStringLiteral("Kavro"));
  QApplication::setApplicationVersion(QStringLiteral(KAVRO_VERSION));
  // The stand-in core serves a demo branch: a device set up here starts mid-service, with a history.
  // It reads that wish from its own environment; a launcher that says otherwise is heard.
  if (!qEnvironmentVariableIsSet("KAVRO_DEMO_HISTORY")) qputenv("KAVRO_DEMO_HISTORY", "1");

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Kavro Cashier point of sale"));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"),
      QStringLiteral("Render the window to a PNG file once the boot has ended and its page has faded in, "
                     "then quit."),
      QStringLiteral("file"));
  parser.addOption(screenshot);
  const QCommandLineOption startupProbe(
      QStringLiteral("startup-probe"),
      QStringLiteral("Print a line once the window has painted its first frame of the screen the boot "
                     "leads to, then quit (bench/startup.sh times it)."));
  parser.addOption(startupProbe);

  // The core starts before the application object, the fonts and the window (together 20 to 30 ms),
  // so that on a set-up device its answer is in before the window is first built. Not for a command
  // line that only asks for help or the version, nor one with options only Qt knows (they are read
  // with the application object); nor when crash reporting is built in: its client listens first,
  // and it needs the application object.
  kavro::Bootstrapped ui;
  const bool bootFirst = !KAVRO_CRASH_REPORTING && kavro::plainStart(parser, argc, argv);
  if (bootFirst) ui = kavro::startBoot();

  kavro::ReportingApplication app(argc, argv);
  if (sessionBus) kavro::connectSessionBusAhead();
  parser.process(app);
  kavro::preloadBrandArtwork(app.devicePixelRatio());

  qInfo("kavro-cashier %s", KAVRO_VERSION);

  // Crash reporting is a build switch. When on, the client listens before the boot and the UI; the
  // application starts the same way whether or not the client could start.
  std::unique_ptr<kavro::CrashClient> crashReporting;
  if constexpr (KAVRO_CRASH_REPORTING) crashReporting = kavro::initObservability();

  if (!bootFirst) ui = kavro::startBoot();
  if (!kavro::KavroFonts::load()) std::fprintf(stderr, "kavro-cashier: bundled fonts missing\n");
  QApplication::setFont(kavro::KavroFonts::sansFont(14));
  kavro::installKavroScrollStyle();
  kavro::buildWindow(ui);

  kavro::Timer screenshotTimer;
  kavro::Timer screenshotDeadline;
  kavro::Subscription bootEnded;
  if (parser.isSet(screenshot)) {
    const QString path = parser.value(screenshot);
    auto take = [&ui, &screenshotTimer, path] {
      // After the cross-fade and a few frames, so the window shows the boot's outcome.
      screenshotTimer = kavro::clock().after(kavro::KavroApp::kFade + kavro::Millis{200}, [&ui, path] {
        QString error;
        if (!kavro::renderWidgetToPng(ui.window.get(), path, &error)) {
          std::fprintf(stderr, "kavro-cashier: %s\n", qPrintable(error));
          QApplication::exit(1);
          return;
        }
        QApplication::quit();
      });
    };
    bootEnded = ui.container->listen(
        kavro::bootProvider,
        [take](const kavro::AsyncValue<kavro::BootData>& boot) {
          if (!boot.isLoading()) take();
        },
        true);
    // A boot that never ends still gets its picture taken.
    screenshotDeadline = kavro::clock().after(std::chrono::seconds{20}, take);
  }
  std::unique_ptr<QObject> probe;
  if (parser.isSet(startupProbe)) probe = kavro::firstFrameProbe();
  const int code = QApplication::exec();
  bootEnded.close();
  probe.reset();
  // The window and the core go while the application object still lives, whichever came first.
  ui = {};
  return code;
}
