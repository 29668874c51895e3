// The sale panel and the orders tab over the history's fake core: the panel in each sale state, the
// totals, modifier texts, reprint outcomes and its busy guard; the screen's wide rule at its edge,
// own-till paging, no own till, the subtitle, the offline states, the filter chips and the sale
// page's fallback; and the tab rendered for a person to look at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include "app_core/app_toast.h"
#include "app_core/connectivity_state.h"
#include "app_core/shell_state.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/data_table.h"
#include "design_system/design_support.h"
#include "design_system/field.h"
#include "design_system/page.h"
#include "design_system/states.h"
#include "design_system/tab_stack.h"
#include "design_system/sheet.h"
#include "feature_checkout/chit_preview.h"
#include "feature_history/history_scene.h"
#include "feature_history/history_state.h"
#include "feature_history/order_history_screen.h"
#include "feature_history/orders_table.h"
#include "feature_history/sale_panel.h"
#include "feature_history/void_sheet.h"
#include "harness/screens.h"
#include "harness/shown.h"

namespace kavro {
namespace {

using test::firstOf;
using test::named;
using test::saleOf;

// The receipt supplies discount, service and tip for a sale whose detail is not there; its other
// figures stay those of receiptOf().
ReceiptView receiptWith(qint64 discount, qint64 service, qint64 tip) {
  return test::HistoryCore::receiptOf(QStringLiteral("r")).withDiscountMinor(discount).withServiceChargeMinor(service).withTipMinor(tip);
}

OrderDetailLineView lineOf(const char* name, qint64 amount, const char* kind = "item",
                           QList<ReceiptModifierView> mods = {}) {
  return OrderDetailLineView({.name = QString::fromLatin1(name),
                              .qty = 1,
                              .lineTotalMinor = amount,
                              .modifiers = std::move(mods),
                              .kind = QString::fromLatin1(kind)});
}

// The figures agree with each other: the lines give 1200 + 800 + 0 = 2000, the shown subtotal; a
// deal of 200 brings it to 1800; the tax of 270 is 15% of that, and 1800 + 270 = 2070 is the total
// the test gives its sale. Change one and the others have to follow.
OrderDetailView detailWith(QList<ReceiptDealView> deals, qint64 discount) {
  return OrderDetailView(
      {.id = OrderId(QStringLiteral("d")),
       .number = 1,
       .subtotalMinor = 1800,
       .shownSubtotalMinor = 2000,
       .discountMinor = discount,
       .taxMinor = 270,
       .lines = {lineOf("Latte", 1200), lineOf("Combo", 800, "combo"), lineOf("Fries", 0, "combo_part")},
       .deals = std::move(deals)});
}

// ---- totals and modifiers ----------------------------------------------------------------------

struct TotalsCase {
  const char* name;
  bool inclusive;
  bool detail;
  std::optional<ReceiptView> receipt;
  const char* status;
  // The expected lines from top to bottom; the order is part of the expectation.
  QStringList keys;
  qint64 discountShown;  // 0: no discount line
  bool struck;
};

class SaleTotals : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(SaleTotals, FollowTheDetailOrTheSummary) {
  const TotalsCase& t = GetParam();
  auto core = std::make_shared<test::HistoryCore>();
  core->taxInclusive = t.inclusive;
  // The total of 2070 differs from both subtotals in the detail, 1800 and 2000, so a subtotal
  // taken from the wrong source shows up.
  const OrderSummaryView sale = saleOf({.id = "s", .total = 2070, .status = t.status});
  const std::optional<OrderDetailView> detail =
      t.detail ? std::optional(detailWith({ReceiptDealView(QStringLiteral("Duo"), 200)}, 100)) : std::nullopt;
  const QList<SaleTotalLine> lines = saleTotals(*core, sale, detail, t.receipt, QStringLiteral("SAR"));
  QStringList keys;
  for (const SaleTotalLine& l : lines) keys << l.key;
  // Comes before the checks on single lines because those look at lines that are present; a
  // missing or extra line is caught here.
  EXPECT_EQ(keys, t.keys);
  for (const SaleTotalLine& l : lines) {
    if (l.key == QLatin1String("sale-discount")) {
      // Discounts are shown as negative amounts: the detail's 100 becomes -100, and without a
      // detail the receipt's 150 becomes -150.
      EXPECT_EQ(l.data.amount, -t.discountShown);
    }
    if (l.key == QLatin1String("sale-total")) {
      EXPECT_EQ(l.data.struck, t.struck);
    }
    if (l.key == QLatin1String("sale-subtotal")) {
      // With a detail the subtotal is the shown one, before the deal is taken off, so 2000 and not
      // 1800. Without a detail it falls back to the summary's 2070.
      EXPECT_EQ(l.data.amount, t.detail ? 2000 : 2070);
    }
    if (l.key == QLatin1String("sale-vat-included")) {
      EXPECT_TRUE(l.data.muted);
    }
  }
}

// The tax line moves with the tax mode: added tax stands before the total, included tax after it
// as a muted note. The receipt case has no deals and puts the tip below the total. The voided case
// has neither detail nor receipt, so just the summary's three lines remain, with the total struck.
// GoogleTest builds the test names from `name`, so it must be unique and hold letters and digits
// without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaleTotals,
    ::testing::Values(
        TotalsCase{"TaxAddedWithDeals", false, true, std::nullopt, "paid",
                   {"sale-subtotal", "sale-deal-Duo", "sale-discount", "sale-tax", "sale-total"}, 100, false},
        TotalsCase{"TaxIncludedAfterTheTotal", true, true, std::nullopt, "paid",
                   {"sale-subtotal", "sale-deal-Duo", "sale-discount", "sale-total", "sale-vat-included"}, 100, false},
        TotalsCase{"NoDetailDiscountServiceAndTipFromTheReceipt", false, false, receiptWith(150, 300, 500), "paid",
                   {"sale-subtotal", "sale-discount", "sale-service", "sale-tax", "sale-total", "sale-tip"}, 150, false},
        TotalsCase{"VoidedStruckThrough", false, false, std::nullopt, "voided",
                   {"sale-subtotal", "sale-tax", "sale-total"}, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The parts run in a fixed order, size, then modifiers, then extras, joined by a middle dot. A
// price of 0 is left out, while 150 is written as SAR 150 because the fake prints minor units as
// they are.
TEST(SaleMods, SizeThenModifiersAPricedOneWithItsPrice) {
  auto core = std::make_shared<test::HistoryCore>();
  const OrderDetailLineView line({.name = QStringLiteral("Latte"),
                                  .qty = 1,
                                  .sizeName = QStringLiteral("Large"),
                                  .lineTotalMinor = 1200,
                                  .modifiers = {ReceiptModifierView(QStringLiteral("Oat milk"), 0)},
                                  .extras = {ReceiptModifierView(QStringLiteral("Syrup"), 150)},
                                  .kind = QStringLiteral("item")});
  EXPECT_EQ(saleMods(line, *core, QStringLiteral("SAR")), QStringLiteral("Large · Oat milk · Syrup SAR 150"));
  // A line with no size, modifiers or extras gives no value at all, not an empty string.
  EXPECT_EQ(saleMods(lineOf("Water", 100), *core, QStringLiteral("SAR")), std::nullopt);
}

// ---- the panel --------------------------------------------------------------------------------------

class PanelTest : public ::testing::Test {
 protected:
  test::HistoryScene scene;
  // Declared after the scene so that it is destroyed first, while the container it listens to
  // still exists.
  std::optional<Subscription> history;

  // Puts one sale in the core, selects it and shows its panel on the root navigator. Hooks and
  // fields that shape the panel have to be set before this call. It can be called again in the
  // same test: the new panel is pushed over the old one, and the core then holds just the new
  // sale.
  SalePanel* panelFor(const OrderSummaryView& sale) {
    scene.core.tillOrders = {sale};
    // The new subscription is made before emplace drops the old one, so on a second call the
    // provider is not left without a listener in between.
    history.emplace(scene.c().listen(historyProvider, [](const HistoryState&) {}));
    scene.clock.flush();
    // Selected before the panel is made, so the panel is built for a sale that is already the
    // current selection.
    scene.c().notifier(historyProvider).select(sale);
    scene.clock.flush();
    auto* panel = new SalePanel(sale, nullptr, true);
    scene.root->pushRoute(KavroPages::pageRoute([panel] { return panel; }));
    scene.settle();
    return panel;
  }
  // Gives null when no such button exists, and the tests use that to say that an act is not
  // offered.
  KavroButton* button(SalePanel* panel, const char* name) { return named<KavroButton>(panel, name); }
};

// What the panel should offer for a sale in one state. `note` is the status pill, `reprint` and
// `points` are about a button being there, `refund` and `voids` about a button being enabled, and
// an empty `blocks` means no reason is given.
struct StateCase {
  const char* name;
  test::SaleSpec sale;
  std::optional<OrderRefundsView> refunds;
  bool note;
  bool reprint;
  bool refund;
  bool voids;
  QString blocks;
  bool points;  // with the programme on and the award window open
};

class PanelState : public PanelTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(PanelState, NotesAndActsFollowTheSale) {
  const StateCase& s = GetParam();
  // Set before the panel is built, since the refunds are read while the sale is being selected and
  // shown.
  if (s.refunds) scene.core.refundsRecord = s.refunds;
  // The award window is held open so that the points button depends on the sale's state alone. The
  // closed window has its own test below.
  scene.core.onLoyaltyAwardWindowOpen = [](const QString&, const QString&) { return true; };
  SalePanel* panel = panelFor(saleOf(s.sale));
  EXPECT_EQ(button(panel, "sale.add_points") != nullptr, s.points);
  EXPECT_EQ(firstOf<KavroStatusPill>(panel) != nullptr, s.note);
  EXPECT_EQ(button(panel, "sale.reprint") != nullptr, s.reprint);
  // Refund and void are expected in all of these states and just go from enabled to disabled, so
  // they are used without a null check. Points and reprint come and go, so those are compared with
  // null.
  EXPECT_EQ(button(panel, "sale.refund")->isButtonEnabled(), s.refund);
  EXPECT_EQ(button(panel, "sale.void")->isButtonEnabled(), s.voids);
  auto* blocks = named<MutedText>(panel, "sale.blocks");
  // A missing label reads as an empty text, so one field of the case covers both no reason and the
  // reason's key.
  EXPECT_EQ(blocks ? blocks->label().text() : QString(), s.blocks);
}

// A refunded sale is the odd one: 1000 refunded out of the default total of 1000 leaves nothing to
// refund, so refund is disabled with history.refund_all as the reason, while void stays enabled.
// Queued, failed and voided sales block both acts. A queued sale still offers points, though it
// has no reprint yet. A flagged price adds a pill and blocks nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelState,
    ::testing::Values(StateCase{"Paid", {.id = "s"}, std::nullopt, false, true, true, true, QString(), true},
                      StateCase{"Queued",
                                {.id = "s", .queued = true},
                                std::nullopt,
                                true,
                                false,
                                false,
                                false,
                                "history.void_cannot_queued",
                                true},
                      StateCase{"Failed",
                                {.id = "s", .status = "failed"},
                                std::nullopt,
                                true,
                                false,
                                false,
                                false,
                                "history.void_cannot_failed",
                                false},
                      StateCase{"Voided",
                                {.id = "s", .status = "voided"},
                                std::nullopt,
                                true,
                                true,
                                false,
                                false,
                                "history.void_cannot_voided",
                                false},
                      StateCase{"RefundedInFull",
                                {.id = "s", .status = "refunded"},
                                OrderRefundsView({.orderId = OrderId(QStringLiteral("s")), .refundedMinor = 1000}),
                                false,
                                true,
                                false,
                                true,
                                "history.refund_all",
                                true},
                      StateCase{"PriceFlagged",
                                {.id = "s", .priceFlagged = true},
                                std::nullopt,
                                true,
                                true,
                                true,
                                true,
                                QString(),
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

struct PrintCase {
  const char* name;
  bool printer;
  bool refuse;
  const char* toast;
  ChipTone tone;
};

class Reprint : public PanelTest, public ::testing::WithParamInterface<PrintCase> {};

// Runs the same reprint against a working printer, no printer and a printer that refuses, and
// expects a toast of a different tone for each.
TEST_P(Reprint, ToastsByOutcome) {
  const PrintCase& p = GetParam();
  if (!p.printer) scene.core.printerHost.reset();
  scene.core.refusePrints = p.refuse;
  SalePanel* panel = panelFor(saleOf({.id = "s"}));
  // Starts the coroutine without waiting for it; the settle that follows runs it to its end.
  launch(panel->reprint());
  scene.settle();
  const std::optional<ToastData> toast = scene.c().read(appToastProvider);
  // Stops the test here if there is no toast, because the lines below dereference it.
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->message, QString::fromLatin1(p.toast));
  EXPECT_EQ(toast->tone, p.tone);
  // The busy flag has to clear on failure too, or one refused print would block later reprints.
  EXPECT_FALSE(panel->reprinting());
}

INSTANTIATE_TEST_SUITE_P(Cases, Reprint,
                         ::testing::Values(PrintCase{"Printed", true, false, "receipt.printed", ChipTone::success},
                                           PrintCase{"NoPrinter", false, false, "receipt.no_printer", ChipTone::warning},
                                           PrintCase{"Failed", true, true, "receipt.print_failed", ChipTone::danger}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelTest, OneReprintAtATime) {
  // Held before the first reprint, so that it stops inside the send and the second one starts
  // while the panel is busy.
  scene.core.hold(QStringLiteral("sendToPrinter"));
  SalePanel* panel = panelFor(saleOf({.id = "s"}));
  launch(panel->reprint());
  scene.settle();
  EXPECT_TRUE(panel->reprinting());
  EXPECT_TRUE(button(panel, "sale.reprint")->isBusy());
  launch(panel->reprint());
  scene.settle();
  // One waiting send after two calls shows that the second call went no further than the guard.
  EXPECT_EQ(scene.core.waiting(QStringLiteral("sendToPrinter")), 1);
  scene.core.release(QStringLiteral("sendToPrinter"));
  scene.settle();
  // Read after the release: a second reprint that had been queued instead of dropped would add
  // another entry here.
  EXPECT_EQ(scene.core.printed, QStringList{"receipt s"}) << "the held receipt's bytes, once";
}

TEST_F(PanelTest, ATappedReprintPrintsThoughThePanelRebuildsUnderTheFinger) {
  SalePanel* panel = panelFor(saleOf({.id = "s"}));
  // Goes through the button itself, where the tests above call reprint(), so the press and its
  // handler are covered as well.
  QTest::mouseClick(button(panel, "sale.reprint"), Qt::LeftButton);
  scene.settle();
  EXPECT_EQ(scene.core.printed, QStringList{"receipt s"});
  EXPECT_FALSE(panel->reprinting());
}

TEST_F(PanelTest, PreviewShowsTheSalesReceiptAndAFailedReadShowsNothing) {
  SalePanel* panel = panelFor(saleOf({.id = "s"}));
  QTest::mouseClick(button(panel, "sale.preview"), Qt::LeftButton);
  scene.settle();
  auto* sheet = scene.sheet<ReceiptSheet>();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->paper()->texts().contains(QStringLiteral("#1"))) << "the receipt of this sale";
  // The first sheet has to be gone before the failing read, because the later check that no sheet
  // is open would find this one.
  KavroSheet::close(sheet);
  scene.settle();
  ASSERT_EQ(scene.sheet<ReceiptSheet>(), nullptr);

  // From here on the receipt read throws. Added after the first preview, which needs the read to
  // work.
  scene.core.failing.insert(QStringLiteral("orderReceiptView"));
  SalePanel* other = panelFor(saleOf({.id = "t"}));
  launch(other->previewReceipt());
  scene.settle();
  EXPECT_EQ(scene.sheet<ReceiptSheet>(), nullptr);
  ASSERT_TRUE(scene.c().read(appToastProvider));
  EXPECT_EQ(scene.c().read(appToastProvider)->tone, ChipTone::danger);
  // Here the sale itself has the status "failed", which is unrelated to the failing read above:
  // the panel leaves the preview button out.
  EXPECT_EQ(button(panelFor(saleOf({.id = "f", .status = "failed"})), "sale.preview"), nullptr) << "nothing to show";
}

struct PointsCase {
  const char* name;
  bool programme;
  bool windowOpen;
};

class NoPoints : public PanelTest, public ::testing::WithParamInterface<PointsCase> {};

// The button needs both the programme and an open window. Each case takes away one of them and
// leaves the other in place, so neither can hide a missing check for the other.
TEST_P(NoPoints, WithoutTheProgrammeOrOnceTheAwardWindowClosed) {
  const bool open = GetParam().windowOpen;
  scene.core.loyalty = GetParam().programme;
  scene.core.onLoyaltyAwardWindowOpen = [open](const QString&, const QString&) { return open; };
  SalePanel* panel = panelFor(saleOf({.id = "s"}));
  EXPECT_EQ(button(panel, "sale.add_points"), nullptr);
  EXPECT_TRUE(button(panel, "sale.preview")) << "the first row stays for the preview";
}

INSTANTIATE_TEST_SUITE_P(Cases, NoPoints,
                         ::testing::Values(PointsCase{"ProgrammeOff", false, true},
                                           PointsCase{"WindowClosed", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// On a phone the reprint's label (long in Arabic) never shares a row: beside the points and the preview of a
// paid sale, or the preview alone of a voided one. A tablet keeps them side by side.
TEST(PanelOnAPhone, TheReprintTakesARowOfItsOwn) {
  for (const test::Device& device : {test::kPhone, test::kTablet}) {
    for (const char* status : {"paid", "voided"}) {
      SCOPED_TRACE(std::string(device.name) + " " + status);
      // A new scene for each device and status, because the window size is fixed when the scene is
      // made.
      test::HistoryScene scene(test::kLooks[0], device.size);
      scene.core.onLoyaltyAwardWindowOpen = [](const QString&, const QString&) { return true; };
      const OrderSummaryView sale = saleOf({.id = "s", .status = status});
      scene.core.tillOrders = {sale};
      // Lives as long as this pass of the loop and, being declared after the scene, ends before
      // it.
      const Subscription keep = scene.c().listen(historyProvider, [](const HistoryState&) {});
      scene.clock.flush();
      scene.c().notifier(historyProvider).select(sale);
      auto* panel = new SalePanel(sale, nullptr, false);
      scene.root->pushRoute(KavroPages::pageRoute([panel] { return panel; }));
      scene.settle();
      auto* reprint = named<KavroButton>(panel, "sale.reprint");
      auto* preview = named<KavroButton>(panel, "sale.preview");
      ASSERT_TRUE(reprint && preview);
      // A paid sale has the points button and a voided one has not, so both shapes of the row that
      // the preview stands in are measured.
      EXPECT_EQ(named<KavroButton>(panel, "sale.add_points") != nullptr, std::string(status) == "paid");
      // The reprint's lower edge in the panel's coordinates. On a phone it must not lie below the
      // preview's upper edge, which means the reprint has a row above. On a tablet the two overlap
      // in height, so the same comparison has to be false.
      const int reprintBottom = reprint->mapTo(panel, QPoint(0, reprint->height())).y();
      EXPECT_EQ(reprintBottom <= preview->mapTo(panel, QPoint()).y(), device.size == test::kPhone.size);
    }
  }
}

// `shown` says whether the row is there to see; `value` and `removable` count just for a shown
// row.
struct CustomerCase {
  const char* name;
  bool hasCustomer;
  bool canAttach;
  bool shown;
  QString value;
  bool removable;
};

class SaleCustomer : public PanelTest, public ::testing::WithParamInterface<CustomerCase> {};

TEST_P(SaleCustomer, ShownWithACustomerOrTheRightToAttach) {
  const CustomerCase& c = GetParam();
  // Copied into locals so that the hooks capture plain values and not the parameter object.
  const bool has = c.hasCustomer;
  scene.core.onOrderCustomer = [has](const OrderId&) {
    return has ? std::optional(CustomerView(
                     {.customerId = "c1", .name = "Huda", .phone = QString("0555"), .member = true}))
               : std::nullopt;
  };
  const bool can = c.canAttach;
  // Grants one right by its key and refuses any other, so a panel that asked for a different right
  // would fail the cases that may attach.
  scene.core.onCan = [can](const QString& key) { return can && key == "customers.attach"; };
  auto* row = named<SaleCustomerRow>(panelFor(saleOf({.id = "s"})), "sale.customer");
  ASSERT_TRUE(row);
  // The row exists in all the cases and is hidden when it has nothing to offer. isHidden() reads
  // the row's own flag, so it does not depend on whether the parents are on screen.
  EXPECT_EQ(!row->isHidden(), c.shown);
  if (!c.shown) return;
  EXPECT_EQ(row->row()->data().value.value_or(QString()), c.value);
  // Removing takes both a customer and the right; a member without the right is shown but has no
  // remove control.
  EXPECT_EQ(row->findChild<QWidget*>("sale.customer.remove") != nullptr, c.removable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaleCustomer,
    ::testing::Values(CustomerCase{"NoneAndNoRight", false, false, false, QString(), false},
                      CustomerCase{"NoneButMayAttach", false, true, true, "customers.search_hint", false},
                      CustomerCase{"MemberMayDetach", true, true, true, "Huda · customers.member", true},
                      CustomerCase{"MemberWithoutTheRight", true, false, true, "Huda · customers.member", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelTest, AttachingAndDetachingReadTheCustomerAgainAndAFailureIsToasted) {
  // Stands for what the server holds. The row has to show what a new read returns, not what it was
  // asked to set, so the hooks below share this variable.
  std::optional<QString> linked;
  QStringList sent;
  bool refuse = false;
  scene.core.onCan = [](const QString&) { return true; };
  scene.core.onOrderCustomer = [&](const OrderId&) {
    return linked ? std::optional(CustomerView({.customerId = *linked, .name = "Huda"})) : std::nullopt;
  };
  scene.core.onAttachCustomer = [&](const OrderId& sale, const std::optional<QString>& customer) {
    // Noted before the refusal, so the refused attempt is part of `sent` as well.
    sent << sale.wire() + " " + customer.value_or("none");
    // Thrown before `linked` changes, so the read after the failure still finds no customer.
    if (refuse) throw KavroError::server(409, "conflict", "taken");
    linked = customer;
    return true;
  };
  auto* row = named<SaleCustomerRow>(panelFor(saleOf({.id = "s"})), "sale.customer");
  ASSERT_TRUE(row);
  // The result is checked without settling in between, as the hooks answer at once and nothing is
  // held.
  row->set(CustomerView({.customerId = "c1", .name = "Huda"}));
  ASSERT_TRUE(row->customer());
  EXPECT_EQ(row->customer()->customerId(), "c1");
  ASSERT_TRUE(scene.c().read(appToastProvider));
  EXPECT_EQ(scene.c().read(appToastProvider)->message, "customers.attached");
  // The last toast stays readable, so its message cannot tell silence from the same toast shown
  // again. The id can: it is unchanged after the detach when no new toast was made.
  const int attachedToast = scene.c().read(appToastProvider)->id;
  row->set(std::nullopt);
  EXPECT_FALSE(row->customer());
  EXPECT_EQ(scene.c().read(appToastProvider)->id, attachedToast) << "detaching says nothing";
  refuse = true;
  row->set(CustomerView({.customerId = "c2", .name = "Omar"}));
  EXPECT_FALSE(row->customer()) << "read again: still none";
  ASSERT_TRUE(scene.c().read(appToastProvider));
  EXPECT_EQ(scene.c().read(appToastProvider)->tone, ChipTone::danger);
  // Three requests in order: c1 attached, then none for the detach, then the refused c2, with no
  // retry after it.
  EXPECT_EQ(sent, QStringList({"s c1", "s none", "s c2"}));
}

TEST_F(PanelTest, AConfirmedVoidReadsTheSaleAgain) {
  SalePanel* panel = panelFor(saleOf({.id = "s"}));
  // Opening the panel has already read the list and the detail. Clearing the log leaves just what
  // the void causes.
  scene.core.calls.clear();
  launch(panel->voidSale());
  scene.settle();
  auto* sheet = scene.sheet<VoidSheet>();
  ASSERT_TRUE(sheet);
  // The reason is chosen before confirming, through the form's provider and not through the
  // sheet's widgets.
  scene.c().notifier(voidFormProvider).selectReason(QStringLiteral("mistake"));
  launch(sheet->confirm());
  scene.settle();
  EXPECT_EQ(scene.core.callsOf(QStringLiteral("voidOrderApproved")).size(), 1);
  EXPECT_FALSE(scene.core.callsOf(QStringLiteral("listTillOrders")).isEmpty()) << "the list read again";
  // The detail of the voided sale is read exactly once after the void, so a second refresh would
  // fail here.
  EXPECT_EQ(scene.core.callsOf(QStringLiteral("orderDetail")), QStringList{"orderDetail s"});
}

// ---- the screen -------------------------------------------------------------------------------------

class ScreenTest : public ::testing::Test {
 protected:
  // Optional because the size and look differ between tests, and because a test may need several
  // scenes one after another.
  std::optional<test::HistoryScene> scene;
  // Belongs to the current scene: after a reset it must not be used until open() has set it again.
  OrderHistoryScreen* screen = nullptr;

  // Builds the scene, lets setUp() prepare the core, then shows the screen inside a tab stack.
  // Since the list is first read here, sales that a test adds afterwards show up once it calls
  // load().
  void open(QSize size = test::kTablet.size, const test::Look& look = test::kLooks[0]) {
    scene.emplace(look, size);
    setUp(scene->core);
    screen = new OrderHistoryScreen;
    auto* stack = new KavroTabStack(screen, true, [] {});
    scene->root->pushRoute(KavroPages::pageRoute([stack] { return stack; }));
    scene->settle();
  }
  virtual void setUp(test::HistoryCore&) {}
  // Looked up through the screen on each use, so tests read the current table and not one kept
  // from before a rebuild.
  KavroDataTable<OrderSummaryView>* table() { return screen->master()->table()->table(); }
  HistoryNotifier& history() { return scene->c().notifier(historyProvider); }
  QString subtitle() { return screen->page()->header()->subtitleText()->label().text(); }
};

// The rule is first checked as a plain function, where a false first argument wins over a width of
// 1600, and then on the real screen one pixel either side of the edge: 1015 opens the sale on its
// own page, 1016 shows the panel beside the list.
TEST_F(ScreenTest, TheWideRuleAtItsEdge) {
  EXPECT_FALSE(wideHistory(true, 1015));
  EXPECT_TRUE(wideHistory(true, 1016));
  EXPECT_FALSE(wideHistory(false, 1600));
  for (const int width : {1015, 1016}) {
    scene.reset();
    open(QSize(width, 820));
    // The rule looks at the screen's width, so the loop means something just when the screen fills
    // the window.
    ASSERT_EQ(screen->width(), width);
    scene->core.tillOrders = {saleOf({.id = "a"})};
    launch(history().load());
    scene->settle();
    table()->spec().onRowTap(0);
    scene->settle();
    EXPECT_EQ(screen->isWide(), width == 1016);
    EXPECT_EQ(screen->panel() != nullptr, width == 1016);
    EXPECT_EQ(scene->sheet<SaleScreen>() != nullptr, width == 1015) << "the sale's own page";
  }
}

TEST_F(ScreenTest, OwnTillRowsComeTwentyAtATime) {
  open();
  QList<OrderSummaryView> rows;
  // The id is set afterwards because SaleSpec takes a C string, while these ids are made from the
  // counter.
  for (int i = 0; i < 45; ++i) rows << saleOf({.id = "", .number = i}).withId(OrderId(QString::number(i)));
  scene->core.tillOrders = rows;
  launch(history().load());
  scene->settle();
  // 45 sales come as 20, 20 and 5: the table shows 20, then 40, then 45, and at 45 there is
  // nothing more to offer.
  for (const auto& [shown, more] : {std::pair{20, true}, {40, true}, {45, false}}) {
    EXPECT_EQ(table()->rows().size(), shown);
    EXPECT_EQ(table()->spec().hasMore, more);
    table()->spec().onLoadMore();
    scene->settle();
  }
}

TEST_F(ScreenTest, WithoutAnOwnTillTheTableOffersTheBranch) {
  open();
  // The till goes away after the screen has opened, so the shell has to be refreshed and the list
  // loaded again before either can show it.
  scene->core.ownTill.reset();
  scene->c().notifier(shellProvider).refresh();
  launch(history().load());
  scene->settle();
  EXPECT_EQ(subtitle(), QStringLiteral("history.no_shift"));
  EXPECT_EQ(table()->spec().empty.title, QStringLiteral("history.no_shift"));
  EXPECT_EQ(table()->spec().empty.actionLabel, QStringLiteral("order.all"));
  // Calls what the button of the empty table would call; it switches the list from the till to the
  // whole branch.
  table()->spec().empty.onAction();
  scene->settle();
  EXPECT_EQ(scene->c().read(historyProvider).scope, OrdersScope::all);
}

// The inputs of scopeLine() and the line it should give. `stats` matters to the till's list and
// `serverTotal` to the branch's.
struct LineCase {
  const char* name;
  OrdersScope scope;
  bool ownTill;
  bool figures;
  std::optional<TillStatsView> stats;
  qint64 serverTotal;
  QString line;
};

class ScopeLine : public ::testing::TestWithParam<LineCase> {};

// Needs no scene: the line follows from the arguments alone, so the state is filled by hand.
TEST_P(ScopeLine, SaysWhatTheListHolds) {
  const LineCase& l = GetParam();
  test::HistoryCore core;
  // Supplies the plural and the singular form, so that a count of 1 is seen to pick the ".one"
  // key. Any other key comes back as itself, which is why the branch case with 120 found sales
  // shows the bare key and no number.
  core.onTr = [](const QString& key) {
    if (key == QLatin1String("history.sales_count")) return QStringLiteral("{count} sales");
    if (key == QLatin1String("history.sales_count.one")) return QStringLiteral("{count} sale");
    return key;
  };
  HistoryState state;
  state.scope = l.scope;
  state.loading = false;
  state.stats = l.stats;
  state.serverTotal = l.serverTotal;
  EXPECT_EQ(scopeLine(core, state, l.ownTill, l.figures, QStringLiteral("SAR")), l.line);
}

// The missing till wins even though the figures may be seen. Hidden figures are replaced by the
// blind count note. A server total of 0 adds nothing to the branch's line. The characters U+2066
// and U+2069 around the count are Unicode direction isolates, which keep the number in place
// inside right-to-left text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScopeLine,
    ::testing::Values(
        LineCase{"NoShift", OrdersScope::thisTill, false, true, std::nullopt, 0, "history.no_shift"},
        LineCase{"FiguresHidden", OrdersScope::thisTill, true, false, std::nullopt, 0,
                 "history.this_shift · spot.blind_count_note"},
        LineCase{"Figures", OrdersScope::thisTill, true, true, TillStatsView(4500, 3), 0,
                 "history.this_shift · \u20663\u2069 sales · SAR 4500"},
        LineCase{"OneSale", OrdersScope::thisTill, true, true, TillStatsView(1500, 1), 0,
                 "history.this_shift · \u20661\u2069 sale · SAR 1500"},
        LineCase{"Branch", OrdersScope::all, true, true, std::nullopt, 0, "order.all"},
        LineCase{"BranchFound", OrdersScope::all, true, true, std::nullopt, 120, "order.all · history.found_count"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, OfflineTheBranchSaysSo) {
  open();
  scene->core.online = false;
  // Switching to the branch while offline finds no rows to keep, so the table says why it is empty
  // and the banner stays hidden.
  history().setScope(OrdersScope::all);
  scene->settle();
  EXPECT_EQ(table()->spec().empty.title, QStringLiteral("history.offline_search"));
  // isVisibleTo() asks whether the banner would be seen if the screen were shown, so the result
  // does not depend on the window.
  EXPECT_FALSE(screen->master()->banner()->isVisibleTo(screen));

  // Loaded online, then the connection goes: the rows stay under a warning.
  scene->core.online = true;
  // Page 1 has one sale and nothing after it, so there is a row to keep once the connection goes.
  scene->core.pages.insert(1, test::pageOf({saleOf({.id = "b"})}, false));
  launch(history().load());
  scene->settle();
  scene->core.online = false;
  // The flag alone tells nobody. The pulse makes the providers look at the connection again
  // without a new load.
  scene->c().notifier(connectivityPulseProvider).bump();
  scene->settle();
  EXPECT_EQ(table()->rows().size(), 1);
  EXPECT_TRUE(screen->master()->banner()->isVisibleTo(screen));
  EXPECT_EQ(screen->master()->banner()->text(), QStringLiteral("history.offline_cached"));
}

TEST_F(ScreenTest, FilterChipsAndADetailLeaveTheTableAlone) {
  open();
  scene->core.tillOrders = {saleOf({.id = "a", .type = "dine_in"}), saleOf({.id = "b"})};
  launch(history().load());
  scene->settle();
  // The object name is the prefix "history.filter." followed by the chip's label key.
  auto* chip = screen->findChild<KavroChip*>(QStringLiteral("history.filter.history.type.dine_in"));
  ASSERT_TRUE(chip);
  QTest::mouseClick(chip, Qt::LeftButton);
  scene->settle();
  EXPECT_EQ(scene->c().read(historyProvider).filter, OrdersFilter::dineIn);
  EXPECT_TRUE(chip->isSelected());
  EXPECT_EQ(table()->rows().size(), 1);
  // Held before the selection, so the selection's own rebuild is over before the count is taken
  // and the rest of the detail comes after it.
  scene->core.hold(QStringLiteral("listOrderRefunds"));
  history().select(table()->rows()[0]);
  scene->settle();
  const int builds = screen->master()->tableBuilds();
  scene->core.release(QStringLiteral("listOrderRefunds"));
  scene->settle();
  // Without this, an unchanged build count could simply mean that the detail had not arrived.
  ASSERT_TRUE(scene->c().read(historyProvider).detail);
  EXPECT_EQ(screen->master()->tableBuilds(), builds) << "a detail arriving does not rebuild the table";
}

// The person's own filter or search moves the rows: the row they then tap at once is the one they see.
TEST_F(ScreenTest, RowsMovedByThePersonsOwnFilterOrSearchTakeATapAtOnce) {
  // Both ways of narrowing the list get a new screen, so the filter of one pass cannot affect the
  // next.
  for (const bool search : {false, true}) {
    scene.reset();
    open();
    scene->core.tillOrders = {
        saleOf({.id = "a", .number = 1041, .createdAt = "2026-12-14T11:00:00Z", .type = "dine_in"}),
        saleOf({.id = "b", .number = 1040, .createdAt = "2026-12-14T10:00:00Z"})};
    launch(history().load());
    scene->settle();
    // Fixes the starting point: "b" is the second row, so after the narrowing it moves to where
    // "a" was.
    ASSERT_EQ(test::idsOf(table()->rows()), (QStringList{"a", "b"}));
    if (search) {
      auto* field = screen->findChild<KavroField*>(QStringLiteral("history.search"));
      ASSERT_TRUE(field);
      QTest::keyClicks(field->input(), QStringLiteral("1040"));
    } else {
      auto* chip = screen->findChild<KavroChip*>(QStringLiteral("history.filter.history.type.takeaway"));
      ASSERT_TRUE(chip);
      QTest::mouseClick(chip, Qt::LeftButton);
    }
    // The next frame shows the rows; the finger follows at once.
    scene->clock.advance(Millis{40});
    // Runs the pending deleteLater() calls, which moving the fake clock does not do by itself, so
    // row widgets that were replaced are really gone before the tap.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(test::idsOf(table()->rows()), QStringList{"b"}) << (search ? "search" : "filter");
    ASSERT_NE(table()->builtRow(0), nullptr);
    test::tap(table()->builtRow(0), scene->clock);
    scene->settle();
    // A tap judged by the old rows would select "a", which stood at this position a moment before.
    EXPECT_EQ(history().state().selectedId, OrderId(QStringLiteral("b"))) << (search ? "search" : "filter");
  }
}

TEST_F(ScreenTest, TheSalePageFallsBackWhenTheSelectionClears) {
  open(test::kPhone.size);
  scene->core.tillOrders = {saleOf({.id = "a"})};
  launch(history().load());
  scene->settle();
  table()->spec().onRowTap(0);
  scene->settle();
  auto* page = scene->sheet<SaleScreen>();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->panel());
  // Clears the selection from outside while the sale's page is open: the page stays, drops its
  // panel and shows the empty state.
  history().clearSelection();
  scene->settle();
  EXPECT_FALSE(page->panel());
  EXPECT_TRUE(firstOf<EmptyState>(page));
}

// ---- screens ------------------------------------------------------------------------------------

TEST(HistoryGallery, TheOrdersTabInEveryLook) {
  // One sale for each state that the list can mark, newest first. The paid one has to stay at the
  // top, because the phone shot opens its sale by tapping row 0. The queued one has no number and
  // is known by its reference Q-7.
  const QList<OrderSummaryView> sales{
      saleOf({.id = "paid", .number = 1041, .total = 4250, .createdAt = "2026-12-14T11:00:00Z"}),
      saleOf({.id = "voided", .number = 1040, .total = 1800, .status = "voided", .createdAt = "2026-12-14T10:00:00Z",
              .type = "dine_in"}),
      saleOf({.id = "queued", .total = 2375, .createdAt = "2026-12-14T09:30:00Z", .queued = true, .displayRef = "Q-7"}),
      saleOf({.id = "failed", .number = 1038, .total = 990, .status = "failed", .createdAt = "2026-12-14T09:00:00Z"}),
      saleOf({.id = "refunded", .number = 1037, .total = 12000, .status = "refunded",
              .createdAt = "2026-12-14T08:30:00Z"}),
      saleOf({.id = "flagged", .number = 1035, .total = 150000, .createdAt = "2026-12-14T08:00:00Z",
              .priceFlagged = true})};
  // One picture: the window, the sale to open if any, the two special conditions, and the texts
  // that must be seen in it.
  struct Shot {
    const char* name;
    test::Device device;
    std::optional<QString> select;
    bool noShift = false;
    bool offline = false;
    test::Shown::Sees shows = {};
  };
  // 1280 is above the 1016 edge of the wide rule, so these shots have the panel beside the list.
  const test::Device wide{"wide", {1280, 820}};
  const QList<Shot> shots{
      {"list_phone", test::kPhone, std::nullopt, false, false, {{"", "history.title"}, {"", "Q-7"}}},
      {"wide_paid", wide, QStringLiteral("paid"), false, false, {{"", "Latte"}, {"", "Morning duo"}}},
      {"wide_voided", wide, QStringLiteral("voided"), false, false, {{"", "history.voided"}, {"", "Breakfast box"}}},
      {"wide_queued", wide, QStringLiteral("queued"), false, false, {{"", "Q-7"}}},
      {"wide_failed", wide, QStringLiteral("failed"), false, false, {{"", "history.failed"}}},
      {"wide_refunded", wide, QStringLiteral("refunded"), false, false, {{"", "history.refunded"}}},
      {"wide_flagged", wide, QStringLiteral("flagged"), false, false, {{"", "history.price_flagged"}}},
      {"sale_page_phone", test::kPhone, QStringLiteral("paid"), false, false, {{"", "Latte"}, {"", "Croissant"}}},
      {"no_shift_tablet", test::kTablet, std::nullopt, true, false, {{"", "history.no_shift"}}},
      {"offline_tablet", test::kTablet, std::nullopt, false, true, {{"", "history.offline_search"}}}};
  for (const test::Look& look : test::kLooks) {
    for (const Shot& shot : shots) {
      test::HistoryScene scene(look, shot.device.size);
      // Before the screen is built, so that its first texts are already in the language of the
      // look.
      scene.speak(look.rtl);
      scene.core.tillOrders = sales;
      scene.core.refundable = {};
      scene.core.onCan = [](const QString&) { return true; };
      scene.core.onLoyaltyAwardWindowOpen = [](const QString&, const QString&) { return true; };
      scene.core.onOrderCustomer = [](const OrderId& id) {
        return id == OrderId("paid") ? std::optional(CustomerView({.customerId = "c1",
                                                          .name = "Huda Salem",
                                                          .phone = QString("+966 55 123 4567"),
                                                          .member = true}))
                            : std::nullopt;
      };
      // The same detail for whichever sale is asked for. The lines give 2400 + 1500 = 3900, the
      // deal of 200 leaves 3700, and the tax of 555 is 15% of that. The croissant is part of the
      // box and has no amount of its own.
      scene.core.onOrderDetail = [](const OrderId& id) {
        return OrderDetailView({.id = id,
                                .number = 1,
                                .subtotalMinor = 3700,
                                .shownSubtotalMinor = 3900,
                                .taxMinor = 555,
                                .lines = {OrderDetailLineView({.name = QStringLiteral("Latte"),
                                                               .qty = 2,
                                                               .sizeName = QStringLiteral("Large"),
                                                               .lineTotalMinor = 2400,
                                                               .modifiers = {ReceiptModifierView(
                                                                   QStringLiteral("Oat milk"), 150)},
                                                               .kind = QStringLiteral("item")}),
                                          OrderDetailLineView({.name = QStringLiteral("Breakfast box"),
                                                               .qty = 1,
                                                               .lineTotalMinor = 1500,
                                                               .kind = QStringLiteral("combo")}),
                                          OrderDetailLineView({.name = QStringLiteral("Croissant"),
                                                               .qty = 1,
                                                               .kind = QStringLiteral("combo_part")})},
                                .deals = {ReceiptDealView(QStringLiteral("Morning duo"), 200)}});
      };
      // Just the refunded shot gets a record: 12000 out of a total of 12000, so the sale shows as
      // refunded in full.
      if (shot.select == QStringLiteral("refunded"))
        scene.core.refundsRecord =
            OrderRefundsView({.orderId = OrderId(QStringLiteral("refunded")),
                              .refundedMinor = 12000,
                              .refunds = {RefundView({.id = QStringLiteral("rf"),
                                                      .amountMinor = 12000,
                                                      .method = MethodId(QStringLiteral("cash")),
                                                      .caption = QStringLiteral("Wrong order")})}});
      if (shot.noShift) scene.core.ownTill.reset();
      auto* screen = new OrderHistoryScreen;
      auto* stack = new KavroTabStack(screen, true, [] {});
      scene.root->pushRoute(KavroPages::pageRoute([stack] { return stack; }));
      scene.settle();
      if (shot.offline) {
        // Goes offline after the screen has opened, then switches to the branch, whose read is the
        // one that meets the missing connection.
        scene.core.online = false;
        scene.c().notifier(historyProvider).setScope(OrdersScope::all);
      }
      scene.settle();
      if (shot.select) {
        for (const OrderSummaryView& s : sales)
          if (s.id().wire() == *shot.select) {
            // A wide screen shows the selection beside the list, so selecting is enough. On a
            // narrow one the page is opened by the tap, so the row is tapped instead; that is
            // always row 0, whatever sale the shot names.
            if (screen->isWide()) {
              scene.c().notifier(historyProvider).select(s);
            } else {
              screen->master()->table()->table()->spec().onRowTap(0);
            }
          }
      }
      scene.settle();
      scene.settle();
      // Shot and look together make the name, so no picture of one look replaces that of another.
      const QString name = QStringLiteral("history_%1_%2").arg(QLatin1String(shot.name), QLatin1String(look.name));
      // Uses the same language as speak() above, so the keys in `shows` can stand for the words on
      // the screen in both English and Arabic.
      EXPECT_TRUE(test::Shown::render(&scene.page, name).whole(shot.shows, test::textsOf(QString::fromLatin1(look.rtl ? "ar" : "en")))) << shot.name;
    }
  }
}

}  // namespace
}  // namespace kavro
