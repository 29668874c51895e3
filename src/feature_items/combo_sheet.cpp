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
#include "order_hub/cart_anchor.h"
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
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, KavroColors::of(parent).hairline);
  line->setPalette(palette);
  return line;
}

}  // namespace

// ---- rules ----------------------------------------------------------------------------------------

AddonGroup slotGroup(const ComboSlotDetail& slot) {
  AddonGroup group;
  group.id = slot.id();
  group.label = slot.name();
  for (const ComboChoiceDetail& c : slot.choices())
    group.addons << ItemAddonView(c.itemId(), c.name(), QString(), c.upchargeMinor());
  group.multi = slot.maxPicks() > 1;
  group.maxPicks = group.multi ? qint32(slot.maxPicks()) : 1;
  group.required = slot.minPicks() > 0;
  group.minPicks = qint32(slot.minPicks());
  return group;
}

std::optional<QString> effectiveSize(const ComboPickInput& pick, const ComboChoiceDetail& choice) {
  return pick.sizeLabel() ? pick.sizeLabel() : choice.defaultSizeLabel();
}

std::optional<ComboPickNeed> needOf(const QList<ComboPickNeed>& needs, const ComboPickInput& pick) {
  for (const ComboPickNeed& n : needs)
    if (n.slotId() == pick.slotId() && n.itemId() == pick.itemId()) return n;
  return std::nullopt;
}

bool pickWarrantsDetails(const ComboSlotDetail& slot, const ComboPickInput& pick, const QList<ComboPickNeed>& needs) {
  if (needOf(needs, pick)) return true;
  for (const ComboChoiceDetail& c : slot.choices())
    if (c.itemId() == pick.itemId()) return c.sizes().size() >= 2 || c.customisable();
  return false;
}

QString pickDetailsLine(const ComboPickInput& pick, const QList<ItemAddonView>& addons) {
  QStringList parts;
  for (const AddonSelection& s : pick.addons()) {
    const auto found =
        std::find_if(addons.begin(), addons.end(), [&](const ItemAddonView& a) { return a.id() == s.addonId(); });
    if (found == addons.end()) continue;
    parts << (s.qty() >= 2 ? found->name() + QStringLiteral(" ×") + QString::number(s.qty()) : found->name());
  }
  if (pick.note()) parts << *pick.note();
  return parts.join(QStringLiteral(" · "));
}

// ---- opening --------------------------------------------------------------------------------------

QCoro::Task<> showComboSheet(QWidget* context, CartAnchors* anchors, QString comboId, std::optional<ComboDraft> draft,
                             std::optional<QString> tableId) {
  const QPointer<QWidget> screen = context;
  const QPointer<CartAnchors> anchorsAlive = anchors;
  std::shared_ptr<KavroBridge> core;
  QPointer<OrderNotifier> hub;
  {
    WidgetRef ref(context, [] {});
    core = ref.read(bridgeProvider);
    hub = &ref.notifier(orderProvider);
  }
  std::optional<ComboDetail> detail = core->comboDetail(comboId);
  if (!draft) draft = core->comboNewDraft(comboId);
  if (!screen || !hub) co_return;
  if (!detail) {
    hub->showToast(trKey(*core, QStringLiteral("combo.unavailable")),
                  {.icon = QStringLiteral("exclamationmark.triangle"), .tone = ChipTone::warning});
    co_return;
  }
  if (!draft) draft = ComboDraft(comboId, std::nullopt, 1, std::nullopt, {});
  SheetBuilder body = [detail = *detail, draft = *draft, tableId, anchorsAlive]() -> QWidget* {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    if (anchorsAlive) CartAnchorScope::provide(holder, anchorsAlive);
    column->addWidget(new ComboSheet(detail, draft, tableId, holder));
    return holder;
  };
  QCoro::Task<std::optional<bool>> sheet =
      showKavroSheet<bool>(context, std::move(body), SheetOptions{.size = SheetSize::hug, .maxWidth = 640});
  co_await std::move(sheet);
}

// ---- the sheet ------------------------------------------------------------------------------------

ComboSheet::ComboSheet(ComboDetail detail, ComboDraft draft, std::optional<QString> tableId, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      detail_(std::move(detail)),
      draft_(std::move(draft)),
      tableId_(std::move(tableId)) {
  setObjectName(QStringLiteral("combo-sheet"));
  for (const ComboPickInput& p : draft_.picks()) picks_.append({nextSerial_++, p});
  // Above the maximum is kept until the first step.
  qty_ = int(std::clamp<qint64>(draft_.qty(), 1, 10000));
  note_ = new KavroTextController(draft_.note().value_or(QString()), this);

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
  if (!detail_.available()) {
    auto* tag = new KavroTag(detail_.unavailableReason().value_or(QString()), KavroTone::warning, content);
    tag->setObjectName(QStringLiteral("combo-unavailable"));
    body->addWidget(tag, 0, Qt::AlignLeading);
  }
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
  column->addWidget(scroll, 1);
  footer_ = new ItemSheetFooter(this);
  column->addWidget(footer_);
  whenPlaced(this, [this] { placed(); });
}

ComboSheet::~ComboSheet() {
  quotes_.dropAll();
}

QString ComboSheet::tr(const char* key) {
  return trKey(*ref_.read(bridgeProvider), QString::fromLatin1(key));
}

QString ComboSheet::currency() {
  return ref_.select(orderProvider, [](const OrderState& s) { return s.currency; });
}

QString ComboSheet::money(qint64 minor) const {
  return Money::format(minor, currency_, KavroFormat::localeOf(this));
}

void ComboSheet::placed() {
  if (auto* tag = findChild<KavroTag*>(QStringLiteral("combo-unavailable")))
    tag->setLabel(detail_.unavailableReason().value_or(tr("combo.not_now")));
  notesHeader_->setLabel(tr("order.notes"));
  noteField_->setHint(tr("sell.item_note_hint"));
  ref_.rebuildNow();
  // The first quote, and the names of what customised picks carry, after the first frame.
  firstFrame_ = clock().nextFrame([this](Millis) {
    requote();
    for (const ComboPick& p : picks_)
      if (!p.input.addons().isEmpty()) launch(loadAddonNames(p.input.itemId()), "combo.addon_names");
  });
}

void ComboSheet::rebuild() {
  const QString now = currency();
  if (now != currency_ || cards_.isEmpty()) {
    currency_ = now;
    makeCards();
  }
  rebuildSlots();
  rebuildChrome();
}

void ComboSheet::makeCards() {
  emptyLayout(slotsColumn_, Emptying::deleteNow);
  cards_.clear();
  trailing_.clear();
  for (const ComboSlotDetail& slot : detail_.slots_()) {
    const QString sid = slot.id();
    const auto firstPickOf = [this, sid](const QString& itemId) -> std::optional<quint64> {
      for (const ComboPick& p : picks_)
        if (p.input.slotId() == sid && p.input.itemId() == itemId) return p.serial;
      return std::nullopt;
    };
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
  const QList<ComboPick> mine = picksOf(slot.id());
  if (!in.group.multi) {
    if (!mine.isEmpty()) in.picked = mine.first().input.itemId();
  } else {
    for (const ComboPick& p : mine) {
      const qint64* had = in.quantities.find(p.input.itemId());
      in.quantities.set(p.input.itemId(), (had ? *had : 0) + p.input.qty());
    }
  }
  const QString fallback = tr("combo.choice_unavailable");
  in.unavailableReason = [slot, fallback](const QString& id) -> std::optional<QString> {
    for (const ComboChoiceDetail& c : slot.choices())
      if (c.itemId() == id) return c.available() ? std::nullopt : std::optional(c.unavailableReason().value_or(fallback));
    return std::nullopt;
  };
  in.priceOf = [slot](const QString& id) -> qint64 {
    for (const ComboChoiceDetail& c : slot.choices())
      if (c.itemId() == id) return c.upchargeMinor();
    return 0;
  };
  return in;
}

void ComboSheet::rebuildSlots() {
  const QList<ComboPickNeed> needs = quote_ ? quote_->needs() : QList<ComboPickNeed>{};
  for (const ComboSlotDetail& slot : detail_.slots_()) {
    ItemSheetGroupCard* card = cards_.value(slot.id());
    QWidget* trailing = trailing_.value(slot.id());
    if (!card || !trailing) continue;
    card->setInputs(inputsFor(slot));
    emptyLayout(trailing->layout(), Emptying::deleteNow);
    if (slot.choices().isEmpty()) {
      auto* none = new KavroClippedText(tr("combo.nothing_to_choose"), KavroType::bodySm(), trailing);
      none->setColor(KavroColors::of(this).textMuted);
      none->setObjectName(QStringLiteral("combo-nothing-") + slot.id());
      trailing->layout()->addWidget(none);
    } else {
      for (const ComboPick& p : picksOf(slot.id()))
        if (pickWarrantsDetails(slot, p.input, needs)) trailing->layout()->addWidget(pickDetails(slot, p, trailing));
    }
    trailing->setVisible(trailing->layout()->count() > 0);
  }
}

QWidget* ComboSheet::pickDetails(const ComboSlotDetail& slot, const ComboPick& pick, QWidget* parent) {
  const ComboChoiceDetail* choice = choiceOf(slot, pick.input.itemId());
  const QString itemId = pick.input.itemId();
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("pick-") + slot.id() + QLatin1Char('-') + itemId);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(divider(box));
  const std::optional<ComboPickNeed> need = needOf(quote_ ? quote_->needs() : QList<ComboPickNeed>{}, pick.input);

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

  if (choice && choice->sizes().size() >= 2) {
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
    const std::optional<QString> current = effectiveSize(pick.input, *choice);
    const quint64 serial = pick.serial;
    for (const ComboSizeOption& size : choice->sizes()) {
      const QString caption = size.upchargeMinor() < 1 ? tr("combo.included")
                                                       : QStringLiteral("+") + money(size.upchargeMinor());
      auto* chip = new ItemSheetChip(size.label(), caption, current == size.label(),
                                     [this, serial, size] { setSize(serial, size); }, strip);
      chip->setObjectName(QStringLiteral("size-") + itemId + QLatin1Char('-') + size.label());
      line->addWidget(chip);
    }
    line->addStretch(1);
    sizes->setWidget(strip);
    strip->setAutoFillBackground(false);  // the scroll area fills what it holds; the card shows through
    sizes->setFixedHeight(int(ItemSheetChip::kMinHeight) + 4);
    column->addWidget(sizes);
  }

  const QString details = pickDetailsLine(pick.input, addonNames_.value(itemId));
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
    auto* button = new KavroButton(tr("combo.customise"), [this, serial] { customise(serial); },
                                   need ? KavroButtonVariant::primary : KavroButtonVariant::outline,
                                   KavroButtonSize::compact, box);
    button->setGlyph(KavroGlyph::plus);
    button->setObjectName(QStringLiteral("customise-") + itemId);
    column->addWidget(button, 0, Qt::AlignLeading);
  }
  return box;
}

// ---- what the picks are ---------------------------------------------------------------------------

QList<ComboPickInput> ComboSheet::picks() const {
  QList<ComboPickInput> out;
  out.reserve(picks_.size());
  for (const ComboPick& p : picks_) out << p.input;
  return out;
}

const ComboSlotDetail* ComboSheet::slotOf(const QString& slotId) const {
  for (const ComboSlotDetail& s : detail_.slots_())
    if (s.id() == slotId) return &s;
  return nullptr;
}

const ComboChoiceDetail* ComboSheet::choiceOf(const ComboSlotDetail& slot, const QString& itemId) const {
  for (const ComboChoiceDetail& c : slot.choices())
    if (c.itemId() == itemId) return &c;
  return nullptr;
}

const ComboPick* ComboSheet::pickBySerial(quint64 serial) const {
  for (const ComboPick& p : picks_)
    if (p.serial == serial) return &p;
  return nullptr;
}

QList<ComboPick> ComboSheet::picksOf(const QString& slotId) const {
  QList<ComboPick> out;
  for (const ComboPick& p : picks_)
    if (p.input.slotId() == slotId) out << p;
  return out;
}

qint64 ComboSheet::countOf(const QString& slotId) const {
  qint64 n = 0;
  for (const ComboPick& p : picks_)
    if (p.input.slotId() == slotId) n += p.input.qty();
  return n;
}

// ---- changes --------------------------------------------------------------------------------------

ComboPick ComboSheet::fresh(const ComboSlotDetail& slot, const ComboChoiceDetail& choice) {
  return {nextSerial_++, ComboPickInput(slot.id(), choice.itemId(), std::nullopt, 1, {}, {}, std::nullopt)};
}

void ComboSheet::tapChoice(const QString& slotId, const QString& itemId) {
  const ComboSlotDetail* slot = slotOf(slotId);
  const ComboChoiceDetail* choice = slot ? choiceOf(*slot, itemId) : nullptr;
  if (!choice || !choice->available()) return;
  const auto sameSlot = [&](const ComboPick& p) { return p.input.slotId() == slotId; };
  const auto sameChoice = [&](const ComboPick& p) { return sameSlot(p) && p.input.itemId() == itemId; };
  const bool picked = std::any_of(picks_.begin(), picks_.end(), sameChoice);
  QList<ComboPick> rest = picks_;
  if (slot->maxPicks() > 1) {
    if (picked) {
      rest.removeIf(sameChoice);
      setPicks(rest);
    } else if (countOf(slotId) < slot->maxPicks()) {
      addPick(*slot, *choice, picks_);
    } else {
      KavroHaptics::selection();
    }
    return;
  }
  if (!picked) {
    rest.removeIf(sameSlot);
    addPick(*slot, *choice, rest);
  } else if (slot->minPicks() == 0) {
    rest.removeIf(sameSlot);
    setPicks(rest);
  }
}

void ComboSheet::addPick(const ComboSlotDetail& slot, const ComboChoiceDetail& choice, QList<ComboPick> base) {
  const ComboPick added = fresh(slot, choice);
  base.append(added);
  setPicks(std::move(base));
  if (choice.customiseOnPick()) customise(added.serial);
}

void ComboSheet::more(quint64 serial) {
  const ComboPick* pick = pickBySerial(serial);
  const ComboSlotDetail* slot = pick ? slotOf(pick->input.slotId()) : nullptr;
  if (!slot) return;
  if (countOf(slot->id()) < slot->maxPicks()) {
    replace(serial, pick->input.withQty(pick->input.qty() + 1));
  } else {
    KavroHaptics::selection();
  }
}

void ComboSheet::less(quint64 serial) {
  const ComboPick* pick = pickBySerial(serial);
  if (!pick) return;
  if (pick->input.qty() > 1) {
    replace(serial, pick->input.withQty(pick->input.qty() - 1));
  } else {
    replace(serial, std::nullopt);
  }
}

void ComboSheet::setSize(quint64 serial, const ComboSizeOption& size) {
  const ComboPick* pick = pickBySerial(serial);
  if (!pick) return;
  replace(serial, pick->input.withSizeLabel(size.isDefault() ? std::nullopt : std::optional(size.label())));
}

void ComboSheet::replace(quint64 serial, std::optional<ComboPickInput> next) {
  QList<ComboPick> list;
  for (const ComboPick& p : picks_) {
    if (p.serial != serial) {
      list << p;
    } else if (next) {
      // A replaced pick is a new pick: what was started for the old one does not land on it.
      list << ComboPick{nextSerial_++, *next};
    }
  }
  setPicks(std::move(list));
}

void ComboSheet::setPicks(QList<ComboPick> picks) {
  picks_ = std::move(picks);
  fresh_ = false;
  scheduleRebuild();
  requote();
}

void ComboSheet::scheduleRebuild() {
  // In the next frame: a tap's own chip may be among the children rebuilt.
  if (pendingRebuild_.isActive()) return;
  pendingRebuild_ = clock().nextFrame([this](Millis) {
    rebuildSlots();
    rebuildChrome();
  });
}

void ComboSheet::setQty(int qty) {
  const int next = std::clamp(qty, 1, kMaxQty);
  if (next == qty_) return;
  qty_ = next;
  fresh_ = false;
  scheduleRebuild();
  requote();
}

// ---- the quote and the save -----------------------------------------------------------------------

void ComboSheet::requote() {
  launch(requoteTask(), "combo.quote");
}

QCoro::Task<> ComboSheet::requoteTask() {
  const AliveToken alive = ref_.alive();
  ++quoteRequests_;
  fresh_ = false;
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  OrderNotifier* hub = &ref_.notifier(orderProvider);
  const std::optional<QString> cartId = tableId_;
  const QString comboId = detail_.id();
  const QList<ComboPickInput> asked = picks();
  const qint64 qty = qty_;
  const auto start = [core, cartId, comboId, asked, qty] { return core->comboQuote(cartId, comboId, asked, qty); };
  try {
    QCoro::Task<std::optional<ComboQuoteView>> asking = quotes_.run(start);
    const std::optional<ComboQuoteView> answer = co_await std::move(asking);
    if (!alive || !answer) co_return;
    quote_ = *answer;
    fresh_ = true;
    scheduleRebuild();
  } catch (const KavroError& error) {
    if (!alive) co_return;
    // The button stays off until a later change is priced.
    hub->showToast(KavroErrorMessage::humanMessage(*core, error),
                   {.icon = QStringLiteral("exclamationmark.triangle"), .tone = ChipTone::warning});
  }
}

QString ComboSheet::actionLabel() {
  // A quote for other picks never decides the button.
  const std::optional<ComboQuoteView> decided = fresh_ ? quote_ : std::nullopt;
  return config::comboSaveLabel([this](const QString& key) { return trKey(*ref_.read(bridgeProvider), key); },
                                detail_, decided, draft_.lineKey().has_value());
}

bool ComboSheet::actionEnabled() const {
  return config::comboCanSave(detail_, fresh_ ? quote_ : std::nullopt, saving_);
}

void ComboSheet::save() {
  if (saving_ || !actionEnabled()) return;
  saving_ = true;
  scheduleRebuild();
  launch(saveTask(), "combo.save");
}

QCoro::Task<> ComboSheet::saveTask() {
  const AliveToken alive = ref_.alive();
  const QPointer<CartNotifier> cart = &ref_.notifier(cartProvider(tableId_));
  const QString trimmed = note_->text().trimmed();
  const std::optional<QString> note = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
  QCoro::Task<bool> saving = cart->saveCombo(detail_.id(), note, picks(), qty_, draft_.lineKey());
  const bool ok = co_await std::move(saving);
  if (!alive) co_return;
  if (ok) {
    KavroSheet::close(this);
    co_return;
  }
  saving_ = false;
  scheduleRebuild();
}

QCoro::Task<> ComboSheet::loadAddonNames(QString itemId) {
  if (addonNames_.contains(itemId)) co_return;
  const AliveToken alive = ref_.alive();
  QCoro::Task<QList<ItemAddonView>> loading = ref_.notifier(orderProvider).loadItemAddons(itemId);
  const QList<ItemAddonView> addons = co_await std::move(loading);
  if (!alive) co_return;
  addonNames_.insert(itemId, addons);
  scheduleRebuild();
}

void ComboSheet::rebuildChrome() {
  ComboChrome next;
  next.title = detail_.name();
  next.subtitle = detail_.altName();
  next.unitMinor = quote_ ? quote_->eachMinor() : detail_.priceMinor();
  next.badge = tr("combo.badge");
  next.totalLabel = tr("combo.total");
  next.totalMinor = quote_ ? quote_->totalMinor() : detail_.priceMinor() * qty_;
  if (quote_ && quote_->savingMinor() >= 1)
    next.saving = tr("combo.you_save").replace(QStringLiteral("{amount}"), money(quote_->savingMinor()));
  next.qty = qty_;
  next.actionLabel = actionLabel();
  next.ready = actionEnabled();
  next.busy = saving_;
  const bool savingChanged = next.saving != chrome_.saving || !footer_->data().onAction;
  chrome_ = next;

  ItemSheetHeaderData head;
  head.title = chrome_.title;
  head.subtitle = chrome_.subtitle;
  head.priceMinor = chrome_.unitMinor;
  head.currency = currency_;
  head.badge = chrome_.badge;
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
  foot.onMinus = [this] { setQty(qty_ - 1); };
  foot.onPlus = [this] { setQty(qty_ + 1); };
  foot.onAction = [this] { save(); };
  footer_->setData(std::move(foot));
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

void ComboSheet::customise(quint64 serial) {
  launch(customiseTask(serial), "combo.customise");
}

QCoro::Task<> ComboSheet::customiseTask(quint64 serial) {
  const ComboPick* pick = pickBySerial(serial);
  if (!pick) co_return;
  const ComboPickInput input = pick->input;
  const std::optional<MenuItemView> item = ref_.read(orderProvider).menuItemById(input.itemId());
  if (!item) co_return;
  const AliveToken alive = ref_.alive();
  const QPointer<OrderNotifier> hub = &ref_.notifier(orderProvider);
  QCoro::Task<QList<ItemAddonView>> loadingAddons = hub->loadItemAddons(input.itemId());
  const QList<ItemAddonView> addons = co_await std::move(loadingAddons);
  if (!alive || !hub) co_return;
  QCoro::Task<QList<ModifierGroupView>> loadingGroups = hub->loadItemModifierGroups(input.itemId());
  const QList<ModifierGroupView> groups = co_await std::move(loadingGroups);
  if (!alive) co_return;
  addonNames_.insert(input.itemId(), addons);
  scheduleRebuild();
  ItemSheetArgs args = ItemSheetArgs::make(input, tableId_, *item, addons, groups, std::nullopt);
  QCoro::Task<std::optional<ItemSheetResult>> sheet =
      showItemDetailSheet(this, std::move(args), QStringLiteral("customise-sheet-") + input.itemId());
  const std::optional<ItemSheetResult> result = co_await std::move(sheet);
  if (!alive || !result) co_return;
  // A dismissed sheet keeps the plain pick; a pick changed meanwhile is a new pick and keeps its own.
  if (const ComboPickInput* customised = std::get_if<ComboPickInput>(&*result)) replace(serial, *customised);
}

}  // namespace kavro
