// Where the hub composes its domains: the start-up and the user's server pull read the catalogue, the
// drafts and tickets and the floor, each into its own state; one domain reads another again only
// through here, so none includes another.
#include "app_core/reauth_request.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "order_hub/catalog_state.h"
#include "order_hub/drafts_state.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "order_hub/tickets_state.h"
#include "toolkit/async.h"
#include "toolkit/failure.h"

namespace kavro {

namespace {

// Awaits a read that says whether it went through, into `out` (which outlives it).
QCoro::Task<> into(bool& out, QCoro::Task<bool> read) {
  out = co_await std::move(read);
}

}  // namespace

QCoro::Task<> OrderNotifier::init() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  const bool signedIn = core->currentSession().has_value();
  FloorNotifier& floor = ref().notifier(floorProvider);
  DraftsNotifier& drafts = ref().notifier(draftsProvider);
  CatalogNotifier& catalog = ref().notifier(catalogProvider);
  TicketsNotifier& tickets = ref().notifier(ticketsProvider);
  update(sessionFacts(*core));
  catalog.markLoading();

  if (state().isWaiter) {
    co_await whenAll(catalog.loadCatalog(), tickets.loadOpenTickets());
  } else {
    co_await whenAll(reconcileTill(), catalog.loadCatalog(), tickets.loadOpenTickets());
  }
  if (!alive) co_return;

  if (signedIn && catalog.state().menuItems.isEmpty() && catalog.state().categories.isEmpty()) {
    catalog.markLoading();
    co_await quietDone([&] { return core->refreshCatalog(); });
    if (!alive) co_return;
    co_await catalog.loadCatalog();
    if (!alive) co_return;
  }

  co_await whenAll(drafts.loadDrafts(), floor.loadFloor());
  if (!alive) co_return;
  co_await refreshConnectivity();
  if (!alive) co_return;
  launch(floor.syncFloor(), "floor sync");
}

QCoro::Task<> OrderNotifier::reloadDrafts() {
  return ref().notifier(draftsProvider).loadDrafts();
}

QCoro::Task<> OrderNotifier::reloadFloor() {
  return ref().notifier(floorProvider).loadFloor();
}

QCoro::Task<> OrderNotifier::reloadTickets() {
  return ref().notifier(ticketsProvider).loadOpenTickets();
}

QCoro::Task<> OrderNotifier::pullServerData() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  std::optional<KavroError> pullFailed;
  try {
    co_await core->refreshCatalog();
  } catch (const KavroError& error) {
    pullFailed = error;
  }
  if (!alive) co_return;
  if (pullFailed) {
    if (pullFailed->asUnauthenticated()) {
      ref().notifier(reauthRequestProvider).bump();
    } else {
      fail(*pullFailed);
    }
    co_return;
  }
  const bool catalogRead = co_await ref().notifier(catalogProvider).readCatalog();
  if (!alive) co_return;
  bool draftsRead = false;
  bool floorRead = false;
  co_await whenAll(into(draftsRead, ref().notifier(draftsProvider).readDrafts()), into(floorRead, ref().notifier(floorProvider).readFloor()));
  if (!alive) co_return;
  // A failed read has said so itself (or, read quietly, makes no claim of success).
  if (catalogRead && draftsRead && floorRead) {
    showToast(text(QStringLiteral("chrome.sync_done")),
              {.icon = QStringLiteral("checkmark.circle"), .tone = ChipTone::success});
  }
}

}  // namespace kavro
