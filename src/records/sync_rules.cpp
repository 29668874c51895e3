/*
 * Maps decoded sync records to what the screen shows: states, translation keys, groups and
 * yes-or-no answers. groupOutbox splits the outbox list first, and offersOpenTillRecovery,
 * warnsBlockedClose and blockedCount work on its result. Kinds are plain texts matched exactly
 * against small fixed tables through isOneOf. The strip functions read one TillOpenSyncView, and
 * the header rule also needs the current time.
 */
#include "records/sync_rules.h"

#include <algorithm>
#include <array>

#include "records/stamp.h"

namespace kavro::sync {

namespace {

bool isStuck(const OutboxItemView& item) {
  return item.state() == OutboxItemState::dead;
}

template <std::size_t N>
bool isOneOf(const QString& kind, const std::array<const char*, N>& kinds) {
  return std::any_of(kinds.begin(), kinds.end(), [&](const char* k) { return kind == QLatin1String(k); });
}

// Outbox kinds: operations queued offline, an open list ("open_ticket" is the queued call, not a kitchen
// ticket's source).
constexpr std::array<const char*, 11> kLabelledKinds{
    "create_order",     "void_order",          "cash_movement",      "open_ticket",
    "ticket_add_round", "void_ticket",         "settle_open_ticket", "award_loyalty_points",
    "attach_customer",  "set_ticket_customer", "lan_mirror"};
constexpr std::array<const char*, 2> kOpenTillKinds{"open_till", "open_shift"};
constexpr std::array<const char*, 2> kCloseTillKinds{"close_till", "close_shift"};
constexpr std::array<const char*, 3> kTicketKinds{"open_ticket", "ticket_add_round", "void_ticket"};  // "open_ticket" as above
constexpr std::array<const char*, 2> kBumpKinds{"bump_kitchen", "unbump_kitchen"};

}  // namespace

// The order of the tests is the priority: 2 failed and 5 pending items while offline give stuck
// with 2. Offline comes before queued and carries the pending count, which may be 0.
TopBarSync topBarSync(const SyncStatusView& status) {
  if (status.failedCount() > 0) return {TopBarSync::State::stuck, status.failedCount()};
  if (!status.online()) return {TopBarSync::State::offline, status.pendingCount()};
  if (status.pendingCount() > 0) return {TopBarSync::State::queued, status.pendingCount()};
  return {};
}

OutboxGroups groupOutbox(const QList<OutboxItemView>& items) {
  OutboxGroups groups;
  // A refused item that is also held counts in both groups, and is not waiting.
  for (const auto& item : items) {
    if (isStuck(item)) groups.stuck << item;
    if (item.held()) groups.held << item;
    if (!isStuck(item) && !item.held()) groups.waiting << item;
  }
  return groups;
}

// Looks at refused items only; a till opening that is still waiting, or held without being
// refused, doesn't count.
bool offersOpenTillRecovery(const OutboxGroups& groups) {
  return std::any_of(groups.stuck.begin(), groups.stuck.end(),
                     [](const OutboxItemView& item) { return isOneOf(item.kind(), kOpenTillKinds); });
}

bool warnsBlockedClose(const OutboxGroups& groups) {
  return std::any_of(groups.held.begin(), groups.held.end(),
                     [](const OutboxItemView& item) { return isOneOf(item.kind(), kCloseTillKinds); });
}

quint32 blockedCount(const SyncStatusView& status, const OutboxGroups& groups) {
  // Once the list has held items its own count wins, even if the status differs: 2 in the list and
  // 3 in the status give 2.
  return groups.held.isEmpty() ? status.heldCount() : static_cast<quint32>(groups.held.size());
}

// Both names of a till opening share one key, as do both names of a closing; "void_order" becomes
// "sync.op_void_order". A kind in none of the tables, say "price_sync", comes out as "price sync"
// with isKey false, so callers must check isKey before translating.
KindLabel kindLabel(const QString& kind) {
  if (isOneOf(kind, kOpenTillKinds)) return {QStringLiteral("sync.op_open_till"), true};
  if (isOneOf(kind, kCloseTillKinds)) return {QStringLiteral("sync.op_close_till"), true};
  if (isOneOf(kind, kLabelledKinds)) return {QStringLiteral("sync.op_") + kind, true};
  return {QString(kind).replace(QLatin1Char('_'), QLatin1Char(' ')), false};
}

QString rowStateKey(const OutboxItemView& item) {
  return item.state() == OutboxItemState::inflight ? QStringLiteral("sync.sending")
                                                    : QStringLiteral("sync.queued");
}

// The count appears from the second attempt on.
bool rowShowsTries(const OutboxItemView& item) {
  return item.attempts() > 1;
}

std::optional<QString> refusalText(const OutboxItemView& item) {
  // A missing reason and one made only of blanks both end as none.
  const QString reason = item.lastError().value_or(QString()).trimmed();
  if (reason.isEmpty()) return std::nullopt;
  return reason;
}

bool isKitchenBump(const OutboxItemView& item) {
  return isOneOf(item.kind(), kBumpKinds);
}

bool isTicketKind(const QString& kind) {
  return isOneOf(kind, kTicketKinds);
}

StripLook stripLook(const TillOpenSyncView& view, bool retrying) {
  // A retry under way overrides the phase in the record, even a stale one.
  if (retrying || view.phase() == SyncPhase::running) return StripLook::running;
  if (view.phase() == SyncPhase::stale) return StripLook::stale;
  return StripLook::done;
}

// Any reason but these two reads as a general error.
QString staleReasonKey(const TillOpenSyncView& view) {
  if (view.staleReason() == StaleReason::offline) return QStringLiteral("sync.stale_offline");
  if (view.staleReason() == StaleReason::checksumMismatch) return QStringLiteral("sync.stale_checksum");
  return QStringLiteral("sync.stale_error");
}

std::optional<QString> stripStamp(const TillOpenSyncView& view) {
  return view.finishedAt() ? view.finishedAt() : view.startedAt();
}

// Without a till the strip is hidden; with one, any phase but done shows it. A done strip stays
// for less than 60 seconds after its finish: at 59.999999 seconds it shows, at 60 it is gone. A
// missing or unreadable finish stamp hides it.
bool stripShownInHeader(const TillOpenSyncView& view, WallTime now) {
  if (!view.tillId()) return false;
  if (view.phase() != SyncPhase::done) return true;
  const std::optional<WallTime> finished = parseStamp(view.finishedAt().value_or(QString()));
  if (!finished) return false;
  // A stamp in the future (clock skew) still counts as recent.
  return now - *finished < std::chrono::microseconds(60'000'000);
}

bool stripShownInHeader(const TillOpenSyncView& view, const QDateTime& now) {
  return stripShownInHeader(view, WallTime(std::chrono::milliseconds(now.toMSecsSinceEpoch())));
}

bool isErrorLevel(const DiagLogView& entry) {
  return entry.level() == LogLevel::error;
}

}  // namespace kavro::sync
