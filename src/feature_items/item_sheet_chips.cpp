/*
 * Turns a group card's inputs into plain values for the widgets: chips, summary text, a key and
 * the search rules. A group keeps its pick in one of two places, `quantities` when it is multi and
 * `picked` when it is not, so code that asks about picks branches on `card.group.multi` first.
 * Nothing is stored here; results are built from the arguments on each call.
 */
#include "feature_items/item_sheet_chips.h"

namespace kavro {
namespace {

bool isPicked(const GroupCardInputs& card, const QString& id) {
  return card.group.multi ? card.quantities.contains(id) : card.picked == id;
}

}  // namespace

bool cardHasSearch(const AddonGroup& group) {
  return group.addons.size() > 5;
}

bool optionalsHaveSearch(qsizetype optionals) {
  return optionals > 4;
}

bool groupPicked(const GroupCardInputs& card) {
  return card.group.multi ? !card.quantities.isEmpty() : card.picked.has_value();
}

QList<ChipChoice> groupChips(const GroupCardInputs& card, const QString& search) {
  const QString needle = search.trimmed().toLower();
  QList<ChipChoice> out;
  for (const ItemAddonView& a : card.group.addons) {
    // Case and outer spaces are ignored, so " VAN " finds "Vanilla"; a blank search keeps every
    // add-on.
    if (!needle.isEmpty() && !a.name().toLower().contains(needle) && !isPicked(card, a.id())) continue;
    ChipChoice chip;
    chip.addonId = a.id();
    chip.name = a.name();
    chip.priceMinor = card.priceOf ? card.priceOf(a.id()) : 0;
    // Unavailability is tested first: such a chip carries its reason but no quantity or selection,
    // even when picked. Without the callback every add-on counts as available.
    if (const std::optional<QString> reason = card.unavailableReason ? card.unavailableReason(a.id()) : std::nullopt) {
      chip.kind = ChipKind::unavailable;
      chip.reason = *reason;
    } else if (const qint64* qty = card.group.multi ? card.quantities.find(a.id()) : nullptr) {
      chip.kind = ChipKind::quantity;
      chip.qty = *qty;
    } else {
      chip.kind = ChipKind::option;
      chip.selected = !card.group.multi && card.picked == a.id();
    }
    out.append(std::move(chip));
  }
  return out;
}

QString groupSummary(const GroupCardInputs& card, const QString& none) {
  QStringList parts;
  for (const ItemAddonView& a : card.group.addons) {
    if (card.group.multi) {
      const qint64* qty = card.quantities.find(a.id());
      if (!qty) continue;
      // A quantity below 2 shows the bare name: 1 gives "Oat", 3 gives "Oat ×3".
      parts << (*qty < 2 ? a.name() : a.name() + QStringLiteral(" ×") + QString::number(*qty));
    } else if (card.picked == a.id()) {
      parts << a.name();
    }
  }
  return parts.isEmpty() ? none : parts.join(QStringLiteral(", "));
}

QString requiredChipKey(const GroupCardInputs& card) {
  return QStringLiteral("required-") + card.group.id + (groupPicked(card) ? QStringLiteral("-ok") : QStringLiteral("-open"));
}

QList<OptionalFieldView> visibleOptionals(const QList<OptionalFieldView>& fields, const QStringList& selected,
                                          const QString& search) {
  const QString needle = search.trimmed().toLower();
  QList<OptionalFieldView> out;
  for (const OptionalFieldView& f : fields)
    if (needle.isEmpty() || f.name().toLower().contains(needle) || selected.contains(f.id())) out.append(f);
  return out;
}

}  // namespace kavro
