/*
 * Opens each database file once per process: callers naming the same file share one Site, which
 * lives as long as one of them holds it.
 */
#include "simcore/site.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <mutex>

#include "simcore/feeds.h"

namespace simcore {

namespace {

std::mutex sitesLock;
QHash<QString, std::weak_ptr<Site>>& openSites() {
  static QHash<QString, std::weak_ptr<Site>> sites;
  return sites;
}

}  // namespace

std::shared_ptr<Site> Site::open(const QString& dbPath) {
  // Each in-memory open gets a Site of its own and is not listed.
  if (dbPath == QLatin1String(":memory:")) return std::make_shared<Site>(Store::open(dbPath));
  const QString key = QDir::cleanPath(QFileInfo(dbPath).absoluteFilePath());
  // Held through the open, so two threads cannot both open one file.
  std::lock_guard guard(sitesLock);
  // An entry whose Site is gone locks to null and is replaced below.
  if (std::shared_ptr<Site> open = openSites().value(key).lock()) return open;
  auto site = std::make_shared<Site>(Store::open(dbPath));
  openSites().insert(key, site);
  return site;
}

Site::Site(std::unique_ptr<Store> store)
    : store_(std::move(store)), sync_(std::make_unique<DeviceSync>(*store_)) {
  // What a write changed reaches every table watcher once it has committed.
  store_->reportCommitsTo([](const QStringList& areas) { Feeds::instance().tablesChanged(areas); });
}

Site::~Site() = default;

}  // namespace simcore
