/*
 * Holds the signed-in waiter's open bills and the floor's table labels in two providers. A load
 * reads the open tickets, keeps those bearing the waiter's name and publishes them, then fetches
 * the floor only if a kept bill is on a table. Labels go to their own provider, so bills show
 * before them.
 */
#include "feature_settings/me_state.h"

#include <algorithm>

#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/api/floor.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

NotifierProvider<MeBillsNotifier> meBillsProvider;
NotifierProvider<MeTablesNotifier> meTablesProvider;

QList<TicketView> billsOf(const QList<TicketView>& tickets, const std::optional<QString>& waiter) {
  QList<TicketView> out;
  if (!waiter) return out;
  for (const TicketView& t : tickets)
    if (t.waiterName() && *t.waiterName() == *waiter) out << t;
  return out;
}

QCoro::Task<> MeBillsNotifier::load() {
  // The notifier may be gone when an await resumes, so the token is checked before any state is
  // touched.
  const AliveToken alive = this->alive();
  const ShellState& shell = ref().read(shellProvider);
  const std::optional<QString> name =
      shell.session ? std::optional(shell.session->displayName()) : std::nullopt;
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  try {
    const std::optional<QList<TicketView>> tickets = co_await latest_.run([&] { return core->listOpenTickets(); });
    // No value means a newer load overtook this one; that load publishes instead.
    if (!alive || !tickets) co_return;
    setState(billsOf(*tickets, name));
  } catch (const std::exception& error) {
    if (alive) ref().notifier(connectivityRefreshProvider).reportError(error);
    co_return;
  }
  // Looks at the list just published, so a waiter with only tableless bills costs no floor read.
  const bool onTables = std::any_of(state().cbegin(), state().cend(), [](const TicketView& t) { return t.tableId(); });
  if (onTables) co_await loadTables();
}

QCoro::Task<> MeBillsNotifier::loadTables() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  try {
    const std::optional<FloorLayoutView> layout = co_await tablesLatest_.run([&] { return core->floorLayout(); });
    if (!alive || !layout) co_return;
    QHash<TableId, QString> labels;
    for (const FloorTableStateView& table : layout->tables()) labels.insert(table.id(), table.label());
    ref().notifier(meTablesProvider).show(std::move(labels));
  } catch (const std::exception& error) {
    // The bills stay listed, without their tables' names until a later read.
    if (alive) ref().notifier(connectivityRefreshProvider).reportError(error);
  }
}

}  // namespace kavro
