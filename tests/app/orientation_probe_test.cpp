/*
 * Checks that a probe installed on a page classifies its size for the controller and takes focus
 * from a text field when another part of the page is pressed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "app/orientation_probe.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

TEST(OrientationProbe, ClassifiesOnResizeAndClearsFocusOnAPressInside) {
  ScopedFakeClock clock;
  OrientationController controller;
  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  auto* field = new QLineEdit(&page);
  auto* other = new QWidget(&page);
  other->setMinimumHeight(100);
  layout->addWidget(field);
  layout->addWidget(other);
  installOrientationProbe(&page, controller);
  page.resize(390, 844);
  page.show();
  EXPECT_FALSE(controller.isTablet());

  // A widget has focus only in the active window, so the window is activated first.
  QApplication::setActiveWindow(&page);
  field->setFocus();
  ASSERT_TRUE(field->hasFocus());
  QTest::mouseClick(other, Qt::LeftButton);
  EXPECT_FALSE(field->hasFocus());
}

}  // namespace
}  // namespace kavro
