#pragma once
// The till tab's state: in one refresh, everything the tab shows of this user's drawer and of the
// branch (the current till's report, orders' statistics and cash movements, the branch's open tills,
// the drawers for managers, the open-bills notice), and the two acts the tab starts on other tills.
//
// Every read of a refresh is quiet: a failed one leaves its field empty and the refresh goes on.
// Refreshes may overlap (shell changes, pulses and drawer ticks start one each, with no debounce);
// each publishes one complete state, and an older one that ends after a newer one publishes nothing.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/drawer.h"
#include "core_bridge/generated/api/till.h"
#include "core_bridge/generated/api/till_review.h"
#include "state/copy_with.h"
#include "state/provider.h"
#include "state/screens_showing.h"

namespace kavro {

struct TillState {
  bool loading = true;  // the first refresh has not ended
  QList<BranchOpenTillView> branchTills;
  std::optional<OpenBillsNoticeView> notice;
  std::optional<QString> forceClosingId;
  std::optional<TillReportView> report;  // none without an own till
  std::optional<TillStatsView> stats;    // none with figures hidden
  int queuedOrders = 0;                  // orders not yet sent to the server
  QList<CashMovementView> movements;
  bool isManager = false;      // "till.read.branch"
  bool canForceClose = false;  // "till.force_close"
  QList<TillSummaryView> drawers;  // open ones first
  std::optional<QString> drawerReportLoadingId;

  // A copy with the given fields replaced; the Change (each field above as a `Given`) is written from
  // them.
  struct Change;
  TillState with(const Change& change) const;
  bool operator==(const TillState&) const = default;
};

// The drawers as the tab lists them: open ones first, each group in the core's order.
QList<TillSummaryView> openDrawersFirst(const QList<TillSummaryView>& tills);

class TillNotifier : public Notifier<TillState> {
 public:
  TillState build(Ref& ref) override;
  // Rereads everything; never fails.
  QCoro::Task<> refresh();
  // One drawer's report; none while another is being fetched, or when it failed (a toast says why).
  QCoro::Task<std::optional<TillReportView>> fetchDrawerReport(QString tillId);
  // True when the core closed it (the tab then refreshes); false while another force close runs or
  // when it failed (a toast says why).
  QCoro::Task<bool> forceClose(QString tillId, QString reason);
  // The tab shows or hides. A refresh reads the own till's sales whole, so a pulse or a drawer tick
  // refreshes only while the tab shows (or it never said); ticks while it is hidden refresh once when
  // it shows again.
  void viewShown();
  void viewHidden();

 private:
  void sayPayOutNotices();
  quint64 refreshes_ = 0;
  ScreensShowing screens_;
};
extern NotifierProvider<TillNotifier> tillProvider;

}  // namespace kavro

// The Change of the states above, written from their fields.
#include "feature_till/till_state_change.h"
