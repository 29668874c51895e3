/*
 * Turns modifier groups, add-on slots and combo quotes into choice limits, a flat add-on list and
 * display texts. groupRule and slotRule produce a ChoiceRule, which takesAnother then checks
 * against the number already chosen. The texts are fetched through the caller's lookup on each
 * call, so no language is held here and no state passes between calls.
 */
#include "records/item_config_rules.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

#include "core_bridge/kavro_error_message.h"

namespace kavro::config {

namespace {

const QString kSep = QStringLiteral(" · ");

QString countText(TextLookup tr, const char* key, qint64 count) {
  return fillPlaceholder(tr(QString::fromLatin1(key)), QStringLiteral("{count}"), QString::number(count));
}

}  // namespace

bool isSingleChoiceType(const QString& addonType) {
  return addonType == AddonType::milkType || addonType == AddonType::coffeeType;
}

ChoiceRule groupRule(const ModifierGroupView& group, const QList<ItemAddonView>& itemAddons) {
  const auto singleTyped = [&](const ModifierOptionView& option) {
    return std::any_of(itemAddons.begin(), itemAddons.end(), [&](const ItemAddonView& addon) {
      return addon.id() == option.addonId() && isSingleChoiceType(addon.addonType());
    });
  };
  // The group's own maximum and type are tested first; its options are searched only when neither
  // settles it. A group with a maximum of 5 and one option whose add-on is a milk type still
  // becomes single, and the 5 is dropped.
  if (group.maxPicks() == 1 || (group.addonType() && isSingleChoiceType(*group.addonType())) ||
      std::any_of(group.options().begin(), group.options().end(), singleTyped))
    return {true, std::nullopt};
  return {false, group.maxPicks()};
}

ChoiceRule slotRule(const AddonSlotView& slot) {
  // Unlike groupRule, a maximum of 0 ends up single here. A maximum of 3 on another type gives a
  // multi-choice rule limited to 3.
  if (isSingleChoiceType(slot.addonType()) || (slot.maxPicks() && *slot.maxPicks() <= 1)) return {true, std::nullopt};
  return {false, slot.maxPicks()};
}

bool takesAnother(const ChoiceRule& rule, qint64 chosen) {
  // A single rule answers false whatever `chosen` is, so swapping its one choice has to be handled
  // by the caller. With a maximum of 2, one chosen gives true and two give false.
  return !rule.single && (!rule.maximum || chosen < *rule.maximum);
}

bool isShown(const ModifierGroupView& group) {
  return group.kind() == ModifierGroupKind::addon && !group.options().isEmpty();
}

bool needsSheet(const QList<ModifierGroupView>& groups) {
  return std::any_of(groups.begin(), groups.end(),
                     [](const ModifierGroupView& g) { return g.required() || g.minPicks() > 0; });
}

qint32 choicesBeforeAdd(bool required, qint32 minPicks) {
  // A required group with a minimum of 0 still needs 1 choice, and one with 3 needs 3. An optional
  // group with a minimum of 2 gives 0, although needsSheet counts it.
  return required ? std::max(minPicks, 1) : 0;
}

QList<AddonSelection> addonSelections(const QList<GroupChoices>& groups) {
  QList<AddonSelection> out;
  // Two passes put the single choices ahead of the rest wherever their groups stand: a
  // multi-choice group with A twice followed by a single group with B gives B once, then A twice.
  // The empty check guards first().
  for (const GroupChoices& g : groups)
    if (g.single && !g.chosen.isEmpty()) out.append(AddonSelection(g.chosen.first().addonId(), 1));
  for (const GroupChoices& g : groups)
    if (!g.single) out.append(g.chosen);
  return out;
}

QString maxReachedText(TextLookup tr, const QString& groupTitle, qint32 maximum) {
  return groupTitle + QStringLiteral(": ") + tr(QStringLiteral("order.max_reached")) + kSep +
         countText(tr, "order.at_most", maximum);
}

std::optional<QString> violationText(TextLookup tr, const QList<GroupViolationView>& violations) {
  if (violations.isEmpty()) return std::nullopt;
  const GroupViolationView& v = violations.first();
  const QString lead = v.groupName() + QStringLiteral(": ");
  // A shortfall is tested first: 0 picked of at least 1 gives the "required" text. Any other
  // violation is worded as a limit reached.
  if (v.picked() < v.minPicks())
    return lead + tr(QStringLiteral("order.required")) + kSep + countText(tr, "order.at_least", v.minPicks());
  // Without a maximum there is no limit to name.
  if (!v.maxPicks()) return lead + tr(QStringLiteral("order.max_reached"));
  return lead + tr(QStringLiteral("order.max_reached")) + kSep + countText(tr, "order.at_most", *v.maxPicks());
}

QString recipeQuantityText(double quantity) {
  // Infinity equals its own truncation, so without the finite test it would pass as a whole
  // number. Format 'f' keeps large whole numbers out of exponent form.
  if (std::isfinite(quantity) && std::trunc(quantity) == quantity) return QString::number(quantity, 'f', 0);
  // The shortest decimal that reads back as the same number.
  return QString::number(quantity, 'g', QLocale::FloatingPointShortest);
}

bool showsSizeRow(const LinePreviewView& preview) {
  return preview.sizeLabel() && preview.sizeDeltaMinor() != 0;
}

QString comboSaveLabel(TextLookup tr, const ComboDetail& combo, const std::optional<ComboQuoteView>& quote,
                       bool replacesLine) {
  // Reasons are tried from the strongest: an unavailable combo hides whatever the quote says, then
  // a missing pick names the first need, and only then does the quote's own message count.
  if (!combo.available()) return combo.unavailableReason().value_or(tr(QStringLiteral("combo.not_now")));
  if (quote && !quote->ok() && quote->code() == QLatin1String("COMBO_PICK_CHOICE_REQUIRED") &&
      !quote->needs().isEmpty())
    return quote->needs().first().message();
  // With no quote yet, or a refusal without a message, the plain label stands; comboCanSave still
  // keeps the button off in both cases.
  if (!quote || quote->ok() || !quote->message())
    return replacesLine ? tr(QStringLiteral("combo.update")) : tr(QStringLiteral("combo.add"));
  return *quote->message();
}

bool comboCanSave(const ComboDetail& combo, const std::optional<ComboQuoteView>& quote, bool saving) {
  return combo.available() && quote && quote->ok() && !saving;
}

}  // namespace kavro::config
