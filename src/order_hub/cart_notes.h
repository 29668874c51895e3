#pragma once
// The cart's notes: the order note and the kitchen note of the whole cart, read once per cart and
// line count and read again after a save. Their editors and the notes block under the cart's lines
// are the selling screens' (feature_order/cart_note_editors.h).

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app_core/value_notifiers.h"
#include "records/cart_place.h"
#include "state/async_provider.h"

namespace kavro {

class KavroBridge;

// (the cart's place, its line count: part of the key only, so a new line reads again) -> the note.
using CartNoteKey = std::pair<CartPlace, int>;
extern FutureFamily<std::optional<QString>, CartNoteKey> cartNoteProvider;
extern FutureFamily<std::optional<QString>, CartNoteKey> cartKitchenNoteProvider;
// Bumped after a save (and after a whole-cart kitchen chit printed): every cached note reads again.
extern NotifierProvider<CounterNotifier> cartNotesReadTickProvider;
extern NotifierProvider<CounterNotifier> cartKitchenNotesReadTickProvider;

// What a note's editor reads and stores, for the cart of `place`. The editors
// are widgets: the core is reached from here.
struct CartNoteIo {
  std::function<QCoro::Task<std::optional<QString>>()> read;  // empty: the editor starts from its prefill
  std::function<QCoro::Task<>(std::optional<QString>)> write;  // none clears the note
};
CartNoteIo cartNoteIo(std::shared_ptr<KavroBridge> core, const CartPlace& place);
CartNoteIo cartKitchenNoteIo(std::shared_ptr<KavroBridge> core, const CartPlace& place);
CartNoteIo lineKitchenNoteIo(std::shared_ptr<KavroBridge> core, const CartPlace& place, QString lineKey);

}  // namespace kavro
