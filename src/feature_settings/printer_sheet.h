#pragma once
// The printer settings sheet, opened from the done card after a charge. Until the settings screens are
// built, the sheet names the screen that belongs there.

#include <QWidget>

#include <QCoro/QCoroTask>

namespace kavro {

// Completes when the sheet has closed, without a result.
QCoro::Task<> showPrinterSheet(QWidget* context);

}  // namespace kavro
