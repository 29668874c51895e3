/*
 * Turns held drafts, cart details and staff-drink failures into the texts and inputs the front-end
 * needs. A draft's title is filtered first, then combined with its table label, and the discard
 * question reuses that result before falling back to a general wording. The functions keep no
 * state; those that need translated words take the core as an argument.
 */
#include "records/held_order_rules.h"

#include <algorithm>
#include <numeric>

#include "records/cart_rules.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/uitext.h"
#include "toolkit/bidi_text.h"

namespace kavro::held {

std::optional<QString> draftTitle(const DraftView& draft) {
  const QString name = draft.name().trimmed();
  if (name.isEmpty() || cart::looksLikeClockTime(name)) return std::nullopt;
  return name;
}

std::optional<QString> chipTitle(const std::optional<QString>& name, const std::optional<QString>& tableLabel) {
  const bool hasLabel = tableLabel && !tableLabel->isEmpty();
  if (!hasLabel) return name;
  if (!name) return tableLabel;
  // Each side isolated: a Latin name beside a Latin label would otherwise read label-first in Arabic.
  return bidi::isolate(*name) + QStringLiteral(" · ") + bidi::isolate(*tableLabel);
}

QString discardName(KavroBridge& core, const DraftView& draft) {
  if (const std::optional<QString> title = chipTitle(draftTitle(draft), draft.tableLabel())) return *title;
  return trKey(core, QStringLiteral("drafts.this_order"));
}

QList<int> tabNumbers(const QList<QString>& stamps) {
  QList<int> order(stamps.size());
  std::iota(order.begin(), order.end(), 0);
  // Positions are sorted, not the stamps, so that each rank can be written back to its order's own
  // place. For "b", "a", "b" the sorted positions are 1, 0, 2 and the numbers returned are 2, 1,
  // 3. An empty stamp sorts first.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return stamps[a] < stamps[b]; });
  QList<int> numbers(stamps.size());
  for (int rank = 0; rank < order.size(); ++rank) numbers[order[rank]] = rank + 1;
  return numbers;
}

HeldParkInput parkInputOf(const CartMeta& meta) {
  return HeldParkInput(meta.name(), meta.draftId(), meta.startedAt());
}

StaffDrinkInput staffDrinkInputOf(const CartLineView& line, const QString& note) {
  const std::optional<QString> marked = line.staffDrink() ? std::optional<QString>(line.lineKey()) : std::nullopt;
  // Clamped before the cast, since a negative quantity would wrap to a huge unsigned one: -1 is
  // sent as 0.
  return StaffDrinkInput({.itemId = line.itemId(),
                          .sizeLabel = line.sizeLabel(),
                          .qty = quint32(std::clamp<qint64>(line.qty(), 0, UINT32_MAX)),
                          .note = note,
                          .markedLineKey = marked});
}

QString staffDrinkErrorText(KavroBridge& core, const KavroError& error) {
  // A blank action or detail falls through to the human message, so the sheet does not show an
  // empty failure because of it.
  if (const auto* forbidden = error.asForbidden(); forbidden && !forbidden->action.trimmed().isEmpty())
    return forbidden->action;
  if (const auto* invalid = error.asValidation(); invalid && !invalid->detail.trimmed().isEmpty())
    return KavroErrorMessage::orText([&](const QString& key) { return trKey(core, key); }, invalid->detail);
  return KavroErrorMessage::humanMessage(core, error);
}

}  // namespace kavro::held
