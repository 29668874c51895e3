/*
 * Gathers what a charge needs from the core, prices it, and does the bookkeeping once a sale is
 * settled. The two loads await their reads one after another and turn a KavroError into a stored
 * error or a fallback, so one failed read does not cost the rest. Pricing takes two steps: the
 * rewards give the redemptions and any new totals, then the tender is summed against the amount
 * due. The bookkeeping runs in a notifier that counts the settled sales.
 */
#include "feature_checkout/charge_flow.h"

#include "app_core/core_access.h"
#include "app_core/connectivity_state.h"
#include "app_core/realtime_signals.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

NotifierProvider<SaleBookkeepingNotifier> saleBookkeepingProvider;

namespace {


// The methods: on a KavroError it is reported, kept for the sheet to show, and none are offered.
QCoro::Task<> loadMethods(KavroBridge& core, const QuietReport& report, QList<PaymentMethodView>& methods,
                          std::optional<KavroError>& error) {
  // The list is assigned only when the call returns, so after a failure it stays as the caller
  // passed it, which is empty in both loads.
  try {
    methods = co_await core.availablePaymentMethods();
  } catch (const KavroError& e) {
    if (report) report(e);
    error = e;
  }
}

}  // namespace

// The core is taken by value, so the coroutine shares its ownership and it cannot go away between
// the awaits.
QCoro::Task<CartChargeLoad> loadCartCharge(std::shared_ptr<KavroBridge> core, std::optional<CartId> cartId,
                                           std::optional<QString> customerId, QuietReport report) {
  CartChargeLoad load;
  co_await loadMethods(*core, report, load.methods, load.methodsError);
  load.discounts = (co_await quietly<QList<DiscountView>>(report, [&] { return core->listDiscounts(); })).value_or(
      QList<DiscountView>{});
  // The read gives an optional inside an optional, flattened here: a failed read and a cart
  // without a preset both come out as none.
  load.cartDiscountId =
      (co_await quietly<std::optional<QString>>(report, [&] { return core->cartDiscountId(cartId); })).value_or(std::nullopt);
  load.cartDiscount = co_await quietly<CartDiscountView>(report, [&] { return core->cartDiscount(cartId); });
  load.programme = co_await quietly<LoyaltyProgrammeView>(report, [&] { return core->loyaltySettings(); });
  load.logoPath = core->orgLogoLocalPath();
  // Caught here rather than read quietly because the error must be kept: the load then has no
  // totals but does have totalsError, which tells a failure from a total of zero.
  try {
    load.totals = co_await core->cartTotals(cartId);
  } catch (const KavroError& e) {
    if (report) report(e);
    load.totalsError = e;
  }
  load.rewardLines = tried([&] { return core->cartRewardLines(cartId); }).value_or(QList<RewardLineInput>{});
  if (customerId) load.customer = tried([&] { return core->customerById(*customerId); }).value_or(std::nullopt);
  co_return load;
}

QCoro::Task<FixedChargeLoad> loadFixedCharge(std::shared_ptr<KavroBridge> core, FixedChargeRequest request,
                                             QuietReport report) {
  FixedChargeLoad load;
  if (request.customerId)
    load.customer = tried([&] { return core->customerById(*request.customerId); }).value_or(std::nullopt);
  co_await loadMethods(*core, report, load.methods, load.methodsError);
  if (request.loadDiscounts)
    load.discounts = (co_await quietly<QList<DiscountView>>(report, [&] { return core->listDiscounts(); }))
                         .value_or(QList<DiscountView>{});
  load.programme = co_await quietly<LoyaltyProgrammeView>(report, [&] { return core->loyaltySettings(); });
  if (request.ticketId)
    load.rewardLines =
        tried([&] { return core->ticketRewardLines(*request.ticketId); }).value_or(QList<RewardLineInput>{});
  // Asked only of a bill the core has priced; every other target keeps its service charge.
  load.canWaiveService = request.hasBillTotals && core->canWaiveServiceCharge();
  load.logoPath = core->orgLogoLocalPath();
  co_return load;
}

RewardPrices priceRewards(KavroBridge& core, const RewardPricing& p) {
  RewardPrices out;
  if (p.scan) {
    out.board = core.rewardBoard(p.lines, *p.scan, p.picks);
    // The redemptions follow the picks the board gives back, not the ones passed in, so the board
    // must be asked first.
    out.redemptions = core.rewardRedemptions(p.lines, out.board->picks());
  }
  if (p.fixed) return out;
  if (!p.bill) {
    if (!out.redemptions.isEmpty())
      out.cartTotals = tried([&] { return core.cartTotalsWithRewards(p.cartId, out.redemptions); });
  } else if (!out.redemptions.isEmpty() || p.billDiscountKind || p.waiveService) {
    // One reason is enough: with no member scanned and only the service charge waived, the bill is
    // priced with an empty redemption list. A kind of "none" also counts, as the optional holds a
    // value. If the call fails the bill stays empty.
    out.bill = tried([&] {
                 return core.billWithRewards(p.ticketId, out.redemptions, p.billDiscountKind, p.billDiscountValue,
                                             p.waiveService);
               }).value_or(std::nullopt);
  }
  return out;
}

TenderSummaryView priceTender(KavroBridge& core, qint64 dueMinor, const checkout::Tender& tender, bool hasBillTotals,
                              bool extrasOnTop) {
  // Outside split mode an empty list goes to the core, so amounts still held in splitAmounts do
  // not count.
  return core.tenderSummary(dueMinor, tender.tipMinor, checkout::tipIsCash(tender), tender.tenderedMinor,
                            tender.splitMode ? checkout::splitLegs(tender.splitAmounts) : QList<CheckoutSplit>{},
                            hasBillTotals, extrasOnTop);
}

QCoro::Task<> SaleBookkeepingNotifier::settled(std::optional<QString> draftId) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  if (draftId) {
    try {
      co_await core->completeDraft(*draftId, std::nullopt);
    } catch (const KavroError& e) {
      if (alive) ref().notifier(connectivityRefreshProvider).reportError(e);
    }
    // Needed only on this branch, as without a draft nothing has been awaited yet. A draft that
    // failed to complete still goes on to the tick and the count.
    if (!alive) co_return;
  }
  // The shell (built first, so it hears the tick) rereads on the drawer's tick with the till's figures:
  // the bump reads it once, and the realtime armer follows as after a refresh.
  ref().notifier(shellProvider);
  ref().notifier(drawerTickProvider).bump();
  ref().read(realtimeArmerProvider)();
  // The count starts at 0, so the first settled sale makes it 1.
  setState(state() + 1);
}

}  // namespace kavro
