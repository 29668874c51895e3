/*
 * Runs one note edit from loading to saving. The text is read if a reader is given, shown in the
 * editor and written back; a failed write reports the error and opens the editor again. Closing
 * the editor without saving ends the edit with nothing written.
 */
#include "feature_order/cart_note_controller.h"

#include "core_bridge/generated/api/error.h"
#include "order_hub/order_providers.h"

namespace kavro {

namespace {

// The text as stored: trimmed, none when blank.
std::optional<QString> noneWhenBlank(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

}  // namespace

QCoro::Task<> editNote(OrderNotifier& hub, NoteEdit edit, QString prefill, NoteEditorView editor) {
  const AliveToken hubAlive = hub.alive();
  QString text = std::move(prefill);
  if (edit.io.read) {
    try {
      QCoro::Task<std::optional<QString>> read = edit.io.read();
      // A stored note replaces the prefill, and so does the lack of one, which gives an empty
      // text.
      text = (co_await std::move(read)).value_or(QString());
    } catch (const KavroError& error) {
      if (hubAlive) hub.fail(error);
      co_return;
    }
  }
  for (;;) {
    if (!hubAlive) co_return;
    QCoro::Task<std::optional<QString>> editing = editor(text);
    const std::optional<QString> saved = co_await std::move(editing);
    if (!saved || !hubAlive) co_return;
    try {
      QCoro::Task<> write = edit.io.write(noneWhenBlank(*saved));
      co_await std::move(write);
    } catch (const KavroError& error) {
      if (!hubAlive) co_return;
      hub.fail(error);
      // Keeps what was typed, untrimmed, so the reopened editor starts from it.
      text = *saved;
      continue;
    }
    if (!hubAlive) co_return;
    // Runs only after a successful write.
    QCoro::Task<> after = edit.after();
    co_await std::move(after);
    co_return;
  }
}

}  // namespace kavro
