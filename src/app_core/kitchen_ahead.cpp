/*
 * Remembers, per cart and line key, the quantity already printed for the kitchen and subtracts it
 * from a round. printed raises the marks, keepOnly drops those of lines no longer listed, and
 * stillToSend reads them without changing them. Changes are made on a copy of the state and
 * published with setState.
 */
#include "app_core/kitchen_ahead.h"

#include <algorithm>

namespace kavro {

NotifierProvider<KitchenAheadNotifier> kitchenAheadProvider;

namespace {

QString keyOf(const std::optional<CartId>& cart) { return cart ? cart->wire() : QString(); }

}  // namespace

QList<CartLineView> linesStillToSend(const QList<CartLineView>& round, const LinesOnPaper& onPaper) {
  QList<CartLineView> out;
  for (const CartLineView& line : round) {
    const qint64 had = onPaper.value(line.lineKey(), 0);
    // With 2 on paper, a line of 5 goes out as 3, and a line of 2 or fewer is left out.
    if (had <= 0) out << line;
    else if (line.qty() > had) out << line.withQty(line.qty() - had);
  }
  return out;
}

void KitchenAheadNotifier::printed(const std::optional<CartId>& cart, const QList<CartLineView>& lines) {
  if (lines.isEmpty()) return;
  KitchenAhead next = state();
  LinesOnPaper& onPaper = next.byCart[keyOf(cart)];
  // The larger quantity is kept, not the sum: after a chit for 2, a reprint leaves 2 and a chit
  // for 3 makes it 3.
  for (const CartLineView& line : lines) onPaper[line.lineKey()] = std::max(onPaper.value(line.lineKey(), 0), line.qty());
  setState(std::move(next));
}

void KitchenAheadNotifier::keepOnly(const std::optional<CartId>& cart, const QList<CartLineView>& lines) {
  const auto it = state().byCart.constFind(keyOf(cart));
  if (it == state().byCart.cend()) return;
  LinesOnPaper kept;
  for (const CartLineView& line : lines)
    if (it->contains(line.lineKey())) kept.insert(line.lineKey(), it->value(line.lineKey()));
  if (kept == *it) return;
  KitchenAhead next = state();
  if (kept.isEmpty()) next.byCart.remove(keyOf(cart));
  else next.byCart.insert(keyOf(cart), kept);
  setState(std::move(next));
}

QList<CartLineView> KitchenAheadNotifier::stillToSend(const std::optional<CartId>& cart,
                                                      const QList<CartLineView>& round) const {
  return linesStillToSend(round, state().byCart.value(keyOf(cart)));
}

}  // namespace kavro
