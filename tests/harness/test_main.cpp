// One main for the whole suite: a QApplication on the offscreen platform with the bundled fonts.
#include <gtest/gtest.h>

#include <QApplication>

#include "design_system/kavro_fonts.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  if (!kavro::KavroFonts::load()) return 2;
  QApplication::setFont(kavro::KavroFonts::sansFont(14));
  return RUN_ALL_TESTS();
}
