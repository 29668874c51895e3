#pragma once
// The till report sheet's state: the report shown (the current till's, a closed till's, or one the
// opener holds), the till's orders read when the list first opens, and the last print from the sheet
// (the report, or one order's receipt). One holder per request; a sheet builds its request once, so
// two sheets share a holder only for the same report object and the same till id.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "app_core/receipt_printing.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/till.h"
#include "core_bridge/uitext.h"
#include "state/copy_with.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;

// The sheet's key. The report is compared by identity (a value record cannot be): the opener hands
// one shared object, and an equal copy is another request.
struct TillReportRequest {
  std::shared_ptr<const TillReportView> report;
  std::optional<QString> tillId;  // none: the current till
  bool operator==(const TillReportRequest& other) const {
    return report.get() == other.report.get() && tillId == other.tillId;
  }
};
size_t qHash(const TillReportRequest& request, size_t seed = 0) noexcept;

using TillPrintState = PrintState;

struct TillReportSheetState {
  std::optional<UiText> loadError;
  std::optional<UiText> ordersError;
  std::optional<TillReportView> report;
  QString takenAt;  // when the report shown was read (UTC ISO 8601): a closed till's report says so
  std::optional<QList<OrderSummaryView>> orders;  // none: not read yet
  bool expanded = false;
  TillPrintState print = TillPrintState::idle;  // the last print's outcome stays until the next starts
  std::optional<PrintFault> printFault;          // a failed print's reason, when the printer gave one
  bool figuresHidden = false;

  // A copy with the given fields replaced; the Change (each field above as a `Given`) is written from
  // them.
  struct Change;
  TillReportSheetState with(const Change& change) const;
  bool operator==(const TillReportSheetState&) const = default;
};

class TillReportNotifier : public Notifier<TillReportSheetState> {
 public:
  explicit TillReportNotifier(TillReportRequest request) : request_(std::move(request)) {}
  TillReportSheetState build(Ref& ref) override;
  const TillReportRequest& request() const { return request_; }

  void toggleExpanded();
  // What is missing: the report, then the orders while the list is open. Not awaited.
  void retry();
  // The report again, and the orders while the list is open; both together.
  QCoro::Task<> reload();
  // One print at a time, of either kind; no printer answers at once, without passing through printing.
  QCoro::Task<> printReport();
  QCoro::Task<> printOrder(OrderSummaryView order);

 private:
  QCoro::Task<> load();
  QCoro::Task<> loadOrders();
  // Starts a print unless one runs; false when it did not start (set to noPrinter when none is set up).
  bool startPrint();
  void endPrint(PrintResult outcome);

  TillReportRequest request_;
  std::shared_ptr<KavroBridge> core_;
  std::shared_ptr<PrinterService> printer_;
};
extern NotifierFamily<TillReportNotifier, TillReportRequest> tillReportProvider;

}  // namespace kavro

// The Change of the states above, written from their fields.
#include "feature_till/till_report_state_change.h"
