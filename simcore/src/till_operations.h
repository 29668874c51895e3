#pragma once
// The till and cash operations over TillArea: opening, the lock, force close, the branch's tills and
// people, cash movements and advances, the shift's figures, the attendance punch and the till's
// sync. A layer of simcore's operations: the class that answers everything derives from it.

#include "floor_operations.h"

namespace simcore {

class TillOperations : public FloorOperations {
 public:
  std::optional<TillView> ownOpenTill(Instance&) override;
  TillLockView tillLock(Instance&) override;
  std::optional<TillView> refreshTill(Instance&) override;
  qint64 suggestedOpeningCashMinor(Instance&) override;
  std::optional<TillElsewhereView> checkTillElsewhere(Instance&) override;
  std::optional<OpenBillsNoticeView> openBillsNotice(Instance&) override;
  OpenTillOutcome openTill(Instance&, qint64 openingMinor, const std::optional<QString>& reason) override;
  void forceCloseTill(Instance&, const QString& tillId, const QString& reason) override;
  bool tillFiguresVisible(Instance&) override;
  TillStatsView tillStatsChecked(Instance&, const QList<OrderSummaryView>& orders) override;
  QList<TillSummaryView> listTills(Instance&) override;
  QList<BranchOpenTillView> branchOpenTills(Instance&) override;
  QStringList takePayOutNotices(Instance&) override;
  QList<CashMovementView> listCashMovements(Instance&) override;
  QList<BranchPersonView> branchPeople(Instance&) override;
  CashMovementView recordCashMovement(Instance&, qint64 amountMinor, const QString& note,
                                      const std::optional<QString>& kind,
                                      const std::optional<QString>& reference) override;
  CashMovementView recordExpenseAdvance(Instance&, qint64 amountMinor, const QString& note,
                                        const QString& personId) override;
  bool tillOrvelOn(Instance&) override;
  TillPunchView tillPunch(Instance&, const QString& pin) override;
  TillOpenSyncView syncOnTillOpenStatus(Instance&) override;
  quint32 retryTillOutbox(Instance&, const QString& tillId) override;

 protected:
  QList<ReconfigureBlockerView> openTillBlockers(Instance&) override;
};

}  // namespace simcore
