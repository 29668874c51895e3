// The sticky toast of a new online order as a shift meets it between the screens: it keeps off what
// an open sheet asks a person to read, type or tap; it ends with the session that raised it and comes
// back, in the language of the moment, while the order waits; and a live language switch reaches it
// and the till tab.
#include <gtest/gtest.h>

#include "design_system/amount_field.h"
#include "design_system/list_row.h"
#include "design_system/toast.h"
#include "e2e/shift_rig.h"
#include "simcore/demo_data.h"
#include "simcore/sim_clock.h"
#include "toolkit/navigator.h"

namespace kavro::test {
namespace {

class ShiftToasts : public ShiftDay {
 public:
  ShiftToasts() { realtimeFeed = true; }
  // For the cases' steps.
  using ShiftDay::shown;
  using ShiftDay::tapLabelled;
  using ShiftDay::tapOn;
  using ShiftDay::typeInto;

 protected:

  // simcore's demo channel sends its first order two minutes after the realtime feed opened.
  void anOnlineOrderArrives() {
    simcore::SimClock::advance(std::chrono::minutes(2));
    settle(60);
  }
  // The toast as a person sees it: none when it is not on screen.
  ToastHost* toast() const {
    auto* host = shown<ToastHost>("appToastHost");
    return host != nullptr && host->visibility() > 0 ? host : nullptr;
  }
  QRect box(const QWidget* w) const { return QRect(w->mapTo(app.get(), QPoint(0, 0)), w->size()); }
  // The visible text under `scope` that reads `text`.
  static QWidget* textReading(QWidget* scope, const QString& text) {
    if (scope == nullptr) return nullptr;
    for (QWidget* w : scope->findChildren<QWidget*>())
      if (auto* t = dynamic_cast<KavroClippedText*>(w); t != nullptr && t->isVisible() && seen(t->label().text()) == text)
        return t;
    return nullptr;
  }
  static QString arabic(const char* key) {
    return simcore::DemoData::get().texts.value(QStringLiteral("ar")).value(QString::fromLatin1(key));
  }
  // Through the person sheet's language buttons, as a person switches while at work.
  void switchLanguage(const char* code) {
    ASSERT_TRUE(tapOn("kavro.who", 60));
    ASSERT_TRUE(tapOn(QStringLiteral("language-") + QLatin1StringView(code), 60));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : app.get(), Qt::Key_Escape);
    settle(60);
  }
};

// An open sheet and what on it a person must still see while the toast is up.
struct SheetCase {
  const char* name;
  QSize window;  // a phone's from the start
  std::function<void(ShiftToasts&)> open;
  QStringList named;  // widgets by their keys
  QStringList texts;  // texts as they read
};

class ShiftToastsOverSheets : public ShiftToasts, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(ShiftToastsOverSheets, TheNewOrderToastLeavesTheSheetsTitleFieldsAndActionsInSight) {
  const SheetCase c = GetParam();
  if (c.window.width() < 600) {
    startSize = c.window;
    ASSERT_NO_FATAL_FAILURE(activateWithDemoCode());
    ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("1111")));
    ASSERT_NO_FATAL_FAILURE(openTill(QStringLiteral("150"), QStringLiteral("Bank run this morning")));
  } else {
    ASSERT_NO_FATAL_FAILURE(counterSelling());
    app->resize(c.window);
    settle(30);
  }
  anOnlineOrderArrives();
  ASSERT_NE(toast(), nullptr) << "the new order's toast";
  ASSERT_NO_FATAL_FAILURE(c.open(*this));
  settle(60);
  screen((std::string("toast_over_") + c.name).c_str());
  QList<QRect> inSight;
  for (const QString& name : c.named) {
    QWidget* w = shown(name);
    ASSERT_NE(w, nullptr) << name.toStdString();
    inSight << box(w);
  }
  for (const QString& text : c.texts) {
    QWidget* w = textReading(app.get(), text);
    ASSERT_NE(w, nullptr) << text.toStdString();
    inSight << box(w);
  }
  // Seen somewhere clear of them, or held until the sheet goes: never on them.
  if (ToastHost* t = toast()) {
    for (const QRect& r : inSight)
      EXPECT_FALSE(box(t).intersects(r)) << "the toast at " << box(t).y() << ".." << box(t).bottom() << " covers "
                                         << r.y() << ".." << r.bottom();
  }
  // The sheets gone, the toast is there for the person to act on.
  for (int i = 0; i < 4 && Navigator::handleBack(app.get()); ++i) settle(30);
  settle(60);
  ASSERT_NE(toast(), nullptr) << "the toast after the sheet";
  EXPECT_TRUE(seen(toast()->toast()->message).contains(QStringLiteral("Huda Al-Harbi")));
}

// The charge sheet on a counter cart with one line.
void openCharge(ShiftToasts& t) {
  ASSERT_TRUE(t.tapOn("sell-tile.it-croissant"));
  ASSERT_TRUE(t.tapOn("cart-charge", 60));
  ASSERT_NE(t.shown("charge-sheet"), nullptr);
}
void openDiscount(ShiftToasts& t) {
  ASSERT_NO_FATAL_FAILURE(openCharge(t));
  ASSERT_TRUE(t.tapLabelled(t.shown("charge-sheet"), QStringLiteral("Discount"), 60));
  ASSERT_NE(t.shown("cart-discount-sheet"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, ShiftToastsOverSheets,
    ::testing::Values(
        SheetCase{"centredChargeSheet", QSize(1280, 800), openCharge, {"charge.header", "charge.button"}, {}},
        SheetCase{"discountSheet", QSize(1280, 800), openDiscount,
                  {"discount.kind.preset", "discount.kind.manual_amount", "discount.preset.disc-5"}, {"Discount"}},
        SheetCase{"managerApproval", QSize(1280, 800),
                  [](ShiftToasts& t) {
                    ASSERT_NO_FATAL_FAILURE(openDiscount(t));
                    ASSERT_TRUE(t.tapOn("discount.kind.manual_amount"));
                    auto* amount = t.shown<KavroAmountField>("discount.amount");
                    ASSERT_NE(amount, nullptr);
                    ASSERT_TRUE(t.typeInto(amount->field()->input(), QStringLiteral("5")));
                    ASSERT_TRUE(t.tapOn("discount.apply", 60));
                    ASSERT_NE(t.shown("approval-sheet"), nullptr);
                  },
                  {"approval.pin", "approval.approve"}, {"Manager approval"}},
        SheetCase{"personSheetOnAPhone", QSize(390, 844),
                  [](ShiftToasts& t) { ASSERT_TRUE(t.tapOn("kavro.who", 60)); },
                  {"person.settings", "person.sign_out", "language-en", "language-ar"}, {"Sara Nadim"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShiftToasts, SigningOutLeavesTheNewOrderForNobodyOnThePinScreenNorTheKitchens) {
  // The waiter holds no till, so nothing keeps him from signing out.
  ASSERT_NO_FATAL_FAILURE(activateWithDemoCode());
  ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("2222")));
  anOnlineOrderArrives();
  ASSERT_NE(toast(), nullptr);
  ASSERT_TRUE(seen(toast()->toast()->message).contains(QStringLiteral("Huda Al-Harbi")));
  ASSERT_NO_FATAL_FAILURE(signOut());
  settle(30);
  screen("toast_pin_screen");
  EXPECT_EQ(toast(), nullptr) << "a customer's name on the PIN screen";
  ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("5555")));
  settle(30);
  screen("toast_kitchen");
  EXPECT_EQ(toast(), nullptr) << "the teller's toast on the kitchen's screen";
}

// While the order waits unanswered, a person who can take it meets its alert again after signing out
// and in and after a restart; a waiter, who cannot, does not.
TEST_F(ShiftToasts, AnUnansweredOrdersAlertComesBackAfterSignOutAndInAndARestart) {
  ASSERT_NO_FATAL_FAILURE(activateWithDemoCode());
  ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("9999")));
  anOnlineOrderArrives();
  ASSERT_NE(toast(), nullptr);
  const auto alertShows = [this] {
    ToastHost* t = toast();
    return t != nullptr && seen(t->toast()->message).contains(QStringLiteral("Huda Al-Harbi"));
  };
  ASSERT_TRUE(alertShows());
  ASSERT_NO_FATAL_FAILURE(signOut());
  settle(30);
  EXPECT_EQ(toast(), nullptr) << "a customer's name on the PIN screen";
  ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("2222")));
  settle(60);
  EXPECT_EQ(toast(), nullptr) << "the waiter cannot take it";
  ASSERT_NO_FATAL_FAILURE(signOut());
  ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("9999")));
  settle(60);
  EXPECT_TRUE(alertShows()) << "signed in again";
  restart();
  ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("9999")));
  settle(60);
  EXPECT_TRUE(alertShows()) << "after a restart";
  screen("toast_after_restart");
}

TEST_F(ShiftToasts, ALiveSwitchToArabicTakesTheEnglishToastAwayAndReachesTheManagersTillTab) {
  ASSERT_NO_FATAL_FAILURE(activateWithDemoCode());
  ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("9999")));
  app->resize(1280, 800);
  settle(30);
  anOnlineOrderArrives();
  ASSERT_NE(toast(), nullptr);
  ASSERT_NE(shown("screen.till"), nullptr) << "the manager starts on the till tab";
  ASSERT_NO_FATAL_FAILURE(switchLanguage("ar"));
  screen("toast_till_arabic");
  // The order still waits: its alert stays, now in Arabic.
  ToastHost* t = toast();
  ASSERT_NE(t, nullptr) << "the alert dropped by the switch while the order waits";
  EXPECT_FALSE(seen(t->toast()->message).contains(QStringLiteral("New online order"))) << "the toast in English";
  EXPECT_TRUE(seen(t->toast()->message).contains(arabic("delivery.new_order"))) << seen(t->toast()->message).toStdString();
  QWidget* till = shown("screen.till");
  ASSERT_NE(till, nullptr);
  EXPECT_NE(textReading(till, arabic("till.title")), nullptr) << textsIn(till).toStdString();
  EXPECT_EQ(textReading(till, QStringLiteral("Till")), nullptr) << textsIn(till).toStdString();
  auto* waste = shown<KavroListRow>("till.waste_card");
  ASSERT_NE(waste, nullptr);
  EXPECT_EQ(waste->data().title, arabic("waste.title"));
  EXPECT_FALSE(textsIn(till).contains(QStringLiteral("manager's review"))) << textsIn(till).toStdString();
}

}  // namespace
}  // namespace kavro::test
