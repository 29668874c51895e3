#pragma once
// How the front-end reads and builds the checkout's records: the sale's number text, the receipt's
// rows as the receipt paper shows them, the discount a sheet sends, the split legs and the method and
// tender a charge sends. Pure functions shared by the charge sheet, the done card, the receipt preview
// and the discount sheets.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <utility>

#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/orders.h"

namespace kavro::checkout {

// --- the sale's name -------------------------------------------------------------------------------

// "#" and the display reference, else "#" and the number, else the order id up to its first "-",
// upper-cased and without "#".
QString receiptNumberText(const ReceiptView& receipt);

// How the done card names the sale: "#" and the display reference; else, while the sale is queued and
// was charged from a cart, "#" and the first 8 characters of its order id; else "#" and the number;
// else its reference; else nothing.
std::optional<QString> saleName(const ReceiptView& receipt, bool fromCart);

// --- the receipt's rows ----------------------------------------------------------------------------

// One row of the receipt paper: a label with its amount (empty for none).
struct ReceiptRow {
  QString label;
  QString value;
  bool strong = false;
  bool muted = false;
  QString key;  // names rows that are looked up: "receipt-deal-" + name, "receipt-staff-comp", ...
  friend bool operator==(const ReceiptRow&, const ReceiptRow&) = default;
};

using MoneyText = std::function<QString(qint64 minor)>;
using TextOf = std::function<QString(const QString& key)>;

// A size of "one size" or "one_size" (any case, blanks around) is no size to show.
bool isOneSize(const std::optional<QString>& size);
// "Latte (Large)", or the name alone without a size to show.
QString nameWithSize(const QString& name, const std::optional<QString>& size);

// The rows of one sale line: an item broken down into its base price, priced modifiers and the
// quantity times the unit price when its total divides evenly and its modifiers cost something,
// else one row; a combo with its parts; then the staff comp and the note. `noteLabel` is the
// translated "receipt.notes".
// A combo part's surcharge holds its priced modifiers: what its own row shows, and whether the modifiers
// show their prices beside it (each amount on the paper counted once).
struct PartSurcharge {
  qint64 ownMinor = 0;
  bool modifiersPriced = false;
};
PartSurcharge partSurcharge(const ReceiptPartView& part);

QList<ReceiptRow> lineRows(const ReceiptLineView& line, const QString& noteLabel, const MoneyText& money);

// "VAT (15%)": the translated "receipt.vat" with the rate as a percent.
QString vatLabel(const TextOf& tr, double rate);

// The money rows under the lines: subtotal (before the deals), the deals, discount, service charge,
// tax, delivery fee, the total, the inclusive-tax note, the waived service with its note, the tip,
// then the payments: one row per payment of a split sale (cash and change after them only when both
// are above 0), or cash and change for a cash sale.
QList<ReceiptRow> moneyRows(const ReceiptView& receipt, const TextOf& tr, const MoneyText& money);

// How a sale names its method: one paid by more than one method is named split, whatever method the
// core keeps for it (its receipt lists every leg).
QString saleMethodLabel(const ReceiptView& receipt, const TextOf& tr);

// --- discounts -------------------------------------------------------------------------------------

// A typed percentage in basis points: a comma is a decimal point, the number times 100, rounded;
// "12,5" is 1250. Text that is no number, or less than 1 basis point, sends nothing.
std::optional<qint64> percentBps(const QString& typed);

// The short label of a percentage in basis points, to one decimal (halves away from zero) and none
// when whole: 1250 is "12.5%", 1000 "10%", 5005 "50.1%". The cart and checkout share it.
QString percentLabel(qint64 bps);

// A discount as the sheet sends it to the decision, the approval and the apply calls.
struct DiscountAsk {
  QString kind;  // "preset", "manual_amount", "manual_percent"
  std::optional<QString> presetId;
  std::optional<qint64> amountMinor;
  std::optional<qint64> percentBps;
  friend bool operator==(const DiscountAsk&, const DiscountAsk&) = default;
};

// The discount to send for the sheet's kind: the tapped preset, the amount (nothing below 1) or the
// typed percentage (nothing below 1 basis point); nothing for another kind.
std::optional<DiscountAsk> discountAsk(const QString& kind, const std::optional<QString>& presetId,
                                       qint64 amountMinor, const QString& typedPercent);

// --- tender ----------------------------------------------------------------------------------------

// The amounts typed per method in split mode, in the order their methods first received one.
using SplitAmounts = QList<std::pair<MethodId, qint64>>;

// Sets a method's amount: an existing method keeps its place, a new one goes last.
SplitAmounts withAmount(SplitAmounts amounts, const MethodId& methodId, qint64 amountMinor);
// The legs above 0, in order.
QList<CheckoutSplit> splitLegs(const SplitAmounts& amounts);
// One leg per offered method in the methods' order, 0 for a method without an amount.
QList<CheckoutSplit> allLegs(const QList<PaymentMethodView>& methods, const SplitAmounts& amounts);
// The method of the largest leg above 0 (the first on a tie); none without one.
std::optional<MethodId> splitPrimary(const SplitAmounts& amounts);

// What the charge sheet holds about the tender.
struct Tender {
  QList<PaymentMethodView> methods;
  std::optional<MethodId> selectedMethodId;
  qint64 tenderedMinor = 0;
  bool splitMode = false;
  SplitAmounts splitAmounts;
  qint64 tipMinor = 0;
  std::optional<MethodId> tipMethodId;
};

// The selected method while it is offered, else the only method offered, else none.
std::optional<MethodId> effectiveMethodId(const Tender& tender);
// The method of the sale: the largest leg's in split mode, else the effective method.
std::optional<MethodId> saleMethodId(const Tender& tender);
// The cash handed over as the charge sends it: 0 in split mode and for a method that is not cash.
qint64 tenderedToSend(const Tender& tender);
// The tip's method: the chosen one, else the sale's.
std::optional<MethodId> tipMethodId(const Tender& tender);
// The tip's method as the charge sends it: none below a tip of 1.
std::optional<MethodId> tipMethodToSend(const Tender& tender);
// Whether the tip is paid in cash: its offered method's kind, else the selected method's.
bool tipIsCash(const Tender& tender);

// What a cart's charge sends besides the tender.
struct SaleExtras {
  std::optional<QString> customerId;
  std::optional<QString> customerName;
  std::optional<QString> loyaltyMemberId;  // sent only with redemptions
  QList<CheckoutRedemption> redemptions;
  bool dineIn = false;
};

// The checkout of a cart; none without a method of the sale.
std::optional<CheckoutInput> checkoutInput(const Tender& tender, const SaleExtras& extras);

}  // namespace kavro::checkout
