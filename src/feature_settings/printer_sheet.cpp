#include "feature_settings/printer_sheet.h"

#include "design_system/sheet.h"
#include "feature_checkout/pending_page.h"

namespace kavro {

QCoro::Task<> showPrinterSheet(QWidget* context) {
  QCoro::Task<std::optional<bool>> shown = showKavroSheet<bool>(
      context,
      [] { return new PendingPage(QStringLiteral("settings.printer"), QStringLiteral("printer"),
                                  QStringLiteral("printer-sheet")); },
      SheetOptions{.size = SheetSize::large});
  co_await std::move(shown);
}

}  // namespace kavro
