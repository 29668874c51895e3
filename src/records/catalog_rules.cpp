/*
 * Reads colours, sizes and percentages from catalogue records for display. Unusable or absent data
 * gets a fallback, not an error: opaque black for a colour, an inactive size for the default, the
 * item's own name for a style key.
 */
#include "records/catalog_rules.h"

#include <cmath>

namespace kavro::catalog {

namespace {

constexpr quint32 kOpaque = 0xFF000000u;

bool isHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

}  // namespace

quint32 parseColor(const QString& text) {
  QString digits = text;
  const qsizetype hash = digits.indexOf(QLatin1Char('#'));
  if (hash >= 0) digits.remove(hash, 1);
  // Up to 64 bits of digits; anything else (signs, blanks, "0x", more digits) does not parse.
  if (digits.isEmpty() || digits.size() > 16) return kOpaque;
  for (QChar c : digits)
    if (!isHexDigit(c)) return kOpaque;
  bool ok = false;
  const qulonglong value = digits.toULongLong(&ok, 16);
  if (!ok) return kOpaque;
  // Digits above the low 24 bits are dropped and the result is made opaque: "#80FF0000" gives
  // 0xFFFF0000.
  return kOpaque | quint32(value & 0xFFFFFFu);
}

bool isOneSize(const QList<ItemSizeView>& sizes) {
  // Inactive sizes count here too, unlike in mustChooseSize().
  if (sizes.size() != 1) return false;
  QString key = sizes.front().label().toLower();
  for (QChar& c : key)
    if (c.isSpace()) c = QLatin1Char('_');
  return key == QLatin1String("one_size");
}

QList<ItemSizeView> activeSizes(const MenuItemView& item) {
  QList<ItemSizeView> out;
  for (const ItemSizeView& size : item.sizes())
    if (size.active()) out.append(size);
  return out;
}

bool mustChooseSize(const MenuItemView& item) {
  return activeSizes(item).size() > 1;
}

std::optional<ItemSizeView> baseSize(const MenuItemView& item) {
  for (const ItemSizeView& size : item.sizes())
    if (size.active()) return size;
  // With no active size, an inactive one still serves as the default.
  if (!item.sizes().isEmpty()) return item.sizes().front();
  return std::nullopt;
}

QString percentText(double fraction) {
  // Counted in tenths of a percent, so the whole-number test is exact: 0.075 gives 75 and "7.5",
  // 0.14 gives 140 and "14".
  const qint64 tenths = std::llround(fraction * 1000.0);
  if (tenths % 10 == 0) return QString::number(tenths / 10);
  return QString::number(double(tenths) / 10.0, 'f', 1);
}

QString discountLabel(const DiscountView& discount) {
  if (discount.kind() != DiscountKind::percentage) return discount.name();
  return discount.name() + QLatin1Char(' ') + percentText(discount.value()) + QLatin1Char('%');
}

QString styleKeyFor(const MenuItemView& item, const QList<CategoryView>& categories) {
  if (item.categoryId()) {
    for (const CategoryView& category : categories)
      if (category.id() == *item.categoryId() && !category.name().isEmpty()) return category.name();
  }
  return item.name();
}

}  // namespace kavro::catalog
