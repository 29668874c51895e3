#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

#include "app/root_window.h"
#include "app/screenshot.h"
#include "design_system/kavro_fonts.h"
#include "simcore/simcore_info.h"
#include "toolkit/clock.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kavro Cashier"));
  QApplication::setOrganizationName(QStringLiteral("Kavro"));
  QApplication::setApplicationVersion(QStringLiteral(KAVRO_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Kavro Cashier point of sale"));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"),
      QStringLiteral("Render the window to a PNG file after the first frame, then quit."),
      QStringLiteral("file"));
  parser.addOption(screenshot);
  parser.process(app);

  if (!kavro::KavroFonts::load()) std::fprintf(stderr, "kavro-cashier: bundled fonts missing\n");
  QApplication::setFont(kavro::KavroFonts::sansFont(14));
  qInfo("kavro-cashier %s on %s", KAVRO_VERSION, simcore_build_version());

  kavro::RootWindow window;
  window.show();

  kavro::Timer screenshotTimer;
  if (parser.isSet(screenshot)) {
    const QString path = parser.value(screenshot);
    // After the first frame, so the window has its final size and palette.
    screenshotTimer = kavro::clock().after(kavro::Millis{0}, [&window, path] {
      QString error;
      if (!kavro::renderWidgetToPng(&window, path, &error)) {
        std::fprintf(stderr, "kavro-cashier: %s\n", qPrintable(error));
        QApplication::exit(1);
        return;
      }
      QApplication::quit();
    });
  }
  return QApplication::exec();
}
