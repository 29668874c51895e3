/*
 * Declares the handler that answers catalogue requests through the generated CatalogHandler
 * interface. An item's configuration travels as separate arguments for size label, add-ons and
 * optionals, and the preview, recipe, meal and cart calls share that form. The draft calls return
 * a ComboDraft and leave the cart as it is, while the add and replace calls take the final choices
 * and return cart lines. The class declares no fields, so calls share state through the Instance
 * only.
 */
#pragma once
// The catalogue operations over CatalogArea, ItemConfigArea and ComboArea: categories and items,
// configured lines, meals and combos.

#include "simcore/generated/handler_catalog.h"

namespace simcore {

class CatalogOperations final : public CatalogHandler {
 public:
  // catalogue
  QList<CategoryView> listCategories(Instance&) override;
  QList<MenuItemView> listMenuItems(Instance&) override;
  // Works without a session, unlike the two lists above. The colour is the same for dark and
  // light.
  CatStyleView categoryStyle(Instance&, const QString& name, bool dark) override;
  // Throws while offline. It returns nothing: the lists have to be read again afterwards.
  void refreshCatalog(Instance&) override;

  // item configuration
  QList<ModifierGroupView> listItemModifierGroups(Instance&, const QString& itemId) override;
  QList<ItemAddonView> listItemAddons(Instance&, const QString& itemId) override;
  LinePreviewView previewConfiguredLine(Instance&, const QString& itemId,
                                        const std::optional<QString>& sizeLabel,
                                        const QList<AddonSelection>& addons, const QStringList& optionals,
                                        qint64 qty) override;
  QList<ComputedRecipeLineView> computeRecipe(Instance&, const QString& itemId,
                                              const std::optional<QString>& sizeLabel,
                                              const QList<AddonSelection>& addons,
                                              const QStringList& optionals) override;
  // An empty list means no group rule is broken. Choices the item does not offer throw instead of
  // appearing in the list.
  QList<GroupViolationView> validateItemSelections(Instance&, const QString& itemId,
                                                   const QList<AddonSelection>& addons,
                                                   const QStringList& optionals) override;
  std::optional<LastItemConfig> lastItemConfig(Instance&, const QString& itemId) override;
  std::optional<MealOffer> mealOfferFor(Instance&, const QString& itemId,
                                        const std::optional<QString>& sizeLabel,
                                        const QList<AddonSelection>& addons,
                                        const QStringList& optionals) override;
  QList<CartLineView> cartAddConfigured(Instance&, const std::optional<QString>& cartId,
                                        const QString& itemId, const std::optional<QString>& sizeLabel,
                                        const QList<AddonSelection>& addons, const QStringList& optionals,
                                        qint64 qty, const std::optional<QString>& note) override;
  // lineKey has to name a plain item that is still in the cart; combos and staff drinks are
  // refused.
  QList<CartLineView> cartReplaceConfigured(Instance&, const std::optional<QString>& cartId,
                                            const QString& lineKey, const QString& itemId,
                                            const std::optional<QString>& sizeLabel,
                                            const QList<AddonSelection>& addons, const QStringList& optionals,
                                            qint64 qty, const std::optional<QString>& note) override;

  // meals and combos
  ComboDraft itemMealDraft(Instance&, const QString& itemId, const std::optional<QString>& sizeLabel,
                           const QList<AddonSelection>& addons, const QStringList& optionals, qint64 qty,
                           const std::optional<QString>& note) override;
  // Takes a plain item's line, neither a combo nor a staff drink. The line itself changes only
  // when cartReplaceCombo is called.
  ComboDraft cartMakeItAMeal(Instance&, const std::optional<QString>& cartId,
                             const QString& lineKey) override;
  std::optional<ComboDetail> comboDetail(Instance&, const QString& comboId) override;
  std::optional<ComboDraft> comboNewDraft(Instance&, const QString& comboId) override;
  std::optional<ComboDraft> comboOneTapDraft(Instance&, const QString& comboId) override;
  // cartId has no influence on the quote.
  ComboQuoteView comboQuote(Instance&, const std::optional<QString>& cartId, const QString& comboId,
                            const QList<ComboPickInput>& picks, qint64 qty) override;
  // The way back from cart to editor: only a combo's line is accepted.
  ComboDraft cartComboDraft(Instance&, const std::optional<QString>& cartId, const QString& lineKey) override;
  QList<CartLineView> cartAddCombo(Instance&, const std::optional<QString>& cartId, const QString& comboId,
                                   const QList<ComboPickInput>& picks, qint64 qty,
                                   const std::optional<QString>& note) override;
  // lineKey may name a combo being edited or a plain item being made into a meal, but not a staff
  // drink.
  QList<CartLineView> cartReplaceCombo(Instance&, const std::optional<QString>& cartId,
                                       const QString& lineKey, const QString& comboId,
                                       const QList<ComboPickInput>& picks, qint64 qty,
                                       const std::optional<QString>& note) override;
};

}  // namespace simcore
