#pragma once
// The rules of the two guarded acts on a past sale and of the sales figures: the fixed reasons a
// refund or a void is given with, what is left to refund of a sale, the refund amount the picked
// lines make, the checks the refund form makes before the core is asked, and when a period's
// figures have anything to show. Pure functions shared by the refund and void sheets, the order
// history and the metrics screen.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "core_bridge/generated/api/metrics.h"
#include "core_bridge/generated/api/orders.h"

namespace kavro::order_acts {

// A reason's code, sent to the core, and the key of its chip's text.
struct Reason {
  QString code;
  QString key;
};
// In the order of their chips.
const QList<Reason>& refundReasons();
const QList<Reason>& voidReasons();

// What is left to refund of the sale, from its refunds record; none when the record loaded is not
// this sale's (or none is loaded): the sale's total then says nothing about it.
std::optional<qint64> refundLeft(const OrderSummaryView& sale, const std::optional<OrderRefundsView>& refunds);
// The refund form's first amount: what is left when known, else the sale's total.
qint64 startingAmount(const OrderSummaryView& sale, const std::optional<OrderRefundsView>& refunds);

// The lines picked for a refund, in the order first picked.
class RefundPicks {
 public:
  // Sets the line's quantity, kept within 0 and what is left of it; 0 takes the line out.
  void pick(const RefundableLineView& line, qint32 qty);
  qint32 qtyOf(const QString& lineId) const;
  bool isEmpty() const { return picks_.isEmpty(); }
  // One pick per line above 0, in the order first picked.
  const QList<RefundLinePick>& picks() const { return picks_; }
  // The unit amount times the picked quantity over `lines`, lowered to `cap`.
  qint64 amount(const QList<RefundableLineView>& lines, qint64 cap) const;

 private:
  QList<RefundLinePick> picks_;
};

// The refund form's checks, in order, before the core is asked.
enum class RefundCheck {
  proceed,
  nothing,         // no amount: confirming does nothing, says nothing
  reasonRequired,  // "history.reason_required"
  methodRequired,  // "history.refund_method_pick"
  over,            // above what is left: "history.refund_over"
};
RefundCheck checkRefund(qint64 amountMinor, const std::optional<QString>& reason, const std::optional<MethodId>& methodId,
                        qint64 capMinor);
// The text key of a check that stops the refund; none for proceed and nothing.
std::optional<QString> refusalKey(RefundCheck check);

// A period has figures to show beyond the three stat cards when it had orders, voids or refunds.
bool hasData(const PosMetricsView& figures);
// The hourly chart labels every third hour.
bool labelsHour(qint32 hour);

}  // namespace kavro::order_acts
