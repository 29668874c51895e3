/*
 * Declares the handler that answers the till calls. It has no fields: a call takes what it needs
 * from the Instance passed to it, and what lasts between calls lives in the store, the session and
 * the outbox. Methods can therefore be called in any order as far as this object goes, and the
 * order that matters, such as an open till before a close, is checked against the store's data.
 */
#pragma once
// The till and cash operations over TillArea (till_operations.cpp): opening, the lock, force close,
// the branch's tills and people, cash movements and advances, the shift's figures, the attendance
// punch and the till's sync; and over TillCloseArea (till_close_operations.cpp) closing a till, its
// reports and their printout, and the cash spot checks.

#include "simcore/generated/handler_till.h"

namespace simcore {

// Refusals come as thrown KavroErrors, so a returned value means the call went through. Amounts
// named Minor are whole minor units of the currency.
class TillOperations final : public TillHandler {
 public:
  // till_operations.cpp
  TillLockView tillLock(Instance&) override;
  // None when nobody is signed in or no own till is open.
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
  // `pin` picks the person who punches; the session only has to exist.
  TillPunchView tillPunch(Instance&, const QString& pin) override;
  TillOpenSyncView syncOnTillOpenStatus(Instance&) override;
  quint32 retryTillOutbox(Instance&, const QString& tillId) override;

  // till_close_operations.cpp
  TillReportView tillReport(Instance&) override;
  // One's own till needs the right to figures, another person's also the right to read the
  // branch's tills.
  TillReportView tillReportFor(Instance&, const QString& tillId) override;
  ClosePreflightView closePreflight(Instance&) override;
  CloseTillPreviewView closeTillPreview(Instance&) override;
  // `approval` may be none for someone with the spot-check right.
  CloseTillPreviewView closeFigures(Instance&, const std::optional<ApprovalView>& approval) override;
  CloseCountCheck closeCountCheck(Instance&, qint64 expectedMinor,
                                  const std::optional<qint64>& countedMinor) override;
  // Works on the caller's own open till, so no till id is passed.
  CloseTillOutcomeView closeTill(Instance&, qint64 countedMinor, const std::optional<QString>& reason,
                                 const QList<ReconciliationInput>& reconciliation,
                                 bool lastTillConfirmed) override;
  ActDecisionView cashSpotAccess(Instance&) override;
  ApprovalView approveCashSpot(Instance&, const QString& pin) override;
  // Writes as well as reads: a successful call records a spot check, so it is not a call for
  // merely refreshing a screen.
  CashSpotView cashSpotView(Instance&, const std::optional<ApprovalView>& approval) override;
  SpotViewLineView recordCashSpotPrint(Instance&, const QString& spotId) override;
  // Prints the report it is handed and does not fetch a newer one.
  QByteArray renderTillReport(Instance&, const TillReportView& report, const QString& branchName,
                              const QString& currency, qint32 width, PrinterBrand brand,
                              const QList<OrderSummaryView>& orders) override;
  qint64 tillCashSalesMinor(Instance&, const TillReportView& report) override;
};

}  // namespace simcore
