/*
 * Turns calls about closing, reports and spot checks into work for a TillCloseArea built for that
 * one call. The usual path is session, own open till, right or approval, then the area, and a
 * refusal on the way is a thrown KavroError. closePreflight and cashSpotAccess instead answer
 * normally when the session or the till is missing. The reports and the close run inside
 * withOutbox, as they depend on what is still waiting to be sent. Someone without the spot-check
 * right goes through approveCashSpot first and hands its result to cashSpotView or closeFigures.
 */
#include "till_operations.h"

#include "approval_area.h"
#include "core_bridge/generated/api/error.h"
#include "draft_area.h"
#include "keys.h"
#include "printouts.h"
#include "simcore/sim_clock.h"
#include "till_close_area.h"
#include "till_session.h"

namespace simcore {

namespace {

// The area keeps `tills` by reference and the lambdas keep the session by reference, so both must
// outlive it. Callers therefore hold the TillArea in a named local, `own` or `tills`; a temporary
// would leave the area with a dangling reference.
TillCloseArea closeAreaFor(SimInstance& sim, const TillArea& tills, const QString& staffId) {
  SessionCore& session = sim.session;
  return TillCloseArea(sim.store(), tills,
                       TillCloseCaller{staffId, [&session](const QString& key) { return session.tr(key); },
                                       [&session](const QString& id) { return session.paymentMethodLabel(id); }});
}

// The signed-in person with their open till on this device; KavroError.validation when there is none.
struct Own {
  QString me;
  TillArea tills;
  TillView till;
};
// Nobody signed in is refused before a till is looked for. `till` is read before `tills` is moved
// into the result, and the caller gets both, so the close area is built on the same TillArea that
// found the till.
Own ownTill(SimInstance& sim) {
  const QString me = tillSession(sim).userId;
  TillArea tills = areaFor(sim, me);
  const std::optional<TillView> till = tills.ownOpenTill();
  if (!till) throw KavroError::validation(QStringLiteral("till"), QStringLiteral("no open shift"));
  return Own{me, std::move(tills), *till};
}

bool figuresVisible(SimInstance& sim) {
  return sim.session.can(permission::kTillFiguresView);
}

// The blind paths, such as closeTillPreview, ask figuresVisible instead and go on without the
// figures.
void requireFigures(SimInstance& sim) {
  if (!figuresVisible(sim))
    throw KavroError::forbidden(ApprovalArea::resourceOf(permission::kTillFiguresView),
                                QStringLiteral("view"));
}

// The waiting items are counted inside withOutbox, after the service's reachability was followed,
// so writes get their chance to go out before they count as waiting.
TillReportView reportOf(Instance& instance, const TillCloseArea& area, const QString& tillId) {
  return withOutbox(instance, [&](Outbox& outbox) {
    return area.report(tillId, outbox.online(), int(outbox.itemsOfTill(tillId).size()));
  });
}

// Both giving an approval and using it build the act here, so the two agree on kind, right and
// till. An approval given for one till names that till and is not one for another.
GuardedAct spotAct(const QString& tillId) {
  return GuardedAct{QStringLiteral("cash_spot"), permission::kTillSpotCheck, tillId};
}

ApprovalArea approvalsOf(SimInstance& sim, const QString& staffId) {
  SessionCore& session = sim.session;
  return ApprovalArea(sim.store(), staffId, [&session](const QString& key) { return session.tr(key); });
}

// Opening the figures of the caller's till: alone with the spot-check right, else with a manager's
// approval for this till, taken once. The manager who approved, if one did.
std::optional<QString> clearFigures(SimInstance& sim, const QString& staffId, const QString& tillId,
                                    const std::optional<ApprovalView>& approval) {
  // With the right, an approval passed in is not consumed, and no approver is returned.
  if (sim.session.can(permission::kTillSpotCheck)) return std::nullopt;
  ApprovalArea approvals = approvalsOf(sim, staffId);
  approvals.consume(approval, spotAct(tillId));
  return approvals.approvedBy(*approval);
}

}  // namespace

// Without an own open till the validation error comes first, even for someone who may not see
// figures.
TillReportView TillOperations::tillReport(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  const Own own = ownTill(sim);
  requireFigures(sim);
  return reportOf(instance, closeAreaFor(sim, own.tills, own.me), own.till.tillId());
}

// Refuses in this order: not signed in, no right to figures, unknown till, another person's till
// without the branch right. The right to figures is needed for one's own till too, and the till is
// not looked up as an open one.
TillReportView TillOperations::tillReportFor(Instance& instance, const QString& tillId) {
  SimInstance& sim = simInstance(instance);
  const QString me = tillSession(sim).userId;
  const TillArea tills = areaFor(sim, me);
  const TillCloseArea area = closeAreaFor(sim, tills, me);
  requireFigures(sim);
  const std::optional<QString> teller = area.tellerOf(tillId);
  if (!teller) throw KavroError::validation(QStringLiteral("till_id"), QStringLiteral("is not a till"));
  // Another person's till is the branch's business.
  if (*teller != me && !sim.session.can(permission::kTillReadBranch))
    throw KavroError::forbidden(ApprovalArea::resourceOf(permission::kTillReadBranch),
                                QStringLiteral("read"));
  return reportOf(instance, area, tillId);
}

ClosePreflightView TillOperations::closePreflight(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  // A read that cannot fail: with no shift of one's own, nothing is left open.
  // The session is read once: a sign-out on another thread meanwhile cannot make it fail.
  const std::optional<SessionInfo> session = sim.session.current();
  if (!session) return ClosePreflightView({});
  const TillArea tills = areaFor(sim, session->userId);
  const std::optional<TillView> till = tills.ownOpenTill();
  if (!till) return ClosePreflightView({});
  return closeAreaFor(sim, tills, session->userId).preflight(
      till->tillId(), DraftArea(sim.store(), sim.session, session->userId).list());
}

// Someone without the right to figures still gets a preview, a blind one; closeFigures is the way
// to the full one.
CloseTillPreviewView TillOperations::closeTillPreview(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  const Own own = ownTill(sim);
  return closeAreaFor(sim, own.tills, own.me).preview(own.till, figuresVisible(sim));
}

CloseTillPreviewView TillOperations::closeFigures(Instance& instance,
                                                  const std::optional<ApprovalView>& approval) {
  SimInstance& sim = simInstance(instance);
  const Own own = ownTill(sim);
  // Called for its check alone: no spot check is recorded here, so the approver is not needed. The
  // gate is the spot-check right or an approval, not the right to figures, which is why the
  // preview below is asked for with figures outright.
  clearFigures(sim, own.me, own.till.tillId(), approval);
  return closeAreaFor(sim, own.tills, own.me).preview(own.till, true);
}

// Works from its two numbers alone, so it needs neither a session nor a till.
CloseCountCheck TillOperations::closeCountCheck(Instance&, qint64 expectedMinor,
                                                const std::optional<qint64>& countedMinor) {
  return TillCloseArea::countCheck(expectedMinor, countedMinor);
}

CloseTillOutcomeView TillOperations::closeTill(Instance& instance, qint64 countedMinor,
                                               const std::optional<QString>& reason,
                                               const QList<ReconciliationInput>& reconciliation,
                                               bool lastTillConfirmed) {
  SimInstance& sim = simInstance(instance);
  // Called for its permission check; the TillArea it returns is dropped and ownTill builds the one
  // used. Someone without the right is refused before their till is looked up.
  tillsFor(instance, permission::kTillOpen);
  const Own own = ownTill(sim);
  TillCloseArea area = closeAreaFor(sim, own.tills, own.me);
  // A blind count cannot know its difference, so only a count made with the figures needs a reason.
  const CloseTillOutcomeView outcome = withOutbox(instance, [&](Outbox& outbox) {
    return area.close(own.till, countedMinor, reason, reconciliation, lastTillConfirmed, figuresVisible(sim), outbox);
  });
  // The own open till is asked for again after the close, so the session's route follows. A close
  // that throws does not get here, and the note stays as it was.
  noteOwnTill(instance, own.tills);
  return outcome;
}

// The first match wins: nobody signed in, no open till, the right held, and otherwise an approval
// is needed. Someone with the right but no open till is therefore still denied.
ActDecisionView TillOperations::cashSpotAccess(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  const std::optional<SessionInfo> session = sim.session.current();
  if (!session) return ActDecisionView(decision::kDeny, sim.session.tr(QStringLiteral("err.not_allowed")));
  if (!areaFor(sim, session->userId).ownOpenTill())
    return ActDecisionView(decision::kDeny, sim.session.tr(QStringLiteral("err.no_shift")));
  if (sim.session.can(permission::kTillSpotCheck)) return ActDecisionView(decision::kAllow, QString());
  return ActDecisionView(decision::kNeedsApproval, sim.session.tr(QStringLiteral("spot.needs_pin")));
}

// Nothing is recorded as a spot check or shown yet. As an approval is taken once, it serves either
// cashSpotView or closeFigures, not both.
ApprovalView TillOperations::approveCashSpot(Instance& instance, const QString& pin) {
  SimInstance& sim = simInstance(instance);
  const Own own = ownTill(sim);
  return approvalsOf(sim, own.me).approve(pin, spotAct(own.till.tillId()), sim.session.tr(QStringLiteral("spot.title")));
}

CashSpotView TillOperations::cashSpotView(Instance& instance, const std::optional<ApprovalView>& approval) {
  SimInstance& sim = simInstance(instance);
  const Own own = ownTill(sim);
  // Comes before the recording, so a refusal leaves no spot check behind.
  const std::optional<QString> approvedBy = clearFigures(sim, own.me, own.till.tillId(), approval);
  TillCloseArea area = closeAreaFor(sim, own.tills, own.me);
  // Recorded before the report is built, so that the report's spot lines, which also go into the
  // view, can include this very look.
  const QString spotId = area.recordSpot(own.till.tillId(), approvedBy);
  const TillReportView report = reportOf(instance, area, own.till.tillId());
  return CashSpotView({.spotId = spotId,
                       .report = report,
                       .auxMinor = report.expectedCashMinor(),
                       .methods = area.methods(own.till.tillId(), true),
                       .spotLines = report.spotLines()});
}

// Needs a signed-in person but no open till, unlike cashSpotView, which made the record.
SpotViewLineView TillOperations::recordCashSpotPrint(Instance& instance, const QString& spotId) {
  SimInstance& sim = simInstance(instance);
  const QString me = tillSession(sim).userId;
  const TillArea tills = areaFor(sim, me);
  return closeAreaFor(sim, tills, me).recordSpotPrint(spotId);
}

QByteArray TillOperations::renderTillReport(Instance& instance, const TillReportView& report,
                                            const QString& branchName, const QString& currency, qint32 width,
                                            PrinterBrand brand, const QList<OrderSummaryView>& orders) {
  SimInstance& sim = simInstance(instance);
  SessionCore& session = sim.session;
  // Filled by position, so the order counts: the three functions all turn one text into another,
  // and swapping them would still compile. Receipt style comes before Time style. The last field
  // is the moment of printing, taken once here.
  const TillReportExtras extras{
      branchName,
      currency,
      [&session](const QString& stamp) { return session.formatTime(stamp, format::TimeStyle::Receipt); },
      [&session](const QString& stamp) { return session.formatTime(stamp, format::TimeStyle::Time); },
      [&session](const QString& methodId) { return session.paymentMethodLabel(methodId); },
      session.formatTime(SimClock::now().toString(Qt::ISODateWithMs), format::TimeStyle::Receipt)};
  // The requested width is bounded first, so the layout does not work with the caller's raw
  // number.
  return tillReportSlip(report, orders, extras, slipContext(sim.session, Slip::boundedWidth(width))).bytes(brand);
}

qint64 TillOperations::tillCashSalesMinor(Instance&, const TillReportView& report) {
  return reportCashSalesMinor(report);
}

}  // namespace simcore
