#pragma once
// How the front-end reads the records of item configuration and combos: which groups take one choice
// or several, the order choices are sent in, the warning texts, the recipe's quantities and the combo
// sheet's save button. Pure functions shared by the item sheet and the combo sheet.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "core_bridge/function_ref.h"
#include "core_bridge/generated/api/catalog.h"

namespace kavro::config {

using TextLookup = FunctionRef<QString(const QString& key)>;

// How many choices a group of add-ons takes.
struct ChoiceRule {
  bool single = false;
  std::optional<qint32> maximum;  // of a multi-choice group: different add-ons; none is no maximum

  friend bool operator==(const ChoiceRule&, const ChoiceRule&) = default;
};

// "milk_type" and "coffee_type": one choice only, whatever the maximum says.
bool isSingleChoiceType(const QString& addonType);

// A modifier group takes one choice when its maximum is 1, its type is single-choice, or one of its
// options is an add-on of a single-choice type (by the item's add-ons); otherwise several, up to its
// maximum (0 included: then no choice fits).
ChoiceRule groupRule(const ModifierGroupView& group, const QList<ItemAddonView>& itemAddons);
// A slot takes several choices only when its maximum is above 1 or none, and its type is not
// single-choice; a maximum of 0 or below makes it single-choice.
ChoiceRule slotRule(const AddonSlotView& slot);

// Whether a multi-choice group holding `chosen` different add-ons takes one more. Raising the quantity
// of an add-on already chosen is not limited.
bool takesAnother(const ChoiceRule& rule, qint64 chosen);

// An add-on group with at least one option: the item sheet shows it.
bool isShown(const ModifierGroupView& group);
// Any group required or with a minimum: the item always opens the item sheet.
bool needsSheet(const QList<ModifierGroupView>& groups);
// Choices a group must hold before the line can be added: max(minPicks, 1) when required, else none.
qint32 choicesBeforeAdd(bool required, qint32 minPicks);

// The choices of one group of the sheet, in display order of the groups.
struct GroupChoices {
  bool single = false;
  QList<AddonSelection> chosen;  // a single-choice group: its one choice (its quantity is not sent)
};

// The add-ons sent for the sheet's choices: one per answered single-choice group (quantity 1), then,
// group by group, every add-on chosen in a multi-choice group with its quantity.
QList<AddonSelection> addonSelections(const QList<GroupChoices>& groups);

// The warning when a multi-choice group is full: "Syrup: Limit reached · At most 2".
QString maxReachedText(TextLookup tr, const QString& groupTitle, qint32 maximum);
// The warning toast for the core's violations: only the first is reported; none when there is none.
std::optional<QString> violationText(TextLookup tr, const QList<GroupViolationView>& violations);

// A recipe quantity: whole numbers without a fraction ("2"), others as a decimal ("2.5").
QString recipeQuantityText(double quantity);

// A price breakdown shows the size row only for a size that changes the price.
bool showsSizeRow(const LinePreviewView& preview);

// The combo sheet's save button: its label, and whether it can be pressed. `replacesLine` is whether
// the draft names a cart line that saving replaces.
QString comboSaveLabel(TextLookup tr, const ComboDetail& combo, const std::optional<ComboQuoteView>& quote,
                       bool replacesLine);
bool comboCanSave(const ComboDetail& combo, const std::optional<ComboQuoteView>& quote, bool saving);

}  // namespace kavro::config
