#pragma once
// Closing a till, its reports and the cash spot checks over TillCloseArea: the Z-report of the own
// open till or of any till one may read, the held-orders check, the preview and the blind close's
// figures, the count check, the close, and the spot checks with a manager's approval and their print
// record. A layer of simcore's operations above the till ones.

#include "till_operations.h"

namespace simcore {

class TillCloseOperations : public TillOperations {
 public:
  TillReportView tillReport(Instance&) override;
  TillReportView tillReportFor(Instance&, const QString& tillId) override;
  ClosePreflightView closePreflight(Instance&) override;
  CloseTillPreviewView closeTillPreview(Instance&) override;
  CloseTillPreviewView closeFigures(Instance&, const std::optional<ApprovalView>& approval) override;
  CloseCountCheck closeCountCheck(Instance&, qint64 expectedMinor, const std::optional<qint64>& countedMinor) override;
  CloseTillOutcomeView closeTill(Instance&, qint64 countedMinor, const std::optional<QString>& reason,
                                              const QList<ReconciliationInput>& reconciliation,
                                              bool lastTillConfirmed) override;
  ActDecisionView cashSpotAccess(Instance&) override;
  ApprovalView approveCashSpot(Instance&, const QString& pin) override;
  CashSpotView cashSpotView(Instance&, const std::optional<ApprovalView>& approval) override;
  SpotViewLineView recordCashSpotPrint(Instance&, const QString& spotId) override;
};

}  // namespace simcore
