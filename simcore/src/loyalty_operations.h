/*
 * Declares the handler that answers the loyalty calls; it has no fields, so a call works from its
 * instance and arguments alone. A front-end finds a member with a lookup, lists the reward lines
 * of a cart or an open bill, and passes lines, scan and picks through the toggle and the board.
 * The picks then become redemptions, which the two totals operations price against lines they read
 * again.
 */
#pragma once
// The loyalty operations over LoyaltyArea, CustomerArea, CartArea and TicketArea.

#include "simcore/generated/handler_loyalty.h"

namespace simcore {

// Each method overrides one of the generated LoyaltyHandler, so a signature that no longer matches
// it fails to compile instead of leaving a call unanswered.
class LoyaltyOperations final : public LoyaltyHandler {
 public:
  LoyaltyProgrammeView loyaltySettings(Instance&) override;
  LoyaltyScanInput classifyLoyaltyInput(Instance&, const QString& text) override;
  LoyaltyScanView loyaltyLookup(Instance&, const std::optional<QString>& token,
                                const std::optional<QString>& phone) override;
  LoyaltyScanView loyaltyRefresh(Instance&, const QString& memberId) override;
  std::optional<CustomerView> customerForMember(Instance&, const QString& memberId) override;
  QList<RewardLineInput> cartRewardLines(Instance&, const std::optional<QString>& cartId) override;
  QList<RewardLineInput> ticketRewardLines(Instance&, const QString& ticketId) override;
  RewardBoardView rewardBoard(Instance&, const QList<RewardLineInput>& lines, const LoyaltyScanView& scan,
                              const QList<RewardPick>& picks) override;
  QList<CheckoutRedemption> rewardRedemptions(Instance&, const QList<RewardLineInput>& lines,
                                              const QList<RewardPick>& picks) override;
  // Returns the whole new list of picks, not a change to the old one.
  QList<RewardPick> toggleReward(Instance&, const QList<RewardLineInput>& lines, const LoyaltyScanView& scan,
                                 const QList<RewardPick>& picks, quint32 lineIndex) override;
  CartTotals cartTotalsWithRewards(Instance&, const std::optional<QString>& cartId,
                                   const QList<CheckoutRedemption>& redemptions) override;
  // The kind, value and service choice are handed to TicketArea as they come, beside the rewards'
  // value.
  std::optional<TicketBillView> billWithRewards(Instance&, const QString& ticketId,
                                                const QList<CheckoutRedemption>& redemptions,
                                                const std::optional<QString>& kind,
                                                const std::optional<double>& value,
                                                bool waiveService) override;
  bool loyaltyAwardWindowOpen(Instance&, const QString& createdAt, const QString& now) override;
  // Needs a role that may take payments, unlike the reads above.
  LoyaltyAwardOutcome loyaltyAward(Instance&, const std::optional<QString>& orderId,
                                   const std::optional<QString>& pendingOrderId, const QString& saleTime,
                                   const std::optional<QString>& token, const std::optional<QString>& phone,
                                   const std::optional<QString>& memberId) override;
};

}  // namespace simcore
