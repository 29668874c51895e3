// The charge sheet's quiet rows: which rows a state shows and what they say, as a table of states;
// what each row's tap and close tile call; the tip block's chips and its field kept while typing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "design_system/amount_field.h"
#include "design_system/chips.h"
#include "design_system/field.h"
#include "feature_checkout/checkout_core.h"
#include "feature_checkout/payment_methods.h"
#include "feature_checkout/quiet_rows.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using OptText = std::optional<QString>;
// Texts answer their keys; the counted loyalty units hold their count, the balance left its units.
const Translate kKeys = [](const QString& key) {
  // These two texts must contain {count}, because the code under test puts the number into the
  // text it gets back. A plain key would drop the number from the row.
  if (key == QLatin1String("loyalty.unit_points") || key == QLatin1String("loyalty.unit_orders"))
    return QStringLiteral("{count} ") + key;
  // The singular has its own key ending in ".one". It answers with a different word, so a test can
  // see which form was picked: 1 gives unit_order and 5 gives unit_orders.
  if (key == QLatin1String("loyalty.unit_orders.one")) return QStringLiteral("{count} loyalty.unit_order");
  if (key == QLatin1String("loyalty.left")) return QStringLiteral("{units} loyalty.left");
  return key;
};

// Nothing here switches the preset on, so a cart that lists only this one is expected to show no
// discount row.
const DiscountView kInactive({.id = QStringLiteral("disc-old"),
                              .name = QStringLiteral("Old"),
                              .kind = QStringLiteral("percentage"),
                              .value = 0.2});
const LoyaltyProgrammeView kProgramme(true, QString(), QStringLiteral("Coffee card"), QString());
// The name holds only spaces. The loyalty row must treat it as missing and use the general title
// charge.member.
const LoyaltyProgrammeView kBlankProgramme(true, QString(), QStringLiteral("  "), QString());
const LoyaltyProgrammeView kProgrammeOff(false, QString(), QStringLiteral("Coffee card"), QString());

// The balance is 5 for either unit. "points" leads to the points text and "visits" to the orders
// text, as the expected rows show.
LoyaltyScanView huda(const char* unit = "points") {
  return LoyaltyScanView({.member = LoyaltyMemberView({.id = QStringLiteral("lm-001"),
                                                       .name = QStringLiteral("Huda Salem"),
                                                       .unitKind = QString::fromLatin1(unit),
                                                       .balance = 5,
                                                       .goal = 8})});
}

// Only the name and the quantity vary. The quantity decides whether a ticked reward shows a count
// such as 2/3.
RewardLineInput line(const char* name, qint32 quantity) {
  return RewardLineInput({.name = QString::fromLatin1(name),
                          .auxPosition = 0,
                          .auxNote = QStringLiteral("rw"),
                          .quantity = quantity,
                          .auxMinor = 900});
}

RewardBoardView board(QList<RewardLineState> lines, qint64 left, OptText note = std::nullopt) {
  return RewardBoardView({.lines = std::move(lines), .balanceLeft = left, .note = std::move(note)});
}

// The base for the other states: loaded, with cash and card, and no discount, customer, programme
// or tip. Cases add only what they are about, so a row beyond the tip row comes from that
// addition.
CheckoutState cart() {
  CheckoutState s;
  s.target = ChargeTarget(kDefaultCartTarget);
  s.loaded = true;
  s.currency = QStringLiteral("SAR");
  s.paymentMethods = {test::kCash, test::kCard};
  return s;
}
// Differs from the cart only in its target, so a difference in rows between the two comes from the
// kind of target.
CheckoutState bill() {
  CheckoutState s = cart();
  s.target = ChargeTarget(BillChargeTarget{test::ticket(std::nullopt), QStringLiteral("T4")});
  return s;
}
// An online order keeps the cart's methods and currency. Its missing rows are therefore due to the
// target and not to missing data.
CheckoutState online() {
  CheckoutState s = cart();
  s.target = ChargeTarget(OnlineChargeTarget{test::order(std::nullopt)});
  return s;
}

struct RowsCase {
  const char* name;
  // A function and not a finished state, so the state is built inside the running test and not
  // while the table is set up.
  std::function<CheckoutState()> state;
  QuietRowsInputs inputs;
  QStringList rows;  // "kind: title | value", the close tile's label after " x "
  // True unless a case says otherwise; the two online order cases pass false.
  bool hairlines = true;
};

// The switch has no default, so a compiler that warns about unhandled enum values will point here
// when a row kind is added. The return after it serves only values outside the enum.
QString kindName(QuietRowKind k) {
  switch (k) {
    case QuietRowKind::discount: return QStringLiteral("discount");
    case QuietRowKind::service: return QStringLiteral("service");
    case QuietRowKind::customer: return QStringLiteral("customer");
    case QuietRowKind::useLoyalty: return QStringLiteral("link");
    case QuietRowKind::loyalty: return QStringLiteral("loyalty");
    case QuietRowKind::reward: return QStringLiteral("reward");
    case QuietRowKind::rewardsText: return QStringLiteral("text");
    case QuietRowKind::tip: return QStringLiteral("tip");
    case QuietRowKind::addTip: return QStringLiteral("addTip");
  }
  return {};
}

// Turns the model into one line of text per row, so a case can state its rows, their order and
// their parts as plain strings. Parts that are absent leave no separator behind.
QStringList shown(const QuietRowsModel& model) {
  QStringList out;
  for (const QuietRowSpec& r : model.rows) {
    QString s = kindName(r.kind) + QStringLiteral(": ") + r.title;
    if (!r.value.isEmpty()) s += QStringLiteral(" | ") + r.value;
    if (r.closeLabel) s += QStringLiteral(" x ") + *r.closeLabel;
    if (r.reward) {
      // The tap mark is written for reward rows only. Whether other rows can be tapped is not part
      // of this text; the view tests below cover that by clicking.
      s += r.tappable ? QStringLiteral(" [tap]") : QString();
      // A ticked reward without a count prints "-", which keeps "ticked with no count" apart from
      // "not ticked".
      if (r.reward->ticked) s += QStringLiteral(" ticked ") + r.reward->count.value_or(QStringLiteral("-"));
      if (r.reward->note) s += QStringLiteral(" note ") + *r.reward->note;
    }
    out.append(s);
  }
  return out;
}

// The two rights are kept apart so a case can grant one without the other.
const QuietRowsInputs kManual{.manualDiscount = true};
const QuietRowsInputs kCustomers{.attachCustomers = true};
// The row that ends the list for carts and bills while the tip is closed. It has no value, so
// there is no bar after the title.
const QString kAddTip = QStringLiteral("addTip: charge.add_tip");

class Rows : public ::testing::TestWithParam<RowsCase> {};

// The lists are compared whole, so a row too many, a missing one or a changed order fails the
// case.
TEST_P(Rows, ShowRuleAndValue) {
  const RowsCase& c = GetParam();
  const QuietRowsModel model = quietRowsModel(c.state(), c.inputs, kKeys);
  EXPECT_EQ(shown(model), c.rows);
  EXPECT_EQ(model.hairlines, c.hairlines);
}

INSTANTIATE_TEST_SUITE_P(
    States, Rows,
    ::testing::Values(
        RowsCase{"CartWithoutPresetsOrRights", cart, {}, {kAddTip}},
        RowsCase{"CartWithManualRightNoDiscount", cart, kManual, {"discount: order.discount | order.no_discount", kAddTip}},
        RowsCase{"CartWithOnlyInactivePresets",
                 [] {
                   CheckoutState s = cart();
                   // A preset is listed, but it is inactive and the manual right is missing, so
                   // there is nothing to pick and the row stays away.
                   s.discounts = {kInactive};
                   return s;
                 },
                 {}, {kAddTip}},
        RowsCase{"CartPresetLabelWithAmount",
                 [] {
                   CheckoutState s = cart();
                   s.discounts = {test::kTenOff};
                   s.cartDiscount = CartDiscountView({.kind = QStringLiteral("preset"),
                                                      .presetId = QStringLiteral("disc-10"),
                                                      .auxMinor = 160});
                   // 160 minor units appear as 1.60 after the minus sign. The label in front comes
                   // from the inputs, not from the state.
                   s.summary.discountMinor = 160;
                   return s;
                 },
                 {.cartDiscountLabel = QStringLiteral("Regular 10%")},
                 {"discount: order.discount | Regular 10% \u00b7 \u2212\u20661.60\u2069", kAddTip}},
        RowsCase{"CartPresetNoLongerListedFallsBackToThePick",
                 [] {
                   CheckoutState s = cart();
                   s.discounts = {test::kTenOff};
                   // The cart points at a preset that is not in the list, and no label is passed
                   // in. The row stays because an active preset can be picked, but it reads as if
                   // no discount were set.
                   s.cartDiscount = CartDiscountView(
                       {.kind = QStringLiteral("preset"), .presetId = QStringLiteral("disc-gone")});
                   return s;
                 },
                 {}, {"discount: order.discount | order.no_discount", kAddTip}},
        RowsCase{"BillWithoutActiveDiscountEvenWithRights", bill, kManual, {kAddTip}},
        RowsCase{"BillPickedWithAmount",
                 [] {
                   CheckoutState s = bill();
                   s.discounts = {test::kTenOff};
                   // On a bill the chosen preset comes through the inputs and the amount through
                   // the summary. The value joins the name "Regular 10%", the rate 10% and the
                   // amount, 180 shown as 1.80, so the doubled 10% is expected.
                   s.summary.discountMinor = 180;
                   return s;
                 },
                 {.picked = test::kTenOff},
                 {"discount: order.discount | Regular 10% 10% \u00b7 \u2212\u20661.80\u2069", kAddTip}},
        RowsCase{"BillPickedWithoutAmount",
                 [] {
                   CheckoutState s = bill();
                   // The summary has no discount amount here, so the value ends after the rate,
                   // with no dot and no zero.
                   s.discounts = {test::kTenOff};
                   return s;
                 },
                 {.picked = test::kTenOff}, {"discount: order.discount | Regular 10% 10%", kAddTip}},
        RowsCase{"BillServiceChargeOffered",
                 [] {
                   CheckoutState s = bill();
                   s.canWaiveService = true;
                   // The row needs the right to waive and a charge above zero. This case has both;
                   // the zero charge case further down keeps the right and drops the charge.
                   s.summary.serviceChargeMinor = 200;
                   return s;
                 },
                 {}, {"service: order.service_charge | checkout.remove_service", kAddTip}},
        RowsCase{"BillServiceChargeWaivedStaysToUndo",
                 [] {
                   CheckoutState s = bill();
                   s.canWaiveService = true;
                   // No charge is left once it is waived. The row must stay all the same, or the
                   // user could not bring the charge back.
                   s.waiveService = true;
                   return s;
                 },
                 {}, {"service: checkout.service_removed_hint | checkout.keep_service", kAddTip}},
        RowsCase{"BillZeroServiceChargeHidden",
                 [] {
                   CheckoutState s = bill();
                   s.canWaiveService = true;
                   return s;
                 },
                 {}, {kAddTip}},
        RowsCase{"CartNeverWaives",
                 [] {
                   CheckoutState s = cart();
                   // The same right and charge that give a bill its service row give a cart none.
                   s.canWaiveService = true;
                   s.summary.serviceChargeMinor = 200;
                   return s;
                 },
                 {}, {kAddTip}},
        RowsCase{"CustomerNoneAndProgrammeOff",
                 [] {
                   CheckoutState s = cart();
                   // A programme that is switched off hides the loyalty row, even though it has a
                   // name.
                   s.loyaltyProgramme = kProgrammeOff;
                   return s;
                 },
                 kCustomers, {"customer: customers.attach | customers.search_hint", kAddTip}},
        RowsCase{"CustomerWithLoyaltyKeyOffersTheLink",
                 [] {
                   CheckoutState s = cart();
                   s.loyaltyProgramme = kBlankProgramme;
                   // The second argument is the customer's loyalty key. With it the row adds the
                   // member word and the link to use that loyalty appears, as no member is
                   // attached yet.
                   s.customer = test::customer("cus-001", QStringLiteral("lm-001"));
                   return s;
                 },
                 kCustomers,
                 {"customer: customers.attach | Sara \u00b7 customers.member x customers.remove",
                  "link: customers.use_loyalty", "loyalty: charge.member | loyalty.scan_card", kAddTip}},
        RowsCase{"MemberAttachedWithNothingClaimable",
                 [] {
                   CheckoutState s = cart();
                   s.loyaltyProgramme = kProgramme;
                   // This customer has no loyalty key, so there is no member word and no link. The
                   // member in the loyalty row comes from the scan alone.
                   s.customer = test::customer("cus-002");
                   s.loyaltyScan = huda();
                   // A board without lines gives one text row saying that nothing can be claimed.
                   // The balance of 5 is not repeated there, since the loyalty row already shows
                   // it.
                   s.rewardBoard = board({}, 5);
                   return s;
                 },
                 kCustomers,
                 {"customer: customers.attach | Sara x customers.remove",
                  "loyalty: Coffee card | \u2068Huda Salem\u2069 \u00b7 \u20665\u2069 loyalty.unit_points x loyalty.remove",
                  "text: loyalty.nothing_claimable", kAddTip}},
        RowsCase{"MemberWithPickedAndBlockedRewards",
                 [] {
                   CheckoutState s = cart();
                   s.loyaltyProgramme = kProgramme;
                   s.loyaltyScan = huda("visits");
                   // The quantities are matched with the board by line index. Two of three
                   // Croissants picked read "2/3", while the single Karak is ticked without a
                   // count. Cake is not selectable, so it has no tap mark and shows its note.
                   s.rewardLines = {line("Croissant", 3), line("Karak", 1), line("Cake", 1)};
                   s.rewardBoard = board({RewardLineState({.selectable = true,
                                                           .auxNumber = 5,
                                                           .picked = 2,
                                                           .auxSecondNumber = 1800,
                                                           .trailingLabel = QStringLiteral("5 pts")}),
                                          RewardLineState({.lineIndex = 1,
                                                           .selectable = true,
                                                           .auxNumber = 5,
                                                           .picked = 1,
                                                           .auxSecondNumber = 700,
                                                           .trailingLabel = QStringLiteral("5 pts")}),
                                          RewardLineState({.lineIndex = 2,
                                                           .auxNumber = 9,
                                                           .note = QStringLiteral("4 more needed"),
                                                           .trailingLabel = QStringLiteral("9 pts")})},
                                         1, QStringLiteral("note"));
                   // One unit is left on the board, so the closing text uses the singular word,
                   // puts it into the "left" text and adds the board's note after a dot.
                   return s;
                 },
                 {},
                 {"loyalty: Coffee card | \u2068Huda Salem\u2069 \u00b7 \u20665\u2069 loyalty.unit_orders x loyalty.remove",
                  "reward: Croissant | 5 pts [tap] ticked 2/3", "reward: Karak | 5 pts [tap] ticked -",
                  "reward: Cake | 9 pts note 4 more needed",
                  "text: \u20661\u2069 loyalty.unit_order loyalty.left \u00b7 note", kAddTip}},
        RowsCase{"TipOpen",
                 [] {
                   CheckoutState s = cart();
                   // An open tip replaces the add row. Its close tile is the way back, so the two
                   // rows do not appear together.
                   s.tipOpen = true;
                   return s;
                 },
                 {}, {"tip: order.tip x charge.remove_tip"}},
        RowsCase{"OnlineOrderOnlyTheCustomerWithoutHairlines",
                 [] {
                   CheckoutState s = online();
                   // An active preset, a programme and both rights are present, and still only the
                   // customer row is shown. The target alone rules out the discount, loyalty and
                   // tip rows.
                   s.discounts = {test::kTenOff};
                   s.loyaltyProgramme = kProgramme;
                   return s;
                 },
                 {.manualDiscount = true, .attachCustomers = true},
                 {"customer: customers.attach | customers.search_hint"}, false},
        RowsCase{"OnlineOrderWithoutTheCustomerRightShowsNothing", online, kManual, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The first check compares with effectiveMethodId and not with a fixed id, so it holds to the rule
// of falling back. The second sets cash for the tip while card pays, so the two answers cannot be
// confused.
TEST(TipChips, TheTipsOwnMethodElseTheEffectiveOne) {
  CheckoutState s = cart();
  s.selectedMethodId = MethodId(QStringLiteral("card"));
  EXPECT_EQ(tipChipSelection(s), s.effectiveMethodId());
  s.tipMethodId = MethodId(QStringLiteral("cash"));
  EXPECT_EQ(tipChipSelection(s), MethodId(QStringLiteral("cash")));
}

// ---- the view ------------------------------------------------------------------------------------

class RowsView : public ::testing::Test {
 protected:
  ScopedFakeClock clock;
  QWidget window;
  // One list for all the callbacks, so a test can check the order of calls and also that a tap
  // caused none.
  QStringList heard;
  QuietRows* rows = nullptr;

  void SetUp() override {
    window.resize(480, 900);
    // The rows get window as their parent and are deleted with it. A bool put through arg() is
    // written as a number, so waiving is heard as "waive 1".
    rows = new QuietRows(
        {
            .pickDiscount = [this] { heard << "pickDiscount"; },
            .scanLoyalty = [this] { heard << "scanLoyalty"; },
            .removeMember = [this] { heard << "removeMember"; },
            .pickCustomer = [this] { heard << "pickCustomer"; },
            .openCustomer = [this] { heard << "openCustomer"; },
            .removeCustomer = [this] { heard << "removeCustomer"; },
            .useCustomerLoyalty = [this] { heard << "useCustomerLoyalty"; },
            .toggleReward = [this](quint32 i) { heard << QStringLiteral("toggleReward %1").arg(i); },
            .openTip = [this] { heard << "openTip"; },
            .closeTip = [this] { heard << "closeTip"; },
            .tip = [this](qint64 a) { heard << QStringLiteral("tip %1").arg(a); },
            .tipMethod = [this](const MethodId& id) { heard << "tipMethod " + id.wire(); },
            .waiveService = [this](bool w) { heard << QStringLiteral("waive %1").arg(w); },
        },
        &window);
    rows->setGeometry(0, 0, 480, 900);
    window.show();
    // The tip test sets focus and types, which needs an active window.
    QApplication::setActiveWindow(&window);
  }
  // The order matters: the update changes the rows, the queued events settle their layout, and
  // only then is the widget sized to its content. Taps work out their point from these sizes.
  void show(const CheckoutState& s, const QuietRowsInputs& in) {
    rows->update(s, in, kKeys);
    QCoreApplication::sendPostedEvents();
    rows->adjustSize();
  }
  void tap(QWidget* w) {
    // In a helper this assertion ends only the helper. The test goes on, so a missing widget shows
    // up again as a missing entry in heard.
    ASSERT_TRUE(w);
    // The click lands near the left edge at mid height, not in the centre of the widget.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, w->height() / 2));
    // Moves fake time on after each tap, so two taps in a row do not fall at the same instant.
    clock.advance(Millis{400});
  }
  // The row must be on show, because its pointer is used unchecked. A row without a close tile
  // gives null, which tap reports.
  QWidget* closeOf(QuietRowKind k) { return rows->row(k)->findChild<QWidget*>(QStringLiteral("quiet.close")); }
};

TEST_F(RowsView, EachRowCallsItsAction) {
  CheckoutState s = bill();
  s.discounts = {test::kTenOff};
  s.canWaiveService = true;
  s.summary.serviceChargeMinor = 200;
  s.loyaltyProgramme = kProgramme;
  // The manual right is not granted here. The discount row is there because the bill has an active
  // preset to pick.
  show(s, kCustomers);
  tap(rows->row(QuietRowKind::discount));
  tap(rows->row(QuietRowKind::service));
  tap(rows->row(QuietRowKind::customer));
  tap(rows->row(QuietRowKind::loyalty));
  tap(rows->row(QuietRowKind::addTip));
  EXPECT_EQ(heard, (QStringList{"pickDiscount", "waive 1", "pickCustomer", "scanLoyalty", "openTip"}));

  heard.clear();
  // With a customer and a member attached, the same two rows behave differently: the customer row
  // opens the customer instead of picking one, and the loyalty row stops scanning. Their close
  // tiles do the removing.
  s.customer = test::customer("cus-001", QStringLiteral("lm-001"));
  s.loyaltyScan = huda();
  s.rewardLines = {line("Croissant", 1), line("Cake", 1)};
  s.rewardBoard =
      board({RewardLineState({.selectable = true, .auxNumber = 5, .trailingLabel = QStringLiteral("5")}),
             RewardLineState({.lineIndex = 1,
                              .auxNumber = 9,
                              .note = QStringLiteral("4 more needed"),
                              .trailingLabel = QStringLiteral("9")})},
            5);
  show(s, kCustomers);
  tap(rows->row(QuietRowKind::customer));
  tap(closeOf(QuietRowKind::customer));
  tap(rows->row(QuietRowKind::loyalty));  // with a member the row itself does nothing
  tap(closeOf(QuietRowKind::loyalty));
  const QList<QWidget*> all = rows->rowWidgets();
  QList<QWidget*> rewards;
  // The row widgets and the model's rows run in parallel, so one index serves both. This finds the
  // reward rows wherever the others put them.
  for (int i = 0; i < all.size(); ++i)
    if (rows->model().rows[i].kind == QuietRowKind::reward) rewards.append(all[i]);
  ASSERT_EQ(rewards.size(), 2);
  tap(rewards[0]);
  tap(rewards[1]);  // blocked: no tap
  // Six taps give four calls: the loyalty row and the blocked reward stay silent. The number in
  // "toggleReward 0" is the reward's line index, not its place among the rows.
  EXPECT_EQ(heard, (QStringList{"openCustomer", "removeCustomer", "removeMember", "toggleReward 0"}));
}

TEST_F(RowsView, TheTipFieldKeepsFocusAndCaretAndTheChipsFollowTheSelection) {
  CheckoutState s = cart();
  s.tipOpen = true;
  s.selectedMethodId = MethodId(QStringLiteral("card"));
  // The field pointers taken next must stay valid through the later calls to show. That is the
  // point of the test: updates may not rebuild the field.
  show(s, {});
  KavroAmountField* field = rows->tipField();
  ASSERT_TRUE(field);
  EXPECT_EQ(field->field()->input()->accessibleName(), QStringLiteral("order.tip")) << "named by what it is for";
  QLineEdit* input = field->field()->input();
  input->setFocus();
  QTest::keyClicks(input, QStringLiteral("5"));
  // Typing "5" passes 500, as the field works in major units and the callback in minor ones.
  EXPECT_EQ(heard.last(), QStringLiteral("tip 500"));
  // The reported amount is stored and shown again, as the holder of the state would do between two
  // keys. Typing ".5" after that must continue the same text and give 5.5, or 550.
  s.tipMinor = 500;
  show(s, {});
  QTest::keyClicks(input, QStringLiteral(".5"));
  s.tipMinor = 550;
  show(s, {});
  EXPECT_EQ(rows->tipField(), field);
  EXPECT_TRUE(input->hasFocus());
  // The text stays as typed and is not rewritten to "5.50". Position 3 for the caret is its end.
  EXPECT_EQ(input->text(), QStringLiteral("5.5"));
  EXPECT_EQ(input->cursorPosition(), 3);
  // An emptied field passes 0.
  input->selectAll();
  QTest::keyClick(input, Qt::Key_Backspace);
  EXPECT_EQ(heard.last(), QStringLiteral("tip 0"));

  // The chips follow the order of the payment methods, so chip 0 is cash and chip 1 is card.
  const QList<KavroChip*> chips = rows->tipChips();
  ASSERT_EQ(chips.size(), 2);
  EXPECT_FALSE(chips[0]->isSelected());
  EXPECT_TRUE(chips[1]->isSelected()) << "the effective method until a tip method is picked";
  // The tap only reports the method. The chips change after the state gets the tip method and is
  // shown again, which the next steps do by hand.
  tap(chips[0]);
  EXPECT_EQ(heard.last(), QStringLiteral("tipMethod cash"));
  s.tipMethodId = MethodId(QStringLiteral("cash"));
  show(s, {});
  EXPECT_TRUE(chips[0]->isSelected());
  EXPECT_FALSE(chips[1]->isSelected());
  tap(closeOf(QuietRowKind::tip));
  EXPECT_EQ(heard.last(), QStringLiteral("closeTip"));

  // With a single method there is nothing to choose. The chip is still in the list but hidden, so
  // the check asks for its visibility within rows and not for an empty list.
  s.paymentMethods = {test::kCash};
  show(s, {});
  EXPECT_FALSE(rows->tipChips().first()->isVisibleTo(rows)) << "one method: no chips";
}

}  // namespace
}  // namespace kavro
