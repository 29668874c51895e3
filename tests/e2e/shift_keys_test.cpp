// A teller who works by keyboard alone: a sale made and charged with Tab, arrows, Return, Space,
// Escape and typed figures, each control found by what a screen reader says of it.
#include <gtest/gtest.h>

#include "design_system/amount_field.h"
#include "e2e/shift_rig.h"
#include "toolkit/keyboard_focus.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

class ByKeys : public test::ShiftDay {
 protected:
  // A key pressed on what holds the focus (the window when nothing does), then a few frames.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int rounds = 20) {
    QWidget* at = QApplication::focusWidget();
    QTest::keyClick(at != nullptr ? at : app.get(), key, modifiers);
    settle(rounds);
  }
  QWidget* focused() const { return QApplication::focusWidget(); }
  QString focusSays() const { return focused() != nullptr ? seen(nameOf(focused())) : QString(); }
  // Tab until the focus says something that starts with `start`; false after `most` presses.
  [[nodiscard]] bool tabTo(const QString& start, int most = 120) {
    for (int i = 0; i < most; ++i) {
      if (focusSays().startsWith(start)) return true;
      press(Qt::Key_Tab, Qt::NoModifier, 2);
    }
    return focusSays().startsWith(start);
  }
  void typeKeys(const QString& text) {
    for (const QChar c : text) QTest::keyClick(focused(), c.toLatin1());
    settle(4);
  }
  // Inside the open sheet: Tab never leaves it, whatever it holds.
  void expectTabStaysIn(QWidget* sheet) {
    for (int i = 0; i < 40; ++i) {
      press(Qt::Key_Tab, Qt::NoModifier, 1);
      ASSERT_NE(focused(), nullptr);
      ASSERT_TRUE(sheet->isAncestorOf(focused())) << "Tab left the sheet for " << focusSays().toStdString();
    }
  }
};

TEST_F(ByKeys, ASaleIsMadeAndChargedWithTheKeyboardAlone) {
  ASSERT_NO_FATAL_FAILURE(counterSelling());
  ASSERT_NE(shown("screen.sell"), nullptr);

  // Tab reaches the menu; the tile says its price.
  ASSERT_TRUE(tabTo(QStringLiteral("Espresso, "))) << "Tab never reached Espresso; last: " << focusSays().toStdString();
  QWidget* tile = focused();
  EXPECT_TRUE(focusSays().contains(QStringLiteral("9.00"))) << focusSays().toStdString();
  // Arrows move along the grid and back.
  press(Qt::Key_Right);
  EXPECT_NE(focused(), tile) << "the arrow moved nowhere";
  press(Qt::Key_Left);
  ASSERT_EQ(focused(), tile);

  // Return opens the item sheet, which keeps the focus; a size is picked by Tab and Space.
  press(Qt::Key_Return, Qt::NoModifier, 60);
  QWidget* sheet = KeyboardFocus::scopeOf(app.get());
  ASSERT_NE(sheet, app.get()) << "no sheet opened";
  ASSERT_NO_FATAL_FAILURE(expectTabStaysIn(sheet));
  ASSERT_TRUE(tabTo(QStringLiteral("Double"))) << "no size reached; last: " << focusSays().toStdString();
  press(Qt::Key_Space);
  // Escape closes it, and the focus is back on the tile that opened it.
  press(Qt::Key_Escape, Qt::NoModifier, 60);
  EXPECT_EQ(KeyboardFocus::scopeOf(app.get()), app.get()) << "the sheet is still open";
  EXPECT_EQ(focused(), tile) << "the focus went to " << focusSays().toStdString();

  // Again, and this time added: a single, then the sheet's own button, by Return.
  press(Qt::Key_Return, Qt::NoModifier, 60);
  ASSERT_TRUE(tabTo(QStringLiteral("Single")));
  press(Qt::Key_Space);
  ASSERT_TRUE(tabTo(QStringLiteral("Add"))) << "no add button; last: " << focusSays().toStdString();
  press(Qt::Key_Return, Qt::NoModifier, 60);
  EXPECT_EQ(KeyboardFocus::scopeOf(app.get()), app.get()) << "the sheet stayed";

  // The cart's line and its charge button say what they show.
  EXPECT_TRUE(spokenIn(shown("screen.sell")).contains(QStringLiteral("1× Espresso"))) << spokenIn(shown("screen.sell")).toStdString();
  ASSERT_TRUE(tabTo(QStringLiteral("Charge, "))) << "the charge button was not reached";
  EXPECT_TRUE(focusSays().contains(QStringLiteral("9.00"))) << focusSays().toStdString();
  press(Qt::Key_Return, Qt::NoModifier, 60);
  QWidget* charge = shown("charge-sheet");
  ASSERT_NE(charge, nullptr) << "no charge sheet";

  // Cash is chosen, 20 typed in the field named for it, and Return charges.
  ASSERT_TRUE(tabTo(QStringLiteral("Cash"))) << "no cash method; last: " << focusSays().toStdString();
  press(Qt::Key_Space);
  ASSERT_TRUE(tabTo(QStringLiteral("Cash received"))) << "the cash field was not reached";
  ASSERT_NE(qobject_cast<QLineEdit*>(focused()), nullptr);
  typeKeys(QStringLiteral("20"));
  press(Qt::Key_Return, Qt::NoModifier, 80);
  QWidget* done = shown("done-card");
  ASSERT_NE(done, nullptr) << "not charged: " << textsIn("charge-sheet").toStdString();
  // The result is in the tree as it is on screen: the change of 11.00.
  EXPECT_TRUE(spokenIn(done).contains(QStringLiteral("11.00"))) << spokenIn(done).toStdString();
  // And on to the next customer.
  ASSERT_TRUE(tabTo(QStringLiteral("New sale")));
  press(Qt::Key_Return, Qt::NoModifier, 60);
  EXPECT_EQ(shown("done-card"), nullptr);
}

}  // namespace
}  // namespace kavro
