#pragma once
// The outbox as the core holds it and the core's sync status, kept for the container's life: the
// groups the sync section shows, and the acts staff take on the outbox (push, full rebuild, discard,
// recovery of the own till's held items, retry). Every core call is quiet: a failure goes to the
// connectivity service and the act still ends with a reload, so the screen shows what the core has.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/sync.h"
#include "records/sync_rules.h"
#include "state/copy_with.h"
#include "state/provider.h"

namespace kavro {

struct SyncState {
  QList<OutboxItemView> outbox;
  std::optional<SyncStatusView> status;
  bool pushing = false;     // a push or a full rebuild runs
  bool recovering = false;  // a recovery of the own till's items runs
  std::optional<quint32> recovered;

  // A copy with the given fields replaced; the Change (each field above as a `Given`) is written from
  // them.
  struct Change;
  SyncState with(const Change& change) const;

  sync::OutboxGroups groups() const { return sync::groupOutbox(outbox); }
  // The held items' number when the list holds any, else the status's held count (0 without one).
  quint32 blocked() const;
  bool heldBehindOpen() const { return sync::offersOpenTillRecovery(groups()); }
  bool heldBlocksClose() const { return sync::warnsBlockedClose(groups()); }

  bool operator==(const SyncState&) const = default;
};

class SyncNotifier : public Notifier<SyncState> {
 public:
  SyncState build(Ref& ref) override;
  // Reads the outbox, then the status. A failed outbox read empties the list; a failed status read
  // keeps the last status. Of overlapping loads only the newest publishes.
  QCoro::Task<> load();
  // One push or rebuild at a time; each step quiet, then the reload, the shell refresh and the
  // catalog tick.
  QCoro::Task<> syncNow();
  QCoro::Task<> syncFull();
  QCoro::Task<> discard(QString itemId);
  // Puts back the own open till's held items; calls nothing without an own till.
  QCoro::Task<> recover();
  QCoro::Task<> retryAll();

 private:
  enum class Push { now, full };
  QCoro::Task<> push(Push kind);
  QCoro::Task<> reloadAndRefresh();
  quint64 loads_ = 0;
};
extern NotifierProvider<SyncNotifier> syncProvider;

}  // namespace kavro

// The Change of the states above, written from their fields.
#include "feature_settings/sync_state_change.h"
