/*
 * Builds the page where cash is paid into or out of the till: a form with direction, amount, note
 * and person, above a ledger of the movements. The widgets share the state behind
 * cashMovementsProvider. Edits go to its notifier, and each widget's rebuild() writes the state
 * back into child widgets that were made with empty texts. The first fill waits for whenPlaced(),
 * and later ones come through ref_. Work that awaits runs in coroutines that test an alive token
 * before they touch the widget again.
 */
#include "feature_till/cash_movements_screen.h"

#include <QHBoxLayout>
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
#include "design_system/field.h"
#include "design_system/list_row.h"
#include "design_system/modal.h"
#include "design_system/page.h"
#include "design_system/responsive.h"
#include "design_system/segmented.h"
#include "design_system/sheet.h"
#include "design_system/skeleton.h"
#include "design_system/states.h"
#include "core_bridge/fallback.h"
#include "feature_till/cash_movements_state.h"
#include "feature_till/till_common.h"
#include "feature_till/till_pieces.h"
#include "records/till_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"
#include "toolkit/empty_layout.h"
#include "toolkit/keyed_children.h"

namespace kavro {

namespace {


}  // namespace

// ---- the ledger -----------------------------------------------------------------------------------

CashLedger::CashLedger(CashLedgerOptions options, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), options_(std::move(options)) {
  // The header's trailing part holds count, net and the see-all button, while the card stacks
  // rows, skeleton and empty state. All are made once here; rebuild() chooses which one shows. The
  // error view is the exception, made only when a load has failed.
  setObjectName(QStringLiteral("cash.ledger"));
  auto* column = stretchedColumn(this, 12);
  header_ = new KavroSectionHeader(QString());
  trailing_ = new QWidget;
  auto* end = new QHBoxLayout(trailing_);
  end->setContentsMargins(0, 0, 0, 0);
  end->setSpacing(8);
  count_ = new KavroRoleText(QString(), KavroType::labelSm(), &KavroColors::textSecondary, 1);
  count_->setObjectName(QStringLiteral("cash.ledger_count"));
  net_ = new KavroRoleText(QString(), KavroType::labelSm(), &KavroColors::success, 1);
  net_->setObjectName(QStringLiteral("cash.ledger_net"));
  seeAll_ = new KavroButton(QString(), [this] {
    if (options_.onSeeAll) options_.onSeeAll();
  }, KavroButtonVariant::ghost);
  seeAll_->setButtonSize(KavroButtonSize::compact);
  seeAll_->setObjectName(QStringLiteral("cash.see_all"));
  end->addWidget(count_);
  end->addWidget(net_);
  end->addWidget(seeAll_);
  header_->setTrailing(trailing_);
  column->addWidget(header_);
  rows_ = new QWidget;
  stretchedColumn(rows_, 0);
  skeleton_ = new SkeletonList(2);
  empty_ = new QWidget;
  stretchedColumn(empty_, 0);
  card_ = new KavroCard({rows_, skeleton_, empty_}, 0);
  column->addWidget(card_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

QString CashLedger::summaryText() const {
  QString text = count_->label().text();
  // isHidden() tells whether the label itself was hidden, so the summary is right even while the
  // whole ledger is not on screen; isVisible() would be false then.
  if (!net_->isHidden()) text += QLatin1Char(' ') + net_->label().text();
  return text;
}

int CashLedger::rowCount() const {
  // The hairlines between the rows are children of the same widget, so the search goes by the row
  // type: three movements shown give 3, not 5.
  return int(rows_->findChildren<KavroListRow*>(Qt::FindDirectChildrenOnly).size());
}

// After a rebuild just one of the four states is unhidden: error, skeleton and empty state all
// need an empty list and differ by loading and failure, and the rows need a filled one.
QWidget* CashLedger::shownState() const {
  if (error_ && !error_->isHidden()) return error_;
  for (QWidget* w : {skeleton_, empty_, rows_})
    if (!w->isHidden()) return w;
  return nullptr;
}

void CashLedger::rebuild() {
  // Only these three fields are selected, as the rows depend on nothing else in the state; the
  // amount and note being typed in the panel are left out.
  const auto [movements, loading, loadError] = ref_.select(cashMovementsProvider, [](const CashMovementsState& s) {
    return std::tuple(s.movements, s.loading, s.loadError);
  });
  const QString currency = shellCurrency(ref_.watch(shellProvider));
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // The fallback is false, so when this read fails the net total stays hidden rather than shown to
  // someone who may not see it.
  const bool figures = readOr(false, [&] { return core->tillFiguresVisible(); }, "cash ledger figures");
  header_->setLabel(trKey(*core, options_.titleKey.value_or(QStringLiteral("till.this_shift"))));

  // A failed load takes over the card only when there is nothing to list. If a reload fails with
  // four movements already held, those four stay and no error is shown here.
  const bool failed = loadError && movements.isEmpty() && !loading;
  if (failed) {
    // Made anew each time, so both the message and the retry label follow the current error and
    // language.
    delete error_;
    error_ = new ErrorState(loadError->of(*core), [this] { launch(ref_.notifier(cashMovementsProvider).load(), "cash retry"); },
                            trKey(*core, QStringLiteral("history.retry")));
    error_->setFixedHeight(300);
    static_cast<QVBoxLayout*>(card_->layout())->addWidget(error_);
  } else {
    delete error_;
  }
  // The skeleton is for a first load; a reload over existing rows leaves them in place.
  skeleton_->setVisible(!failed && loading && movements.isEmpty());
  const bool emptyShown = !failed && !loading && movements.isEmpty();
  empty_->setVisible(emptyShown);
  if (emptyShown) {
    // Made again at each rebuild, a language change among them.
    emptyLayout(empty_->layout(), Emptying::deleteNow);
    empty_->layout()->addWidget(new EmptyState({.icon = QStringLiteral("banknote"),
                                                .title = trKey(*core, QStringLiteral("cash.empty")),
                                                .message = trKey(*core, QStringLiteral("cash.empty_message"))}));
  }
  rows_->setVisible(!movements.isEmpty());
  // The old rows go at once, not later, because rowCount() looks at the children of rows_ and
  // would still count rows that wait for deletion.
  emptyLayout(rows_->layout(), Emptying::deleteNow);
  // The limit can only shorten the list: a limit of 3 over five movements shows 3, a limit of 8
  // shows 5, and no limit shows them all.
  const qsizetype shownCount =
      options_.limit && *options_.limit < movements.size() ? *options_.limit : movements.size();
  for (qsizetype i = 0; i < shownCount; ++i) {
    const CashMovementView& m = movements.at(i);
    if (i > 0) rows_->layout()->addWidget(new KavroHairline(true));
    // The name and the stamp are isolated one by one, so a right-to-left name cannot pull the
    // digits of the time or the dot between them out of order.
    auto* row = new KavroListRow({.variant = KavroListRowVariant::ledger,
                                  .title = cashMovementTitle(*core, m),
                                  .subtitle = bidi::isolate(m.actorName()) + QStringLiteral(" \u00b7 ") +
                                              bidi::isolate(core->formatStamp(m.at())),
                                  .amount = m.amountMinor(),
                                  .currency = currency,
                                  .showChevron = false});
    row->setObjectName(QStringLiteral("cash.row.") + m.movementId());
    rows_->layout()->addWidget(row);
  }

  trailing_->setVisible(!movements.isEmpty());
  // Count and net cover all movements, not just the rows shown: with five movements and a limit of
  // 3 the count says 5. When figures are visible the count text ends in the word for net, and the
  // amount follows in its own label so that it can have its own colour.
  QString count = bidi::ltr(QString::number(movements.size()));
  if (figures) count += QStringLiteral(" \u00b7 ") + trKey(*core, QStringLiteral("cash.net"));
  count_->setText(count);
  const qint64 net = till::ledgerNetMinor(movements);
  net_->setText(core->formatMoney(net, currency, net > 0 ? true : false));
  // A net of exactly zero takes the success colour; only a negative one is marked as danger.
  net_->setRole(net < 0 ? &KavroColors::danger : &KavroColors::success);
  net_->setVisible(figures);
  seeAll_->setLabel(trKey(*core, QStringLiteral("chrome.see_all")));
  // The button needs both a handler and rows left out by the limit. The panel's own ledger is made
  // with default options and sets no handler itself.
  seeAll_->setVisible(options_.onSeeAll && shownCount < movements.size());
  header_->setTrailing(trailing_);  // placed again for its new width
}

// ---- the advance's person -------------------------------------------------------------------------

AdvanceToPicker::AdvanceToPicker(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("cash.advance_to"));
  row_ = new KavroRow(QString());
  row_->setGlyph(KavroGlyph::user);
  row_->setAction([this] { pick(); });
  stretchedColumn(this, 0)->addWidget(row_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void AdvanceToPicker::rebuild() {
  const std::optional<QString> name =
      ref_.select(cashMovementsProvider, [](const CashMovementsState& s) { return s.advanceToName; });
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  row_->setTitle(trKey(*core, QStringLiteral("cash.expense_advance")));
  row_->setSubtitle(trKey(*core, QStringLiteral("cash.expense_advance_hint")));
  row_->setValueText(name.value_or(trKey(*core, QStringLiteral("cash.expense_advance_none"))));
}

// Reads the branch's people, lets the user choose one in a sheet and stores the choice in the
// state; the row's text then changes through rebuild(), not from here. If the people can't be
// read, no sheet opens and the earlier choice stays.
void AdvanceToPicker::pick() {
  // The lambda captures nothing and gets the widget and token as parameters, because a coroutine
  // copies its parameters into its frame but not the captures of a lambda that is gone by the time
  // it resumes.
  auto run = [](AdvanceToPicker* self, AliveToken alive) -> QCoro::Task<> {
    const std::shared_ptr<KavroBridge> core = self->ref_.read(bridgeProvider);
    QCoro::Task<std::optional<QList<BranchPersonView>>> reading =
        self->ref_.notifier(cashMovementsProvider).branchPeople();
    const std::optional<QList<BranchPersonView>> read = co_await std::move(reading);
    if (!read || !alive) co_return;
    const QList<BranchPersonView> people = *read;
    const QString none = trKey(*core, QStringLiteral("cash.expense_advance_none"));
    // The builder captures the list and the text by value, so it does not depend on when the sheet
    // calls it.
    QCoro::Task<std::optional<BranchPersonView>> shown = showKavroSheet<BranchPersonView>(
        self,
        [people, none]() -> QWidget* {
          auto* list = new QWidget;
          list->setObjectName(QStringLiteral("cash.people"));
          auto* column = stretchedColumn(list, 0);
          column->setContentsMargins(0, 8, 0, 16);
          auto* first = new KavroListRow({.title = none, .showChevron = false});
          first->setObjectName(QStringLiteral("cash.person.none"));
          // The data is set a second time because the tap handler needs the pointer to the row,
          // which exists only once the row is made. This row closes the sheet without a person.
          first->setData({.title = none, .onTap = [first] { KavroSheet::close(first); }, .showChevron = false});
          column->addWidget(first);
          for (const BranchPersonView& person : people) {
            auto* row = new KavroListRow({.title = person.name(), .showChevron = false});
            row->setObjectName(QStringLiteral("cash.person.") + person.personId());
            row->setData({.title = person.name(),
                          .glyph = KavroGlyph::user,
                          .onTap = [row, person] { KavroSheet::close(row, person); },
                          .showChevron = false});
            column->addWidget(row);
          }
          return list;
        },
        SheetOptions{.size = SheetSize::hug});
    const std::optional<BranchPersonView> chosen = co_await std::move(shown);
    if (!alive) co_return;
    // A close that carries no person clears id and name together, so an earlier choice does not
    // linger.
    if (chosen) self->ref_.notifier(cashMovementsProvider).setAdvanceTo(chosen->personId(), chosen->name());
    else self->ref_.notifier(cashMovementsProvider).setAdvanceTo(std::nullopt, std::nullopt);
  };
  launch(run(this, ref_.alive()), "advance person");
}

// ---- the panel --------------------------------------------------------------------------------------

CashInOutPanel::CashInOutPanel(QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      acts_(ref_, tillViewsOver(this)),
      note_(new KavroTextController(QString(), this)) {
  // Children are made once and kept, so a rebuild changes their texts and values without taking
  // the focus or the cursor from a field in use. The amount field is the one made later, in
  // rebuild(), since it needs the currency.
  setObjectName(QStringLiteral("cash.panel"));
  auto* column = stretchedColumn(this, 24);
  direction_ = new KavroSegmented<bool>({}, false, [this](const bool& isIn) {
    ref_.notifier(cashMovementsProvider).setDirection(isIn);
  }, KavroSegmentStyle::buttons, false);
  direction_->setObjectName(QStringLiteral("cash.direction"));
  amount_ = new KeyedChildren(0);
  noteField_ = new KavroField(note_, {.kind = KavroFieldKind::note,
                                      .glyph = KavroGlyph::note,
                                      .onChanged = [this](const QString& text) {
                                        ref_.notifier(cashMovementsProvider).setNote(text);
                                      },
                                      .onSubmitted = [this](const QString&) { record(); }});
  noteField_->setObjectName(QStringLiteral("cash.note"));
  noteHint_ = new KavroRoleText(QString(), KavroType::labelSm(), &KavroColors::textMuted);
  advance_ = new AdvanceToPicker;
  error_ = new NoticeBanner(QString(), ChipTone::danger);
  error_->setIcon(QStringLiteral("exclamationmark.circle"));
  error_->setObjectName(QStringLiteral("cash.error"));
  record_ = new KavroButton(QString(), [this] { record(); });
  record_->setObjectName(QStringLiteral("cash.record"));
  auto* card = new KavroCard({direction_, amount_, noteField_, noteHint_, advance_, error_, record_}, 12);
  growsWithText(card);
  column->addWidget(card);
  column->addWidget(new CashLedger);
  whenPlaced(this, [this] {
    // Refilled from the state when the panel is made again while the holder lives.
    note_->setText(ref_.read(cashMovementsProvider).note);
    ref_.rebuildNow();
  });
}

QWidget* CashInOutPanel::amountField() const {
  // The key must match the one rebuild() passes to show(), where the field is made.
  return amount_->childFor(QStringLiteral("cash.amount"));
}

void CashInOutPanel::rebuild() {
  // The whole state is watched, so an edit in this form comes back here; each step below must
  // therefore bear being repeated at every keystroke.
  const CashMovementsState state = ref_.watch(cashMovementsProvider);
  const QString currency = shellCurrency(ref_.watch(shellProvider));
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  auto* direction = static_cast<KavroSegmented<bool>*>(direction_);
  direction->setItems({{false, tr("cash.pay_out"), QStringLiteral("cash.out"), QString(), KavroGlyph::arrowUpEnd},
                       {true, tr("cash.pay_in"), QStringLiteral("cash.in"), QString(), KavroGlyph::arrowDownStart}});
  direction->setValue(state.isIn);
  auto* amount = static_cast<KavroAmountField*>(amount_->show({QStringLiteral("cash.amount"), [this, currency] {
    return new KavroAmountField({.currency = currency,
                                 .onChanged = [this](qint64 minor) { ref_.notifier(cashMovementsProvider).setAmount(minor); },
                                 .autofocus = true});
  }}));
  amount->setName(tr("cash.amount_col"));
  // A reset from outside (after a record) shows; the user's own typing is left alone.
  if (state.amountMinor != shownAmount_) {
    // Zero is shown as an empty field. When an amount of 500 is reset to 0, shownAmount_ is still
    // 500, so the two differ and the field is emptied; further rebuilds with 0 leave it alone.
    amount->setValue(state.amountMinor == 0 ? std::nullopt : std::optional(state.amountMinor));
    shownAmount_ = state.amountMinor;
  }
  noteField_->setHint(tr("cash.note_hint"));
  noteField_->setAccessibleName(tr("cash.note_hint"));
  noteHint_->setText(tr("cash.note_required"));
  // The person belongs to money paid out, so the row is hidden for a pay in, whatever
  // tillOrvelOn() says.
  advance_->setVisible(!state.isIn && tillOrvelOn(*core));
  if (state.error) error_->setText(state.error->of(*core));
  error_->setVisible(state.error.has_value());
  record_->setLabel(tr(state.isIn ? "cash.record_pay_in" : "cash.record_pay_out"));
  record_->setBusy(state.busy);
  record_->setButtonEnabled(state.canRecord());
  // The hint tells why the button is off, and is emptied again once recording is possible.
  record_->setHoldHint(state.canRecord() ? QString() : tr("cash.note_hint"));
}

// The note is cleared by hand because rebuild() does not write the state's note into the field. A
// record that did not succeed keeps the text for another try. The token is tested after the await,
// as the panel may have been closed meanwhile.
void CashInOutPanel::record() {
  auto run = [](CashInOutPanel* self, AliveToken alive) -> QCoro::Task<> {
    QCoro::Task<bool> recording = self->acts_.recordCash();
    if (co_await std::move(recording) && alive) self->note_->clear();
  };
  launch(run(this, ref_.alive()), "cash record");
}

// ---- the page ----------------------------------------------------------------------------------------

CashMovementsScreen::CashMovementsScreen(QWidget* parent) : QWidget(parent), ref_(this, [this] { retitle(); }) {
  setObjectName(QStringLiteral("cash-page"));
  stretchedColumn(this, 0);
  // The page is put together on placement, not in the constructor, because its title already needs
  // the core. Until then page_ is null, which retitle() has to allow for.
  whenPlaced(this, [this] {
    panel_ = new CashInOutPanel;
    auto* holder = new QWidget;
    auto* column = stretchedColumn(holder, 0);
    column->setContentsMargins(0, 16, 0, 24);
    column->addWidget(panel_);
    // The stretch takes the spare height, so a short panel stays at the top of the scroll area.
    column->addStretch(1);
    QScrollArea* scroll = touchScroll(holder);
    page_ = new KavroPageScaffold(scroll, {.contentWidth = KavroContentWidth::form,
                                           .frameBody = true,
                                           .title = trKey(*bridge(ref_), QStringLiteral("cash.title"))});
    layout()->addWidget(page_);
  });
}

// Only the title is set here, as the panel and its ledger follow the state through their own ref_.
void CashMovementsScreen::retitle() {
  // After a language change: the title in the language now chosen.
  if (page_ != nullptr) page_->header()->setTitle(trKey(*bridge(ref_), QStringLiteral("cash.title")));
}

}  // namespace kavro
