/*
 * Connects cart notes to the core in two ways. The providers give cached reads that run again when
 * their tick changes and treat a failure as no note. The CartNoteIo makers pair a direct read with
 * a write, or give a write alone, and handle no errors themselves.
 */
#include "order_hub/cart_notes.h"

#include "app_core/core_access.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

namespace {

using NoteRead = QCoro::Task<std::optional<QString>> (KavroBridge::*)(const std::optional<CartId>&);

// A cached read is quiet: a failure shows no note.
QCoro::Task<std::optional<QString>> readNote(Ref& ref, const CartNoteKey& key, NoteRead read,
                                             NotifierProvider<CounterNotifier>& tick) {
  // Watching the tick is what makes a cached note go stale: a change to it runs this read again.
  ref.watch(tick);
  const std::shared_ptr<KavroBridge> core = ref.read(bridgeProvider);
  // A local copy lives in the coroutine's frame, so the reference passed to the core stays valid
  // during the wait.
  const std::optional<CartId> cartId = key.first.cart();
  try {
    co_return co_await ((*core).*read)(cartId);
  } catch (const KavroError&) {
    co_return std::nullopt;
  }
}

}  // namespace

// Separate ticks, so that renewing one kind of note does not reread the other.
NotifierProvider<CounterNotifier> cartNotesReadTickProvider;
NotifierProvider<CounterNotifier> cartKitchenNotesReadTickProvider;

FutureFamily<std::optional<QString>, CartNoteKey> cartNoteProvider([](Ref& ref, const CartNoteKey& key) {
  return readNote(ref, key, &KavroBridge::cartNote, cartNotesReadTickProvider);
});
FutureFamily<std::optional<QString>, CartNoteKey> cartKitchenNoteProvider([](Ref& ref, const CartNoteKey& key) {
  return readNote(ref, key, &KavroBridge::cartKitchenNote, cartKitchenNotesReadTickProvider);
});

CartNoteIo cartNoteIo(std::shared_ptr<KavroBridge> core, const CartPlace& place) {
  // The lambdas hold the core and the cart id by value, so they may outlive `place`.
  return {.read = [core, cartId = place.cart()] { return core->cartNote(cartId); },
          .write = [core, cartId = place.cart()](std::optional<QString> text) { return core->cartSetNote(cartId, text); }};
}

CartNoteIo cartKitchenNoteIo(std::shared_ptr<KavroBridge> core, const CartPlace& place) {
  return {.read = [core, cartId = place.cart()] { return core->cartKitchenNote(cartId); },
          .write = [core, cartId = place.cart()](std::optional<QString> text) {
            return core->cartSetKitchenNote(cartId, text);
          }};
}

CartNoteIo lineKitchenNoteIo(std::shared_ptr<KavroBridge> core, const CartPlace& place, QString lineKey) {
  // There is no read for a line's note, so a caller must test for it before calling.
  return {.read = nullptr,
          .write = [core, cartId = place.cart(), lineKey](std::optional<QString> text) {
            return core->cartSetLineKitchenNote(cartId, lineKey, text);
          }};
}

}  // namespace kavro
