#pragma once
// A note's edit, apart from its editor: the note read when the editor opens, the person's text stored
// (a blank one clears it), then what follows a stored note. A refusal of the core is said and the
// typed text offered again, so a note is never lost without a word. The editor is the view handed in.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

#include "order_hub/cart_notes.h"

namespace kavro {

class OrderNotifier;

struct NoteEdit {
  CartNoteIo io;  // its read empty: the editor starts from the prefill
  std::function<QCoro::Task<>()> after;  // once the note is stored
};

// The editor over `text`: the text saved, or none when it closed without saving.
using NoteEditorView = std::function<QCoro::Task<std::optional<QString>>(QString text)>;

// Opens the editor until the note is stored or the editor is closed without saving.
QCoro::Task<> editNote(OrderNotifier& hub, NoteEdit edit, QString prefill, NoteEditorView editor);

}  // namespace kavro
