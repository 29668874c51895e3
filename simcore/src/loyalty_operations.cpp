/*
 * Turns each loyalty operation into a call on the area that does the work and keeps nothing
 * between calls. Operations that need the programme, a member or stored lines go through
 * loyaltyFor, which asks for a signed-in session before it builds a LoyaltyArea for that one call.
 * The board, the picks, the redemptions, the input check and the award window use static functions
 * on the values passed in. The two totals with rewards price the redemptions first and pass the
 * resulting value on to the cart or the bill, so a refused redemption throws before a total is
 * worked out.
 */
#include "loyalty_operations.h"

#include "cart_area.h"
#include "core_bridge/generated/api/all.h"
#include "keys.h"
#include "loyalty_area.h"
#include "selling_access.h"
#include "sim_instance.h"
#include "ticket_area.h"

namespace simcore {

namespace {

// Reading the programme and its members needs someone signed in.
LoyaltyArea loyaltyFor(Instance& instance) {
  // Runs before the area is built, so an operation that starts with this helper cannot reach the
  // store ahead of the session check.
  signedIn(instance);
  // The area refers to the instance's site, so it is made for one call and must not outlive the
  // instance.
  return LoyaltyArea(simInstance(instance).site(), sessionTexts(instance));
}

}  // namespace

LoyaltyProgrammeView LoyaltyOperations::loyaltySettings(Instance& instance) {
  return loyaltyFor(instance).programme();
}

LoyaltyScanInput LoyaltyOperations::classifyLoyaltyInput(Instance&, const QString& text) {
  return LoyaltyArea::classify(text);
}

LoyaltyScanView LoyaltyOperations::loyaltyLookup(Instance& instance, const std::optional<QString>& token,
                                                 const std::optional<QString>& phone) {
  return loyaltyFor(instance).lookup(token, phone);
}

LoyaltyScanView LoyaltyOperations::loyaltyRefresh(Instance& instance, const QString& memberId) {
  return loyaltyFor(instance).refresh(memberId);
}

std::optional<CustomerView> LoyaltyOperations::customerForMember(Instance& instance, const QString& memberId) {
  return loyaltyFor(instance).customerOf(memberId);
}

QList<RewardLineInput> LoyaltyOperations::cartRewardLines(Instance& instance, const std::optional<QString>& cartId) {
  const CartArea carts = cartReading(instance);
  return loyaltyFor(instance).rewardLines(carts.lines(cartId));
}

QList<RewardLineInput> LoyaltyOperations::ticketRewardLines(Instance& instance, const QString& ticketId) {
  return loyaltyFor(instance).billRewardLines(ticketId);
}

// The board, the toggle and the redemptions read only what they are given (no session needed).
RewardBoardView LoyaltyOperations::rewardBoard(Instance& instance, const QList<RewardLineInput>& lines,
                                               const LoyaltyScanView& scan, const QList<RewardPick>& picks) {
  return LoyaltyArea::board(lines, scan, picks, sessionTexts(instance), simInstance(instance).session.locale());
}

QList<CheckoutRedemption> LoyaltyOperations::rewardRedemptions(Instance&, const QList<RewardLineInput>& lines,
                                                               const QList<RewardPick>& picks) {
  return LoyaltyArea::redemptions(lines, picks);
}

// The picks live with the caller: the new list is returned and nothing is kept here, so the next
// board or toggle must be given that list.
QList<RewardPick> LoyaltyOperations::toggleReward(Instance&, const QList<RewardLineInput>& lines,
                                                  const LoyaltyScanView& scan, const QList<RewardPick>& picks,
                                                  quint32 lineIndex) {
  return LoyaltyArea::toggle(lines, scan, picks, lineIndex);
}

// No member is named here, so this prices the rewards without looking at a balance.
CartTotals LoyaltyOperations::cartTotalsWithRewards(Instance& instance, const std::optional<QString>& cartId,
                                                    const QList<CheckoutRedemption>& redemptions) {
  const CartArea carts = cartReading(instance);
  const LoyaltyArea loyalty = loyaltyFor(instance);
  // The lines are read again from the cart: what the redemptions name must still be there.
  const LoyaltyArea::Redeemed redeemed = loyalty.priced(loyalty.rewardLines(carts.lines(cartId)), redemptions);
  // Only the value goes into the bill. The units are left out because asking for totals takes
  // nothing from a member; that is the work of redeem, which this const area cannot call.
  return carts.bill(cartId, redeemed.valueMinor).totals;
}

std::optional<TicketBillView> LoyaltyOperations::billWithRewards(Instance& instance, const QString& ticketId,
                                                               const QList<CheckoutRedemption>& redemptions,
                                                               const std::optional<QString>& kind,
                                                               const std::optional<double>& value, bool waiveService) {
  SimInstance& sim = simInstance(instance);
  const LoyaltyArea loyalty = loyaltyFor(instance);
  // The bill's lines are read even when there are no redemptions, so an id with no open bill ends
  // in billRewardLines' validation error before TicketArea is asked for a price.
  const LoyaltyArea::Redeemed redeemed = loyalty.priced(loyalty.billRewardLines(ticketId), redemptions);
  return TicketArea(sim.site(), sim.session).priced(ticketId, redeemed.valueMinor, kind, value, waiveService);
}

bool LoyaltyOperations::loyaltyAwardWindowOpen(Instance&, const QString& createdAt, const QString& now) {
  return LoyaltyArea::windowOpen(createdAt, now);
}

LoyaltyAwardOutcome LoyaltyOperations::loyaltyAward(Instance& instance, const std::optional<QString>& orderId,
                                                    const std::optional<QString>& pendingOrderId, const QString&,
                                                    const std::optional<QString>& token,
                                                    const std::optional<QString>& phone,
                                                    const std::optional<QString>& memberId) {
  // Points change what a member may redeem: only a role that takes payments adds them.
  LoyaltyArea loyalty = loyaltyFor(instance);
  // Comes after loyaltyFor, so the session check has already run when the role is asked for its
  // permission.
  if (!simInstance(instance).session.can(permission::kPaymentsTake))
    throw KavroError::forbidden(QStringLiteral("PAYMENTS_TAKE"), QString());
  // The fields are filled by position and share one type, so a swapped pair would still compile:
  // keep this order the same as in AwardAsk.
  return loyalty.award(LoyaltyArea::AwardAsk{orderId, pendingOrderId, token, phone, memberId});
}

}  // namespace simcore
