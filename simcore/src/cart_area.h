#pragma once
// The carts as the store holds them: the counter cart and one per table, their lines, pricing with
// tax, service charge and deals, order details and note, removal with undo and the notices about
// deals a cart lost. An area over the store: every change is one write announced as "carts".

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/catalog.h"

namespace simcore {

class Store;

// A note as it is kept: trimmed, none when empty.
std::optional<QString> keptNote(const std::optional<QString>& note);

// A line as it is added: what the front-end shows of it and what one of it costs.
struct NewCartLine {
  QString itemId;
  QString kind = kavro::wireText(kavro::ItemKind::item);
  QString name;
  std::optional<QString> sizeLabel;
  QList<kavro::CartAddonView> addons;        // auxNumber: the add-on's price per line unit
  QList<kavro::CartOptionalView> optionals;  // auxNumber: the optional's price per line unit
  QList<kavro::CartPartView> parts;  // auxText1: the slot's id, auxText2: its name, auxText3: the pick's note
  qint64 qty = 1;
  qint64 unitMinor = 0;
  std::optional<QString> note;
};

// A discount on the whole cart, taken after the deals: a preset by its id, or a manual amount or
// percentage (in basis points).
struct CartDiscount {
  QString kind;  // "preset", "manual_amount", "manual_percent"
  std::optional<QString> presetId;
  std::optional<qint64> amountMinor;
  std::optional<qint64> percentBps;
  std::optional<QString> approvedBy;  // the approving manager's name
  friend bool operator==(const CartDiscount&, const CartDiscount&) = default;
};

// What charging a cart takes from it.
struct CartBill {
  QList<kavro::CartLineView> lines;
  kavro::CartTotals totals{kavro::CartTotals::Fields{}};  // discountMinor: the deals', rewards' and the cart's together
  QList<kavro::AppliedDealView> deals;
  qint64 dealDiscountMinor = 0;
  qint64 rewardDiscountMinor = 0;  // loyalty rewards redeemed, after the deals
  qint64 cartDiscountMinor = 0;
  bool taxInclusive = true;
  double taxRate = 0;
};

// A cart as parking keeps it: its stored lines (staff-drink marks included), order details, order
// note, applied deals and discount.
struct StoredCart {
  QJsonArray lines;
  kavro::CartMeta meta{kavro::CartMeta::Fields{}};
  std::optional<QString> note;
  std::optional<QString> kitchenNote;
  QStringList deals;
  std::optional<QString> discount;  // the cart's discount as the carts row keeps it
};

class CartArea {
 public:
  // `staffId` is who is signed in (recorded as who started a cart); `tr` gives the core's texts in
  // the session's language.
  CartArea(Store& store, QString staffId, std::function<QString(const QString&)> tr);

  // Largest quantity a line may hold: keeps every amount far inside 64 bits.
  static constexpr qint64 kMaxQty = 100000;

  QList<kavro::CartLineView> lines(const std::optional<QString>& cartId) const;
  kavro::CartTotals totals(const std::optional<QString>& cartId) const;
  qint64 billSoFar(const std::optional<QString>& cartId, qint64 ticketTotalMinor) const;
  kavro::CartMeta meta(const std::optional<QString>& cartId) const;
  std::optional<QString> note(const std::optional<QString>& cartId) const;
  QList<kavro::AppliedDealView> appliedDeals(const std::optional<QString>& cartId) const;
  QList<kavro::DealSuggestion> dealSuggestions(const std::optional<QString>& cartId) const;

  // A plain item at its menu price; the same plain item again adds to its line.
  QList<kavro::CartLineView> add(const std::optional<QString>& cartId, const QString& itemId);
  // Any line (configured items and combos build theirs).
  QList<kavro::CartLineView> addLine(const std::optional<QString>& cartId, const NewCartLine& line);
  // Puts `line` in the place of the line `lineKey`, which keeps its key and kitchen note.
  QList<kavro::CartLineView> replaceLine(const std::optional<QString>& cartId, const QString& lineKey,
                                         const NewCartLine& line);
  QList<kavro::CartLineView> setQty(const std::optional<QString>& cartId, const QString& lineKey, qint64 qty);
  QList<kavro::CartLineView> remove(const std::optional<QString>& cartId, const QString& lineKey);
  QList<kavro::CartLineView> restoreRemoved(const std::optional<QString>& cartId);
  void clear(const std::optional<QString>& cartId);
  void setMeta(const std::optional<QString>& cartId, const kavro::CartMeta& meta);
  void setNote(const std::optional<QString>& cartId, const std::optional<QString>& note);
  QList<kavro::CartLineView> applyDeal(const std::optional<QString>& cartId, const QString& dealId);
  QList<kavro::CartLineView> removeDeal(const std::optional<QString>& cartId, const QString& dealId);
  QStringList takeDealNotices(const std::optional<QString>& cartId);
  // The notices about staff-drink marks the cart lost; taking them empties the queue.
  QStringList takeStaffNotices(const std::optional<QString>& cartId);

  // Kitchen notes: one for the whole cart and one per line, trimmed; an empty note is none.
  std::optional<QString> kitchenNote(const std::optional<QString>& cartId) const;
  void setKitchenNote(const std::optional<QString>& cartId, const std::optional<QString>& note);
  void setLineKitchenNote(const std::optional<QString>& cartId, const QString& lineKey,
                          const std::optional<QString>& note);
  // Once their chit has been printed.
  void clearLineKitchenNote(const std::optional<QString>& cartId, const QString& lineKey);
  void clearAllKitchenNotes(const std::optional<QString>& cartId);
  // Chits of `lines` were printed before the round: each is on the kitchen's paper at its quantity (the
  // most printed counts; a reprint adds no food). The round's chits carry only what is beyond it.
  void markPrinted(const std::optional<QString>& cartId, const QList<kavro::CartLineView>& lines);

  std::optional<CartDiscount> discount(const std::optional<QString>& cartId) const;
  // Replaces the cart's discount; none removes it.
  void setDiscount(const std::optional<QString>& cartId, const std::optional<CartDiscount>& discount);
  // `rewardMinor`: what redeemed rewards take off (held to what the deals leave).
  CartBill bill(const std::optional<QString>& cartId, qint64 rewardMinor = 0) const;

  // Parking: what the cart holds. Restoring puts a stored cart into an empty one.
  StoredCart stored(const std::optional<QString>& cartId) const;
  void restore(const std::optional<QString>& cartId, const StoredCart& cart);
  // After parking or a charge: no lines, deals, undo, discount, notes or waiver, and the order details
  // of an emptied cart (booking, guest name, covers and table label stay).
  void empty(const std::optional<QString>& cartId);

  // The carts row of a cart argument: "counter", or "table:" and the table's id (which must exist).
  QString rowId(const std::optional<QString>& cartId) const;

  // Marks the line as a staff drink (the staff pool's record of it), or takes the mark off.
  void setStaffMark(const std::optional<QString>& cartId, const QString& lineKey,
                    const std::optional<QJsonObject>& mark);

 private:
  struct Priced;
  QString ensureCart(const std::optional<QString>& cartId);
  Priced price(const QString& row, qint64 rewardMinor = 0) const;
  // Drops the applied deals the cart no longer qualifies for, queuing a notice for each; their ids.
  QStringList settleDeals(const QString& row);
  qint64 discountAmount(const CartDiscount& discount, qint64 baseMinor) const;

  Store& store_;
  QString staffId_;
  std::function<QString(const QString&)> tr_;
};

}  // namespace simcore
