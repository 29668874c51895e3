/*
 * Pairs a navigator with a route built for it, and leaves the push to the caller.
 */
#include "design_system/sheet.h"

#include "design_system/panel.h"
#include "design_system/sheet_route.h"

namespace kavro {

SheetPlacement placeKavroSheet(QWidget* context, SheetBuilder builder, const SheetOptions& options) {
  if (KavroPanelHost* host = KavroPanelHost::maybeOf(context)) {
    // The builder is not moved here, because a null page falls through to the sheet route, which
    // still needs it.
    if (std::unique_ptr<Route> page = host->preparePage(context, builder, options.tone)) {
      return {host->navigator(), std::move(page)};
    }
  }
  return {overlayNavigatorOf(context), std::make_unique<KavroSheetRoute>(std::move(builder), options)};
}

}  // namespace kavro
