#pragma once
// How the front-end builds a write-off and reads the core's waste and review records: the typed
// quantity, the input the waste screen sends, stock quantities as text, and the ids a batch
// authorization sends. Pure functions shared by the waste screen and the manager review.

#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/waste.h"

namespace kavro::waste {

inline const QString kMenuItem = QStringLiteral("menu_item");
inline const QString kIngredient = QStringLiteral("ingredient");
inline const QString kPieces = QStringLiteral("pcs");

// No write-off is this large in any unit; the core refuses more as well.
inline constexpr double kMaxQuantity = 100000;

// The quantity field's text, trimmed, as a number above 0 and at most kMaxQuantity; none for text that
// does not parse, is not finite ("inf", "1e999") or is out of that range.
std::optional<double> parseQuantity(const QString& text);

// What the waste screen holds while the user picks.
struct WasteForm {
  QString kind = kMenuItem;
  std::optional<QString> targetId;
  std::optional<QString> size;
  QString quantityText;
  QString unit = kPieces;  // menu items always go in pieces
  QString reason;          // "" while none is picked
  QString note;
};

// The input to preview and record: only with a pick and a quantity that parses.
std::optional<WasteInput> buildInput(const WasteForm& form);

// A stock quantity: 3 decimals, then trailing zeros and a trailing point dropped (2.0 is "2").
QString quantityText(double quantity);

}  // namespace kavro::waste

namespace kavro::review {

// The rows drawn as chosen: with nothing chosen, every row.
bool isChosen(const QList<QString>& chosen, const QString& actionId);
// A tap on a row: the first tap chooses every other listed action; later taps toggle the row.
QList<QString> toggled(const QList<QString>& chosen, const QList<ManagerActionView>& actions, const QString& tappedId);
// The ids a batch authorizes: always explicit, the chosen ones in the order chosen, or every listed
// row when nothing was narrowed. An empty list is no authorization at all.
QList<QString> idsToAuthorize(const QList<QString>& chosen, const QList<ManagerActionView>& actions);

}  // namespace kavro::review
