/*
 * Opens the cart's note editors and draws the block that shows the cart's notes. Each edit
 * function gathers what reads and writes a note, a step to run after the save and a view that
 * shows NoteEditor in a sheet, then hands them to editNote, which drives the edit. A saved
 * cart-wide note bumps a counter, while a saved line note reloads the cart. CartNotes watches both
 * cart-wide notes, fills or hides a row for each, and launches the same edit functions when a row
 * is tapped.
 */
#include "feature_order/cart_note_editors.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/field.h"
#include "design_system/glyphs.h"
#include "design_system/sheet.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "feature_order/cart_note_controller.h"
#include "order_hub/cart_notes.h"
#include "order_hub/order_providers.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/painted_control.h"

namespace kavro {

namespace {


// A value not there yet, an absent note and a note of blanks all come out as an empty string, so
// callers need a single isEmpty test. "  no onions " becomes "no onions".
QString trimmedOrEmpty(const AsyncValue<std::optional<QString>>& value) {
  if (!value.hasValue() || !value.value()) return QString();
  return value.value()->trimmed();
}

struct EditorTexts {
  QString title;
  QString hint;
  QString save;
};

EditorTexts editorTexts(KavroBridge& core, const char* title, const char* hint) {
  return {trKey(core, QString::fromLatin1(title)), trKey(core, QString::fromLatin1(hint)),
          trKey(core, QStringLiteral("common.save"))};
}

QCoro::Task<std::optional<QString>> showNoteEditor(QWidget* context, EditorTexts texts, QString text) {
  // The builder holds its own copies of the texts. An empty QString from the sheet is a saved
  // blank note, which differs from std::nullopt, a sheet closed without saving.
  SheetBuilder body = [texts, text] { return new NoteEditor(texts.title, texts.hint, text, texts.save); };
  QCoro::Task<std::optional<QString>> sheet =
      showKavroSheet<QString>(context, std::move(body), SheetOptions{.size = SheetSize::hug, .maxWidth = 540});
  co_return co_await std::move(sheet);
}

// One note's editor over `context`, with its title and hint, and what it reads and writes.
QCoro::Task<> editNoteOver(QWidget* context, WidgetRef& ref, const char* title, const char* hint, NoteEdit edit,
                           QString prefill) {
  const EditorTexts texts = editorTexts(*ref.read(bridgeProvider), title, hint);
  // The context widget can be destroyed before the editor is shown or shown again, so it is held
  // by QPointer. Once it is gone the view answers as if the editor had been closed without saving.
  NoteEditorView editor = [where = QPointer<QWidget>(context), texts](QString text) -> QCoro::Task<std::optional<QString>> {
    if (!where) co_return std::nullopt;
    co_return co_await showNoteEditor(where, texts, std::move(text));
  };
  return editNote(ref.notifier(orderProvider), std::move(edit), std::move(prefill), std::move(editor));
}

// The counter's alive token is captured beside the reference and tested before the bump, because
// the counter may be gone by the time the note is stored.
std::function<QCoro::Task<>()> bumpAfter(WidgetRef& ref, NotifierProvider<CounterNotifier>& tick) {
  CounterNotifier& counter = ref.notifier(tick);
  return [&counter, alive = counter.alive()]() -> QCoro::Task<> {
    if (alive) counter.bump();
    co_return;
  };
}

// A note of the whole cart: read when its editor opens, and cached.
struct CachedNote {
  // The title and hint are text keys, not words. The io function and the tick must belong to the
  // same note, since the tick is what gets bumped after that io has stored it.
  const char* title;
  const char* hint;
  CartNoteIo (*io)(std::shared_ptr<KavroBridge>, const CartPlace&);
  NotifierProvider<CounterNotifier>* tick;
};

QCoro::Task<> editCachedNote(QWidget* context, WidgetRef& ref, CartPlace place, CachedNote note) {
  return editNoteOver(context, ref, note.title, note.hint,
                  {.io = note.io(ref.read(bridgeProvider), place), .after = bumpAfter(ref, *note.tick)}, QString());
}

}  // namespace

QCoro::Task<> editCartNote(QWidget* context, WidgetRef& ref, CartPlace place) {
  // The ref is used only while this call is being made, before the co_await. What the edit needs
  // later is captured in the NoteEdit and the view.
  QCoro::Task<> edit = editCachedNote(context, ref, std::move(place),
                                      {"sell.note_title", "sell.note_hint", &cartNoteIo, &cartNotesReadTickProvider});
  co_await std::move(edit);
}

QCoro::Task<> editCartKitchenNote(QWidget* context, WidgetRef& ref, CartPlace place) {
  QCoro::Task<> edit = editCachedNote(context, ref, std::move(place),
                                      {"sell.cart_kitchen_note_title", "sell.cart_kitchen_note_hint", &cartKitchenNoteIo,
                                       &cartKitchenNotesReadTickProvider});
  co_await std::move(edit);
}

QCoro::Task<> editLineKitchenNote(QWidget* context, WidgetRef& ref, CartLineView line, CartPlace place) {
  // The notifier is the one for this place, so the reload after the save reaches the cart that
  // holds the line.
  CartNotifier& cart = ref.notifier(cartProvider(place));
  NoteEdit edit{.io = lineKitchenNoteIo(ref.read(bridgeProvider), place, line.lineKey()),
                .after = [&cart, alive = cart.alive()]() -> QCoro::Task<> {
                  // A cart notifier that went away during the edit is left alone. The note is
                  // already stored at this point, so only the reload is skipped.
                  if (alive) co_await cart.load();
                }};
  // The prefill is the note the line view already carries, or an empty text when the line has
  // none.
  return editNoteOver(context, ref, "sell.kitchen_note_title", "sell.kitchen_note_hint", std::move(edit),
                  line.kitchenNote().value_or(QString()));
}

// ---- the editor ------------------------------------------------------------------------------------

NoteEditor::NoteEditor(const QString& title, const QString& hint, const QString& text, const QString& saveLabel,
                       QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("note.editor"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(16);
  auto* heading = new KavroClippedText(title, KavroType::h3(), this);
  heading->setColor(KavroColors::of(this).text);
  column->addWidget(heading);
  // One line and one action: Enter saves as the button does.
  const auto save = [this](const QString& typed) { KavroSheet::close(this, typed); };
  auto* field = new KavroField(nullptr,
                               {.kind = KavroFieldKind::note,
                                .hint = hint,
                                .icon = QStringLiteral("text.bubble"),
                                .onSubmitted = save,
                                .autofocus = true,
                                .textInputAction = KavroInputAction::done},
                               this);
  field->setObjectName(QStringLiteral("note.field"));
  field->input()->setText(text);
  column->addWidget(field);
  auto* button = new KavroButton(saveLabel, nullptr, KavroButtonVariant::primary, KavroButtonSize::regular, this);
  button->setObjectName(QStringLiteral("note.save"));
  // The text is read from the field at the tap, not when the button is made, so the button and
  // Enter both send what is typed at that moment.
  button->setAction([save, field] { save(field->text()); });
  column->addWidget(button);
}

// ---- the notes block -------------------------------------------------------------------------------

// One note: its glyph and "title · note", wrapping; a button whose tap opens its editor.
class CartNotes::Row : public PaintedControl {
 public:
  Row(KavroGlyph glyph, const char* name, QWidget* parent) : PaintedControl(parent) {
    setObjectName(QString::fromLatin1(name));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    icon_ = new KavroGlyphIcon(glyph, 16, this);
    row->addWidget(icon_, 0, Qt::AlignTop);
    text_ = new KavroClippedText(QString(), KavroType::bodySm(), this);
    text_->label().setOptions({20, Qt::AlignLeading | Qt::AlignTop, Qt::LayoutDirectionAuto});
    row->addWidget(text_, 1);
  }
  // Fills the row in place and shows it. The accessible name and the tap handler are replaced
  // together with the text, so a row used again keeps nothing of the previous note.
  void present(const QString& text, std::optional<QColor> color, std::function<void()> onTap) {
    // Starts at the column's start whatever script the note is in.
    text_->label().setOptions({20, Qt::AlignLeading | Qt::AlignTop, layoutDirection()});
    text_->setText(text);
    text_->setColor(color);
    icon_->setColor(color);
    setAccessibleName(text);
    setOnTap(std::move(onTap));
    setVisible(true);
  }
  QString text() const { return text_->label().text(); }

 protected:
  // Nothing to paint here: the glyph and the text are child widgets that paint themselves.
  void paintContent(QPainter&) override {}

 private:
  KavroGlyphIcon* icon_;
  KavroClippedText* text_;
};

CartNotes::CartNotes(CartPlace place, int lineCount, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), place_(std::move(place)), lineCount_(lineCount) {
  setObjectName(QStringLiteral("cart-notes"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  order_ = new Row(KavroGlyph::note, "cart-note-order-text", this);
  kitchen_ = new Row(KavroGlyph::chef, "cart-note-kitchen-text", this);
  column->addWidget(order_);
  column->addWidget(kitchen_);
  // Both rows and the block start hidden, so no empty row shows before the first rebuild has read
  // the notes.
  order_->hide();
  kitchen_->hide();
  setVisible(false);
  // The first rebuild waits until the widget is placed. A line count set before that is only
  // stored, and this rebuild picks it up.
  whenPlaced(this, [this] {
    wired_ = true;
    ref_.rebuildNow();
  });
}

// The line count is part of the key the notes are watched under: going from 2 to 3 lines makes
// rebuild watch CartNoteKey{place_, 3}. An equal count changes nothing and returns early.
void CartNotes::setLineCount(int lineCount) {
  if (lineCount == lineCount_) return;
  lineCount_ = lineCount;
  if (wired_) ref_.rebuildNow();
}

void CartNotes::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const CartNoteKey key{place_, lineCount_};
  // Both notes are watched before any branch, so a change of either one leads to a new rebuild
  // even while its row is hidden.
  const QString note = trimmedOrEmpty(ref_.watch(cartNoteProvider(key)));
  const QString kitchen = trimmedOrEmpty(ref_.watch(cartKitchenNoteProvider(key)));
  const QString joint = QStringLiteral(" · ");
  if (note.isEmpty()) {
    order_->hide();
  } else {
    order_->present(trKey(*core, QStringLiteral("sell.note")) + joint + note, std::nullopt, [this] {
      launch(editCartNote(this, ref_, place_), "cart note");
    });
  }
  if (kitchen.isEmpty()) {
    kitchen_->hide();
  } else {
    kitchen_->present(trKey(*core, QStringLiteral("sell.kitchen_note")) + joint + kitchen,
                   KavroColors::of(this).warning, [this] {
                     launch(editCartKitchenNote(this, ref_, place_), "cart kitchen note");
                   });
  }
  // With both notes empty the whole block hides, so a layout around it keeps no space for it.
  setVisible(!note.isEmpty() || !kitchen.isEmpty());
}

}  // namespace kavro
