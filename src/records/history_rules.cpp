/*
 * Prepares past sales for display and search without changing the sales themselves. The number
 * text is the base for both the number column and the title, while the status is decided
 * separately and carries its label, tone, glyph and explanations together. Labels inside a status
 * stay translation keys, whereas the other texts are resolved through the lookup passed in. Search
 * and ordering work on the summaries already loaded, with money formatting supplied by the caller.
 */
#include "records/history_rules.h"

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

#include "records/stamp.h"
#include "toolkit/bidi_text.h"

namespace kavro::history {

namespace {

const QString kDot = QStringLiteral(" · ");

// The query must already be in lower case, as only the field is folded here. An absent field does
// not match.
bool contains(const std::optional<QString>& field, const QString& query) {
  return field && field->toLower().contains(query);
}

SaleStatus status(SaleState state, const char* key, StatusTone tone, StatusGlyph glyph = StatusGlyph::none) {
  SaleStatus s;
  s.state = state;
  s.label = UiText::fromKey(QString::fromLatin1(key));
  s.tone = tone;
  s.glyph = glyph;
  return s;
}

}  // namespace

std::optional<QString> numberText(const OrderSummaryView& sale) {
  if (!sale.displayRef().isEmpty()) return sale.displayRef();
  if (sale.number()) return QString::number(*sale.number());
  return std::nullopt;
}

QString numberColumn(TextLookup tr, const OrderSummaryView& sale) {
  const auto number = numberText(sale);
  return number ? bidi::ltr(QLatin1Char('#') + *number) : tr(QStringLiteral("history.order"));
}

QString saleTitle(TextLookup tr, const OrderSummaryView& sale) {
  const QString title = tr(QStringLiteral("history.sale"));
  const auto number = numberText(sale);
  return number ? title + QLatin1Char(' ') + bidi::ltr(QLatin1Char('#') + *number) : title;
}

QString orderTypeLabel(TextLookup tr, const QString& orderType) {
  if (orderType == OrderType::dineIn) return tr(QStringLiteral("history.type.dine_in"));
  if (orderType == OrderType::takeaway) return tr(QStringLiteral("history.type.takeaway"));
  if (orderType == OrderType::delivery) return tr(QStringLiteral("history.type.online"));
  return orderType;
}

QString metaLine(TextLookup tr, const OrderSummaryView& sale, const QString& stamp, const QString& paymentLabel) {
  QStringList parts{bidi::isolate(stamp)};
  if (sale.timeNote()) parts << bidi::ltr(*sale.timeNote());
  parts << orderTypeLabel(tr, sale.orderType());
  if (sale.typeNote()) parts << *sale.typeNote();
  parts << paymentLabel;
  if (sale.paymentNote()) parts << *sale.paymentNote();
  return parts.join(kDot);
}

// Neutral still gives a rail, so a voided sale has one; a plainly paid sale has none.
std::optional<StatusTone> SaleStatus::rail() const {
  if (tone == StatusTone::success) return std::nullopt;
  return tone;
}

// The order of the tests decides when several apply: a queued sale that is also price flagged
// reads as queued, and a refunded one with a flag reads as refunded. The last four outcomes share
// the settled state and differ in label and tone; they carry neither a hint nor a void refusal.
SaleStatus saleStatus(const OrderSummaryView& sale) {
  SaleStatus s;
  if (sale.status() == OrderStatus::voided) {
    s = status(SaleState::voided, "history.voided", StatusTone::neutral, StatusGlyph::close);
    s.hint = UiText::fromKey(QStringLiteral("history.voided_hint"));
    s.voidRefusal = UiText::fromKey(QStringLiteral("history.void_cannot_voided"));
  } else if (sale.status() == OrderStatus::failed) {
    s = status(SaleState::failed, "history.failed", StatusTone::danger);
    s.hint = UiText::fromKey(QStringLiteral("history.failed_hint"));
    s.voidRefusal = UiText::fromKey(QStringLiteral("history.void_cannot_failed"));
  } else if (sale.queued()) {
    s = status(SaleState::queued, "history.queued", StatusTone::warning, StatusGlyph::half);
    s.hint = UiText::fromKey(QStringLiteral("history.queued_hint"));
    s.voidRefusal = UiText::fromKey(QStringLiteral("history.void_cannot_queued"));
  } else if (sale.status() == OrderStatus::refunded) {
    s = status(SaleState::settled, "history.refunded", StatusTone::danger);
  } else if (sale.status() == OrderStatus::partiallyRefunded) {
    s = status(SaleState::settled, "history.status_part_refunded", StatusTone::warning);
  } else if (sale.priceFlagged()) {
    s = status(SaleState::settled, "history.price_flagged", StatusTone::warning, StatusGlyph::percent);
  } else {
    s = status(SaleState::settled, "history.status_paid", StatusTone::success);
  }
  return s;
}

bool matches(const OrderSummaryView& sale, const QString& query, MoneyText money) {
  const QString q = query.trimmed().toLower();
  if (q.isEmpty()) return true;
  const QString number = q.startsWith(QLatin1Char('#')) ? q.mid(1) : q;
  // A lone "#" leaves an empty number, and since every text contains the empty one, it would match
  // every sale without this test. "#12" searches for "12" and so finds number 412.
  if (!number.isEmpty()) {
    if (sale.number() && QString::number(*sale.number()).contains(number)) return true;
    if (sale.displayRef().toLower().contains(number)) return true;
  }
  // These fields are searched with the whole query, a leading "#" included.
  if (contains(sale.paymentNote(), q) || contains(sale.typeNote(), q) || contains(sale.timeNote(), q) ||
      sale.paymentMethod().wire().toLower().contains(q))
    return true;
  // Only the start of the amount counts: a total written "15.00" is found by "15" but not by "5".
  return money(sale.totalMinor()).toLower().startsWith(q);
}

QList<OrderSummaryView> newestFirst(QList<OrderSummaryView> sales) {
  // A comparator that calls unreadable times equal to everything is no strict weak order, so the
  // readable ones are sorted apart and put back into their own places.
  std::vector<std::pair<WallTime, qsizetype>> dated;
  for (qsizetype i = 0; i < sales.size(); ++i)
    if (const auto at = parseStamp(sales[i].createdAt())) dated.emplace_back(*at, i);
  // The places must be noted before the sort, which reorders the pairs and their indexes with
  // them. With times 10:00, unreadable, 12:00 the places are 0 and 2; after sorting, the pairs
  // point at 2 and 0, so the 12:00 sale goes to place 0, the 10:00 sale to place 2, and place 1 is
  // untouched.
  std::vector<qsizetype> slots;
  slots.reserve(dated.size());
  for (const auto& d : dated) slots.push_back(d.second);
  std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // Reads come from this copy because the loop overwrites the list: in the example above, place 0
  // is replaced before its old sale is needed for place 2.
  const QList<OrderSummaryView> received = sales;
  for (std::size_t k = 0; k < slots.size(); ++k) sales[slots[k]] = received[dated[k].second];
  return sales;
}

}  // namespace kavro::history
