#pragma once
// How the front-end reads the catalogue's records: colours, sizes and discount labels. Pure functions
// shared by the menu grid, the item sheet and the charge sheet.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "core_bridge/generated/api/catalog.h"

namespace kavro::catalog {

// A colour given as "#RRGGBB" text, as opaque ARGB (0xFFrrggbb). The first "#" is dropped and the rest
// read as hexadecimal; its low 24 bits are the colour. Text that does not parse gives opaque black.
quint32 parseColor(const QString& text);

// A single size labelled "one size" (any case, blanks or "_" between the words) is no size choice.
bool isOneSize(const QList<ItemSizeView>& sizes);

// The sizes offered (the active ones), in order.
QList<ItemSizeView> activeSizes(const MenuItemView& item);

// More than one active size: the size must be picked before the item can be added.
bool mustChooseSize(const MenuItemView& item);

// The size used by default: the first active size, else the first size, else none.
std::optional<ItemSizeView> baseSize(const MenuItemView& item);

// A fraction as the percent text shown beside rates and discounts: taken to the nearest tenth, with
// one decimal only when that is not whole (0.125 gives "12.5", 0.1 gives "10").
QString percentText(double fraction);

// The label of a preset discount: "name 12.5%" for a "percentage" one, the name alone otherwise.
QString discountLabel(const DiscountView& discount);

// The key a category's colour is asked for by: the name of the item's category, or the item's own name
// when the category is missing or has no name.
QString styleKeyFor(const MenuItemView& item, const QList<CategoryView>& categories);

}  // namespace kavro::catalog
