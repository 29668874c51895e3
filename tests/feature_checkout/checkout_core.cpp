/*
 * Fills the fake bridge's hooks with default answers, so a test replaces just those its case
 * depends on. Hooks that capture `this` read the core's fields when called, which lets a test
 * change the till, the session or a failure after construction. The discount, tender and split
 * hooks also append a line to `calls`, and tests compare that text exactly, so its wording and
 * argument order must stay put.
 */
#include "feature_checkout/checkout_core.h"

namespace kavro::test {

CheckoutCore::CheckoutCore() {
  onAppRoute = [] { return AppRoute::order; };
  onTillLock = [] { return test::freeTillLock(); };
  onOwnOpenTill = [this] { return ownTill; };
  onCurrentSession = [this] { return signedIn; };
  onDeviceConfig = [] {
    return DeviceConfigView({.branchId = QStringLiteral("br-1"),
                             .branchName = QStringLiteral("Olaya"),
                             .printerTransport = QStringLiteral("lan"),
                             .receiptStub = true});
  };
  onTr = [](const QString& key) { return key; };
  onListDiscounts = [this] {
    calls << "discounts";
    return QList<DiscountView>{};
  };
  onCartDiscountId = [](const std::optional<CartId>&) { return OptText(); };
  // With no discount on the cart this hook throws instead of giving an empty view; a test that
  // needs a stored discount replaces it.
  onCartDiscount = [](const std::optional<CartId>&) -> CartDiscountView { throw KavroError::validation("cart", "none"); };
  onLoyaltySettings = [] { return LoyaltyProgrammeView(true, QString(), QStringLiteral("Stamps"), QString()); };
  onOrgLogoLocalPath = [] { return OptText(); };
  onCartTotals = [this](const std::optional<CartId>&) {
    if (totalsFail) throw *totalsFail;
    // Prices include tax: 130 is the 15% already inside 1000 (1000 × 0.15 / 1.15), so subtotal and
    // total are equal.
    return CartTotals({.itemCount = 2, .subtotalMinor = 1000, .taxMinor = 130, .totalMinor = 1000});
  };
  onCartRewardLines = [](const std::optional<CartId>&) { return QList<RewardLineInput>{}; };
  onTicketRewardLines = [](const TicketId&) { return QList<RewardLineInput>{}; };
  onCanWaiveServiceCharge = [] { return true; };
  onRewardBoard = [](const QList<RewardLineInput>&, const LoyaltyScanView&, const QList<RewardPick>& picks) {
    return RewardBoardView({.picks = picks});
  };
  onRewardRedemptions = [](const QList<RewardLineInput>&, const QList<RewardPick>&) {
    return QList<CheckoutRedemption>{};
  };
  onTenderSummary = [this](qint64 due, qint64 tip, bool tipCash, qint64 tendered, const QList<CheckoutSplit>& legs,
                           bool finalTotal, bool extras) {
    // Flags print as 0 or 1 and legs as their count, so a plain cart reads "tender 1000 0 0 0 0 1
    // 0".
    calls << QStringLiteral("tender %1 %2 %3 %4 %5 %6 %7")
                 .arg(due)
                 .arg(tip)
                 .arg(tipCash)
                 .arg(tendered)
                 .arg(legs.size())
                 .arg(finalTotal)
                 .arg(extras);
    qint64 given = 0;
    for (const CheckoutSplit& l : legs) given += l.amountMinor();
    // For 1000 due and 2000 tendered the change is 1000; a tender below the due gives 0, not a
    // negative.
    return TenderSummaryView({.chargeMinor = due + tip,
                              .cashDueMinor = due,
                              .changeMinor = std::max<qint64>(0, tendered - due),
                              .splitRestMinor = due - given,
                              .labelKey = QStringLiteral("order.total"),
                              .showsChange = true});
  };
  onSplitAutoFill = [this](qint64 due, const QList<CheckoutSplit>& legs, const QList<MethodId>& touched,
                           const MethodId& edited) -> std::optional<CheckoutSplit> {
    QStringList shown;
    for (const CheckoutSplit& l : legs) shown << QStringLiteral("%1=%2").arg(l.methodId().wire()).arg(l.amountMinor());
    QStringList touchedTexts;
    for (const MethodId& id : touched) touchedTexts << id.wire();
    calls << QStringLiteral("autofill %1 [%2] [%3] %4").arg(due).arg(shown.join(','), touchedTexts.join(','), edited.wire());
    qint64 given = 0;
    for (const CheckoutSplit& l : legs)
      if (touched.contains(l.methodId())) given += l.amountMinor();
    // The first leg not touched takes the due less the touched legs: 1000 with card=300 gives cash
    // 700. With both touched there is nothing to fill.
    for (const CheckoutSplit& l : legs)
      if (!touched.contains(l.methodId())) return CheckoutSplit(l.methodId(), due - given);
    return std::nullopt;
  };
  onSplitRestHere = [this](qint64 due, const QList<CheckoutSplit>& legs, const MethodId& id) {
    // The leg's own amount is left out, so refilling it replaces the old figure.
    qint64 others = 0;
    for (const CheckoutSplit& l : legs)
      if (l.methodId() != id) others += l.amountMinor();
    calls << QStringLiteral("rest %1 %2").arg(due).arg(id.wire());
    return due - others;
  };
}

}  // namespace kavro::test
