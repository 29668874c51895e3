/*
 * Answers small display questions about names, item sizes and the current time, leaving the size
 * rules to the catalog functions.
 */
#include "order_hub/menu_item_functions.h"

#include <QRegularExpression>

#include "records/catalog_rules.h"
#include "records/stamp.h"
#include "toolkit/characters.h"
#include "toolkit/clock.h"

namespace kavro {

QString monogram(const QString& name) {
  static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
  // Blanks at the ends or in a row give no empty words: "  flat   white " splits into two words
  // and becomes "FW", while "latte" becomes "LA".
  const QStringList words = name.split(kBlanks, Qt::SkipEmptyParts);
  if (words.isEmpty()) return QStringLiteral("•");
  if (words.size() == 1) return leadingCharacters(words[0], 2).toUpper();
  return (leadingCharacters(words[0], 1) + leadingCharacters(words[1], 1)).toUpper();
}

bool sizeMustBePicked(const MenuItemView& item) {
  return catalog::mustChooseSize(item);
}

std::optional<QString> baseSizeLabel(const MenuItemView& item) {
  const std::optional<ItemSizeView> size = catalog::baseSize(item);
  if (!size) return std::nullopt;
  return size->label();
}

QString nowIso() {
  return utcStamp(clock().wallNow());
}

}  // namespace kavro
