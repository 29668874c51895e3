#pragma once
// One section of the floor plan: tables without a usable position spread into rows, the plan's bounds
// and scale, each table's glyph placed and turned on a dot grid, the move roles, and the frame that
// pans, zooms, scrolls or only shows the plan.

#include <QList>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

#include "feature_order/floor_words.h"
#include "feature_order/table_glyph.h"

namespace kavro::floor {

// What a glyph of the plan is given for one table with its live ticket at `now`.
TableGlyphInputs glyphInputsFor(const FloorTableStateView& table, const std::optional<TicketView>& ticket, qreal scale,
                                const QString& seatsWord, const TableStatusWords& words, WallTime now);

}  // namespace kavro::floor
