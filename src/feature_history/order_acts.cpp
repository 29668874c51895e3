/*
 * Carries out a refund or a void as a run of steps, each of which either ends the act with an
 * OrderActResult or lets the next begin. Both acts pass through clear(), which joins the core's
 * decision with a manager's approval. The sending hook runs just before the core's call and
 * settled after it succeeds, so an act that ends earlier triggers neither. A KavroError from the
 * awaited core calls becomes part of the returned value.
 */
#include "feature_history/order_acts.h"

#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "records/order_act_rules.h"

namespace kavro {

namespace {

using Outcome = OrderActResult::Outcome;

OrderActResult refusedWith(UiText text) {
  return OrderActResult{Outcome::refused, std::move(text), std::nullopt};
}

// A note of spaces alone counts as no note; " cold " is sent as "cold".
std::optional<QString> noteOf(const QString& typed) {
  const QString note = typed.trimmed();
  if (note.isEmpty()) return std::nullopt;
  return note;
}

// The decision, and a manager when it asks for one: the approval to send, or how the act ends here.
struct Cleared {
  // When set, the caller returns it and goes no further. When empty the act is cleared, and
  // approval may still be empty because no manager was needed.
  std::optional<OrderActResult> ended;
  std::optional<ApprovalView> approval;
};

QCoro::Task<Cleared> clear(KavroBridge& core, const QString& act, const OrderId& orderId,
                           std::optional<qint64> amountMinor, ApprovalAsker ask) {
  const ActDecisionView decision = core.decideOrderAct(act, orderId, amountMinor);
  std::optional<QString> refusal;
  const ActClearance clearance =
      co_await clearAct(decision, std::move(ask), [&](const QString& reason) { refusal = reason; });
  // Tested before ok, so the reason reaches the form and is not lost in the silent stopped result
  // of the next line.
  if (refusal) co_return Cleared{refusedWith(UiText::fromText(*refusal)), std::nullopt};
  // A default result has the outcome stopped and no error, so the form stays as it was.
  if (!clearance.ok) co_return Cleared{OrderActResult{}, std::nullopt};
  co_return Cleared{std::nullopt, clearance.approval};
}

OrderActResult failedWith(const KavroError& error, const OrderActHooks& hooks) {
  if (error.tag() == KavroError::Tag::unauthenticated && hooks.reauthenticate) hooks.reauthenticate();
  return refusedWith(UiText::fromError(error));
}

}  // namespace

QCoro::Task<OrderActResult> confirmRefund(std::shared_ptr<KavroBridge> core, RefundRequest request, ApprovalAsker ask,
                                          OrderActHooks hooks) {
  using order_acts::RefundCheck;
  const OrderId orderId = request.sale.id();
  // The form's own checks first; what is left is only needed for the last of them.
  const RefundCheck form = order_acts::checkRefund(request.amountMinor, request.reason, request.methodId,
                                                   request.amountMinor);
  // The check above got the amount as its own limit, such as 500 against 500, so it cannot refuse
  // for exceeding what is left; that comparison follows once the real figure is known.
  if (form == RefundCheck::nothing) co_return OrderActResult{};
  // The later dereferences of methodId and reason rely on this check having passed.
  if (const auto key = order_acts::refusalKey(form)) co_return refusedWith(UiText::fromKey(*key));

  std::optional<OrderRefundsView> reread;
  std::optional<qint64> left = order_acts::refundLeft(request.sale, request.refunds);
  if (!left) {
    try {
      reread = co_await core->listOrderRefunds(orderId);
    } catch (const KavroError& error) {
      if (error.tag() == KavroError::Tag::unauthenticated && hooks.reauthenticate) hooks.reauthenticate();
    }
    // After a failed read reread is still empty, so the refund ends here unless the sale's
    // remainder can be told.
    left = order_acts::refundLeft(request.sale, reread);
    if (!left) co_return refusedWith(UiText::fromKey(QStringLiteral("history.refund_left_unknown")));
  }
  // Hands the record read here back with each later outcome, refusals included, so the caller need
  // not fetch it again.
  const auto withRecord = [&](OrderActResult result) {
    result.refunds = reread;
    return result;
  };
  // Refunding exactly what is left passes: with 500 left, 500 goes on and 501 is refused. It
  // stands before clear(), so no manager is asked about an amount that cannot go through.
  if (request.amountMinor > *left) co_return withRecord(refusedWith(UiText::fromKey(QStringLiteral("history.refund_over"))));

  const Cleared cleared =
      co_await clear(*core, QStringLiteral("refunds.create"), orderId, request.amountMinor, std::move(ask));
  if (cleared.ended) co_return withRecord(*cleared.ended);
  if (hooks.sending) hooks.sending();
  try {
    co_await core->refundOrderLinesApproved(orderId, request.amountMinor, *request.methodId, *request.reason,
                                            noteOf(request.note), request.lines, cleared.approval);
  } catch (const KavroError& error) {
    co_return withRecord(failedWith(error, hooks));
  }
  if (hooks.settled) hooks.settled();
  co_return withRecord(OrderActResult{Outcome::done, std::nullopt, std::nullopt});
}

QCoro::Task<OrderActResult> confirmVoid(std::shared_ptr<KavroBridge> core, VoidRequest request, ApprovalAsker ask,
                                        OrderActHooks hooks) {
  // Checked before anyone is asked for approval; the call below dereferences the reason.
  if (!request.reason) co_return refusedWith(UiText::fromKey(QStringLiteral("history.reason_required")));
  const Cleared cleared = co_await clear(*core, QStringLiteral("orders.void"), request.orderId, std::nullopt,
                                         std::move(ask));
  if (cleared.ended) co_return *cleared.ended;
  if (hooks.sending) hooks.sending();
  try {
    // Stock always goes back: the sheet says so.
    co_await core->voidOrderApproved(request.orderId, *request.reason, noteOf(request.note), true, cleared.approval);
  } catch (const KavroError& error) {
    co_return failedWith(error, hooks);
  }
  if (hooks.settled) hooks.settled();
  co_return OrderActResult{Outcome::done, std::nullopt, std::nullopt};
}

// Fills one of the two fields, so the caller can tell a failed read from a sale's record.
QCoro::Task<OrderRefundsRead> readOrderRefunds(std::shared_ptr<KavroBridge> core, OrderId orderId) {
  OrderRefundsRead read;
  try {
    read.refunds = co_await core->listOrderRefunds(orderId);
  } catch (const KavroError& error) {
    read.failure = UiText::fromError(error);
  }
  co_return read;
}

QCoro::Task<std::optional<QList<RefundableLineView>>> readRefundableLines(std::shared_ptr<KavroBridge> core,
                                                                         OrderId orderId) {
  try {
    co_return co_await core->refundableLines(orderId);
  } catch (const KavroError&) {
  }
  // Differs from an empty list, which would mean that the core answered and named no lines.
  co_return std::nullopt;
}

}  // namespace kavro
