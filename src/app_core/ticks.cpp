/*
 * Maps changed table names to the tick counters they concern, and holds the two other ways to
 * fresh data: a rate-limited reread on resume and a pull from the server. The mapping only selects
 * ticks; the caller bumps them. A pull runs both core calls in turn and then bumps the
 * connectivity pulse, provided its container still lives. pullThenReread() puts a view's own
 * reread after that pull.
 */
#include "app_core/ticks.h"

#include <QSet>

#include <algorithm>
#include <memory>

#include "app_core/core_access.h"
#include "app_core/connectivity_state.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/sync.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "state/widget_ref.h"
#include "toolkit/alive.h"

namespace kavro {

TickProvider drawerTickProvider;
TickProvider ticketTickProvider;
TickProvider kitchenTickProvider;
TickProvider deliveryTickProvider;
TickProvider bookingTickProvider;
TickProvider floorTickProvider;
TickProvider catalogTickProvider;
TickProvider syncTickProvider;
TickProvider tillAlreadyOpenProvider;
TickProvider cartsClearedTickProvider;

namespace {

// Pointing at the provider is enough, since the providers are globals that outlive every use of a
// row.
struct TableTick {
  const TickProvider* tick;
  QStringList tables;
};

// Row order is the order of the ticks returned by ticksForTables(). A table may stand in several
// rows: "bookings" moves both the booking and the floor tick. A new table tick needs a row here,
// or no table change, not even "*", will move it.
const QList<TableTick>& tableTicks() {
  static const QList<TableTick> rows = {
      {&drawerTickProvider, {"tills", "orders", "cash_movements", "refunds"}},
      {&ticketTickProvider, {"open_tickets"}},
      {&kitchenTickProvider, {"kitchen"}},
      {&deliveryTickProvider, {"delivery"}},
      {&bookingTickProvider, {"bookings"}},
      {&floorTickProvider, {"floor", "bookings"}},
      {&catalogTickProvider, {"catalog", "payment_methods"}},
      {&syncTickProvider, {"outbox", "sync"}},
  };
  return rows;
}

}  // namespace

// Walks the rows rather than the names, so {"tills", "orders"} yields the drawer tick once. Names
// found in no row select nothing, and an empty list gives an empty result.
QList<const TickProvider*> ticksForTables(const QStringList& tables) {
  const QSet<QString> names(tables.begin(), tables.end());
  const bool all = names.contains(QStringLiteral("*"));
  QList<const TickProvider*> ticks;
  for (const TableTick& row : tableTicks()) {
    if (all || std::any_of(row.tables.begin(), row.tables.end(),
                           [&](const QString& t) { return names.contains(t); }))
      ticks << row.tick;
  }
  return ticks;
}

ResumeReread::ResumeReread(std::function<void()> reread, Now clock)
    : reread_(std::move(reread)), clock_(std::move(clock)) {}

// The gap counts from the last run, not the last resume: after a run at 0 ms, a resume at 10000 is
// refused and does not move the mark, and one at 15000 runs.
bool ResumeReread::resumed() {
  const Millis now = clock_();
  if (lastRunAt_ && now - *lastRunAt_ < minGap) return false;
  // Set before the reread, so a resume arriving during it, or after it has thrown, is still held
  // to the gap.
  lastRunAt_ = now;
  reread_();
  return true;
}

namespace {

// Arguments by value: the coroutine must not depend on the function object that started it.
QCoro::Task<> pullFromServer(std::shared_ptr<KavroBridge> core, AliveToken alive, Ref& ref) {
  // The core's failures (offline, refused) do not stop the pull.
  co_await awaitTolerated([&] { return core->refreshConnectivity(); }, "server pull");
  // Starts only when the connectivity refresh has finished, whether or not that succeeded.
  co_await awaitTolerated([&] { return core->syncNow(); }, "server pull");
  if (alive) ref.notifier(connectivityPulseProvider).bump();
}

}  // namespace

// Watching the bridge means a new bridge yields a new pull function, while a pull already started
// keeps the core it was given.
Provider<PullFromServer> pullFromServerProvider([](Ref& ref) -> PullFromServer {
  std::shared_ptr<KavroBridge> core = ref.watch(bridgeProvider);
  // A pull may outlive this provider's container; then nothing is left to signal.
  auto guard = std::make_shared<AliveGuard>();
  ref.onDispose([guard] { guard->kill(); });
  // `ref` is held by reference and may be used only while `alive` holds, which is why the guard
  // dies with it.
  return [core = std::move(core), alive = guard->token(), &ref] { return pullFromServer(core, alive, ref); };
});

QCoro::Task<> pullThenReread(WidgetRef& ref, std::function<QCoro::Task<>()> reread) {
  // The reread belongs to the view: once it has gone, nothing is left to reread.
  const AliveToken alive = ref.alive();
  // A local copy keeps the function object in this coroutine's frame until the pull has ended.
  const PullFromServer pull = ref.read(pullFromServerProvider);
  co_await pull();
  if (!alive) co_return;
  co_await reread();
}

}  // namespace kavro
