/*
 * Fetches the branch's orders one page at a time and rations the further fetches an unmatched
 * search may cause.
 */
#include "feature_history/order_paging.h"

#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/sync.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

QCoro::Task<OrderPager::Load> OrderPager::load(std::shared_ptr<KavroBridge> core, std::optional<QString> status,
                                               bool fresh) {
  bool online = true;
  try {
    online = core->syncStatus().online();
  } catch (const KavroError&) {
    // Not knowing counts as online: the search then says what is wrong.
  }
  if (!online) {
    // Otherwise a reply already on its way could still be accepted after the offline answer.
    dropInFlight();
    co_return Load{Load::Kind::offline, std::nullopt};
  }
  if (fresh) page_ = 1;
  const int page = page_;
  const std::optional<OrderSearchPage> answer =
      co_await latest_.run([&] { return core->searchOrders(status, page); });
  if (!answer) co_return Load{};
  // Moved on only after an accepted page, so a dropped or throwing load leaves page_ as it was.
  page_ = page + 1;
  co_return Load{Load::Kind::page, answer};
}

bool OrderPager::seek(const QString& search, bool anyMatch, bool hasMore, bool loading) {
  // A search of spaces alone never fetches.
  if (search.trimmed().isEmpty() || anyMatch || !hasMore || loading || seeks_ >= kMaxSeeks) return false;
  ++seeks_;
  return true;
}

}  // namespace kavro
