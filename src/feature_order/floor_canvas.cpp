/*
 * Gathers what a table's glyph is drawn from: the table, its ticket, scale, status word and
 * booking line.
 */
#include "feature_order/floor_canvas.h"

#include "design_system/format.h"

namespace kavro::floor {

TableGlyphInputs glyphInputsFor(const FloorTableStateView& table, const std::optional<TicketView>& ticket, qreal scale,
                                const QString& seatsWord, const TableStatusWords& words, WallTime now) {
  TableGlyphInputs in{table, ticket};
  in.scale = scale;
  in.seatsWord = seatsWord;
  in.locale = words.locale;
  in.now = now;
  // A ready table takes the ready word if there is one. Otherwise wordFor chooses, and a held
  // draft counts there like a ticket.
  if (tableGlyphState(table, ticket, now) == TableGlyphState::ready && !words.ready.isEmpty())
    in.statusWord = words.ready;
  else
    in.statusWord = words.wordFor(table, ticket.has_value() || table.heldDraftId().has_value(), now);
  if (table.bookingName()) {
    const QString name = table.bookingName()->trimmed();
    if (!name.isEmpty()) {
      QString text = name;
      if (table.bookingTime() && words.time)
        text += QStringLiteral(" · ") + KavroFormat::ltr(words.time(*table.bookingTime()));
      in.bookingText = text;
    }
  }
  return in;
}

}  // namespace kavro::floor
