/*
 * Turns a receipt into printable rows and the cashier's choices into a checkout request. On the
 * receipt side, lineRows() and moneyRows() append rows in reading order and format amounts through
 * the function passed in; modifiers get a price only where the printed parts add up to the
 * recorded total. On the payment side, a Tender is resolved step by step: the sale's method first,
 * then the cash tendered and the tip's method, which checkoutInput() gathers into one request.
 * Amounts are integer minor units, and no state is kept between calls.
 */
#include "records/checkout_rules.h"

#include <QLocale>

#include <cmath>

#include "core_bridge/generated/api/catalog.h"
#include "records/catalog_rules.h"

namespace kavro::checkout {

namespace {

const QString kMinus = QStringLiteral("\u2212");

QString upperFirstPart(const OrderId& id) {
  const QString& orderId = id.wire();
  // An id without a dash is taken whole: "3f2a-77" gives "3F2A", "3f2a" the same.
  const qsizetype dash = orderId.indexOf(QLatin1Char('-'));
  return (dash < 0 ? orderId : orderId.left(dash)).toUpper();
}

// What the modifiers of a line cost per unit: the prices of at least 1.
qint64 pricedTotal(const QList<ReceiptModifierView>& first, const QList<ReceiptModifierView>& second) {
  // Prices below 1 are left out, as modifierRows() shows none for them.
  qint64 sum = 0;
  for (const auto* list : {&first, &second})
    for (const ReceiptModifierView& m : *list)
      if (m.priceMinor() >= 1) sum += m.priceMinor();
  return sum;
}

void modifierRows(QList<ReceiptRow>& rows, const QList<ReceiptModifierView>& list, const QString& prefix,
                  bool priced, const MoneyText& money) {
  // A modifier without a shown price still gets its row, with an empty value.
  for (const ReceiptModifierView& m : list)
    rows.append(ReceiptRow{prefix + m.name(),
                           priced && m.priceMinor() >= 1 ? QStringLiteral("+") + money(m.priceMinor()) : QString(),
                           false, true, QString()});
}

void noteRow(QList<ReceiptRow>& rows, const std::optional<QString>& note, const QString& indent,
             const QString& noteLabel) {
  if (note) rows.append(ReceiptRow{indent + noteLabel + QLatin1Char(' ') + *note, QString(), false, true, QString()});
}

bool isCashMethod(const QList<PaymentMethodView>& methods, const std::optional<MethodId>& id) {
  if (!id) return false;
  for (const PaymentMethodView& m : methods)
    if (m.id() == *id) return m.isCash();
  // An id that is not in the list counts as not cash.
  return false;
}

}  // namespace

QString receiptNumberText(const ReceiptView& r) {
  // The display reference wins, then the number; the start of the order id is the last resort, so
  // the text does not depend on either being there.
  if (!r.displayRef().isEmpty()) return QLatin1Char('#') + r.displayRef();
  if (r.number()) return QLatin1Char('#') + QString::number(*r.number());
  return upperFirstPart(r.orderId());
}

std::optional<QString> saleName(const ReceiptView& r, bool fromCart) {
  if (!r.displayRef().isEmpty()) return QLatin1Char('#') + r.displayRef();
  // A queued sale coming from the cart is named by the first 8 characters of its order id, ahead
  // of any number.
  if (r.queued() && fromCart) return QLatin1Char('#') + r.orderId().wire().left(8);
  if (r.number()) return QLatin1Char('#') + QString::number(*r.number());
  return r.reference();
}

bool isOneSize(const std::optional<QString>& size) {
  if (!size) return false;
  const QString key = size->trimmed().toLower();
  return key == QLatin1String("one_size") || key == QLatin1String("one size");
}

QString nameWithSize(const QString& name, const std::optional<QString>& size) {
  if (!size || size->isEmpty() || isOneSize(size)) return name;
  return name + QStringLiteral(" (") + *size + QLatin1Char(')');
}

PartSurcharge partSurcharge(const ReceiptPartView& part) {
  // A quantity below 1 counts as one.
  const qint64 q = std::max<qint64>(1, part.qty());
  const qint64 mods = pricedTotal(part.modifiers(), part.extras());
  // What is left of the surcharge once the priced modifiers are taken out. A surcharge of 500 with
  // modifiers of 300 gives 200 of its own, with the modifiers priced; a surcharge of 200 would
  // leave -100, so it is shown whole and the modifiers go without prices.
  const qint64 own = part.extraMinor() - mods;
  // One part priced modifiers add up against: otherwise the surcharge stands whole and they go unpriced.
  if (q == 1 && mods >= 1 && own >= 0) return {own, true};
  return {part.extraMinor(), false};
}

QList<ReceiptRow> lineRows(const ReceiptLineView& line, const QString& noteLabel, const MoneyText& money) {
  QList<ReceiptRow> rows;
  if (line.kind() == ItemKind::combo) {
    const QString key = QStringLiteral("receipt-combo-") + line.name();
    // The combo's own price stands on the title row; surcharges of its parts follow on their rows.
    rows.append(ReceiptRow{QString::number(line.qty()) + QStringLiteral("× ") + line.name(),
                           money(line.qty() * line.comboUnitMinor()), true, false, key});
    for (const ReceiptPartView& part : line.parts()) {
      const PartSurcharge surcharge = partSurcharge(part);
      rows.append(ReceiptRow{QStringLiteral("  ") + QString::number(part.qty()) + QStringLiteral("× ") +
                                 nameWithSize(part.name(), part.sizeName()),
                             surcharge.ownMinor >= 1 ? QStringLiteral("+") + money(surcharge.ownMinor) : QString(), false,
                             false, QString()});
      modifierRows(rows, part.modifiers(), QStringLiteral("    + "), surcharge.modifiersPriced, money);
      modifierRows(rows, part.extras(), QStringLiteral("    + "), surcharge.modifiersPriced, money);
      noteRow(rows, part.note(), QStringLiteral("    "), noteLabel);
    }
    noteRow(rows, line.note(), QStringLiteral("  "), noteLabel);
    return rows;
  }

  // At least 1, because the line total is divided by it below.
  const qint64 q = std::max<qint64>(1, line.qty());
  const qint64 mods = pricedTotal(line.modifiers(), line.extras());
  // Itemised only where the line total splits evenly into units that hold their priced modifiers.
  const bool even = line.lineTotalMinor() % q == 0;
  // For 2 units, a total of 1000 and modifiers of 100, the unit is 500: the title shows 400, the
  // modifiers 100, and the last row "2 × 500" with 1000. A total of 1001 does not split, so a
  // single "2× name" row carries it whole.
  const qint64 unit = even ? line.lineTotalMinor() / q : 0;
  const bool itemised = even && unit - mods >= 0 && mods >= 1;
  QString title = nameWithSize(line.name(), line.sizeName());
  // An itemised line gives its quantity on the closing row instead, since the amount beside its
  // title is for one unit.
  if (!itemised && q != 1) title = QString::number(q) + QStringLiteral("× ") + title;
  rows.append(ReceiptRow{title, money(itemised ? unit - mods : line.lineTotalMinor()), true, false, QString()});
  modifierRows(rows, line.modifiers(), QStringLiteral("  + "), itemised, money);
  modifierRows(rows, line.extras(), QStringLiteral("  + "), itemised, money);
  if (itemised)
    rows.append(ReceiptRow{QString::number(q) + QStringLiteral(" × ") + money(unit), money(line.lineTotalMinor()), true,
                           false, QString()});
  if (line.staffCompLabel())
    rows.append(ReceiptRow{QStringLiteral("  ★ ") + *line.staffCompLabel(),
                           QStringLiteral("-") + money(line.staffCompMinor()), false, false,
                           QStringLiteral("receipt-staff-comp")});
  noteRow(rows, line.note(), QStringLiteral("  "), noteLabel);
  return rows;
}

QString vatLabel(const TextOf& tr, double rate) {
  return tr(QStringLiteral("receipt.vat")) + QStringLiteral(" (") + catalog::percentText(rate) + QStringLiteral("%)");
}

QList<ReceiptRow> moneyRows(const ReceiptView& r, const TextOf& tr, const MoneyText& money) {
  QList<ReceiptRow> rows;
  const auto row = [&](const QString& label, const QString& value, bool strong = false, bool muted = false,
                       const QString& key = QString()) { rows.append(ReceiptRow{label, value, strong, muted, key}); };
  // The deals are added back on so that the rows can be read downwards: a subtotal of 900 with a
  // deal of 100 shows 1000, then the deal as minus 100.
  qint64 deals = 0;
  for (const ReceiptDealView& d : r.deals()) deals += d.amountMinor();
  row(tr(QStringLiteral("order.subtotal")), money(r.subtotalMinor() + deals));
  for (const ReceiptDealView& d : r.deals())
    row(d.name(), kMinus + money(d.amountMinor()), false, false, QStringLiteral("receipt-deal-") + d.name());
  if (r.discountMinor() > 0) row(tr(QStringLiteral("order.discount")), kMinus + money(r.discountMinor()));
  if (r.serviceChargeMinor() > 0) row(tr(QStringLiteral("order.service_charge")), money(r.serviceChargeMinor()));
  if (r.taxMinor() > 0) row(vatLabel(tr, r.taxRate()), money(r.taxMinor()));
  if (r.deliveryFeeMinor() > 0) row(tr(QStringLiteral("receipt.delivery_fee")), money(r.deliveryFeeMinor()));
  row(tr(QStringLiteral("order.total")).toUpper(), money(r.totalMinor()), true);
  // A remark without an amount, as the total above is not changed by it.
  if (r.taxInclusive())
    row(tr(QStringLiteral("receipt.prices_include_vat")) + QStringLiteral(" (") + catalog::percentText(r.taxRate()) +
            QStringLiteral("%)"),
        QString());
  // Placed after the total and muted: the waived amount enters none of the sums here.
  if (r.serviceWaivedMinor() > 0) {
    row(tr(QStringLiteral("receipt.service_waived")), kMinus + money(r.serviceWaivedMinor()), false, true);
    if (r.serviceWaivedNote()) row(*r.serviceWaivedNote(), QString());
  }
  // The tip is outside the total: a total of 1000 with a tip of 100 adds a "charged" row of 1100.
  if (r.tipMinor() > 0) {
    row(tr(QStringLiteral("order.tip")), money(r.tipMinor()));
    row(tr(QStringLiteral("receipt.charged")).toUpper(), money(r.totalMinor() + r.tipMinor()), true);
  }
  // Recorded payments take precedence over the plain cash rows. With them, cash and change appear
  // only when both are above zero; without them, a cash sale shows both rows even if the change is
  // 0.
  if (!r.payments().isEmpty()) {
    for (const ReceiptPaymentView& p : r.payments()) row(p.label(), money(p.amountMinor()));
    if (r.cashTenderedMinor() > 0 && r.changeMinor() > 0) {
      row(tr(QStringLiteral("receipt.cash")), money(r.cashTenderedMinor()), false, true);
      row(tr(QStringLiteral("order.change")), money(r.changeMinor()));
    }
  } else if (r.paidCash()) {
    row(tr(QStringLiteral("receipt.cash")), money(r.cashTenderedMinor()));
    row(tr(QStringLiteral("order.change")), money(r.changeMinor()));
  }
  return rows;
}

QString saleMethodLabel(const ReceiptView& r, const TextOf& tr) {
  if (r.payments().size() >= 2) return tr(QStringLiteral("order.paid_split"));
  return r.methodLabel();
}

std::optional<qint64> percentBps(const QString& typed) {
  // Read as decimal digits, never through binary floating point: "1.005" is 100.5 basis points, which
  // rounds to 101 as the rule says, where a double would give 100.
  QString text = typed.trimmed();
  // A comma is a decimal point too: "12,5" reads as 12.5. A second point ends the digit loop and
  // the text is then refused.
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  QString digits;
  qint64 exponent = 0;  // the value is digits x 10^exponent
  bool seenPoint = false, seenDigit = false;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c >= u'0' && c <= u'9') {
      digits += c;
      seenDigit = true;
      if (seenPoint) --exponent;
    } else if (c == u'.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  // "5." and ".5" both pass; a lone sign or point does not.
  if (!seenDigit) return std::nullopt;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    bool expNegative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) expNegative = text[i++] == u'-';
    qint64 e = 0;
    bool expDigit = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
      expDigit = true;
      // Stops growing past this bound, so a long run of exponent digits cannot overflow.
      if (e < 100000) e = e * 10 + (text[i].unicode() - u'0');
    }
    if (!expDigit) return std::nullopt;
    // Added to the shift from the decimal point: "1.5e1" has digits 15 and exponent -1 + 1 = 0.
    exponent += expNegative ? -e : e;
  }
  // Anything left over, such as the sign in "12%", makes the text no number.
  if (i != text.size()) return std::nullopt;
  // Basis points: x 100, then the digits past the point rounded half away from zero.
  exponent += 2;
  while (digits.size() > 1 && digits[0] == u'0') digits.remove(0, 1);
  // "1.005" arrives as digits 1005 with exponent -1: 3 digits are kept and the dropped 5 lifts 100
  // to 101. "0.005" keeps none, and its 5 lifts 0 to 1. When keep is negative, as for "0.0005",
  // the first dropped place is a zero before the digits, so nothing is rounded up and the index
  // stays in range.
  if (exponent < 0) {
    const qsizetype keep = digits.size() + exponent;
    const bool roundUp = keep >= 0 && keep < digits.size() && digits[keep] >= u'5';
    digits = keep > 0 ? digits.left(keep) : QStringLiteral("0");
    if (roundUp) digits = QString::number(digits.toLongLong() + 1);
    exponent = 0;
  }
  // Too large for basis points: no number.
  if (digits.size() + exponent > 15) return std::nullopt;
  qint64 bps = digits.toLongLong();
  // The check above leaves at most 15 digits after these steps, which fits in 64 bits.
  for (qint64 k = 0; k < exponent; ++k) bps *= 10;
  if (negative) bps = -bps;
  // Refuses zero, negatives and amounts that rounded down to zero, such as "0.004".
  if (bps < 1) return std::nullopt;
  return bps;
}

QString percentLabel(qint64 bps) {
  // In integers: through a double some halves (5005) would round down.
  const qint64 size = bps < 0 ? -bps : bps;
  // Basis points to tenths of a percent: 1250 gives 125 and "12.5%", 5005 gives 501 and "50.1%".
  const qint64 tenths = (size + 5) / 10;  // halves away from zero
  QString text = QString::number(tenths / 10);
  if (tenths % 10 != 0) text += QLatin1Char('.') + QString::number(tenths % 10);
  // The sign is dropped when the value rounds to zero, so -3 gives "0%".
  return (bps < 0 && tenths != 0 ? QStringLiteral("-") : QString()) + text + QLatin1Char('%');
}

// Fills only the field that belongs to the kind and leaves the others empty, so a stale amount or
// percent from another choice is not sent. An unknown kind, or one whose value is missing or below
// 1, gives none.
std::optional<DiscountAsk> discountAsk(const QString& kind, const std::optional<QString>& presetId, qint64 amountMinor,
                                       const QString& typedPercent) {
  if (kind == CartDiscountKind::preset) {
    if (!presetId) return std::nullopt;
    return DiscountAsk{kind, presetId, std::nullopt, std::nullopt};
  }
  if (kind == CartDiscountKind::manualAmount) {
    if (amountMinor < 1) return std::nullopt;
    return DiscountAsk{kind, std::nullopt, amountMinor, std::nullopt};
  }
  if (kind == CartDiscountKind::manualPercent) {
    const std::optional<qint64> bps = percentBps(typedPercent);
    if (!bps) return std::nullopt;
    return DiscountAsk{kind, std::nullopt, std::nullopt, bps};
  }
  return std::nullopt;
}

SplitAmounts withAmount(SplitAmounts amounts, const MethodId& methodId, qint64 amountMinor) {
  // Works on its own copy. A known method keeps its position, which matters for ties in
  // splitPrimary(); a new one goes to the end.
  for (auto& [id, amount] : amounts) {
    if (id != methodId) continue;
    amount = amountMinor;
    return amounts;
  }
  amounts.append({methodId, amountMinor});
  return amounts;
}

QList<CheckoutSplit> splitLegs(const SplitAmounts& amounts) {
  QList<CheckoutSplit> legs;
  // Methods set to 0 stay in the amounts but make no leg.
  for (const auto& [id, amount] : amounts)
    if (amount > 0) legs.append(CheckoutSplit(id, amount));
  return legs;
}

QList<CheckoutSplit> allLegs(const QList<PaymentMethodView>& methods, const SplitAmounts& amounts) {
  QList<CheckoutSplit> legs;
  // Follows the order of the methods and gives 0 where no amount was entered; amounts for methods
  // not in the list are left out.
  for (const PaymentMethodView& m : methods) {
    qint64 amount = 0;
    for (const auto& [id, a] : amounts)
      if (id == m.id()) amount = a;
    legs.append(CheckoutSplit(m.id(), amount));
  }
  return legs;
}

std::optional<MethodId> splitPrimary(const SplitAmounts& amounts) {
  std::optional<MethodId> best;
  qint64 largest = 0;
  for (const auto& [id, amount] : amounts) {
    // Only a strictly larger amount replaces the choice, so of 500, 700, 700 the second is taken.
    // Starting from 0, amounts of 0 or less are passed over, and with nothing else there is no
    // primary method.
    if (amount <= largest) continue;
    largest = amount;
    best = id;
  }
  return best;
}

std::optional<MethodId> effectiveMethodId(const Tender& t) {
  // A selection that is no longer among the methods is ignored; a sole method is then used without
  // being picked.
  if (t.selectedMethodId)
    for (const PaymentMethodView& m : t.methods)
      if (m.id() == *t.selectedMethodId) return m.id();
  if (t.methods.size() == 1) return t.methods.first().id();
  return std::nullopt;
}

std::optional<MethodId> saleMethodId(const Tender& t) {
  return t.splitMode ? splitPrimary(t.splitAmounts) : effectiveMethodId(t);
}

qint64 tenderedToSend(const Tender& t) {
  // Cash tendered applies only to an unsplit sale paid by a cash method; otherwise 0 is sent,
  // whatever was typed.
  if (t.splitMode || !isCashMethod(t.methods, effectiveMethodId(t))) return 0;
  return t.tenderedMinor;
}

std::optional<MethodId> tipMethodId(const Tender& t) {
  // Without a choice of its own the tip follows the sale, which in a split is the method with the
  // largest amount.
  return t.tipMethodId ? t.tipMethodId : saleMethodId(t);
}

std::optional<MethodId> tipMethodToSend(const Tender& t) {
  // No tip, no method: a choice left from an earlier tip is not sent.
  if (t.tipMinor < 1) return std::nullopt;
  return tipMethodId(t);
}

bool tipIsCash(const Tender& t) {
  if (const std::optional<MethodId> id = tipMethodId(t))
    for (const PaymentMethodView& m : t.methods)
      if (m.id() == *id) return m.isCash();
  // Reached when the tip has no method or one not in the list; the answer then comes from the
  // selected or sole method, in split mode too.
  return isCashMethod(t.methods, effectiveMethodId(t));
}

std::optional<CheckoutInput> checkoutInput(const Tender& t, const SaleExtras& extras) {
  const std::optional<MethodId> method = saleMethodId(t);
  // Without a method there is no request: none was picked among several, or a split has no amount
  // above 0.
  if (!method) return std::nullopt;
  // The loyalty member is sent only along with redemptions, whereas customerId goes in either way.
  const bool redeems = !extras.redemptions.isEmpty();
  return CheckoutInput({.methodId = *method,
                        .tenderedMinor = tenderedToSend(t),
                        .tipMinor = t.tipMinor,
                        .tipMethodId = tipMethodToSend(t),
                        .customerName = extras.customerName,
                        .splits = t.splitMode ? splitLegs(t.splitAmounts) : QList<CheckoutSplit>{},
                        .loyaltyMemberId = redeems ? extras.loyaltyMemberId : std::nullopt,
                        .redemptions = extras.redemptions,
                        .dineIn = extras.dineIn,
                        .customerId = extras.customerId});
}

}  // namespace kavro::checkout
