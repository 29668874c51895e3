/*
 * Turns calls about configured items, meals and combos into work for ItemConfigArea, ComboArea and
 * CartArea. A call that prices or describes something builds an area over the instance's store,
 * asks it and lets it go. A call that puts something in the cart takes the cart first, has the
 * area check and build the line, and only then hands the finished line over, so a refused
 * configuration throws before the cart is changed. Lines already in the cart are found by key, and
 * their kind and staff-drink mark decide what may be done with them.
 */
#include "item_config_operations.h"

#include "combo_area.h"
#include "core_bridge/generated/api/error.h"
#include "item_config_area.h"
#include "selling_access.h"
#include "sim_instance.h"

namespace simcore {

namespace {

// Calls signedIn before building, so when that throws there is no area to ask. The area is made
// afresh for each call and keeps a reference to the store, so it must not outlive the sim instance
// it came from.
ItemConfigArea itemsFor(Instance& instance) {
  signedIn(instance);
  return ItemConfigArea(simInstance(instance).store(), sessionTexts(instance));
}

// Keeps the same order as itemsFor, so item calls and combo calls pass the same check before an
// area is built.
ComboArea combosFor(Instance& instance) {
  signedIn(instance);
  return ComboArea(simInstance(instance).store(), sessionTexts(instance));
}

// Compares the key with each line of the cart in turn. The match is returned by value, so callers
// do not depend on the list that lines() gave.
CartLineView cartLine(CartArea& cart, const std::optional<QString>& cartId, const QString& lineKey) {
  for (const CartLineView& line : cart.lines(cartId))
    if (line.lineKey() == lineKey) return line;
  // Reached when no key matches, for instance when the line was removed after the screen read it.
  // Callers can therefore use the result without testing for a missing line.
  throw KavroError::validation(QString(), QStringLiteral("that line is no longer in the cart"));
}

bool isCombo(const CartLineView& line) {
  return line.kind() == QLatin1String("combo");
}

// A staff drink keeps what it is charged; it is not reconfigured or made part of a combo here.
void refuseStaffDrink(const CartLineView& line) {
  // Used where the outcome would be a combo. cartReplaceConfigured refuses staff drinks with its
  // own text, as this one would not fit there.
  if (line.staffDrink()) throw KavroError::validation(QString(), QStringLiteral("A staff drink can't be part of a combo."));
}

}  // namespace

QList<ModifierGroupView> ItemConfigOperations::listItemModifierGroups(Instance& instance, const QString& itemId) {
  return itemsFor(instance).groups(itemId);
}

QList<ItemAddonView> ItemConfigOperations::listItemAddons(Instance& instance, const QString& itemId) {
  return itemsFor(instance).addons(itemId);
}

LinePreviewView ItemConfigOperations::previewConfiguredLine(Instance& instance, const QString& itemId,
                                                            const std::optional<QString>& sizeLabel,
                                                            const QList<AddonSelection>& addons,
                                                            const QStringList& optionals, qint64 qty) {
  // ItemConfig describes one unit, so the line's quantity travels beside it. Two drinks with one
  // extra shot each are an add-on quantity of 1 and a qty of 2, not an add-on quantity of 2.
  return itemsFor(instance).preview(ItemConfig{itemId, sizeLabel, addons, optionals}, qty);
}

QList<ComputedRecipeLineView> ItemConfigOperations::computeRecipe(Instance& instance, const QString& itemId,
                                                                  const std::optional<QString>& sizeLabel,
                                                                  const QList<AddonSelection>& addons,
                                                                  const QStringList& optionals) {
  return itemsFor(instance).recipe(ItemConfig{itemId, sizeLabel, addons, optionals});
}

QList<GroupViolationView> ItemConfigOperations::validateItemSelections(Instance& instance, const QString& itemId,
                                                                       const QList<AddonSelection>& addons,
                                                                       const QStringList& optionals) {
  ItemConfigArea items = itemsFor(instance);
  // The price itself is dropped; the call is made for its exceptions. Leaving out the size is not
  // refused here, as price() reports that through sizeMissing. The optionals are checked only by
  // this call, since violations() takes just the add-ons.
  items.price(ItemConfig{itemId, std::nullopt, addons, optionals});  // refuses what the item does not offer
  // Broken groups come back as a list instead of an exception, and an empty list means none is
  // broken. A required group with a minimum of 0 and nothing chosen is listed: its count of 0 is
  // below the 1 that being required demands.
  return items.violations(itemId, addons);
}

std::optional<LastItemConfig> ItemConfigOperations::lastItemConfig(Instance& instance, const QString& itemId) {
  return itemsFor(instance).lastConfig(itemId);
}

std::optional<MealOffer> ItemConfigOperations::mealOfferFor(Instance& instance, const QString& itemId,
                                                            const std::optional<QString>& sizeLabel,
                                                            const QList<AddonSelection>& addons,
                                                            const QStringList& optionals) {
  return combosFor(instance).mealOffer(ItemConfig{itemId, sizeLabel, addons, optionals});
}

QList<CartLineView> ItemConfigOperations::cartAddConfigured(Instance& instance, const std::optional<QString>& cartId,
                                                            const QString& itemId,
                                                            const std::optional<QString>& sizeLabel,
                                                            const QList<AddonSelection>& addons,
                                                            const QStringList& optionals, qint64 qty,
                                                            const std::optional<QString>& note) {
  CartArea cart = cartChanging(instance);
  // line() is stricter than the preview: it wants a size where the item has several, and no broken
  // group. It is evaluated before addLine runs, so when it throws nothing is added.
  return cart.addLine(cartId, itemsFor(instance).line(ItemConfig{itemId, sizeLabel, addons, optionals}, qty, note));
}

QList<CartLineView> ItemConfigOperations::cartReplaceConfigured(
    Instance& instance, const std::optional<QString>& cartId, const QString& lineKey, const QString& itemId,
    const std::optional<QString>& sizeLabel, const QList<AddonSelection>& addons, const QStringList& optionals,
    qint64 qty, const std::optional<QString>& note) {
  CartArea cart = cartChanging(instance);
  // Read before the new configuration is looked at, so an unknown key is reported ahead of any
  // fault in the choices.
  const CartLineView old = cartLine(cart, cartId, lineKey);
  // A combo is edited through cartComboDraft and cartReplaceCombo; an ItemConfig has no place for
  // its picks.
  if (isCombo(old)) throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("is a combo"));
  if (old.staffDrink()) throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("is a staff drink"));
  return cart.replaceLine(cartId, lineKey,
                          itemsFor(instance).line(ItemConfig{itemId, sizeLabel, addons, optionals}, qty, note));
}

ComboDraft ItemConfigOperations::itemMealDraft(Instance& instance, const QString& itemId,
                                               const std::optional<QString>& sizeLabel,
                                               const QList<AddonSelection>& addons, const QStringList& optionals,
                                               qint64 qty, const std::optional<QString>& note) {
  // The last argument is empty because this configuration has no cart line behind it.
  // cartMakeItAMeal passes its line's key there.
  return combosFor(instance).mealDraft(ItemConfig{itemId, sizeLabel, addons, optionals}, qty, note, std::nullopt);
}

ComboDraft ItemConfigOperations::cartMakeItAMeal(Instance& instance, const std::optional<QString>& cartId,
                                                 const QString& lineKey) {
  // The cart is only read here. The line stays as it is until the finished meal is put in its
  // place through cartReplaceCombo.
  CartArea cart = cartReading(instance);
  const CartLineView line = cartLine(cart, cartId, lineKey);
  if (isCombo(line)) throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("is a combo"));
  refuseStaffDrink(line);
  // The quantity and note go into the draft with the configuration, and the key ties the draft to
  // the line it came from.
  return combosFor(instance).mealDraft(ItemConfigArea::configOf(line), line.qty(), line.note(), line.lineKey());
}

std::optional<ComboDetail> ItemConfigOperations::comboDetail(Instance& instance, const QString& comboId) {
  return combosFor(instance).detail(comboId);
}

std::optional<ComboDraft> ItemConfigOperations::comboNewDraft(Instance& instance, const QString& comboId) {
  return combosFor(instance).newDraft(comboId);
}

std::optional<ComboDraft> ItemConfigOperations::comboOneTapDraft(Instance& instance, const QString& comboId) {
  return combosFor(instance).oneTapDraft(comboId);
}

ComboQuoteView ItemConfigOperations::comboQuote(Instance& instance, const std::optional<QString>&,
                                                const QString& comboId, const QList<ComboPickInput>& picks,
                                                qint64 qty) {
  // The quote rests on the combo, the picks and the quantity; the cart id is accepted but plays no
  // part.
  return combosFor(instance).quote(comboId, picks, qty);
}

ComboDraft ItemConfigOperations::cartComboDraft(Instance& instance, const std::optional<QString>& cartId,
                                                const QString& lineKey) {
  CartArea cart = cartReading(instance);
  const CartLineView line = cartLine(cart, cartId, lineKey);
  if (!isCombo(line)) throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("is not a combo"));
  // draftOf is static and gets no store, so the draft is made from what the line holds, not from a
  // fresh look at the menu.
  return ComboArea::draftOf(line);
}

QList<CartLineView> ItemConfigOperations::cartAddCombo(Instance& instance, const std::optional<QString>& cartId,
                                                       const QString& comboId, const QList<ComboPickInput>& picks,
                                                       qint64 qty, const std::optional<QString>& note) {
  CartArea cart = cartChanging(instance);
  return cart.addLine(cartId, combosFor(instance).line(comboId, picks, qty, note));
}

QList<CartLineView> ItemConfigOperations::cartReplaceCombo(Instance& instance, const std::optional<QString>& cartId,
                                                           const QString& lineKey, const QString& comboId,
                                                           const QList<ComboPickInput>& picks, qint64 qty,
                                                           const std::optional<QString>& note) {
  CartArea cart = cartChanging(instance);
  // The line may be a combo being edited, or the item that was made a meal.
  refuseStaffDrink(cartLine(cart, cartId, lineKey));
  // When the picks are refused, line() throws before replaceLine is reached and the old line stays
  // in the cart.
  return cart.replaceLine(cartId, lineKey, combosFor(instance).line(comboId, picks, qty, note));
}

}  // namespace simcore
