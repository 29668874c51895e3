#pragma once
// The till-open sync's state: the status of the sync the core runs when a till opens, read again at
// every sync tick, shell change and connectivity pulse, and its retry.

#include <QCoro/QCoroTask>

#include <optional>

#include "core_bridge/generated/api/sync.h"
#include "state/provider.h"
#include "toolkit/clock.h"

namespace kavro {

struct TillSyncState {
  std::optional<TillOpenSyncView> view;
  bool retrying = false;
  bool operator==(const TillSyncState&) const = default;
};

class TillSyncNotifier : public Notifier<TillSyncState> {
 public:
  TillSyncState build(Ref& ref) override;
  // Rereads the status; a failed read keeps the last one.
  void read();
  // One sync pass at a time (its failure ends it like a success), then a read.
  QCoro::Task<> retry();
};
extern NotifierProvider<TillSyncNotifier> tillSyncProvider;

// Not done, or done less than 60 s before `now`; never without a till id.
bool tillSyncShowsInHeader(const TillOpenSyncView& view, WallTime now);

}  // namespace kavro
