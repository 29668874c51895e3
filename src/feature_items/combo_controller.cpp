/*
 * Holds the picks and quantity of one combo being put together, has the core price them after each
 * change, and saves the line. A tap, step or size change builds a new pick list and hands it to
 * setPicks, which marks the quote stale, tells the sheet and asks for a new quote; the answer
 * makes the quote fresh again. The controller's coroutines take a token from alive_ before they
 * wait and test it afterwards, since the sheet may close meanwhile. The free functions at the top
 * are stateless slot and pick rules, and those at the end fetch the draft a combo opens with.
 */
#include "feature_items/combo_controller.h"

#include <QPointer>

#include <algorithm>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/uitext.h"
#include "order_hub/catalog_state.h"
#include "order_hub/order_providers.h"
#include "records/item_config_rules.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"

namespace kavro {

// ---- rules ----------------------------------------------------------------------------------------

AddonGroup slotGroup(const ComboSlotDetail& slot) {
  AddonGroup group;
  group.id = slot.id();
  group.label = slot.name();
  for (const ComboChoiceDetail& c : slot.choices())
    group.addons << ItemAddonView(c.itemId(), c.name(), QString(), c.upchargeMinor());
  // A slot with a maximum of 3 becomes a multi group capped at 3; a maximum of 1 or 0 becomes a
  // single-choice group capped at 1.
  group.multi = slot.maxPicks() > 1;
  group.maxPicks = group.multi ? qint32(slot.maxPicks()) : 1;
  group.required = slot.minPicks() > 0;
  group.minPicks = qint32(slot.minPicks());
  return group;
}

std::optional<QString> effectiveSize(const ComboPickInput& pick, const ComboChoiceDetail& choice) {
  // A pick without a label stands for the default size, which is how setSize stores it. The result
  // is empty when the choice has no default either.
  return pick.sizeLabel() ? pick.sizeLabel() : choice.defaultSizeLabel();
}

std::optional<ComboPickNeed> needOf(const QList<ComboPickNeed>& needs, const ComboPickInput& pick) {
  // Matches on slot and item, not on a serial, so two picks of the same item in one slot get the
  // same need.
  for (const ComboPickNeed& n : needs)
    if (n.slotId() == pick.slotId() && n.itemId() == pick.itemId()) return n;
  return std::nullopt;
}

bool pickWarrantsDetails(const ComboSlotDetail& slot, const ComboPickInput& pick, const QList<ComboPickNeed>& needs) {
  // The need is tested first, so a pick whose item is not among the slot's choices still shows
  // what is wrong with it.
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
    // Until the names are loaded the list is empty, and the line then holds the note alone.
    if (found == addons.end()) continue;
    parts << (s.qty() >= 2 ? found->name() + QStringLiteral(" ×") + QString::number(s.qty()) : found->name());
  }
  if (pick.note()) parts << *pick.note();
  return parts.join(QStringLiteral(" · "));
}

// ---- the controller -------------------------------------------------------------------------------

ComboController::ComboController(WidgetRef& ref, ComboDetail detail, ComboDraft draft, CartPlace place,
                                 ComboViews views, std::function<void()> changed)
    : ref_(ref),
      detail_(std::move(detail)),
      draft_(std::move(draft)),
      place_(std::move(place)),
      views_(std::move(views)),
      changed_(std::move(changed)) {
  // Draft picks get serials from 1 in their order; later picks go on from there, so a serial is
  // not used twice within a controller.
  for (const ComboPickInput& p : draft_.picks()) picks_.append({nextSerial_++, p});
  // Above the maximum is kept until the first step.
  qty_ = int(std::clamp<qint64>(draft_.qty(), 1, 10000));
}

ComboController::~ComboController() {
  quotes_.dropAll();
}

void ComboController::changed() {
  if (changed_) changed_();
}

void ComboController::start() {
  requote();
  // Only picks that carry add-ons need names. These come from the draft: a tapped pick starts
  // without add-ons, and customiseTask stores the names itself.
  for (const ComboPick& p : picks_)
    if (!p.input.addons().isEmpty()) launch(loadAddonNames(p.input.itemId()), "combo.addon_names");
}

// ---- what the picks are ---------------------------------------------------------------------------

QList<ComboPickInput> ComboController::picks() const {
  // Serials stay inside the controller; the core and the cart get the plain inputs in pick order.
  QList<ComboPickInput> out;
  out.reserve(picks_.size());
  for (const ComboPick& p : picks_) out << p.input;
  return out;
}

QList<ComboPickNeed> ComboController::needs() const {
  // A stale quote still gives its needs, so they stay on screen while a new one is awaited; before
  // the first answer there are none.
  return quote_ ? quote_->needs() : QList<ComboPickNeed>{};
}

const ComboSlotDetail* ComboController::slotOf(const QString& slotId) const {
  for (const ComboSlotDetail& s : detail_.slots_())
    if (s.id() == slotId) return &s;
  return nullptr;
}

const ComboChoiceDetail* ComboController::choiceOf(const ComboSlotDetail& slot, const QString& itemId) const {
  for (const ComboChoiceDetail& c : slot.choices())
    if (c.itemId() == itemId) return &c;
  return nullptr;
}

const ComboPick* ComboController::pickBySerial(quint64 serial) const {
  // The pointer goes into picks_ and is good only until setPicks swaps the list. Copy what is
  // needed before calling replace's way round or waiting.
  for (const ComboPick& p : picks_)
    if (p.serial == serial) return &p;
  return nullptr;
}

QList<ComboPick> ComboController::picksOf(const QString& slotId) const {
  QList<ComboPick> out;
  for (const ComboPick& p : picks_)
    if (p.input.slotId() == slotId) out << p;
  return out;
}

qint64 ComboController::countOf(const QString& slotId) const {
  // Adds up quantities, not entries: one pick of 2 and one of 1 count as 3 against the slot's
  // maximum.
  qint64 n = 0;
  for (const ComboPick& p : picks_)
    if (p.input.slotId() == slotId) n += p.input.qty();
  return n;
}

// ---- changes --------------------------------------------------------------------------------------

ComboPick ComboController::fresh(const ComboSlotDetail& slot, const ComboChoiceDetail& choice) {
  return {nextSerial_++, ComboPickInput({.slotId = slot.id(), .itemId = choice.itemId(), .qty = 1})};
}

void ComboController::tapChoice(const QString& slotId, const QString& itemId) {
  const ComboSlotDetail* slot = slotOf(slotId);
  const ComboChoiceDetail* choice = slot ? choiceOf(*slot, itemId) : nullptr;
  // An unknown slot or item and an unavailable choice are ignored without the nudge, which is kept
  // for a full slot.
  if (!choice || !choice->available()) return;
  const auto sameSlot = [&](const ComboPick& p) { return p.input.slotId() == slotId; };
  const auto sameChoice = [&](const ComboPick& p) { return sameSlot(p) && p.input.itemId() == itemId; };
  const bool picked = std::any_of(picks_.begin(), picks_.end(), sameChoice);
  QList<ComboPick> rest = picks_;
  if (slot->maxPicks() > 1) {
    // In a slot for several, a tap on a picked choice removes it with its whole quantity. With a
    // maximum of 3, A at 2 and B at 1, a tap on C is refused, while a tap on A leaves only B.
    if (picked) {
      rest.removeIf(sameChoice);
      setPicks(rest);
    } else if (countOf(slotId) < slot->maxPicks()) {
      addPick(*slot, *choice, picks_);
    } else if (views_.refuse) {
      views_.refuse();
    }
    return;
  }
  // In a single-choice slot the old pick is taken out of the list given to addPick, so the swap is
  // one change and one quote, with no state in between where the slot is empty.
  if (!picked) {
    rest.removeIf(sameSlot);
    addPick(*slot, *choice, rest);
  } else if (slot->minPicks() == 0) {
    // Tapping the picked choice clears the slot only when it has no minimum; otherwise the tap
    // does nothing.
    rest.removeIf(sameSlot);
    setPicks(rest);
  }
}

void ComboController::addPick(const ComboSlotDetail& slot, const ComboChoiceDetail& choice, QList<ComboPick> base) {
  const ComboPick added = fresh(slot, choice);
  base.append(added);
  setPicks(std::move(base));
  // Must follow setPicks: customiseTask looks the serial up in picks_ and would find nothing
  // before the pick is in the list.
  if (choice.customiseOnPick()) customise(added.serial);
}

void ComboController::more(quint64 serial) {
  const ComboPick* pick = pickBySerial(serial);
  const ComboSlotDetail* slot = pick ? slotOf(pick->input.slotId()) : nullptr;
  if (!slot) return;
  // The room is the slot's, not the pick's: with a maximum of 3, A at 2 and B at 1, neither can go
  // up.
  if (countOf(slot->id()) < slot->maxPicks()) {
    replace(serial, pick->input.withQty(pick->input.qty() + 1));
  } else if (views_.refuse) {
    views_.refuse();
  }
}

void ComboController::less(quint64 serial) {
  const ComboPick* pick = pickBySerial(serial);
  if (!pick) return;
  // A step down from 1 removes the pick, so no pick is left in the list at quantity 0.
  if (pick->input.qty() > 1) {
    replace(serial, pick->input.withQty(pick->input.qty() - 1));
  } else {
    replace(serial, std::nullopt);
  }
}

void ComboController::setSize(quint64 serial, const ComboSizeOption& size) {
  const ComboPick* pick = pickBySerial(serial);
  if (!pick) return;
  replace(serial, pick->input.withSizeLabel(size.isDefault() ? std::nullopt : std::optional(size.label())));
}

void ComboController::replace(quint64 serial, std::optional<ComboPickInput> next) {
  // The new pick takes the old one's place in the order, and no value means removal. A serial that
  // is no longer listed changes no pick, though the list is still set and priced again.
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

void ComboController::setPicks(QList<ComboPick> picks) {
  picks_ = std::move(picks);
  // Cleared before changed(), so that whoever reads the button's state from the callback does not
  // get it from a quote for the old picks.
  fresh_ = false;
  changed();
  requote();
}

void ComboController::setQty(int qty) {
  const int next = std::clamp(qty, 1, kMaxQty);
  // Compared after clamping: a plus at 99 gives 99 again and asks for no quote.
  if (next == qty_) return;
  qty_ = next;
  fresh_ = false;
  changed();
  requote();
}

// ---- the quote and the save -----------------------------------------------------------------------

void ComboController::requote() {
  launch(requoteTask(), "combo.quote");
}

QCoro::Task<> ComboController::requoteTask() {
  const AliveToken alive = alive_.token();
  ++quoteRequests_;
  fresh_ = false;
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  OrderNotifier* hub = &ref_.notifier(orderProvider);
  const AliveToken hubAlive = hub->alive();
  const std::optional<CartId> cartId = place_.cart();
  const QString comboId = detail_.id();
  // The picks and quantity are copied, so the call prices the state it was started for even if
  // they change while it waits.
  const QList<ComboPickInput> asked = picks();
  const qint64 qty = qty_;
  const auto start = [core, cartId, comboId, asked, qty] { return core->comboQuote(cartId, comboId, asked, qty); };
  try {
    QCoro::Task<std::optional<ComboQuoteView>> asking = quotes_.run(start);
    const std::optional<ComboQuoteView> answer = co_await std::move(asking);
    // An empty answer leaves quote_ and fresh_ as they are.
    if (!alive || !answer) co_return;
    quote_ = *answer;
    fresh_ = true;
    changed();
  } catch (const KavroError& error) {
    if (!alive || !hubAlive) co_return;
    // The button stays off until a later change is priced.
    hub->showToast(KavroErrorMessage::humanMessage(*core, error),
                   {.icon = QStringLiteral("exclamationmark.triangle"), .tone = ChipTone::warning});
  }
}

QString ComboController::actionLabel() {
  // A quote for other picks never decides the button.
  const std::optional<ComboQuoteView> decided = fresh_ ? quote_ : std::nullopt;
  return config::comboSaveLabel([this](const QString& key) { return trKey(*ref_.read(bridgeProvider), key); },
                                detail_, decided, draft_.lineKey().has_value());
}

bool ComboController::actionEnabled() const {
  // A stale quote counts as none here, although quote() still returns it for display.
  return config::comboCanSave(detail_, fresh_ ? quote_ : std::nullopt, saving_);
}

void ComboController::save(const QString& note) {
  if (saving_ || !actionEnabled()) return;
  // Set before the task is launched, so a second tap is turned away by the test above.
  saving_ = true;
  changed();
  const QString trimmed = note.trimmed();
  launch(saveTask(trimmed.isEmpty() ? std::nullopt : std::optional(trimmed)), "combo.save");
}

QCoro::Task<> ComboController::saveTask(std::optional<QString> note) {
  const AliveToken alive = alive_.token();
  const QPointer<CartNotifier> cart = &ref_.notifier(cartProvider(place_));
  QCoro::Task<bool> saving = cart->saveCombo(detail_.id(), note, picks(), qty_, draft_.lineKey());
  const bool ok = co_await std::move(saving);
  if (!alive) co_return;
  // After a successful save saving_ stays true, which keeps further saves out while the sheet
  // closes. A failed one clears it and leaves the picks for another try.
  if (ok) {
    if (views_.close) views_.close();
    co_return;
  }
  saving_ = false;
  changed();
}

QCoro::Task<> ComboController::loadAddonNames(QString itemId) {
  // The cache is filled only when an answer is in; changed() then lets the sheet put the names
  // into its detail lines.
  if (addonNames_.contains(itemId)) co_return;
  const AliveToken alive = alive_.token();
  QCoro::Task<QList<ItemAddonView>> loading = ref_.notifier(orderProvider).loadItemAddons(itemId);
  const QList<ItemAddonView> addons = co_await std::move(loading);
  if (!alive) co_return;
  addonNames_.insert(itemId, addons);
  changed();
}

void ComboController::customise(quint64 serial) {
  launch(customiseTask(serial), "combo.customise");
}

QCoro::Task<> ComboController::customiseTask(quint64 serial) {
  const ComboPick* pick = pickBySerial(serial);
  if (!pick) co_return;
  // Copied because the pointer into picks_ may not outlast the waits below.
  const ComboPickInput input = pick->input;
  const std::optional<MenuItemView> item = ref_.read(catalogProvider).menuItemById(input.itemId());
  if (!item) co_return;
  const AliveToken alive = alive_.token();
  const QPointer<OrderNotifier> hub = &ref_.notifier(orderProvider);
  QCoro::Task<QList<ItemAddonView>> loadingAddons = hub->loadItemAddons(input.itemId());
  const QList<ItemAddonView> addons = co_await std::move(loadingAddons);
  // The hub is tested too because it is used again for the modifier groups; after that wait it is
  // no longer needed.
  if (!alive || !hub) co_return;
  QCoro::Task<QList<ModifierGroupView>> loadingGroups = hub->loadItemModifierGroups(input.itemId());
  const QList<ModifierGroupView> groups = co_await std::move(loadingGroups);
  if (!alive) co_return;
  addonNames_.insert(input.itemId(), addons);
  changed();
  QCoro::Task<std::optional<ComboPickInput>> sheet =
      views_.customise(ItemSheetArgs::make(input, place_, *item, addons, groups, std::nullopt));
  const std::optional<ComboPickInput> customised = co_await std::move(sheet);
  // A dismissed sheet keeps the plain pick; a pick changed meanwhile is a new pick and keeps its own.
  if (alive && customised) replace(serial, *customised);
}

namespace {

QCoro::Task<MealDraft> mealFrom(std::shared_ptr<KavroBridge> core, QCoro::Task<ComboDraft> asking) {
  // Ends with either a draft or a refusal set, not both. Only KavroError becomes a refusal; any
  // other exception passes on to the caller.
  MealDraft meal;
  try {
    meal.draft = co_await std::move(asking);
  } catch (const KavroError& error) {
    meal.refusal = KavroErrorMessage::humanMessage(*core, error);
  }
  co_return meal;
}

}  // namespace

QCoro::Task<MealDraft> lineMealDraft(WidgetRef& ref, CartPlace place, QString lineKey) {
  // ref is used only here, before the wait; the shared pointer then keeps the bridge for the rest
  // of the call.
  const std::shared_ptr<KavroBridge> core = bridge(ref);
  QCoro::Task<MealDraft> meal = mealFrom(core, core->cartMakeItAMeal(place.cart(), lineKey));
  co_return co_await std::move(meal);
}

QCoro::Task<MealDraft> itemMealDraft(WidgetRef& ref, QString itemId, ItemConfigState config,
                                     std::optional<QString> notes) {
  const std::shared_ptr<KavroBridge> core = bridge(ref);
  QCoro::Task<MealDraft> meal = mealFrom(
      core, core->itemMealDraft(itemId, config.size, config.selectedAddons(), config.optionals, config.qty, notes));
  co_return co_await std::move(meal);
}

std::optional<ComboOpening> openCombo(WidgetRef& ref, const QString& comboId, std::optional<ComboDraft> draft) {
  const std::shared_ptr<KavroBridge> core = ref.read(bridgeProvider);
  OrderNotifier& hub = ref.notifier(orderProvider);
  std::optional<ComboDetail> detail = core->comboDetail(comboId);
  // A given draft is used as it is, and the core is asked for a new one only without it.
  if (!draft) draft = core->comboNewDraft(comboId);
  if (!detail) {
    hub.showToast(trKey(*core, QStringLiteral("combo.unavailable")),
                  {.icon = QStringLiteral("exclamationmark.triangle"), .tone = ChipTone::warning});
    return std::nullopt;
  }
  if (!draft) draft = ComboDraft({.comboId = comboId, .qty = 1});
  return ComboOpening{*detail, *draft};
}

}  // namespace kavro
