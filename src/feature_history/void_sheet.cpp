/*
 * Voids one sale through a form state of reason, busy and error. The sheet's chips and buttons
 * call the notifier, which runs the void over the bridge and writes the outcome back into that
 * state; rebuild() watches the state and puts it on the widgets. The note is not part of the
 * state: it stays in its text controller and is read when the user confirms. The sheet closes
 * itself with true only after a void that went through.
 */
#include "feature_history/void_sheet.h"

#include <QStringList>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/field.h"
#include "design_system/page.h"
#include "design_system/sheet.h"
#include "feature_history/orders_table.h"
#include "records/order_act_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"

namespace kavro {

NotifierProvider<VoidFormNotifier> voidFormProvider(Lifetime::autoDispose);

// Picking a reason also drops the error of a refused attempt. The explicit nullopt clears the
// field, while fields left out of the Change, such as busy, keep their value.
void VoidFormNotifier::selectReason(const QString& code) {
  setState(state().with({.reason = code, .error = std::nullopt}));
}

QCoro::Task<bool> VoidFormNotifier::confirm(ApprovalAsker ask, QString note, OrderId orderId) {
  // Taken before anything is awaited: the notifier can go while the void runs, so the code that
  // resumes later checks this token before it touches the state.
  const AliveToken alive = this->alive();
  // While a void is being sent, another confirm ends here with false and starts nothing.
  if (state().busy) co_return false;
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  OrderActHooks hooks = ref().notifier(orderActBookkeepingProvider).hooks();
  // Locks the form and clears the last error once the act reports sending, not already at the tap.
  hooks.sending = [this, alive] {
    if (alive) setState(state().with({.busy = true, .error = std::nullopt}));
  };
  // Built before the co_await: GCC 12 may destroy temporaries of a co_await expression twice.
  QCoro::Task<OrderActResult> voiding =
      confirmVoid(core, VoidRequest{orderId, state().reason, note}, std::move(ask), std::move(hooks));
  const OrderActResult result = co_await std::move(voiding);
  // With the notifier gone there is no state left to write, but the caller still learns whether
  // the sale was voided.
  if (!alive) co_return result.outcome == OrderActResult::Outcome::done;
  switch (result.outcome) {
    case OrderActResult::Outcome::done:
      co_return true;  // stays busy while the sheet leaves
    // Leaves the state alone, so no error appears.
    case OrderActResult::Outcome::stopped:
      co_return false;
    case OrderActResult::Outcome::refused:
      // Unlocks the form and shows why; the chosen reason stays, so the user can try again at
      // once.
      setState(state().with({.busy = false, .error = result.error}));
      co_return false;
  }
  co_return false;
}

// Creates each widget once, with empty labels; rebuild() fills in the texts and reuses the
// widgets. The first rebuild waits until the sheet is placed, as it needs all the widgets made
// here.
VoidSheet::VoidSheet(OrderSummaryView sale, ManagerAsker ask, QWidget* parent)
    : ActSheetFrame(parent), sale_(std::move(sale)), ask_(std::move(ask)), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("void-sheet"));
  QVBoxLayout* column = this->column();
  close_ = new KavroHeaderAction(KavroGlyph::close, [this] { KavroSheet::close(this, false); });
  close_->setObjectName(QStringLiteral("void.close"));
  header()->setActions({close_});
  teach_ = new MutedText;
  column->addWidget(teach_);
  reasonHeader_ = new KavroSectionHeader(QString());
  column->addWidget(reasonHeader_);
  for (const order_acts::Reason& reason : order_acts::voidReasons()) {
    // The code is captured by value, so the chip's handler does not depend on the loop's
    // reference. Chips are appended in the order of voidReasons(), which rebuild() relies on.
    auto* chip = new KavroChip(QString(), [this, code = reason.code] {
      if (!ref_.read(voidFormProvider).busy) ref_.notifier(voidFormProvider).selectReason(code);
    });
    chip->setObjectName(QStringLiteral("void.reason.") + reason.code);
    reasonChips_ << chip;
  }
  column->addWidget(chipWrap(reasonChips_));
  note_ = new KavroTextController(QString(), this);
  noteField_ = new KavroField(note_, KavroFieldOptions{.kind = KavroFieldKind::note, .glyph = KavroGlyph::note});
  noteField_->setObjectName(QStringLiteral("void.note"));
  column->addWidget(noteField_);
  stock_ = new MutedText;
  column->addWidget(stock_);
  cancel_ = new KavroButton(QString(), [this] { KavroSheet::close(this, false); }, KavroButtonVariant::secondary);
  cancel_->setObjectName(QStringLiteral("void.cancel"));
  // The click handler cannot await, so the coroutine is handed to launch().
  confirm_ = new KavroButton(QString(), [this] { launch(confirm(), "void"); }, KavroButtonVariant::danger);
  confirm_->setObjectName(QStringLiteral("void.confirm"));
  confirm_->setGlyph(KavroGlyph::trash);
  addButtons(cancel_, confirm_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

// Builds the approval asker for this act and passes the note as it reads at this moment. On false
// the sheet stays open with its reason and note.
QCoro::Task<> VoidSheet::confirm() {
  const AliveToken alive = ref_.alive();
  ApprovalAsker ask = ask_(ManagerAct{.act = QStringLiteral("orders.void")});
  QCoro::Task<bool> confirming = ref_.notifier(voidFormProvider).confirm(std::move(ask), note_->text(), sale_.id());
  const bool voided = co_await std::move(confirming);
  // The sheet may have been closed during the wait, so it is closed here only if it still exists.
  if (voided && alive) KavroSheet::close(this, true);
}

void VoidSheet::rebuild() {
  // Watching, not just reading, brings this method back on each change of the form; the shell is
  // watched below for the currency.
  const VoidFormState form = ref_.watch(voidFormProvider);
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  KavroBridge& c = *core;
  const auto tr = [&](const char* key) { return trKey(c, QString::fromLatin1(key)); };
  const QString currency = tabCurrency(ref_.watch(shellProvider));
  header()->setTitle(tr("void.title"));
  header()->setSubtitle(saleTitle(c, sale_) + QStringLiteral(" · ") +
                                c.formatMoney(sale_.totalMinor(), currency, false));
  close_->setTooltip(tr("common.close"));
  teach_->setText(tr("history.void_teach"));
  reasonHeader_->setLabel(tr("void.reason"));
  const QList<order_acts::Reason>& reasons = order_acts::voidReasons();
  // Pairs chips and reasons by index: chip 0 takes the key and code of reason 0. Both lists must
  // keep the same order and length.
  for (int i = 0; i < reasonChips_.size(); ++i) {
    reasonChips_[i]->setLabel(trKey(c, reasons[i].key));
    reasonChips_[i]->setSelected(form.reason == reasons[i].code);
    reasonChips_[i]->setChipEnabled(!form.busy);
  }
  noteField_->setHint(tr("void.note"));
  noteField_->setFieldEnabled(!form.busy);
  stock_->setText(tr("history.void_stock"));
  // Passing none when the form has no error takes an earlier message away.
  showError(form.error ? std::optional<QString>(form.error->of(c)) : std::nullopt);
  cancel_->setLabel(tr("void.cancel"));
  cancel_->setButtonEnabled(!form.busy);
  confirm_->setLabel(tr("void.confirm"));
  confirm_->setBusy(form.busy);
  // New texts or an error line can change the height, and the sheet hugs its content.
  updateGeometry();
}

QCoro::Task<bool> showVoidSheet(QWidget* context, OrderSummaryView sale, ManagerAsker ask) {
  // Not a coroutine itself: the sale and the asker go into the builder before anything is awaited.
  return sheetClosedWithTrue(showKavroSheet<bool>(
      context, [sale = std::move(sale), ask = std::move(ask)] { return new VoidSheet(sale, ask); },
      SheetOptions{.size = SheetSize::hug, .maxWidth = 520}));
}

}  // namespace kavro
