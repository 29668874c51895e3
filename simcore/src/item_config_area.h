#pragma once
// Item configuration over the menu: an item's modifier groups and add-ons, the price of a configured
// line with its breakdown, its recipe, the groups its choices break, and the configuration it was last
// sold with. An area over the store; reads only (the cart keeps the lines it builds).

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "cart_area.h"
#include "catalog_area.h"
#include "core_bridge/generated/api/catalog.h"

namespace simcore {

class Store;

// A configured item as the front-end describes it.
struct ItemConfig {
  QString itemId;
  std::optional<QString> sizeLabel;
  QList<kavro::AddonSelection> addons;
  QStringList optionals;
};

// A configured item checked against the menu and priced per unit.
struct PricedItem {
  QString itemId;
  QString name;
  qint64 baseMinor = 0;              // the menu price
  std::optional<QString> sizeLabel;  // the size given, or the only size the item has
  bool sizeMissing = false;          // the item has sizes to choose from and none was given
  qint64 sizeDeltaMinor = 0;         // the size's price against the menu price
  QList<kavro::CartAddonView> addons;        // auxNumber: price per unit of the line (price × qty)
  QList<kavro::CartOptionalView> optionals;  // auxNumber: price per unit of the line

  qint64 extrasMinor() const;
  qint64 unitMinor() const { return baseMinor + sizeDeltaMinor + extrasMinor(); }
};

// What the menu holds of one item, for configuring it.
struct ItemMenu {
  struct Size {
    QString label;
    qint64 priceMinor = 0;
  };
  struct Group {
    kavro::ModifierGroupView view;  // options: the active add-ons only
    QStringList addonIds() const;
  };
  CatalogItem item;
  std::optional<QString> defaultMilkId;
  QList<Size> sizes;  // the active ones, in order
  QList<Group> groups;
  QList<kavro::ItemAddonView> addons;  // what the item can take
  QList<kavro::OptionalFieldView> optionals;  // the active ones

  // The size used when none is given: the only active size; none when there are several or none.
  std::optional<Size> soleSize() const;
  std::optional<Size> size(const QString& label) const;
  // A group with options that is required or has a minimum: the item cannot go without the sheet.
  bool needsChoices() const;
  bool customisable() const;
};

class ItemConfigArea {
 public:
  // `tr` gives the core's texts in the session's language.
  ItemConfigArea(Store& store, std::function<QString(const QString&)> tr);

  // The item as the menu holds it; KavroError.validation when it is not on the menu or is a combo.
  ItemMenu menu(const QString& itemId) const;
  QList<kavro::ModifierGroupView> groups(const QString& itemId) const;
  // Every active add-on the item can take: those its groups offer and the others of their types.
  QList<kavro::ItemAddonView> addons(const QString& itemId) const;

  // Refuses (KavroError.validation) an item not on the menu, a combo, a size, add-on or optional the
  // item does not offer, and an add-on quantity below 1. The same add-on twice counts once, with both
  // quantities.
  PricedItem price(const ItemConfig& config) const;
  PricedItem price(const ItemMenu& menu, const ItemConfig& config) const;
  kavro::LinePreviewView preview(const ItemConfig& config, qint64 qty) const;
  QList<kavro::ComputedRecipeLineView> recipe(const ItemConfig& config) const;
  // The item's groups whose count of different add-ons is below their minimum (at least 1 when the
  // group is required) or above their maximum. An add-on counts in the first group offering it, else
  // in the first group of its type.
  QList<kavro::GroupViolationView> violations(const QString& itemId, const QList<kavro::AddonSelection>& addons) const;
  static QList<kavro::GroupViolationView> violations(const ItemMenu& menu, const QList<kavro::AddonSelection>& addons);
  // The text a violation is refused with, as the item sheet shows it.
  QString violationText(const kavro::GroupViolationView& violation) const;
  std::optional<kavro::LastItemConfig> lastConfig(const QString& itemId) const;

  // A cart line of the configuration: a size must be chosen where the item has several, and the
  // choices must break no group.
  NewCartLine line(const ItemConfig& config, qint64 qty, const std::optional<QString>& note) const;

  // What a stored line holds of its configuration.
  static ItemConfig configOf(const kavro::CartLineView& line);

 private:
  Store& store_;
  std::function<QString(const QString&)> tr_;
};

}  // namespace simcore
