#pragma once
// Past sales as the store holds them: the order lists of a till and of the branch page by page, one
// sale's detail, its refunds and what is left to refund, and the two guarded acts on a past sale,
// a refund of chosen lines and a void of the whole sale. An area over the store.
//
// A sale's status is read from the store, never kept beside it: "voided" once voided, "failed" when
// the service refused it, "refunded" or "partially_refunded" from its refunds, else as charged. A
// refund is capped here by what is left to refund of the sale, whatever the caller asks; the lines it
// names are capped by what is left of each.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/drawer.h"
#include "core_bridge/generated/api/orders.h"

namespace simcore {

class SessionCore;
class Site;
class Store;

// The fixed reasons a refund or a void is given with.
namespace order_reasons {
bool isRefundReason(const QString& code);
bool isVoidReason(const QString& code);
}  // namespace order_reasons

class OrderHistoryArea {
 public:
  // The signed-in person of `session` acts; KavroError.unauthenticated when nobody is.
  OrderHistoryArea(Site& site, SessionCore& session);

  // The orders of the signed-in person's till open on this device (none open: none), and of any till:
  // one's own, or
  // another's with the right to read the branch's tills.
  QList<kavro::OrderSummaryView> ownTillOrders();
  QList<kavro::OrderSummaryView> tillOrders(const QString& tillId);
  // The branch's orders, newest first, kPageSize a page from page 1; "voided" keeps the voided ones.
  // The branch's list lives on the service: KavroError.offline while it cannot be reached.
  static constexpr int kPageSize = 20;
  kavro::OrderSearchPage search(const std::optional<QString>& status, qint32 page);

  kavro::OrderDetailView detail(const QString& orderId);
  kavro::OrderRefundsView refunds(const QString& orderId);
  // The methods a refund may go to, the sale's own first pick when it is still offered; a sale from
  // before the open till's shift (or with no till open) is another shift's.
  kavro::RefundMethodPlan methodPlan(const QString& paymentMethod, const QString& createdAt);
  QList<kavro::RefundableLineView> refundableLines(const QString& orderId);

  // "refunds.create" (with its amount) or "orders.void" on a sale.
  kavro::ActDecisionView decide(const QString& act, const QString& orderId, const std::optional<qint64>& amountMinor);
  kavro::ApprovalView approve(const QString& pin, const QString& act, const QString& orderId,
                              const std::optional<qint64>& amountMinor);

  void refund(const QString& orderId, qint64 amountMinor, const QString& methodId, const QString& reason,
              const std::optional<QString>& note, const QList<kavro::RefundLinePick>& lines,
              const std::optional<kavro::ApprovalView>& approval);
  void voidOrder(const QString& orderId, const QString& reason, const std::optional<QString>& note,
                 bool restoreStock, const std::optional<kavro::ApprovalView>& approval);

 private:
  struct Sale;
  std::optional<Sale> find(const QString& orderId) const;
  Sale require(const QString& orderId) const;
  QList<kavro::OrderSummaryView> summaries(const char* where, const QString& value, int limit = -1, int offset = 0);
  QString tr(const QString& key) const;

  Site& site_;
  Store& store_;
  SessionCore& session_;
  QString staffId_;
};

}  // namespace simcore
