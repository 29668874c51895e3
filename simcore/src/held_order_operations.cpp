/*
 * Carries out each held-order operation by building a DraftArea for the call and handing the
 * arguments to it. The rules about drafts come from DraftArea, and an error it throws reaches the
 * caller unchanged, since nothing is caught here. No state is kept in these methods between calls;
 * they depend on the instance's store and session alone.
 */
#include "held_order_operations.h"

#include "draft_area.h"
#include "sim_instance.h"

namespace simcore {

namespace {

// The area is returned by value and dropped at the end of the calling statement, so a later call
// starts from the instance's store and session as they are then. Going through this one helper
// keeps the methods below on the same pair.
DraftArea draftsFor(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  return DraftArea(sim.store(), sim.session);
}

}  // namespace

QList<DraftView> HeldOrderOperations::listDrafts(Instance& instance) {
  return draftsFor(instance).list();
}

bool HeldOrderOperations::holdCartOnTable(Instance& instance, const std::optional<QString>& cartId,
                                          const QString& name, const std::optional<QString>& draftId,
                                          const std::optional<QString>& startedAt,
                                          const std::optional<QString>& onTableId) {
  return draftsFor(instance).hold(cartId, name, draftId, startedAt, onTableId);
}

ActDecisionView HeldOrderOperations::decideDraftAct(Instance& instance, const QString& act, const QString& draftId) {
  return draftsFor(instance).decide(act, draftId);
}

ApprovalView HeldOrderOperations::approveDraftAct(Instance& instance, const QString& pin, const QString& act,
                                                  const QString& draftId) {
  return draftsFor(instance).approve(pin, act, draftId);
}

void HeldOrderOperations::discardDraft(Instance& instance, const QString& draftId,
                                       const std::optional<ApprovalView>& approval) {
  draftsFor(instance).discard(draftId, approval);
}

DraftSwitchView HeldOrderOperations::switchToDraft(Instance& instance, const std::optional<QString>& cartId,
                                                   const QString& draftId,
                                                   const std::optional<HeldParkInput>& parkInHand,
                                                   const std::optional<HeldParkInput>& parkAtTable,
                                                   const std::optional<ApprovalView>&) {
  // Opening a held order needs no approval (the decision is "allow" or a refusal), so none is taken.
  return draftsFor(instance).switchTo(cartId, draftId, parkInHand, parkAtTable);
}

void HeldOrderOperations::renameDraft(Instance& instance, const QString& draftId, const QString& name) {
  draftsFor(instance).rename(draftId, name);
}

void HeldOrderOperations::assignDraftTable(Instance& instance, const QString& draftId,
                                           const std::optional<QString>& tableId) {
  draftsFor(instance).assignTable(draftId, tableId);
}

// The last argument belongs to the handler's signature but is left unnamed and dropped: completing
// a draft here depends on its id alone.
void HeldOrderOperations::completeDraft(Instance& instance, const QString& draftId, const std::optional<QString>&) {
  draftsFor(instance).complete(draftId);
}

}  // namespace simcore
