// The two-line choice chip: a tap pulses twice (press and tap) and acts once; it is at least 56 high
// and names label and caption for assistive technology; its looks in both themes and directions.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>

#include "design_system/looks.h"
#include "design_system/theme.h"
#include "design_system/touch.h"
#include "feature_items/item_sheet_chip.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "order_hub/look_window.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using test::LookWindow;

// The chip gets an advancing fake clock and a haptic device that records into a local list, so one
// mouse click can be counted both as pulses and as calls of its action.
TEST(ItemSheetChip, TapPulsesAndActsOnce) {
  ScopedFakeClock clock;
  QList<HapticPulse> pulses;
  // setDevice hands back the device it replaces. That one must go back before the test ends, since
  // the lambda holds a reference to the local `pulses`.
  const KavroHaptics::Device previous = KavroHaptics::setDevice([&](HapticPulse p) { pulses << p; });
  int taps = 0;
  ItemSheetChip chip(QStringLiteral("Large"), QStringLiteral("SAR 19.00"), false, [&] { ++taps; });
  chip.resize(chip.sizeHint());
  chip.show();
  QTest::mouseClick(&chip, Qt::LeftButton);
  // Time passes while the recording device is still in place, so a late second pulse or action
  // would be counted too.
  clock.advance(Millis{400});
  KavroHaptics::setDevice(previous);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(pulses.size(), 2);
  EXPECT_GE(chip.sizeHint().height(), 56);
  EXPECT_EQ(chip.accessibleLabel(), QStringLiteral("Large, SAR 19.00"));
}

// Draws three chips side by side in each look: unselected, selected, and one with an empty
// caption.
TEST(ItemSheetChipScreens, SelectedAndNot) {
  ScopedFakeClock clock;
  for (const test::Look& look : test::kLooks) {
    LookWindow looked(look);
    QWidget& window = looked.window;
    // Built on the window, the layout is installed there at once and makes each added chip a child
    // of the window, which then deletes it.
    auto* row = new QHBoxLayout(&window);
    row->setSpacing(8);
    row->addWidget(new ItemSheetChip(look.rtl ? QStringLiteral("صغير") : QStringLiteral("Small"),
                                     QStringLiteral("SAR 14.00"), false, [] {}));
    row->addWidget(new ItemSheetChip(look.rtl ? QStringLiteral("كبير") : QStringLiteral("Large"),
                                     QStringLiteral("SAR 19.00"), true, [] {}));
    row->addWidget(new ItemSheetChip(QStringLiteral("Regular"), QString(), false, [] {}));
    row->addStretch(1);
    window.resize(420, 80);
    window.show();
    clock.advance(Millis{300});
    const test::Shown shown = test::Shown::render(&window, QStringLiteral("item_sheet_chip_%1").arg(QLatin1String(look.name)));
    // The amounts are looked for without their currency code, so "SAR 14.00" is matched by
    // "14.00".
    EXPECT_TRUE(shown.whole({look.rtl ? QStringLiteral("صغير") : QStringLiteral("Small"), QStringLiteral("14.00"),
                             look.rtl ? QStringLiteral("كبير") : QStringLiteral("Large"), QStringLiteral("19.00"),
                             QStringLiteral("Regular")}))
        << look.name;
  }
}

}  // namespace
}  // namespace kavro
