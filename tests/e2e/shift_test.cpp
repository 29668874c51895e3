// A cashier's day in the running application, step by step; each step starts from a fresh data
// folder brought to where it begins by the same taps the earlier steps make.
#include <gtest/gtest.h>

#include "app/kavro_shell.h"
#include "design_system/amount_field.h"
#include "design_system/banners.h"
#include "e2e/shift_rig.h"
#include "test_support/printer_bytes.h"

namespace kavro {
namespace {

class Shift : public test::ShiftRig {
 protected:
  // A new device: the demo code activates it, and the PIN form of its branch shows.
  void activateWithDemoCode() {
    activated = false;
    start();
    ASSERT_NE(shown("setup.form"), nullptr) << "a fresh data folder opens at device setup";
    screen("1_setup");
    ASSERT_TRUE(typeInto("setup.code", QStringLiteral("DEMO-1234")));
    ASSERT_TRUE(tapOn("setup.main", 60));
    ASSERT_EQ(shown("setup.form"), nullptr);
    ASSERT_NE(shown("pin.key.1"), nullptr) << "the PIN form after activation";
  }

  void signIn(const QString& pin) {
    for (const QChar digit : pin) ASSERT_TRUE(tapOn(QStringLiteral("pin.key.") + digit, 2)) << digit.toLatin1();
    ASSERT_TRUE(tapOn("login.sign_in", 60));
    ASSERT_EQ(shown("login.sign_in"), nullptr) << "still on sign-in";
  }

  // On the open-till form: the float typed, a reason when the form asks for one, then open.
  void openTill(const QString& amount, const QString& reason = {}) {
    auto* form = shown("till.opening_form");
    ASSERT_NE(form, nullptr) << "no open-till form";
    auto* field = inside<KavroAmountField>(form);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(typeInto(field->field()->input(), amount));
    if (!reason.isEmpty()) {
      ASSERT_TRUE(typeInto("till.opening_reason", reason));
    }
    screen("1_open_till");
    ASSERT_TRUE(tapOn("till.open_button", 60));
    ASSERT_EQ(shown("till.opening_form"), nullptr) << "the form stays: " << textsIn("till.opening_form").toStdString();
  }

  // The rest of step one, as the counter's day starts on it.
  void dayStarted() {
    activateWithDemoCode();
    signIn(QStringLiteral("9999"));
    openTill(QStringLiteral("150"), QStringLiteral("Bank run this morning"));
  }

  // Through the person sheet to the settings, then the printer sheet: the address typed as a person
  // types it (each change is saved), then the sheet closed.
  void setReceiptPrinter(const QString& address) {
    ASSERT_TRUE(tapOn("kavro.who")) << "no person button";
    ASSERT_TRUE(tapOn("person.settings", 60));
    ASSERT_TRUE(tapOn("settings.row.printer", 60));
    auto* field = shown<KavroField>("printer.address");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(typeInto(field->input(), address));
    settle(30);
    screen("2_printer_sheet");
    ASSERT_TRUE(tapLabelled(shown("printer-sheet"), QStringLiteral("Close"), 60));
    ASSERT_EQ(shown("printer-sheet"), nullptr);
  }

  void signOut() {
    ASSERT_TRUE(tapOn("kavro.who")) << "no person button";
    ASSERT_TRUE(tapOn("person.sign_out", 30));
    screen("2_sign_out");
    ASSERT_TRUE(tapOn("modal-primary", 60));
    ASSERT_NE(shown("login.sign_in"), nullptr) << "back at sign-in";
  }
};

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
