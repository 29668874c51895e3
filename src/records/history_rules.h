#pragma once
// How the front-end reads past sales: the sale's number text and title, its meta line, its state
// and status, the search over the loaded summaries and their order, newest first. Pure functions
// shared by the order history, its sale panel and the till's order lists.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "core_bridge/function_ref.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/uitext.h"

namespace kavro::history {

using TextLookup = FunctionRef<QString(const QString& key)>;
using MoneyText = FunctionRef<QString(qint64 minor)>;

// The display reference when not empty, else the number in decimal, else none.
std::optional<QString> numberText(const OrderSummaryView& sale);
// The number column: "#" and the number text kept left to right, or "history.order".
QString numberColumn(TextLookup tr, const OrderSummaryView& sale);
// "history.sale", a blank and "#" with the number text kept left to right, or "history.sale" alone.
QString saleTitle(TextLookup tr, const OrderSummaryView& sale);
// "dine_in", "takeaway" and "delivery" by their labels; any other value as it is.
QString orderTypeLabel(TextLookup tr, const QString& orderType);
// The formatted time (isolated), the time note (left to right), the order type, its note, the payment
// label and its note, joined by " · ". `stamp` is the core's formatting of the sale's time and
// `paymentLabel` its label of the payment method.
QString metaLine(TextLookup tr, const OrderSummaryView& sale, const QString& stamp, const QString& paymentLabel);

enum class SaleState { voided, failed, queued, settled };
enum class StatusTone { neutral, success, warning, danger };
enum class StatusGlyph { none, close, half, percent };

struct SaleStatus {
  SaleState state = SaleState::settled;
  UiText label;
  StatusTone tone = StatusTone::success;
  StatusGlyph glyph = StatusGlyph::none;
  std::optional<UiText> hint;         // the voided, failed and queued states explain themselves
  std::optional<UiText> voidRefusal;  // why the sale cannot be voided
  // The rail beside the row takes the status tone; none for success.
  std::optional<StatusTone> rail() const;
  friend bool operator==(const SaleStatus&, const SaleStatus&) = default;
};
// First match: voided, failed, queued; then refunded, partially refunded, price flagged, paid.
SaleStatus saleStatus(const OrderSummaryView& sale);

// Whether the sale matches what was typed: the number (a leading "#" dropped) in the number or the
// display reference, else the query in the payment, type or time note or the payment method, else the
// total's money text starting with it. Case and surrounding blanks are ignored; nothing typed matches
// every sale.
bool matches(const OrderSummaryView& sale, const QString& query, MoneyText money);

// Newest first by their times. Sales whose time cannot be read keep their places; the others are
// ordered among themselves, equal times keeping the order received.
QList<OrderSummaryView> newestFirst(QList<OrderSummaryView> sales);

}  // namespace kavro::history
