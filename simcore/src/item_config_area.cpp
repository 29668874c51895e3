/*
 * Turns an item's stored setup into a menu of sizes, add-on groups and optionals, then checks and
 * prices a chosen configuration against it. menu() is the base: it throws for an item that cannot
 * be configured, and pricing, recipes, group checks and cart lines work from its result. price()
 * refuses choices the menu lacks but only marks a missing size, so a price can be shown while
 * choices are still open. line() adds the strict checks that a finished cart line needs. Amounts
 * are integers in minor units.
 */
#include "item_config_area.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

#include "core_bridge/generated/api/error.h"
#include "simcore/store.h"

namespace simcore {

using namespace kavro;

namespace {

// Compared with both an add-on's type and a recipe line's tag, so the milk swap in recipe() works
// only while the data uses this same word for both.
const QString kMilk = QStringLiteral("milk");

// Never returns, which lets the code after a failed lookup use the iterator or optional without a
// second test.
[[noreturn]] void refuse(const char* field, const char* detail) {
  throw KavroError::validation(QString::fromLatin1(field), QString::fromLatin1(detail));
}

// "Extra shot ×2": an add-on's name with its quantity when 2 or more.
QString countedName(const QString& name, qint64 qty) {
  return qty >= 2 ? name + QStringLiteral(" ×") + QString::number(qty) : name;
}

// The group a chosen add-on counts in: the first offering it, else the first of its type.
int groupIndexOf(const ItemMenu& menu, const QString& addonId) {
  const auto isAddonGroup = [&](int i) { return menu.groups[i].view.kind() == ModifierGroupKind::addon; };
  for (int i = 0; i < menu.groups.size(); ++i)
    if (isAddonGroup(i) && menu.groups[i].addonIds().contains(addonId)) return i;
  const auto addon = std::find_if(menu.addons.begin(), menu.addons.end(),
                                  [&](const ItemAddonView& a) { return a.id() == addonId; });
  if (addon == menu.addons.end()) return -1;
  // Reached by an add-on that no group lists but that menu() let in because of its type; it still
  // has to count towards a group's limits.
  for (int i = 0; i < menu.groups.size(); ++i)
    if (isAddonGroup(i) && menu.groups[i].view.addonType() == addon->addonType()) return i;
  return -1;
}

// The text is taken by value because replace() changes the string in place.
QString fillIn(QString text, const QString& placeholder, const QString& value) {
  return text.replace(placeholder, value);
}

}  // namespace

// Ids come in the order of the options; menu() has already left inactive add-ons out of them.
QStringList ItemMenu::Group::addonIds() const {
  QStringList out;
  for (const ModifierOptionView& o : view.options()) out << o.addonId();
  return out;
}

// With exactly one size there is nothing to choose, so price() takes it unasked. No size or
// several sizes give an empty result.
std::optional<ItemMenu::Size> ItemMenu::soleSize() const {
  if (sizes.size() != 1) return std::nullopt;
  return sizes.first();
}

// Labels are matched exactly, upper and lower case included, and the first match wins.
std::optional<ItemMenu::Size> ItemMenu::size(const QString& label) const {
  for (const Size& s : sizes)
    if (s.label == label) return s;
  return std::nullopt;
}

// A group without options is passed over, as it is in violations(): nobody could satisfy it, and
// an item that has one could otherwise never be sold.
bool ItemMenu::needsChoices() const {
  return std::any_of(groups.begin(), groups.end(), [](const Group& g) {
    return g.view.kind() == ModifierGroupKind::addon && !g.view.options().isEmpty() &&
           (g.view.required() || g.view.minPicks() > 0);
  });
}

// Unlike needsChoices(), this also counts add-on groups that may be left empty, and the item's own
// optionals.
bool ItemMenu::customisable() const {
  const bool addonGroup = std::any_of(groups.begin(), groups.end(), [](const Group& g) {
    return g.view.kind() == ModifierGroupKind::addon && !g.view.options().isEmpty();
  });
  return addonGroup || !optionals.isEmpty();
}

// The amounts are for one unit of the item. price() has already multiplied each add-on by its
// quantity, so nothing is multiplied here: two shots at 50 add 100.
qint64 PricedItem::extrasMinor() const {
  qint64 sum = 0;
  for (const CartAddonView& a : addons) sum += a.auxNumber();
  for (const CartOptionalView& o : optionals) sum += o.auxNumber();
  return sum;
}

ItemConfigArea::ItemConfigArea(Store& store, std::function<QString(const QString&)> tr)
    : store_(store), tr_(std::move(tr)) {}

// Throws for an unknown, inactive or combo item, so callers can use the result without testing it.
// The rest is read in display order, each part from its own table.
ItemMenu ItemConfigArea::menu(const QString& itemId) const {
  const std::optional<CatalogItem> item = CatalogArea(store_).item(itemId);
  if (!item || !item->active) refuse("item_id", "is not on the menu");
  if (item->combo) refuse("item_id", "is a combo");
  ItemMenu m;
  m.item = *item;
  // Asked for every item a sheet, a meal offer or a price looks at: its statements are kept.
  SQLite::Statement& milk = store_.prepared("SELECT default_milk_id FROM items WHERE id = ?");
  sql::bind(milk, 1, itemId);
  if (milk.executeStep()) m.defaultMilkId = sql::optText(milk.getColumn(0));
  milk.reset();

  SQLite::Statement& sizes = store_.prepared(
      "SELECT label, price_minor FROM item_sizes WHERE item_id = ? AND active = 1 ORDER BY sort_order");
  sql::bind(sizes, 1, itemId);
  while (sizes.executeStep()) m.sizes.append({sql::text(sizes.getColumn(0)), sizes.getColumn(1).getInt64()});

  SQLite::Statement& groups = store_.prepared(
      "SELECT g.id, g.name, g.kind, g.addon_type, g.required, g.min_picks, g.max_picks, "
      "g.default_option_id FROM item_modifier_groups img "
      "JOIN modifier_groups g ON g.id = img.group_id WHERE img.item_id = ? ORDER BY img.sort_order");
  sql::bind(groups, 1, itemId);
  SQLite::Statement& options = store_.prepared(
      "SELECT a.id, a.name, a.price_minor FROM modifier_options o JOIN addons a ON a.id = o.addon_id "
      "WHERE o.group_id = ? AND a.active = 1 ORDER BY o.sort_order");
  while (groups.executeStep()) {
    const QString groupId = sql::text(groups.getColumn(0));
    QList<ModifierOptionView> opts;
    // One statement serves all groups, so it is reset before the next id is bound; SQLite refuses
    // a bind on a statement that has been stepped and not reset.
    options.reset();
    sql::bind(options, 1, groupId);
    while (options.executeStep())
      opts.append(ModifierOptionView(sql::text(options.getColumn(0)), sql::text(options.getColumn(1)),
                                     options.getColumn(2).getInt64()));
    // The store's group kinds are "addon" and "optional".
    const bool addonKind = sql::text(groups.getColumn(2)) == QLatin1String("addon");
    // A group whose add-ons are all inactive is still added, with no options; later checks skip it
    // by testing for that.
    m.groups.append(
        {ModifierGroupView({.id = groupId,
                            .name = sql::text(groups.getColumn(1)),
                            .kind = addonKind ? ModifierGroupKind::addon : ModifierGroupKind::optional,
                            .addonType = sql::optText(groups.getColumn(3)),
                            .required = groups.getColumn(4).getInt() != 0,
                            .minPicks = groups.getColumn(5).getInt(),
                            .maxPicks = sql::opt<qint32>(groups.getColumn(6)),
                            .defaultOptionId = sql::optText(groups.getColumn(7)),
                            .options = opts})});
  }

  // What the groups offer, then every other active add-on of their types.
  QSet<QString> types;
  QSet<QString> offered;
  for (const ItemMenu::Group& g : m.groups) {
    if (g.view.kind() != ModifierGroupKind::addon) continue;
    if (g.view.addonType()) types.insert(*g.view.addonType());
    for (const QString& id : g.addonIds()) offered.insert(id);
  }
  // An add-on is kept if a group lists it or shares its type: with a group of type milk that lists
  // only oat, an active soy add-on of type milk is kept too. One pass over the table means that
  // each add-on appears once, however many groups offer it.
  SQLite::Statement& addons =
      store_.prepared("SELECT id, name, addon_type, price_minor FROM addons WHERE active = 1 ORDER BY rowid");
  while (addons.executeStep()) {
    const QString id = sql::text(addons.getColumn(0));
    const QString type = sql::text(addons.getColumn(2));
    if (offered.contains(id) || types.contains(type))
      m.addons.append(ItemAddonView(id, sql::text(addons.getColumn(1)), type, addons.getColumn(3).getInt64()));
  }

  SQLite::Statement& optionals = store_.prepared(
      "SELECT id, name, price_minor, alt_name FROM optionals WHERE item_id = ? AND active = 1 "
      "ORDER BY sort_order");
  sql::bind(optionals, 1, itemId);
  while (optionals.executeStep())
    m.optionals.append(OptionalFieldView({.id = sql::text(optionals.getColumn(0)),
                                          .name = sql::text(optionals.getColumn(1)),
                                          .priceMinor = optionals.getColumn(2).getInt64(),
                                          .active = true,
                                          .auxText1 = sql::optText(optionals.getColumn(3))}));
  return m;
}

// Loads the whole menu to return one part of it, so code that needs several parts does better to
// call menu() once.
QList<ModifierGroupView> ItemConfigArea::groups(const QString& itemId) const {
  QList<ModifierGroupView> out;
  for (const ItemMenu::Group& g : menu(itemId).groups) out << g.view;
  return out;
}

QList<ItemAddonView> ItemConfigArea::addons(const QString& itemId) const {
  return menu(itemId).addons;
}

PricedItem ItemConfigArea::price(const ItemConfig& config) const {
  return price(menu(config.itemId), config);
}

// Taking the menu as an argument lets recipe(), violations() and line() price a configuration
// without loading it a second time.
PricedItem ItemConfigArea::price(const ItemMenu& m, const ItemConfig& config) const {
  PricedItem p;
  p.itemId = m.item.id;
  p.name = m.item.name;
  p.baseMinor = m.item.priceMinor;
  std::optional<ItemMenu::Size> size;
  if (config.sizeLabel) {
    size = m.size(*config.sizeLabel);
    if (!size) refuse("size_label", "is not a size of this item");
  } else {
    // With several sizes and none chosen, the size stays empty and sizeMissing is set. This is no
    // refusal yet, so preview() still works; line() turns the flag into one.
    size = m.soleSize();
    p.sizeMissing = m.sizes.size() > 1;
  }
  if (size) {
    p.sizeLabel = size->label;
    // The difference is measured from the item's own price and can be negative: with a base of
    // 500, a size at 650 gives 150 and one at 450 gives -50.
    p.sizeDeltaMinor = size->priceMinor - m.item.priceMinor;
  }

  // One entry per add-on, in the order first chosen.
  QList<QString> order;
  // Quantities are gathered here while the list above keeps the sequence, because a QHash has no
  // dependable order of its own.
  QHash<QString, qint64> qty;
  for (const AddonSelection& s : config.addons) {
    if (s.qty() < 1) refuse("addons", "quantity must be at least 1");
    if (s.qty() > CartArea::kMaxQty) refuse("addons", "quantity is too large");
    if (!qty.contains(s.addonId())) order << s.addonId();
    // A repeated add-on adds to its quantity, and the sum is capped instead of refused: if the
    // limit were 99, choosing 60 twice would give 99. A single quantity above the limit has been
    // refused just before.
    qty[s.addonId()] = std::min(qty.value(s.addonId()) + s.qty(), CartArea::kMaxQty);
  }
  for (const QString& id : order) {
    const auto addon = std::find_if(m.addons.begin(), m.addons.end(), [&](const ItemAddonView& a) { return a.id() == id; });
    if (addon == m.addons.end()) refuse("addons", "are not offered for this item");
    // The amount kept is for the full quantity: 2 at 50 are stored as 100.
    p.addons.append(CartAddonView(id, addon->name(), qty[id], addon->priceMinor() * qty[id]));
  }
  // An optional is either on or off, so a repeated id is dropped, where a repeated add-on would
  // raise its quantity.
  QSet<QString> seen;
  for (const QString& id : config.optionals) {
    if (seen.contains(id)) continue;
    seen.insert(id);
    const auto opt = std::find_if(m.optionals.begin(), m.optionals.end(),
                                  [&](const OptionalFieldView& o) { return o.id() == id; });
    if (opt == m.optionals.end()) refuse("optionals", "are not offered for this item");
    p.optionals.append(CartOptionalView(id, opt->name(), opt->priceMinor()));
  }
  return p;
}

LinePreviewView ItemConfigArea::preview(const ItemConfig& config, qint64 qty) const {
  if (qty < 1) refuse("qty", "must be at least 1");
  if (qty > CartArea::kMaxQty) refuse("qty", "is too large");
  const PricedItem p = price(config);
  QList<LinePriceRowView> rows;
  QList<LineSummaryPartView> parts;
  if (p.sizeLabel) parts.append(LineSummaryPartView(QStringLiteral("size"), *p.sizeLabel, *p.sizeLabel));
  for (const CartAddonView& a : p.addons) {
    const QString label = countedName(a.name(), a.qty());
    // A free extra gets no price row but still appears among the summary parts.
    if (a.auxNumber() != 0) rows.append(LinePriceRowView(label, a.auxNumber()));
    parts.append(LineSummaryPartView(QStringLiteral("addon"), a.addonId(), label));
  }
  for (const CartOptionalView& o : p.optionals) {
    if (o.auxNumber() != 0) rows.append(LinePriceRowView(o.label(), o.auxNumber()));
    parts.append(LineSummaryPartView(QStringLiteral("optional"), o.optionalId(), o.label()));
  }
  // The rows hold amounts for one unit, while the extras and the total cover the whole quantity:
  // an extra of 50 on a line of 3 shows a row of 50 and extras of 150.
  return LinePreviewView({.unitMinor = p.unitMinor(),
                          .extrasMinor = p.extrasMinor() * qty,
                          .totalMinor = p.unitMinor() * qty,
                          .qty = qty,
                          .baseMinor = p.baseMinor,
                          .sizeLabel = p.sizeLabel,
                          .sizeDeltaMinor = p.sizeDeltaMinor,
                          .rows = rows,
                          .parts = parts});
}

QList<ComputedRecipeLineView> ItemConfigArea::recipe(const ItemConfig& config) const {
  const ItemMenu m = menu(config.itemId);
  const PricedItem p = price(m, config);
  // The milk chosen takes the place of the recipe's milk; other add-ons come on top.
  std::optional<CartAddonView> milk;
  QList<CartAddonView> extras;
  for (const CartAddonView& a : p.addons) {
    // The lookup cannot fail, as price() has already refused add-ons that are not in this menu, so
    // the iterator is used unchecked.
    const auto addon = std::find_if(m.addons.begin(), m.addons.end(),
                                    [&](const ItemAddonView& v) { return v.id() == a.addonId(); });
    // Only the first milk chosen can replace the recipe's; a second one is listed as an extra.
    if (addon->addonType() == kMilk && !milk)
      milk = a;
    else
      extras << a;
  }
  QList<ComputedRecipeLineView> out;
  SQLite::Statement q(store_.db(),
                      "SELECT i.name, r.unit, r.quantity, r.tag, r.size_label FROM recipe_lines r "
                      "JOIN ingredients i ON i.id = r.ingredient_id WHERE r.item_id = ? ORDER BY r.sort_order");
  sql::bind(q, 1, config.itemId);
  while (q.executeStep()) {
    const std::optional<QString> size = sql::optText(q.getColumn(4));
    // A recipe line without a size applies to every size. One with a size is kept only if it
    // equals the priced size, so while no size is settled such lines drop out.
    if (size && size != p.sizeLabel) continue;
    const QString tag = sql::optText(q.getColumn(3)).value_or(QString());
    // Choosing the default milk is no swap: the line keeps its ingredient name and is not
    // highlighted. Another milk changes the name, but unit and quantity stay those of the recipe.
    const bool swapped = tag == kMilk && milk && milk->addonId() != m.defaultMilkId.value_or(QString());
    out.append(ComputedRecipeLineView({.name = swapped ? milk->name() : sql::text(q.getColumn(0)),
                                       .unit = sql::text(q.getColumn(1)),
                                       .quantity = q.getColumn(2).getDouble(),
                                       .tag = tag,
                                       .highlight = swapped}));
  }
  // Leaving here also drops the chosen extras, so the result is never a list of add-ons without a
  // recipe.
  if (out.isEmpty()) return out;  // no recipe kept for the item
  for (const CartAddonView& a : extras) {
    const auto addon = std::find_if(m.addons.begin(), m.addons.end(),
                                    [&](const ItemAddonView& v) { return v.id() == a.addonId(); });
    out.append(ComputedRecipeLineView({.name = a.name(),
                                       .unit = QStringLiteral("pc"),
                                       .quantity = double(a.qty()),
                                       .tag = addon->addonType(),
                                       .highlight = true}));
  }
  return out;
}

QList<GroupViolationView> ItemConfigArea::violations(const QString& itemId, const QList<AddonSelection>& addons) const {
  const ItemMenu m = menu(itemId);
  price(m, ItemConfig{itemId, std::nullopt, addons, {}});  // refuses what the item does not offer
  return violations(m, addons);
}

// Counts different add-ons, not their quantities: three portions of one syrup are one pick. An
// add-on that fits no group is ignored, so callers that must refuse it run price() first.
QList<GroupViolationView> ItemConfigArea::violations(const ItemMenu& m, const QList<AddonSelection>& addons) {
  QList<QSet<QString>> picked(m.groups.size());
  for (const AddonSelection& s : addons) {
    const int i = groupIndexOf(m, s.addonId());
    if (i >= 0) picked[i].insert(s.addonId());
  }
  QList<GroupViolationView> out;
  for (int i = 0; i < m.groups.size(); ++i) {
    const ModifierGroupView& g = m.groups[i].view;
    if (g.kind() != ModifierGroupKind::addon || g.options().isEmpty()) continue;
    // A required group needs at least 1 pick even if its own minimum is 0, while a minimum of 2
    // stays 2. This effective minimum is the one reported. Without maxPicks there is no upper
    // limit.
    const qint32 minimum = g.required() ? std::max(g.minPicks(), 1) : g.minPicks();
    const qint64 count = picked[i].size();
    if (count < minimum || (g.maxPicks() && count > *g.maxPicks()))
      out.append(GroupViolationView({.groupId = g.id(),
                                     .groupName = g.name(),
                                     .minPicks = minimum,
                                     .maxPicks = g.maxPicks(),
                                     .picked = count}));
  }
  return out;
}

QString ItemConfigArea::violationText(const GroupViolationView& v) const {
  QString text = v.groupName() + QStringLiteral(": ");
  // Too few picks is tested first, and a violation that is not too few is worded as too many; so
  // the text fits only values that violations() has reported.
  if (v.picked() < v.minPicks())
    return text + tr_(QStringLiteral("order.required")) + QStringLiteral(" · ") +
           fillIn(tr_(QStringLiteral("order.at_least")), QStringLiteral("{count}"), QString::number(v.minPicks()));
  text += tr_(QStringLiteral("order.max_reached"));
  if (v.maxPicks())
    text += QStringLiteral(" · ") +
            fillIn(tr_(QStringLiteral("order.at_most")), QStringLiteral("{count}"), QString::number(*v.maxPicks()));
  return text;
}

// Gives nothing for an item with no recorded sale. An item that is off the menu or a combo throws
// in menu() before the sale is looked up.
std::optional<LastItemConfig> ItemConfigArea::lastConfig(const QString& itemId) const {
  const ItemMenu m = menu(itemId);
  SQLite::Statement q(store_.db(),
                      "SELECT l.config, l.order_id FROM item_last_sold s JOIN order_lines l ON l.id = s.line_id "
                      "WHERE s.item_id = ?");
  sql::bind(q, 1, itemId);
  if (!q.executeStep()) return std::nullopt;
  // Text that is not valid JSON gives an empty object, so such a record ends in the empty result
  // further down and not in an error.
  const QJsonObject config = QJsonDocument::fromJson(sql::text(q.getColumn(0)).toUtf8()).object();
  const QString orderId = sql::text(q.getColumn(1));
  q.reset();

  // What the menu no longer offers is left out.
  std::optional<QString> size;
  const QJsonValue sizeValue = config.value(QLatin1String("size"));
  if (sizeValue.isString() && m.size(sizeValue.toString())) size = sizeValue.toString();
  QList<AddonSelection> addons;
  QStringList words;
  if (size) words << *size;
  for (const QJsonValue& v : config.value(QLatin1String("addons")).toArray()) {
    const QString id = v.toObject().value(QLatin1String("addonId")).toString();
    // A missing quantity reads as 1 and a stored value below 1 is raised to 1, since price() would
    // refuse it when the configuration is used again.
    const qint64 qty = std::max<qint64>(1, v.toObject().value(QLatin1String("qty")).toInteger(1));
    const auto addon = std::find_if(m.addons.begin(), m.addons.end(), [&](const ItemAddonView& a) { return a.id() == id; });
    if (addon == m.addons.end()) continue;
    addons << AddonSelection(id, qty);
    words << countedName(addon->name(), qty);
  }
  QStringList optionals;
  for (const QJsonValue& v : config.value(QLatin1String("optionals")).toArray()) {
    const QString id = v.toObject().value(QLatin1String("optionalId")).toString();
    const auto opt = std::find_if(m.optionals.begin(), m.optionals.end(),
                                  [&](const OptionalFieldView& o) { return o.id() == id; });
    if (opt == m.optionals.end() || optionals.contains(id)) continue;
    optionals << id;
    words << opt->name();
  }
  // A plain sale is no configuration to offer again.
  if (words.isEmpty()) return std::nullopt;
  return LastItemConfig({.sizeLabel = size,
                         .addons = addons,
                         .optionals = optionals,
                         .auxText = orderId,
                         .summary = words.join(QStringLiteral(" · "))});
}

// Stricter than preview(): a size must be settled and every group rule kept. price() runs before
// the group check so that an add-on the item lacks is refused as such, instead of being left out
// of the counts unnoticed.
NewCartLine ItemConfigArea::line(const ItemConfig& config, qint64 qty, const std::optional<QString>& note) const {
  if (qty < 1) refuse("qty", "must be at least 1");
  if (qty > CartArea::kMaxQty) refuse("qty", "is too large");
  const ItemMenu m = menu(config.itemId);
  const PricedItem p = price(m, config);
  if (p.sizeMissing) refuse("size_label", "must be chosen");
  const QList<GroupViolationView> broken = violations(m, config.addons);
  // Only the first broken group is reported, so after it is put right the next attempt may name
  // another one.
  if (!broken.isEmpty()) throw KavroError::validation(QString(), violationText(broken.first()));
  NewCartLine line;
  line.itemId = p.itemId;
  line.name = p.name;
  line.sizeLabel = p.sizeLabel;
  line.addons = p.addons;
  line.optionals = p.optionals;
  line.qty = qty;
  line.unitMinor = p.unitMinor();
  line.note = keptNote(note);
  return line;
}

// Goes the opposite way from line(), from a cart line back to the choices behind it. Only the
// choices are carried over: prices and the note stay behind, so pricing the result again uses the
// menu as it is then.
ItemConfig ItemConfigArea::configOf(const CartLineView& line) {
  ItemConfig config{line.itemId(), line.sizeLabel(), {}, {}};
  for (const CartAddonView& a : line.addons()) config.addons << AddonSelection(a.addonId(), a.qty());
  for (const CartOptionalView& o : line.optionals()) config.optionals << o.optionalId();
  return config;
}

}  // namespace simcore
