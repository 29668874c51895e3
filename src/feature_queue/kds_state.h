#pragma once
// The kitchen board's state: the core's kitchen tickets for one station (or all), the refused bumps
// waiting in the outbox, the online flag and the clock skew that ages are measured with. Bumps are
// the core's writes; this holder guards each line and each bump-all against a second tap, and reloads
// after every action through its revision counter. It owns no timer.

#include <QCoro/QCoroTask>

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "app_core/value_notifiers.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/kds.h"
#include "core_bridge/generated/api/sync.h"
#include "state/copy_with.h"
#include "state/provider.h"
#include "toolkit/clock.h"

namespace kavro {

struct KdsState {
  QList<KdsTicketView> tickets;  // in the core's order
  QList<KdsStationView> stations;
  bool loaded = false;      // a list has arrived once
  bool loadFailed = false;  // a load failed before any succeeded
  QSet<QString> busyLineIds;
  QSet<QString> bumpingAllIds;
  int queuedBumps = 0;
  QList<OutboxItemView> deadBumps;  // kitchen bumps the server refused, in outbox order
  bool online = true;
  qint32 clockSkewMinutes = 0;

  // Whole minutes since the ticket was created, on the server's clock; never negative.
  qint64 ageMinutes(const KdsTicketView& ticket, WallTime now) const;

  // A copy with the given fields replaced; the Change (each field above as a `Given`) is written from
  // them.
  struct Change;
  KdsState with(const Change& change) const;
  bool operator==(const KdsState&) const = default;
};

class KdsNotifier : public Notifier<KdsState> {
 public:
  explicit KdsNotifier(std::optional<QString> station) : station_(std::move(station)) {}
  KdsState build(Ref& ref) override;

  // Tickets, skew, then the outbox; a failure keeps what was loaded.
  QCoro::Task<> load();
  QCoro::Task<> loadStations();
  QCoro::Task<> loadOutbox();
  QCoro::Task<> setBumped(KdsLineView line, bool bumped);
  QCoro::Task<> toggleLine(KdsLineView line) { return setBumped(line, !line.bumped()); }
  // One line after another; stops at the first failure.
  QCoro::Task<> bumpAll(KdsTicketView ticket);
  QCoro::Task<> retryRefused();
  // Drops every refused kitchen item; stops at the first failure.
  QCoro::Task<> discardRefused();
  void showToast(const QString& text);

  const std::optional<QString>& station() const { return station_; }

 private:
  void changed();
  void fail(const KavroError& error);
  void setBusy(const QString& lineId, bool busy);
  qint32 skew();

  std::optional<QString> station_;
};
// One board per station; none is every station. Kept for the container's life.
extern NotifierFamily<KdsNotifier, std::optional<QString>> kdsProvider;
// Bumped when a kitchen action ends; every board reloads on it.
extern NotifierProvider<CounterNotifier> kdsRevisionProvider;

}  // namespace kavro

// The Change of the states above, written from their fields.
#include "feature_queue/kds_state_change.h"
