#pragma once
// The cash spot check and the blind close's figures, from a screen: the manager's PIN when the core
// does not simply allow it (the approval sheet over `context`), then the spot check's report in the
// report sheet titled "spot.title" (each print that ended printed recorded with the core, without
// waiting), and the drawer tick bumped once when that sheet closes.

#include <QCoro/QCoroTask>

#include <optional>

#include "core_bridge/generated/api/till_review.h"
#include "feature_till/till_close.h"

class QWidget;

namespace kavro {

// Asks the PIN through the cash spot approval sheet over `context`, with the decision's reason.
ApprovalAsker cashSpotPinAsker(QWidget* context);
// A refused spot check as a warning toast with a lock: the core's reason, "err.generic" when it gave none.
ActRefused cashSpotRefusal(QWidget* context);

// Nothing happens when the PIN is not given or `context` went on the way; a refusal is a toast.
QCoro::Task<> showCashSpot(QWidget* context);

// The close figures of a blind close; none when the PIN was not given or the core refused.
QCoro::Task<std::optional<CloseTillPreviewView>> unlockCloseFiguresFrom(QWidget* context);

}  // namespace kavro
