/*
 * Derives display texts, counts and reduced line lists from cart and ticket records. No state is
 * kept and no input is changed: functions that adjust a record return a copy made through its
 * with... methods. Detail texts collect the parts that exist and join them afterwards, so a
 * missing part leaves no stray separator.
 */
#include "records/cart_rules.h"
#include "core_bridge/generated/api/catalog.h"

#include <QStringList>

namespace kavro::cart {

namespace {

const QString kDot = QStringLiteral(" · ");

bool isAsciiDigit(QChar c) {
  return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool hasText(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

}  // namespace

bool looksLikeClockTime(const QString& text) {
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  // The colon must be at index 1 or 2 with exactly two characters after it: "9:05" has its colon
  // at 1 and size 4, while "9:5" fails on size.
  if (colon < 1 || colon > 2 || text.size() != colon + 3) return false;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (i != colon && !isAsciiDigit(text[i])) return false;
  return true;
}

std::optional<QString> cartTitle(const CartMeta& meta) {
  const QString name = meta.name().trimmed();
  if (name.isEmpty() || looksLikeClockTime(name)) return std::nullopt;
  return name;
}

std::optional<qint32> metaCovers(const CartMeta& meta) {
  if (!meta.covers() || *meta.covers() < 1) return std::nullopt;
  return meta.covers();
}

bool isBlankMeta(const CartMeta& meta) {
  // The name is compared untrimmed, so a name of spaces is not blank here although cartTitle()
  // finds no title in it. The guest count plays no part.
  return meta.name().isEmpty() && !meta.draftId() && !meta.customerId() && !meta.startedAt();
}

CartMeta emptiedMeta(const CartMeta& meta) {
  return meta.withName(QString())
      .withDraftId(std::nullopt)
      .withStartedAt(std::nullopt)
      .withCustomerId(std::nullopt);
}

QString addonText(const CartAddonView& addon) {
  if (addon.qty() >= 2) return addon.name() + QStringLiteral(" ×") + QString::number(addon.qty());
  return addon.name();
}

bool isComboLine(const CartLineView& line) {
  return line.kind() == ItemKind::combo;
}

QString lineDetailText(const CartLineView& line) {
  QStringList parts;
  if (!isComboLine(line) && hasText(line.sizeLabel())) parts << *line.sizeLabel();
  for (const CartAddonView& addon : line.addons()) parts << addonText(addon);
  for (const CartOptionalView& optional : line.optionals()) parts << optional.label();
  return parts.join(kDot);
}

QString partText(const CartPartView& part) {
  QString text = part.qty() >= 2 ? QString::number(part.qty()) + QStringLiteral("× ") + part.itemName()
                                 : part.itemName();
  if (hasText(part.sizeLabel())) text += kDot + *part.sizeLabel();
  return text;
}

QString partExtrasText(const CartPartView& part) {
  QStringList extras;
  for (const CartAddonView& addon : part.addons()) extras << QStringLiteral("+ ") + addonText(addon);
  for (const CartOptionalView& optional : part.optionals()) extras << QStringLiteral("+ ") + optional.label();
  return extras.join(QStringLiteral("  "));
}

qint64 itemQuantity(const QList<CartLineView>& lines, const QString& itemId) {
  // Summed in 64 bits, over separate lines of the same item.
  qint64 sum = 0;
  for (const CartLineView& line : lines)
    if (line.itemId() == itemId) sum += line.qty();
  return sum;
}

QString ticketLineDetailText(const TicketLineView& line) {
  QStringList parts;
  if (hasText(line.variant())) parts << *line.variant();
  parts << line.modifiers();
  return parts.join(kDot);
}

QList<TicketRound> groupRounds(const QList<TicketLineView>& lines) {
  QList<TicketRound> rounds;
  for (const TicketLineView& line : lines) {
    // Only the last group is compared, so lines of rounds 1, 1, 2, 1 give three groups in the
    // given order.
    if (rounds.isEmpty() || rounds.back().number != line.round())
      rounds.append(TicketRound{line.round(), line.firedAt(), {}});
    rounds.back().lines.append(line);
  }
  return rounds;
}

QList<CartLineView> withOrderKitchenNote(const QList<CartLineView>& lines, const std::optional<QString>& note) {
  const QString order = note.value_or(QString()).trimmed();
  // Without an order note the lines go back as they are, their own notes untrimmed.
  if (order.isEmpty()) return lines;
  QList<CartLineView> out;
  out.reserve(lines.size());
  for (const CartLineView& line : lines) {
    const QString own = line.kitchenNote().value_or(QString()).trimmed();
    out << line.withKitchenNote(own.isEmpty() ? order : order + QStringLiteral(" · ") + own);
  }
  return out;
}

QList<CartLineView> linesStillToSend(const QList<CartLineView>& round) {
  QList<CartLineView> out;
  for (const CartLineView& line : round) {
    // With nothing printed the line goes out as it stands. A line of 3 with 1 printed goes out as
    // 2, and one with all 3 printed is dropped.
    if (line.printedQty() <= 0) out << line;
    else if (line.qty() > line.printedQty()) out << line.withQty(line.qty() - line.printedQty());
  }
  return out;
}

}  // namespace kavro::cart
