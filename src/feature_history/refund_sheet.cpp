/*
 * Builds the refund form for one sale and carries it to a refund call. The constructor lays out
 * the widgets and reads no provider; start, run through whenPlaced, fetches the method plan, what
 * is left to refund and the sold lines. The controls change a field, clear the error and ask for a
 * rebuild, and rebuild writes text, selection and enabled state from those fields, so the widgets
 * follow the fields. The two loads and confirm are coroutines that check an alive token after
 * waiting, before they touch the sheet again.
 */
#include "feature_history/refund_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/amount_field.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/field.h"
#include "design_system/page.h"
#include "design_system/sheet.h"
#include "design_system/stepper.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "feature_history/history_state.h"
#include "feature_history/orders_table.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"

namespace kavro {

namespace {

const QString kDot = QStringLiteral(" · ");

// A line's text: its name, detail and the sold quantity.
QString lineText(const RefundableLineView& line) {
  QStringList parts{line.name()};
  if (line.extraText()) parts << *line.extraText();
  // Only the number goes through bidi::ltr, so its digits keep their order inside right-to-left
  // text. A line named Latte with no extra text and a quantity of 2 becomes "Latte · ×2".
  parts << QStringLiteral("×") + bidi::ltr(QString::number(line.qty()));
  return parts.join(kDot);
}

// A line text that is muted when nothing of the line is left to refund.
class LineText : public KavroClippedText {
 public:
  LineText(const QString& text, bool spent, QWidget* parent) : KavroClippedText(text, KavroType::body(), parent), spent_(spent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const KavroColors& c = KavroColors::of(this);
    p.setPen(spent_ ? c.textMuted : c.text);
    label().paint(p, QRectF(rect()));
  }

 private:
  bool spent_;
};

}  // namespace

// sale_ is declared before amount_ in the class, so amount_ starts from the stored sale and not
// from the moved-from parameter.
RefundSheet::RefundSheet(OrderSummaryView sale, ManagerAsker ask, QWidget* parent)
    : ActSheetFrame(parent),
      sale_(std::move(sale)),
      ask_(std::move(ask)),
      ref_(this, [this] { rebuild(); }),
      amount_(sale_.totalMinor()) {
  setObjectName(QStringLiteral("refund-sheet"));
  QVBoxLayout* column = this->column();
  close_ = new KavroHeaderAction(KavroGlyph::close, [this] { KavroSheet::close(this, false); });
  close_->setObjectName(QStringLiteral("refund.close"));
  header()->setActions({close_});

  teach_ = new MutedText;
  column->addWidget(teach_);

  linesBox_ = new QWidget;
  auto* lines = new QVBoxLayout(linesBox_);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(8);
  itemsHeader_ = new KavroSectionHeader(QString(), linesBox_);
  itemsHint_ = new MutedText(linesBox_);
  lines->addWidget(itemsHeader_);
  lines->addWidget(itemsHint_);
  // Stays hidden until buildLines finds at least one line, so a failed or empty read leaves just
  // the amount to work with.
  linesBox_->hide();
  column->addWidget(linesBox_);

  amountHeader_ = new KavroSectionHeader(QString());
  column->addWidget(amountHeader_);
  amountBox_ = new QWidget;
  (new QVBoxLayout(amountBox_))->setContentsMargins(0, 0, 0, 0);
  column->addWidget(amountBox_);

  otherShift_ = new NoticeBanner(QString(), ChipTone::warning);
  otherShift_->setIcon(QStringLiteral("exclamationmark.triangle"));
  otherShift_->hide();
  column->addWidget(otherShift_);

  methodHeader_ = new KavroSectionHeader(QString());
  column->addWidget(methodHeader_);
  methodBox_ = new QWidget;
  auto* methodRow = new QVBoxLayout(methodBox_);
  methodRow->setContentsMargins(0, 0, 0, 0);
  column->addWidget(methodBox_);

  reasonHeader_ = new KavroSectionHeader(QString());
  column->addWidget(reasonHeader_);
  // The chips follow the order of refundReasons(), and rebuild gives them label and selection by
  // index. Each callback holds its own copy of the code.
  for (const order_acts::Reason& reason : order_acts::refundReasons()) {
    auto* chip = new KavroChip(QString(), [this, code = reason.code] { chooseReason(code); });
    chip->setObjectName(QStringLiteral("refund.reason.") + reason.code);
    reasonChips_ << chip;
  }
  column->addWidget(chipWrap(reasonChips_));

  note_ = new KavroTextController(QString(), this);
  noteField_ = new KavroField(note_, KavroFieldOptions{.kind = KavroFieldKind::note, .glyph = KavroGlyph::note});
  noteField_->setObjectName(QStringLiteral("refund.note"));
  column->addWidget(noteField_);

  cancel_ = new KavroButton(QString(), [this] { KavroSheet::close(this, false); }, KavroButtonVariant::secondary);
  cancel_->setObjectName(QStringLiteral("refund.cancel"));
  confirm_ = new KavroButton(QString(), [this] { launch(confirm(), "refund"); });
  confirm_->setObjectName(QStringLiteral("refund.confirm"));
  confirm_->setGlyph(KavroGlyph::receipt);
  addButtons(cancel_, confirm_);

  whenPlaced(this, [this] { start(); });
}

RefundSheet::~RefundSheet() = default;

void RefundSheet::start() {
  // rebuild returns at once while this is false, because amountField_ is null until this method
  // creates it.
  started_ = true;
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  amountField_ = new KavroAmountField(KavroAmountFieldOptions{
      .value = amount_, .currency = tabCurrency(ref_.read(shellProvider)), .onChanged = [this](qint64 minor) {
        // rebuild writes amount_ into the field. Should the field report that same value back, it
        // must not pass for an edit: setAmount would set amountChosen_, and takeRefunds would then
        // stop updating the amount.
        if (minor != amount_) setAmount(minor);
      }});
  amountField_->setObjectName(QStringLiteral("refund.amount"));
  amountBox_->layout()->addWidget(amountField_);
  try {
    plan_ = core->refundMethodPlan(sale_.paymentMethod(), sale_.createdAt());
    methodId_ = plan_->defaultMethodId();
  } catch (const KavroError&) {
    // No plan: no method to pick, so confirming stops at asking for one.
  }
  // rebuild matches these chips to the plan's choices by index, so they are made in the same
  // order. Without a plan there are none.
  for (const PaymentMethodChoice& choice : plan_ ? plan_->choices() : QList<PaymentMethodChoice>()) {
    auto* chip = new KavroChip(choice.label(), [this, id = choice.methodId()] { chooseMethod(id); });
    chip->setObjectName(QStringLiteral("refund.method.") + choice.methodId().wire());
    methodChips_ << chip;
  }
  methodBox_->layout()->addWidget(chipWrap(methodChips_));

  const std::optional<OrderRefundsView> held = ref_.read(historyProvider).refunds;
  // The history may hold the refunds of another sale, so its record counts only when the order id
  // matches.
  if (held && held->orderId() == sale_.id()) {
    takeRefunds(*held);
  } else {
    // What is left must be known before anything is sent; the sale's total alone never caps it.
    refundsPending_ = true;
    launch(loadRefunds(), "refund left");
  }
  // Confirming does not wait for the lines: a typed amount is enough if they are late or cannot be
  // read.
  launch(loadLines(), "refundable lines");
  ref_.rebuildNow();
}

// What is left is updated on each call, but the amount only until the user picks or types one.
// With 3000 left of a 5000 sale, a typed 1000 stays while cap() becomes 3000.
void RefundSheet::takeRefunds(const OrderRefundsView& refunds) {
  refunds_ = refunds;
  remaining_ = refunds.refundableMinor();
  if (!amountChosen_) amount_ = order_acts::startingAmount(sale_, refunds_);
}

QCoro::Task<> RefundSheet::loadRefunds() {
  const AliveToken alive = ref_.alive();
  QCoro::Task<OrderRefundsRead> reading = readOrderRefunds(ref_.read(bridgeProvider), sale_.id());
  const OrderRefundsRead read = co_await std::move(reading);
  if (!alive) co_return;
  // The wait ends on a failure as well, which frees the confirm button; confirm then finds
  // refundsFailure_ and sends nothing.
  refundsPending_ = false;
  if (read.refunds) {
    takeRefunds(*read.refunds);
  } else {
    refundsFailure_ = read.failure;
  }
  ref_.rebuildNow();
}

QCoro::Task<> RefundSheet::loadLines() {
  const AliveToken alive = ref_.alive();
  QCoro::Task<std::optional<QList<RefundableLineView>>> reading =
      readRefundableLines(ref_.read(bridgeProvider), sale_.id());
  const std::optional<QList<RefundableLineView>> lines = co_await std::move(reading);
  if (!lines || !alive) co_return;  // without them, the amount alone
  lines_ = *lines;
  buildLines();
  ref_.rebuildNow();
}

// Needs lines_ to be set. A line with 3 sold and 2 refundable reads ×3 beside a stepper that goes
// up to 2; with 0 refundable its text is muted and the stepper has no room to move.
void RefundSheet::buildLines() {
  auto* column = static_cast<QVBoxLayout*>(linesBox_->layout());
  for (const RefundableLineView& line : *lines_) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* text = new LineText(lineText(line), line.refundableQty() < 1, linesBox_);
    row->addWidget(text, 1);
    auto* stepper = new KavroStepper(
        0, [this, id = line.lineId()](int qty) { pick(id, qty); }, 0, line.refundableQty(), true, linesBox_);
    stepper->setObjectName(QStringLiteral("refund.line.") + line.lineId());
    steppers_.insert(line.lineId(), stepper);
    row->addWidget(stepper);
    column->addLayout(row);
  }
  linesBox_->setVisible(!lines_->isEmpty());
}

// The sale's total stands in while remaining_ is unknown. It bounds the amount pick proposes;
// confirm has its own stops for an unknown remainder.
qint64 RefundSheet::cap() const { return remaining_.value_or(sale_.totalMinor()); }

// An id that matches no loaded line changes nothing. Otherwise the pick is recorded first, since
// the proposed amount is worked out from all picks together, and it replaces a typed amount.
void RefundSheet::pick(const QString& lineId, int qty) {
  if (busy_ || !lines_) return;
  for (const RefundableLineView& line : *lines_) {
    if (line.lineId() != lineId) continue;
    picks_.pick(line, qty);
    // Once every pick is back to none, the last amount stays.
    if (!picks_.isEmpty()) amount_ = picks_.amount(*lines_, cap());
    amountChosen_ = true;
    error_.reset();
    ref_.rebuildNow();
    return;
  }
}

void RefundSheet::setAmount(qint64 minor) {
  amount_ = minor;
  amountChosen_ = true;
  error_.reset();
  ref_.rebuildNow();
}

void RefundSheet::chooseMethod(const MethodId& methodId) {
  if (busy_) return;
  methodId_ = methodId;
  error_.reset();
  ref_.rebuildNow();
}

void RefundSheet::chooseReason(const QString& code) {
  if (busy_) return;
  reason_ = code;
  error_.reset();
  ref_.rebuildNow();
}

QCoro::Task<> RefundSheet::confirm() {
  // A tap during a send, before what is left has been read, or before start ends here without a
  // message.
  if (busy_ || refundsPending_ || !started_) co_return;
  if (refundsFailure_) {
    // What is left could not be read: the form's own checks first, then that failure; nothing goes.
    const order_acts::RefundCheck check = order_acts::checkRefund(amount_, reason_, methodId_, amount_);
    if (check == order_acts::RefundCheck::nothing) co_return;
    // The check got amount_ as its last argument too, because the real remainder is unknown here.
    // No refusal key means the form itself is in order, so the failed read is what the user sees.
    const std::optional<QString> key = order_acts::refusalKey(check);
    error_ = key ? UiText::fromKey(*key) : *refundsFailure_;
    ref_.rebuildNow();
    co_return;
  }
  const AliveToken alive = ref_.alive();
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  OrderActHooks hooks = ref_.notifier(orderActBookkeepingProvider).hooks();
  // busy_ goes up when this hook runs, not on entry to confirm. The hook is handed away, so it
  // carries the token and does nothing once the sheet is gone.
  hooks.sending = [this, alive] {
    if (!alive) return;
    busy_ = true;
    error_.reset();
    ref_.rebuildNow();
  };
  // One copy serves both the manager's act and the request, so the amount put to the manager is
  // the amount requested even if the field changes during the wait.
  const qint64 amount = amount_;
  ApprovalAsker ask = ask_(ManagerAct{.act = QStringLiteral("refunds.create"), .amountMinor = amount});
  RefundRequest request{sale_, refunds_, amount, reason_, methodId_, note_->text(), picks_.picks()};
  QCoro::Task<OrderActResult> refunding = confirmRefund(core, std::move(request), std::move(ask), std::move(hooks));
  const OrderActResult result = co_await std::move(refunding);
  if (!alive) co_return;
  // A returned record is taken whatever the outcome, so after a refusal the sheet also shows the
  // new remainder.
  if (result.refunds) takeRefunds(*result.refunds);
  switch (result.outcome) {
    case OrderActResult::Outcome::done:
      KavroSheet::close(this, true);  // stays busy while it leaves
      co_return;
    case OrderActResult::Outcome::stopped:
      break;
    case OrderActResult::Outcome::refused:
      busy_ = false;
      error_ = result.error;
      break;
  }
  ref_.rebuildNow();
}

void RefundSheet::rebuild() {
  if (!started_) return;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  KavroBridge& c = *core;
  const auto tr = [&](const char* key) { return trKey(c, QString::fromLatin1(key)); };
  const QString currency = tabCurrency(ref_.watch(shellProvider));
  const auto money = [&](qint64 minor) { return c.formatMoney(minor, currency, false); };

  KavroHeader* header = this->header();
  header->setTitle(tr("history.refund_sale"));
  QStringList subtitle{saleTitle(c, sale_), money(sale_.totalMinor())};
  // A 5000 sale with 3000 left adds the refund_left text with 3000, one with 0 left adds the
  // refund_all text, and one with all 5000 left adds nothing, as the total already stands there.
  if (remaining_ && *remaining_ != sale_.totalMinor()) {
    if (*remaining_ < 1) subtitle << tr("history.refund_all");
    if (*remaining_ > 0) subtitle << tr("history.refund_left").replace(QStringLiteral("{amount}"), money(*remaining_));
  }
  header->setSubtitle(subtitle.join(kDot));
  close_->setTooltip(tr("common.close"));

  teach_->setText(tr("history.refund_teach"));
  itemsHeader_->setLabel(tr("history.refund_items"));
  itemsHint_->setText(tr("history.refund_items_hint"));
  for (auto it = steppers_.cbegin(); it != steppers_.cend(); ++it) {
    it.value()->setValue(picks_.qtyOf(it.key()));
    it.value()->setEnabled(!busy_);
  }
  amountHeader_->setLabel(tr("history.refund_amount"));
  amountField_->setName(tr("history.refund_amount"));
  amountField_->setValue(amount_);
  amountField_->setEnabled(!busy_);
  otherShift_->setText(tr("history.refund_other_shift"));
  otherShift_->setVisible(plan_ && plan_->otherShift());
  methodHeader_->setLabel(tr("history.refund_method"));
  const QList<PaymentMethodChoice> choices = plan_ ? plan_->choices() : QList<PaymentMethodChoice>();
  for (int i = 0; i < methodChips_.size() && i < choices.size(); ++i) {
    methodChips_[i]->setSelected(methodId_ == choices[i].methodId());
    methodChips_[i]->setChipEnabled(!busy_);
  }
  reasonHeader_->setLabel(tr("history.refund_reason"));
  const QList<order_acts::Reason>& reasons = order_acts::refundReasons();
  for (int i = 0; i < reasonChips_.size(); ++i) {
    reasonChips_[i]->setLabel(trKey(c, reasons[i].key));
    reasonChips_[i]->setSelected(reason_ == reasons[i].code);
    reasonChips_[i]->setChipEnabled(!busy_);
  }
  noteField_->setHint(tr("void.note"));
  noteField_->setFieldEnabled(!busy_);
  showError(error_ ? std::optional<QString>(error_->of(c)) : std::nullopt);
  cancel_->setLabel(tr("void.cancel"));
  cancel_->setButtonEnabled(!busy_);
  confirm_->setLabel(tr("history.refund_confirm"));
  // The button also shows busy during the refunds read, in step with the early return in confirm.
  confirm_->setBusy(busy_ || refundsPending_);
  updateGeometry();
}

// The sheet closes itself with true only after a done outcome; its close and cancel buttons pass
// false.
QCoro::Task<bool> showRefundSheet(QWidget* context, OrderSummaryView sale, ManagerAsker ask) {
  // Not a coroutine itself: the sale and the asker go into the builder before anything is awaited.
  return sheetClosedWithTrue(showKavroSheet<bool>(
      context, [sale = std::move(sale), ask = std::move(ask)] { return new RefundSheet(sale, ask); },
      SheetOptions{.size = SheetSize::hug, .maxWidth = 520}));
}

}  // namespace kavro
