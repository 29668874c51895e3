#pragma once
// The branch's loyalty programme: members found by card or phone, the cart lines that can be taken as
// a reward, the board of picks against a member's balance, the redemptions a charge carries and the
// points added after a sale. An area over the store.
//
// Stamps count visits: one per sale. Points count money: one per `earn_every_minor` of the sale's
// total (one per whole unit of the currency when the programme leaves it at 0). An award goes out
// through the outbox ("loyalty_award"): it reaches the member at once while the service is reachable
// and waits until it is otherwise; a sale's points are added once.
//
// The board, the toggling of a pick and the redemptions read only the records they are given (the
// reward lines, the scan with its rewards and their costs, the picks), so they answer at once. What a
// charge redeems is checked again here against the cart and the member's balance in the store.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/customers.h"
#include "core_bridge/generated/api/loyalty.h"
#include "core_bridge/generated/api/orders.h"

namespace simcore {

class Site;
class Store;

class LoyaltyArea {
 public:
  using Texts = std::function<QString(const QString&)>;
  // An award's sale and member as the operation names them.
  struct AwardAsk {
    std::optional<QString> orderId;
    std::optional<QString> pendingOrderId;
    std::optional<QString> token;
    std::optional<QString> phone;
    std::optional<QString> memberId;
  };
  // What a charge redeems: its member pays `units` for rewards worth `valueMinor`.
  struct Redeemed {
    qint64 valueMinor = 0;
    qint64 units = 0;
  };

  // `tr`: the core's texts in the session's language.
  LoyaltyArea(Site& site, Texts tr);

  kavro::LoyaltyProgrammeView programme() const;
  // A card token ("KV-1001", any case) or a phone number (7 to 15 digits, "+", blanks, dashes and
  // brackets allowed); anything else is "unknown".
  static kavro::LoyaltyScanInput classify(const QString& text);

  // Exactly one of the two; KavroError.validation otherwise or when no member matches, offline while
  // the service cannot be reached.
  kavro::LoyaltyScanView lookup(const std::optional<QString>& token, const std::optional<QString>& phone) const;
  kavro::LoyaltyScanView refresh(const QString& memberId) const;
  std::optional<kavro::CustomerView> customerOf(const QString& memberId) const;

  // The lines of a cart that are a reward's item, in cart order; lines in a deal, staff drinks and
  // combos holding a reward's item are listed too, marked as not redeemable.
  QList<kavro::RewardLineInput> rewardLines(const QList<kavro::CartLineView>& cartLines) const;
  // The same for the live lines of an open bill; KavroError.validation when no bill is open by that id.
  QList<kavro::RewardLineInput> billRewardLines(const QString& ticketId) const;
  // What the redemptions are worth and cost over `lines` (the cart's own, read again); KavroError
  // .validation for a redemption that names no redeemable line, another reward or more than the line.
  Redeemed priced(const QList<kavro::RewardLineInput>& lines, const QList<kavro::CheckoutRedemption>& redemptions) const;
  // Takes the units from the member's balance for the order, inside the charge's write; KavroError
  // .validation when the member is unknown or cannot pay.
  void redeem(const QString& memberId, const QString& orderId, qint64 units, const QString& at);

  static kavro::RewardBoardView board(const QList<kavro::RewardLineInput>& lines, const kavro::LoyaltyScanView& scan,
                                      const QList<kavro::RewardPick>& picks, const Texts& tr,
                                        const QString& locale);
  // One more unit of the line while the balance and the line allow it, else none of it.
  static QList<kavro::RewardPick> toggle(const QList<kavro::RewardLineInput>& lines, const kavro::LoyaltyScanView& scan,
                                         const QList<kavro::RewardPick>& picks, quint32 lineIndex);
  static QList<kavro::CheckoutRedemption> redemptions(const QList<kavro::RewardLineInput>& lines,
                                                      const QList<kavro::RewardPick>& picks);

  // Points may be added for seven days after a sale (and a few minutes before, for clocks apart).
  static bool windowOpen(const QString& createdAt, const QString& now);
  kavro::LoyaltyAwardOutcome award(const AwardAsk& ask);
  // The service took an award: the member gets its units, once per sale.
  static void credit(Store& store, const QString& payload);

 private:
  struct Member;
  // A line that may take a reward, from a cart or a bill.
  struct Source {
    QString name;
    QString key;
    QString itemId;
    QStringList partItemIds;  // a combo's
    qint64 qty = 0;
    qint64 totalMinor = 0;  // before any deal's cut
    bool inDeal = false;
    bool staffDrink = false;
  };
  QList<kavro::RewardLineInput> linesOf(const QList<Source>& sources) const;
  std::optional<Member> member(const QString& sql, const QString& value) const;
  std::optional<Member> memberByPhone(const QString& phone) const;
  kavro::LoyaltyScanView scanOf(const Member& m) const;
  kavro::LoyaltyMemberView memberView(const Member& m) const;

  Site& site_;
  Store& store_;
  Texts tr_;
};

}  // namespace simcore
