#pragma once
// The cart's notes: the order note and the kitchen note of the whole cart, read once per cart and
// line count and read again after a save. Their editors and the notes block under the cart's lines
// are the selling screens' (feature_order/cart_note_editors.h).

#include <QString>

#include <optional>
#include <utility>

#include "app_core/value_notifiers.h"
#include "state/async_provider.h"

namespace kavro {

// (table id, the cart's line count: part of the key only, so a new line reads again) -> the note.
using CartNoteKey = std::pair<std::optional<QString>, int>;
extern FutureFamily<std::optional<QString>, CartNoteKey> cartNoteProvider;
extern FutureFamily<std::optional<QString>, CartNoteKey> cartKitchenNoteProvider;
// Bumped after a save (and after a whole-cart kitchen chit printed): every cached note reads again.
extern NotifierProvider<CounterNotifier> cartNotesReadTickProvider;
extern NotifierProvider<CounterNotifier> cartKitchenNotesReadTickProvider;

}  // namespace kavro
