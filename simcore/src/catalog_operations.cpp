/*
 * Answers catalogue, item configuration and combo requests by passing each to a short-lived area
 * object over the instance's store. Small factories check the session and build that area, while a
 * CartArea comes from cartChanging when lines will change and from cartReading when they are only
 * looked at. A configured item or a combo is first made into a finished cart line by its own area,
 * and only then added or put in place of an old one. The rules checked here concern the existing
 * line: whether it is still there, whether it is a combo and whether it is a staff drink.
 */
#include "catalog_operations.h"

#include "catalog_area.h"
#include "combo_area.h"
#include "operation_glue.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/error.h"
#include "item_config_area.h"
#include "selling_access.h"
#include "sim_instance.h"

namespace simcore {

namespace {

// signedIn comes first, so a refusal there ends the call before the store is reached. The area
// keeps a reference to the store and serves this one call.
CatalogArea catalogFor(Instance& instance) {
  signedIn(instance);
  return CatalogArea(simInstance(instance).store());
}

// Built anew for every call, so the area works with the session's texts as they stand at that
// moment.
ItemConfigArea itemsFor(Instance& instance) {
  signedIn(instance);
  return ItemConfigArea(simInstance(instance).store(), sessionTexts(instance));
}

ComboArea combosFor(Instance& instance) {
  signedIn(instance);
  return ComboArea(simInstance(instance).store(), sessionTexts(instance));
}

// Looks for the key in the lines as they are now and returns a copy, because the list itself is
// gone after the loop. A key without a line is refused, so callers can use the result without a
// further check.
CartLineView cartLine(CartArea& cart, const std::optional<QString>& cartId, const QString& lineKey) {
  for (const CartLineView& line : cart.lines(cartId))
    if (line.lineKey() == lineKey) return line;
  throw KavroError::validation(QString(), QStringLiteral("that line is no longer in the cart"));
}

// Used both ways: the item calls refuse a combo, and cartComboDraft refuses everything else.
bool isCombo(const CartLineView& line) {
  return line.kind() == kavro::ItemKind::combo;
}

// A staff drink keeps what it is charged; it is not reconfigured or made part of a combo here.
void refuseStaffDrink(const CartLineView& line) {
  if (line.staffDrink())
    throw KavroError::validation(QString(), QStringLiteral("A staff drink can't be part of a combo."));
}

}  // namespace

QList<CategoryView> CatalogOperations::listCategories(Instance& instance) {
  return catalogFor(instance).categories();
}

QList<MenuItemView> CatalogOperations::listMenuItems(Instance& instance) {
  return catalogFor(instance).menuItems();
}

CatStyleView CatalogOperations::categoryStyle(Instance& instance, const QString& name, bool dark) {
  // A colour is no secret: asked for with or without a session.
  return CatalogArea(simInstance(instance).store()).categoryStyle(name, dark);
}

// The session is checked before the connection. While offline the call throws and the write below
// is not reached, so no watcher is told to read again.
void CatalogOperations::refreshCatalog(Instance& instance) {
  signedIn(instance);
  if (World::offline()) throw KavroError::offline(QStringLiteral("could not reach the service"));
  // The branch's menu is the one in the store: refreshing it is telling the watchers to read it again.
  simInstance(instance).store().write({QStringLiteral("catalog")}, [](SQLite::Database&) {});
}

QList<ModifierGroupView> CatalogOperations::listItemModifierGroups(Instance& instance,
                                                                   const QString& itemId) {
  return itemsFor(instance).groups(itemId);
}

QList<ItemAddonView> CatalogOperations::listItemAddons(Instance& instance, const QString& itemId) {
  return itemsFor(instance).addons(itemId);
}

// Takes no cart id: a configuration can be previewed before it belongs to any cart.
LinePreviewView CatalogOperations::previewConfiguredLine(Instance& instance, const QString& itemId,
                                                         const std::optional<QString>& sizeLabel,
                                                         const QList<AddonSelection>& addons,
                                                         const QStringList& optionals, qint64 qty) {
  return itemsFor(instance).preview(ItemConfig{itemId, sizeLabel, addons, optionals}, qty);
}

QList<ComputedRecipeLineView> CatalogOperations::computeRecipe(Instance& instance, const QString& itemId,
                                                               const std::optional<QString>& sizeLabel,
                                                               const QList<AddonSelection>& addons,
                                                               const QStringList& optionals) {
  return itemsFor(instance).recipe(ItemConfig{itemId, sizeLabel, addons, optionals});
}

QList<GroupViolationView> CatalogOperations::validateItemSelections(Instance& instance, const QString& itemId,
                                                                    const QList<AddonSelection>& addons,
                                                                    const QStringList& optionals) {
  // Works in two passes. The first calls price only for what it refuses and drops the result; the
  // second lists the group rules that the add-ons break. A choice the item does not offer is
  // therefore an error, while a broken rule comes back as data. Optionals matter to the first pass
  // only.
  ItemConfigArea items = itemsFor(instance);
  items.price(ItemConfig{itemId, std::nullopt, addons, optionals});  // refuses what the item does not offer
  return items.violations(itemId, addons);
}

std::optional<LastItemConfig> CatalogOperations::lastItemConfig(Instance& instance, const QString& itemId) {
  // The area is built inside the lambda, so the session check runs under orNothing as well, not
  // just the lookup.
  return glue::orNothing([&] { return itemsFor(instance).lastConfig(itemId); });
}

std::optional<MealOffer> CatalogOperations::mealOfferFor(Instance& instance, const QString& itemId,
                                                         const std::optional<QString>& sizeLabel,
                                                         const QList<AddonSelection>& addons,
                                                         const QStringList& optionals) {
  return glue::orNothing([&] { return combosFor(instance).mealOffer(ItemConfig{itemId, sizeLabel, addons, optionals}); });
}

QList<CartLineView> CatalogOperations::cartAddConfigured(
    Instance& instance, const std::optional<QString>& cartId, const QString& itemId,
    const std::optional<QString>& sizeLabel, const QList<AddonSelection>& addons,
    const QStringList& optionals, qint64 qty, const std::optional<QString>& note) {
  // cartChanging runs before the configuration is worked out. addLine is called only once line()
  // has returned, so a refused configuration adds nothing.
  CartArea cart = cartChanging(instance);
  return cart.addLine(cartId,
                      itemsFor(instance).line(ItemConfig{itemId, sizeLabel, addons, optionals}, qty, note));
}

QList<CartLineView> CatalogOperations::cartReplaceConfigured(
    Instance& instance, const std::optional<QString>& cartId, const QString& lineKey, const QString& itemId,
    const std::optional<QString>& sizeLabel, const QList<AddonSelection>& addons,
    const QStringList& optionals, qint64 qty, const std::optional<QString>& note) {
  CartArea cart = cartChanging(instance);
  // A copy of the old line, read for the two checks below. Nothing of it is merged into the new
  // line: the caller has to send the whole configuration, quantity and note included.
  const CartLineView old = cartLine(cart, cartId, lineKey);
  if (isCombo(old)) throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("is a combo"));
  if (old.staffDrink())
    throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("is a staff drink"));
  // The new line is finished before replaceLine is called, so when building it fails, the old one
  // is still in place.
  return cart.replaceLine(
      cartId, lineKey, itemsFor(instance).line(ItemConfig{itemId, sizeLabel, addons, optionals}, qty, note));
}

ComboDraft CatalogOperations::itemMealDraft(Instance& instance, const QString& itemId,
                                            const std::optional<QString>& sizeLabel,
                                            const QList<AddonSelection>& addons, const QStringList& optionals,
                                            qint64 qty, const std::optional<QString>& note) {
  // The last argument is the key of the cart line behind the draft. There is none here, whereas
  // cartMakeItAMeal passes one.
  return combosFor(instance).mealDraft(ItemConfig{itemId, sizeLabel, addons, optionals}, qty, note,
                                       std::nullopt);
}

ComboDraft CatalogOperations::cartMakeItAMeal(Instance& instance, const std::optional<QString>& cartId,
                                              const QString& lineKey) {
  // Reading access is enough: the line stays as it is until the finished combo is sent to
  // cartReplaceCombo with its key.
  CartArea cart = cartReading(instance);
  const CartLineView line = cartLine(cart, cartId, lineKey);
  if (isCombo(line)) throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("is a combo"));
  refuseStaffDrink(line);
  // configOf turns the cart line back into an ItemConfig, so the meal starts from the choices,
  // quantity and note the line already has.
  return combosFor(instance).mealDraft(ItemConfigArea::configOf(line), line.qty(), line.note(),
                                       line.lineKey());
}

std::optional<ComboDetail> CatalogOperations::comboDetail(Instance& instance, const QString& comboId) {
  return combosFor(instance).detail(comboId);
}

std::optional<ComboDraft> CatalogOperations::comboNewDraft(Instance& instance, const QString& comboId) {
  return combosFor(instance).newDraft(comboId);
}

std::optional<ComboDraft> CatalogOperations::comboOneTapDraft(Instance& instance, const QString& comboId) {
  return combosFor(instance).oneTapDraft(comboId);
}

// The cart id belongs to the interface but is left unnamed and unused; the quote is asked for with
// the combo, the picks and the quantity alone.
ComboQuoteView CatalogOperations::comboQuote(Instance& instance, const std::optional<QString>&,
                                             const QString& comboId, const QList<ComboPickInput>& picks,
                                             qint64 qty) {
  return combosFor(instance).quote(comboId, picks, qty);
}

ComboDraft CatalogOperations::cartComboDraft(Instance& instance, const std::optional<QString>& cartId,
                                             const QString& lineKey) {
  CartArea cart = cartReading(instance);
  const CartLineView line = cartLine(cart, cartId, lineKey);
  if (!isCombo(line))
    throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("is not a combo"));
  // Made from the line alone, so no ComboArea is built and the combo's definition is not looked up
  // by this method.
  return ComboArea::draftOf(line);
}

QList<CartLineView> CatalogOperations::cartAddCombo(Instance& instance, const std::optional<QString>& cartId,
                                                    const QString& comboId,
                                                    const QList<ComboPickInput>& picks, qint64 qty,
                                                    const std::optional<QString>& note) {
  CartArea cart = cartChanging(instance);
  return cart.addLine(cartId, combosFor(instance).line(comboId, picks, qty, note));
}

QList<CartLineView> CatalogOperations::cartReplaceCombo(Instance& instance,
                                                        const std::optional<QString>& cartId,
                                                        const QString& lineKey, const QString& comboId,
                                                        const QList<ComboPickInput>& picks, qint64 qty,
                                                        const std::optional<QString>& note) {
  // Accepts lines of either kind, unlike cartReplaceConfigured. The lookup also makes sure the
  // line still exists before the new combo is worked out.
  CartArea cart = cartChanging(instance);
  // The line may be a combo being edited, or the item that was made a meal.
  refuseStaffDrink(cartLine(cart, cartId, lineKey));
  return cart.replaceLine(cartId, lineKey, combosFor(instance).line(comboId, picks, qty, note));
}

}  // namespace simcore
