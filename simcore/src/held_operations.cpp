/*
 * Passes calls about held orders to a DraftArea and calls about staff drinks to a StaffPoolArea,
 * each built for the one call over the same store and session. Changes to a cart's staff marks
 * first need the role that takes orders, while previews, notices and the summary do not. The
 * notices, the dropping of marks for a bill and the summary run inside glue::orNothing; the other
 * calls let their errors reach the caller directly.
 */
#include "held_operations.h"

#include "draft_area.h"
#include "operation_glue.h"
#include "core_bridge/generated/api/error.h"
#include "keys.h"
#include "sim_instance.h"
#include "staff_pool_area.h"

namespace simcore {

namespace {

// A new area for each call, so successive draft calls share only what the store and the session
// hold.
DraftArea draftsFor(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  return DraftArea(sim.store(), sim.session);
}

// Reading the pool needs someone signed in; changing a cart's marks, a role that takes orders.
StaffPoolArea poolFor(Instance& instance, bool changes) {
  SimInstance& sim = simInstance(instance);
  // Built before the role is checked, so anything its constructor refuses is reported ahead of a
  // missing permission.
  StaffPoolArea pool(sim.store(), sim.session);
  if (changes && !sim.session.can(permission::kOrdersCreate))
    throw KavroError::forbidden(QStringLiteral("ORDERS_CREATE"), QString());
  return pool;
}

}  // namespace

QList<DraftView> HeldOperations::listDrafts(Instance& instance) {
  return draftsFor(instance).list();
}

bool HeldOperations::holdCartOnTable(Instance& instance, const std::optional<QString>& cartId,
                                     const QString& name, const std::optional<QString>& draftId,
                                     const std::optional<QString>& startedAt,
                                     const std::optional<QString>& onTableId) {
  return draftsFor(instance).hold(cartId, name, draftId, startedAt, onTableId);
}

// The same `act` and `draftId` go to approveDraftAct, and an ApprovalView like the one it returns
// is what discardDraft takes.
ActDecisionView HeldOperations::decideDraftAct(Instance& instance, const QString& act,
                                               const QString& draftId) {
  return draftsFor(instance).decide(act, draftId);
}

ApprovalView HeldOperations::approveDraftAct(Instance& instance, const QString& pin, const QString& act,
                                             const QString& draftId) {
  return draftsFor(instance).approve(pin, act, draftId);
}

void HeldOperations::discardDraft(Instance& instance, const QString& draftId,
                                  const std::optional<ApprovalView>& approval) {
  draftsFor(instance).discard(draftId, approval);
}

// Both park inputs travel with the switch in a single call, so the caller does not hold the
// current cart separately first.
DraftSwitchView HeldOperations::switchToDraft(Instance& instance, const std::optional<QString>& cartId,
                                              const QString& draftId,
                                              const std::optional<HeldParkInput>& parkInHand,
                                              const std::optional<HeldParkInput>& parkAtTable,
                                              const std::optional<ApprovalView>&) {
  // Opening a held order needs no approval (the decision is "allow" or a refusal), so none is taken.
  return draftsFor(instance).switchTo(cartId, draftId, parkInHand, parkAtTable);
}

void HeldOperations::renameDraft(Instance& instance, const QString& draftId, const QString& name) {
  draftsFor(instance).rename(draftId, name);
}

void HeldOperations::assignDraftTable(Instance& instance, const QString& draftId,
                                      const std::optional<QString>& tableId) {
  draftsFor(instance).assignTable(draftId, tableId);
}

// The last argument is unnamed and unused: the draft's id alone says what is completed.
void HeldOperations::completeDraft(Instance& instance, const QString& draftId,
                                   const std::optional<QString>&) {
  draftsFor(instance).complete(draftId);
}

// Asks as a read, so a person who may not take orders can see the preview but cannot mark the
// line.
StaffDrinkPreviewView HeldOperations::previewStaffDrink(Instance& instance, const StaffDrinkInput& input) {
  return poolFor(instance, false).preview(input);
}

// The order role is checked before the approval is handed on, so an approval does not replace that
// role.
QList<CartLineView> HeldOperations::markStaffDrink(Instance& instance, const std::optional<QString>& cartId,
                                                   const QString& lineKey, const QString& note,
                                                   const std::optional<ApprovalView>& approval) {
  return poolFor(instance, true).mark(cartId, lineKey, note, approval);
}

// Takes no cart or line, yet asks as a change: the person at the device must have the order role
// even when someone else's PIN is entered.
ApprovalView HeldOperations::approveStaffDrink(Instance& instance, const QString& pin) {
  return poolFor(instance, true).approve(pin);
}

QList<CartLineView> HeldOperations::unmarkStaffDrink(Instance& instance, const std::optional<QString>& cartId,
                                                     const QString& lineKey) {
  return poolFor(instance, true).unmark(cartId, lineKey);
}

QList<CartLineView> HeldOperations::editStaffDrinkNote(Instance& instance,
                                                       const std::optional<QString>& cartId,
                                                       const QString& lineKey, const QString& note) {
  return poolFor(instance, true).editNote(cartId, lineKey, note);
}

QStringList HeldOperations::takeStaffDrinkNotices(Instance& instance, const std::optional<QString>& cartId) {
  // The pool is built inside the lambda, so an error from poolFor is raised under orNothing as
  // well, not ahead of it. Taking notices counts as a read and needs no order role.
  return glue::orNothing([&] { return poolFor(instance, false).takeNotices(cartId); });
}

QStringList HeldOperations::dropStaffMarksForBill(Instance& instance, const std::optional<QString>& cartId) {
  // Asks as a change, so a missing order role is also raised inside the lambda and reaches
  // orNothing before it could reach the caller.
  return glue::orNothing([&] { return poolFor(instance, true).dropMarksForBill(cartId); });
}

std::optional<CartStaffSummary> HeldOperations::cartStaffSummary(Instance& instance,
                                                                 const std::optional<QString>& cartId) {
  // The lambda borrows `instance` and `cartId` by reference, which holds only while this call is
  // running, so it must not be stored for later.
  return glue::orNothing([&] { return poolFor(instance, false).summary(cartId); });
}

}  // namespace simcore
