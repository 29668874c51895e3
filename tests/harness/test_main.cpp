// The main of every test binary: a QApplication on the offscreen platform, with the bundled fonts where
// the binary has the design system, and its scroll bars.
#include <gtest/gtest.h>

#include "toolkit/failure.h"
#include "toolkit/reporting_application.h"

#if __has_include("simcore/secrets.h")
#include "simcore/secrets.h"
#define KAVRO_TEST_SIMCORE 1
#endif

#if __has_include("design_system/kavro_fonts.h")
#include "design_system/kavro_fonts.h"
#include "design_system/scroll_style.h"
#define KAVRO_TEST_FONTS 1
#endif

namespace {

QtMessageHandler qtDefaultHandler = nullptr;

// The offscreen platform warns each time a window's size limits change; it says nothing about the test.
void dropOffscreenNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message == QLatin1String("This plugin does not support propagateSizeHints()")) return;
  qtDefaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qtDefaultHandler = qInstallMessageHandler(dropOffscreenNoise);
  ::testing::InitGoogleTest(&argc, argv);
  kavro::ReportingApplication app(argc, argv);
#ifdef KAVRO_TEST_FONTS
  if (!kavro::KavroFonts::load()) return 2;
  QApplication::setFont(kavro::KavroFonts::sansFont(14));
  kavro::installKavroScrollStyle();
#endif
#ifdef KAVRO_TEST_SIMCORE
  // Secrets' verifiers at the lowest cost: tests sign in often, and what they prove does not depend on
  // it (the tests of the verifiers set their own).
  simcore::Secrets::setCost({.passes = 1, .memoryKiB = 8});
  // The demo staff's keys and verifiers made at that cost too, from the PINs the tests type (the demo
  // data's own are made at its cost; the tests of the seed use those).
  simcore::Secrets::seedDemoFrom({.pins = {{QStringLiteral("stf-teller-01"), QStringLiteral("1111")},
                                           {QStringLiteral("stf-waiter-01"), QStringLiteral("2222")},
                                           {QStringLiteral("stf-manager-01"), QStringLiteral("9999")},
                                           {QStringLiteral("stf-kitchen-01"), QStringLiteral("5555")}},
                                  .passwords = {{QStringLiteral("stf-manager-01"), QStringLiteral("demo-manager-pass")}}});
#endif
  // A failure that only reached the last-resort reporter fails the test that caused it; tests that
  // expect one install their own reporter.
  kavro::setUnhandledReporter([](std::exception_ptr error, const char* where) {
    ADD_FAILURE() << "unhandled failure in " << where << ": "
                  << kavro::describeException(error).toStdString();
  });
  return RUN_ALL_TESTS();
}
