// A cashier's day in the running application, step by step; each step starts from a fresh data
// folder brought to where it begins by the same taps the earlier steps make.
#include <gtest/gtest.h>

#include "e2e/shift_rig.h"

namespace kavro {
namespace {

using Shift = test::ShiftDay;

TEST_F(Shift, TheManagerActivatesTheDeviceAndOpensTheTillWithAFloat) {
  activateWithDemoCode();
  screen("1_pin");
  signIn(QStringLiteral("9999"));
  // The last close left 500.00: a different float needs its reason.
  openTill(QStringLiteral("150"), QStringLiteral("Bank run this morning"));
  ASSERT_NE(shown("screen.sell"), nullptr) << "an open till leads to selling";
  ASSERT_TRUE(tapLabelled(shown("kavro.rail"), QStringLiteral("Till"), 60));
  screen("1_drawer");
  ASSERT_NE(shown("till.drawer_home"), nullptr) << "the drawer home on the till tab";
  EXPECT_EQ(textsIn("till.cash_card"), QStringLiteral("SAR 150.00"));
}

}  // namespace
}  // namespace kavro
