/*
 * Builds the till closing page: the expected cash, then the count, the per-method checks and the
 * close button, in one or two columns by width. Amounts, checks and errors live in
 * closeTillProvider; each panel watches it, redraws itself in rebuild() and sends input back to
 * the notifier. The reason is the exception: its controller belongs to the page, is lent to the
 * count and is read when the close starts. runClose() drives the close, lending the notifier two
 * questions to ask on the way, then shows the report and leaves the page.
 */
#include "feature_till/close_till_screen.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/amount_field.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/field.h"
#include "design_system/hugging_scroll.h"
#include "design_system/list_row.h"
#include "design_system/modal.h"
#include "design_system/page.h"
#include "design_system/responsive.h"
#include "design_system/segmented.h"
#include "design_system/sheet.h"
#include "design_system/skeleton.h"
#include "design_system/states.h"
#include "design_system/status.h"
#include "feature_till/cash_spot.h"
#include "feature_till/close_till_state.h"
#include "feature_till/till_pieces.h"
#include "feature_till/till_report_sheet.h"
#include "records/till_report_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"
#include "toolkit/empty_layout.h"
#include "toolkit/keyed_children.h"
#include "toolkit/navigator.h"

namespace kavro {

namespace {

const QString kJoin = QStringLiteral(" \u00b7 ");


// Gives the member of KavroColors instead of a colour, so a text keeps a role rather than a fixed
// value. Tones without a case of their own fall to textSecondary.
QColor KavroColors::*roleOf(KavroTone tone) {
  switch (tone) {
    case KavroTone::success: return &KavroColors::success;
    case KavroTone::warning: return &KavroColors::warning;
    case KavroTone::danger: return &KavroColors::danger;
    default: return &KavroColors::textSecondary;
  }
}

}  // namespace

// ---- held orders left open ------------------------------------------------------------------------

HeldOrdersCloseWarning::HeldOrdersCloseWarning(ClosePreflightView preflight, std::function<void()> onBack,
                                               std::function<void()> onContinue, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), preflight_(std::move(preflight)) {
  // The title and message come ready from the preflight and are set once; the labels start empty,
  // and rebuild() fills them along with the rows.
  setObjectName(QStringLiteral("held-close-warning"));
  auto* column = stretchedColumn(this, 12);
  column->setContentsMargins(20, 20, 20, 20);
  column->addWidget(new KavroRoleText(preflight_.title(), KavroType::h3(), &KavroColors::text));
  column->addWidget(new KavroRoleText(preflight_.message(), KavroType::body(), &KavroColors::textSecondary));
  list_ = new QWidget;
  list_->setObjectName(QStringLiteral("held-close-list"));
  stretchedColumn(list_, 0);
  // As tall as its rows (the sheet hugs it); only a list taller than the sheet scrolls.
  auto* scroll = new KavroHuggingScroll;
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->hold(list_);
  column->addWidget(scroll, 1);
  column->addWidget(new KavroHairline(true));
  auto* total = new QHBoxLayout;
  leftOpenLabel_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textSecondary, 1);
  leftOpenAmount_ = new KavroClippedText(QString(), styleWith(KavroType::body(), {.weight = QFont::DemiBold}));
  total->addWidget(leftOpenLabel_, 1);
  total->addWidget(leftOpenAmount_);
  column->addLayout(total);
  back_ = new KavroButton(QString(), std::move(onBack));
  back_->setObjectName(QStringLiteral("held-close.back"));
  continue_ = new KavroButton(QString(), std::move(onContinue), KavroButtonVariant::secondary);
  continue_->setObjectName(QStringLiteral("held-close.continue"));
  column->addWidget(back_);
  column->addWidget(continue_);
  // rebuild() reads providers through ref_, so the first run waits until the widget has its place
  // in the tree.
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void HeldOrdersCloseWarning::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const QString currency = shellCurrency(ref_.watch(shellProvider));
  // The preflight is a snapshot that does not change, yet the rows are made anew each time because
  // their wording and money format follow the language and currency.
  emptyLayout(list_->layout(), Emptying::deleteNow);
  for (const HeldLeftOpenView& held : preflight_.held()) {
    std::optional<QString> by;
    if (held.startedBy())
      by = trKey(*core, QStringLiteral("drafts.started_by")).replace(QStringLiteral("{name}"), *held.startedBy());
    list_->layout()->addWidget(new KavroListRow({.variant = KavroListRowVariant::nav,
                                                 .title = held.label(),
                                                 .subtitle = by,
                                                 .value = core->formatMoney(held.totalMinor(), currency, false),
                                                 .showChevron = false}));
  }
  leftOpenLabel_->setText(trKey(*core, QStringLiteral("till.z_held_left_open")));
  leftOpenAmount_->setText(core->formatMoney(preflight_.heldTotalMinor(), currency, false));
  back_->setLabel(trKey(*core, QStringLiteral("till.held_open_back")));
  continue_->setLabel(trKey(*core, QStringLiteral("till.held_open_continue")));
}

// Answers whether the close may go on: true at once when no order is held, otherwise what the
// sheet's button said.
QCoro::Task<bool> confirmHeldOrdersBeforeClose(QWidget* context, ClosePreflightView preflight) {
  if (preflight.heldCount() <= 0) co_return true;
  QCoro::Task<std::optional<bool>> shown = showKavroSheet<bool>(
      context,
      [preflight = std::move(preflight)]() -> QWidget* {
        auto* warning = new HeldOrdersCloseWarning(preflight, nullptr, nullptr);
        // The actions are set after construction because each closes the sheet through the warning
        // itself, which does not exist yet while its arguments are being written.
        warning->backButton()->setAction([warning] { KavroSheet::close(warning, false); });
        warning->continueButton()->setAction([warning] { KavroSheet::close(warning, true); });
        return warning;
      },
      SheetOptions{.size = SheetSize::hug, .maxWidth = 540});
  const std::optional<bool> answer = co_await std::move(shown);
  // A sheet that ends without either button gives no answer, which counts as going back.
  co_return answer.value_or(false);
}

// ---- the expected block ---------------------------------------------------------------------------

CloseExpected::CloseExpected(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }) {
  // All four cards are built here once and rebuild() shows one of them, so a change of state swaps
  // visibility and contents instead of tearing the block down.
  setObjectName(QStringLiteral("close.expected"));
  auto* column = stretchedColumn(this, 12);
  header_ = new KavroSectionHeader(QString());
  offline_ = new KavroStatusPill(KavroStatus{QString(), KavroTone::warning, std::nullopt});
  header_->setTrailing(offline_);
  column->addWidget(header_);

  // Shared by the blind card and the ledger, so it is put in no layout here; rebuild() moves it
  // into whichever of the two is shown.
  spot_ = new KavroButton(QString(), [this] { launch(showCashSpot(this), "cash spot"); }, KavroButtonVariant::secondary);
  spot_->setObjectName(QStringLiteral("close.spot_check"));
  spot_->setGlyph(KavroGlyph::wallet);

  // Blind: the hint or the unlocked figures, then the buttons.
  blindHint_ = new KavroRoleText(QString(), KavroType::body(), &KavroColors::textSecondary);
  figureLines_ = new QWidget;
  stretchedColumn(figureLines_, 8);
  showFigures_ = new KavroButton(QString(), [this] {
    // The lambda captures nothing and takes the widget and token as arguments: arguments are
    // copied into the coroutine, while captures would vanish with the lambda when the button's
    // action returns, with the PIN still being asked.
    auto unlock = [](CloseExpected* self, AliveToken alive) -> QCoro::Task<> {
      const std::optional<CloseTillPreviewView> figures = co_await unlockCloseFiguresFrom(self);
      // The token is tested before `self` is touched, since the widget may have gone during the
      // question.
      if (alive && figures) self->ref_.notifier(closeTillProvider).showFigures(*figures);
    };
    launch(unlock(this, ref_.alive()), "close figures unlock");
  }, KavroButtonVariant::secondary);
  showFigures_->setObjectName(QStringLiteral("close.show_figures"));
  showFigures_->setGlyph(KavroGlyph::receipt);
  buttons_ = new QWidget;
  auto* row = new QHBoxLayout(buttons_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(showFigures_, 1);
  blindCard_ = new KavroCard({blindHint_, figureLines_, buttons_}, 12);
  blindCard_->setObjectName(QStringLiteral("close.blind_card"));
  growsWithText(blindCard_);
  column->addWidget(blindCard_);

  ledgerRows_ = new QWidget;
  stretchedColumn(ledgerRows_, 0);
  ledger_ = new KavroCard({ledgerRows_}, 12);
  ledger_->setObjectName(QStringLiteral("close.ledger"));
  column->addWidget(ledger_);

  errorCard_ = new KavroCard(QList<QWidget*>{}, 0);
  errorCard_->setObjectName(QStringLiteral("close.expected_error"));
  errorCard_->setFixedHeight(300);
  column->addWidget(errorCard_);
  skeleton_ = new KavroCard(new SkeletonList(4));
  skeleton_->setObjectName(QStringLiteral("close.expected_skeleton"));
  column->addWidget(skeleton_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

QWidget* CloseExpected::shownCard() const {
  // isHidden() is asked rather than isVisible(): the chosen card counts as shown even while the
  // page around it is not on screen.
  for (QWidget* card : {static_cast<QWidget*>(blindCard_), ledger_, errorCard_, skeleton_})
    if (!card->isHidden()) return card;
  return nullptr;
}

void CloseExpected::rebuild() {
  const CloseTillState state = ref_.watch(closeTillProvider);
  const QString currency = shellCurrency(ref_.watch(shellProvider));
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  header_->setLabel(tr("till.expected_cash"));
  offline_->setStatus(KavroStatus{tr("chrome.offline"), KavroTone::warning, std::nullopt});
  offline_->setVisible(state.report && !state.report->online());
  spot_->setLabel(tr("spot.button"));
  showFigures_->setLabel(tr("spot.show_figures"));

  // The order decides: a blind close hides the ledger even when a report is there, and a report
  // wins over a load error held beside it, so a failed read does not take the figures away. The
  // skeleton remains when none of the three applies.
  QWidget* shown = skeleton_;
  if (state.blind) shown = blindCard_;
  else if (state.report) shown = ledger_;
  else if (state.loadError) shown = errorCard_;
  for (QWidget* card : {static_cast<QWidget*>(blindCard_), ledger_, errorCard_, skeleton_})
    card->setVisible(card == shown);

  if (shown == blindCard_) {
    blindHint_->setText(tr("spot.blind_hint"));
    blindHint_->setVisible(!state.figures);
    showFigures_->setVisible(!state.figures);
    emptyLayout(figureLines_->layout(), Emptying::deleteNow);
    if (state.figures) {
      for (const CloseTillMethodView& m : state.figures->methods()) {
        auto* line = new KavroSummaryLine({.label = m.isCash() ? tr("till.expected_cash") : m.label(),
                                           .amount = m.expectedMinor(),
                                           .currency = currency,
                                           .emphasis = m.isCash()});
        line->setObjectName(QStringLiteral("close.figure.") + m.methodId().wire());
        figureLines_->layout()->addWidget(line);
      }
    }
    figureLines_->setVisible(state.figures.has_value());
    // Qt takes a widget out of its old layout when it is added to another, so this moves the
    // button over from the ledger, and puts it back in the same place when it is already here.
    buttons_->layout()->addWidget(spot_);
  } else if (shown == ledger_) {
    const TillReportView& r = *state.report;
    // spot_ may lie in this layout from the build before and is spared: deleting it with the rows
    // would leave the pointer dangling for the addWidget() at the end.
    emptyLayout(ledgerRows_->layout(), Emptying::deleteNow, [this](QWidget* w) { return w == spot_; });
    auto* rows = static_cast<QVBoxLayout*>(ledgerRows_->layout());
    bool first = true;
    // Draws a line before each row but the first, so the two fixed rows alone have one line
    // between them. The text key also serves as the row's object name.
    const auto ledgerRow = [&](const char* key, qint64 amount) {
      if (!first) rows->addWidget(new KavroHairline(true));
      first = false;
      auto* row = new KavroListRow({.variant = KavroListRowVariant::ledger, .title = tr(key), .amount = amount,
                                    .currency = currency, .showChevron = false});
      row->setObjectName(QString::fromLatin1(key));
      rows->addWidget(row);
    };
    ledgerRow("till.opening_float", r.openingFloatMinor());
    ledgerRow("till.cash_sales", core->tillCashSalesMinor(r));
    // Paid in and paid out appear only above zero, and paid out is negated: 2000 taken out reads
    // as -2000 minor units.
    if (r.cashInMinor() > 0) ledgerRow("till.paid_in", r.cashInMinor());
    if (r.cashOutMinor() > 0) ledgerRow("till.paid_out", -r.cashOutMinor());
    if (r.voidedMinor() > 0) {
      auto* voided = new KavroSummaryLine(
          {.label = tr("history.voided"), .amount = -r.voidedMinor(), .currency = currency, .muted = true});
      voided->setObjectName(QStringLiteral("history.voided"));
      rows->addWidget(voided);
    }
    auto* expected = new KavroSummaryLine(
        {.label = tr("till.expected_cash"), .amount = r.expectedCashMinor(), .currency = currency, .emphasis = true});
    expected->setObjectName(QStringLiteral("till.expected_cash"));
    rows->addWidget(expected);
    rows->addWidget(spot_);
  } else if (shown == errorCard_) {
    // The message and retry label are given at construction, so a new language or error needs a
    // new ErrorState; the old one goes first, or both would stand in the card.
    delete error_;
    error_ = new ErrorState(state.loadError->of(*core),
                            [this] { launch(ref_.notifier(closeTillProvider).load(), "close retry"); },
                            tr("history.retry"));
    static_cast<KavroCard*>(errorCard_)->addChild(error_);
  }
}

// ---- one method's check ---------------------------------------------------------------------------

CloseMethodCheckForm::CloseMethodCheckForm(CloseTillMethodView method, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      method_(std::move(method)),
      note_(new KavroTextController(QString(), this)) {
  setAccessibleName(method_.label());
  auto* column = stretchedColumn(this, 8);
  column->setContentsMargins(16, 12, 16, 12);
  auto* top = new QHBoxLayout;
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  name_ = new KavroClippedText(method_.label(), KavroType::title());
  detail_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textSecondary, 1);
  names->addWidget(name_);
  names->addWidget(detail_);
  top->addLayout(names, 1);
  expected_ = new KavroClippedText(QString(), KavroType::money());
  top->addWidget(expected_, 0, Qt::AlignVCenter);
  column->addLayout(top);
  fields_ = new KeyedChildren(8);
  column->addWidget(fields_);
  rowError_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::danger);
  rowError_->setObjectName(QStringLiteral("method-check.error"));
  column->addWidget(rowError_);
  connect(note_, &KavroTextController::textChanged, this, [this](const QString& text) {
    ref_.notifier(closeTillProvider).setMethodNote(method_.methodId(), text);
  });
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

QString CloseMethodCheckForm::detailText() const {
  return detail_->label().text();
}

void CloseMethodCheckForm::rebuild() {
  const MethodId id = method_.methodId();
  // Only this method's part and the two flags are selected, so an edit in another row does not
  // rebuild this one. `read` stays empty when the method has left the list, and the form then goes
  // on with the last one it had.
  const auto [check, attempted, blind, now] = ref_.select(closeTillProvider, [id](const CloseTillState& s) {
    std::optional<CloseTillMethodView> read;
    for (const CloseTillMethodView& m : s.methodsToCheck())
      if (m.methodId() == id) read = m;
    return std::tuple(s.checkFor(id), s.attempted, s.blind, read);
  });
  // The method as last read (its name in the language now chosen).
  if (now && !(*now == method_)) {
    method_ = *now;
    name_->setText(method_.label());
    setAccessibleName(method_.label());
  }
  const QString currency = shellCurrency(ref_.watch(shellProvider));
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  KavroBridge& c = *core;
  const auto tr = [&c](const QString& key) { return trKey(c, key); };
  const bool disagreed = check.status == ReconcileStatus::disagreed;
  // Shown only after a close was attempted: a disagreed row needs both an amount and a note that
  // is not blank. An amount of 500 with a note of two spaces is an error, and so is a written note
  // without an amount; an amount of 0 counts as given.
  const bool rowError = attempted && disagreed && (check.note.trimmed().isEmpty() || !check.amountMinor);
  detail_->setText(till::checkRowDetail(method_, blind, tr, [&c](qint64 count) {
    return trCount(c, QStringLiteral("till.orders"), count);
  }));
  expected_->setText(core->formatMoney(method_.expectedMinor(), currency, false));
  // A blind close must not show the expected amount, so the text is filled but hidden.
  expected_->setVisible(!blind);

  QList<KeyedChild> children;
  // Blind leaves just the counted amount: without the expected one there is nothing to agree or
  // disagree with, so the choice and the note are left out.
  if (blind) {
    children << KeyedChild{till::countedFieldKey(method_), [this, check, currency] {
                             return new KavroAmountField({.value = check.amountMinor,
                                                          .currency = currency,
                                                          .onChangedNullable = [this](std::optional<qint64> amount) {
                                                            ref_.notifier(closeTillProvider)
                                                                .countMethod(method_.methodId(), amount);
                                                          }});
                           }};
  } else {
    const QString segmentKey = QStringLiteral("choice-") + id.wire();
    // Made without items or value, as both are set after setChildren() at each build and so follow
    // the language and the state.
    children << KeyedChild{segmentKey, [this] {
                             return new KavroSegmented<QString>(
                                 {}, QString(),
                                 [this](const QString& value) {
                                   CloseTillNotifier& close = ref_.notifier(closeTillProvider);
                                   if (value == ReconcileStatus::checked) close.markChecked(method_.methodId());
                                   else close.markDisagreed(method_.methodId());
                                 },
                                 KavroSegmentStyle::buttons, false);
                           }};
    // Amount and note exist only while the row is disagreed; going back to checked takes both
    // fields away, while note_ itself lives on with the form.
    if (disagreed) {
      children << KeyedChild{QStringLiteral("declared-") + id.wire(), [this, check, currency] {
                               return new KavroAmountField({.value = check.amountMinor,
                                                            .currency = currency,
                                                            .onChangedNullable = [this](std::optional<qint64> amount) {
                                                              ref_.notifier(closeTillProvider)
                                                                  .setDeclared(method_.methodId(), amount);
                                                            }});
                             }};
      // The glyph tells the missing note; the controller keeps the text across the two fields.
      children << KeyedChild{QStringLiteral("note-") + id.wire() + (rowError ? QStringLiteral(".alert") : QString()),
                             [this, rowError, tr] {
                               auto* field = new KavroField(
                                   note_, {.kind = KavroFieldKind::note,
                                           .hint = tr(QStringLiteral("till.reconcile_note")),
                                           .glyph = rowError ? KavroGlyph::alertCircle : KavroGlyph::note});
                               field->setAccessibleName(tr(QStringLiteral("till.reconcile_note")));
                               return field;
                             }};
    }
  }
  fields_->setChildren(children);
  // Each row's amount is named by its method: several rows each named "Amount" would say nothing.
  const QString amountName = method_.label() + QStringLiteral(", ") + tr(QStringLiteral("till.reconcile_amount"));
  // At most one of the two fields is there: the counted one when blind, the declared one when
  // disagreed, neither when the row is checked or unanswered. childFor() then gives null and the
  // name is skipped.
  for (const QString& key : {till::countedFieldKey(method_), QStringLiteral("declared-") + id.wire()})
    if (auto* amount = static_cast<KavroAmountField*>(fields_->childFor(key))) amount->setName(amountName);
  if (!blind) {
    auto* choice = static_cast<KavroSegmented<QString>*>(fields_->childFor(QStringLiteral("choice-") + id.wire()));
    choice->setItems({{QStringLiteral("checked"), tr(QStringLiteral("till.reconcile_checked")),
                       QStringLiteral("checked"), QString()},
                      {QStringLiteral("disagreed"), tr(QStringLiteral("till.reconcile_disagree")),
                       QStringLiteral("disagreed"), QString()}});
    choice->setValue(check.status);
  }
  rowError_->setText(tr(QStringLiteral("till.reconcile_note_required")));
  rowError_->setVisible(rowError);
}

// ---- the count ----------------------------------------------------------------------------------------

CloseCount::CloseCount(KavroTextController* reason, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), reason_(reason) {
  // The controller handed in stays the page's, which reads the text from it when the close starts;
  // this panel only shows it in a field.
  setObjectName(QStringLiteral("close.count"));
  auto* column = stretchedColumn(this, 12);
  header_ = new KavroSectionHeader(QString());
  column->addWidget(header_);
  count_ = new KeyedChildren(0);
  statusRow_ = new QWidget;
  auto* status = new QHBoxLayout(statusRow_);
  status->setContentsMargins(0, 0, 0, 0);
  status->setSpacing(8);
  status_ = new KavroStatusPill(KavroStatus{});
  status_->setObjectName(QStringLiteral("close.status"));
  difference_ = new KavroRoleText(QString(), KavroType::money(), &KavroColors::text, 1);
  difference_->setObjectName(QStringLiteral("close.difference"));
  reasonMarker_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textSecondary, 2);
  reasonMarker_->setObjectName(QStringLiteral("close.reason_required"));
  status->addWidget(status_);
  status->addWidget(difference_);
  status->addStretch(1);
  status->addWidget(reasonMarker_, 4);
  note_ = new KeyedChildren(0);
  auto* card = new KavroCard({count_, statusRow_, note_}, 12);
  growsWithText(card);
  column->addWidget(card);

  methods_ = new QWidget;
  methods_->setObjectName(QStringLiteral("close.method_checks"));
  auto* methodsColumn = stretchedColumn(methods_, 12);
  methodsHeader_ = new KavroSectionHeader(QString());
  methodRows_ = new KeyedChildren(0);
  methodsCard_ = new KavroCard(methodRows_);
  methodsCard_->setFlush(true);
  methodsColumn->addWidget(methodsHeader_);
  methodsColumn->addWidget(methodsCard_);
  column->addWidget(methods_);

  hint_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textSecondary);
  error_ = new NoticeBanner(QString(), ChipTone::danger);
  error_->setIcon(QStringLiteral("exclamationmark.circle"));
  error_->setObjectName(QStringLiteral("close.error"));
  close_ = new KavroButton(QString(), std::move(onClose), KavroButtonVariant::danger);
  close_->setObjectName(QStringLiteral("close.button"));
  close_->setGlyph(KavroGlyph::lock);
  auto* closeCard = new KavroCard({hint_, error_, close_}, 12);
  growsWithText(closeCard);
  column->addWidget(closeCard);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

KavroAmountField* CloseCount::countField() const {
  // The cast rests on rebuild() using this key for an amount field and nothing else; before the
  // first build there is no such field.
  return static_cast<KavroAmountField*>(count_->childFor(QStringLiteral("close-count")));
}

KavroField* CloseCount::noteField() const {
  // The note's key changes with its glyph, so the field is found by whichever key is there at
  // present; there is none before the first build.
  const QStringList keys = note_->keys();
  return keys.isEmpty() ? nullptr : static_cast<KavroField*>(note_->childFor(keys.first()));
}

void CloseCount::rebuild() {
  const CloseTillState state = ref_.watch(closeTillProvider);
  const QString currency = shellCurrency(ref_.watch(shellProvider));
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  header_->setLabel(tr("till.counted_cash"));

  // The key stays the same, so the field is made once and keeps its text and cursor through the
  // rebuilds that typing causes. state.countedMinor therefore only gives the starting value.
  auto* count = static_cast<KavroAmountField*>(count_->show({QStringLiteral("close-count"), [this, state, currency] {
                  return new KavroAmountField({.value = state.countedMinor,
                                               .currency = currency,
                                               .onChangedNullable =
                                                   [this](std::optional<qint64> amount) {
                                                     ref_.notifier(closeTillProvider).setCounted(amount);
                                                   },
                                               .autofocus = true});
                }}));
  count->setName(tr("till.counted_cash"));

  // The core's verdict, asked at each build and only while the expected cash is known.
  std::optional<till::CountStatus> verdict;
  if (state.report) verdict = till::countCheckStatus(core->closeCountCheck(state.report->expectedCashMinor(), state.countedMinor));
  // Without a report there is no verdict: the status row hides, no reason is asked for and the
  // note keeps its neutral label.
  const bool reasonRequired = verdict && verdict->reasonRequired;
  statusRow_->setVisible(verdict.has_value());
  // Carries just the direction, -1 for short and 1 for over, to choose the note's label below; the
  // amount itself is verdict->absMinor.
  std::optional<qint64> signedDifference;
  if (verdict) {
    // The status keys of the close page: matches, short, over.
    QString key = QStringLiteral("till.drawer_matches");
    if (verdict->status.tone == till::Tone::danger) key = QStringLiteral("till.drawer_short");
    if (verdict->status.tone == till::Tone::warning) key = QStringLiteral("till.drawer_over");
    const KavroTone tone = toneOf(verdict->status.tone);
    status_->setStatus(KavroStatus{trKey(*core, key), tone, std::nullopt});
    // The amount has no sign because the pill already tells the direction: a shortage of 500 shows
    // the short status beside 500. A difference of 0 is hidden.
    difference_->setText(core->formatMoney(verdict->absMinor, currency, false));
    difference_->setRole(roleOf(tone));
    difference_->setVisible(verdict->absMinor != 0);
    reasonMarker_->setText(tr("till.reason_required"));
    reasonMarker_->setRole(roleOf(tone));
    reasonMarker_->setVisible(reasonRequired);
    if (verdict->status.tone == till::Tone::danger) signedDifference = -1;
    else if (verdict->status.tone == till::Tone::warning) signedDifference = 1;
  }
  const char* noteKey = "till.cash_note";
  if (signedDifference && *signedDifference < 0) noteKey = "till.why_short";
  if (signedDifference && *signedDifference > 0) noteKey = "till.why_over";
  const QString noteLabel = tr(noteKey);
  // The key carries the glyph: when a reason becomes required it goes from "close-note.note" to
  // "close-note.alert" and the field is made again with the alert glyph. The text survives, as it
  // sits in reason_ and not in the field.
  note_->show({QStringLiteral("close-note.") + (reasonRequired ? QStringLiteral("alert") : QStringLiteral("note")),
               [this, reasonRequired, noteLabel] {
                 return new KavroField(reason_, {.kind = KavroFieldKind::note,
                                                 .hint = noteLabel,
                                                 .glyph = reasonRequired ? KavroGlyph::alertCircle : KavroGlyph::note});
               }});
  // Needed besides the closure: going from short to over with a reason required both times keeps
  // the key and the field, and the hint would still ask why the drawer is short.
  noteField()->setHint(noteLabel);
  noteField()->setAccessibleName(noteLabel);

  const QList<CloseTillMethodView> methods = state.methodsToCheck();
  methods_->setVisible(!methods.isEmpty());
  methodsHeader_->setLabel(tr("till.reconcile_title"));
  QList<KeyedChild> rows;
  for (int i = 0; i < methods.size(); ++i) {
    const CloseTillMethodView method = methods.at(i);
    if (i > 0) rows << KeyedChild{QStringLiteral("line-") + method.methodId().wire(), [] { return new KavroHairline(true); }};
    // The method's id in the key lets a form keep its fields when other methods come or go. The
    // copy it starts with is brought up to date by the form's own rebuild().
    rows << KeyedChild{QStringLiteral("method-check.") + method.methodId().wire(),
                       [method] { return new CloseMethodCheckForm(method); }};
  }
  methodRows_->setChildren(rows);

  hint_->setText(tr("till.close_hint"));
  if (state.error) error_->setText(state.error->of(*core));
  error_->setVisible(state.error.has_value());
  close_->setLabel(tr("till.close_title"));
  close_->setBusy(state.busy);
  // A running close also counts as enabled, so the button does not become disabled under its busy
  // mark if readyToClose() is false meanwhile.
  close_->setButtonEnabled(state.readyToClose() || state.busy);
  // Tells why the button waits, the missing report first: with neither report nor count, a close
  // that is not blind says "chrome.syncing" and a blind one "till.count_required". With both at
  // hand the hint is empty.
  QString hold;
  if (!state.blind && !state.report) hold = tr("chrome.syncing");
  else if (!state.countedMinor) hold = tr("till.count_required");
  close_->setHoldHint(hold);
}

// ---- the page ---------------------------------------------------------------------------------------

CloseTillScreen::CloseTillScreen(QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      reason_(new KavroTextController(QString(), this)),
      expected_(new CloseExpected),
      count_(new CloseCount(reason_, [this] { launch(runClose(), "till close"); })) {
  // The two panels are made without a parent, and arrange() gives them one. count_ is handed
  // reason_, so the class must declare reason_ ahead of it: members are initialised in the order
  // of their declaration.
  setObjectName(QStringLiteral("screen.closeTill"));
  stretchedColumn(this, 0);
  // The title needs the core, which is reached through ref_, so the page is built once placed.
  // rebuildNow() comes after page_ is set, since rebuild() returns early without it.
  whenPlaced(this, [this] {
    body_ = new QWidget;
    stretchedColumn(body_, 0);
    page_ = new KavroPageScaffold(body_, {.contentWidth = KavroContentWidth::full,
                                          .frameBody = true,
                                          .title = trKey(*bridge(ref_), QStringLiteral("till.close_title"))});
    layout()->addWidget(page_);
    body_->installEventFilter(this);
    ref_.rebuildNow();
    arrange();
  });
}

void CloseTillScreen::rebuild() {
  // Selects the order count alone, so typing an amount does not rebuild the header.
  const std::optional<qint64> orderCount =
      ref_.select(closeTillProvider, [](const CloseTillState& s) { return s.orderCount; });
  const ShellState shell = ref_.watch(shellProvider);
  if (!page_) return;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  page_->header()->setTitle(trKey(*core, QStringLiteral("till.close_title")));
  QStringList parts;
  // Without an own till only the order count can appear. Label and teller are skipped when empty,
  // so no separator stands beside a blank part.
  if (shell.ownTill) {
    const TillView& till = *shell.ownTill;
    if (till.tillLabel() && !till.tillLabel()->isEmpty()) parts << bidi::ltr(*till.tillLabel());
    if (!till.tellerName().isEmpty()) parts << till.tellerName();
    parts << trKey(*core, QStringLiteral("till.open_since")) + QLatin1Char(' ') +
                 bidi::isolate(core->formatStamp(till.openedAt()));
  }
  if (orderCount)
    parts << trCount(*core, QStringLiteral("till.orders"), *orderCount);
  page_->header()->setSubtitle(parts.join(kJoin));
}

// Needs a tablet layout and room for kExpectedAtLeast beside the count column and the gap. The 16
// is the spacing arrange() gives the columns, so the two must change together.
bool CloseTillScreen::twoColumnsFor(KavroLayout layout, int bodyWidth) {
  return layout == KavroLayout::tablet && bodyWidth - kCountColumn - 16 >= kExpectedAtLeast;
}

void CloseTillScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

bool CloseTillScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == body_ && event->type() == QEvent::Resize) arrange();
  return QWidget::eventFilter(watched, event);
}

// Puts the two panels into one scrolling column or into two that scroll separately. The panels are
// moved and not made again, so what the user typed stays.
void CloseTillScreen::arrange() {
  if (!body_) return;
  // The body's width: the page's, less the frame's gutters.
  const int available = body_->width() > 0 ? body_->width() : width();
  const bool two = twoColumnsFor(layoutOf(this), available);
  // Resizes come in long runs, and only a flip of the rule needs work; moving the panels each time
  // would lose the focus and the scroll position. arranged_ lets the first call through, when
  // twoColumns_ does not yet stand for a layout.
  if (arranged_ && two == twoColumns_) return;
  arranged_ = true;
  twoColumns_ = two;
  // Both panels are taken out before the scroll areas are deleted, because a Qt parent deletes its
  // children with it. The other order would destroy the panels while expected_ and count_ still
  // point to them.
  expected_->setParent(nullptr);
  count_->setParent(nullptr);
  for (QScrollArea* s : {single_, left_, right_}) delete s;
  single_ = left_ = right_ = nullptr;
  const auto padded = [](QWidget* inner) {
    auto* holder = new QWidget;
    auto* column = stretchedColumn(holder, 24);
    column->setContentsMargins(0, 16, 0, 24);
    column->addWidget(inner);
    return holder;
  };
  if (two) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    QWidget* leftHolder = padded(expected_);
    static_cast<QVBoxLayout*>(leftHolder->layout())->addStretch(1);
    QWidget* rightHolder = padded(count_);
    static_cast<QVBoxLayout*>(rightHolder->layout())->addStretch(1);
    left_ = touchScroll(leftHolder);
    right_ = touchScroll(rightHolder);
    right_->setFixedWidth(kCountColumn);
    layout->addWidget(left_, 1);
    layout->addWidget(right_);
    body_->layout()->addWidget(row);
    // Deleted with the row when the rule flips.
    left_->setParent(row);
    right_->setParent(row);
    single_ = nullptr;
    row->setObjectName(QStringLiteral("close.columns"));
  } else {
    QWidget* holder = padded(expected_);
    static_cast<QVBoxLayout*>(holder->layout())->addWidget(count_);
    static_cast<QVBoxLayout*>(holder->layout())->addStretch(1);
    single_ = touchScroll(holder);
    body_->layout()->addWidget(single_);
  }
}

QCoro::Task<> CloseTillScreen::runClose() {
  // Tokens, notifiers and core are taken before the first wait, because ref_ and `this` may be
  // gone after it. The shell has a token of its own, as it can outlive the page.
  const AliveToken alive = ref_.alive();
  ShellNotifier& shell = ref_.notifier(shellProvider);
  const AliveToken shellAlive = shell.alive();
  CloseTillNotifier& close = ref_.notifier(closeTillProvider);
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const QString currency = shellCurrency(ref_.read(shellProvider));
  // Both hooks are handed to the notifier for use during the close. Each tests the token before
  // opening a question over the page and again after it, so an answer counts only while the page
  // lives: a yes with the page gone is a no.
  CloseHooks hooks{
      [this, alive](const ClosePreflightView& held) -> QCoro::Task<bool> {
        if (!alive) co_return false;
        const bool goOn = co_await confirmHeldOrdersBeforeClose(this, held);
        co_return goOn && alive;
      },
      [this, alive, core, currency](const LastTillWarningView& warning) -> QCoro::Task<bool> {
        if (!alive) co_return false;
        KavroBridge& c = *core;
        const auto tr = [&c](const QString& key) { return trKey(c, key); };
        const auto money = [&c, currency](qint64 minor) { return c.formatMoney(minor, currency, false); };
        const QString body = till::lastTillBody(warning, tr, money);
        QCoro::Task<bool> asked = showKavroConfirm(this, tr(QStringLiteral("common.cancel")),
                                                   tr(QStringLiteral("till.close_anyway")),
                                                   tr(QStringLiteral("till.last_till_title")), body);
        const bool confirmed = co_await std::move(asked);
        co_return confirmed && alive;
      }};
  // The reason is read once, at this moment; typing after it does not reach the close.
  QCoro::Task<bool> closing = close.close(reason_->text(), std::move(hooks));
  const bool closed = co_await std::move(closing);
  // A close that did not happen skips everything below, the shell refresh included, and leaves the
  // page open.
  if (!closed) co_return;
  if (alive) {
    if (const std::optional<QString> tillId = ref_.read(closeTillProvider).closedTillId) {
      // Awaited, so the page leaves only after the report sheet has closed.
      QCoro::Task<> report = showTillReportSheet(this, {.closedTillId = *tillId, .closed = true});
      co_await std::move(report);
    }
    // Tested again because the page may have gone while the report was open.
    if (alive) {
      if (Route* route = Route::of(this); route && route->navigator()) route->navigator()->maybePop();
    }
  }
  // The shell learns the till is closed even when the page went meanwhile.
  if (shellAlive) shell.refresh();
}

}  // namespace kavro
