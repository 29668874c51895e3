// The charge sheet against simcore: the form by layout, a cash sale with change, the quick and exact
// tiles, the pop guard while a charge is in flight, a sheet dragged away mid-charge, a sheet closed
// without a charge, typing while the sheet rebuilds, a split sale, a failed charge; and the screens
// people look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAccessible>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app_core/app_state_support.h"
#include "app_core/core_access.h"
#include "app_core/language_support.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/amount_field.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/control_row.h"
#include "design_system/format.h"
#include "design_system/field.h"
#include "design_system/gallery_scene.h"
#include "design_system/looks.h"
#include "design_system/modal.h"
#include "design_system/panel.h"
#include "design_system/sheet_route.h"
#include "design_system/theme.h"
#include "feature_checkout/charge_body.h"
#include "feature_checkout/charge_sheet.h"
#include "feature_checkout/checkout_core.h"
#include "feature_checkout/checkout_provider.h"
#include "feature_checkout/customer_sheet.h"
#include "feature_checkout/discount_sheets.h"
#include "feature_checkout/done_view.h"
#include "feature_checkout/loyalty_award.h"
#include "feature_checkout/loyalty_capture.h"
#include "feature_checkout/overlay_host.h"
#include "feature_checkout/payment_tiles.h"
#include "feature_checkout/quiet_rows.h"
#include "feature_checkout/teller_shift.h"
#include "harness/paint_log.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "simcore/test_control.h"
#include "test_support/fake_camera_scanner.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"
#include "feature_checkout/charge_sim.h"

namespace kavro {
namespace {

using test::ChargeSim;
using test::kCroissant;
using test::kKarak;

// The number by which TestControl picks out the call behind the charge button, to hold back its
// reply or make it fail.
constexpr qint32 kCheckoutOp = 77;

TEST_F(ChargeSim, APhoneGetsALargeSheetATabletWithoutPanelADialog) {
  open({420, 800});
  ASSERT_TRUE(sheet());
  EXPECT_TRUE(sheetPage());
  EXPECT_FALSE(sheet()->isTabletArrangement());
  tap(sheet()->header()->closeTile());
  pump();
  // The second window starts from nothing, so no sheet page of the phone's can be found in it.
  host.reset();
  open({1280, 800});
  ASSERT_TRUE(sheet());
  QWidget* dialog = host->nav->findChild<QWidget*>(QStringLiteral("charge.dialog"));
  ASSERT_TRUE(dialog);
  // The same size as the Large row of the dialog table: 880 by 700 on a 1280 by 800 screen.
  EXPECT_EQ(sheet()->size(), QSize(880, 700));
  EXPECT_TRUE(sheet()->isTabletArrangement());
}

TEST_F(ChargeSim, ATabletInsideAPanelHostGetsAPanelPage) {
  host = std::make_unique<test::OverlayHost>(c, QSize(1280, 800));
  const auto [panelNav, panelHome] = openPanel(400);
  // Shown from the panel's own page, not from host->home. The window is still 1280 wide, so it is
  // the surrounding panel that turns the dialog into a panel page.
  shown.emplace(showCharge(panelHome, kDefaultCartTarget));
  pump();
  ChargeSheet* s = dynamic_cast<ChargeSheet*>(panelNav->findChild<QWidget*>(QStringLiteral("charge-sheet")));
  ASSERT_TRUE(s);
  EXPECT_TRUE(KavroPanelHost::isPanelPage(s));
  EXPECT_FALSE(s->isTabletArrangement()) << "a panel page is narrow: the single column";
}

// The cart is 700 + 900 = 1600. The typed "20" is in whole units and becomes 2000, so the change
// is 400, and the same figure must show up in the state, the outcome and the callback.
TEST_F(ChargeSim, ACashSaleWithChangeEndsWithTheOutcomeAndTheDoneCardFollows) {
  QList<std::pair<qint64, DoneCardResult>> heard;
  open({420, 800}, kDefaultCartTarget,
       {.onDone = [&](const ChargeOutcome& o, DoneCardResult r) { heard.append({o.changeMinor, r}); }});
  ASSERT_TRUE(state().loaded);
  EXPECT_EQ(sheet()->header()->titleText(), QStringLiteral("Charge \u00b7 Takeaway"));
  tap(sheet()->methodsRow()->findChild<QWidget*>(QStringLiteral("method.cash")));
  ASSERT_TRUE(sheet()->cashSection()->isVisible());
  // Cash is picked but nothing is tendered yet, so the bar must not charge.
  EXPECT_EQ(sheet()->chargeBar()->isBarEnabled(), false);
  tendered()->setFocus();
  QTest::keyClicks(tendered(), QStringLiteral("20"));
  pump();
  EXPECT_EQ(state().tenderedMinor, 2000);
  EXPECT_EQ(state().tender.changeMinor(), 400);
  ASSERT_TRUE(sheet()->cashSection()->changeBlock()->isVisible());
  EXPECT_TRUE(sheet()->chargeBar()->isBarEnabled());
  tap(sheet()->chargeBar());
  // 1.2 s of fake time, enough for the sale, the closing sheet and the done card.
  pump(30);
  ASSERT_TRUE(done());
  const std::optional<ChargeOutcome> sale = result();
  ASSERT_TRUE(sale);
  EXPECT_TRUE(sale->isCash);
  EXPECT_EQ(sale->changeMinor, 400);
  EXPECT_FALSE(host->find<ChargeSheet>("charge-sheet")) << "the sheet closed with its outcome";
  EXPECT_TRUE(host->nav->findChild<QWidget*>(QStringLiteral("done-card")));
  EXPECT_TRUE(heard.isEmpty()) << "the outcome came first, the done card runs on its own";
  tap(host->nav->findChild<QWidget*>(QStringLiteral("done-new-sale")));
  pump(20);
  // onDone is heard once, and only after the done card was dismissed, with the change of the sale
  // it belongs to.
  EXPECT_EQ(heard, (QList<std::pair<qint64, DoneCardResult>>{{400, DoneCardResult::notYet}}));
}

TEST_F(ChargeSim, QuickTilesSelectByTheTenderedAmountAndTheExactTileChargesAtOnce) {
  open({1280, 800});
  tap(sheet()->methodsRow()->findChild<QWidget*>(QStringLiteral("method.cash")));
  CashSection* cash = sheet()->cashSection();
  ASSERT_FALSE(cash->quickTiles().isEmpty());
  PresetTile* first = cash->quickTiles().first();
  tap(first);
  EXPECT_TRUE(first->isSelected());
  EXPECT_FALSE(cash->exactTile()->isSelected());
  EXPECT_EQ(sheet()->readout()->secondKey(), QStringLiteral("order.change"));
  tendered()->setFocus();
  // Selects the amount the quick tile put in, so the typed 3 replaces it. 300 against 1600 is
  // short by 1300, and none of the quick tiles may stay selected.
  tendered()->selectAll();
  QTest::keyClicks(tendered(), QStringLiteral("3"));
  pump();
  for (PresetTile* t : cash->quickTiles()) EXPECT_FALSE(t->isSelected()) << t->amountText().toStdString();
  EXPECT_EQ(sheet()->readout()->secondKey(), QStringLiteral("order.short_by"));
  EXPECT_TRUE(sheet()->readout()->secondIsDanger());
  EXPECT_EQ(sheet()->readout()->secondAmount(), 1300);
  // The exact tile is the only tap before the sale is checked: it tenders 1600 and charges without
  // the bar.
  tap(cash->exactTile());
  pump(30);
  ASSERT_TRUE(done());
  const std::optional<ChargeOutcome> sale = result();
  ASSERT_TRUE(sale);
  EXPECT_EQ(sale->amountMinor, 1600);
  EXPECT_EQ(sale->changeMinor, 0);
}

// Whatever the core answers for the quick tenders and the staff summary (a panic, an unusable reply),
// the sheet's update goes on without them: the exact tile and the field still take the cash.
TEST_F(ChargeSim, ACoreFailureAroundTheQuickTendersLeavesTheSheetWhole) {
  // Both faults are set before the sheet opens, so its first update already runs into them.
  simcore::TestControl::panicWith(72, QStringLiteral("cashQuickTenders failed"));         // cashQuickTenders
  simcore::TestControl::failWith(67, simcore::CoreError::internal(QStringLiteral("x")));  // cartStaffSummary
  open({1280, 800});
  tap(sheet()->methodsRow()->findChild<QWidget*>(QStringLiteral("method.cash")));
  CashSection* cash = sheet()->cashSection();
  EXPECT_TRUE(cash->isVisible());
  EXPECT_TRUE(cash->quickTiles().isEmpty());
  // Ends the faults before the sale; what is tested is that the sheet came up and stayed usable
  // without the quick tiles.
  simcore::TestControl::reset();
  tap(cash->exactTile());
  pump(30);
  ASSERT_TRUE(done());
  const std::optional<ChargeOutcome> sale = result();
  ASSERT_TRUE(sale);
  EXPECT_EQ(sale->amountMinor, 1600);
}

TEST_F(ChargeSim, WhileChargingTheCloseTileBackAndScrimDoNothingAndTheOutcomeClosesOnce) {
  open({1280, 800});
  // A card needs no tendered amount, so the charge can start at once.
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  pump();
  // Must come before the tap: the reply is then held and the sheet stays in its charging state
  // until releaseDelayed.
  simcore::TestControl::delayReplies(kCheckoutOp);
  tap(sheet()->chargeBar());
  ASSERT_EQ(state().block(), ChargeBlock::charging);
  EXPECT_TRUE(sheet()->chargeBar()->isBusy());
  EXPECT_FALSE(sheet()->header()->closeTile()->isTileEnabled());
  tap(sheet()->header()->closeTile());
  // Escape goes to the widget with focus, as a real key press would, and to the window itself when
  // nothing has focus.
  QTest::keyClick(host->window.focusWidget() ? host->window.focusWidget() : &host->window, Qt::Key_Escape);
  pump();
  host->nav->maybePop();  // what a press on the dialog's scrim asks
  pump();
  ASSERT_TRUE(sheet()) << "refused while the order is placed";
  simcore::TestControl::releaseDelayed();
  pump(30);
  ASSERT_TRUE(done());
  EXPECT_TRUE(result());
  EXPECT_FALSE(sheet());
  EXPECT_FALSE(host->nav->findChild<QWidget*>(QStringLiteral("charge.dialog"))) << "closed once";
  // A second pop for the same outcome would take the page under the dialog, so the first route
  // must still be home.
  EXPECT_EQ(host->nav->routes().first()->name(), QStringLiteral("home")) << "nothing below it was popped";
  EXPECT_TRUE(host->nav->findChild<QWidget*>(QStringLiteral("done-card"))) << "the done card follows";
}

struct FirstFrameCase {
  const char* name;
  QSize size;
  // Whether the surface holding the sheet has started to leave.
  std::function<bool(const ChargeSheet*)> leaving;
  // The dialog hands over to the done card as it starts to fade; a sheet once it has slid away.
  bool doneCardWithIt;
};

// Joins the simcore fixture to a table of surfaces, so that the dialog and the phone's sheet go
// through the same steps.
class FirstFrameAfterTheOutcome : public ChargeSim, public ::testing::WithParamInterface<FirstFrameCase> {};

// No frame goes by after the outcome with the charge standing still (and the done card not yet there).
TEST_P(FirstFrameAfterTheOutcome, MovesTheChargeOnItsWay) {
  open(GetParam().size);
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  pump();
  QCoreApplication::processEvents();  // the window exposed, so frames paint
  simcore::TestControl::delayReplies(kCheckoutOp);
  tap(sheet()->chargeBar());
  ASSERT_EQ(state().block(), ChargeBlock::charging);
  // Starts after the charging state has been reached, so the paints counted are those around the
  // outcome.
  test::PaintLog log;
  simcore::TestControl::releaseDelayed();
  // Not pump, which would run twelve rounds and hide a late start. The reply is delivered, then
  // the clock moves by exactly one frame.
  test::deliver();
  ASSERT_TRUE(state().outcome);
  clock.advance(Clock::kFrameInterval);
  QCoreApplication::sendPostedEvents();
  ASSERT_TRUE(sheet());
  EXPECT_TRUE(GetParam().leaving(sheet())) << "the charge leaves with the first frame";
  // The phone's row ends here, since its done card comes only after the sheet has slid away.
  if (!GetParam().doneCardWithIt) return;
  QWidget* card = host->nav->findChild<QWidget*>(QStringLiteral("done-card"));
  ASSERT_TRUE(card) << "the done card is up";
  EXPECT_TRUE(log.paints.count(card)) << "and painted";
}

// An open dialog stands at an animation value of 1.0, so anything below shows it fading. For the
// phone, a slide above 0.0 shows the sheet has moved from its place.
INSTANTIATE_TEST_SUITE_P(
    ChargeSim, FirstFrameAfterTheOutcome,
    ::testing::Values(
        FirstFrameCase{"tabletDialog", {1280, 800},
                       [](const ChargeSheet* s) { return Route::of(s)->animationValue() < 1.0; }, true},
        FirstFrameCase{"phoneSheet", {420, 800},
                       [](const ChargeSheet* s) {
                         auto* page = dynamic_cast<const KavroSheetPage*>(Route::of(s)->page());
                         return page != nullptr && page->slide() > 0.0;
                       },
                       false}),
    [](const auto& info) { return std::string(info.param.name); });

// The sheet may go while the charge is running, but the task from showCharge has to wait for the
// core's reply and still hand over the sale.
TEST_F(ChargeSim, APhoneSheetDraggedAwayMidChargeStillYieldsTheOutcome) {
  open({420, 800});
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  pump();
  simcore::TestControl::delayReplies(kCheckoutOp);
  tap(sheet()->chargeBar());
  ASSERT_EQ(state().block(), ChargeBlock::charging);
  KavroSheetPage* page = sheetPage();
  // Pulled down by 500 and let go at a speed of 2000, as a person throwing the sheet away would.
  page->handleDragUpdate(500);
  page->handleDragEnd(2000);
  pump(20);
  EXPECT_FALSE(sheet());
  EXPECT_FALSE(done()) << "waits for the charge in flight";
  simcore::TestControl::releaseDelayed();
  pump(30);
  ASSERT_TRUE(done());
  const std::optional<ChargeOutcome> sale = result();
  ASSERT_TRUE(sale);
  EXPECT_FALSE(sale->isCash);
}

// The task does finish, but with an empty outcome: done() is true and result() holds nothing.
TEST_F(ChargeSim, ClosedWithoutAChargeGivesNone) {
  open({1280, 800});
  tap(sheet()->header()->closeTile());
  pump(20);
  ASSERT_TRUE(done());
  EXPECT_FALSE(result());
}

TEST_F(ChargeSim, TypingIntoTheTenderedFieldKeepsFocusAndCaretAsTheSheetRebuilds) {
  open({420, 800});
  tap(sheet()->methodsRow()->findChild<QWidget*>(QStringLiteral("method.cash")));
  QLineEdit* field = tendered();
  field->setFocus();
  // One key at a time with frames between, so the sheet rebuilds after each one. A field made anew
  // or written back would lose the focus, move the caret or turn "12.5" into "12.50".
  for (const char* key : {"1", "2", ".", "5"}) {
    QTest::keyClicks(field, QString::fromLatin1(key));
    pump(3);
    EXPECT_EQ(QApplication::focusWidget(), field);
  }
  EXPECT_EQ(field->text(), QStringLiteral("12.5"));
  EXPECT_EQ(field->cursorPosition(), 4);
  // The amount is in minor units: 12.5 is 1250, although the text keeps its single decimal.
  EXPECT_EQ(state().tenderedMinor, 1250);
  EXPECT_EQ(tendered(), field) << "the field is kept, not made again";
}

TEST_F(ChargeSim, ASplitSaleSharesTheTotalOverTwoMethods) {
  open({1280, 800});
  tap(sheet()->methodsRow()->splitSwitch()->findChild<QWidget*>(QStringLiteral("split.split")));
  ASSERT_TRUE(state().splitMode);
  EXPECT_FALSE(sheet()->cashSection()->isVisible());
  EXPECT_FALSE(sheet()->readout()->isVisible());
  // Split is on but nothing is shared out, so charging is blocked.
  EXPECT_EQ(sheet()->chargeBar()->isBarEnabled(), false);
  QLineEdit* cash = sheet()->splitAllocator()->row(MethodId(QStringLiteral("cash")))->field()->findChild<QLineEdit*>();
  cash->setFocus();
  QTest::keyClicks(cash, QStringLiteral("10"));
  pump();
  EXPECT_EQ(QApplication::focusWidget(), cash);
  // Typing 10 into cash leaves 1600 - 1000 = 600, which the sheet puts into the other leg as "6",
  // without decimals. That settles the remainder and frees the bar.
  EXPECT_EQ(sheet()->splitAllocator()->row(MethodId(QStringLiteral("card")))->field()->text(), QStringLiteral("6"));
  EXPECT_TRUE(sheet()->splitAllocator()->remainderSettled());
  tap(sheet()->chargeBar());
  pump(30);
  ASSERT_TRUE(done());
  EXPECT_TRUE(result());
}

// At 1180 turning Split on takes the method tiles away above the switch; the legs come into view below
// it and the view does not scroll it away: from 0.2 s on the switch stands still in view, a second tap
// at 0.7, 1.5 or 3 s meets it where it stood at 0.2 s, and the cash leg shows whole.
TEST_F(ChargeSim, TurningSplitOnAt1180KeepsTheSwitchInViewAndStill) {
  open({1180, 820});
  QWidget* window = sheet()->window();
  // The switch's option as shown now (turning it rebuilds it).
  const auto splitOption = [this] {
    return sheet()->methodsRow()->splitSwitch()->findChild<QWidget*>(QStringLiteral("split.split"));
  };
  QWidget* on = splitOption();
  ASSERT_TRUE(on);
  // Clicked directly and not through tap, whose pump would already be 480 ms on, past the first
  // moment checked.
  QTest::mouseClick(on, Qt::LeftButton, {}, on->rect().center());
  std::optional<QPoint> aimed;
  Millis at{0};
  for (const Millis moment : {Millis{200}, Millis{700}, Millis{1500}, Millis{3000}}) {
    // Steps of 40 ms, with the overshoot carried along: 200 ms is met exactly, 700 is checked at
    // 720, 1500 at 1520, and 3000 exactly again.
    for (; at < moment; at += Millis{40}) pump(1);
    QWidget* now = splitOption();
    ASSERT_TRUE(now);
    // Set in the first round only, so the later rounds test the old position against wherever the
    // switch is now.
    if (!aimed) aimed = now->mapTo(window, now->rect().center());
    QWidget* hit = window->childAt(*aimed);
    // childAt gives the innermost widget at the point, so a child of the switch's option counts as
    // a hit too.
    EXPECT_TRUE(hit && (hit == now || now->isAncestorOf(hit))) << moment.count() << " ms";
    // The visible region shrinks when a scroll area cuts a widget off, so equality means the whole
    // of it shows.
    EXPECT_EQ(now->visibleRegion().boundingRect(), now->rect()) << "the switch whole in view at " << moment.count() << " ms";
  }
  ASSERT_TRUE(state().splitMode);
  QWidget* cash = sheet()->splitAllocator()->row(MethodId(QStringLiteral("cash")))->field();
  EXPECT_EQ(cash->visibleRegion().boundingRect(), cash->rect()) << "the cash leg is not clipped";
}

// A leg the sheet filled is replaced by what is typed after a tap or a Tab; a leg the person typed
// takes the caret where it is tapped.
TEST_F(ChargeSim, TypingIntoAFilledLegReplacesItsAmount) {
  open({1280, 800});
  tap(sheet()->methodsRow()->splitSwitch()->findChild<QWidget*>(QStringLiteral("split.split")));
  ASSERT_TRUE(state().splitMode);
  // Looks the field up anew at each use, so no pointer is kept across a rebuild of the rows.
  const auto leg = [this](const char* id) {
    return sheet()->splitAllocator()->row(MethodId(QString::fromLatin1(id)))->field()->findChild<QLineEdit*>();
  };
  tap(leg("card"));
  QTest::keyClicks(leg("card"), QStringLiteral("10"));
  pump();
  // Cash was filled by the sheet: 16 - 10 = 6. That makes it the leg whose amount the next typing
  // must replace.
  ASSERT_EQ(leg("cash")->text(), QStringLiteral("6"));

  tap(leg("cash"));
  QTest::keyClicks(leg("cash"), QStringLiteral("5"));
  pump();
  // The 5 replaces the 6 and doesn't join it as "65" or "56". The card leg was typed by the person
  // and stays at 10, although 5 + 10 no longer makes 16.
  EXPECT_EQ(leg("cash")->text(), QStringLiteral("5"));
  EXPECT_EQ(leg("card")->text(), QStringLiteral("10"));

  // Typed by the person: a tap at its end puts the caret there and typing goes on.
  tap(leg("cash"));
  // First the focus goes to cash, then the click lands 2 pixels from the right edge of the card
  // field, behind its text; tap would click the middle. The 0 is then added to the 10 to make
  // "100", where a selected text would have become "0".
  QTest::mouseClick(leg("card"), Qt::LeftButton, {}, QPoint(leg("card")->width() - 2, leg("card")->height() / 2));
  QTest::keyClicks(leg("card"), QStringLiteral("0"));
  pump();
  EXPECT_EQ(leg("card")->text(), QStringLiteral("100"));
}

TEST_F(ChargeSim, OneMethodShowsNoRowAndNamesItUnderTheButton) {
  open({1280, 800});
  CheckoutState s = state();
  // Writes a single method straight into the state, as simcore offers both cash and card here.
  holder().update([](const CheckoutState& st) { return st.copyWith({.paymentMethods = QList{test::kCard}}); });
  pump();
  EXPECT_FALSE(sheet()->methodsRow()->isVisible());
  ASSERT_TRUE(sheet()->singleMethodHint()->isVisible());
  EXPECT_EQ(sheet()->singleMethodHint()->label().text(), QStringLiteral("Card"));
}

TEST_F(ChargeSim, AFailedChargeShowsTheBannerAndTheSheetStays) {
  open({1280, 800});
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  pump();
  // Set just before the tap, so the sheet has loaded without trouble and only the sale fails.
  simcore::TestControl::failWith(kCheckoutOp, simcore::CoreError::offline(QStringLiteral("no link")));
  tap(sheet()->chargeBar());
  pump(20);
  // A failed charge doesn't end the task: the sheet keeps its state, shows the error and can be
  // charged again.
  EXPECT_FALSE(done());
  ASSERT_TRUE(sheet()->errorBanner()->isVisible());
  EXPECT_FALSE(sheet()->errorBanner()->text().isEmpty());
  EXPECT_TRUE(sheet()->chargeBar()->isBarEnabled()) << "back from busy";
}

// ---- screens -------------------------------------------------------------------------------------

// The amount due and the sale's number are painted, not labels: a screen reader hears each with its
// words, in the language in use.
TEST_F(ChargeSim, TheAmountDueAndTheSalesNumberAreSpokenInEitherLanguage) {
  // Reads the accessible name and strips the direction marks, so that plain texts can be compared.
  // A missing widget or interface gives an empty name, which fails the checks without a crash.
  const auto spoken = [](QWidget* w) {
    QAccessibleInterface* read = w != nullptr ? accessibleInterfaceOf(w) : nullptr;
    QString name = read != nullptr ? read->text(QAccessible::Name) : QString();
    for (const QChar mark : {KavroFormat::kLeftToRightIsolate, KavroFormat::kFirstStrongIsolate, KavroFormat::kPopIsolate})
      name.remove(mark);
    return name;
  };
  // Two of the looks are enough here, as only the language of the words is checked.
  for (const test::Look& look : {test::kLooks[0], test::kLooks[3]}) {
    SCOPED_TRACE(look.name);
    const QJsonObject texts = test::textsOf(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    const QString amount = QStringLiteral("16.00");
    if (look.rtl) {  // the English sale emptied the cart
      add(kKarak);
      add(kCroissant);
    }
    openLook({1280, 800}, look);
    QApplication::setActiveWindow(&host->window);
    shown.emplace(showCharge(host->home, kDefaultCartTarget));
    pump(20);
    const QString due = spoken(host->nav->findChild<QWidget*>(QStringLiteral("charge.total")));
    EXPECT_TRUE(due.startsWith(texts.value(QStringLiteral("order.total")).toString() + QLatin1Char(' '))) << due.toStdString();
    EXPECT_TRUE(due.contains(amount)) << due.toStdString();

    tap(sheet()->methodsRow()->findChild<QWidget*>(QStringLiteral("method.card")));
    tap(sheet()->chargeBar());
    pump(30);
    const QString sale = spoken(host->nav->findChild<QWidget*>(QStringLiteral("done-headline")));
    EXPECT_TRUE(sale.startsWith(texts.value(QStringLiteral("charge.sale")).toString() + QLatin1Char(' '))) << sale.toStdString();
    // Wants a "#", at least one digit and a space, whatever number the core gave the sale, and
    // 16.00 as well.
    EXPECT_TRUE(sale.contains(QRegularExpression(QStringLiteral("#\\d+ "))) && sale.contains(amount)) << sale.toStdString();
    host.reset();
    pump();
  }
  // Puts the language back to English, as the last look may have left it in Arabic.
  test::setLanguage(c, QStringLiteral("en"));
}

// Draws every shot in every look and checks that the named widgets show their texts whole. No shot
// completes a charge, so the cart is never emptied and the total stays 16.00 in all of them.
TEST_F(ChargeSim, Screens) {
  struct Shot {
    const char* name;
    QSize size;
    // Brings the sheet into the wanted state through the notifier, without taps, so a shot doesn't
    // depend on where things are laid out.
    std::function<void(CheckoutNotifier&)> edit;
    // What the sheet shows, each in the widget of that name: a text key, or a text as it is.
    test::Shown::Sees sees;
  };
  const std::vector<Shot> shots{
      {"phone_cash_empty", {420, 860}, [](CheckoutNotifier& h) { h.tender().selectMethod(MethodId("cash")); },
       {{"method.cash", "payment.cash"}, {"method.card", "payment.card"}, {"cash.exact", "16.00"}, {"charge.button", "charge.reason_cash"}}},
      {"phone_cash_change", {420, 860},
       [](CheckoutNotifier& h) {
         h.tender().selectMethod(MethodId("cash"));
         h.tender().setTendered(2000);
       },
       {{"cash.change", "4.00"}, {"charge.button", "16.00"}}},
      {"tablet_cash_short", {1280, 800},
       [](CheckoutNotifier& h) {
         h.tender().selectMethod(MethodId("cash"));
         // 10.00 against 16.00 is short by 6.00, the amount expected in readout.second.
         h.tender().setTendered(1000);
       },
       {{"charge.total", "16.00"}, {"readout.received", "10.00"}, {"charge.readout", "order.short_by"},
        {"readout.second", "6.00"}, {"charge.button", "charge.reason_cash"}}},
      {"tablet_card", {1280, 800}, [](CheckoutNotifier& h) { h.tender().selectMethod(MethodId("card")); },
       {{"method.card", "payment.card"}, {"charge.total", "16.00"}, {"charge.button", "16.00"}}},
      {"tablet_split_rest", {1280, 800},
       [](CheckoutNotifier& h) {
         h.tender().toggleSplit();
         h.tender().setSplitAmount(MethodId("cash"), 500);
         // 5.00 and 3.00 leave 8.00 of the 16.00 open, so the remaining line and the offer to put
         // the rest on the card both show.
         h.tender().setSplitAmount(MethodId("card"), 300);
       },
       {{"split.cash", "payment.cash"}, {"split.card", "payment.card"}, {"split.rest.card", "charge.rest_here"},
        {"split.remaining", "order.split_remaining"}, {"charge.button", "16.00"}}},
      {"phone_split_narrow", {420, 860},
       [](CheckoutNotifier& h) {
         h.tender().toggleSplit();
         // Only the cash leg is set, at 10.00, to see both legs and the total fit on a narrow
         // screen.
         h.tender().setSplitAmount(MethodId("cash"), 1000);
       },
       {{"charge.total", "16.00"}, {"split.cash", "payment.cash"}, {"split.card", "payment.card"}}},
      {"tablet_error", {1280, 800}, [](CheckoutNotifier& h) { h.discounts().showDiscountRefusal("This discount needs a manager."); },
       {{"charge.error", "This discount needs a manager."}, {"charge.button", "charge.reason_method"}}},
  };
  for (const test::Look& look : test::kLooks) {
    const QJsonObject texts = test::textsOf(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    for (const Shot& shot : shots) {
      openLook(shot.size, look);
      shown.emplace(showCharge(host->home, kDefaultCartTarget));
      pump(20);
      // Comes after the first pump, so that the sheet's own loading is over and can't overwrite
      // the edit.
      shot.edit(holder());
      pump(20);
      const test::Shown seen = test::Shown::render(
          &host->window, QStringLiteral("charge_%1_%2").arg(QLatin1String(shot.name), QLatin1String(look.name)));
      // The header is the same for all shots and so is checked here, not repeated in each table
      // entry.
      EXPECT_TRUE(seen.whole({{"charge.header", "charge.title"}}, texts)) << shot.name << " " << look.name;
      EXPECT_TRUE(seen.whole(shot.sees, texts)) << shot.name << " " << look.name;
      // The window goes before the next shot builds its own, so neither the sheet nor its look
      // carries over.
      host.reset();
      pump();
    }
  }
  test::setLanguage(c, QStringLiteral("en"));
}

}  // namespace
}  // namespace kavro
