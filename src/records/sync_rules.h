#pragma once
// How the front-end reads the sync area's records: the top bar's sync state, the outbox groups and
// their labels, and the till's sync strip. Pure functions over the decoded records.

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/sync.h"
#include "toolkit/clock.h"

namespace kavro::sync {

// The top bar's sync pill.
struct TopBarSync {
  enum class State { synced, queued, offline, stuck };
  State state = State::synced;
  quint32 count = 0;
  bool operator==(const TopBarSync&) const = default;
};
TopBarSync topBarSync(const SyncStatusView& status);

// The outbox list split the way the sync section shows it; each group keeps the list's order.
struct OutboxGroups {
  QList<OutboxItemView> stuck;    // refused by the service
  QList<OutboxItemView> held;     // blocked behind another item
  QList<OutboxItemView> waiting;  // neither
};
OutboxGroups groupOutbox(const QList<OutboxItemView>& items);
bool offersOpenTillRecovery(const OutboxGroups& groups);
bool warnsBlockedClose(const OutboxGroups& groups);
// The blocked count: the status's held count only when the list itself holds no held item.
quint32 blockedCount(const SyncStatusView& status, const OutboxGroups& groups);

// A kind as shown: a translation key, or the kind itself with "_" as spaces, untranslated.
struct KindLabel {
  QString text;
  bool isKey = false;
  bool operator==(const KindLabel&) const = default;
};
KindLabel kindLabel(const QString& kind);

// The row's state key ("sync.sending" or "sync.queued") for an item that is not stuck.
QString rowStateKey(const OutboxItemView& item);
bool rowShowsTries(const OutboxItemView& item);
// The refusal under a stuck item: its trimmed reason, or none when the row shows "sync.refused".
std::optional<QString> refusalText(const OutboxItemView& item);

// Kitchen display bumps.
bool isKitchenBump(const OutboxItemView& item);
bool isTicketKind(const QString& kind);

// The till's sync strip.
enum class StripLook { running, stale, done };
StripLook stripLook(const TillOpenSyncView& view, bool retrying);
// The key of the stale warning; "sync.stale_offline" takes the stamp below for "{time}".
QString staleReasonKey(const TillOpenSyncView& view);
// The stamp for "{time}": finishedAt, else startedAt; none shows "—".
std::optional<QString> stripStamp(const TillOpenSyncView& view);
// Whether the till header shows the strip at `now` (to the microsecond); elsewhere it shows whenever
// a record is present.
bool stripShownInHeader(const TillOpenSyncView& view, WallTime now);
bool stripShownInHeader(const TillOpenSyncView& view, const QDateTime& now);

inline constexpr int kDiagnosticsLogLimit = 15;
bool isErrorLevel(const DiagLogView& entry);

}  // namespace kavro::sync
