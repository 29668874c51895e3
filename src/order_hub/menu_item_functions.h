#pragma once
// Small functions on names, menu items and time that the selling screens share.

#include <QString>

#include <optional>

#include "core_bridge/generated/api/catalog.h"

namespace kavro {

// Up to two capital letters standing for a name: the first letters of its first two words, or the
// first two letters of its only word; "•" when it has no word.
QString monogram(const QString& name);

// More than one of the item's sizes is active: the size must be picked before the item is added.
bool sizeMustBePicked(const MenuItemView& item);

// The label of the item's base size (the first active one, else the first), or none without sizes.
std::optional<QString> baseSizeLabel(const MenuItemView& item);

// Now (the clock's wall time) in UTC as ISO 8601 with milliseconds, and microseconds when not zero.
QString nowIso();

}  // namespace kavro
