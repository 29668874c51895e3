#pragma once
// The paging of the branch's order list: a fresh load asks for page 1, "load more" for the page after
// the last one accepted. Every load takes a new number and only the newest load's page is accepted
// (an older reply, page or failure, is dropped), as after a scope change (`dropInFlight`). The list
// is asked for only while the core says it is online (a failure to say counts as online).
//
// A search that matches none of the rows held fetches further pages on its own, at most
// kMaxSeeks per search text (`seeks`).

#include <QCoro/QCoroTask>

#include <QString>

#include <memory>
#include <optional>

#include "core_bridge/generated/api/orders.h"
#include "core_bridge/latest_call.h"

namespace kavro {

class KavroBridge;

class OrderPager {
 public:
  static constexpr int kMaxSeeks = 5;

  OrderPager() = default;
  // A page that comes back after the pager went is dropped unread.
  ~OrderPager() { latest_.dropAll(); }
  OrderPager(const OrderPager&) = delete;
  OrderPager& operator=(const OrderPager&) = delete;

  struct Load {
    enum class Kind {
      page,     // `page` is accepted: a fresh load's replaces the rows, a further one's is appended
      offline,  // nothing was asked; the list shows its offline state
      stale,    // a newer load started meanwhile: nothing changes
    };
    Kind kind = Kind::stale;
    std::optional<OrderSearchPage> page;
  };

  // `status`: "voided" under the voided filter, else none. A KavroError of the newest load is thrown;
  // the next page is then asked for again on the next load.
  QCoro::Task<Load> load(std::shared_ptr<KavroBridge> core, std::optional<QString> status, bool fresh);
  // Pages still on their way are dropped.
  void dropInFlight() { latest_.dropAll(); }
  int nextPage() const { return page_; }

  // Whether an unmatched search fetches the next page now: some text searched, nothing held matches,
  // the server has more, no load is running and this text has not used up its fetches. Counts it.
  bool seek(const QString& search, bool anyMatch, bool hasMore, bool loading);
  // A new search text may fetch again.
  void searchChanged() { seeks_ = 0; }

 private:
  LatestCall latest_;
  int page_ = 1;
  int seeks_ = 0;
};

}  // namespace kavro
