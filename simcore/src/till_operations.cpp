/*
 * Serves the till and drawer calls by building a TillArea for the caller and running one of its
 * methods. The helper chosen decides what is checked first: tillSide needs a session, tillsFor a
 * permission as well, and tillSideOrNobody neither. Acts that write run inside withOutbox, which
 * follows the service's reachability before handing over the outbox. After opening or refreshing,
 * noteOwnTill tells the session whether an own till is open.
 */
#include "till_operations.h"

#include "core_bridge/generated/api/error.h"
#include "keys.h"
#include "till_session.h"

namespace simcore {

namespace {

// Shared by the calls that refuse to work offline, so they give the same detail.
const QString kOffline = QStringLiteral("could not reach the service");

}  // namespace

TillLockView TillOperations::tillLock(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  const std::optional<SessionInfo> session = sim.session.current();
  // Nobody signed in holds no drawer.
  if (!session) return TillLockView({.canOpen = true});
  return areaFor(sim, session->userId).lock();
}

std::optional<TillView> TillOperations::refreshTill(Instance& instance) {
  // Checked before the session, so being offline is an error even with nobody signed in; online,
  // nobody signed in just has no till.
  if (World::offline()) throw KavroError::offline(kOffline);
  SimInstance& sim = simInstance(instance);
  const std::optional<SessionInfo> session = sim.session.current();
  if (!session) return std::nullopt;
  TillArea area = areaFor(sim, session->userId);
  // Runs also when no own till is found, which clears a note left from before.
  noteOwnTill(instance, area);
  return area.ownOpenTill();
}

qint64 TillOperations::suggestedOpeningCashMinor(Instance& instance) {
  return tillSide(instance).suggestedOpeningMinor();
}

std::optional<TillElsewhereView> TillOperations::checkTillElsewhere(Instance& instance) {
  return tillSide(instance).elsewhere();
}

std::optional<OpenBillsNoticeView> TillOperations::openBillsNotice(Instance& instance) {
  return tillSide(instance).openBillsNotice();
}

// The permission is checked before the area is used, and the note comes only once open has
// returned, so an opening that throws leaves the session's route unchanged.
OpenTillOutcome TillOperations::openTill(Instance& instance, qint64 openingMinor, const std::optional<QString>& reason) {
  TillArea area = tillsFor(instance, permission::kTillOpen);
  OpenTillOutcome outcome = withOutbox(instance, [&](Outbox& outbox) { return area.open(openingMinor, reason, outbox); });
  noteOwnTill(instance, area);
  return outcome;
}

// Needs a right of its own, not the one for opening, and takes the till by id instead of looking
// up the caller's own.
void TillOperations::forceCloseTill(Instance& instance, const QString& tillId, const QString& reason) {
  TillArea area = tillsFor(instance, permission::kTillForceClose);
  withOutbox(instance, [&](Outbox& outbox) { area.forceClose(tillId, reason, outbox); });
}

// Answers yes or no, where tillStatsChecked throws forbidden for lack of the same right.
bool TillOperations::tillFiguresVisible(Instance& instance) {
  return simInstance(instance).session.can(permission::kTillFiguresView);
}

TillStatsView TillOperations::tillStatsChecked(Instance& instance, const QList<OrderSummaryView>& orders) {
  return tillsFor(instance, permission::kTillFiguresView).stats(orders);
}

QList<TillSummaryView> TillOperations::listTills(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  // Without the branch's figures a person sees their own tills.
  return tillSide(instance).tills(sim.session.can(permission::kTillReadBranch));
}

QList<BranchOpenTillView> TillOperations::branchOpenTills(Instance& instance) {
  return tillSide(instance).branchOpenTills();
}

// With nobody signed in the area gets an empty staff id, and the call goes on instead of throwing
// unauthenticated.
QStringList TillOperations::takePayOutNotices(Instance& instance) {
  return tillSideOrNobody(instance).takePayOutNotices();
}

QList<CashMovementView> TillOperations::listCashMovements(Instance& instance) {
  return tillSide(instance).movements();
}

QList<BranchPersonView> TillOperations::branchPeople(Instance& instance) {
  return tillSide(instance).people();
}

// Asks for the right to take payments, not the one to open a till, as recordExpenseAdvance does.
// Amount, kind and reference go to the area as given.
CashMovementView TillOperations::recordCashMovement(Instance& instance, qint64 amountMinor, const QString& note,
                                                    const std::optional<QString>& kind,
                                                    const std::optional<QString>& reference) {
  TillArea area = tillsFor(instance, permission::kPaymentsTake);
  return withOutbox(instance,
                    [&](Outbox& outbox) { return area.recordMovement(amountMinor, note, kind, reference, outbox); });
}

CashMovementView TillOperations::recordExpenseAdvance(Instance& instance, qint64 amountMinor, const QString& note,
                                                      const QString& personId) {
  TillArea area = tillsFor(instance, permission::kPaymentsTake);
  return withOutbox(instance, [&](Outbox& outbox) { return area.recordAdvance(amountMinor, note, personId, outbox); });
}

// The TillCaller is left empty and no session is asked for, so punchOn has to manage without a
// staff id, texts or a money format.
bool TillOperations::tillOrvelOn(Instance& instance) {
  return TillArea(simInstance(instance).store(), TillCaller{}).punchOn();
}

TillPunchView TillOperations::tillPunch(Instance& instance, const QString& pin) {
  SimInstance& sim = simInstance(instance);
  // Someone must be signed in first, though the person punching is found by PIN and can be someone
  // else.
  TillArea area = tillSide(instance);
  // A punch is the service's record of the hours worked.
  if (World::offline()) throw KavroError::offline(kOffline);
  Result<StaffMember> person = sim.session.personByPin(pin);
  // Has to come before the punch: with an error held in `person`, std::get<StaffMember> below
  // would throw std::bad_variant_access and the real cause would be lost.
  if (const auto* error = std::get_if<CoreError>(&person)) raiseCoreError(*error);
  SessionCore& session = sim.session;
  return withOutbox(instance, [&](Outbox& outbox) {
    return area.punch(
        std::get<StaffMember>(person),
        [&session](const QString& stamp) { return session.formatTime(stamp, format::TimeStyle::Time); },
        [&session](qint64 seconds) { return session.formatElapsed(seconds); }, outbox);
  });
}

// outbox.online() is read after withOutbox has followed the service, so the status goes by the
// reachability of this call.
TillOpenSyncView TillOperations::syncOnTillOpenStatus(Instance& instance) {
  TillArea area = tillSideOrNobody(instance);
  return withOutbox(instance, [&](Outbox& outbox) { return area.openSync(outbox, outbox.online()); });
}

quint32 TillOperations::retryTillOutbox(Instance& instance, const QString& tillId) {
  TillArea area = tillSide(instance);
  // A retry needs the service, so it is refused before the outbox is touched.
  if (World::offline()) throw KavroError::offline(kOffline);
  return withOutbox(instance, [&](Outbox& outbox) { return area.retryOutbox(tillId, outbox); });
}

}  // namespace simcore
