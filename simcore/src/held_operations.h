/*
 * Declares the operations on held orders (drafts) and on staff drinks as overrides of one
 * generated handler interface. The class has no fields, so whatever a call needs comes in through
 * the Instance and the arguments. Guarded acts are spread over separate calls: a caller can ask
 * for a decision or a preview, trade a PIN for an ApprovalView, and hand that view to the call
 * that makes the change.
 */
#pragma once
// The held-order and staff-drink operations over DraftArea and StaffPoolArea.

#include "simcore/generated/handler_held.h"

namespace simcore {

class HeldOperations final : public HeldHandler {
 public:
  QList<DraftView> listDrafts(Instance&) override;
  bool holdCartOnTable(Instance&, const std::optional<QString>& cartId, const QString& name,
                       const std::optional<QString>& draftId, const std::optional<QString>& startedAt,
                       const std::optional<QString>& onTableId) override;
  ActDecisionView decideDraftAct(Instance&, const QString& act, const QString& draftId) override;
  // The approval goes back to the caller, who passes it on to the draft call that takes one; this
  // class has no field to remember it in between.
  ApprovalView approveDraftAct(Instance&, const QString& pin, const QString& act,
                               const QString& draftId) override;
  void discardDraft(Instance&, const QString& draftId, const std::optional<ApprovalView>& approval) override;
  DraftSwitchView switchToDraft(Instance&, const std::optional<QString>& cartId, const QString& draftId,
                                const std::optional<HeldParkInput>& parkInHand,
                                const std::optional<HeldParkInput>& parkAtTable,
                                const std::optional<ApprovalView>& approval) override;
  void renameDraft(Instance&, const QString& draftId, const QString& name) override;
  void assignDraftTable(Instance&, const QString& draftId, const std::optional<QString>& tableId) override;
  void completeDraft(Instance&, const QString& draftId, const std::optional<QString>& auxText) override;

  // staff drinks
  StaffDrinkPreviewView previewStaffDrink(Instance&, const StaffDrinkInput& input) override;
  // An empty approval means the caller has none to show; approveStaffDrink is the call that yields
  // one for this step.
  QList<CartLineView> markStaffDrink(Instance&, const std::optional<QString>& cartId, const QString& lineKey,
                                     const QString& note,
                                     const std::optional<ApprovalView>& approval) override;
  ApprovalView approveStaffDrink(Instance&, const QString& pin) override;
  QList<CartLineView> unmarkStaffDrink(Instance&, const std::optional<QString>& cartId,
                                       const QString& lineKey) override;
  QList<CartLineView> editStaffDrinkNote(Instance&, const std::optional<QString>& cartId,
                                         const QString& lineKey, const QString& note) override;
  QStringList takeStaffDrinkNotices(Instance&, const std::optional<QString>& cartId) override;
  QStringList dropStaffMarksForBill(Instance&, const std::optional<QString>& cartId) override;
  std::optional<CartStaffSummary> cartStaffSummary(Instance&, const std::optional<QString>& cartId) override;
};

}  // namespace simcore
