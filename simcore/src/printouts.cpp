/*
 * Lays out customer receipts, till reports and kitchen chits as Slip rows. Each slip builder opens
 * a Slip with the width and direction of its SlipContext, then adds text, pairs and rules from top
 * to bottom, so the order of the calls is the order on the paper. Labels come from the context's
 * translation function, and amounts stay in integer minor units until they are formatted. On the
 * kitchen side, a cart line is first turned into KitchenChit values, each with its station's name,
 * and a chit can then be laid out as a slip of its own.
 */
#include "printouts.h"

#include <algorithm>
#include <cmath>

#include "catalog_area.h"
#include "core_bridge/generated/api/catalog.h"
#include "kitchen_area.h"
#include "money.h"
#include "simcore/formatting.h"
#include "simcore/session_core.h"
#include "simcore/store.h"

namespace simcore {

using namespace kavro;

namespace {

// "(Large)"-style size suffix: nothing for an empty size or the one-size marker.
QString sizeSuffix(const std::optional<QString>& size) {
  if (!size) return QString();
  const QString key = size->trimmed().toLower();
  // The comparison runs on the trimmed, lowercased key, so " One_Size " adds nothing, while the
  // suffix below keeps the original case: "Large" gives " (Large)".
  if (key.isEmpty() || key == QLatin1String("one_size") || key == QLatin1String("one size")) return QString();
  return QStringLiteral(" (") + size->trimmed() + QLatin1Char(')');
}

QString countPrefix(qint64 qty) {
  return QString::number(qty) + QStringLiteral("x ");
}

// Picks the first reference there is: the display reference, then the number, then the part of the
// order id before its first dash. An id starting "3fa9-77" prints as "3FA9", without the "#" that
// the other two carry.
QString numberText(const ReceiptView& r) {
  if (!r.displayRef().isEmpty()) return QLatin1Char('#') + r.displayRef();
  if (r.number()) return QLatin1Char('#') + QString::number(*r.number());
  return r.orderId().wire().section(QLatin1Char('-'), 0, 0).toUpper();
}

// A rate as a percent rounded to a tenth, with the decimal only when it is not whole: 15, 12.5. None
// for a rate that is no number; one beyond any tax is held at a thousand times the whole before it is
// rounded, so that the rounding stays within an integer.
QString ratePercent(double rate) {
  // Must come before the clamp: NaN passes through std::clamp unchanged, and rounding it to an
  // integer has no defined result.
  if (!std::isfinite(rate)) return QString();
  // Times 1000 turns a fraction into tenths of a percent: 0.125 becomes 125 and prints as "12.5",
  // 0.15 becomes 150 and prints as "15".
  const qint64 tenths = qRound64(std::clamp(rate, -1000.0, 1000.0) * 1000.0);
  return tenths % 10 == 0 ? QString::number(tenths / 10)
                          : QStringLiteral("%1.%2").arg(tenths / 10).arg(qAbs(tenths % 10));
}

// A method label without a letter or a figure (the dash of a slip that took no payment) names no
// method: it prints no line, where it would stand alone in the middle of the paper.
bool namesSomething(const QString& label) {
  return std::any_of(label.cbegin(), label.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Deductions are held as positive amounts, so callers pass them as they are and the sign is turned
// here for printing.
QString negative(qint64 minor) {
  return printedMoney(-minor);
}

// Adds up the amounts that modifierRows prints when priced. Both use the same test, a price of at
// least 1, and must keep doing so, or the rows would no longer add up to the sum taken off the
// item's price.
qint64 pricedSum(const QList<ReceiptModifierView>& a, const QList<ReceiptModifierView>& b) {
  qint64 sum = 0;
  for (const auto* list : {&a, &b})
    for (const ReceiptModifierView& m : *list)
      if (m.priceMinor() >= 1) sum = money::clampedAdd(sum, m.priceMinor());
  return sum;
}

// With priced off, the names still print but their amounts do not, for callers whose row above
// already holds the whole price.
void modifierRows(Slip& slip, const QList<ReceiptModifierView>& modifiers, const QString& indent,
                  bool priced) {
  for (const ReceiptModifierView& m : modifiers) {
    const QString label = indent + QStringLiteral("+ ") + m.name();
    if (priced && m.priceMinor() >= 1)
      slip.pair(label, QLatin1Char('+') + printedMoney(m.priceMinor()));
    else
      slip.text(label);
  }
}

// An absent or blank note prints no row. Label and note are joined by a space alone, so a colon
// has to come from the translation, unlike in labelled.
void noteRow(Slip& slip, const std::optional<QString>& note, const QString& indent, const SlipContext& c) {
  if (note && !note->trimmed().isEmpty())
    slip.text(indent + c.tr(QStringLiteral("receipt.notes")) + QLatin1Char(' ') + note->trimmed());
}

// Prints a line either broken down or whole. With quantity 2, a total of 1000 and modifiers worth
// 100, the unit is 500: the rows read name 400, modifier +100, then "2 x 500" against 1000 (in
// minor units here). Modifier prices therefore count per unit, not per line.
void itemLine(Slip& slip, const ReceiptLineView& line) {
  // A quantity of zero or less counts as 1, which also keeps the remainder and the division below
  // from dividing by zero.
  const qint64 q = qMax<qint64>(line.qty(), 1);
  const qint64 m = pricedSum(line.modifiers(), line.extras());
  const QString name = line.name() + sizeSuffix(line.sizeName());
  // A total that does not divide evenly has no exact unit price to show: 1000 over 3 leaves 1, so
  // that line prints whole.
  const bool even = line.lineTotalMinor() % q == 0;
  const qint64 unit = even ? line.lineTotalMinor() / q : 0;
  // The breakdown also needs a priced modifier to set apart and a base price that does not fall
  // below zero: a unit of 500 with modifiers of 600 would print the item at -100.
  if (even && unit - m >= 0 && m >= 1) {
    slip.pair(name, printedMoney(unit - m));
    modifierRows(slip, line.modifiers(), QStringLiteral("  "), true);
    modifierRows(slip, line.extras(), QStringLiteral("  "), true);
    slip.pair(QStringLiteral("  %1 x %2").arg(q).arg(printedMoney(unit)),
              printedMoney(line.lineTotalMinor()));
  } else {
    // The whole total stands on the name's row, with a count in front unless it is 1, and the
    // modifiers go unpriced so that nothing seems to be charged twice.
    slip.pair((q != 1 ? countPrefix(q) : QString()) + name, printedMoney(line.lineTotalMinor()));
    modifierRows(slip, line.modifiers(), QStringLiteral("  "), false);
    modifierRows(slip, line.extras(), QStringLiteral("  "), false);
  }
}

// The combo's own row carries its unit price times the quantity. Surcharges of the parts stand on
// the rows below it and are not included in that amount.
void comboLine(Slip& slip, const ReceiptLineView& line, const SlipContext& c) {
  const qint64 q = qMax<qint64>(line.qty(), 1);
  slip.pair(countPrefix(q) + line.name(), printedMoney(money::clampedTimes(q, line.comboUnitMinor())));
  for (const ReceiptPartView& part : line.parts()) {
    const QString label =
        QStringLiteral("  ") + countPrefix(part.qty()) + part.name() + sizeSuffix(part.sizeName());
    // The part's surcharge already holds its priced modifiers: with one part they are printed apart
    // from it, else it stands whole and they go unpriced, so each amount is counted once.
    const qint64 mods = pricedSum(part.modifiers(), part.extras());
    // With one part, a surcharge of 300 and modifiers of 200, the part shows +100 and its
    // modifiers +200. With two parts, or modifiers dearer than the surcharge, the part shows the
    // full +300 or its smaller surcharge and the modifiers print by name.
    const bool apart = part.qty() <= 1 && mods >= 1 && part.extraMinor() - mods >= 0;
    const qint64 own = apart ? part.extraMinor() - mods : part.extraMinor();
    // When the modifiers make up the entire surcharge nothing is left for the part itself, so it
    // prints without an amount instead of a "+" and zero.
    if (own >= 1)
      slip.pair(label, QLatin1Char('+') + printedMoney(own));
    else
      slip.text(label);
    modifierRows(slip, part.modifiers(), QStringLiteral("    "), apart);
    modifierRows(slip, part.extras(), QStringLiteral("    "), apart);
    noteRow(slip, part.note(), QStringLiteral("    "), c);
  }
}

// Skips the row for an absent or blank value, so callers can pass optional fields straight in
// without leaving a label with nothing after it.
void labelled(Slip& slip, const SlipContext& c, const char* key, const std::optional<QString>& value) {
  if (value && !value->trimmed().isEmpty())
    slip.text(c.tr(QString::fromLatin1(key)) + QStringLiteral(": ") + value->trimmed());
}

// The kitchen's block for one item: count and name large and bold, then what goes with it.
void kitchenItem(Slip& slip, const QString& name, qint64 qty, const std::optional<QString>& size,
                 const QStringList& modifiers, const QStringList& extraLines,
                 const std::optional<QString>& note, bool large, const SlipContext& c) {
  // The name is bold in both uses; the last flag differs, as a single-item chit asks for large
  // print and a slip of several items does not.
  slip.text(countPrefix(qty) + name + sizeSuffix(size), {false, true, large});
  for (const QString& m : modifiers) slip.text(QStringLiteral("  + ") + m);
  for (const QString& l : extraLines) slip.text(QStringLiteral("  ") + l);
  if (note && !note->trimmed().isEmpty())
    slip.text(
        QStringLiteral("  ") + c.tr(QStringLiteral("chit.note")) + QStringLiteral(": ") + note->trimmed(),
        {false, true, false});
}

// Where the chit belongs: the table (or the counter) and the ticket's reference.
QString placeText(const std::optional<QString>& tableLabel, const std::optional<QString>& ticketRef,
                  const SlipContext& c) {
  // The ticket reference is added in both cases: table "5" with reference "A12" reads as the table
  // label followed by "5 #A12", and without a table the counter label takes the place of the first
  // part.
  QString text = tableLabel && !tableLabel->trimmed().isEmpty()
                     ? c.tr(QStringLiteral("chit.table")) + QLatin1Char(' ') + tableLabel->trimmed()
                     : c.tr(QStringLiteral("chit.counter"));
  if (ticketRef && !ticketRef->trimmed().isEmpty()) text += QStringLiteral(" #") + ticketRef->trimmed();
  return text;
}

}  // namespace

// The translation function captures the session by reference, so the context, and any copy of it,
// must not be used after the session is gone.
SlipContext slipContext(const SessionCore& session, qint32 width) {
  return SlipContext{[&session](const QString& key) { return session.tr(key); }, session.isRtl(), int(width),
                     session.locale()};
}

namespace {

// An amount with its currency as the screen writes it in the slip's language: "SAR 45.00", in
// Arabic "45.00 ر.س". Without a currency, the figures alone.
QString withCurrency(qint64 minor, const QString& currency, const SlipContext& c) {
  if (currency.trimmed().isEmpty()) return printedMoney(minor);
  QString text = format::money(minor, currency, false, c.locale);
  // Replaces the typographic minus with an ASCII hyphen, which plain printer character sets can
  // hold.
  text.replace(QChar(0x2212), QLatin1Char('-'));
  return text;
}

}  // namespace

// Builds the receipt in blocks parted by rules: heading and order number, customer or delivery
// details, the lines sold, the totals, then payments and footer. Optional rows are dropped when
// their value is absent, blank or not positive, while the order number, subtotal and total print
// on every receipt.
Slip receiptSlip(const ReceiptView& r, const ReceiptExtras& extras, const SlipContext& c) {
  Slip slip(c.width, c.rtl);
  // The flags of Style are positional: centred, bold, large. The braced styles passed directly
  // further down follow the same order.
  const Slip::Style centered{true, false, false};
  const Slip::Style heading{true, true, false};
  if (!extras.branchName.trimmed().isEmpty()) slip.text(extras.branchName.trimmed(), heading);
  if (r.voided())
    slip.text(QStringLiteral("*** ") + c.tr(QStringLiteral("receipt.voided")) + QStringLiteral(" ***"),
              heading);
  // The header of a delivery: a pickup's online order has none, only its customer's block.
  if (r.delivery() && r.deliveryMode())
    slip.text(c.tr(r.deliveryMode() == DeliveryMode::inMall ? QStringLiteral("delivery.in_mall")
                                                            : QStringLiteral("receipt.delivery")),
              heading);
  slip.text(c.tr(QStringLiteral("receipt.order")) + QLatin1Char(' ') + numberText(r), {true, true, true});
  if (!extras.createdAt.isEmpty()) slip.text(extras.createdAt, centered);
  if (r.reference() && !r.reference()->isEmpty())
    slip.text(c.tr(QStringLiteral("receipt.ref")) + QLatin1Char(' ') + *r.reference(), centered);
  // A delivery gets its rule and block even if few of the details are filled in, since each row
  // below decides for itself whether to print.
  if (r.delivery()) {
    slip.rule();
    labelled(slip, c, "receipt.customer", r.customerName());
    labelled(slip, c, "receipt.phone", r.customerPhone());
    if (r.deliveryAddress() && !r.deliveryAddress()->trimmed().isEmpty())
      slip.text(c.tr(QStringLiteral("receipt.address")) + QLatin1Char(' ') + r.deliveryAddress()->trimmed());
    labelled(slip, c, "receipt.zone", r.deliveryZone());
    labelled(slip, c, "receipt.delivery_ref", r.deliveryRef());
    labelled(slip, c, "receipt.payment_hint", r.paymentHint());
    noteRow(slip, r.deliveryNotes(), QString(), c);
  } else if (r.customerName() && !r.customerName()->trimmed().isEmpty()) {
    // The customer the sale was made for (loyalty, an invoice asked for later) reads on the paper too.
    slip.rule();
    labelled(slip, c, "receipt.customer", r.customerName());
  }
  slip.rule();
  for (const ReceiptLineView& line : r.lines()) {
    if (line.kind() == ItemKind::combo)
      comboLine(slip, line, c);
    else
      itemLine(slip, line);
    // The presence of the label decides whether the row prints, not the amount. It sits directly
    // under its line so that the deduction can be matched to the item.
    if (line.staffCompLabel())
      slip.pair(QStringLiteral("  * ") + *line.staffCompLabel(), negative(line.staffCompMinor()));
    noteRow(slip, line.note(), QStringLiteral("  "), c);
  }
  noteRow(slip, r.orderNotes(), QString(), c);
  slip.rule();

  // The subtotal held by the receipt already has the deals taken off. They are added back here so
  // that the rows can show them one by one: a subtotal of 900 with a deal of 100 prints 1000, then
  // -100 on the deal's row.
  qint64 deals = 0;
  for (const ReceiptDealView& d : r.deals()) deals = money::clampedAdd(deals, d.amountMinor());
  slip.pair(c.tr(QStringLiteral("order.subtotal")), printedMoney(money::clampedAdd(r.subtotalMinor(), deals)));
  for (const ReceiptDealView& d : r.deals()) slip.pair(d.name(), negative(d.amountMinor()));
  if (r.discountMinor() > 0) slip.pair(c.tr(QStringLiteral("order.discount")), negative(r.discountMinor()));
  if (r.serviceChargeMinor() > 0)
    slip.pair(c.tr(QStringLiteral("order.service_charge")), printedMoney(r.serviceChargeMinor()));
  // Worked out before the tax row because the "prices include" row uses it too. If the rate is no
  // finite number the text stays empty, so no empty brackets are printed.
  const QString percent = ratePercent(r.taxRate());
  const QString rate = percent.isEmpty() ? QString() : QStringLiteral(" (") + percent + QStringLiteral("%)");
  if (r.taxMinor() > 0) slip.pair(c.tr(QStringLiteral("receipt.vat")) + rate, printedMoney(r.taxMinor()));
  if (r.deliveryFeeMinor() > 0)
    slip.pair(c.tr(QStringLiteral("receipt.delivery_fee")), printedMoney(r.deliveryFeeMinor()));
  slip.pair(c.tr(QStringLiteral("order.total")).toUpper(),
            withCurrency(r.totalMinor(), extras.currency, c), true);
  // Does not depend on the tax row above: a tax-inclusive receipt says so even when its tax amount
  // is zero.
  if (r.taxInclusive()) slip.text(c.tr(QStringLiteral("receipt.prices_include_vat")) + rate);
  if (r.serviceWaivedMinor() > 0) {
    slip.pair(c.tr(QStringLiteral("receipt.service_waived")), negative(r.serviceWaivedMinor()));
    if (r.serviceWaivedNote() && !r.serviceWaivedNote()->isEmpty()) slip.text(*r.serviceWaivedNote());
  }
  if (r.tipMinor() > 0) {
    // The total leaves the tip out: the amount the customer was charged is told on its own.
    slip.pair(c.tr(QStringLiteral("order.tip")), printedMoney(r.tipMinor()));
    const QString charged = printedMoney(money::clampedAdd(r.totalMinor(), r.tipMinor()));
    slip.pair(c.tr(QStringLiteral("receipt.charged")).toUpper(),
              extras.currency.isEmpty() ? charged : extras.currency + QLatin1Char(' ') + charged, true);
  }

  slip.rule();
  // Without payment legs, paidCash alone decides whether the cash rows print. With legs, both
  // tendered cash and change must be positive: 5000 given for a 4500 leg prints 5000 and 500,
  // while the exact 4500 prints nothing more, as the leg already shows it.
  const bool cashLines =
      r.payments().isEmpty() ? r.paidCash() : r.cashTenderedMinor() > 0 && r.changeMinor() > 0;
  for (const ReceiptPaymentView& p : r.payments()) slip.pair(p.label(), printedMoney(p.amountMinor()));
  if (cashLines) {
    slip.pair(c.tr(QStringLiteral("receipt.cash")), printedMoney(r.cashTenderedMinor()));
    slip.pair(c.tr(QStringLiteral("order.change")), printedMoney(r.changeMinor()));
  }
  // A sale paid by more than one method names none of them alone: its legs are listed above.
  const QString method = r.payments().size() >= 2 ? c.tr(QStringLiteral("order.paid_split")) : r.methodLabel();
  if (namesSomething(method)) slip.text(method.toUpper(), centered);
  if (!extras.footer.trimmed().isEmpty()) {
    slip.blank();
    // Each line of the footer is centred by itself, since the text may hold line breaks. A blank
    // line inside it is passed on as an empty row.
    for (const QString& line : extras.footer.split(QLatin1Char('\n'))) slip.text(line.trimmed(), centered);
  }
  if (extras.stub) {
    slip.blank();
    slip.text(c.tr(QStringLiteral("receipt.stub")), centered);
  }
  return slip;
}

// Sums the payment lines whose auxFlag is set; tillReportSlip prints the result as the cash sales
// of the drawer. Lines without the flag still appear in the list of methods but add nothing here.
// An empty report gives 0.
qint64 reportCashSalesMinor(const TillReportView& report) {
  qint64 sum = 0;
  for (const TillReportPaymentLine& p : report.payments())
    if (p.auxFlag()) sum = money::clampedAdd(sum, p.totalMinor());
  return sum;
}

// Goes from the till's identity and state through payments, drawer, reconciliation, cash movements
// and orders, closing with the print time. The last three sections appear only when their lists
// have entries. The orders are passed in beside the report and are listed as given, without being
// summed or checked against its totals.
Slip tillReportSlip(const TillReportView& r, const QList<OrderSummaryView>& orders, const TillReportExtras& extras,
                    const SlipContext& c) {
  Slip slip(c.width, c.rtl);
  const Slip::Style centered{true, false, false};
  const Slip::Style heading{true, true, false};
  const Slip::Style section{false, true, false};
  const auto tr = [&c](const char* key) { return c.tr(QString::fromLatin1(key)); };
  // Fixes the report's currency and context so that calls need only the amount. The simcore::
  // prefix is required: inside its own initializer the bare name would mean this variable, not the
  // function.
  const auto withCurrency = [&extras, &c](qint64 minor) { return simcore::withCurrency(minor, extras.currency, c); };

  if (!extras.branchName.trimmed().isEmpty()) slip.text(extras.branchName.trimmed(), heading);
  slip.text(tr("till.report_title"), {true, true, true});
  slip.text(tr("till.teller") + QStringLiteral(": ") + r.tellerName());
  // A closed till (the report carries its state and closing stamp) is never printed as open.
  if (r.auxFlag()) {
    slip.text(tr("till.open_since") + QLatin1Char(' ') + extras.dateTime(r.openedAt()));
  } else {
    slip.text(tr("till.opened_at") + QLatin1Char(' ') + extras.dateTime(r.openedAt()));
    if (r.auxText()) {
      slip.text(tr("till.closed_at") + QLatin1Char(' ') + extras.dateTime(*r.auxText()));
    } else {
      // The date and time kept together on a line of their own.
      slip.text(tr("till.closed_report_at"));
      slip.text(extras.printedAt);
    }
  }
  if (r.deviceCode()) {
    QString device = tr("till.z_device") + QLatin1Char(' ') + *r.deviceCode();
    // The range needs both ends. Device "T1" with first number 12 and last number 40 adds "
    // (T1-12..T1-40)"; with either one absent, the device code prints by itself.
    if (r.firstNumber() && r.lastNumber())
      device += QStringLiteral(" (%1-%2..%1-%3)").arg(*r.deviceCode()).arg(*r.firstNumber()).arg(*r.lastNumber());
    slip.text(device);
  }
  // The badges are tested independently of each other, so a report can carry several at once.
  if (r.flagged()) slip.text(QStringLiteral("** ") + tr("till.flagged_badge") + QStringLiteral(" **"), section);
  if (r.verification() == TillVerification::unverified)
    slip.text(QStringLiteral("** ") + tr("till.unverified_badge") + QStringLiteral(" **"), section);
  if (!r.online()) slip.text(QStringLiteral("** ") + tr("chrome.offline") + QStringLiteral(" **"), section);
  // An absent count is read as 0, so reaching the dereference means that the value exists.
  if (r.oldBillCount().value_or(0) > 0) slip.pair(tr("till.z_old_bills"), QString::number(*r.oldBillCount()));

  slip.rule();
  slip.text(tr("till.payment_methods"), section);
  if (r.payments().isEmpty()) slip.text(tr("till.report_no_sales"));
  for (const TillReportPaymentLine& p : r.payments())
    slip.pair(extras.methodLabel(p.method().wire()) + QStringLiteral(" (") + QString::number(p.orderCount()) + QLatin1Char(')'),
              printedMoney(p.totalMinor()));
  slip.pair(tr("till.payments"), withCurrency(r.paymentsMinor()), true);
  // The block is dropped when there is no tax, no service charge and no waived service. If service
  // alone brings it in, the tax row still prints, showing zero.
  if (r.taxMinor() != 0 || r.serviceMinor() != 0 || r.serviceWaivedCount() > 0) {
    slip.pair(tr("till.total_tax"), printedMoney(r.taxMinor()));
    if (r.serviceMinor() != 0) slip.pair(tr("till.total_service"), printedMoney(r.serviceMinor()));
    if (r.serviceWaivedCount() > 0)
      slip.pair(tr("till.service_waived") + QStringLiteral(" (") + QString::number(r.serviceWaivedCount()) +
                    QLatin1Char(')'),
                printedMoney(r.serviceWaivedMinor()));
  }

  slip.rule();
  slip.text(tr("till.drawer"), section);
  // The terms first, so the column adds up to the expected cash; what only informs comes after it.
  slip.pair(tr("till.opening_cash"), printedMoney(r.openingFloatMinor()));
  slip.pair(tr("till.cash_sales"), printedMoney(reportCashSalesMinor(r)));
  if (r.cashInMinor() > 0) slip.pair(tr("till.cash_in"), printedMoney(r.cashInMinor()));
  if (r.cashOutMinor() > 0) slip.pair(tr("till.cash_out"), negative(r.cashOutMinor()));
  const QString refunds =
      tr("till.refunds") + QStringLiteral(" (") + QString::number(r.refundCount()) + QLatin1Char(')');
  // Tells whether the refunds can stand in the drawer column as one row. With refunds of 1000, all
  // in cash, the column shows -1000. With 400 of them in cash it shows -400 under the cash label,
  // and the full -1000 moves to the informing rows below, since the rest did not leave the drawer.
  const bool allRefundsCash = r.refundsMinor() > 0 && r.refundsCashMinor() == r.refundsMinor();
  if (allRefundsCash)
    slip.pair(refunds, negative(r.refundsMinor()));
  else if (r.refundsCashMinor() > 0)
    slip.pair(tr("till.refunds_cash"), negative(r.refundsCashMinor()));
  slip.pair(tr("till.expected_cash"), withCurrency(r.expectedCashMinor()), true);
  if (r.countedCashMinor()) {
    slip.pair(tr("till.counted_cash"), withCurrency(*r.countedCashMinor()), true);
    // Counted minus expected, so a shortage is negative: 9800 counted against 10000 expected
    // prints as -200.
    slip.pair(tr("till.difference"), printedMoney(*r.countedCashMinor() - r.expectedCashMinor()));
  }
  // The suggested amount must be present as well as the mismatch flag, because the row below
  // dereferences it.
  const bool mismatch = r.openingMismatch() && r.suggestedOpeningMinor();
  const bool otherRefunds = r.refundsMinor() > 0 && !allRefundsCash;
  // This condition repeats the tests of the rows inside, so that the blank row does not print with
  // nothing after it. A new informing row needs its test in both places.
  if (mismatch || r.voidedMinor() > 0 || otherRefunds || r.cashInRefundedMinor() > 0) {
    slip.blank();
    if (mismatch) {
      // Opening float minus suggested amount: 500 put in where 600 was suggested prints as -100.
      slip.pair(tr("till.opening_mismatch"), printedMoney(r.openingFloatMinor() - *r.suggestedOpeningMinor()));
      if (r.openingReason() && !r.openingReason()->trimmed().isEmpty())
        slip.text(QStringLiteral("  ") + r.openingReason()->trimmed());
    }
    if (r.voidedMinor() > 0) slip.pair(tr("history.voided"), negative(r.voidedMinor()));
    if (otherRefunds) slip.pair(refunds, negative(r.refundsMinor()));
    if (r.cashInRefundedMinor() > 0) slip.pair(tr("till.cash_in_refunded"), printedMoney(r.cashInRefundedMinor()));
  }

  if (!r.reconciliation().isEmpty()) {
    slip.rule();
    slip.text(tr("till.z_reconciliation"), section);
    for (const ReconciliationLineView& l : r.reconciliation()) {
      // Any status other than checked or disagreed falls through to unreviewed.
      const QString status = l.status() == ReconcileStatus::checked     ? tr("till.reconcile_checked")
                             : l.status() == ReconcileStatus::disagreed ? tr("till.reconcile_disagree")
                                                                        : tr("till.reconcile_unreviewed");
      slip.pair(l.label(), printedMoney(l.systemMinor()));
      // The system's figure stands on the row above and the entered amount on this one. A dash
      // marks that no amount was entered, which differs from an entered zero.
      slip.pair(QStringLiteral("  ") + status, l.amountMinor() ? printedMoney(*l.amountMinor()) : QStringLiteral("-"));
      if (l.note() && !l.note()->trimmed().isEmpty()) slip.text(QStringLiteral("  ") + l.note()->trimmed());
    }
  }
  if (!r.cashLines().isEmpty()) {
    slip.rule();
    slip.text(tr("cash.title"), section);
    for (const TillReportCashLine& l : r.cashLines()) {
      // A note with text takes the place of the teller's name, so the row shows one or the other.
      const QString who = l.note().trimmed().isEmpty() ? l.tellerName() : l.note().trimmed();
      slip.pair(extras.time(l.at()) + QLatin1Char(' ') + who, printedMoney(l.amountMinor()));
    }
  }
  if (!orders.isEmpty()) {
    slip.rule();
    slip.text(tr("till.orders_col"), section);
    for (const OrderSummaryView& o : orders) {
      // The display reference wins; the number steps in when that reference is empty.
      const QString ref = o.displayRef().isEmpty() && o.number() ? QString::number(*o.number()) : o.displayRef();
      slip.pair(QLatin1Char('#') + ref + QLatin1Char(' ') + extras.time(o.createdAt()), printedMoney(o.totalMinor()));
    }
  }
  slip.rule();
  slip.text(extras.printedAt, centered);
  return slip;
}

// One item fills the whole chit, in large print. An empty title, which is what lineKitchenChits
// gives for an item with no station, leaves out the heading.
Slip kitchenChitSlip(const KitchenChit& chit, const SlipContext& c) {
  Slip slip(c.width, c.rtl);
  if (!chit.auxTitle().isEmpty()) slip.text(chit.auxTitle().toUpper(), {true, true, true});
  slip.text(placeText(chit.auxLabel(), chit.auxRef(), c), {true, true, false});
  if (chit.auxText()) slip.text(*chit.auxText(), {true, false, false});
  slip.rule();
  QStringList extra;
  // For a part of a combo, lineKitchenChits puts the combo's name here. The brackets set it apart
  // from the "+" rows of the modifiers.
  if (chit.auxExtra()) extra << QLatin1Char('[') + *chit.auxExtra() + QLatin1Char(']');
  kitchenItem(slip, chit.name(), chit.qty(), chit.sizeName(), chit.modifiers(), extra, chit.auxNote(), true,
              c);
  slip.rule();
  return slip;
}

// Holds several items under one heading, in normal size. Each item's auxLines come before its
// auxExtraLines, and the note of the whole slip follows after a rule, apart from the notes of
// single items.
Slip kitchenSlip(const KitchenSlip& k, const SlipContext& c) {
  Slip slip(c.width, c.rtl);
  if (!k.auxTitle().isEmpty()) slip.text(k.auxTitle().toUpper(), {true, true, true});
  slip.text(placeText(k.auxLabel(), k.auxRef(), c), {true, true, false});
  for (const QString& line : k.auxLines()) slip.text(line, {true, false, false});
  slip.rule();
  for (const KitchenSlipItem& item : k.items()) {
    QStringList extra = item.auxLines();
    extra += item.auxExtraLines();
    kitchenItem(slip, item.name(), item.qty(), item.sizeName(), item.modifiers(), extra, item.auxNote(),
                false, c);
  }
  if (k.auxNote() && !k.auxNote()->trimmed().isEmpty()) {
    slip.rule();
    slip.text(c.tr(QStringLiteral("chit.note")) + QStringLiteral(": ") + k.auxNote()->trimmed(),
              {false, true, false});
  }
  slip.rule();
  return slip;
}

std::optional<Station> KitchenPrintArea::stationFor(const QString& itemId) const {
  return KitchenArea::stationFor(store_, itemId);
}

QStringList KitchenPrintArea::recipeLines(const QString& itemId, const std::optional<QString>& size) const {
  return CatalogArea(store_).recipeLines(itemId, size);
}

QStringList KitchenPrintArea::recipeSteps(const QString& itemId) const {
  return CatalogArea(store_).recipeSteps(itemId);
}

QStringList kitchenModifiers(const QList<CartAddonView>& addons, const QList<CartOptionalView>& optionals) {
  QStringList out;
  // A quantity shows from 2 upwards: an addon "Shot" taken twice becomes "Shot x2", and taken once
  // just "Shot".
  for (const CartAddonView& a : addons)
    out << (a.qty() >= 2 ? a.name() + QStringLiteral(" x") + QString::number(a.qty()) : a.name());
  for (const CartOptionalView& o : optionals) out << o.label();
  return out;
}

// Turns a cart line into one chit per combo part, or a single chit for anything else. Table,
// ticket reference, time and the line's kitchen note are repeated on each chit, because the chits
// of a combo may end up at different stations and must be readable alone.
QList<KitchenChit> lineKitchenChits(const CartLineView& line, const std::optional<QString>& tableLabel,
                                    const std::optional<QString>& ticketRef, const QString& time,
                                    const KitchenPrintArea& kitchen) {
  auto stationName = [&](const QString& itemId) {
    const std::optional<Station> s = kitchen.stationFor(itemId);
    return s ? s->name : QString();
  };
  QList<KitchenChit> out;
  // A combo without parts falls through to the single chit below, so the line still reaches the
  // kitchen under its own name.
  if (line.kind() == ItemKind::combo && !line.parts().isEmpty()) {
    // Part quantities are per combo, so they are multiplied by the line's: 2 of a part in 3 combos
    // gives a chit for 6. The station is looked up by the part's item, not by the combo's.
    for (const CartPartView& part : line.parts())
      out.append(KitchenChit({.name = part.itemName(),
                              .qty = part.qty() * line.qty(),
                              .sizeName = part.sizeLabel(),
                              .modifiers = kitchenModifiers(part.addons(), part.optionals()),
                              .auxNote = line.kitchenNote(),
                              .auxLabel = tableLabel,
                              .auxRef = ticketRef,
                              .auxTitle = stationName(part.itemId()),
                              .auxText = time,
                              .auxExtra = line.name()}));
    return out;
  }
  // Leaves auxExtra unset, so kitchenChitSlip prints no bracketed row for it.
  out.append(KitchenChit({.name = line.name(),
                          .qty = line.qty(),
                          .sizeName = line.sizeLabel(),
                          .modifiers = kitchenModifiers(line.addons(), line.optionals()),
                          .auxNote = line.kitchenNote(),
                          .auxLabel = tableLabel,
                          .auxRef = ticketRef,
                          .auxTitle = stationName(line.itemId()),
                          .auxText = time}));
  return out;
}

// Without a station the target comes back with none of its fields set here. A station whose host
// is absent or blank still passes on its id, label, port and name, but with no host, so callers
// can test the host alone to see whether there is an address to print to.
ChitPrinterTarget targetOf(const std::optional<Station>& station) {
  if (!station) return ChitPrinterTarget({});
  const std::optional<QString> host = station->printerHost && !station->printerHost->trimmed().isEmpty()
                                          ? std::optional<QString>(station->printerHost->trimmed())
                                          : std::nullopt;
  return ChitPrinterTarget({.auxId = station->id,
                            .auxLabel = station->printerLabel,
                            .host = host,
                            .port = station->printerPort,
                            .auxText = station->name});
}

}  // namespace simcore
