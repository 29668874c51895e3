#pragma once
// Meals and combos over the menu: a combo's slots and choices, starting drafts, quotes of a set of
// picks with what they still need, the meal an item can become, and the cart line of a combo. An area
// over the store; reads only (the cart keeps the lines it builds).

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "cart_area.h"
#include "core_bridge/generated/api/catalog.h"
#include "item_config_area.h"

namespace simcore {

class Store;

class ComboArea {
 public:
  // `tr` gives the core's texts in the session's language.
  ComboArea(Store& store, std::function<QString(const QString&)> tr);

  // `comboId` is the id of the combo's menu item. None: no such combo.
  std::optional<kavro::ComboDetail> detail(const QString& comboId) const;
  // The default choice of every slot that has one.
  std::optional<kavro::ComboDraft> newDraft(const QString& comboId) const;
  // A draft only when the combo leaves nothing to choose: one choice per slot, with no sizes to pick
  // and nothing it must be told.
  std::optional<kavro::ComboDraft> oneTapDraft(const QString& comboId) const;
  // Refuses (KavroError.validation) picks that name a slot the combo lacks or an item its slot does not
  // offer, and what the picked item does not offer; everything else (missing picks, what picks still
  // need, unavailable choices) is a quote that is not ok.
  kavro::ComboQuoteView quote(const QString& comboId, const QList<kavro::ComboPickInput>& picks, qint64 qty) const;
  // A line only from a quote that is ok; otherwise KavroError.validation with the quote's message.
  NewCartLine line(const QString& comboId, const QList<kavro::ComboPickInput>& picks, qint64 qty,
                   const std::optional<QString>& note) const;

  // The first meal that offers the configured item, priced with it.
  std::optional<kavro::MealOffer> mealOffer(const ItemConfig& config) const;
  // The meal the item becomes, picked with it; KavroError.validation when no meal offers it.
  kavro::ComboDraft mealDraft(const ItemConfig& config, qint64 qty, const std::optional<QString>& note,
                              const std::optional<QString>& lineKey) const;

  // The draft that edits a stored combo line.
  static kavro::ComboDraft draftOf(const kavro::CartLineView& line);

 private:
  struct Combo;
  struct Priced;
  std::optional<Combo> load(const QString& comboId) const;
  Priced priced(const Combo& combo, const QList<kavro::ComboPickInput>& picks, qint64 qty) const;
  QList<kavro::ComboPickInput> defaultPicks(const Combo& combo) const;

  Store& store_;
  std::function<QString(const QString&)> tr_;
  ItemConfigArea items_;
};

}  // namespace simcore
