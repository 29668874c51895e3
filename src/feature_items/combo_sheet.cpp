/*
 * Shows a combo as a sheet with a header, a card for each slot, a note field and a footer with
 * quantity and save, and turns touches into calls on ComboController. The controller reports a
 * change through a callback, and the sheet then redraws from the controller's state in the next
 * frame. Slot cards are kept and given new inputs, and are made anew when the currency changes or
 * there are none, while the pick details under them are rebuilt on each pass. The constructor lays
 * out the frame; placed() fills in the texts, runs the first build and has the first quote follow.
 */
#include "feature_items/combo_sheet.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/field.h"
#include "design_system/format.h"
#include "design_system/hugging_scroll.h"
#include "design_system/money.h"
#include "design_system/sheet.h"
#include "design_system/status.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "feature_items/cart_anchor.h"
#include "feature_items/item_detail_sheet.h"
#include "feature_items/item_sheet_chip.h"
#include "feature_items/item_sheet_footer.h"
#include "feature_items/item_sheet_header_extras.h"
#include "feature_items/item_sheet_group_card.h"
#include "order_hub/order_providers.h"
#include "records/item_config_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"
#include "toolkit/empty_layout.h"

namespace kavro {
namespace {

QWidget* divider(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  // A plain QWidget paints its palette's window colour only with this on; without it the line
  // would not show.
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, KavroColors::of(parent).hairline);
  line->setPalette(palette);
  return line;
}

// The item sheet of a pick inside the combo: the pick as customised there.
QCoro::Task<std::optional<ComboPickInput>> customisePick(QWidget* sheet, ItemSheetArgs args) {
  // Read before args is moved into the call below.
  const QString key = QStringLiteral("customise-sheet-") + args.item.id();
  QCoro::Task<std::optional<ItemSheetResult>> showing = showItemDetailSheet(sheet, std::move(args), key);
  const std::optional<ItemSheetResult> result = co_await std::move(showing);
  // The item sheet can end with other kinds of result. Those count as none here, the same as a
  // dismissed sheet, and the controller then keeps the pick as it was.
  const ComboPickInput* pick = result ? std::get_if<ComboPickInput>(&*result) : nullptr;
  co_return pick ? std::optional(*pick) : std::nullopt;
}

}  // namespace

// ---- opening --------------------------------------------------------------------------------------

QCoro::Task<> showComboSheet(QWidget* context, CartAnchors* anchors, QString comboId, std::optional<ComboDraft> draft,
                             CartPlace place) {
  // The builder below holds this guarded pointer, so anchors destroyed before it runs read as null
  // and are skipped.
  const QPointer<CartAnchors> anchorsAlive = anchors;
  std::optional<ComboOpening> opening;
  {
    // A short-lived ref for reading only: its rebuild callback is empty, and it ends with this
    // block, before the coroutine waits.
    WidgetRef ref(context, [] {});
    opening = openCombo(ref, comboId, std::move(draft));
  }
  // openCombo has already shown the toast by now.
  if (!opening) co_return;
  // The detail, draft and place are captured by value, so the builder does not lean on this
  // coroutine's locals.
  SheetBuilder body = [detail = opening->detail, draft = opening->draft, place, anchorsAlive]() -> QWidget* {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    if (anchorsAlive) CartAnchorScope::provide(holder, anchorsAlive);
    column->addWidget(new ComboSheet(detail, draft, place, holder));
    return holder;
  };
  QCoro::Task<std::optional<bool>> sheet =
      showKavroSheet<bool>(context, std::move(body), SheetOptions{.size = SheetSize::hug, .maxWidth = 640});
  co_await std::move(sheet);
}

// ---- the sheet ------------------------------------------------------------------------------------

ComboSheet::ComboSheet(ComboDetail detail, ComboDraft draft, CartPlace place, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      controller_(ref_, std::move(detail), std::move(draft), std::move(place),
                  ComboViews{
                      .refuse = [] { KavroHaptics::selection(); },
                      .customise = [this](ItemSheetArgs args) { return customisePick(this, std::move(args)); },
                      .close = [this] { KavroSheet::close(this); },
                  },
                  [this] { scheduleRebuild(); }) {
  setObjectName(QStringLiteral("combo-sheet"));
  // Starts with the draft's note. The text stays in the field's controller and is read only on
  // save, so typing asks for no new quote.
  note_ = new KavroTextController(controller_.draft().note().value_or(QString()), this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* head = new QVBoxLayout;
  head->setContentsMargins(16, 12, 16, 8);
  header_ = new ItemSheetHeader(this);
  head->addWidget(header_);
  column->addLayout(head);
  auto* scroll = new KavroHuggingScroll(this);
  scroll->setObjectName(QStringLiteral("combo-body"));
  auto* content = new QWidget;
  content_ = content;
  auto* body = new QVBoxLayout(content);
  body->setContentsMargins(16, 12, 16, 16);
  body->setSpacing(12);
  if (!controller_.detail().available()) {
    auto* tag = new KavroTag(controller_.detail().unavailableReason().value_or(QString()), KavroTone::warning, content);
    // placed() finds the tag by this name to fill in the translated text when the core gave no
    // reason, so the two names must match.
    tag->setObjectName(QStringLiteral("combo-unavailable"));
    body->addWidget(tag, 0, Qt::AlignLeading);
  }
  // Stays empty until the first rebuild, when makeCards fills it.
  slotsColumn_ = new QVBoxLayout;
  slotsColumn_->setSpacing(12);
  body->addLayout(slotsColumn_);
  notesHeader_ = new KavroSectionHeader(QString(), content);
  body->addWidget(notesHeader_);
  noteField_ = new KavroField(note_, {.kind = KavroFieldKind::note, .icon = QStringLiteral("text.bubble")}, content);
  noteField_->setObjectName(QStringLiteral("combo-note"));
  body->addWidget(noteField_);
  body->addStretch(1);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->hold(content);
  // The scroll area takes the spare height, so the header above and the footer below stay put
  // while the slots scroll.
  column->addWidget(scroll, 1);
  footer_ = new ItemSheetFooter(this);
  column->addWidget(footer_);
  whenPlaced(this, [this] { placed(); });
}

ComboSheet::~ComboSheet() = default;

// Hides QObject::tr within this class: keys go through the bridge to the app's own texts, not to
// Qt's translators. They must be Latin-1.
QString ComboSheet::tr(const char* key) {
  return trKey(*ref_.read(bridgeProvider), QString::fromLatin1(key));
}

QString ComboSheet::currency() {
  return ref_.select(orderProvider, [](const OrderState& s) { return s.currency; });
}

QString ComboSheet::money(qint64 minor) const {
  // Formats with the stored currency_, which rebuild() therefore updates before it builds anything
  // that shows a price.
  return Money::format(minor, currency_, KavroFormat::localeOf(this));
}

void ComboSheet::placed() {
  if (auto* tag = findChild<KavroTag*>(QStringLiteral("combo-unavailable")))
    tag->setLabel(controller_.detail().unavailableReason().value_or(tr("combo.not_now")));
  notesHeader_->setLabel(tr("order.notes"));
  noteField_->setHint(tr("sell.item_note_hint"));
  // The first build: cards_ is still empty, so this makes the cards and fills the header and
  // footer from the detail's own prices, as no quote has been asked for yet.
  ref_.rebuildNow();
  // The first quote, and the names of what customised picks carry, after the first frame.
  firstFrame_ = clock().nextFrame([this](Millis) { controller_.start(); });
}

void ComboSheet::rebuild() {
  const QString now = currency();
  // The currency is fixed in a card's options when it is made, so a new one needs new cards. For a
  // combo without slots cards_ stays empty, and makeCards then runs on each rebuild and adds
  // nothing.
  if (now != currency_ || cards_.isEmpty()) {
    currency_ = now;
    makeCards();
  }
  rebuildSlots();
  rebuildChrome();
}

void ComboSheet::makeCards() {
  // The widgets are deleted at once, so both maps must be cleared before anything looks a card up
  // in them.
  emptyLayout(slotsColumn_, Emptying::deleteNow);
  cards_.clear();
  trailing_.clear();
  for (const ComboSlotDetail& slot : controller_.detail().slots_()) {
    // A copy for the callbacks, which run long after this loop is done.
    const QString sid = slot.id();
    // Looked up at the moment of the tap, because each change gives a pick a new serial: a plus on
    // pick 3 may leave it as pick 4, and the next plus has to find 4. With two picks of one item
    // in the slot, the steps act on the first.
    const auto firstPickOf = [this, sid](const QString& itemId) -> std::optional<quint64> {
      for (const ComboPick& p : controller_.pickList())
        if (p.input.slotId() == sid && p.input.itemId() == itemId) return p.serial;
      return std::nullopt;
    };
    // Both selecting callbacks lead to the same tap; the controller decides from the slot's
    // maximum whether it swaps, adds or removes.
    GroupCardActions actions{
        [this, sid](const QString& id) { tapChoice(sid, id); },
        [this, sid](const QString& id) { tapChoice(sid, id); },
        [this, firstPickOf](const QString& id) {
          if (const auto serial = firstPickOf(id)) more(*serial);
        },
        [this, firstPickOf](const QString& id) {
          if (const auto serial = firstPickOf(id)) less(*serial);
        },
    };
    auto* trailing = new QWidget;
    auto* trailingColumn = new QVBoxLayout(trailing);
    trailingColumn->setContentsMargins(0, 0, 0, 0);
    trailingColumn->setSpacing(8);
    // An empty hint is passed as none. The chip keys carry the slot id as well as the item's,
    // which tells the same item in two slots apart.
    GroupCardOptions options{
        .currency = currency_,
        .highlighted = false,
        .ruleText = slot.hint().isEmpty() ? std::nullopt : std::optional(slot.hint()),
        .chipKeyOf = [sid](const QString& id) { return QStringLiteral("choice-") + sid + QLatin1Char('-') + id; },
        .trailing = trailing,
    };
    auto* card = new ItemSheetGroupCard(inputsFor(slot), std::move(actions), std::move(options), content_);
    card->setObjectName(QStringLiteral("slot-") + sid);
    slotsColumn_->addWidget(card);
    cards_.insert(sid, card);
    trailing_.insert(sid, trailing);
  }
}

GroupCardInputs ComboSheet::inputsFor(const ComboSlotDetail& slot) {
  GroupCardInputs in;
  in.group = slotGroup(slot);
  const QList<ComboPick> mine = controller_.picksOf(slot.id());
  // A single-choice group shows one picked id and a multi group shows quantities, so only the
  // matching field is filled.
  if (!in.group.multi) {
    if (!mine.isEmpty()) in.picked = mine.first().input.itemId();
  } else {
    for (const ComboPick& p : mine) {
      // Picks of the same item share one chip and are added up: one of 2 and one of 1 show as 3.
      // The lookup gives null for the first of them.
      const qint64* had = in.quantities.find(p.input.itemId());
      in.quantities.set(p.input.itemId(), (had ? *had : 0) + p.input.qty());
    }
  }
  // Translated here and captured as text, so the callback needs nothing from the sheet when the
  // card calls it.
  const QString fallback = tr("combo.choice_unavailable");
  // No reason means the choice can be taken, and an id outside the slot gives none as well. An
  // unavailable choice without a reason of its own gets the fallback.
  in.unavailableReason = [slot, fallback](const QString& id) -> std::optional<QString> {
    for (const ComboChoiceDetail& c : slot.choices())
      if (c.itemId() == id) return c.available() ? std::nullopt : std::optional(c.unavailableReason().value_or(fallback));
    return std::nullopt;
  };
  // The price on a chip is the choice's up-charge, not what the item costs by itself; an unknown
  // id counts as 0.
  in.priceOf = [slot](const QString& id) -> qint64 {
    for (const ComboChoiceDetail& c : slot.choices())
      if (c.itemId() == id) return c.upchargeMinor();
    return 0;
  };
  return in;
}

void ComboSheet::rebuildSlots() {
  const QList<ComboPickNeed> needs = controller_.needs();
  for (const ComboSlotDetail& slot : controller_.detail().slots_()) {
    ItemSheetGroupCard* card = cards_.value(slot.id());
    QWidget* trailing = trailing_.value(slot.id());
    // Slots without a card are passed over, since both maps return null for an id they do not
    // hold.
    if (!card || !trailing) continue;
    card->setInputs(inputsFor(slot));
    // The details are deleted at once and built again. The size chips and customise buttons live
    // here, which is why a change made by one of them must not rebuild on the spot.
    emptyLayout(trailing->layout(), Emptying::deleteNow);
    if (slot.choices().isEmpty()) {
      auto* none = new KavroClippedText(tr("combo.nothing_to_choose"), KavroType::bodySm(), trailing);
      none->setColor(KavroColors::of(this).textMuted);
      none->setObjectName(QStringLiteral("combo-nothing-") + slot.id());
      trailing->layout()->addWidget(none);
    } else {
      // One box for each pick, not for each choice: the same item picked twice with different
      // add-ons gets two.
      for (const ComboPick& p : controller_.picksOf(slot.id()))
        if (pickWarrantsDetails(slot, p.input, needs)) trailing->layout()->addWidget(pickDetails(slot, p, trailing));
    }
    // Hidden when nothing was added.
    trailing->setVisible(trailing->layout()->count() > 0);
  }
}

QWidget* ComboSheet::pickDetails(const ComboSlotDetail& slot, const ComboPick& pick, QWidget* parent) {
  // Null when the slot does not offer the picked item. Such a pick gets here only through a need;
  // its id then stands in for the name, and sizes and the customise button are left out.
  const ComboChoiceDetail* choice = controller_.choiceOf(slot, pick.input.itemId());
  const QString itemId = pick.input.itemId();
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("pick-") + slot.id() + QLatin1Char('-') + itemId);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(divider(box));
  const std::optional<ComboPickNeed> need = needOf(controller_.needs(), pick.input);

  // Names keep their own direction and sit at the start of the sheet's.
  const Qt::Alignment start = (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  auto* name = new KavroClippedText(choice ? choice->name() : itemId,
                                    styleWith(KavroType::body(), {.weight = QFont::Bold}), box);
  TextOptions oneLine;
  oneLine.alignment = start;
  name->label().setOptions(oneLine);
  row->addWidget(name, 1);
  if (need) {
    auto* chip = new StatusChip(need->message(), ChipTone::danger, box);
    chip->setObjectName(QStringLiteral("need-") + slot.id() + QLatin1Char('-') + itemId);
    row->addWidget(chip);
  }
  column->addLayout(row);

  // A single size leaves nothing to choose, so the strip appears from two on.
  if (choice && choice->sizes().size() >= 2) {
    // A long row of sizes scrolls sideways inside this area instead of widening the sheet; the
    // bars are hidden but the content can still move.
    auto* sizes = new QScrollArea(box);
    sizes->setFrameShape(QFrame::NoFrame);
    sizes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sizes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sizes->setWidgetResizable(true);
    sizes->setAutoFillBackground(false);
    sizes->viewport()->setAutoFillBackground(false);
    auto* strip = new QWidget;
    auto* line = new QHBoxLayout(strip);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // Goes through effectiveSize so that the default's chip is marked when the pick carries no
    // size of its own.
    const std::optional<QString> current = effectiveSize(pick.input, *choice);
    // Copied for the chips' callbacks, since pick refers to a loop variable of rebuildSlots. If
    // the pick has been replaced by the time a chip is tapped, the serial is no longer found and
    // the tap changes nothing.
    const quint64 serial = pick.serial;
    for (const ComboSizeOption& size : choice->sizes()) {
      // An up-charge of 0 or less reads as included; from 1 minor unit up it is shown as an amount
      // with a plus sign.
      const QString caption = size.upchargeMinor() < 1 ? tr("combo.included")
                                                       : QStringLiteral("+") + money(size.upchargeMinor());
      auto* chip = new ItemSheetChip(size.label(), caption, current == size.label(),
                                     [this, serial, size] { setSize(serial, size); }, strip);
      chip->setObjectName(QStringLiteral("size-") + itemId + QLatin1Char('-') + size.label());
      line->addWidget(chip);
    }
    line->addStretch(1);
    // The strip has its layout and chips by now, as QScrollArea needs the layout in place before
    // it takes the widget.
    sizes->setWidget(strip);
    strip->setAutoFillBackground(false);  // the scroll area fills what it holds; the card shows through
    // Fixed at a chip's minimum height plus 4, so the area takes one row of chips and no more of
    // the column.
    sizes->setFixedHeight(int(ItemSheetChip::kMinHeight) + 4);
    column->addWidget(sizes);
  }

  const QString details = pickDetailsLine(pick.input, controller_.addonNames(itemId));
  // Empty when the pick has no note and none of its add-ons has a known name; the line comes with
  // a later rebuild once the names are read.
  if (!details.isEmpty()) {
    auto* text = new KavroClippedText(details, KavroType::bodySm(), box);
    TextOptions o;
    o.maxLines = 2;
    o.alignment = start;
    text->label().setOptions(o);
    text->setColor(KavroColors::of(this).textSecondary);
    text->setObjectName(QStringLiteral("pick-details-") + itemId);
    column->addWidget(text);
  }
  if (choice && choice->customisable()) {
    const quint64 serial = pick.serial;
    // Offered with or without a need; a need only changes its look from outline to primary.
    auto* button = new KavroButton(tr("combo.customise"), [this, serial] { customise(serial); },
                                   need ? KavroButtonVariant::primary : KavroButtonVariant::outline,
                                   KavroButtonSize::compact, box);
    button->setGlyph(KavroGlyph::plus);
    button->setObjectName(QStringLiteral("customise-") + itemId);
    column->addWidget(button, 0, Qt::AlignLeading);
  }
  return box;
}

// Changes that come before the frame fold into one rebuild: when a tap and its quote's answer both
// report a change in time, the slots are built once. Nothing is lost, as the state is read only
// when the frame arrives.
void ComboSheet::scheduleRebuild() {
  // In the next frame: a tap's own chip may be among the children rebuilt.
  if (pendingRebuild_.isActive()) return;
  // The cards themselves stay: a change of currency is handled in rebuild(), not here.
  pendingRebuild_ = clock().nextFrame([this](Millis) {
    rebuildSlots();
    rebuildChrome();
  });
}

void ComboSheet::save() {
  controller_.save(note_->text());
}

void ComboSheet::rebuildChrome() {
  const std::optional<ComboQuoteView>& quote = controller_.quote();
  const int qty = controller_.qty();
  ComboChrome next;
  next.title = controller_.detail().name();
  next.subtitle = controller_.detail().altName();
  // The detail's base price stands in until the first quote arrives, without any up-charges.
  next.unitMinor = quote ? quote->eachMinor() : controller_.detail().priceMinor();
  next.badge = tr("combo.badge");
  next.totalLabel = tr("combo.total");
  // Before the first quote, a base price of 1200 at quantity 2 shows 2400. Later the last quote's
  // total stays on screen until the next answer, so after a step the quantity can briefly be ahead
  // of the total.
  next.totalMinor = quote ? quote->totalMinor() : controller_.detail().priceMinor() * qty;
  // A saving below 1 minor unit leaves next.saving empty, and the line is then not shown.
  if (quote && quote->savingMinor() >= 1)
    next.saving = tr("combo.you_save").replace(QStringLiteral("{amount}"), money(quote->savingMinor()));
  next.qty = qty;
  next.actionLabel = actionLabel();
  next.ready = actionEnabled();
  next.busy = controller_.saving();
  // Worked out before chrome_ and the footer's data are overwritten below. The second test covers
  // the first pass: the footer has no action yet, so its note is set even if the saving text
  // equals the initial one.
  const bool savingChanged = next.saving != chrome_.saving || !footer_->data().onAction;
  chrome_ = next;

  ItemSheetHeaderData head;
  head.title = chrome_.title;
  head.subtitle = chrome_.subtitle;
  head.priceMinor = chrome_.unitMinor;
  head.currency = currency_;
  head.badge = chrome_.badge;
  head.closeLabel = tr("common.close");
  header_->setData(std::move(head));

  ItemSheetFooterData foot;
  foot.actionKey = QStringLiteral("combo-save");
  foot.currency = currency_;
  foot.totalMinor = chrome_.totalMinor;
  foot.totalLabel = chrome_.totalLabel;
  foot.showQty = true;
  foot.actionLabel = chrome_.actionLabel;
  foot.ready = chrome_.ready;
  foot.busy = chrome_.busy;
  foot.qty = chrome_.qty;
  // The quantity is read when the button is pressed, not when this is built, so two quick presses
  // count as two steps. Going below 1 or above 99 is left to the controller's clamp.
  foot.onMinus = [this] { setQty(controller_.qty() - 1); };
  foot.onPlus = [this] { setQty(controller_.qty() + 1); };
  foot.onAction = [this] { save(); };
  footer_->setData(std::move(foot));
  // The saving line is made again only when its text changes, not on each rebuild; with no saving
  // the footer gets a null note.
  if (savingChanged) {
    QWidget* line = nullptr;
    if (chrome_.saving) {
      auto* text = new KavroRoleText(*chrome_.saving, KavroType::bodySm(), &KavroColors::success);
      TextOptions centred;
      centred.alignment = Qt::AlignCenter;
      text->label().setOptions(centred);
      text->setObjectName(QStringLiteral("combo-saving"));
      line = text;
    }
    footer_->setNote(line);
  }
}

}  // namespace kavro
