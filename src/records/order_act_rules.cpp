/*
 * Supplies the reasons, amounts and checks behind refunding or voiding a sale, and two small tests
 * for the sales figures. RefundPicks holds the chosen quantities, and its amount is worked out
 * afresh from the lines passed in. checkRefund then judges an amount, and refusalKey turns its
 * answer into a text key.
 */
#include "records/order_act_rules.h"

#include <algorithm>

namespace kavro::order_acts {

const QList<Reason>& refundReasons() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const QList<Reason> list{
      {QStringLiteral("customer"), QStringLiteral("history.refund_reason_customer")},
      {QStringLiteral("wrong_order"), QStringLiteral("history.refund_reason_wrong")},
      {QStringLiteral("quality"), QStringLiteral("history.refund_reason_quality")},
      {QStringLiteral("overcharged"), QStringLiteral("history.refund_reason_overcharged")},
      {QStringLiteral("other"), QStringLiteral("history.refund_reason_other")},
  };
  return list;
}

const QList<Reason>& voidReasons() {
  static const QList<Reason> list{
      {QStringLiteral("mistake"), QStringLiteral("void.reason_mistake")},
      {QStringLiteral("customer"), QStringLiteral("void.reason_customer")},
      {QStringLiteral("quality"), QStringLiteral("void.reason_quality")},
      {QStringLiteral("other"), QStringLiteral("void.reason_other")},
  };
  return list;
}

std::optional<qint64> refundLeft(const OrderSummaryView& sale, const std::optional<OrderRefundsView>& refunds) {
  // A record left from another sale is treated as no record, so its figure is never shown for this
  // one.
  if (!refunds || refunds->orderId() != sale.id()) return std::nullopt;
  return refunds->refundableMinor();
}

qint64 startingAmount(const OrderSummaryView& sale, const std::optional<OrderRefundsView>& refunds) {
  // The total stands in only when the remainder is unknown: a known remainder of 0 stays 0.
  return refundLeft(sale, refunds).value_or(sale.totalMinor());
}

void RefundPicks::pick(const RefundableLineView& line, qint32 qty) {
  // The inner max keeps the upper bound from falling below 0, which std::clamp doesn't allow.
  // Asking for 5 with 3 left keeps 3.
  const qint32 kept = std::clamp(qty, 0, std::max(0, line.refundableQty()));
  // An existing pick is replaced where it stands, which keeps the order of first picking. A line
  // taken out and picked again goes to the end.
  const auto it = std::find_if(picks_.begin(), picks_.end(),
                               [&](const RefundLinePick& p) { return p.lineId() == line.lineId(); });
  if (kept == 0) {
    if (it != picks_.end()) picks_.erase(it);
  } else if (it != picks_.end()) {
    *it = RefundLinePick(line.lineId(), kept);
  } else {
    picks_.append(RefundLinePick(line.lineId(), kept));
  }
}

qint32 RefundPicks::qtyOf(const QString& lineId) const {
  for (const RefundLinePick& p : picks_)
    if (p.lineId() == lineId) return p.qty();
  return 0;
}

qint64 RefundPicks::amount(const QList<RefundableLineView>& lines, qint64 cap) const {
  qint64 sum = 0;
  // Only lines in the given list count; a pick for any other adds nothing. Two at 350 and one at
  // 500 make 1200, which a cap of 1000 lowers to 1000.
  for (const RefundableLineView& line : lines) sum += line.unitMinor() * qtyOf(line.lineId());
  return std::min(sum, cap);
}

RefundCheck checkRefund(qint64 amountMinor, const std::optional<QString>& reason, const std::optional<MethodId>& methodId,
                        qint64 capMinor) {
  // The first failing check wins, so an amount above the cap is reported only once a reason and a
  // method are chosen. An amount equal to the cap proceeds.
  if (amountMinor <= 0) return RefundCheck::nothing;
  if (!reason) return RefundCheck::reasonRequired;
  if (!methodId) return RefundCheck::methodRequired;
  if (amountMinor > capMinor) return RefundCheck::over;
  return RefundCheck::proceed;
}

std::optional<QString> refusalKey(RefundCheck check) {
  switch (check) {
    case RefundCheck::reasonRequired:
      return QStringLiteral("history.reason_required");
    case RefundCheck::methodRequired:
      return QStringLiteral("history.refund_method_pick");
    case RefundCheck::over:
      return QStringLiteral("history.refund_over");
    case RefundCheck::proceed:
    case RefundCheck::nothing:
      break;
  }
  return std::nullopt;
}

bool hasData(const PosMetricsView& figures) {
  return figures.orderCount() > 0 || figures.voidedCount() > 0 || figures.refundsIssuedCount() > 0;
}

bool labelsHour(qint32 hour) {
  // Hours 0, 3, 6 and so on to 21 get a label.
  return hour % 3 == 0;
}

}  // namespace kavro::order_acts
