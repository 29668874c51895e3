#include "order_hub/cart_notes.h"

#include "app_core/core_access.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

namespace {

using NoteRead = QCoro::Task<std::optional<QString>> (KavroBridge::*)(const std::optional<QString>&);

// A cached read is quiet: a failure shows no note.
QCoro::Task<std::optional<QString>> readNote(Ref& ref, const CartNoteKey& key, NoteRead read,
                                             NotifierProvider<CounterNotifier>& tick) {
  ref.watch(tick);
  const std::shared_ptr<KavroBridge> core = ref.read(bridgeProvider);
  const std::optional<QString> tableId = key.first;
  try {
    co_return co_await ((*core).*read)(tableId);
  } catch (const KavroError&) {
    co_return std::nullopt;
  }
}

}  // namespace

NotifierProvider<CounterNotifier> cartNotesReadTickProvider;
NotifierProvider<CounterNotifier> cartKitchenNotesReadTickProvider;

FutureFamily<std::optional<QString>, CartNoteKey> cartNoteProvider([](Ref& ref, const CartNoteKey& key) {
  return readNote(ref, key, &KavroBridge::cartNote, cartNotesReadTickProvider);
});
FutureFamily<std::optional<QString>, CartNoteKey> cartKitchenNoteProvider([](Ref& ref, const CartNoteKey& key) {
  return readNote(ref, key, &KavroBridge::cartKitchenNote, cartKitchenNotesReadTickProvider);
});

}  // namespace kavro
