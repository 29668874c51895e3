/*
 * Reads the menu out of SQLite into view types. The full item list is put together in memory: six
 * helpers each read one kind of child row for all items at once, keyed by item id, and menuItems
 * then attaches them to the item rows. Single items, deals, category colours and recipe texts for
 * printing have smaller queries of their own. No rows are kept between calls, so each call reads
 * the store as it is at that moment.
 */
#include "catalog_area.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <array>

#include "core_bridge/generated/api/catalog.h"
#include "simcore/store.h"

namespace simcore {

using namespace kavro;

namespace {

// Colours for names that are no category's: picked by a steady hash of the name.
constexpr std::array<const char*, 8> kPalette{"#8B5E3C", "#5B8C51", "#3C7A8B", "#C28E3A",
                                              "#A0523C", "#6B4E8B", "#4E6B8B", "#8B4E6B"};

// Written out by hand so that a name keeps its colour from run to run and across Qt versions,
// which qHash does not promise. The multiplication wraps at 32 bits, and the algorithm counts on
// that.
quint32 steadyHash(const QString& text) {
  quint32 h = 2166136261u;  // FNV-1a over the UTF-16 units
  for (QChar c : text) {
    // A whole 16-bit unit goes in per round, so the result differs from a byte-wise hash of the
    // same text. Changing the mixing would recolour names that fall back to the palette.
    h ^= c.unicode();
    h *= 16777619u;
  }
  return h;
}

// One query covers all items, and menuItems picks each item's share from the hash. Rows arrive by
// sort_order within an item and appending keeps that order. Inactive sizes are included with their
// flag.
QHash<QString, QList<ItemSizeView>> sizesByItem(SQLite::Database& db) {
  QHash<QString, QList<ItemSizeView>> out;
  SQLite::Statement q(db, "SELECT item_id, id, label, price_minor, active FROM item_sizes ORDER BY item_id, sort_order");
  while (q.executeStep())
    out[sql::text(q.getColumn(0))].append(ItemSizeView(sql::text(q.getColumn(1)), sql::text(q.getColumn(2)),
                                                       q.getColumn(3).getInt64(), q.getColumn(4).getInt() != 0));
  return out;
}

// Only groups of kind 'addon' become slots. A group linked to several items gives a slot under
// each of them, as the join yields one row per link. A NULL max_picks stays absent instead of
// turning into 0, which would be a different limit.
QHash<QString, QList<AddonSlotView>> slotsByItem(SQLite::Database& db) {
  QHash<QString, QList<AddonSlotView>> out;
  SQLite::Statement q(db,
                      "SELECT img.item_id, g.id, g.name, g.addon_type, g.required, g.min_picks, g.max_picks "
                      "FROM item_modifier_groups img JOIN modifier_groups g ON g.id = img.group_id "
                      "WHERE g.kind = 'addon' ORDER BY img.item_id, img.sort_order");
  while (q.executeStep())
    out[sql::text(q.getColumn(0))].append(AddonSlotView({.id = sql::text(q.getColumn(1)),
                                                         .label = sql::optText(q.getColumn(2)),
                                                         .addonType = sql::text(q.getColumn(3)),
                                                         .required = q.getColumn(4).getInt() != 0,
                                                         .minPicks = q.getColumn(5).getInt(),
                                                         .maxPicks = sql::opt<qint32>(q.getColumn(6))}));
  return out;
}

// Flattens the options of an item's groups into one list of add-on ids. Every linked group counts
// here, whatever its kind.
QHash<QString, QStringList> addonIdsByItem(SQLite::Database& db) {
  QHash<QString, QStringList> out;
  SQLite::Statement q(db,
                      "SELECT img.item_id, o.addon_id FROM item_modifier_groups img "
                      "JOIN modifier_options o ON o.group_id = img.group_id "
                      "ORDER BY img.item_id, img.sort_order, o.sort_order");
  while (q.executeStep()) {
    QStringList& ids = out[sql::text(q.getColumn(0))];
    const QString id = sql::text(q.getColumn(1));
    // An add-on offered by two groups of one item is listed once, at its first place: a, b from
    // one group and b, c from the next give a, b, c.
    if (!ids.contains(id)) ids.append(id);
  }
  return out;
}

QHash<QString, QList<OptionalFieldView>> optionalsByItem(SQLite::Database& db) {
  QHash<QString, QList<OptionalFieldView>> out;
  SQLite::Statement q(db,
                      "SELECT item_id, id, name, price_minor, active, alt_name FROM optionals "
                      "ORDER BY item_id, sort_order");
  while (q.executeStep())
    out[sql::text(q.getColumn(0))].append(OptionalFieldView({.id = sql::text(q.getColumn(1)),
                                                             .name = sql::text(q.getColumn(2)),
                                                             .priceMinor = q.getColumn(3).getInt64(),
                                                             .active = q.getColumn(4).getInt() != 0,
                                                             .auxText1 = sql::optText(q.getColumn(5))}));
  return out;
}

// Lines for all sizes are returned together. A missing size_label stays absent, which tells a line
// that holds for every size from one that belongs to a single size.
QHash<QString, QList<RecipeLineView>> recipesByItem(SQLite::Database& db) {
  QHash<QString, QList<RecipeLineView>> out;
  SQLite::Statement q(db,
                      "SELECT r.item_id, r.ingredient_id, r.quantity, r.unit, r.size_label, i.name, r.tag "
                      "FROM recipe_lines r JOIN ingredients i ON i.id = r.ingredient_id "
                      "ORDER BY r.item_id, r.sort_order");
  while (q.executeStep())
    out[sql::text(q.getColumn(0))].append(RecipeLineView({.auxText1 = sql::text(q.getColumn(1)),
                                                          .auxValue = q.getColumn(2).getDouble(),
                                                          .auxText2 = sql::text(q.getColumn(3)),
                                                          .auxText3 = sql::optText(q.getColumn(4)),
                                                          .auxText4 = sql::text(q.getColumn(5)),
                                                          .auxText5 = sql::optText(q.getColumn(6))}));
  return out;
}

// Position in the list carries the order of the steps; the step number itself is not handed out.
QHash<QString, QList<RecipeStepView>> stepsByItem(SQLite::Database& db) {
  QHash<QString, QList<RecipeStepView>> out;
  SQLite::Statement q(db, "SELECT item_id, text, detail, animation_path FROM recipe_steps ORDER BY item_id, step");
  while (q.executeStep())
    out[sql::text(q.getColumn(0))].append(RecipeStepView(sql::text(q.getColumn(1)), sql::optText(q.getColumn(2)),
                                                         sql::optText(q.getColumn(3)), std::nullopt));
  return out;
}

}  // namespace

// The id breaks ties in sort_order, so two categories with the same number come in the same order
// on every read. Hidden categories are included with visible set to false.
QList<CategoryView> CatalogArea::categories() const {
  QList<CategoryView> out;
  SQLite::Statement q(store_.db(), "SELECT id, name, alt_name, visible, sort_order FROM categories ORDER BY sort_order, id");
  while (q.executeStep())
    out.append(CategoryView({.id = sql::text(q.getColumn(0)),
                             .name = sql::text(q.getColumn(1)),
                             .auxText = sql::optText(q.getColumn(2)),
                             .visible = q.getColumn(3).getInt() != 0,
                             .auxNumber = q.getColumn(4).getInt()}));
  return out;
}

// With the database at /data/shop/menu.db, a stored pictures/tea.png becomes
// /data/shop/pictures/tea.png. An in-memory database has no folder to start from and gives no
// picture, not even for an absolute path. Whether the picture exists is not checked.
std::optional<QString> CatalogArea::localPicture(const std::optional<QString>& stored) const {
  // Kept relative to the database's folder, so the folder can move; handed out as a full path.
  if (!stored || stored->isEmpty() || store_.path() == QLatin1String(":memory:")) return std::nullopt;
  if (QFileInfo(*stored).isAbsolute()) return stored;
  return QFileInfo(store_.path()).dir().filePath(*stored);
}

QList<MenuItemView> CatalogArea::menuItems() const {
  SQLite::Database& db = store_.db();
  // All child rows are read before the item query starts, so the loop below does hash lookups
  // only. An item without rows of some kind gets an empty list from value().
  const auto sizes = sizesByItem(db);
  const auto slots = slotsByItem(db);
  const auto addonIds = addonIdsByItem(db);
  const auto optionals = optionalsByItem(db);
  const auto recipes = recipesByItem(db);
  const auto steps = stepsByItem(db);
  QList<MenuItemView> out;
  // A meal is offered the way a combo is: its tile starts the combo flow.
  SQLite::Statement q(db,
                      "SELECT i.id, i.name, i.alt_name, i.category_id, i.price_minor, i.image_path, i.active, "
                      "i.default_milk_id, c.id IS NOT NULL FROM items i LEFT JOIN combos c ON c.item_id = i.id "
                      "ORDER BY i.sort_order, i.id");
  while (q.executeStep()) {
    const QString id = sql::text(q.getColumn(0));
    // The left join leaves c.id NULL for an item no combo names, so this flag decides between the
    // two kinds.
    const bool combo = q.getColumn(8).getInt() != 0;
    out.append(MenuItemView({.id = id,
                             .name = sql::text(q.getColumn(1)),
                             .altName = sql::optText(q.getColumn(2)),
                             .categoryId = sql::optText(q.getColumn(3)),
                             .priceMinor = q.getColumn(4).getInt64(),
                             .imagePath = localPicture(sql::optText(q.getColumn(5))),
                             .active = q.getColumn(6).getInt() != 0,
                             .defaultMilkId = sql::optText(q.getColumn(7)),
                             .addonIds = addonIds.value(id),
                             .sizes = sizes.value(id),
                             .addonSlots = slots.value(id),
                             .optionals = optionals.value(id),
                             .recipeLines = recipes.value(id),
                             .recipeSteps = steps.value(id),
                             .kind = QString(wireText(combo ? ItemKind::combo : ItemKind::item))}));
  }
  return out;
}

// A category whose colour is NULL counts as not found and gets a palette colour too. The palette
// has 8 entries, so a hash of 21 picks index 5. The dark flag is passed on in the result and does
// not change the colour.
CatStyleView CatalogArea::categoryStyle(const QString& name, bool dark) const {
  SQLite::Statement q(store_.db(), "SELECT color FROM categories WHERE name = ? AND color IS NOT NULL LIMIT 1");
  sql::bind(q, 1, name);
  QString color = q.executeStep() ? sql::text(q.getColumn(0))
                                  : QString::fromLatin1(kPalette[steadyHash(name) % kPalette.size()]);
  return CatStyleView({.auxText1 = name,
                       .auxText2 = dark ? QStringLiteral("dark") : QStringLiteral("light"),
                       .color = color});
}

std::optional<CatalogItem> CatalogArea::item(const QString& id) const {
  // The store hands out a reference to a prepared statement, so repeated lookups need not build a
  // new one here. EXISTS yields 0 or 1, so an item named by several combos still gives a single
  // row.
  SQLite::Statement& q = store_.prepared(
      "SELECT i.id, i.name, i.price_minor, i.active, "
      "EXISTS (SELECT 1 FROM combos c WHERE c.item_id = i.id) FROM items i WHERE i.id = ?");
  sql::bind(q, 1, id);
  if (!q.executeStep()) return std::nullopt;
  CatalogItem item{sql::text(q.getColumn(0)), sql::text(q.getColumn(1)), q.getColumn(2).getInt64(),
                   q.getColumn(3).getInt() != 0, q.getColumn(4).getInt() != 0};
  // The values are copied into the item before this. The statement outlives the call, and without
  // the reset it would stay on its row and keep the read open.
  q.reset();
  return item;
}

QList<Deal> CatalogArea::deals() const {
  QList<Deal> out;
  SQLite::Statement q(store_.db(),
                      "SELECT id, name, kind, buy_count, price_minor, percent, amount_minor, active FROM deals "
                      "ORDER BY rowid");
  while (q.executeStep()) {
    Deal d;
    d.id = sql::text(q.getColumn(0));
    d.name = sql::text(q.getColumn(1));
    d.kind = sql::text(q.getColumn(2));
    // A stored count of 0 or less is raised to 1, so every Deal returned here has a buyCount of at
    // least 1.
    d.buyCount = std::max<qint64>(1, q.getColumn(3).getInt64());
    d.priceMinor = q.getColumn(4).getInt64();
    d.percent = q.getColumn(5).getDouble();
    d.amountMinor = q.getColumn(6).getInt64();
    d.active = q.getColumn(7).getInt() != 0;
    out.append(d);
  }
  // The item ids of all deals are fetched in one query and matched by deal id. A row naming no
  // deal in the list is dropped, and the set holds a repeated item once.
  SQLite::Statement items(store_.db(), "SELECT deal_id, item_id FROM deal_items");
  while (items.executeStep()) {
    const QString dealId = sql::text(items.getColumn(0));
    for (Deal& d : out)
      if (d.id == dealId) d.itemIds.insert(sql::text(items.getColumn(1)));
  }
  return out;
}

QStringList CatalogArea::recipeLines(const QString& itemId, const std::optional<QString>& size) const {
  SQLite::Statement q(
      store_.db(),
      "SELECT r.quantity, r.unit, i.name FROM recipe_lines r JOIN ingredients i ON i.id = r.ingredient_id "
      "WHERE r.item_id = ? AND (r.size_label IS NULL OR r.size_label = ?) ORDER BY r.sort_order");
  sql::bind(q, 1, itemId);
  // Without a size an empty text is bound, which leaves the lines that have no size label. With
  // "Large" bound, those lines and the ones labelled "Large" are kept.
  sql::bind(q, 2, size.value_or(QString()));
  QStringList out;
  // Up to six significant digits in the C locale: 18.0 prints as 18 and 0.5 as 0.5, with a point
  // as separator whatever language the device uses.
  while (q.executeStep())
    out << QStringLiteral("%1 %2 %3")
               .arg(QLocale::c().toString(q.getColumn(0).getDouble(), 'g', 6), sql::text(q.getColumn(1)),
                    sql::text(q.getColumn(2)));
  return out;
}

QStringList CatalogArea::recipeSteps(const QString& itemId) const {
  SQLite::Statement q(store_.db(), "SELECT text FROM recipe_steps WHERE item_id = ? ORDER BY step");
  sql::bind(q, 1, itemId);
  // Numbers come from the position in the output, not from the step column: steps stored as 10,
  // 20, 30 print as 1, 2, 3. The text is filled in last, so a %1 inside it stays as it is.
  QStringList out;
  while (q.executeStep()) out << QStringLiteral("%1. %2").arg(out.size() + 1).arg(sql::text(q.getColumn(0)));
  return out;
}

}  // namespace simcore
