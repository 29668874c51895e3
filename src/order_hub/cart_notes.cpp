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

CartNoteIo cartNoteIo(std::shared_ptr<KavroBridge> core, std::optional<QString> tableId) {
  return {.read = [core, tableId] { return core->cartNote(tableId); },
          .write = [core, tableId](std::optional<QString> text) { return core->cartSetNote(tableId, text); }};
}

CartNoteIo cartKitchenNoteIo(std::shared_ptr<KavroBridge> core, std::optional<QString> tableId) {
  return {.read = [core, tableId] { return core->cartKitchenNote(tableId); },
          .write = [core, tableId](std::optional<QString> text) { return core->cartSetKitchenNote(tableId, text); }};
}

CartNoteIo lineKitchenNoteIo(std::shared_ptr<KavroBridge> core, std::optional<QString> tableId, QString lineKey) {
  return {.read = nullptr,
          .write = [core, tableId, lineKey](std::optional<QString> text) {
            return core->cartSetLineKitchenNote(tableId, lineKey, text);
          }};
}

}  // namespace kavro
