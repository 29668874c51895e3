#pragma once
// One cart's side of the selling screens: loads the cart from the core and, after every change, reads
// it again the same way: lines, totals and both deal lists shown together, staff-drink and deal
// notices shown once, the order details tidied. The cart state of a selling screen owns one per cart
// and shows what it publishes.
//
// Changes of one cart may overlap; they are ordered only by the change counter (a load that a change
// overlaps starts again, at most three times in a row) and by the queue of order-detail changes,
// which run one at a time.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/error.h"
#include "toolkit/alive.h"
#include "toolkit/async.h"

namespace kavro {

class KavroBridge;

// What the cart column shows.
struct CartShown {
  QList<CartLineView> lines;
  CartTotals totals{CartTotals::Fields{}};
  CartMeta meta{CartMeta::Fields{}};
  QList<AppliedDealView> appliedDeals;
  QList<DealSuggestion> suggestions;
  bool loaded = false;  // a load has shown everything once
  bool operator==(const CartShown&) const = default;
};

// How the cart tells its owner what to show and say.
struct CartFeedback {
  std::function<void(const CartShown&)> show;
  std::function<void(const QString&)> warn;        // a warning toast of 4 s
  std::function<void(const KavroError&)> failed;   // a danger toast with the error's human message
  std::function<void(const KavroError&)> report;   // the connectivity monitor
  std::function<QString()> now;                    // the current UTC time, ISO 8601 ending in "Z"
};

enum class CartChangeKind {
  plain,            // a failure ends the refresh
  readLinesOnFail,  // a failure is shown, then the lines are read and the refresh goes on
};

struct CartChangeOutcome {
  bool succeeded = false;
  QStringList dealNotices;  // a removal's, for its toast; other changes show them as warnings
};

class CartRefresher {
 public:
  using Change = std::function<QCoro::Task<QList<CartLineView>>()>;

  CartRefresher(std::shared_ptr<KavroBridge> core, std::optional<CartId> cartId, CartFeedback feedback);
  ~CartRefresher();
  CartRefresher(const CartRefresher&) = delete;
  CartRefresher& operator=(const CartRefresher&) = delete;

  const std::optional<CartId>& cartId() const { return cartId_; }
  const CartShown& shown() const { return shown_; }
  quint64 changeCount() const { return changes_; }

  // Reads lines, totals and order details (each keeps what is shown when it fails), starting again
  // when a change was counted meanwhile, at most three times in a row (the count runs across loads
  // until a read is shown); then the deals, and shows it all.
  QCoro::Task<> load();
  int loadRetries() const { return loadRetries_; }
  // Counts a change made outside (the core's own write), so a load running now reads again.
  void countChange() { ++changes_; }
  // Forgets what was shown (the cart rebuilt): the next load shows the core's cart afresh.
  void forget() { shown_ = CartShown(); }

  // Runs one change of the cart and the refresh after it.
  QCoro::Task<CartChangeOutcome> change(Change call, CartChangeKind kind = CartChangeKind::plain);

  // Takes the line off the shown list, then asks the core to remove it. When the removal fails the
  // lines and totals are read again, so a line the core still holds (and would charge) shows again.
  QCoro::Task<CartChangeOutcome> remove(QString lineKey);

  // An order-detail change: read the meta (or take the shown one when that fails), derive the new
  // one, show it, send it. They run one at a time, each counting as a change. Gives the core's
  // refusal of the write (none when it went through); the meta is then read again and shown, so
  // the screen never shows details the core does not hold.
  QCoro::Task<std::optional<KavroError>> changeMeta(std::function<CartMeta(const CartMeta&)> derive);

 private:
  // `fallback`: the lines to show when a failed change leaves none to read.
  QCoro::Task<CartChangeOutcome> refreshAfter(Change call, CartChangeKind kind, bool removal,
                                              std::optional<QList<CartLineView>> fallback);
  QCoro::Task<std::optional<KavroError>> runMetaChange(std::function<CartMeta(const CartMeta&)> derive);
  QStringList takeStaffNotices();
  // Reads both deal lists into `into`; keeps both as they are when either fails.
  void readDeals(CartShown& into);
  QCoro::Task<QStringList> takeDealNotices();
  void publish(CartShown next);

  std::shared_ptr<KavroBridge> core_;
  std::optional<CartId> cartId_;
  CartFeedback feedback_;
  CartShown shown_;
  quint64 changes_ = 0;
  int loadRetries_ = 0;
  SerialQueue metaQueue_;
  AliveGuard guard_;
};

}  // namespace kavro
