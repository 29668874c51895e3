#pragma once
// The cart's note editors (the order note, the kitchen note of the whole cart, a line's kitchen note)
// and the notes block under the cart's lines; the notes themselves are read through the order hub
// (order_hub/cart_notes.h).

#include <QCoro/QCoroTask>

#include <QString>
#include <QWidget>

#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "records/cart_place.h"
#include "state/widget_ref.h"

namespace kavro {

// Each opens its editor and completes once it closed and the note, if saved, is stored. A blank note
// is sent as none. A failed read or save is said; a failed save opens the editor again with the text.
QCoro::Task<> editCartNote(QWidget* context, WidgetRef& ref, CartPlace place);
QCoro::Task<> editCartKitchenNote(QWidget* context, WidgetRef& ref, CartPlace place);
// Then the cart is read again, so the line shows its note.
QCoro::Task<> editLineKitchenNote(QWidget* context, WidgetRef& ref, CartLineView line, CartPlace place);

// The editor sheet's content: title, the note field (prefilled, focused once the sheet came in) and
// the save button, which closes the sheet with the field's text.
class NoteEditor : public QWidget {
 public:
  NoteEditor(const QString& title, const QString& hint, const QString& text, const QString& saveLabel,
             QWidget* parent = nullptr);
};

// The order note's row ("cart-note-order-text") and the kitchen note's ("cart-note-kitchen-text", in
// the warning colour), each opening its editor; nothing when neither note has text.
class CartNotes : public QWidget {
 public:
  CartNotes(CartPlace place, int lineCount, QWidget* parent = nullptr);
  void setLineCount(int lineCount);

 private:
  class Row;
  void rebuild();

  WidgetRef ref_;
  CartPlace place_;
  int lineCount_;
  bool wired_ = false;
  Row* order_;
  Row* kitchen_;
};

}  // namespace kavro
