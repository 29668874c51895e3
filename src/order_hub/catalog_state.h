#pragma once
// The catalogue of the order family: the categories and menu items, whether they are loading and
// whether a server pull the user started runs, with each category's style. A state of its own, so a
// screen that watches the catalogue rebuilds only when it changes, not with the tickets, the parked
// orders or the floor. The order hub reads it once per start.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "core_bridge/generated/api/catalog.h"
#include "state/copy_with.h"
#include "order_hub/hub_domain.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;
class OrderNotifier;

// Published anew on every change (no equality of its own).
struct CatalogState {
  // Copied in many files: its copies and moves are compiled once, in catalog_state.cpp.
  CatalogState() = default;
  CatalogState(const CatalogState&);
  CatalogState(CatalogState&&) noexcept;
  CatalogState& operator=(const CatalogState&);
  CatalogState& operator=(CatalogState&&) noexcept;
  ~CatalogState();

  QList<CategoryView> categories;
  QList<MenuItemView> menuItems;
  bool isLoadingCatalog = true;
  bool isSyncingData = false;  // a server pull the user started is running

  // A copy with the given fields replaced (the Change: each field above as a `Given`); a field left
  // out keeps its value.
  struct Change;
  CatalogState with(const Change& change) const;

  std::optional<MenuItemView> menuItemById(const QString& id) const;
};

class CatalogNotifier : public HubDomainNotifier<CatalogState> {
 public:

  // Categories, then items, published together; a KavroError keeps both lists and is shown.
  QCoro::Task<> loadCatalog();
  // The same; whether both were read (a KavroError has been shown).
  QCoro::Task<bool> readCatalog();
  // The screens show the catalogue as loading until the next read ends (the hub's start-up).
  void markLoading();
  // The user's pull from the server, one at a time; the hub reads every domain after it
  // (`OrderNotifier::pullServerData`).
  QCoro::Task<> refreshServerData();
  // Asked of the core once per (name, theme) for the container's life.
  CatStyleView categoryStyle(const QString& name, bool dark);

 private:
  void update(const CatalogState::Change& change) { setState(state().with(change)); }

  std::map<std::pair<QString, bool>, CatStyleView> styles_;
};

extern NotifierProvider<CatalogNotifier> catalogProvider;

}  // namespace kavro

// The Change of the states above, written from their fields.
#include "order_hub/catalog_state_change.h"
