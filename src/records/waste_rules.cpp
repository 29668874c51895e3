/*
 * Turns what the user typed and picked into a write-off input, and works out which review rows a
 * batch covers. buildInput takes the form's text through parseQuantity and gives nothing without a
 * target or a valid quantity. The row functions hold no state and share one convention, an empty
 * chosen list standing for every listed row, so a change to it must reach them all.
 */
#include "records/waste_rules.h"

#include <cmath>

namespace kavro::waste {

std::optional<double> parseQuantity(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value) || value <= 0 || value > kMaxQuantity) return std::nullopt;
  return value;
}

std::optional<WasteInput> buildInput(const WasteForm& form) {
  if (!form.targetId) return std::nullopt;
  const std::optional<double> quantity = parseQuantity(form.quantityText);
  if (!quantity) return std::nullopt;
  const QString note = form.note.trimmed();
  // For a menu item the form's unit is ignored, so one left over from an ingredient is not sent.
  const bool item = form.kind == kMenuItem;
  return WasteInput({.kind = form.kind,
                     .targetId = *form.targetId,
                     .size = item ? form.size : std::nullopt,
                     .quantity = *quantity,
                     .unit = item ? kPieces : form.unit,
                     .reason = form.reason,
                     .note = note.isEmpty() ? std::nullopt : std::optional<QString>(note)});
}

QString quantityText(double quantity) {
  // 10.0 goes "10.000", "10.", "10": the point stops the loop before it eats the whole number's
  // zero. -0.0004 rounds to "-0.000" and ends as "-0", hence the last check.
  QString text = QString::number(quantity, 'f', 3);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  if (text == QLatin1String("-0")) return QStringLiteral("0");
  return text;
}

}  // namespace kavro::waste

namespace kavro::review {

bool isChosen(const QList<QString>& chosen, const QString& actionId) {
  return chosen.isEmpty() || chosen.contains(actionId);
}

QList<QString> toggled(const QList<QString>& chosen, const QList<ManagerActionView>& actions, const QString& tappedId) {
  QList<QString> next = chosen;
  // The implied "all" is spelled out first: with A, B and C listed, tapping B gives A and C.
  if (next.isEmpty()) {
    for (const ManagerActionView& action : actions)
      if (action.id() != tappedId) next << action.id();
    return next;
  }
  if (!next.removeOne(tappedId)) next << tappedId;
  return next;
}

QList<QString> idsToAuthorize(const QList<QString>& chosen, const QList<ManagerActionView>& actions) {
  QList<QString> ids;
  if (chosen.isEmpty()) {
    for (const ManagerActionView& action : actions) ids << action.id();
    return ids;
  }
  // Only rows still listed: a refresh may have taken some away while the choice stood.
  for (const QString& id : chosen)
    for (const ManagerActionView& action : actions)
      if (action.id() == id) {
        ids << id;
        break;
      }
  return ids;
}

}  // namespace kavro::review
