/*
 * Builds two discount sheets and the texts they share. The picker only returns the chosen discount
 * to its caller, while the cart sheet changes the cart itself. For the cart sheet, the current
 * discount is read first, the permitted kinds are worked out once in the constructor, and kind_
 * then decides which parts are shown. Taps and submits go through apply() to acts_, whose state
 * changes come back through rebuild(), and a successful change closes the sheet with true.
 */
#include "feature_checkout/discount_sheets.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app_core/act_clearance.h"
#include "app_core/core_access.h"
#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/amount_field.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/field.h"
#include "design_system/focus.h"
#include "design_system/format.h"
#include "design_system/sheet.h"
#include "design_system/touch.h"
#include "feature_checkout/manager_approval.h"
#include "feature_checkout/manager_asks.h"
#include "records/catalog_rules.h"
#include "records/checkout_rules.h"
#include "toolkit/async.h"
#include "toolkit/flow_layout.h"

namespace kavro {

namespace {

// Kinds are handled as text: the same strings are compared with the cart's discount, kept in
// kinds_ and joined into object names and translation keys.
const QString kPreset = wireText(CartDiscountKind::preset);
const QString kManualAmount = wireText(CartDiscountKind::manualAmount);
const QString kManualPercent = wireText(CartDiscountKind::manualPercent);

// A wrap of chips under `parent`'s column.
QWidget* chipWrap(QWidget* parent) {
  auto* box = new QWidget(parent);
  new FlowLayout(8, 8, box);
  return box;
}

}  // namespace

// Writes hundredths of a percent without trailing zeros: 1000 gives "10", 1250 leaves a part of 50
// and gives "12.5", and 1205 leaves 5, which is padded to two digits for "12.05". Without the
// padding 1205 would read as "12.5".
QString pct(qint64 bps) {
  const qint64 whole = bps / 100;
  const qint64 part = bps % 100;
  if (part == 0) return QString::number(whole);
  if (part % 10 == 0) return QString::number(whole) + QLatin1Char('.') + QString::number(part / 10);
  return QString::number(whole) + QLatin1Char('.') + QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0'));
}

// Words the label by kind. A preset is looked up by id in the given list, so the result is empty
// when the list lacks it, as it is for a kind not handled here. A manual kind with no value stored
// is shown as zero.
std::optional<QString> cartDiscountLabel(KavroBridge& core, const CartDiscountView& discount,
                                         const QList<DiscountView>& discounts) {
  if (discount.kind() == kPreset) {
    for (const DiscountView& d : discounts)
      if (d.id() == discount.presetId()) return catalog::discountLabel(d);
    return std::nullopt;
  }
  if (discount.kind() == CartDiscountKind::manualAmount)
    return trKey(core, QStringLiteral("discount.manual_amount")) + QLatin1Char(' ') +
           KavroFormat::ltr(Money::format(discount.amountMinor().value_or(0)));
  if (discount.kind() == CartDiscountKind::manualPercent)
    return trKey(core, QStringLiteral("discount.manual_percent")) + QLatin1Char(' ') +
           pct(discount.percentBps().value_or(0)) + QLatin1Char('%');
  return std::nullopt;
}

// ---- the bill picker ------------------------------------------------------------------------------

QCoro::Task<std::optional<DiscountPick>> showDiscountSheet(QWidget* context, QList<DiscountView> discounts,
                                                           std::optional<QString> currentId) {
  WidgetRef ref(context, {});
  const std::shared_ptr<KavroBridge> core = ref.read(bridgeProvider);
  // The builder holds the core by shared pointer, because the sheet's constructor takes it by
  // plain reference.
  SheetBuilder build = [core, discounts = std::move(discounts), currentId] {
    return new DiscountSheet(*core, discounts, currentId);
  };
  co_return co_await showKavroSheet<DiscountPick>(context, std::move(build),
                                                  SheetOptions{.size = SheetSize::hug, .maxWidth = 540});
}

DiscountSheet::DiscountSheet(KavroBridge& core, QList<DiscountView> discounts, std::optional<QString> currentId,
                             QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), discounts_(std::move(discounts)) {
  setObjectName(QStringLiteral("discount-sheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(16);
  title_ = new KavroRoleText(QString(), styleWith(KavroType::h3(), {.weight = QFont::Bold}), &KavroColors::text, 2, this);
  column->addWidget(title_);
  QWidget* wrap = chipWrap(this);
  column->addWidget(wrap);
  auto* none = new KavroChip(QString(), {}, false, wrap);
  none->setObjectName(QStringLiteral("discount.none"));
  // An id that matches none of the discounts leaves every chip unselected, this one included,
  // since it is selected only when no id was given.
  none->setSelected(!currentId.has_value());
  // An empty DiscountPick is a real answer, "no discount", and stays distinct from the empty
  // optional that the sheet's result can also be.
  none->setAction([none] { KavroSheet::close(none, DiscountPick{}); });
  wrap->layout()->addWidget(none);
  chips_ << none;
  for (const DiscountView& d : discounts_) {
    auto* chip = new KavroChip(catalog::discountLabel(d), {}, false, wrap);
    chip->setObjectName(QStringLiteral("discount.") + d.id());
    chip->setSelected(currentId == d.id());
    // The discount is copied into the action, as the loop's reference ends with the iteration.
    chip->setAction([chip, d] { KavroSheet::close(chip, DiscountPick{d}); });
    wrap->layout()->addWidget(chip);
    chips_ << chip;
  }
  // The first texts use the core passed in, because rebuild() does nothing until the sheet has a
  // container.
  title_->setText(trKey(core, QStringLiteral("order.discount")));
  none->setLabel(trKey(core, QStringLiteral("order.no_discount")));
}

void DiscountSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  rebuild();
}

// Renews the translated texts when the sheet is shown or ref_ reports a change. Only the title and
// the first chip use translation keys here; the other chips keep the labels made from their
// discounts. chips_ is never empty, because the constructor adds the "no discount" chip before any
// other.
void DiscountSheet::rebuild() {
  if (!containerFor(this)) return;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  title_->setText(trKey(*core, QStringLiteral("order.discount")));
  chips_.first()->setLabel(trKey(*core, QStringLiteral("order.no_discount")));
}

// ---- the cart discount sheet ----------------------------------------------------------------------

QCoro::Task<bool> showCartDiscountSheet(QWidget* context, WidgetRef& ref, QString currency,
                                        QList<DiscountView> discounts, std::optional<CartId> cartId) {
  const std::shared_ptr<KavroBridge> core = ref.read(bridgeProvider);
  // The context can be destroyed while the core is being read, so it is tracked here and checked
  // before the sheet is opened over it.
  const QPointer<QWidget> mounted(context);
  QCoro::Task<std::optional<CartDiscountView>> reading = readCartDiscount(ref, cartId);
  const std::optional<CartDiscountView> current = co_await std::move(reading);
  // Without a known current discount the sheet could not show the right starting state, so it does
  // not open and the caller hears that nothing changed.
  if (!current || !mounted) co_return false;
  // Inactive presets are dropped. When the cart already carries one of them, its preset gets no
  // chip and so nothing appears selected among the presets.
  QList<DiscountView> active;
  for (const DiscountView& d : discounts)
    if (d.active()) active << d;
  SheetBuilder build = [core, active, current = *current, currency, cartId] {
    return new CartDiscountSheet(*core, active, current, currency, cartId);
  };
  const std::optional<bool> changed = co_await showKavroSheet<bool>(
      mounted, std::move(build), SheetOptions{.size = SheetSize::hug, .maxWidth = 540});
  // A sheet that closes without a result counts as no change.
  co_return changed.value_or(false);
}

// The members are set before acts_ because it is handed ref_ and cartId_. Its callbacks capture
// this: a finished change closes the sheet with true, which showCartDiscountSheet returns, and
// each state change runs rebuild(). amount_ starts from the cart's own amount, so the amount field
// opens with the value already in force.
CartDiscountSheet::CartDiscountSheet(KavroBridge& core, QList<DiscountView> discounts, CartDiscountView current,
                                     QString currency, std::optional<CartId> cartId, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      discounts_(std::move(discounts)),
      current_(std::move(current)),
      currency_(std::move(currency)),
      cartId_(std::move(cartId)),
      amount_(current_.amountMinor()),
      acts_(ref_, cartId_,
            CartDiscountViews{.askManager = [this](ManagerAct act) { return askManager(this, std::move(act)); },
                              .refusedFeel = [] { KavroHaptics::warning(); },
                              .close = [this] { KavroSheet::close(this, true); }},
            [this] { rebuild(); }) {
  setObjectName(QStringLiteral("cart-discount-sheet"));
  percent_ = new KavroTextController(QString(), this);
  // An existing manual percent is offered for editing in the form a user would type, so 1250 fills
  // the field with "12.5".
  if (current_.kind() == CartDiscountKind::manualPercent && current_.percentBps()) percent_->setText(pct(*current_.percentBps()));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  title_ = new KavroRoleText(QString(), styleWith(KavroType::h3(), {.weight = QFont::Bold}), &KavroColors::text, 2, this);
  approvedBy_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted, 2, this);
  approvedBy_->setObjectName(QStringLiteral("discount.approved_by"));
  approvedBy_->setVisible(current_.auxText().has_value());
  kindBox_ = chipWrap(this);
  noneAllowed_ = new KavroRoleText(QString(), KavroType::body(), &KavroColors::textMuted, 3, this);
  noneAllowed_->setObjectName(QStringLiteral("discount.none_allowed"));
  presetBox_ = chipWrap(this);
  for (const DiscountView& d : discounts_) {
    // A preset is applied by the tap itself, with its id passed along; the apply button serves the
    // manual kinds only.
    auto* chip = new KavroChip(catalog::discountLabel(d), [this, id = d.id()] { apply(id); }, false, presetBox_);
    chip->setObjectName(QStringLiteral("discount.preset.") + d.id());
    chip->setSelected(current_.kind() == kPreset && current_.presetId() == d.id());
    presetBox_->layout()->addWidget(chip);
    presetChips_ << chip;
  }
  // amount_ follows each edit and is empty when the field holds no amount, which apply() then
  // treats as zero. The submit handler ignores its argument because amount_ is what apply() reads.
  amountField_ = new KavroAmountField(
      KavroAmountFieldOptions{.value = amount_,
                              .currency = currency_,
                              .onChangedNullable = [this](std::optional<qint64> amount) { amount_ = amount; },
                              .onSubmitted = [this](qint64) { apply(); }},
      this);
  amountField_->setObjectName(QStringLiteral("discount.amount"));
  percentField_ = new KavroField(percent_,
                                 KavroFieldOptions{.kind = KavroFieldKind::decimal,
                                                   .glyph = KavroGlyph::percent,
                                                   .onSubmitted = [this](const QString&) { apply(); },
                                                   .digits = KavroDigitsSettings{.allowDecimal = true,
                                                                                 .commaIsPoint = true}},
                                 this);
  percentField_->setObjectName(QStringLiteral("discount.percent"));
  banner_ = new NoticeBanner(QString(), ChipTone::danger, this);
  banner_->setIcon(QStringLiteral("exclamationmark.circle"));
  banner_->setObjectName(QStringLiteral("discount.error"));
  applyButton_ = new KavroButton(QString(), [this] { apply(); }, KavroButtonVariant::primary);
  applyButton_->setIcon(QStringLiteral("checkmark.circle"));
  applyButton_->setObjectName(QStringLiteral("discount.apply"));
  clearButton_ = new KavroButton(QString(), [this] { clear(); }, KavroButtonVariant::ghost);
  clearButton_->setObjectName(QStringLiteral("discount.clear"));
  for (QWidget* w : {static_cast<QWidget*>(title_), static_cast<QWidget*>(approvedBy_), kindBox_,
                     static_cast<QWidget*>(noneAllowed_), presetBox_, static_cast<QWidget*>(amountField_),
                     static_cast<QWidget*>(percentField_), static_cast<QWidget*>(banner_),
                     static_cast<QWidget*>(applyButton_), static_cast<QWidget*>(clearButton_)})
    column->addWidget(w);
  // The parts that depend on the kind, the offer or an error start hidden, and the rebuild() at
  // the end shows those that belong.
  for (QWidget* w : {kindBox_, static_cast<QWidget*>(noneAllowed_), presetBox_, static_cast<QWidget*>(amountField_),
                     static_cast<QWidget*>(percentField_), static_cast<QWidget*>(banner_),
                     static_cast<QWidget*>(applyButton_)})
    w->hide();
  // An empty kind means the cart has no discount, so there is nothing to clear. This is set once,
  // as current_ does not change while the sheet is open.
  clearButton_->setVisible(!current_.kind().isEmpty());
  // The order matters: offerKinds() fills kinds_ and kindChips_, retext() labels those chips, and
  // rebuild() then shows and selects them. The core is passed in because ref_ is used only once
  // there is a container.
  offerKinds(core);
  retext(core);
  rebuild();
}

CartDiscountSheet::~CartDiscountSheet() = default;

void CartDiscountSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  rebuild();
}

// Offers a kind when the user may apply it or may ask a manager for it, so a kind can be listed
// that will still need a PIN. Presets also need at least one discount to choose from. The order of
// the checks is the order of the chips.
void CartDiscountSheet::offerKinds(KavroBridge& core) {
  const auto offered = [&core](const QString& key) { return core.can(key) || core.canAskManager(key); };
  if (offered(QStringLiteral("orders.discount.preset")) && !discounts_.isEmpty()) kinds_ << kPreset;
  if (offered(QStringLiteral("orders.discount.manual_amount"))) kinds_ << kManualAmount;
  if (offered(QStringLiteral("orders.discount.manual_percent"))) kinds_ << kManualPercent;
  // Starts on the cart's own kind if it is offered, otherwise on the first one offered. A cart
  // with a preset, opened by a user offered only the two manual kinds, starts on the manual
  // amount. With nothing offered, kind_ is just a placeholder and rebuild() hides the parts of
  // every kind.
  if (kinds_.contains(current_.kind())) kind_ = current_.kind();
  else kind_ = kinds_.isEmpty() ? kPreset : kinds_.first();
  // A single kind leaves nothing to switch, so no chips are made. kindChips_ is therefore either
  // empty or matches kinds_ index by index, which retext() and rebuild() rely on.
  if (kinds_.size() < 2) return;
  for (const QString& k : kinds_) {
    auto* chip = new KavroChip(QString(), [this, k] { selectKind(k); }, false, kindBox_);
    chip->setObjectName(QStringLiteral("discount.kind.") + k);
    kindBox_->layout()->addWidget(chip);
    kindChips_ << chip;
  }
}

// Switching drops the last error, since it concerned the ask made before the switch. The typed
// amount and percent are left alone, so they are still there on switching back.
void CartDiscountSheet::selectKind(const QString& kind) {
  if (!kinds_.contains(kind)) return;
  kind_ = kind;
  acts_.clearError();
  rebuild();
}

void CartDiscountSheet::retext(KavroBridge& core) {
  title_->setText(trKey(core, QStringLiteral("order.discount")));
  if (current_.auxText())
    approvedBy_->setText(trKey(core, QStringLiteral("approval.approved_by")).replace(QStringLiteral("{name}"), *current_.auxText()));
  // Runs over the chips and not the kinds, because one offered kind has an entry in kinds_ but no
  // chip. The kind's text completes the translation key.
  for (int i = 0; i < kindChips_.size(); ++i) kindChips_[i]->setLabel(trKey(core, QStringLiteral("discount.") + kinds_[i]));
  noneAllowed_->setText(trKey(core, QStringLiteral("discount.none_allowed")));
  amountField_->setName(trKey(core, QStringLiteral("discount.manual_amount")));
  percentField_->setHint(trKey(core, QStringLiteral("discount.percent_hint")));
  applyButton_->setLabel(trKey(core, QStringLiteral("discount.apply")));
  clearButton_->setLabel(trKey(core, QStringLiteral("order.no_discount")));
}

// Brings the widgets in line with kinds_, kind_ and the state of acts_. It runs on construction,
// on show, on a change of kind and whenever acts_ or ref_ reports a change, so it must give the
// same result when repeated.
void CartDiscountSheet::rebuild() {
  // Texts again after a language change, once the sheet sits in the app.
  if (containerFor(this)) retext(*bridge(ref_));
  kindBox_->setVisible(!kindChips_.isEmpty());
  for (int i = 0; i < kindChips_.size(); ++i) kindChips_[i]->setSelected(kinds_[i] == kind_);
  const bool any = !kinds_.isEmpty();
  noneAllowed_->setVisible(!any);
  // kind_ falls back to the preset kind even when nothing is offered, so the kind alone is not
  // enough to show this box.
  presetBox_->setVisible(any && kind_ == kPreset);
  for (KavroChip* chip : presetChips_) chip->setChipEnabled(!acts_.busy());
  amountField_->setVisible(any && kind_ == kManualAmount);
  percentField_->setVisible(any && kind_ == kManualPercent);
  percentField_->setFieldEnabled(!acts_.busy());
  banner_->setVisible(acts_.error().has_value());
  // The error is stored untranslated and worded here, so it follows a language change as well.
  if (acts_.error() && containerFor(this)) banner_->setText(acts_.error()->of(*bridge(ref_)));
  applyButton_->setVisible(any && kind_ != kPreset);
  applyButton_->setBusy(acts_.busy());
  // A hugging sheet measures again: the parts shown for the kind change its height.
  layout()->invalidate();
  // Sent directly, so the request is handled before rebuild() goes on and not at a later turn of
  // the event loop. The invalidate() before it drops the cached sizes, which would otherwise be
  // measured again unchanged.
  QEvent measure(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(this, &measure);
  // The field of a manual kind takes the focus when it comes in.
  if (any && kind_ != focusedKind_ && isVisible()) {
    focusedKind_ = kind_;
    if (kind_ == kManualAmount) EntranceFocus::focusAfterEntrance(this, amountField_->field()->input());
    if (kind_ == kManualPercent) EntranceFocus::focusAfterEntrance(this, percentField_->input());
  }
}

// Turns the current input into one ask. A preset chip passes its id, while the button and the
// fields pass none and rely on amount_ or the percent text. Calls made while an apply is in flight
// are dropped.
void CartDiscountSheet::apply(std::optional<QString> presetId) {
  if (acts_.busy()) return;
  const std::optional<checkout::DiscountAsk> ask =
      checkout::discountAsk(kind_, presetId, amount_.value_or(0), kind_ == kManualPercent ? percent_->text() : QString());
  if (!ask) return;  // an empty, zero or unreadable value does nothing
  // The task runs on its own from here; its outcome arrives through the callbacks given to acts_.
  launch(acts_.apply(*ask), "cart discount");
}

// Needs no input or choice of kind. Success closes the sheet with true, just as an apply does.
void CartDiscountSheet::clear() { launch(acts_.clear(), "cart discount clear"); }

}  // namespace kavro
