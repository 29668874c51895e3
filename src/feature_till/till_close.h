#pragma once
// The close of a till and the cash spot check, as the close page and the till tab call the core: what
// the close page reads when it loads, the blind close's unlocking of the figures, the close button's
// steps (held orders left open, the last-till question, validation, the close itself), and opening
// a spot check. The screens give the sheets and questions as hooks.
//
// A failed held-orders check is read once more; when it fails again the close stops with
// "till.preflight_failed" instead of going on past held orders unseen. The close tells the core the
// last till was confirmed only when the person was asked and confirmed it.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "app_core/act_clearance.h"
#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/cash_spot.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/till_review.h"
#include "records/till_report_rules.h"
#include "core_bridge/uitext.h"
#include "toolkit/async.h"

namespace kavro {

class KavroBridge;

// The core's refusal of the spot check, with its reason (empty when the decision could not be read).
using ActRefused = std::function<void(const QString& reason)>;

// What the close page reads when it loads, in the order read.
struct CloseLoad {
  bool blind = true;  // figures hidden (also when the core could not say)
  std::optional<TillReportView> report;  // not blind
  std::optional<KavroError> reportError;  // shown with a retry
  std::optional<CloseTillPreviewView> preview;  // none: no methods to check, no last-till question
  std::optional<qint64> orderCount;  // not blind
};
QCoro::Task<CloseLoad> loadClose(std::shared_ptr<KavroBridge> core);

// The approval a spot check's figures are opened with, through the core's decision (`clearAct`): none
// when the core allows it alone; a manager's, asked with the decision's reason, when it needs one.
// Nothing at all when the PIN was not given or the core refused (`refused` then has the reason).
struct SpotClearance {
  std::optional<ApprovalView> approval;
};
QCoro::Task<std::optional<SpotClearance>> clearCashSpot(std::shared_ptr<KavroBridge> core, ApprovalAsker ask,
                                                        ActRefused refused);

// A blind close's expected figures: nothing when the PIN was not given or the core refused.
QCoro::Task<std::optional<CloseTillPreviewView>> unlockCloseFigures(std::shared_ptr<KavroBridge> core,
                                                                    ApprovalAsker ask, ActRefused refused);

// A cash spot check's report: nothing when the PIN was not given, the decision refused it (through
// `refused`) or the core refused the read (silently).
QCoro::Task<std::optional<CashSpotView>> openCashSpot(std::shared_ptr<KavroBridge> core, ApprovalAsker ask,
                                                      ActRefused refused);
// Records that the spot check's report printed; a record that fails is not shown.
QCoro::Task<> recordSpotPrint(std::shared_ptr<KavroBridge> core, QString spotId);

// What the close button needs of the page.
struct CloseHooks {
  // The held-orders warning sheet: true goes on closing; back or a dismissal: false.
  std::function<QCoro::Task<bool>(const ClosePreflightView&)> heldLeftOpen;
  // "till.last_till_title": true when the person chose "till.close_anyway".
  std::function<QCoro::Task<bool>(const LastTillWarningView&)> lastTill;
};

struct CloseOutcome {
  enum class Result { closed, stopped, invalid, failed };
  Result result = Result::stopped;
  std::optional<UiText> message;  // invalid and failed: what the page shows
  QString tillId;                 // closed: the till whose report the page shows next
};

// The close button, one close at a time (a press while one runs waits for its outcome).
class TillCloser {
 public:
  explicit TillCloser(std::shared_ptr<KavroBridge> core) : core_(std::move(core)) {}

  bool busy() const { return flight_.isRunning(); }

  // `lastTillWarning`: the preview's; `ownTillId`: the shell's own open till. A KavroError of the
  // close is the outcome's message; any other failure is not caught.
  QCoro::Task<CloseOutcome> close(till::CloseForm form, std::optional<LastTillWarningView> lastTillWarning,
                                  std::optional<QString> ownTillId, CloseHooks hooks);

 private:
  QCoro::Task<CloseOutcome> run(till::CloseForm form, std::optional<LastTillWarningView> lastTillWarning,
                                std::optional<QString> ownTillId, CloseHooks hooks);

  std::shared_ptr<KavroBridge> core_;
  SingleFlight<CloseOutcome> flight_;
};

}  // namespace kavro
