// One main for the whole suite: a QApplication on the offscreen platform with the bundled fonts.
#include <gtest/gtest.h>

#include <QApplication>

#include "design_system/kavro_fonts.h"
#include "toolkit/failure.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  if (!kavro::KavroFonts::load()) return 2;
  QApplication::setFont(kavro::KavroFonts::sansFont(14));
  // A failure that only reached the last-resort reporter fails the test that caused it; tests that
  // expect one install their own reporter.
  kavro::setUnhandledReporter([](std::exception_ptr error, const char* where) {
    ADD_FAILURE() << "unhandled failure in " << where << ": "
                  << kavro::describeException(error).toStdString();
  });
  return RUN_ALL_TESTS();
}
