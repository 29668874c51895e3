/*
 * Builds a whole sync status from two counts, the online flag and optional extras, so a test names
 * only what it cares about and the rest stays empty or zero.
 */
#pragma once
// A sync status with only what the front-end's rules read filled in.

#include "core_bridge/generated/api/sync.h"

namespace kavro::test {

inline SyncStatusView syncStatusOf(quint32 pending, quint32 failed, bool online, quint32 held = 0,
                                   bool authPaused = false, std::optional<QString> staleKey = std::nullopt) {
  const FreshnessView fresh(QString(), std::nullopt, std::nullopt, std::nullopt);
  // Only this view takes the stale key; auxFreshness gets the one above, which has no key whatever
  // the caller passes.
  const FreshnessView freshness(QString(), std::nullopt, std::nullopt, std::move(staleKey));
  return SyncStatusView({.pendingCount = pending,
                         .failedCount = failed,
                         .assetSync = AssetSyncView({}),
                         .online = online,
                         .authPaused = authPaused,
                         .heldCount = held,
                         .freshness = freshness,
                         .auxFreshness = fresh});
}

}  // namespace kavro::test
