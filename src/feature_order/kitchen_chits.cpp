/*
 * Connects the order screen's widgets to kitchen printing and chit previews. The free coroutines
 * take what they need from the ref first, wait for the core, the printer or a sheet, and then
 * check that the asking widget still exists before they touch it. The line's sheet keeps a current
 * copy of its cart line through rebuild(), and its buttons pass that copy to the same preview
 * coroutine or to the kitchen notifier.
 */
#include "feature_order/kitchen_chits.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app_core/app_toast.h"
#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/printer_service.h"
#include "app_core/receipt_printing.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/sheet.h"
#include "design_system/tokens/kavro_type.h"
#include "feature_checkout/chit_preview.h"
#include "feature_order/cart_note_editors.h"
#include "feature_order/kitchen_chit_controller.h"
#include "order_hub/cart_notes.h"
#include "order_hub/catalog_state.h"
#include "order_hub/kitchen_printing.h"
#include "order_hub/order_providers.h"
#include "state/wiring.h"
#include "toolkit/async.h"

namespace kavro {

QCoro::Task<> printWholeCartToKitchen(QWidget* context, WidgetRef& ref, CartPlace place,
                                      std::optional<QString> tableLabel, std::optional<QString> ticketRef) {
  // The widget may be destroyed while the print is awaited, so only a guarded pointer to it
  // crosses the wait.
  const QPointer<QWidget> where(context);
  KitchenScope scope(ref, place);
  QCoro::Task<PrintResult> printing = printWholeCartChit(scope.core, scope.printer, place.cart(), scope.lines,
                                                         std::move(tableLabel), std::move(ticketRef), scope.report);
  const PrintResult result = co_await std::move(printing);
  // The notes and the cart are read again only after a successful print; any other result leaves
  // them as they are.
  if (result.state == PrintState::printed) {
    QCoro::Task<> after = scope.notesMayHaveGone();
    co_await std::move(after);
  }
  // The refresh above runs even when the widget is gone; only the message to the person depends on
  // it.
  if (where) sayChitPrint(*scope.toasts, *scope.core, result);
}

QCoro::Task<> previewWholeCartKitchenChit(QWidget* context, WidgetRef& ref, CartPlace place,
                                          std::optional<QString> tableLabel, std::optional<QString> ticketRef) {
  // This lambda is a coroutine, so its captures live in the lambda object and not in the
  // coroutine's frame. previewCartKitchenChit holds it as a by-value parameter until the sheet has
  // been awaited, which keeps `where` valid.
  ChitSheetView show = [where = QPointer<QWidget>(context)](CartKitchenChit chit, std::optional<CartId> cartId,
                                                           QList<CartLineView> lines) -> QCoro::Task<> {
    // The chit was built across a wait, so the widget is checked again before a sheet opens over
    // it. Returning here still lets the caller refresh the notes and the cart.
    if (!where) co_return;
    co_await showCartKitchenChitSheet(where, chit, cartId, lines);
  };
  return previewCartKitchenChit(ref, std::move(place), std::move(tableLabel), std::move(ticketRef), std::move(show));
}

// Unlike the whole cart's preview, this one reads neither the notes nor the cart again after its
// sheet closes.
QCoro::Task<> previewRowChit(QWidget* context, WidgetRef& ref, CartLineView line, CartPlace place,
                             std::optional<QString> tableLabel, std::optional<QString> ticketRef) {
  const QPointer<QWidget> where(context);
  const std::shared_ptr<KavroBridge> core = ref.read(bridgeProvider);
  AppToastNotifier& toasts = ref.notifier(appToastProvider);
  // `toasts` is a plain reference held across the wait; the token tells whether the notifier is
  // still there when a failure has to be said.
  const AliveToken toastsAlive = toasts.alive();
  std::optional<CartLineChit> chit;
  try {
    QCoro::Task<CartLineChit> building =
        buildCartLineChit(core, line.lineKey(), place.cart(), std::move(tableLabel), std::move(ticketRef));
    chit = co_await std::move(building);
  } catch (const std::exception&) {
    if (toastsAlive) sayChitPrint(toasts, *core, PrintState::failed);
    co_return;
  }
  if (!where) co_return;
  QCoro::Task<> sheet = showKitchenChitSheet(where, *chit, place.cart(), line);
  co_await std::move(sheet);
}

// ---- one line's kitchen sheet ----------------------------------------------------------------------

RowKitchenSheet::RowKitchenSheet(CartPlace place, CartLineView line, std::optional<QString> tableLabel,
                                 std::optional<QString> ticketRef, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      place_(std::move(place)),
      line_(line),
      current_(std::move(line)),
      tableLabel_(std::move(tableLabel)),
      ticketRef_(std::move(ticketRef)) {
  setObjectName(QStringLiteral("row-kitchen-sheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 16, 20, 24);
  column->setSpacing(12);
  name_ = new KavroClippedText(QString(), KavroType::title());
  // The actions read current_ when tapped, not when the sheet is made, so they work on the line as
  // the last rebuild left it.
  note_ = new KavroChip(QString(), [this] {
    launch(editLineKitchenNote(this, ref_, current_, place_), "line kitchen note");
  });
  note_->setObjectName(QStringLiteral("row-kitchen-note"));
  note_->setGlyph(KavroGlyph::note);
  preview_ = new KavroButton(QString(), [this] {
    launch(previewRowChit(this, ref_, current_, place_, tableLabel_, ticketRef_), "line chit preview");
  }, KavroButtonVariant::secondary);
  preview_->setObjectName(QStringLiteral("row-kitchen-preview"));
  recipe_ = new KavroButton(QString(), [this] { printWith(true); }, KavroButtonVariant::secondary);
  recipe_->setObjectName(QStringLiteral("row-kitchen-recipe"));
  recipe_->setGlyph(KavroGlyph::list);
  print_ = new KavroButton(QString(), [this] { printWith(false); }, KavroButtonVariant::primary);
  print_->setObjectName(QStringLiteral("row-kitchen-print"));
  print_->setGlyph(KavroGlyph::printer);
  column->addWidget(name_);
  column->addWidget(note_, 0, Qt::AlignLeading);
  column->addWidget(preview_);
  column->addWidget(recipe_);
  column->addWidget(print_);
  // Every label is still empty here; the first rebuild fills them once the widget is placed.
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

// Looks the line up again by its key on each cart change. line_ never changes: it supplies the key
// and stands in when the cart no longer has the line, so current_ always holds something to show
// and print.
void RowKitchenSheet::rebuild() {
  const CartState cart = ref_.watch(cartProvider(place_));
  const auto found = std::find_if(cart.lines.begin(), cart.lines.end(),
                                  [&](const CartLineView& l) { return l.lineKey() == line_.lineKey(); });
  current_ = found != cart.lines.end() ? *found : line_;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  name_->setText(current_.name());
  // A note of nothing but spaces counts as no note: the chip then shows its prompt and stays
  // unselected.
  const QString note = current_.kitchenNote().value_or(QString()).trimmed();
  note_->setLabel(note.isEmpty() ? tr("sell.kitchen_row_sheet_note") : note);
  note_->setSelected(!note.isEmpty());
  preview_->setLabel(tr("sell.kitchen_row_sheet_preview"));
  recipe_->setLabel(tr("sell.send_recipe"));
  ref_.watch(catalogProvider);  // the menu items say whether the line has a recipe
  recipe_->setVisible(ref_.notifier(kitchenProvider).lineHasRecipe(current_));
  print_->setLabel(tr("sell.kitchen_row_sheet_print"));
}

// The notifier and the line are taken before the sheet starts to close, so the print goes on with
// the line as it was shown at the tap.
void RowKitchenSheet::printWith(bool recipe) {
  KitchenNotifier& kitchen = ref_.notifier(kitchenProvider);
  const CartLineView line = current_;
  KavroSheet::close(this);
  launch(recipe ? kitchen.printRecipeChit(line, place_, tableLabel_, ticketRef_)
                : kitchen.printKitchenChit(line, place_, tableLabel_, ticketRef_),
         recipe ? "recipe chit" : "line chit");
}

QCoro::Task<> showRowKitchenSheet(QWidget* context, CartPlace place, CartLineView line,
                                  std::optional<QString> tableLabel, std::optional<QString> ticketRef) {
  // The builder owns copies of its arguments, so it does not depend on this function's parameters
  // when the sheet calls it.
  const SheetBuilder builder = [place, line, tableLabel, ticketRef] {
    return new RowKitchenSheet(place, line, tableLabel, ticketRef);
  };
  const SheetOptions options{.size = SheetSize::hug, .maxWidth = 540};
  // The sheet's bool result is dropped; only its closing matters here.
  QCoro::Task<std::optional<bool>> sheet = showKavroSheet<bool>(context, builder, options);
  co_await std::move(sheet);
}

}  // namespace kavro
