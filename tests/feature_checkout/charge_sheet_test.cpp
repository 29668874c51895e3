// The charge sheet's parts as tables (its header, hint line and block reasons, the dialog's size), the
// gate before a charge, and the confirmation before a loyalty member is removed. The sheet itself
// against simcore is in charge_sim_test.cpp, its quiet rows and loyalty sheets in charge_quiet_test.cpp.
#include <gtest/gtest.h>

#include <QTest>

#include "app_core/app_state_support.h"
#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/button.h"
#include "design_system/modal.h"
#include "feature_checkout/charge_body.h"
#include "feature_checkout/charge_sheet.h"
#include "feature_checkout/checkout_core.h"
#include "feature_checkout/checkout_provider.h"
#include "feature_checkout/overlay_host.h"
#include "toolkit/alive.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using OptText = std::optional<QString>;

// Returns each key unchanged, so the tables below expect keys such as "charge.takeaway" and don't
// depend on a language's texts.
const Translate kKeys = [](const QString& key) { return key; };

// ---- tables --------------------------------------------------------------------------------------

struct DialogCase {
  // Becomes the last part of the generated test's name, so it must be unique in its table and a
  // valid gtest name, without spaces or dashes.
  const char* name;
  QSizeF screen;
  qreal keyboard;
  QSizeF size;
};
class DialogSize : public ::testing::TestWithParam<DialogCase> {};

// One call per row, with no window or sheet: the size is worked out from the screen and the
// keyboard's height alone.
TEST_P(DialogSize, FixedHeightAndLargestWidthFollowScreenAndKeyboard) {
  EXPECT_EQ(chargeDialogSize(GetParam().screen, GetParam().keyboard), GetParam().size);
}

// At 1280 by 800 the dialog has its full 880 by 700. A short screen takes 48 off its height (600
// gives 552) and a narrow one 48 off its width (900 gives 852), each leaving the other side alone.
// The keyboard row is not the same sum: 800 - 300 - 48 would be 452, but 460 is expected, so don't
// fold the rows into one formula.
INSTANTIATE_TEST_SUITE_P(Screens, DialogSize,
                         ::testing::Values(DialogCase{"Large", {1280, 800}, 0, {880, 700}},
                                           DialogCase{"Short", {1024, 600}, 0, {880, 552}},
                                           DialogCase{"Narrow", {900, 800}, 0, {852, 700}},
                                           DialogCase{"Keyboard", {1280, 800}, 300, {880, 460}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the reference and the guest vary between rows; the other fields are fixed so that a
// difference in the header can come from nothing else.
TicketView ticketWith(OptText reference, OptText guest) {
  return TicketView({.id = TicketId(QStringLiteral("tk-1")),
                     .ref = reference,
                     .tableId = TableId(QStringLiteral("tb-4")),
                     .status = QStringLiteral("open"),
                     .guestName = guest,
                     .covers = 2,
                     .totalMinor = 1800,
                     .openedAt = QStringLiteral("2026-12-14T12:00:00Z")});
}

// The amounts agree with each other: 2000 - 100 + 500 = 2400. The name is read as UTF-8 and so may
// be in any script, while id and phone are read as Latin-1. A missing name or phone is passed as
// an empty string, unlike the number, which is nullopt.
DeliveryOrderView onlineOrder(OptText number, const char* id, const char* name, const char* phone) {
  return DeliveryOrderView({.id = QString::fromLatin1(id),
                            .ref = number,
                            .fulfilment = QStringLiteral("pickup"),
                            .status = QStringLiteral("accepted"),
                            .customerName = QString::fromUtf8(name),
                            .customerPhone = QString::fromLatin1(phone),
                            .subtotalMinor = 2000,
                            .discountMinor = 100,
                            .deliveryFeeMinor = 500,
                            .totalMinor = 2400,
                            .placedAt = QStringLiteral("2026-12-14T12:00:00Z"),
                            .prepMinutes = 20,
                            .contactVisible = true});
}

struct HeaderCase {
  const char* name;
  ChargeTarget target;
  // Compared as a whole, so a text that lands in the wrong slot fails even when the joined line
  // would read the same.
  ChargeHeaderParts parts;
};
class Header : public ::testing::TestWithParam<HeaderCase> {};

// References and phones are one left-to-right unit, names isolated: they keep their order beside Arabic.
TEST_P(Header, PartsByTargetKind) { EXPECT_EQ(chargeHeaderParts(GetParam().target, kKeys), GetParam().parts); }

// With a table label, the reference moves from the first slot to the third and pushes out the
// guest: the first bill row has "Huda" but expects only B-7. An online order without a number
// shows "#" and the first six characters of its id, so "dl-123456789" gives "#dl-123", and the
// shorter "dl1" is shown whole. An empty name or phone is dropped together with its separator dot.
INSTANTIATE_TEST_SUITE_P(
    Targets, Header,
    ::testing::Values(
        HeaderCase{"Cart", kDefaultCartTarget, {"", "charge.takeaway", ""}},
        HeaderCase{"BillWithLabelAndReference",
                   BillChargeTarget{ticketWith(QStringLiteral("B-7"), QStringLiteral("Huda")), QStringLiteral("T4")},
                   {"T4", "", "charge.bill \u2066B-7\u2069"}},
        HeaderCase{"BillWithLabelOnly", BillChargeTarget{ticketWith(std::nullopt, QStringLiteral("Huda")), QStringLiteral("T4")},
                   {"T4", "", "Huda"}},
        HeaderCase{"BillWithReferenceOnly", BillChargeTarget{ticketWith(QStringLiteral("B-7"), std::nullopt), std::nullopt},
                   {"\u2066B-7\u2069", "", ""}},
        HeaderCase{"OnlineWithNumber", OnlineChargeTarget{onlineOrder(QStringLiteral("W-12"), "dl-123456789", "Sara", "0500")},
                   {"\u2066W-12\u2069", "", "\u2068Sara\u2069 \u00b7 \u20660500\u2069 \u00b7 delivery.pickup"}},
        HeaderCase{"OnlineWithoutNumber", OnlineChargeTarget{onlineOrder(std::nullopt, "dl-123456789", "", "0500")},
                   {"\u2066#dl-123\u2069", "", "\u20660500\u2069 \u00b7 delivery.pickup"}},
        HeaderCase{"OnlineShortId", OnlineChargeTarget{onlineOrder(std::nullopt, "dl1", "", "")},
                   {"\u2066#dl1\u2069", "", "delivery.pickup"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct HintCase {
  const char* name;
  // Picks the target: the default cart, or a bill with neither reference nor guest.
  bool cart;
  std::optional<CartStaffSummary> staff;
  bool subtotalOnly;
  bool taxInclusive;
  double serviceRate;
  double taxRate;
  // Filled by position in the rows: subtotal, discount, tax, service charge, delivery fee, total.
  // The fee row adds up that way: 2000 - 200 + 0 + 180 + 500 = 2480.
  CheckoutSummary summary;
  QStringList parts;
};
class Hint : public ::testing::TestWithParam<HintCase> {};

// Builds the state by hand, without a core or a notifier, because chargeHintParts works from the
// state, the staff summary and the translator it is given.
TEST_P(Hint, PartsInTheirOrder) {
  const HintCase& c = GetParam();
  CheckoutState s;
  s.target = c.cart ? ChargeTarget(kDefaultCartTarget) : ChargeTarget(BillChargeTarget{ticketWith(std::nullopt, std::nullopt)});
  s.tender = TenderSummaryView(
      {.labelKey = QStringLiteral("order.total"), .subtotalOnly = c.subtotalOnly, .showsChange = true});
  s.taxInclusive = c.taxInclusive;
  s.serviceChargeRate = c.serviceRate;
  s.taxRate = c.taxRate;
  s.summary = c.summary;
  // Amounts are left-to-right isolates inside the running text.
  QStringList plain;
  // The loop variable is a copy on purpose, since remove changes the string in place. Taking the
  // isolates out keeps the expected texts readable, but it also means this test doesn't notice
  // when one is lost.
  for (QString p : chargeHintParts(s, c.staff, kKeys)) plain << p.remove(QChar(0x2066)).remove(QChar(0x2069));
  EXPECT_EQ(plain, c.parts);
}

// U+2212, the real minus sign; a hyphen in an expected text would not match.
const QString kMinus = QString(QChar(0x2212));

// Inclusive tax is named as part of the price (1.30 inside 10.00), while exclusive tax is added
// with a plus (10.00 + 1.50 = 11.50). A tax rate of 0 leaves out the percentage. The staff pool
// counts only for a cart, so the same 7.00 on a bill adds nothing. With subtotalOnly the whole
// line shrinks to one hint when service or exclusive tax is still to come, and to nothing when
// neither is.
INSTANTIATE_TEST_SUITE_P(
    Lines, Hint,
    ::testing::Values(
        HintCase{"InclusiveTaxWithRate", false, std::nullopt, false, true, 0, 0.15, {1000, 0, 130, 0, 0, 1000},
                 {"order.subtotal 10.00", "charge.vat_included 15% 1.30"}},
        HintCase{"ExclusiveTaxNoRate", false, std::nullopt, false, false, 0, 0, {1000, 0, 150, 0, 0, 1150},
                 {"order.subtotal 10.00", "order.tax +1.50"}},
        HintCase{"DiscountServiceAndDeliveryFee", false, std::nullopt, false, true, 0.1, 0, {2000, 200, 0, 180, 500, 2480},
                 {"order.subtotal 20.00", "order.discount " + kMinus + "2.00", "order.service_charge 1.80",
                  "receipt.delivery_fee 5.00"}},
        HintCase{"StaffPoolOnACart", true, CartStaffSummary(0, 700, 250), false, true, 0, 0, {950, 0, 0, 0, 0, 950},
                 {"staff_pool.badge " + kMinus + "7.00", "staff_pool.line_extras 2.50", "order.subtotal 9.50"}},
        HintCase{"StaffPoolIgnoredOnABill", false, CartStaffSummary(0, 700, 0), false, true, 0, 0, {950, 0, 0, 0, 0, 950},
                 {"order.subtotal 9.50"}},
        HintCase{"SubtotalOnlyWithService", false, std::nullopt, true, true, 0.1, 0, {1000, 0, 0, 0, 0, 1000},
                 {"charge.subtotal_hint"}},
        HintCase{"SubtotalOnlyExclusiveTax", false, std::nullopt, true, false, 0, 0, {1000, 0, 0, 0, 0, 1000},
                 {"charge.subtotal_hint"}},
        HintCase{"SubtotalOnlyInclusiveNoServiceIsEmpty", false, std::nullopt, true, true, 0, 0,
                 {1000, 0, 0, 0, 0, 1000}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReasonCase {
  const char* name;
  bool loaded;
  std::optional<QString> till;
  QList<PaymentMethodView> methods;
  bool split;
  std::optional<MethodId> selected;
  // Empty when no reason is shown, which covers a sheet still loading as well as one that may
  // charge.
  const char* key;
};
class Reason : public ::testing::TestWithParam<ReasonCase> {};

// Nothing is tendered or shared out yet: the short amount and the split rest both equal the total
// of 1000, so the cash and split rows are blocked by their amounts.
TEST_P(Reason, KeyByBlock) {
  const ReasonCase& c = GetParam();
  CheckoutState s;
  s.target = kDefaultCartTarget;
  s.loaded = c.loaded;
  s.tillId = c.till;
  s.paymentMethods = c.methods;
  s.splitMode = c.split;
  // CashNotTendered leaves this empty and still expects the cash reason, so a lone method counts
  // as picked. With two methods the same empty value gives charge.reason_method.
  s.selectedMethodId = c.selected;
  s.summary.totalMinor = 1000;
  s.tender = TenderSummaryView({.chargeMinor = 1000,
                                .cashDueMinor = 1000,
                                .shortMinor = 1000,
                                .splitRestMinor = 1000,
                                .labelKey = QStringLiteral("order.total"),
                                .showsChange = true});
  EXPECT_EQ(chargeReasonKey(s), QString::fromLatin1(c.key));
}

const OptText kTill = QStringLiteral("till-1");
// Several rows have more than one thing in the way, and so fix which reason wins. NoTill also has
// cash with nothing tendered, yet expects the missing shift. CardMayCharge keeps the short amount
// of 1000 and expects no reason, because being short blocks cash and not a card.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Reason,
    ::testing::Values(ReasonCase{"Loading", false, kTill, {test::kCash}, false, std::nullopt, ""},
                      ReasonCase{"NoTill", true, std::nullopt, {test::kCash}, false, std::nullopt, "waiter.need_shift"},
                      ReasonCase{"NoMethods", true, kTill, {}, false, std::nullopt, "charge.no_methods"},
                      ReasonCase{"SplitNotAllocated", true, kTill, {test::kCash, test::kCard}, true, std::nullopt,
                                 "charge.reason_split"},
                      ReasonCase{"CashNotTendered", true, kTill, {test::kCash}, false, std::nullopt, "charge.reason_cash"},
                      ReasonCase{"NoMethodPicked", true, kTill, {test::kCash, test::kCard}, false, std::nullopt,
                                 "charge.reason_method"},
                      ReasonCase{"CardMayCharge", true, kTill, {test::kCash, test::kCard}, false, MethodId(QStringLiteral("card")),
                                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the gate ------------------------------------------------------------------------------------

struct GateCase {
  const char* name;
  bool bill;
  const char* decision;
  const char* reason;
  std::optional<bool> managerApproves;  // none: no manager is asked
  bool charges;
  const char* error;  // the banner's text, empty for none
  // True only where a manager approved; the approval must then be in the checkout state, not just
  // in the gate's result.
  bool approvalStored;
};
// Member order matters, because members are destroyed in reverse: the subscription goes before its
// container, and the container before the fake clock it ran under.
class Gate : public ::testing::TestWithParam<GateCase> {
 protected:
  ScopedFakeClock clock;
  // Kept under its concrete type so that a test can set its hooks, while the container gets the
  // same object as a KavroBridge.
  std::shared_ptr<test::CheckoutCore> core = std::make_shared<test::CheckoutCore>();
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core))}};
  // Holds a listener on the checkout for the whole test, so its state is not left without one
  // between steps.
  Subscription keep = container.listen(checkoutProvider, [](const CheckoutState&) {});
  // Stands in for the sheet's lifetime: the gate gets its token, and killing it plays the sheet
  // going away.
  AliveGuard alive;
};

const ApprovalView kApproval({.auxText = QStringLiteral("ap-1"),
                              .auxRef = QStringLiteral("mgr-1"),
                              .auxCode = QStringLiteral("1"),
                              .auxName = QStringLiteral("Mona")});

// Runs each row through the real notifier: the core answers with the row's decision, the asker
// plays the manager, and the checks cover the result, the number of questions, the banner and the
// stored approval.
TEST_P(Gate, DecidesWhetherTheChargeGoesAhead) {
  const GateCase& c = GetParam();
  core->onDecideBillDiscount = [&c](const TicketId&, const OptText&, const OptText&, const std::optional<double>&) {
    return ActDecisionView(QString::fromLatin1(c.decision), QString::fromLatin1(c.reason));
  };
  CheckoutNotifier& holder = container.notifier(checkoutProvider);
  auto started = holder.start(c.bill ? ChargeTarget(BillChargeTarget{test::ticket(std::nullopt), QStringLiteral("T4")})
                                     : ChargeTarget(kDefaultCartTarget));
  // Lets start finish first, so that the gate finds the row's target in the state.
  clock.flush();
  QStringList asked;
  // The coroutine reaches its captures through the lambda object, so ask has to outlive the task.
  // It does, as a local declared before gate; a temporary lambda in the call might not.
  ApprovalAsker ask = [&](const QString& reason) -> QCoro::Task<std::optional<ApprovalView>> {
    asked << reason;
    co_return c.managerApproves.value_or(false) ? std::optional<ApprovalView>(kApproval) : std::nullopt;
  };
  auto gate = passChargeGate(holder, ask, alive.token());
  clock.flush();
  EXPECT_EQ(test::takeResult(gate), c.charges);
  // Tests whether the optional holds a value, not the value: ApprovalCancelled holds false and
  // still expects one question.
  EXPECT_EQ(asked.size(), c.managerApproves ? 1 : 0);
  EXPECT_EQ(holder.state().error ? holder.state().error->of(*core) : QString(), QString::fromLatin1(c.error));
  EXPECT_EQ(holder.state().billDiscountApproval.has_value(), c.approvalStored);
}

// The cart row has a core that would deny, and charges all the same, which shows that a cart is
// not put to it. A word the gate doesn't know is refused like a deny, with its reason as the
// banner. A blank reason (" ") counts as none and falls back to err.generic. A manager who cancels
// stops the charge without a banner.
INSTANTIATE_TEST_SUITE_P(
    Decisions, Gate,
    ::testing::Values(GateCase{"CartHasNoDecision", false, "deny", "no", std::nullopt, true, "", false},
                      GateCase{"Allow", true, "allow", "", std::nullopt, true, "", false},
                      GateCase{"Deny", true, "deny", "Too large", std::nullopt, false, "Too large", false},
                      GateCase{"DenyWithoutReason", true, "deny", " ", std::nullopt, false, "err.generic", false},
                      GateCase{"UnknownWord", true, "maybe", "Ask later", std::nullopt, false, "Ask later", false},
                      GateCase{"ApprovalGiven", true, "needs_approval", "Manager", true, true, "", true},
                      GateCase{"ApprovalCancelled", true, "needs_approval", "Manager", false, false, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Gate, AnApprovalArrivingAfterTheSheetWentChargesNothing) {
  core->onDecideBillDiscount = [](const TicketId&, const OptText&, const OptText&, const std::optional<double>&) {
    return ActDecisionView(QStringLiteral("needs_approval"), QStringLiteral("Manager"));
  };
  CheckoutNotifier& holder = container.notifier(checkoutProvider);
  auto started = holder.start(ChargeTarget(BillChargeTarget{test::ticket(std::nullopt), QStringLiteral("T4")}));
  clock.flush();
  // Holds the manager's answer back until the test completes it.
  Completer<> manager;
  ApprovalAsker ask = [&](const QString&) -> QCoro::Task<std::optional<ApprovalView>> {
    co_await manager.future();
    co_return kApproval;
  };
  auto gate = passChargeGate(holder, ask, alive.token());
  // Killed before the answer and before the clock is flushed, so at whatever step the gate is
  // waiting, it goes on with a dead token and has to return false without storing the approval.
  alive.kill();
  manager.complete();
  clock.flush();
  EXPECT_FALSE(test::takeResult(gate));
  EXPECT_FALSE(holder.state().billDiscountApproval);
}

// Goes through the dialog twice, first cancelling and then confirming, with a fresh counter each
// time. The callback must run once on the confirm button and not at all on the other.
TEST(RemoveMember, ClearsOnlyOnTheConfirmButton) {
  ScopedFakeClock clock;
  auto core = std::make_shared<test::FakeKavroBridge>();
  core->onTr = [](const QString& key) { return key; };
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core))}};
  test::OverlayHost host(container);
  for (const bool confirm : {false, true}) {
    int cleared = 0;
    auto asked = confirmRemoveMember(host.home, *core, [&] { ++cleared; });
    // Time for the dialog to open before its button is clicked. The same wait after the click lets
    // it close, so the second round doesn't find the first dialog's body by name.
    clock.advance(Millis{400});
    auto* body = dynamic_cast<KavroModalBody*>(host.nav->findChild<QWidget*>(QStringLiteral("modal-body")));
    ASSERT_TRUE(body);
    KavroButton* button = confirm ? body->primaryButton() : body->secondaryButton();
    EXPECT_EQ(button->label(), confirm ? QStringLiteral("loyalty.remove") : QStringLiteral("common.cancel"));
    QTest::mouseClick(button, Qt::LeftButton);
    clock.advance(Millis{400});
    EXPECT_TRUE(asked.isReady());
    EXPECT_EQ(cleared, confirm ? 1 : 0);
  }
}

}  // namespace
}  // namespace kavro
