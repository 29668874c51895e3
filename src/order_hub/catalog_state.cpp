// The catalogue's state and reads: each read publishes both lists together; the pull runs one at a
// time and leaves the reads after it to the hub, which composes the domains.
#include "order_hub/catalog_state.h"

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "order_hub/order_providers.h"

namespace kavro {

NotifierProvider<CatalogNotifier> catalogProvider;

// ---- CatalogState ----------------------------------------------------------------------------------

// Moves stay noexcept, as the implicit ones were: lists of states move their elements on growth.
static_assert(std::is_nothrow_move_constructible_v<CatalogState> && std::is_nothrow_move_assignable_v<CatalogState>);
CatalogState::CatalogState(const CatalogState&) = default;
CatalogState::CatalogState(CatalogState&&) noexcept = default;
CatalogState& CatalogState::operator=(const CatalogState&) = default;
CatalogState& CatalogState::operator=(CatalogState&&) noexcept = default;
CatalogState::~CatalogState() = default;

std::optional<MenuItemView> CatalogState::menuItemById(const QString& id) const {
  for (const MenuItemView& item : menuItems) {
    if (item.id() == id) return item;
  }
  return std::nullopt;
}

// ---- CatalogNotifier -------------------------------------------------------------------------------

QCoro::Task<> CatalogNotifier::loadCatalog() {
  co_await readCatalog();
}

QCoro::Task<bool> CatalogNotifier::readCatalog() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  try {
    QList<CategoryView> categories = co_await core->listCategories();
    if (!alive) co_return false;
    QList<MenuItemView> items = co_await core->listMenuItems();
    if (!alive) co_return false;
    update({.categories = std::move(categories), .menuItems = std::move(items), .isLoadingCatalog = false});
    co_return true;
  } catch (const KavroError& error) {
    if (!alive) co_return false;
    update({.isLoadingCatalog = false});
    hub().fail(error);
    co_return false;
  } catch (...) {
    // Not loading any more, whatever ended it.
    if (alive) update({.isLoadingCatalog = false});
    throw;
  }
}

void CatalogNotifier::markLoading() {
  update({.isLoadingCatalog = true});
}

QCoro::Task<> CatalogNotifier::refreshServerData() {
  if (state().isSyncingData) co_return;
  update({.isSyncingData = true});
  const AliveToken alive = this->alive();
  try {
    co_await hub().pullServerData();
  } catch (...) {
    if (alive) update({.isSyncingData = false});
    throw;
  }
  if (alive) update({.isSyncingData = false});
}

CatStyleView CatalogNotifier::categoryStyle(const QString& name, bool dark) {
  const std::pair<QString, bool> key(name, dark);
  if (auto it = styles_.find(key); it != styles_.end()) return it->second;
  CatStyleView style = core_->categoryStyle(name, dark);
  styles_.emplace(key, style);
  return style;
}

}  // namespace kavro
