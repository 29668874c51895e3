/*
 * Draws the waste page from the controller's state and feeds the user's input back to it. The
 * frame, fields and banners are made once, when the page is placed; results, chips and the preview
 * are made anew by each rebuild() that gets past the search error. Input goes to the controller,
 * whose callback leads back to rebuild(), except for the quantity and note, which the controller
 * stores silently. A finished record empties the fields, and their change signals carry the empty
 * texts to the controller.
 */
#include "feature_till/waste_screen.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app_core/act_clearance.h"
#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/field.h"
#include "design_system/list_row.h"
#include "design_system/page.h"
#include "design_system/segmented.h"
#include "design_system/touch.h"
#include "feature_checkout/manager_approval.h"
#include "feature_checkout/manager_asks.h"
#include "feature_till/till_pieces.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"
#include "toolkit/empty_layout.h"
#include "toolkit/flow_layout.h"

namespace kavro {

namespace {

// A wrap of chips, one per label, the one equal to `selected` drawn selected.
QWidget* chipWrap(const QStringList& labels, const QStringList& values, const QString& selected,
                  const std::function<void(const QString&)>& onPick, const QString& namePrefix) {
  auto* wrap = new QWidget;
  auto* flow = new FlowLayout(8, 8, wrap);
  flow->setContentsMargins(0, 0, 0, 0);
  // The two lists run in parallel: label i is shown, value i is what a tap reports, so values must
  // be at least as long as labels.
  for (qsizetype i = 0; i < labels.size(); ++i) {
    const QString value = values.at(i);
    // The chip outlives this call, so its handler holds copies of the callback and the value, not
    // references.
    auto* chip = new KavroChip(labels.at(i), [onPick, value] { onPick(value); });
    chip->setObjectName(namePrefix + value);
    chip->setSelected(value == selected);
    flow->addWidget(chip);
  }
  return wrap;
}

}  // namespace

namespace {

// The two kinds of waste, named in the language now chosen.
QList<KavroSegmentItem<QString>> wasteKinds(KavroBridge& core) {
  // The first entry of each item is the value passed to setKind() and matched by setValue(). Only
  // the label depends on the language, so retext() can replace the items without changing what
  // they mean.
  return {{waste::kMenuItem, trKey(core, QStringLiteral("waste.kind_item")), QStringLiteral("waste.kind.item"), QString(),
           KavroGlyph::receipt},
          {waste::kIngredient, trKey(core, QStringLiteral("waste.kind_ingredient")),
           QStringLiteral("waste.kind.ingredient"), QString(), KavroGlyph::bag}};
}

}  // namespace

// The controller keeps a reference to ref_, so ref_ must stay declared before acts_ in the class:
// members are built in that order and destroyed in reverse. Both callbacks may run before the page
// is placed; rebuild() returns at once while page_ is null.
WasteScreen::WasteScreen(QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      acts_(ref_, [this](ManagerAct act) { return askManager(this, std::move(act)); }, [this] { rebuild(); }),
      search_(new KavroTextController(QString(), this)),
      quantity_(new KavroTextController(QString(), this)),
      note_(new KavroTextController(QString(), this)) {
  setObjectName(QStringLiteral("waste-page"));
  stretchedColumn(this, 0);
  // A change of the search reads the results again (the controller's); one of the quantity, the preview.
  connect(search_, &KavroTextController::textChanged, this, [this](const QString& text) { acts_.setSearch(text); });
  // setQuantityText() runs no callback, so the rebuild is asked for here; it renews the preview
  // and the record button's state.
  connect(quantity_, &KavroTextController::textChanged, this, [this](const QString& text) {
    acts_.setQuantityText(text);
    rebuild();
  });
  // No rebuild follows, so typing a note does not ask the core for a preview at each letter.
  connect(note_, &KavroTextController::textChanged, this, [this](const QString& text) { acts_.setNote(text); });
  whenPlaced(this, [this] {
    // Notes which language the texts below are read in, so the first rebuild() does not set them
    // all again. It is a plain read; the watch that follows later changes is in rebuild().
    textsIn_ = ref_.read(localeGenerationProvider);
    const std::shared_ptr<KavroBridge> core = bridge(ref_);
    const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
    // A field labelled by its key's text, found by the key.
    const auto field = [&](KavroTextController* text, KavroFieldKind kind, KavroGlyph glyph, const char* key) {
      auto* made = new KavroField(text, {.kind = kind, .glyph = glyph});
      // The object name must stay the text key itself: retext() reads it back to look up the hint
      // and the accessible name.
      made->setObjectName(QString::fromLatin1(key));
      made->setHint(tr(key));
      made->setAccessibleName(tr(key));
      return made;
    };
    auto* content = new QWidget;
    auto* column = stretchedColumn(content, 24);
    column->setContentsMargins(0, 16, 0, 24);
    success_ = new NoticeBanner(QString(), ChipTone::success);
    success_->setIcon(QStringLiteral("checkmark.circle"));
    success_->setObjectName(QStringLiteral("waste.success"));

    // Calls the page's own setKind(), not the controller's, because the search field has to be
    // emptied as well.
    kind_ = new KavroSegmented<QString>(wasteKinds(*core), acts_.form().kind, [this](const QString& kind) { setKind(kind); },
                                        KavroSegmentStyle::buttons, false);
    kind_->setObjectName(QStringLiteral("waste.kind"));
    searchField_ = field(search_, KavroFieldKind::search, KavroGlyph::search, "waste.search");
    results_ = new QWidget;
    stretchedColumn(results_, 0);
    sizesBox_ = new QWidget;
    stretchedColumn(sizesBox_, 12);
    auto* pickCard = new KavroCard({kind_, searchField_, results_, sizesBox_}, 12);
    growsWithText(pickCard);

    quantityField_ = field(quantity_, KavroFieldKind::decimal, KavroGlyph::plus, "waste.quantity");
    unitsBox_ = new QWidget;
    stretchedColumn(unitsBox_, 0);
    reasonsBox_ = new QWidget;
    stretchedColumn(reasonsBox_, 12);
    noteField_ = field(note_, KavroFieldKind::note, KavroGlyph::note, "waste.note");
    auto* amountCard = new KavroCard({quantityField_, unitsBox_, reasonsBox_, noteField_}, 12);
    growsWithText(amountCard);

    preview_ = new QWidget;
    stretchedColumn(preview_, 0);
    preview_->setObjectName(QStringLiteral("waste.preview"));
    errorBanner_ = new NoticeBanner(QString(), ChipTone::danger);
    errorBanner_->setIcon(QStringLiteral("exclamationmark.circle"));
    errorBanner_->setObjectName(QStringLiteral("waste.error"));
    record_ = new KavroButton(tr("waste.record"), [this] { launch(record(), "waste record"); },
                              KavroButtonVariant::danger);
    record_->setGlyph(KavroGlyph::trash);
    record_->setObjectName(QStringLiteral("waste.record"));
    // The casts give the braced list one element type, which the loop needs to deduce it. The
    // order here is the order on the page, top to bottom.
    for (QWidget* w : {static_cast<QWidget*>(success_), static_cast<QWidget*>(pickCard),
                       static_cast<QWidget*>(amountCard), preview_, static_cast<QWidget*>(errorBanner_),
                       static_cast<QWidget*>(record_)})
      column->addWidget(w);
    column->addStretch(1);
    page_ = new KavroPageScaffold(touchScroll(content), {.contentWidth = KavroContentWidth::form,
                                                         .frameBody = true,
                                                         .title = tr("waste.title"),
                                                         .subtitle = tr("waste.subtitle")});
    layout()->addWidget(page_);
    // Must exist before the first search below: rebuild() tests only page_ and then uses failed_
    // whether the search worked or not.
    failed_ = makeFailurePage();
    layout()->addWidget(failed_);
    // The first search shows the page.
    acts_.setSearch(search_->text());
  });
}

// Renews only the texts that were set once at placing. Section headers, chips, the empty-results
// line and the preview are missing here because rebuild() makes them anew with fresh texts. The
// casts rely on page_, failed_ and kind_ holding exactly the types they were created with.
void WasteScreen::retext(KavroBridge& core) {
  const auto tr = [&core](const char* key) { return trKey(core, QString::fromLatin1(key)); };
  auto* page = static_cast<KavroPageScaffold*>(page_);
  page->header()->setTitle(tr("waste.title"));
  page->header()->setSubtitle(tr("waste.subtitle"));
  static_cast<KavroPageScaffold*>(failed_)->header()->setTitle(tr("waste.title"));
  static_cast<KavroSegmented<QString>*>(kind_)->setItems(wasteKinds(core));
  for (KavroField* field : {searchField_, quantityField_, noteField_}) {
    const QString text = trKey(core, field->objectName());
    field->setHint(text);
    field->setAccessibleName(text);
  }
  record_->setLabel(tr("waste.record"));
}

// Built hidden and with an empty banner; rebuild() fills in the error's text and swaps this page
// with the normal one.
QWidget* WasteScreen::makeFailurePage() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  auto* body = new QWidget;
  auto* column = stretchedColumn(body, 0);
  column->setContentsMargins(0, 16, 0, 24);
  failure_ = new NoticeBanner(QString(), ChipTone::danger);
  failure_->setIcon(QStringLiteral("exclamationmark.circle"));
  failure_->setObjectName(QStringLiteral("waste.search_failed"));
  column->addWidget(failure_);
  column->addStretch(1);
  auto* page = new KavroPageScaffold(body, {.contentWidth = KavroContentWidth::form,
                                            .frameBody = true,
                                            .title = trKey(*core, QStringLiteral("waste.title"))});
  page->hide();
  return page;
}

std::optional<WasteInput> WasteScreen::input() const {
  return acts_.input();
}

void WasteScreen::setKind(const QString& kind) {
  // The controller goes first. With "milk" typed, it switches the kind, sets its query to empty
  // and reads once; clear() then reports an empty text, which setSearch() finds unchanged and
  // ignores. The other way round, the old kind would be searched once more for nothing.
  acts_.setKind(kind);
  search_->clear();
}

void WasteScreen::pickItem(const WasteItemView& item) { acts_.pickItem(item); }

void WasteScreen::pickIngredient(const WasteIngredientView& ingredient) { acts_.pickIngredient(ingredient); }

void WasteScreen::setReason(const QString& code) { acts_.setReason(code); }

void WasteScreen::rebuild() {
  if (!page_) return;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  const QString currency = shellCurrency(ref_.watch(shellProvider));
  const waste::WasteForm& form = acts_.form();
  const QStringList& sizes = acts_.sizes();
  const QStringList& units = acts_.units();
  const bool items = form.kind == waste::kMenuItem;
  // The page's own texts, again after a language change.
  if (const qint64 generation = ref_.watch(localeGenerationProvider); generation != textsIn_) {
    textsIn_ = generation;
    retext(*core);
    // setSearch() would return early, as the query has not changed. refreshResults() runs no
    // callback, so it cannot call back into rebuild(), and it must come before the error and the
    // results are looked at below.
    acts_.refreshResults();
  }

  // A failing search replaces the page.
  if (const std::optional<UiText>& error = acts_.searchError()) {
    failure_->setText(error->of(*core));
    page_->hide();
    failed_->show();
    // The widgets of the hidden page keep their old content; the next rebuild without a search
    // error refills them.
    return;
  }
  const QList<WasteItemView>& itemResults = acts_.itemResults();
  const QList<WasteIngredientView>& ingredientResults = acts_.ingredientResults();
  failed_->hide();
  page_->show();

  // The message stays up after a record until the next item or ingredient is picked, which resets
  // it in the controller.
  success_->setVisible(acts_.recorded().has_value());
  if (acts_.recorded()) success_->setText(*acts_.recorded());
  static_cast<KavroSegmented<QString>*>(kind_)->setValue(form.kind);

  // Deletion is deferred because this rebuild is often caused by a tap on one of these very rows;
  // deleting it at once would destroy the row while its handler is still running. The chip boxes
  // below need the same.
  emptyLayout(results_->layout(), Emptying::deleteLater);
  const qsizetype count = items ? itemResults.size() : ingredientResults.size();
  if (count == 0) {
    results_->layout()->addWidget(new KavroRoleText(tr("waste.empty"), KavroType::bodySm(), &KavroColors::textMuted));
  } else {
    auto* list = new QWidget;
    stretchedColumn(list, 0);
    for (qsizetype i = 0; i < count; ++i) {
      // Lines go between rows only: three results get two.
      if (i > 0) list->layout()->addWidget(new KavroHairline(true));
      const QString id = items ? itemResults.at(i).id() : ingredientResults.at(i).id();
      const QString name = items ? itemResults.at(i).name() : ingredientResults.at(i).name();
      std::function<void()> pick;
      // Each row keeps its own copy of the result, since the controller empties its lists at the
      // next search and a reference into them would dangle.
      if (items) pick = [this, item = itemResults.at(i)] { pickItem(item); };
      else pick = [this, ingredient = ingredientResults.at(i)] { pickIngredient(ingredient); };
      // With nothing picked, targetId is unset and equals no id, so no row is drawn as selected.
      auto* row = new KavroListRow({.variant = KavroListRowVariant::pick,
                                    .title = name,
                                    .onTap = std::move(pick),
                                    .selected = form.targetId == id,
                                    .showChevron = false});
      row->setObjectName(QStringLiteral("waste.result.") + id);
      list->layout()->addWidget(row);
    }
    auto* card = new KavroCard(list);
    card->setFlush(true);
    results_->layout()->addWidget(card);
  }

  emptyLayout(sizesBox_->layout(), Emptying::deleteLater);
  // The box is hidden, not merely emptied, so the card's layout leaves no gap for it. Ingredients
  // end up here too, as picking one clears the sizes.
  sizesBox_->setVisible(form.targetId && !sizes.isEmpty());
  if (form.targetId && !sizes.isEmpty()) {
    sizesBox_->layout()->addWidget(new KavroSectionHeader(tr("waste.size")));
    sizesBox_->layout()->addWidget(chipWrap(sizes, sizes, form.size.value_or(QString()),
                                            [this](const QString& size) { acts_.pickSize(size); },
                                            QStringLiteral("waste.size.")));
  }

  emptyLayout(unitsBox_->layout(), Emptying::deleteLater);
  // A single unit offers no choice: an item counted in pieces shows no chips, an ingredient with
  // two units shows both.
  unitsBox_->setVisible(units.size() >= 2);
  if (units.size() >= 2) {
    unitsBox_->layout()->addWidget(chipWrap(units, units, form.unit, [this](const QString& unit) { acts_.pickUnit(unit); },
                                            QStringLiteral("waste.unit.")));
  }

  emptyLayout(reasonsBox_->layout(), Emptying::deleteLater);
  reasonsBox_->layout()->addWidget(new KavroSectionHeader(tr("waste.reason")));
  // The label is what the chip shows, the code is what the form stores. They are read again at
  // each rebuild, and an empty form.reason leaves every chip unselected unless a code is itself
  // empty.
  QStringList reasonLabels;
  QStringList reasonCodes;
  for (const WasteReasonView& reason : core->wasteReasons()) {
    reasonLabels << reason.label();
    reasonCodes << reason.code();
  }
  reasonsBox_->layout()->addWidget(
      chipWrap(reasonLabels, reasonCodes, form.reason, [this](const QString& code) { setReason(code); },
               QStringLiteral("waste.reason.")));

  // The preview: what the write-off takes and is worth; none when the core cannot tell.
  const std::optional<WasteInput> entry = input();
  // A refused preview only hides the card. The record button does not depend on it, so the user
  // can still press it; record() then asks for the preview again and shows the core's error.
  std::optional<WastePreviewView> preview;
  if (entry) {
    try {
      preview = core->previewWaste(*entry);
    } catch (const KavroError&) {
    }
  }
  emptyLayout(preview_->layout(), Emptying::deleteLater);
  preview_->setVisible(preview.has_value());
  if (preview) {
    auto* header = new KavroSectionHeader(tr("waste.takes"));
    // Without a value the header stands alone, with no amount beside it.
    if (preview->valueMinor()) {
      auto* value = new KavroRoleText(core->formatMoney(*preview->valueMinor(), currency, false), KavroType::num(),
                                 &KavroColors::text, 1);
      value->setObjectName(QStringLiteral("waste.value"));
      header->setTrailing(value);
    }
    QList<QWidget*> parts{header};
    for (const WasteLineView& line : preview->lines()) {
      // Quantity and unit are joined and marked left to right, so they keep this order inside
      // right-to-left text.
      auto* summary = new KavroSummaryLine(
          {.label = line.name(),
           .value = bidi::ltr(waste::quantityText(line.quantity()) + QLatin1Char(' ') + line.unit())});
      summary->setObjectName(QStringLiteral("waste.line"));
      parts << summary;
    }
    if (preview->valuePartial()) {
      auto* partial = new KavroRoleText(tr("waste.value_partial"), KavroType::bodySm(), &KavroColors::textMuted);
      partial->setObjectName(QStringLiteral("waste.partial"));
      parts << partial;
    }
    auto* card = new KavroCard(parts, 12);
    growsWithText(card);
    preview_->layout()->addWidget(card);
  }

  // The error is turned into text at each rebuild, whereas the success message is a finished
  // string in the language of the moment it was recorded.
  errorBanner_->setVisible(acts_.error().has_value());
  if (acts_.error()) errorBanner_->setText(acts_.error()->of(*core));
  record_->setLabel(tr("waste.record"));
  record_->setBusy(acts_.busy());
  // The same conditions record() checks in the controller, so an enabled button has something to
  // send; being busy is shown separately.
  record_->setButtonEnabled(entry.has_value() && !form.reason.isEmpty());
}

QCoro::Task<> WasteScreen::record() {
  // Taken before the wait, because the page, and the controller with it, may be destroyed while
  // the approval or the write is pending.
  const AliveToken alive = ref_.alive();
  QCoro::Task<waste::RecordOutcome> recording = acts_.record();
  const waste::RecordOutcome outcome = co_await std::move(recording);
  // notSent gives no feedback here; a refusal already shows in the banner.
  if (outcome == waste::RecordOutcome::failed) KavroHaptics::warning();
  if (outcome != waste::RecordOutcome::recorded) co_return;
  // Comes before the alive check because the write succeeded and the call uses no member of the
  // page.
  KavroHaptics::impact();
  if (!alive) co_return;
  // Each clear reads the page again through its field's change.
  quantity_->clear();
  note_->clear();
  search_->clear();
  // The note's handler does not rebuild and an unchanged search is ignored, so this call makes
  // sure the emptied entry is drawn.
  rebuild();
}

}  // namespace kavro
