#pragma once
// One database and what the core keeps beside it while it is open: the store and the device, LAN and
// sync side over it. The site passes what its store's writes changed on to the table watchers (Feeds). Core instances that name the same database path share one site (one
// connection); ":memory:" gives every caller a database of its own.

#include <QString>

#include <memory>

#include "simcore/device_sync.h"
#include "simcore/export.h"
#include "simcore/store.h"

namespace simcore {

class SIMCORE_EXPORT Site {
 public:
  // Opens the database (see Store::open for what is refused) or joins the site already open on it.
  static std::shared_ptr<Site> open(const QString& dbPath);

  explicit Site(std::unique_ptr<Store> store);
  ~Site();
  Site(const Site&) = delete;
  Site& operator=(const Site&) = delete;

  Store& store() { return *store_; }
  DeviceSync& deviceSync() { return *sync_; }

 private:
  std::unique_ptr<Store> store_;
  std::unique_ptr<DeviceSync> sync_;
};

}  // namespace simcore
