// The charge sheet: its header, hint line and block reasons as tables, the dialog's size, the gate
// before a charge, and the sheet itself against simcore: the form by layout, a cash sale with change,
// the exact tile, the pop guard while a charge is in flight, a sheet dragged away mid-charge, a sheet
// closed without a charge, typing while the sheet rebuilds; and the screens people look at.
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

namespace kavro {
namespace {

using OptText = std::optional<QString>;

const Translate kKeys = [](const QString& key) { return key; };
constexpr qint32 kCheckoutOp = 77;

// ---- tables --------------------------------------------------------------------------------------

struct DialogCase {
  const char* name;
  QSizeF screen;
  qreal keyboard;
  QSizeF size;
};
class DialogSize : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogSize, FixedHeightAndLargestWidthFollowScreenAndKeyboard) {
  EXPECT_EQ(chargeDialogSize(GetParam().screen, GetParam().keyboard), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogSize,
                         ::testing::Values(DialogCase{"Large", {1280, 800}, 0, {880, 700}},
                                           DialogCase{"Short", {1024, 600}, 0, {880, 552}},
                                           DialogCase{"Narrow", {900, 800}, 0, {852, 700}},
                                           DialogCase{"Keyboard", {1280, 800}, 300, {880, 460}}),
                         [](const auto& info) { return std::string(info.param.name); });

TicketView ticketWith(OptText reference, OptText guest) {
  return TicketView(QStringLiteral("tk-1"), reference, QStringLiteral("tb-4"), QStringLiteral("open"), false, guest,
                    std::nullopt, std::nullopt, 2, 1800, std::nullopt, std::nullopt,
                    QStringLiteral("2026-12-14T12:00:00Z"), false, {});
}

DeliveryOrderView onlineOrder(OptText number, const char* id, const char* name, const char* phone) {
  return DeliveryOrderView(QString::fromLatin1(id), number, QStringLiteral("pickup"), QStringLiteral("accepted"),
                           QString::fromUtf8(name), QString::fromLatin1(phone), std::nullopt, std::nullopt,
                           std::nullopt, 2000, 100, 500, 2400, 0, {}, QStringLiteral("2026-12-14T12:00:00Z"),
                           std::nullopt, std::nullopt, std::nullopt, 20, std::nullopt, false, std::nullopt, true);
}

struct HeaderCase {
  const char* name;
  ChargeTarget target;
  ChargeHeaderParts parts;
};
class Header : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(Header, PartsByTargetKind) { EXPECT_EQ(chargeHeaderParts(GetParam().target, kKeys), GetParam().parts); }

INSTANTIATE_TEST_SUITE_P(
    Targets, Header,
    ::testing::Values(
        HeaderCase{"Cart", kDefaultCartTarget, {"", "charge.takeaway", ""}},
        HeaderCase{"BillWithLabelAndReference",
                   BillChargeTarget{ticketWith(QStringLiteral("B-7"), QStringLiteral("Huda")), QStringLiteral("T4")},
                   {"T4", "", "charge.bill B-7"}},
        HeaderCase{"BillWithLabelOnly", BillChargeTarget{ticketWith(std::nullopt, QStringLiteral("Huda")), QStringLiteral("T4")},
                   {"T4", "", "Huda"}},
        HeaderCase{"BillWithReferenceOnly", BillChargeTarget{ticketWith(QStringLiteral("B-7"), std::nullopt), std::nullopt},
                   {"B-7", "", ""}},
        HeaderCase{"OnlineWithNumber", OnlineChargeTarget{onlineOrder(QStringLiteral("W-12"), "dl-123456789", "Sara", "0500")},
                   {"W-12", "", "Sara \u00b7 0500 \u00b7 delivery.pickup"}},
        HeaderCase{"OnlineWithoutNumber", OnlineChargeTarget{onlineOrder(std::nullopt, "dl-123456789", "", "0500")},
                   {"#dl-123", "", "0500 \u00b7 delivery.pickup"}},
        HeaderCase{"OnlineShortId", OnlineChargeTarget{onlineOrder(std::nullopt, "dl1", "", "")},
                   {"#dl1", "", "delivery.pickup"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct HintCase {
  const char* name;
  bool cart;
  std::optional<CartStaffSummary> staff;
  bool subtotalOnly;
  bool taxInclusive;
  double serviceRate;
  double taxRate;
  CheckoutSummary summary;
  QStringList parts;
};
class Hint : public ::testing::TestWithParam<HintCase> {};

TEST_P(Hint, PartsInTheirOrder) {
  const HintCase& c = GetParam();
  CheckoutState s;
  s.target = c.cart ? ChargeTarget(kDefaultCartTarget) : ChargeTarget(BillChargeTarget{ticketWith(std::nullopt, std::nullopt)});
  s.tender = TenderSummaryView(0, 0, 0, 0, 0, 0, QStringLiteral("order.total"), c.subtotalOnly, true);
  s.taxInclusive = c.taxInclusive;
  s.serviceChargeRate = c.serviceRate;
  s.taxRate = c.taxRate;
  s.summary = c.summary;
  // Amounts are left-to-right isolates inside the running text.
  QStringList plain;
  for (QString p : chargeHintParts(s, c.staff, kKeys)) plain << p.remove(QChar(0x2066)).remove(QChar(0x2069));
  EXPECT_EQ(plain, c.parts);
}

const QString kMinus = QString(QChar(0x2212));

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
  std::optional<QString> selected;
  const char* key;
};
class Reason : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(Reason, KeyByBlock) {
  const ReasonCase& c = GetParam();
  CheckoutState s;
  s.target = kDefaultCartTarget;
  s.loaded = c.loaded;
  s.tillId = c.till;
  s.paymentMethods = c.methods;
  s.splitMode = c.split;
  s.selectedMethodId = c.selected;
  s.summary.totalMinor = 1000;
  s.tender = TenderSummaryView(1000, 1000, 0, 1000, 0, 1000, QStringLiteral("order.total"), false, true);
  EXPECT_EQ(chargeReasonKey(s), QString::fromLatin1(c.key));
}

const OptText kTill = QStringLiteral("till-1");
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
                      ReasonCase{"CardMayCharge", true, kTill, {test::kCash, test::kCard}, false, QStringLiteral("card"),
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
  bool approvalStored;
};
class Gate : public ::testing::TestWithParam<GateCase> {
 protected:
  ScopedFakeClock clock;
  std::shared_ptr<test::CheckoutCore> core = std::make_shared<test::CheckoutCore>();
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core))}};
  Subscription keep = container.listen(checkoutProvider, [](const CheckoutState&) {});
  AliveGuard alive;
};

const ApprovalView kApproval(QStringLiteral("ap-1"), QStringLiteral("mgr-1"), QStringLiteral("1"), QStringLiteral("Mona"),
                             std::nullopt, std::nullopt, std::nullopt);

TEST_P(Gate, DecidesWhetherTheChargeGoesAhead) {
  const GateCase& c = GetParam();
  core->onDecideBillDiscount = [&c](const QString&, const OptText&, const OptText&, const std::optional<double>&) {
    return ActDecisionView(QString::fromLatin1(c.decision), QString::fromLatin1(c.reason));
  };
  CheckoutNotifier& holder = container.notifier(checkoutProvider);
  auto started = holder.start(c.bill ? ChargeTarget(BillChargeTarget{test::ticket(std::nullopt), QStringLiteral("T4")})
                                     : ChargeTarget(kDefaultCartTarget));
  clock.flush();
  QStringList asked;
  ApprovalAsker ask = [&](const QString& reason) -> QCoro::Task<std::optional<ApprovalView>> {
    asked << reason;
    co_return c.managerApproves.value_or(false) ? std::optional<ApprovalView>(kApproval) : std::nullopt;
  };
  auto gate = passChargeGate(holder, ask, alive.token());
  clock.flush();
  EXPECT_EQ(test::takeResult(gate), c.charges);
  EXPECT_EQ(asked.size(), c.managerApproves ? 1 : 0);
  EXPECT_EQ(holder.state().error ? holder.state().error->of(*core) : QString(), QString::fromLatin1(c.error));
  EXPECT_EQ(holder.state().billDiscountApproval.has_value(), c.approvalStored);
}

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
  core->onDecideBillDiscount = [](const QString&, const OptText&, const OptText&, const std::optional<double>&) {
    return ActDecisionView(QStringLiteral("needs_approval"), QStringLiteral("Manager"));
  };
  CheckoutNotifier& holder = container.notifier(checkoutProvider);
  auto started = holder.start(ChargeTarget(BillChargeTarget{test::ticket(std::nullopt), QStringLiteral("T4")}));
  clock.flush();
  Completer<> manager;
  ApprovalAsker ask = [&](const QString&) -> QCoro::Task<std::optional<ApprovalView>> {
    co_await manager.future();
    co_return kApproval;
  };
  auto gate = passChargeGate(holder, ask, alive.token());
  alive.kill();
  manager.complete();
  clock.flush();
  EXPECT_FALSE(test::takeResult(gate));
  EXPECT_FALSE(holder.state().billDiscountApproval);
}

TEST(RemoveMember, ClearsOnlyOnTheConfirmButton) {
  ScopedFakeClock clock;
  auto core = std::make_shared<test::FakeKavroBridge>();
  core->onTr = [](const QString& key) { return key; };
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core))}};
  test::OverlayHost host(container);
  for (const bool confirm : {false, true}) {
    int cleared = 0;
    auto asked = confirmRemoveMember(host.home, *core, [&] { ++cleared; });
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

// ---- the sheet against simcore -------------------------------------------------------------------

const QString kKarak = QStringLiteral("it-karak");          // 700
const QString kCroissant = QStringLiteral("it-croissant");  // 900

class ChargeSim : public ::testing::Test {
 protected:
  ScopedFakeClock clock;
  test::SimcoreCore sim;
  ProviderContainer c{{coreProvider.overrideWithValue(sim.core())}};
  std::unique_ptr<test::OverlayHost> host;
  std::optional<QCoro::Task<std::optional<ChargeOutcome>>> shown;

  void SetUp() override {
    test::openTellerShift(sim, c);
    add(kKarak);
    add(kCroissant);
  }
  void TearDown() override {
    simcore::TestControl::releaseDelayed();
    pump();
    host.reset();
    pump();
  }

  template <class T>
  T settle(QCoro::Task<T>& task) {
    test::deliver();
    return test::takeResult(task);
  }
  void add(const QString& item) {
    auto added = sim.bridge().cartAdd(std::nullopt, item, QString(), 1);
    settle(added);
  }
  void pump(int rounds = 12) {
    for (int i = 0; i < rounds; ++i) {
      clock.advance(Millis{40});
      test::deliver();
      QCoreApplication::sendPostedEvents();
    }
  }
  void open(QSize size, ChargeTarget target = kDefaultCartTarget, ShowChargeActions actions = {}) {
    host = std::make_unique<test::OverlayHost>(c, size);
    QApplication::setActiveWindow(&host->window);
    shown.emplace(showCharge(host->home, std::move(target), std::move(actions)));
    pump();
  }
  ChargeSheet* sheet() { return host->find<ChargeSheet>("charge-sheet"); }
  KavroSheetPage* sheetPage() {
    for (QWidget* w : host->nav->findChildren<QWidget*>())
      if (auto* page = dynamic_cast<KavroSheetPage*>(w)) return page;
    return nullptr;
  }
  const CheckoutState& state() { return holder().state(); }
  CheckoutNotifier& holder() { return c.notifier(checkoutProvider); }
  void tap(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    pump();
  }
  QLineEdit* tendered() { return sheet()->cashSection()->tenderedField()->findChild<QLineEdit*>(); }
  bool done() { return shown && shown->isReady(); }
  // A window in `look` (theme, direction, language) for a screen.
  void openLook(QSize size, const test::Look& look) {
    host = std::make_unique<test::OverlayHost>(c, size);
    theme = std::make_unique<KavroThemeManager>();
    theme->setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
    theme->attach(&host->window);
    host->window.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    test::setLanguage(c, look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
  }
  std::unique_ptr<KavroThemeManager> theme;
  // A panel host over the home page, `width` wide: its navigator and its first page.
  std::pair<Navigator*, QWidget*> openPanel(int width) {
    auto* panelNav = new Navigator;
    auto* panelHome = new QWidget;
    panelNav->pushRoute(std::make_unique<PageRoute>([panelHome] { return panelHome; }, Route::Settings{"menu"}));
    auto* panel = new KavroPanelHost(panelNav, host->home);
    panel->setNavigator(panelNav);
    panel->setGeometry(0, 0, width, host->window.height());
    panel->show();
    pump();
    return {panelNav, panelHome};
  }
  std::optional<ChargeOutcome> result() { return test::takeResult(*shown); }
};

TEST_F(ChargeSim, APhoneGetsALargeSheetATabletWithoutPanelADialog) {
  open({420, 800});
  ASSERT_TRUE(sheet());
  EXPECT_TRUE(sheetPage());
  EXPECT_FALSE(sheet()->isTabletArrangement());
  tap(sheet()->header()->closeTile());
  pump();
  host.reset();
  open({1280, 800});
  ASSERT_TRUE(sheet());
  QWidget* dialog = host->nav->findChild<QWidget*>(QStringLiteral("charge.dialog"));
  ASSERT_TRUE(dialog);
  EXPECT_EQ(sheet()->size(), QSize(880, 700));
  EXPECT_TRUE(sheet()->isTabletArrangement());
}

TEST_F(ChargeSim, ATabletInsideAPanelHostGetsAPanelPage) {
  host = std::make_unique<test::OverlayHost>(c, QSize(1280, 800));
  const auto [panelNav, panelHome] = openPanel(400);
  shown.emplace(showCharge(panelHome, kDefaultCartTarget));
  pump();
  ChargeSheet* s = dynamic_cast<ChargeSheet*>(panelNav->findChild<QWidget*>(QStringLiteral("charge-sheet")));
  ASSERT_TRUE(s);
  EXPECT_TRUE(KavroPanelHost::isPanelPage(s));
  EXPECT_FALSE(s->isTabletArrangement()) << "a panel page is narrow: the single column";
}

TEST_F(ChargeSim, ACashSaleWithChangeEndsWithTheOutcomeAndTheDoneCardFollows) {
  QList<std::pair<qint64, DoneCardResult>> heard;
  open({420, 800}, kDefaultCartTarget,
       {.onDone = [&](const ChargeOutcome& o, DoneCardResult r) { heard.append({o.changeMinor, r}); },
        .onPrinterSettings = nullptr});
  ASSERT_TRUE(state().loaded);
  EXPECT_EQ(sheet()->header()->titleText(), QStringLiteral("Charge \u00b7 Takeaway"));
  tap(sheet()->methodsRow()->findChild<QWidget*>(QStringLiteral("method.cash")));
  ASSERT_TRUE(sheet()->cashSection()->isVisible());
  EXPECT_EQ(sheet()->chargeBar()->isBarEnabled(), false);
  tendered()->setFocus();
  QTest::keyClicks(tendered(), QStringLiteral("20"));
  pump();
  EXPECT_EQ(state().tenderedMinor, 2000);
  EXPECT_EQ(state().tender.changeMinor(), 400);
  ASSERT_TRUE(sheet()->cashSection()->changeBlock()->isVisible());
  EXPECT_TRUE(sheet()->chargeBar()->isBarEnabled());
  tap(sheet()->chargeBar());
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
  tendered()->selectAll();
  QTest::keyClicks(tendered(), QStringLiteral("3"));
  pump();
  for (PresetTile* t : cash->quickTiles()) EXPECT_FALSE(t->isSelected()) << t->amountText().toStdString();
  EXPECT_EQ(sheet()->readout()->secondKey(), QStringLiteral("order.short_by"));
  EXPECT_TRUE(sheet()->readout()->secondIsDanger());
  EXPECT_EQ(sheet()->readout()->secondAmount(), 1300);
  tap(cash->exactTile());
  pump(30);
  ASSERT_TRUE(done());
  const std::optional<ChargeOutcome> sale = result();
  ASSERT_TRUE(sale);
  EXPECT_EQ(sale->amountMinor, 1600);
  EXPECT_EQ(sale->changeMinor, 0);
}

TEST_F(ChargeSim, WhileChargingTheCloseTileBackAndScrimDoNothingAndTheOutcomeClosesOnce) {
  open({1280, 800});
  holder().selectMethod(QStringLiteral("card"));
  pump();
  simcore::TestControl::delayReplies(kCheckoutOp);
  tap(sheet()->chargeBar());
  ASSERT_EQ(state().block(), ChargeBlock::charging);
  EXPECT_TRUE(sheet()->chargeBar()->isBusy());
  EXPECT_FALSE(sheet()->header()->closeTile()->isTileEnabled());
  tap(sheet()->header()->closeTile());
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
  EXPECT_EQ(host->nav->routes().first()->name(), QStringLiteral("home")) << "nothing below it was popped";
  EXPECT_TRUE(host->nav->findChild<QWidget*>(QStringLiteral("done-card"))) << "the done card follows";
}

TEST_F(ChargeSim, APhoneSheetDraggedAwayMidChargeStillYieldsTheOutcome) {
  open({420, 800});
  holder().selectMethod(QStringLiteral("card"));
  pump();
  simcore::TestControl::delayReplies(kCheckoutOp);
  tap(sheet()->chargeBar());
  ASSERT_EQ(state().block(), ChargeBlock::charging);
  KavroSheetPage* page = sheetPage();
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
  for (const char* key : {"1", "2", ".", "5"}) {
    QTest::keyClicks(field, QString::fromLatin1(key));
    pump(3);
    EXPECT_EQ(QApplication::focusWidget(), field);
  }
  EXPECT_EQ(field->text(), QStringLiteral("12.5"));
  EXPECT_EQ(field->cursorPosition(), 4);
  EXPECT_EQ(state().tenderedMinor, 1250);
  EXPECT_EQ(tendered(), field) << "the field is kept, not made again";
}

TEST_F(ChargeSim, ASplitSaleSharesTheTotalOverTwoMethods) {
  open({1280, 800});
  tap(sheet()->methodsRow()->splitSwitch()->findChild<QWidget*>(QStringLiteral("split.split")));
  ASSERT_TRUE(state().splitMode);
  EXPECT_FALSE(sheet()->cashSection()->isVisible());
  EXPECT_FALSE(sheet()->readout()->isVisible());
  EXPECT_EQ(sheet()->chargeBar()->isBarEnabled(), false);
  QLineEdit* cash = sheet()->splitAllocator()->row(QStringLiteral("cash"))->field()->findChild<QLineEdit*>();
  cash->setFocus();
  QTest::keyClicks(cash, QStringLiteral("10"));
  pump();
  EXPECT_EQ(QApplication::focusWidget(), cash);
  EXPECT_EQ(sheet()->splitAllocator()->row(QStringLiteral("card"))->field()->text(), QStringLiteral("6"));
  EXPECT_TRUE(sheet()->splitAllocator()->remainderSettled());
  tap(sheet()->chargeBar());
  pump(30);
  ASSERT_TRUE(done());
  EXPECT_TRUE(result());
}

// A leg the sheet filled is replaced by what is typed after a tap or a Tab; a leg the person typed
// takes the caret where it is tapped.
TEST_F(ChargeSim, TypingIntoAFilledLegReplacesItsAmount) {
  open({1280, 800});
  tap(sheet()->methodsRow()->splitSwitch()->findChild<QWidget*>(QStringLiteral("split.split")));
  ASSERT_TRUE(state().splitMode);
  const auto leg = [this](const char* id) {
    return sheet()->splitAllocator()->row(QString::fromLatin1(id))->field()->findChild<QLineEdit*>();
  };
  tap(leg("card"));
  QTest::keyClicks(leg("card"), QStringLiteral("10"));
  pump();
  ASSERT_EQ(leg("cash")->text(), QStringLiteral("6"));

  tap(leg("cash"));
  QTest::keyClicks(leg("cash"), QStringLiteral("5"));
  pump();
  EXPECT_EQ(leg("cash")->text(), QStringLiteral("5"));
  EXPECT_EQ(leg("card")->text(), QStringLiteral("10"));

  // Typed by the person: a tap at its end puts the caret there and typing goes on.
  tap(leg("cash"));
  QTest::mouseClick(leg("card"), Qt::LeftButton, {}, QPoint(leg("card")->width() - 2, leg("card")->height() / 2));
  QTest::keyClicks(leg("card"), QStringLiteral("0"));
  pump();
  EXPECT_EQ(leg("card")->text(), QStringLiteral("100"));
}

TEST_F(ChargeSim, OneMethodShowsNoRowAndNamesItUnderTheButton) {
  open({1280, 800});
  CheckoutState s = state();
  holder().update([](const CheckoutState& st) { return st.copyWith({.paymentMethods = QList{test::kCard}}); });
  pump();
  EXPECT_FALSE(sheet()->methodsRow()->isVisible());
  ASSERT_TRUE(sheet()->singleMethodHint()->isVisible());
  EXPECT_EQ(sheet()->singleMethodHint()->label().text(), QStringLiteral("Card"));
}

TEST_F(ChargeSim, AFailedChargeShowsTheBannerAndTheSheetStays) {
  open({1280, 800});
  holder().selectMethod(QStringLiteral("card"));
  pump();
  simcore::TestControl::failWith(kCheckoutOp, simcore::CoreError::offline(QStringLiteral("no link")));
  tap(sheet()->chargeBar());
  pump(20);
  EXPECT_FALSE(done());
  ASSERT_TRUE(sheet()->errorBanner()->isVisible());
  EXPECT_FALSE(sheet()->errorBanner()->text().isEmpty());
  EXPECT_TRUE(sheet()->chargeBar()->isBarEnabled()) << "back from busy";
}

// ---- screens -------------------------------------------------------------------------------------

TEST_F(ChargeSim, Screens) {
  struct Shot {
    const char* name;
    QSize size;
    std::function<void(CheckoutNotifier&)> edit;
    // What the sheet shows, each in the widget of that name: a text key, or a text as it is.
    test::Shown::Sees sees;
  };
  const std::vector<Shot> shots{
      {"phone_cash_empty", {420, 860}, [](CheckoutNotifier& h) { h.selectMethod("cash"); },
       {{"method.cash", "Cash"}, {"method.card", "Card"}, {"cash.exact", "16.00"}, {"charge.button", "charge.reason_cash"}}},
      {"phone_cash_change", {420, 860},
       [](CheckoutNotifier& h) {
         h.selectMethod("cash");
         h.setTendered(2000);
       },
       {{"cash.change", "4.00"}, {"charge.button", "16.00"}}},
      {"tablet_cash_short", {1280, 800},
       [](CheckoutNotifier& h) {
         h.selectMethod("cash");
         h.setTendered(1000);
       },
       {{"charge.total", "16.00"}, {"readout.received", "10.00"}, {"charge.readout", "order.short_by"},
        {"readout.second", "6.00"}, {"charge.button", "charge.reason_cash"}}},
      {"tablet_card", {1280, 800}, [](CheckoutNotifier& h) { h.selectMethod("card"); },
       {{"method.card", "Card"}, {"charge.total", "16.00"}, {"charge.button", "16.00"}}},
      {"tablet_split_rest", {1280, 800},
       [](CheckoutNotifier& h) {
         h.toggleSplit();
         h.setSplitAmount("cash", 500);
         h.setSplitAmount("card", 300);
       },
       {{"split.cash", "Cash"}, {"split.card", "Card"}, {"split.rest.card", "charge.rest_here"},
        {"split.remaining", "order.split_remaining"}, {"charge.button", "16.00"}}},
      {"phone_split_narrow", {420, 860},
       [](CheckoutNotifier& h) {
         h.toggleSplit();
         h.setSplitAmount("cash", 1000);
       },
       {{"charge.total", "16.00"}, {"split.cash", "Cash"}, {"split.card", "Card"}}},
      {"tablet_error", {1280, 800}, [](CheckoutNotifier& h) { h.showDiscountRefusal("This discount needs a manager."); },
       {{"charge.error", "This discount needs a manager."}, {"charge.button", "charge.reason_method"}}},
  };
  for (const test::Look& look : test::kLooks) {
    const QJsonObject texts = test::textsOf(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    for (const Shot& shot : shots) {
      openLook(shot.size, look);
      shown.emplace(showCharge(host->home, kDefaultCartTarget));
      pump(20);
      shot.edit(holder());
      pump(20);
      const test::Shown seen = test::Shown::render(
          &host->window, QStringLiteral("charge_%1_%2").arg(QLatin1String(shot.name), QLatin1String(look.name)));
      EXPECT_TRUE(seen.whole({{"charge.header", "charge.title"}}, texts)) << shot.name << " " << look.name;
      EXPECT_TRUE(seen.whole(shot.sees, texts)) << shot.name << " " << look.name;
      host.reset();
      pump();
    }
  }
  test::setLanguage(c, QStringLiteral("en"));
}

// ---- the quiet rows and the loyalty sheets against simcore ------------------------------------

class QuietSim : public ChargeSim {
 public:
  using ChargeSim::holder;
  using ChargeSim::state;
  test::FakeCameraRig rig;

  QString fireBill() {
    const std::optional<QString> table = QStringLiteral("tb-1");
    for (const QString& item : {kKarak, kCroissant}) {
      auto added = sim.bridge().cartAdd(table, item, QString(), 1);
      settle(added);
    }
    auto fired = sim.bridge().fireTicket(table, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    return settle(fired).ticketId();
  }
  std::optional<TicketView> ticketOf(const QString& id) {
    auto listed = sim.bridge().listOpenTickets();
    for (const TicketView& t : settle(listed))
      if (t.id() == id) return t;
    return std::nullopt;
  }
  void member() {
    auto scanned = holder().scanLoyalty(std::nullopt, QStringLiteral("KV-1001"));
    pump(20);
  }
  std::optional<quint32> rewardLineOf(const QString& name) {
    for (qsizetype i = 0; i < state().rewardLines.size(); ++i)
      if (state().rewardLines[i].name().contains(name, Qt::CaseInsensitive)) return quint32(i);
    return std::nullopt;
  }
  QuietRows* rows() { return sheet()->quietRows(); }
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
  const auto inSight = [&] {
    QWidget* field = sheet()->cashSection()->tenderedField();
    if (!field || !field->isVisible()) return false;
    const QRect r(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size());
    return scroll->viewport()->rect().contains(r);
  };
  tap(sheet()->methodsRow()->findChild<QWidget*>(QStringLiteral("method.card")));
  scroll->verticalScrollBar()->setValue(0);
  pump();
  tap(sheet()->methodsRow()->findChild<QWidget*>(QStringLiteral("method.cash")));
  pump(20);
  EXPECT_TRUE(inSight()) << "after picking cash";

  scroll->verticalScrollBar()->setValue(0);
  pump();
  ASSERT_FALSE(inSight()) << "the rows above hold it below the fold";
  tendered()->setFocus(Qt::TabFocusReason);
  pump(20);
  EXPECT_TRUE(inSight()) << "after the field took the focus";
}

TEST_F(QuietSim, AMemberWithARewardIsChargedAndPointsAreAddedFromTheDoneCard) {
  open({1280, 800});
  ASSERT_TRUE(sheet());
  tap(rows()->row(QuietRowKind::loyalty));
  pump(20);
  auto* scan = host->find<LoyaltyScanSheet>("loyalty-scan-sheet");
  ASSERT_TRUE(scan);
  EXPECT_TRUE(scan->capture()->showsPlaceholder());
  QTest::keyClicks(scan->capture()->wedge(), QStringLiteral("KV-1001"));
  pump(30);
  EXPECT_FALSE(host->find<LoyaltyScanSheet>("loyalty-scan-sheet")) << "the sheet closes once the member is attached";
  ASSERT_TRUE(state().loyaltyScan);
  EXPECT_EQ(state().loyaltyScan->member().name(), QStringLiteral("Huda Salem"));
  const std::optional<quint32> croissant = rewardLineOf(QStringLiteral("Croissant"));
  ASSERT_TRUE(croissant);
  QList<QWidget*> all = rows()->rowWidgets();
  QWidget* reward = nullptr;
  for (int i = 0; i < all.size(); ++i)
    if (rows()->model().rows[i].kind == QuietRowKind::reward && rows()->model().rows[i].reward->lineIndex == *croissant)
      reward = all[i];
  tap(reward);
  pump(10);
  ASSERT_EQ(state().rewardPicks.size(), 1);
  EXPECT_EQ(state().summary.totalMinor, 700) << "the croissant is free";
  holder().selectMethod(QStringLiteral("card"));
  pump();
  auto charging = sheet()->chargeGated();
  pump(30);
  ASSERT_TRUE(done());
  const std::optional<ChargeOutcome> outcome = result();
  ASSERT_TRUE(outcome);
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

TEST_F(QuietSim, TheDiscountRowOpensTheCartDiscountSheetAndABillsPicker) {
  open({1280, 800});
  ASSERT_TRUE(rows()->row(QuietRowKind::discount));
  tap(rows()->row(QuietRowKind::discount));
  pump(20);
  EXPECT_TRUE(open_<CartDiscountSheet>());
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
  tap(picker->chips()[1]);
  pump(20);
  ASSERT_TRUE(state().billDiscount);
  EXPECT_EQ(holder().pickedDiscount(), state().billDiscount);
  EXPECT_GT(state().summary.discountMinor, 0);
}

TEST_F(QuietSim, TheCustomerRowSearchesAnOnlineOrdersPhoneAndAttachesThePick) {
  for (const bool online : {false, true}) {
    open({1280, 800}, online ? ChargeTarget(OnlineChargeTarget{test::order(std::nullopt)}) : ChargeTarget(kDefaultCartTarget));
    ASSERT_TRUE(rows()->row(QuietRowKind::customer));
    EXPECT_EQ(bool(rows()->row(QuietRowKind::discount)), !online) << "an online order takes no discount";
    tap(rows()->row(QuietRowKind::customer));
    pump(20);
    auto* search = open_<CustomerSheet>();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->searchField()->text(), online ? QStringLiteral("0500000000") : QString());
    search->search(QStringLiteral("Mariam"));
    pump(20);
    ASSERT_FALSE(search->results().isEmpty());
    search->pick(search->results().first());
    pump(20);
    ASSERT_TRUE(state().customer);
    EXPECT_EQ(state().customer->name(), QStringLiteral("Mariam Idris"));
    EXPECT_EQ(rows()->model().rows[online ? 0 : 1].value, QStringLiteral("Mariam Idris \u00b7 ") + sim.bridge().tr(QStringLiteral("customers.member")));
    host.reset();
    pump();
  }
}

TEST_F(QuietSim, Screens) {
  const std::optional<TicketView> ticket = ticketOf(fireBill());
  ASSERT_TRUE(ticket);
  auto karak = sim.bridge().cartAdd(QStringLiteral("tb-2"), kKarak, QString(), 1);
  settle(karak);
  const ChargeTarget billTarget = BillChargeTarget{*ticket, QStringLiteral("T1")};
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
         if (const auto i = t.rewardLineOf(QStringLiteral("Croissant"))) t.holder().toggleReward(*i);
         t.holder().openTip();
       }},
      {"phone_member_tip", {420, 900}, kDefaultCartTarget, [](QuietSim& t) {
         t.member();
         t.holder().openTip();
       }},
      {"bill_discount_waiver", {1280, 800}, billTarget, [](QuietSim& t) {
         if (t.state().discounts.size() > 1) t.holder().setBillDiscount(t.state().discounts[1]);
       }},
      // The demo teller may not waive and the demo branch has no service charge: a waiver already made
      // by someone who may.
      {"bill_waived", {1280, 800}, billTarget, [](QuietSim& t) {
         t.holder().update([](const CheckoutState& s) { return s.copyWith({.canWaiveService = true}); });
         t.holder().setWaiveService(true);
       }},
      // A cart of karak only: nothing in it is a reward.
      {"phone_nothing_claimable", {420, 900}, CartChargeTarget{QStringLiteral("tb-2")}, [](QuietSim& t) { t.member(); }},
  };
  for (const test::Look& look : test::kLooks) {
    for (const Shot& shot : shots) {
      openLook(shot.size, look);
      shown.emplace(showCharge(host->home, shot.target));
      pump(20);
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
           t.holder().update([](const CheckoutState& s) { return s.copyWith({.loyaltyBusy = true}); });
         }},
        {"error", [](QuietSim& t, LoyaltyScanSheet* s) {
           s->capture()->togglePhoneMode();
           t.holder().update([](const CheckoutState& st) {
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
      SheetBuilder build = [] { return new LoyaltyAwardSheet(QStringLiteral("2026-12-15T09:00:00Z"), std::nullopt, QStringLiteral("rc-none"), std::nullopt); };
      auto awarding = showKavroSheet<bool>(host->home, std::move(build), {.size = SheetSize::hug, .maxWidth = 540});
      pump(20);
      auto* award = host->find<LoyaltyAwardSheet>("loyalty-award-sheet");
      ASSERT_TRUE(award);
      if (answered) {
        award->capture()->offer(QStringLiteral("KV-1002"), true);
        pump(20);
      }
      test::renderScreen(&host->window, QStringLiteral("loyalty_award_%1_%2").arg(answered ? "unknown_sale" : "asking", QLatin1String(look.name)));
      host.reset();
      pump();
    }
  }
  test::setLanguage(c, QStringLiteral("en"));
}

TEST_F(QuietSim, ChargeScreens) {
  const std::optional<TicketView> ticket = ticketOf(fireBill());
  ASSERT_TRUE(ticket);
  const ChargeTarget billTarget = BillChargeTarget{*ticket, QStringLiteral("T1")};
  struct Shot {
    const char* name;
    QSize size;
    ChargeTarget target;
    std::function<void(QuietSim&)> edit;
    bool load = true;
  };
  const std::vector<Shot> shots{
      {"loading", {1280, 800}, kDefaultCartTarget, [](QuietSim&) {}, false},
      {"online", {1280, 800}, OnlineChargeTarget{test::order(std::nullopt)}, [](QuietSim& t) { t.holder().selectMethod("card"); }},
      {"bill_no_till", {1280, 800}, billTarget, [](QuietSim& t) {
         t.holder().update([](const CheckoutState& s) { return s.copyWith({.tillId = std::optional<QString>()}); });
       }},
      {"tile_cash", {1280, 800}, kDefaultCartTarget, [](QuietSim& t) { t.holder().selectMethod("cash"); }},
      {"tile_wallet", {1280, 800}, kDefaultCartTarget, [](QuietSim& t) { t.holder().selectMethod("wallet"); }},
      {"tile_qr", {1280, 800}, kDefaultCartTarget, [](QuietSim& t) { t.holder().selectMethod("qr"); }},
      {"split_settled", {1280, 800}, kDefaultCartTarget, [](QuietSim& t) {
         t.holder().toggleSplit();
         t.holder().setSplitAmount("cash", 1000);
         t.holder().fillSplitRest("card");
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
    QWidget* panelHome = openPanel(420).second;
    shown.emplace(showCharge(panelHome, kDefaultCartTarget));
    pump(20);
    holder().selectMethod(QStringLiteral("cash"));
    holder().setTendered(2000);
    pump(20);
    test::renderScreen(&host->window, QStringLiteral("charge_panel_page_%1").arg(QLatin1String(look.name)));
    host.reset();
    pump();
  }
  test::setLanguage(c, QStringLiteral("en"));
}

TEST_F(QuietSim, AwardScreens) {
  constexpr qint32 kAwardOp = 185;
  // A card sale with the demo member.
  const auto sell = [this]() -> std::optional<ChargeOutcome> {
    add(kKarak);
    open({1280, 800});
    member();
    holder().selectMethod(QStringLiteral("card"));
    pump();
    auto charging = sheet()->chargeGated();
    pump(30);
    std::optional<ChargeOutcome> sale = done() ? result() : std::nullopt;
    host.reset();
    pump();
    return sale;
  };
  for (const test::Look& look : test::kLooks) {
    const std::optional<ChargeOutcome> sale = sell();
    const std::optional<ChargeOutcome> later = sell();
    ASSERT_TRUE(sale && sale->memberId && later);
    const auto showAward = [&](const ChargeOutcome& o) {
      openLook({420, 800}, look);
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
    for (const Again& again : {Again{"collected", *sale, false, &LoyaltyAwardOutcome::alreadyCollected},
                               Again{"queued", *later, true, &LoyaltyAwardOutcome::queued}}) {
      simcore::TestControl::setOffline(again.offline);
      showAward(again.sale);
      answer();
      award = host->find<LoyaltyAwardSheet>("loyalty-award-sheet");
      ASSERT_TRUE(award && award->result()) << again.name;
      EXPECT_TRUE(((*award->result()).*again.outcome)()) << again.name;
      shot(again.name);
    }
    simcore::TestControl::setOffline(false);
    simcore::TestControl::releaseDelayed();
    host.reset();
    pump();
  }
  test::setLanguage(c, QStringLiteral("en"));
}

}  // namespace
}  // namespace kavro
