// The charge sheet's quiet rows (discount, customer, loyalty) and the loyalty sheets against simcore:
// the cash entry kept in sight on a phone, a member charged with a reward and awarded points from the
// done card, the discount row's sheets, an online order's customer; and their screens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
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

// ---- the quiet rows and the loyalty sheets against simcore ------------------------------------

class QuietSim : public ChargeSim {
 public:
  using ChargeSim::holder;
  using ChargeSim::state;
  // Lives as long as the test. As a member of the derived class it is built after ChargeSim and
  // torn down before it.
  test::FakeCameraRig rig;

  // Puts one karak and one croissant in the cart that carries table tb-1's own id, then fires that
  // table. Each task is settled before the next call, so firing finds both items. The ticket stays
  // in simcore when a host is reset.
  TicketId fireBill() {
    const TableId table{QStringLiteral("tb-1")};
    for (const QString& item : {kKarak, kCroissant}) {
      auto added = sim.bridge().cartAdd(CartId(table.wire()), item, QString(), 1);
      settle(added);
    }
    auto fired = sim.bridge().fireTicket(table, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    return settle(fired).ticketId();
  }
  // A bill target needs the whole ticket view, while firing yields its id, so the view is looked
  // up among the open tickets. Empty when the id is not listed.
  std::optional<TicketView> ticketOf(const TicketId& id) {
    auto listed = sim.bridge().listOpenTickets();
    for (const TicketView& t : settle(listed))
      if (t.id() == id) return t;
    return std::nullopt;
  }
  // Attaches the demo member through the charge's holder, without the scan sheet. It needs a
  // charge that is already open, and pumps until the scan has been answered.
  void member() {
    auto scanned = holder().customer().scanLoyalty(std::nullopt, QStringLiteral("KV-1001"));
    pump(20);
  }
  // The first reward line whose name contains the text, in any letter case. The index is the one
  // reward rows carry as lineIndex and toggleReward takes; empty when nothing matches.
  std::optional<quint32> rewardLineOf(const QString& name) {
    for (qsizetype i = 0; i < state().rewardLines.size(); ++i)
      if (state().rewardLines[i].name().contains(name, Qt::CaseInsensitive)) return quint32(i);
    return std::nullopt;
  }
  QuietRows* rows() { return sheet()->quietRows(); }
  // The first widget of type W below the navigator, or null. dynamic_cast goes by the C++ type, so
  // W needs no Qt meta-object of its own. A member called plain open would hide the one the tests
  // use to show a charge.
  template <class W>
  W* open_() {
    for (QWidget* w : host->nav->findChildren<QWidget*>())
      if (auto* found = dynamic_cast<W*>(w)) return found;
    return nullptr;
  }
};

// On a phone the discount, customer, loyalty and tip rows push the cash entry below the fold: picking
// cash, or putting the focus in the tendered field, scrolls it into sight.
TEST_F(QuietSim, OnAPhonePickingCashOrFocusingTheTenderedFieldBringsItIntoSight) {
  open({390, 844});
  ASSERT_TRUE(sheet());
  QScrollArea* scroll = sheet()->mainScroll();
  // Looks the field up again on every call, since it may be missing or hidden for a method other
  // than cash. Its rectangle is moved into the viewport's coordinates and must fit there whole; a
  // field cut off at the edge does not count.
  const auto inSight = [&] {
    QWidget* field = sheet()->cashSection()->tenderedField();
    if (!field || !field->isVisible()) return false;
    const QRect r(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size());
    return scroll->viewport()->rect().contains(r);
  };
  // Card first and then back to the top, so that picking cash is a real change and any scrolling
  // seen afterwards comes from it.
  tap(sheet()->methodsRow()->findChild<QWidget*>(QStringLiteral("method.card")));
  scroll->verticalScrollBar()->setValue(0);
  pump();
  tap(sheet()->methodsRow()->findChild<QWidget*>(QStringLiteral("method.cash")));
  pump(20);
  EXPECT_TRUE(inSight()) << "after picking cash";

  scroll->verticalScrollBar()->setValue(0);
  pump();
  // Proves the starting point: with the field already in view, the focus check below would pass
  // without any scrolling.
  ASSERT_FALSE(inSight()) << "the rows above hold it below the fold";
  // Focus is given directly, as from the keyboard, so no tap on the field can be what moves the
  // page.
  tendered()->setFocus(Qt::TabFocusReason);
  pump(20);
  EXPECT_TRUE(inSight()) << "after the field took the focus";
}

// Follows one member through the whole path: scan, reward, charge, then points from the done card.
// The member is scanned once, and the last sheet must take it from the charge's outcome.
TEST_F(QuietSim, AMemberWithARewardIsChargedAndPointsAreAddedFromTheDoneCard) {
  open({1280, 800});
  ASSERT_TRUE(sheet());
  tap(rows()->row(QuietRowKind::loyalty));
  pump(20);
  auto* scan = host->find<LoyaltyScanSheet>("loyalty-scan-sheet");
  ASSERT_TRUE(scan);
  EXPECT_TRUE(scan->capture()->showsPlaceholder());
  // Typed key by key as a scanner acting as a keyboard would do it, with no Enter at the end; the
  // capture has to take the code by itself.
  QTest::keyClicks(scan->capture()->wedge(), QStringLiteral("KV-1001"));
  pump(30);
  EXPECT_FALSE(host->find<LoyaltyScanSheet>("loyalty-scan-sheet")) << "the sheet closes once the member is attached";
  ASSERT_TRUE(state().loyaltyScan);
  EXPECT_EQ(state().loyaltyScan->member().name(), QStringLiteral("Huda Salem"));
  const std::optional<quint32> croissant = rewardLineOf(QStringLiteral("Croissant"));
  ASSERT_TRUE(croissant);
  QList<QWidget*> all = rows()->rowWidgets();
  QWidget* reward = nullptr;
  // The row widgets and the model's rows run in parallel, so one index serves both. The kind is
  // checked before reward is read, because rows of other kinds need not have one.
  for (int i = 0; i < all.size(); ++i)
    if (rows()->model().rows[i].kind == QuietRowKind::reward && rows()->model().rows[i].reward->lineIndex == *croissant)
      reward = all[i];
  tap(reward);
  pump(10);
  ASSERT_EQ(state().rewardPicks.size(), 1);
  EXPECT_EQ(state().summary.totalMinor, 700) << "the croissant is free";
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  pump();
  // The task is kept in a variable while the pump lets the charge finish; the done card and the
  // outcome exist only after that.
  auto charging = sheet()->chargeGated();
  pump(30);
  ASSERT_TRUE(done());
  const std::optional<ChargeOutcome> outcome = result();
  ASSERT_TRUE(outcome);
  // The outcome carries the member's id, lm-001, and not the code that was scanned, KV-1001.
  EXPECT_EQ(outcome->memberId, QStringLiteral("lm-001"));
  pump(20);
  QWidget* points = host->nav->findChild<QWidget*>(QStringLiteral("done.add-points"));
  ASSERT_TRUE(points);
  tap(points);
  pump(30);
  auto* award = host->find<LoyaltyAwardSheet>("loyalty-award-sheet");
  ASSERT_TRUE(award);
  ASSERT_TRUE(award->result()) << "the member from the charge is awarded without a scan";
  EXPECT_FALSE(award->headline()->label().text().isEmpty());
}

// The same row leads to different sheets: a cart opens its discount sheet, and a bill opens a
// picker whose choice is kept in the charge's own state.
TEST_F(QuietSim, TheDiscountRowOpensTheCartDiscountSheetAndABillsPicker) {
  open({1280, 800});
  ASSERT_TRUE(rows()->row(QuietRowKind::discount));
  tap(rows()->row(QuietRowKind::discount));
  pump(20);
  EXPECT_TRUE(open_<CartDiscountSheet>());
  // Closes the first charge and its window before the second opens. Simcore is not reset, so the
  // bill fired next is made on the same core.
  host.reset();
  pump();
  const std::optional<TicketView> ticket = ticketOf(fireBill());
  ASSERT_TRUE(ticket);
  open({1280, 800}, BillChargeTarget{*ticket, QStringLiteral("T1")});
  ASSERT_TRUE(rows()->row(QuietRowKind::discount));
  tap(rows()->row(QuietRowKind::discount));
  pump(20);
  auto* picker = open_<DiscountSheet>();
  ASSERT_TRUE(picker);
  ASSERT_GE(picker->chips().size(), 2);
  // The second chip is tapped, which is why at least two are required above. The tap is enough:
  // the discount is in the state after the pump with no confirming step.
  tap(picker->chips()[1]);
  pump(20);
  ASSERT_TRUE(state().billDiscount);
  EXPECT_EQ(holder().discounts().pickedDiscount(), state().billDiscount);
  // The discount must also have gone through pricing, not just into the state.
  EXPECT_GT(state().summary.discountMinor, 0);
}

// Runs the same steps for a cart and for an online order, which differ in their rows and in what
// the search field holds at first.
TEST_F(QuietSim, TheCustomerRowSearchesAnOnlineOrdersPhoneAndAttachesThePick) {
  for (const bool online : {false, true}) {
    open({1280, 800}, online ? ChargeTarget(OnlineChargeTarget{test::order(std::nullopt)}) : ChargeTarget(kDefaultCartTarget));
    ASSERT_TRUE(rows()->row(QuietRowKind::customer));
    EXPECT_EQ(bool(rows()->row(QuietRowKind::discount)), !online) << "an online order takes no discount";
    tap(rows()->row(QuietRowKind::customer));
    pump(20);
    auto* search = open_<CustomerSheet>();
    ASSERT_TRUE(search);
    // An online order brings its phone number, so the search starts from it. A cart has nothing to
    // start from.
    EXPECT_EQ(search->searchField()->text(), online ? QStringLiteral("0500000000") : QString());
    // Searches by name through the sheet's own method, so both passes look for the same person
    // whatever the field began with.
    search->search(QStringLiteral("Mariam"));
    pump(20);
    ASSERT_FALSE(search->results().isEmpty());
    search->pick(search->results().first());
    pump(20);
    ASSERT_TRUE(state().customer);
    EXPECT_EQ(state().customer->name(), QStringLiteral("Mariam Idris"));
    // A cart's customer row is second, after the discount row. An online order has no discount
    // row, so its customer row moves up to index 0. The last word comes from the core's
    // translations, which keeps the check independent of the wording.
    EXPECT_EQ(rows()->model().rows[online ? 0 : 1].value, QStringLiteral("Mariam Idris \u00b7 ") + sim.bridge().tr(QStringLiteral("customers.member")));
    host.reset();
    pump();
  }
}

// Draws twelve pictures for each look: six charge states, four of the scan sheet and two of the
// award sheet. Picture names join the state and the look, so both must stay distinct or one
// picture would replace another.
TEST_F(QuietSim, Screens) {
  const std::optional<TicketView> ticket = ticketOf(fireBill());
  // Made once before the loops. The cart lives in simcore, so it is still there after the host is
  // reset for each picture.
  ASSERT_TRUE(ticket);
  auto karak = sim.bridge().cartAdd(CartId(QStringLiteral("tb-2")), kKarak, QString(), 1);
  settle(karak);
  const ChargeTarget billTarget = BillChargeTarget{*ticket, QStringLiteral("T1")};
  // One charge state to draw. The edit runs on an open, loaded charge, so it may use the holder
  // and read the state.
  struct Shot {
    const char* name;
    QSize size;
    ChargeTarget target;
    std::function<void(QuietSim&)> edit;
  };
  const std::vector<Shot> shots{
      {"cart_rows", {1280, 800}, CartChargeTarget{std::nullopt, QStringLiteral("cus-001")}, [](QuietSim&) {}},
      {"cart_member_tip", {1280, 800}, kDefaultCartTarget, [](QuietSim& t) {
         t.member();
         // Picks the reward just when a croissant line is there, as toggleReward needs a real
         // index.
         if (const auto i = t.rewardLineOf(QStringLiteral("Croissant"))) t.holder().customer().toggleReward(*i);
         t.holder().tender().openTip();
       }},
      {"phone_member_tip", {420, 900}, kDefaultCartTarget, [](QuietSim& t) {
         t.member();
         t.holder().tender().openTip();
       }},
      {"bill_discount_waiver", {1280, 800}, billTarget, [](QuietSim& t) {
         // The check keeps the index within the list; with fewer than two presets the bill is
         // drawn without a discount.
         if (t.state().discounts.size() > 1) t.holder().discounts().setBillDiscount(t.state().discounts[1]);
       }},
      // The demo teller may not waive and the demo branch has no service charge: a waiver already made
      // by someone who may.
      {"bill_waived", {1280, 800}, billTarget, [](QuietSim& t) {
         t.holder().update([](const CheckoutState& s) { return s.copyWith({.canWaiveService = true}); });
         t.holder().tender().setWaiveService(true);
       }},
      // A cart of karak only: nothing in it is a reward.
      {"phone_nothing_claimable", {420, 900}, CartChargeTarget{CartId(QStringLiteral("tb-2"))}, [](QuietSim& t) { t.member(); }},
  };
  for (const test::Look& look : test::kLooks) {
    for (const Shot& shot : shots) {
      openLook(shot.size, look);
      // The pending result is kept in the fixture while the sheet is open, because the sheet has
      // no result until it closes.
      shown.emplace(showCharge(host->home, shot.target));
      pump(20);
      // Between two pumps on purpose: the first lets the core's answers arrive, so the edit finds
      // its reward lines and discounts, and the second lets the edit's own replies and redraws
      // finish.
      shot.edit(*this);
      pump(20);
      test::renderScreen(&host->window, QStringLiteral("quiet_%1_%2").arg(QLatin1String(shot.name), QLatin1String(look.name)));
      host.reset();
      pump();
    }
    // The loyalty sheets over the charge sheet: scan mode without a camera, phone mode, busy, failed.
    struct SheetShot {
      const char* name;
      std::function<void(QuietSim&, LoyaltyScanSheet*)> edit;
    };
    const std::vector<SheetShot> sheetShots{
        {"scan", [](QuietSim&, LoyaltyScanSheet*) {}},
        {"phone", [](QuietSim&, LoyaltyScanSheet* s) { s->capture()->togglePhoneMode(); }},
        {"busy", [](QuietSim& t, LoyaltyScanSheet*) {
           // Set in the state directly, because a real scan would be answered during the pump and
           // the busy look would be gone before the picture.
           t.holder().update([](const CheckoutState& s) { return s.copyWith({.loyaltyBusy = true}); });
         }},
        {"error", [](QuietSim& t, LoyaltyScanSheet* s) {
           s->capture()->togglePhoneMode();
           t.holder().update([](const CheckoutState& st) {
             // The error is given by its key and not as finished text, so the words are left to
             // the translations.
             return st.copyWith({.loyaltyError = UiText::fromKey(QStringLiteral("loyalty.member_unknown"))});
           });
         }},
    };
    for (const SheetShot& shot : sheetShots) {
      openLook(QSize(420, 900), look);
      shown.emplace(showCharge(host->home, kDefaultCartTarget));
      pump(20);
      auto scanning = showLoyaltyScanSheet(sheet());
      pump(20);
      auto* scan = host->find<LoyaltyScanSheet>("loyalty-scan-sheet");
      ASSERT_TRUE(scan);
      shot.edit(*this, scan);
      pump(20);
      test::renderScreen(&host->window, QStringLiteral("loyalty_scan_%1_%2").arg(QLatin1String(shot.name), QLatin1String(look.name)));
      host.reset();
      pump();
    }
    // The award sheet: asking, then a scan for a sale the core does not know (its error under the capture).
    for (const bool answered : {false, true}) {
      openLook(QSize(1280, 800), look);
      // The arguments are the time paid, the order, the receipt and the member. With no member the
      // sheet has to ask for one, and rc-none is a receipt no sale here has.
      SheetBuilder build = [] { return new LoyaltyAwardSheet(QStringLiteral("2026-12-15T09:00:00Z"), std::nullopt, OrderId(QStringLiteral("rc-none")), std::nullopt); };
      auto awarding = showKavroSheet<bool>(host->home, std::move(build), {.size = SheetSize::hug, .maxWidth = 540});
      pump(20);
      auto* award = host->find<LoyaltyAwardSheet>("loyalty-award-sheet");
      ASSERT_TRUE(award);
      if (answered) {
        // Hands a code straight to the capture, without typing or a camera.
        award->capture()->offer(QStringLiteral("KV-1002"), true);
        pump(20);
      }
      test::renderScreen(&host->window, QStringLiteral("loyalty_award_%1_%2").arg(answered ? "unknown_sale" : "asking", QLatin1String(look.name)));
      host.reset();
      pump();
    }
  }
  // Puts the language back to English after the last look, so a look's language is not carried
  // further.
  test::setLanguage(c, QStringLiteral("en"));
}

// The charge's remaining states, seven for each look, followed by one inside a panel. The first is
// caught before any answer arrives, so it goes through a separate path below.
TEST_F(QuietSim, ChargeScreens) {
  const std::optional<TicketView> ticket = ticketOf(fireBill());
  ASSERT_TRUE(ticket);
  const ChargeTarget billTarget = BillChargeTarget{*ticket, QStringLiteral("T1")};
  struct Shot {
    const char* name;
    QSize size;
    ChargeTarget target;
    std::function<void(QuietSim&)> edit;
    // On unless a row says otherwise. The loading row turns it off, and its edit is then not run.
    bool load = true;
  };
  const std::vector<Shot> shots{
      {"loading", {1280, 800}, kDefaultCartTarget, [](QuietSim&) {}, false},
      {"online", {1280, 800}, OnlineChargeTarget{test::order(std::nullopt)}, [](QuietSim& t) { t.holder().tender().selectMethod(MethodId("card")); }},
      {"bill_no_till", {1280, 800}, billTarget, [](QuietSim& t) {
         // The empty optional is written out to clear the till; a field left out of copyWith keeps
         // its value.
         t.holder().update([](const CheckoutState& s) { return s.copyWith({.tillId = std::optional<QString>()}); });
       }},
      {"tile_cash", {1280, 800}, kDefaultCartTarget, [](QuietSim& t) { t.holder().tender().selectMethod(MethodId("cash")); }},
      {"tile_wallet", {1280, 800}, kDefaultCartTarget, [](QuietSim& t) { t.holder().tender().selectMethod(MethodId("wallet")); }},
      {"tile_qr", {1280, 800}, kDefaultCartTarget, [](QuietSim& t) { t.holder().tender().selectMethod(MethodId("qr")); }},
      {"split_settled", {1280, 800}, kDefaultCartTarget, [](QuietSim& t) {
         // The order matters: splitting is turned on, cash takes 1000, and card is then given what
         // is left. Filling the rest first would not take the cash into account.
         t.holder().tender().toggleSplit();
         t.holder().tender().setSplitAmount(MethodId("cash"), 1000);
         t.holder().tender().fillSplitRest(MethodId("card"));
       }},
  };
  for (const test::Look& look : test::kLooks) {
    for (const Shot& shot : shots) {
      openLook(shot.size, look);
      shown.emplace(showCharge(host->home, shot.target));
      if (shot.load) {
        pump(20);
        shot.edit(*this);
        pump(20);
      } else {
        // Frames only: the core's answers are not delivered yet.
        for (int i = 0; i < 6; ++i) {
          // Six steps of 40 ms move the clock by 240 ms, so animations get on while just the
          // posted events are delivered. A pump here would let the load finish and the picture
          // would no longer show it.
          clock.advance(Millis{40});
          QCoreApplication::sendPostedEvents();
        }
      }
      test::renderScreen(&host->window, QStringLiteral("charge_%1_%2").arg(QLatin1String(shot.name), QLatin1String(look.name)));
      host.reset();
      pump();
    }
    // Inside a panel host the sheet is a panel page.
    openLook({1280, 800}, look);
    // The second of the pair is the widget inside the panel. Showing the charge from there, and
    // not from the host's home, is what makes it a panel page.
    QWidget* panelHome = openPanel(420).second;
    shown.emplace(showCharge(panelHome, kDefaultCartTarget));
    pump(20);
    holder().tender().selectMethod(MethodId(QStringLiteral("cash")));
    holder().tender().setTendered(2000);
    pump(20);
    test::renderScreen(&host->window, QStringLiteral("charge_panel_page_%1").arg(QLatin1String(look.name)));
    host.reset();
    pump();
  }
  test::setLanguage(c, QStringLiteral("en"));
}

// Takes the award sheet through its states with real sales. Replies are held back in simcore so
// that the pending state lasts long enough to be drawn, and are then let go by hand.
TEST_F(QuietSim, AwardScreens) {
  // Passed to delayReplies to choose which replies are held. If it no longer matched the award
  // call, the reply would come during the pump and the sheet would not be pending.
  constexpr qint32 kAwardOp = 185;
  // A card sale with the demo member.
  const auto sell = [this]() -> std::optional<ChargeOutcome> {
    add(kKarak);
    open({1280, 800});
    member();
    holder().tender().selectMethod(MethodId(QStringLiteral("card")));
    pump();
    auto charging = sheet()->chargeGated();
    pump(30);
    // Read before the reset, while the sheet and its result are still there.
    std::optional<ChargeOutcome> sale = done() ? result() : std::nullopt;
    host.reset();
    pump();
    return sale;
  };
  for (const test::Look& look : test::kLooks) {
    const std::optional<ChargeOutcome> sale = sell();
    // A second sale is needed because the first is collected in the pictures before the offline
    // one, which has to show a sale not yet awarded.
    const std::optional<ChargeOutcome> later = sell();
    ASSERT_TRUE(sale && sale->memberId && later);
    const auto showAward = [&](const ChargeOutcome& o) {
      openLook({420, 800}, look);
      // The builder holds its own copy of the outcome, so it does not depend on the reference
      // passed to showAward.
      SheetBuilder build = [o] { return new LoyaltyAwardSheet(o.paidAt, o.orderId, o.receiptId, o.memberId); };
      launch(showKavroSheet<bool>(host->home, std::move(build), {.size = SheetSize::hug, .maxWidth = 540}), "award screen");
    };
    // The award's replies are held; each is let go here.
    const auto answer = [&] {
      pump(10);
      simcore::TestControl::releaseDelayed();
      pump(20);
    };
    const auto shot = [&](const char* name) {
      test::renderScreen(&host->window, QStringLiteral("loyalty_award_%1_%2").arg(QLatin1String(name), QLatin1String(look.name)));
    };
    // Set before the sheet is shown, because with a member from the sale the award is asked for
    // without waiting for a scan.
    simcore::TestControl::delayReplies(kAwardOp);
    showAward(*sale);
    pump(20);
    auto* award = host->find<LoyaltyAwardSheet>("loyalty-award-sheet");
    ASSERT_TRUE(award);
    EXPECT_TRUE(award->pending());
    shot("pending");
    answer();
    ASSERT_TRUE(award->result());
    EXPECT_GT(award->result()->units(), 0);
    shot("added");
    // The same sale again; then another sale while offline: stored to be sent, no member details.
    struct Again {
      const char* name;
      const ChargeOutcome& sale;
      bool offline;
      bool (LoyaltyAwardOutcome::*outcome)() const noexcept;
    };
    // The first row awards the same sale a second time while online. The second awards the
    // untouched sale with the connection off.
    for (const Again& again : {Again{"collected", *sale, false, &LoyaltyAwardOutcome::alreadyCollected},
                               Again{"queued", *later, true, &LoyaltyAwardOutcome::queued}}) {
      // Set before the sheet opens, since the request goes out as soon as it is shown.
      simcore::TestControl::setOffline(again.offline);
      showAward(again.sale);
      answer();
      // Looked up again because showAward opens a new host, and the earlier pointer belongs to the
      // old one.
      award = host->find<LoyaltyAwardSheet>("loyalty-award-sheet");
      ASSERT_TRUE(award && award->result()) << again.name;
      // Calls the accessor through the pointer; for the collected row this reads
      // alreadyCollected() from the result.
      EXPECT_TRUE(((*award->result()).*again.outcome)()) << again.name;
      shot(again.name);
    }
    // Back online with nothing held, as the next look begins with two sales that need the core's
    // answers.
    simcore::TestControl::setOffline(false);
    simcore::TestControl::releaseDelayed();
    host.reset();
    pump();
  }
  test::setLanguage(c, QStringLiteral("en"));
}

}  // namespace
}  // namespace kavro
