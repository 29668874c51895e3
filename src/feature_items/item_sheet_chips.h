#pragma once
// What the item sheet's group cards and optionals section show, apart from their widgets: which chip
// each add-on gets, which add-ons a search leaves (never a picked one), the collapsed card's summary,
// the required chip's tone and key, and from how many choices a search box is offered.

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/catalog.h"
#include "feature_items/item_config.h"

namespace kavro {

// What one group card is given.
struct GroupCardInputs {
  AddonGroup group;
  std::optional<QString> picked;   // a one-choice group's pick
  OrderedMap<qint64> quantities;   // a multi-choice group's picks
  std::function<std::optional<QString>(const QString& addonId)> unavailableReason = {};
  std::function<qint64(const QString& addonId)> priceOf = {};
};

enum class ChipKind { unavailable, quantity, option };

struct ChipChoice {
  ChipKind kind = ChipKind::option;
  QString addonId;
  QString name;
  qint64 priceMinor = 0;       // the unit price
  qint64 qty = 0;              // a quantity chip's
  bool selected = false;       // an option chip of a one-choice group
  QString reason;              // an unavailable chip's
  bool operator==(const ChipChoice&) const = default;
};

// A card offers a search box from 6 add-ons, the optionals section from 5 optionals.
bool cardHasSearch(const AddonGroup& group);
bool optionalsHaveSearch(qsizetype optionals);

// Whether the group holds a pick (a multi-choice group: any entry).
bool groupPicked(const GroupCardInputs& card);
// The chips the card shows for `search`, in the group's order: picked add-ons always show.
QList<ChipChoice> groupChips(const GroupCardInputs& card, const QString& search);
// The collapsed card's summary ("Oat", "Vanilla, Caramel ×3"); `none` when nothing is picked.
QString groupSummary(const GroupCardInputs& card, const QString& none);
// The required chip's key: "required-" + id + "-open" before the first pick, "-ok" after it.
QString requiredChipKey(const GroupCardInputs& card);

// The optionals a search leaves (selected ones always stay), in their order.
QList<OptionalFieldView> visibleOptionals(const QList<OptionalFieldView>& fields, const QStringList& selected,
                                          const QString& search);

}  // namespace kavro
