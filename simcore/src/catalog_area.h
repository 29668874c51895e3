#pragma once
// The menu as the store holds it: categories with their colours, items with sizes, add-on slots,
// optionals and recipes, and the deals. An area over the store; reads only.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include "core_bridge/generated/api/catalog.h"

namespace simcore {

class Store;

// What pricing needs of an item.
struct CatalogItem {
  QString id;
  QString name;
  qint64 priceMinor = 0;
  bool active = true;
  bool combo = false;  // a meal or combo: added through its combo, not as a plain item
};

struct Deal {
  QString id;
  QString name;
  QString kind;  // "bundle_price", "percent_off", "amount_off"
  qint64 buyCount = 1;
  qint64 priceMinor = 0;   // bundle_price: what buyCount of the items cost together
  double percent = 0;      // percent_off: a fraction
  qint64 amountMinor = 0;  // amount_off: taken off each time the deal applies
  bool active = true;
  QSet<QString> itemIds;
};

class CatalogArea {
 public:
  explicit CatalogArea(Store& store) : store_(store) {}

  QList<kavro::CategoryView> categories() const;
  QList<kavro::MenuItemView> menuItems() const;
  // The colour of the category with this name; another name (an item's, when its category is missing)
  // gets a steady colour of its own.
  kavro::CatStyleView categoryStyle(const QString& name, bool dark) const;

  std::optional<CatalogItem> item(const QString& id) const;
  // Every deal, active or not, in the order the branch lists them.
  QList<Deal> deals() const;

  // An item's recipe lines for a size ("18 g Coffee beans"), lines without a size included, and its
  // numbered preparation steps, as a recipe chit prints them.
  QStringList recipeLines(const QString& itemId, const std::optional<QString>& size) const;
  QStringList recipeSteps(const QString& itemId) const;

 private:
  // An item's stored picture path as a full path on this device, or none.
  std::optional<QString> localPicture(const std::optional<QString>& stored) const;

  Store& store_;
};

}  // namespace simcore
