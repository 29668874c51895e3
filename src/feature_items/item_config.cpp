/*
 * Keeps the choices made while one menu item is configured and turns the item's core groups,
 * add-on slots and loose add-ons into the groups a sheet shows. seedConfig fills the first state
 * from a combo pick, an edited cart line or the item's defaults; after that the notifier copies
 * the state, alters the copy and stores it, with changed() also asking for a new price and, while
 * the recipe is open, new recipe lines. Choices sit in two maps, single and multi, keyed by a core
 * group's id, a slot's id or "type:" plus the add-on type. placeAddon and buildGroups have to form
 * these keys alike, or a stored choice belongs to no shown group. No price is asked for until
 * startPricing() has run.
 */
#include "feature_items/item_config.h"

#include <QHash>

#include <algorithm>
#include <atomic>

#include "design_system/tokens/kavro_colors.h"
#include "order_hub/menu_item_functions.h"
#include "order_hub/order_providers.h"
#include "records/catalog_rules.h"
#include "records/item_config_rules.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

const QString kTypePrefix = QStringLiteral("type:");
const QString kMilk = wireText(AddonType::milkType);
const QString kCoffee = wireText(AddonType::coffeeType);
const QString kExtra = wireText(AddonType::extra);

// The pointer reaches into args.itemAddons, so it is good only while that list lives unchanged;
// null means the item does not list the add-on.
const ItemAddonView* itemAddon(const ItemSheetArgs& args, const QString& id) {
  for (const ItemAddonView& a : args.itemAddons)
    if (a.id() == id) return &a;
  return nullptr;
}

bool hasOption(const ModifierGroupView& group, const QString& id) {
  return std::any_of(group.options().begin(), group.options().end(),
                     [&](const ModifierOptionView& o) { return o.addonId() == id; });
}

const AddonSlotView* slotOfType(const MenuItemView& item, const QString& type) {
  for (const AddonSlotView& s : item.addonSlots())
    if (s.addonType() == type) return &s;
  return nullptr;
}

// Empty when the guest has to pick a size, which leaves the state's size open for sizeOpen to
// notice.
std::optional<QString> baseSize(const MenuItemView& item) {
  return sizeMustBePicked(item) ? std::nullopt : baseSizeLabel(item);
}

// Sets the quantity instead of adding to it: the same add-on placed with 2 and then with 3 ends at
// 3.
void addMulti(MultiPicks& multi, const QString& key, const QString& addonId, qint64 qty) {
  OrderedMap<qint64> picks = multi.find(key) ? *multi.find(key) : OrderedMap<qint64>{};
  picks.set(addonId, qty);
  multi.set(key, std::move(picks));
}

void seedSwapDefaults(const ItemSheetArgs& args, SinglePicks& single) {
  for (const ModifierGroupView& g : args.groups) {
    // A group that demands an answer gets no default, so it stays open until someone chooses.
    if (!g.defaultOptionId() || g.required() || g.minPicks() > 0) continue;
    // A choice already there wins over the default. applyLast relies on this, as it places the
    // remembered add-ons before it calls here.
    if (!single.contains(g.id()) && hasOption(g, *g.defaultOptionId())) single.set(g.id(), *g.defaultOptionId());
  }
}

// Looks for the milk's home in three steps: the first add-on group that lists this very milk, else
// the first group of the milk type, else, for an item without core groups, the milk slot or the
// plain type key. It runs after seedSwapDefaults, so in a shared group the item's own milk
// replaces the group's default.
void seedDefaultMilk(const ItemSheetArgs& args, SinglePicks& single) {
  const std::optional<QString>& milk = args.item.defaultMilkId();
  if (!milk) return;
  const ModifierGroupView* found = nullptr;
  for (const ModifierGroupView& g : args.groups)
    if (g.kind() == ModifierGroupKind::addon && hasOption(g, *milk)) {
      found = &g;
      break;
    }
  if (!found)
    for (const ModifierGroupView& g : args.groups)
      if (g.kind() == ModifierGroupKind::addon && g.addonType() == AddonType::milkType) {
        found = &g;
        break;
      }
  if (found) {
    // As with the swap defaults, a required group or one with a minimum is left for the guest to
    // answer.
    if (!found->required() && found->minPicks() < 1) single.set(found->id(), *milk);
    return;
  }
  // The item has core groups but none takes milk. The sheet is then built from those groups by
  // default, and a choice under a slot or type key would match none of them.
  if (!args.groups.isEmpty()) return;
  const AddonSlotView* slot = slotOfType(args.item, kMilk);
  if (slot && slot->required()) return;
  single.set(slot ? slot->id() : kTypePrefix + kMilk, *milk);
}

QStringList optionalIdsOf(const CartLineView& line) {
  QStringList ids;
  for (const CartOptionalView& o : line.optionals()) ids << o.optionalId();
  return ids;
}

// The swap family of an add-on: by the item's add-ons first, then the group's own.
std::optional<QString> familyOf(const ItemSheetArgs& args, const AddonGroup& group, const QString& addonId) {
  QString type;
  if (const ItemAddonView* a = itemAddon(args, addonId)) {
    type = a->addonType();
  } else {
    for (const ItemAddonView& a : group.addons)
      if (a.id() == addonId) {
        type = a.addonType();
        break;
      }
  }
  return isSwapFamily(type) ? std::optional(type) : std::nullopt;
}

// Counts different add-ons, not their quantities: one add-on taken three times is one pick. A
// single group gives 0 or 1.
qint64 picksOf(const AddonGroup& group, const ItemConfigState& state) {
  if (group.multi) {
    const OrderedMap<qint64>* picks = state.multi.find(group.id);
    return picks ? picks->size() : 0;
  }
  return state.single.contains(group.id) ? 1 : 0;
}

// The increment comes before the use, so the first arguments made get 1. Two sheets opened for the
// same item carry different serials, while copies of one ItemSheetArgs share theirs.
std::atomic<quint64> nextSerial{0};

}  // namespace

// ---- arguments and state -----------------------------------------------------------------------------

ItemSheetArgs ItemSheetArgs::make(std::optional<ComboPickInput> pick, CartPlace place,
                                  MenuItemView item, QList<ItemAddonView> itemAddons,
                                  QList<ModifierGroupView> groups, std::optional<CartLineView> edit) {
  return {std::move(pick), std::move(place), std::move(item), std::move(itemAddons), std::move(groups),
          std::move(edit), ++nextSerial};
}

// The serial alone stands for the arguments, so the item, add-on and group lists need no hashing.
size_t qHash(const ItemSheetArgs& args, size_t seed) {
  return ::qHash(args.serial, seed);
}

// Single choices go in first, each as its own group with quantity 1, then the multi groups with
// their stored quantities. A single "oat" and a multi "shot" of 2 become {true, oat 1} and {false,
// shot 2}.
QList<AddonSelection> ItemConfigState::selectedAddons() const {
  QList<config::GroupChoices> groups;
  for (const auto& [key, id] : single.entries) groups.append({true, {AddonSelection(id, 1)}});
  for (const auto& [key, picks] : multi.entries) {
    config::GroupChoices g{false, {}};
    for (const auto& [id, qty] : picks.entries) g.chosen.append(AddonSelection(id, qty));
    groups.append(std::move(g));
  }
  return config::addonSelections(groups);
}

bool isSwapFamily(const QString& addonType) {
  return config::isSingleChoiceType(addonType);
}

bool coreGroupIsSingle(const ModifierGroupView& group, const QList<ItemAddonView>& itemAddons) {
  return config::groupRule(group, itemAddons).single;
}

QString AddonGroup::addonType() const {
  // The first add-on speaks for the whole group; an empty group has an empty type and so ranks
  // last in groupRank.
  return addons.isEmpty() ? QString() : addons.first().addonType();
}

// Finds the group an add-on belongs to when only its id is known: the first core add-on group that
// offers it, then the slot of its type, then the type key. In a single group the quantity is
// ignored and a later add-on replaces an earlier one.
void placeAddon(const ItemSheetArgs& args, SinglePicks& single, MultiPicks& multi, const QString& addonId,
                qint64 qty) {
  for (const ModifierGroupView& g : args.groups) {
    if (g.kind() != ModifierGroupKind::addon || !hasOption(g, addonId)) continue;
    if (coreGroupIsSingle(g, args.itemAddons)) {
      single.set(g.id(), addonId);
    } else {
      addMulti(multi, g.id(), addonId, qty);
    }
    return;
  }
  const ItemAddonView* addon = itemAddon(args, addonId);
  // Neither a core group nor the item's add-ons know this id, so the choice is dropped and the
  // rest of the selection still loads.
  if (!addon) return;
  const QString type = addon->addonType();
  const AddonSlotView* slot = slotOfType(args.item, type);
  if (!slot) {
    // The key must equal the id buildGroups gives a type without a slot.
    const QString key = kTypePrefix + type;
    if (isSwapFamily(type)) {
      single.set(key, addonId);
    } else {
      addMulti(multi, key, addonId, qty);
    }
    return;
  }
  // Where a slot exists its own rule decides between single and multi, not the add-on's swap
  // family.
  if (!config::slotRule(*slot).single) {
    addMulti(multi, slot->id(), addonId, qty);
  } else {
    single.set(slot->id(), addonId);
  }
}

ItemConfigState seedConfig(const ItemSheetArgs& args) {
  ItemConfigState s;
  const std::optional<QString> base = baseSize(args.item);
  // A pick that already has add-ons is restored as it was, with no defaults laid over it. A pick
  // without add-ons goes on below and does get the defaults, keeping its size and optionals.
  if (args.pick && !args.pick->addons().isEmpty()) {
    s.size = args.pick->sizeLabel() ? args.pick->sizeLabel() : base;
    for (const AddonSelection& a : args.pick->addons()) placeAddon(args, s.single, s.multi, a.addonId(), a.qty());
    s.optionals = args.pick->optionals();
    return s;
  }
  s.size = args.pick ? (args.pick->sizeLabel() ? args.pick->sizeLabel() : base) : base;
  if (!args.edit) {
    seedSwapDefaults(args, s.single);
    seedDefaultMilk(args, s.single);
    if (args.pick) s.optionals = args.pick->optionals();
    return s;
  }
  // An edited line gets no defaults either, otherwise a milk or swap missing from the line would
  // appear in it on opening.
  const CartLineView& line = *args.edit;
  s.size = line.sizeLabel() ? line.sizeLabel() : base;
  for (const CartAddonView& a : line.addons()) placeAddon(args, s.single, s.multi, a.addonId(), a.qty());
  s.optionals = optionalIdsOf(line);
  // Kept as it is (above the usual maximum too) until its first change.
  s.qty = int(std::max<qint64>(1, line.qty()));
  return s;
}

// ---- the state holder --------------------------------------------------------------------------------

NotifierFamily<ItemConfigNotifier, ItemSheetArgs> itemConfigProvider(
    [](const ItemSheetArgs& args) { return std::make_unique<ItemConfigNotifier>(args); }, Lifetime::autoDispose);

ItemConfigNotifier::ItemConfigNotifier(ItemSheetArgs args) : args_(std::move(args)) {}

ItemConfigNotifier::~ItemConfigNotifier() {
  // Answers still on their way count no more.
  prices_.dropAll();
  recipes_.dropAll();
}

ItemConfigState ItemConfigNotifier::build(Ref&) {
  return seedConfig(args_);
}

OrderNotifier& ItemConfigNotifier::hub() const {
  return ref().notifier(orderProvider);
}

void ItemConfigNotifier::changed(ItemConfigState next) {
  // Read before the state is moved away. The state is stored before the refreshes start because
  // both of them take their input from state().
  const bool recipe = next.showRecipe;
  setState(std::move(next));
  if (recipe) launch(refreshRecipe(), "item recipe");
  launch(refreshPrice(), "item price");
}

// A tap on the current choice clears it, and a tap on another replaces it. Choosing from a swap
// family also removes that family's add-ons from the other groups, so picking a milk in one group
// drops the milk held in another.
void ItemConfigNotifier::toggleSingle(const AddonGroup& group, const QString& addonId) {
  const std::optional<QString> family = familyOf(args_, group, addonId);
  ItemConfigState next = state();
  const QString* current = next.single.find(group.id);
  if (current && *current == addonId) {
    // A required group or a swap family can be changed but not emptied; nothing changed, so no new
    // price is asked for.
    if (group.required || family) return;
    next.single.remove(group.id);
  } else {
    next.single.set(group.id, addonId);
  }
  if (family) {
    const auto sameFamily = [&](const QString& id) {
      const ItemAddonView* a = itemAddon(args_, id);
      return a && a->addonType() == *family;
    };
    // The tapped group is spared because it already holds the new choice, which is of the same
    // family.
    next.single.entries.removeIf(
        [&](const auto& e) { return e.first != group.id && sameFamily(e.second); });
    // The multi map is built anew, leaving out groups that lose their last pick, so it never gains
    // an empty entry here.
    MultiPicks multi;
    for (const auto& [key, picks] : next.multi.entries) {
      OrderedMap<qint64> kept;
      for (const auto& [id, qty] : picks.entries)
        if (!sameFamily(id)) kept.set(id, qty);
      if (!kept.isEmpty()) multi.set(key, std::move(kept));
    }
    next.multi = std::move(multi);
  }
  changed(std::move(next));
}

// Removes a chosen add-on whatever its quantity, or adds a new one with quantity 1. When the group
// is full, only a toast appears and the state stays untouched.
void ItemConfigNotifier::toggleMulti(const AddonGroup& group, const QString& addonId) {
  OrderedMap<qint64> picks = state().multi.find(group.id) ? *state().multi.find(group.id) : OrderedMap<qint64>{};
  if (picks.contains(addonId)) {
    // Removing comes before the limit check, so a full group can still be reduced.
    picks.remove(addonId);
  } else if (!config::takesAnother({false, group.maxPicks}, picks.size())) {
    OrderNotifier& h = hub();
    h.showToast(config::maxReachedText([&h](const QString& key) { return h.text(key); }, group.label,
                                       group.maxPicks.value_or(0)),
                {.icon = QStringLiteral("hand.raised"), .tone = ChipTone::warning});
    return;
  } else {
    picks.set(addonId, 1);
  }
  writeMulti(group, std::move(picks));
}

// Raises a quantity without asking about maxPicks, since toggleMulti measures that limit in
// different add-ons: 2 becomes 3 even in a full group.
void ItemConfigNotifier::incMulti(const AddonGroup& group, const QString& addonId) {
  OrderedMap<qint64> picks = state().multi.find(group.id) ? *state().multi.find(group.id) : OrderedMap<qint64>{};
  const qint64* qty = picks.find(addonId);
  picks.set(addonId, (qty ? *qty : 1) + 1);
  writeMulti(group, std::move(picks));
}

void ItemConfigNotifier::decMulti(const AddonGroup& group, const QString& addonId) {
  OrderedMap<qint64> picks = state().multi.find(group.id) ? *state().multi.find(group.id) : OrderedMap<qint64>{};
  const qint64* qty = picks.find(addonId);
  if (!qty) return;
  // From 3 the quantity goes to 2; from 1 the add-on leaves the group, and writeMulti drops the
  // group if it was the last.
  if (*qty > 1) {
    picks.set(addonId, *qty - 1);
  } else {
    picks.remove(addonId);
  }
  writeMulti(group, std::move(picks));
}

void ItemConfigNotifier::writeMulti(const AddonGroup& group, OrderedMap<qint64> picks) {
  ItemConfigState next = state();
  // An empty group loses its key, so a key in multi means at least one pick.
  if (picks.isEmpty()) {
    next.multi.remove(group.id);
  } else {
    next.multi.set(group.id, std::move(picks));
  }
  changed(std::move(next));
}

void ItemConfigNotifier::toggleOptional(const QString& optionalId) {
  ItemConfigState next = state();
  // removeOne reports whether the id was there; if not, this tap is the one that adds it.
  if (!next.optionals.removeOne(optionalId)) next.optionals.append(optionalId);
  changed(std::move(next));
}

void ItemConfigNotifier::toggleShowAll() {
  ItemConfigState next = state();
  next.showAll = !next.showAll;
  // Only the groups on show change, not the choices, so neither price nor recipe is asked for
  // again.
  setState(std::move(next));
}

void ItemConfigNotifier::selectSize(const QString& label) {
  ItemConfigState next = state();
  next.size = label;
  changed(std::move(next));
}

void ItemConfigNotifier::setQty(int qty) {
  ItemConfigState next = state();
  // 0 becomes 1 and 120 becomes 99. The recipe is not refreshed, as recipePreview takes no
  // quantity.
  next.qty = std::clamp(qty, 1, 99);
  setState(std::move(next));
  launch(refreshPrice(), "item price");
}

void ItemConfigNotifier::toggleRecipe() {
  ItemConfigState next = state();
  next.showRecipe = !next.showRecipe;
  const bool open = next.showRecipe;
  setState(std::move(next));
  // Lines are fetched on opening because changed() skips them while the recipe is closed.
  if (open) launch(refreshRecipe(), "item recipe");
}

QCoro::Task<> ItemConfigNotifier::startPricing() {
  // Until this is set refreshPrice returns at once, so earlier changes send no request.
  pricing_ = true;
  co_await refreshPrice();
}

QCoro::Task<> ItemConfigNotifier::refreshPrice() {
  if (disposed() || !pricing_) co_return;
  // Taken before the wait, because the sheet may close meanwhile; after it, no member may be
  // touched until the token has been checked.
  const AliveToken alive = this->alive();
  const ItemConfigState s = state();
  OrderNotifier& h = hub();
  const QString itemId = args_.item.id();
  std::optional<std::optional<LinePreviewView>> answer = co_await prices_.run(
      [&] { return h.previewConfiguredLine(s.selectedAddons(), itemId, s.optionals, s.qty, s.size); });
  // The outer optional is empty when run() hands back no answer, the inner when the preview has no
  // line. Either way the last price stays.
  if (!alive || !answer || !*answer) co_return;
  // The state is read afresh, as choices may have changed during the wait and writing back the
  // older copy would undo them.
  ItemConfigState next = state();
  next.price = std::move(**answer);
  setState(std::move(next));
}

QCoro::Task<> ItemConfigNotifier::refreshRecipe() {
  if (disposed()) co_return;
  const AliveToken alive = this->alive();
  const ItemConfigState s = state();
  OrderNotifier& h = hub();
  const QString itemId = args_.item.id();
  // Follows the same pattern as refreshPrice, but does not depend on startPricing().
  std::optional<QList<ComputedRecipeLineView>> lines =
      co_await recipes_.run([&] { return h.recipePreview(s.selectedAddons(), itemId, s.optionals, s.size); });
  if (!alive || !lines) co_return;
  ItemConfigState next = state();
  next.recipeLines = std::move(*lines);
  setState(std::move(next));
}

QCoro::Task<bool> ItemConfigNotifier::commit(std::optional<QString> notes, bool stay) {
  // A second call during the wait ends here, so a double tap adds the item once.
  if (state().committing) co_return false;
  const AliveToken alive = this->alive();
  ItemConfigState busy = state();
  busy.committing = true;
  setState(busy);
  CartNotifier& cart = ref().notifier(cartProvider(args_.place));
  std::optional<QString> replace;
  // The edited line's key goes along so that the cart can replace that line.
  if (args_.edit) replace = args_.edit->lineKey();
  const bool ok = co_await cart.addConfigured(args_.item.id(), busy.size, busy.selectedAddons(), busy.optionals,
                                              busy.qty, std::move(notes), std::move(replace));
  // After a success that closes the sheet, committing stays true and further commits are refused.
  // A failure, or a wish to stay, opens the sheet for another try.
  if ((!ok || stay) && alive) {
    ItemConfigState next = state();
    next.committing = false;
    setState(std::move(next));
  }
  co_return ok;
}

// Replaces add-ons, size and optionals with the remembered ones but keeps the quantity. The maps
// are emptied first so that no current choice mixes in; defaults then fill only groups left
// without an answer.
void ItemConfigNotifier::applyLast(const LastItemConfig& last) {
  ItemConfigState next = state();
  next.single = {};
  next.multi = {};
  for (const AddonSelection& a : last.addons()) placeAddon(args_, next.single, next.multi, a.addonId(), a.qty());
  seedSwapDefaults(args_, next.single);
  next.size = last.sizeLabel() ? last.sizeLabel() : baseSize(args_.item);
  next.optionals = last.optionals();
  changed(std::move(next));
}

// ---- the sheet's groups ------------------------------------------------------------------------------

AddonsByType addonsByType(const QList<ItemAddonView>& addons) {
  AddonsByType out;
  for (const ItemAddonView& a : addons) {
    // A linear search over a list of pairs keeps the types in the order they first appear.
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == a.addonType(); });
    if (it == out.end()) {
      out.append({a.addonType(), {a}});
    } else {
      it->second.append(a);
    }
  }
  return out;
}

QString typeLabel(TextLookup tr, const QString& type) {
  const QString key = QStringLiteral("order.addon_") + type;
  const QString text = tr(key);
  // A lookup that gives back the key itself means the type has no text of its own, so the general
  // label is used.
  return text == key ? tr(QStringLiteral("order.addon_other")) : text;
}

QList<AddonGroup> fromCoreGroups(const ItemSheetArgs& args, TextLookup tr) {
  QList<AddonGroup> out;
  for (const ModifierGroupView& g : args.groups) {
    if (!config::isShown(g)) continue;
    const QString type = g.addonType().value_or(QString());
    AddonGroup group;
    group.id = g.id();
    // A group that is merely named after its type gets the translated type label; any other keeps
    // its own name.
    group.label = g.addonType() && (g.id().startsWith(kTypePrefix) || g.name() == type) ? typeLabel(tr, type) : g.name();
    // Each option takes the group's type, which is what addonType() and groupRank later read.
    for (const ModifierOptionView& o : g.options()) group.addons.append(ItemAddonView(o.addonId(), o.name(), type, o.priceMinor()));
    const config::ChoiceRule rule = config::groupRule(g, args.itemAddons);
    group.multi = !rule.single;
    group.maxPicks = rule.single ? std::optional<qint32>(1) : g.maxPicks();
    group.required = g.required();
    group.minPicks = g.minPicks();
    out.append(std::move(group));
  }
  return out;
}

QList<AddonGroup> buildGroups(const ItemSheetArgs& args, const AddonsByType& byType, bool showAll, TextLookup tr) {
  // Core groups, when there are any, are the whole list; show all goes past them to the slots and
  // types below.
  if (!showAll && !args.groups.isEmpty()) return fromCoreGroups(args, tr);
  const auto addonsOf = [&](const QString& type) -> QList<ItemAddonView> {
    for (const auto& [t, addons] : byType)
      if (t == type) return addons;
    return {};
  };
  QList<AddonGroup> out;
  QStringList slotTypes;
  for (const AddonSlotView& slot : args.item.addonSlots()) {
    // Noted even if the slot turns out to have no add-ons, so the type is not offered a second
    // time below.
    slotTypes << slot.addonType();
    const QList<ItemAddonView> addons = addonsOf(slot.addonType());
    if (addons.isEmpty()) continue;
    const config::ChoiceRule rule = config::slotRule(slot);
    out.append({slot.id(), slot.label().value_or(typeLabel(tr, slot.addonType())), addons, !rule.single,
                slot.maxPicks(), slot.required(), slot.minPicks()});
  }
  QStringList types{kMilk, kCoffee, kExtra};
  if (showAll) {
    QStringList others;
    for (const auto& [t, addons] : byType)
      if (!types.contains(t)) others << t;
    std::sort(others.begin(), others.end());
    types << others;
  }
  const QStringList& assigned = args.item.addonIds();
  for (const QString& type : types) {
    if (slotTypes.contains(type)) continue;
    QList<ItemAddonView> addons = addonsOf(type);
    // An empty list of assigned ids means no limit, not that nothing is allowed. Slot groups above
    // are not filtered by it.
    if (!showAll && !assigned.isEmpty())
      addons.removeIf([&](const ItemAddonView& a) { return !assigned.contains(a.id()); });
    if (addons.isEmpty()) continue;
    out.append({kTypePrefix + type, typeLabel(tr, type), addons, !isSwapFamily(type), std::nullopt, false, 0});
  }
  return out;
}

int groupRank(const AddonGroup& group) {
  const QString type = group.addonType();
  if (type == kMilk) return 0;
  if (type == kCoffee) return 1;
  if (type == kExtra) return 2;
  return 3;
}

QList<AddonGroup> orderGroupsForSheet(QList<AddonGroup> groups) {
  // Required groups first, then milk, coffee, extras and the rest; equal ones keep their order.
  // Optional milk, required extra, required coffee becomes coffee, extra, milk.
  std::stable_sort(groups.begin(), groups.end(), [](const AddonGroup& a, const AddonGroup& b) {
    if (a.required != b.required) return a.required;
    return groupRank(a) < groupRank(b);
  });
  return groups;
}

// Keeps the given order, which nextToGuide counts on when it takes the first open group.
QList<AddonGroup> unanswered(const QList<AddonGroup>& ordered, const ItemConfigState& state) {
  QList<AddonGroup> out;
  for (const AddonGroup& g : ordered)
    if (g.required && picksOf(g, state) < config::choicesBeforeAdd(true, g.minPicks)) out.append(g);
  return out;
}

bool sizeOpen(const ItemSheetArgs& args, const ItemConfigState& state) {
  // A combo pick never holds the sheet back for a size.
  return !args.pick && !state.size && sizeMustBePicked(args.item);
}

bool hasSizeChoice(const QList<ItemSizeView>& sizes) {
  return !sizes.isEmpty() && !catalog::isOneSize(sizes);
}

// True when the assigned ids may be hiding add-ons, or when a type outside milk, coffee and extra
// has no slot and would otherwise not be shown.
bool offersShowAll(const ItemSheetArgs& args, const AddonsByType& byType) {
  if (!args.item.addonIds().isEmpty()) return true;
  for (const auto& [type, addons] : byType) {
    if (type == kMilk || type == kCoffee || type == kExtra) continue;
    if (!slotOfType(args.item, type)) return true;
  }
  return false;
}

QString showAllText(TextLookup tr, bool showAll) {
  return tr(showAll ? QStringLiteral("order.show_assigned_addons") : QStringLiteral("order.show_all_addons"));
}

QCoro::Task<bool> selectionValid(OrderNotifier& hub, const ItemSheetArgs& args, ItemConfigState state) {
  const AliveToken alive = hub.alive();
  const HubToast warning{.icon = QStringLiteral("hand.raised"), .tone = ChipTone::warning};
  // The size is checked here first, which spares the call to the hub when it is still open.
  if (sizeOpen(args, state)) {
    hub.showToast(hub.text(QStringLiteral("order.size")) + QStringLiteral(": ") +
                      hub.text(QStringLiteral("order.required")),
                  warning);
    co_return false;
  }
  const QList<GroupViolationView> violations =
      co_await hub.validateItemSelections(state.selectedAddons(), args.item.id(), state.optionals);
  // The hub is needed again for the texts and the toast, so it must have outlived the wait.
  if (!alive) co_return false;
  const std::optional<QString> text =
      config::violationText([&hub](const QString& key) { return hub.text(key); }, violations);
  if (!text) co_return true;
  hub.showToast(*text, warning);
  co_return false;
}

// Picks the next open required group after the one just answered, going round to the first. With
// A, B, C in order and B answered, C comes before A; once C is answered too, A is next.
std::optional<AddonGroup> nextToGuide(const AddonGroup& answered, const QList<AddonGroup>& ordered,
                                      const ItemConfigState& after) {
  // A multi group may take more picks, so one answer does not move the guest on.
  if (!answered.required || answered.multi) return std::nullopt;
  const QList<AddonGroup> open = unanswered(ordered, after);
  if (open.isEmpty()) return std::nullopt;
  const auto at = std::find_if(ordered.begin(), ordered.end(), [&](const AddonGroup& g) { return g.id == answered.id; });
  // An answered group missing from the list counts as -1, which puts every open group after it.
  const qsizetype position = at == ordered.end() ? -1 : at - ordered.begin();
  for (const AddonGroup& g : open) {
    const auto it = std::find_if(ordered.begin(), ordered.end(), [&](const AddonGroup& o) { return o.id == g.id; });
    if (it - ordered.begin() > position) return g;
  }
  return open.first();
}

qint64 charged(const ItemSheetArgs& args, const QList<AddonGroup>& groups, const QString& addonId) {
  if (const ItemAddonView* a = itemAddon(args, addonId)) return a->priceMinor();
  // A core option the item's add-ons do not list: its own price.
  for (const AddonGroup& g : groups)
    for (const ItemAddonView& a : g.addons)
      if (a.id() == addonId) return a.priceMinor();
  return 0;
}

std::optional<QList<SummaryWord>> summaryLine(const std::optional<LinePreviewView>& preview,
                                              const QList<AddonGroup>& ordered, const ItemConfigState& state,
                                              ItemConfigNotifier& notifier, const SheetReveal& reveal) {
  if (!preview || preview->parts().isEmpty()) return std::nullopt;
  QList<SummaryWord> words;
  for (const LineSummaryPartView& part : preview->parts()) {
    SummaryWord word{part, {}, {}};
    const QString ref = part.ref();
    if (part.kind() == SummaryPartKind::addon) {
      const auto holds = [&](const AddonGroup& g) {
        const QString* one = state.single.find(g.id);
        const OrderedMap<qint64>* many = state.multi.find(g.id);
        return (one && *one == ref) || (many && many->contains(ref));
      };
      const auto found = std::find_if(ordered.begin(), ordered.end(), holds);
      if (found != ordered.end()) {
        // Copied because the callbacks are kept in the words and may run after the ordered list is
        // gone.
        const AddonGroup group = *found;
        if (reveal.group) word.onTap = [reveal, id = group.id] { reveal.group(id); };
        QString type;
        for (const ItemAddonView& a : group.addons)
          if (a.id() == ref) {
            type = a.addonType();
            break;
          }
        if (type.isEmpty())
          if (const ItemAddonView* a = itemAddon(notifier.args(), ref)) type = a->addonType();
        // Words from required groups and swap families get no remove action, matching the choices
        // toggleSingle refuses to clear.
        if (!group.required && !isSwapFamily(type)) {
          // The notifier is held by reference, so the token is checked before each use in case the
          // word outlives it.
          word.onRemove = [&notifier, group, ref, alive = notifier.alive()] {
            if (!alive) return;
            if (group.multi) {
              notifier.toggleMulti(group, ref);
            } else {
              notifier.toggleSingle(group, ref);
            }
          };
        }
      }
    } else if (part.kind() == SummaryPartKind::optional) {
      if (reveal.optionals) word.onTap = reveal.optionals;
      word.onRemove = [&notifier, ref, alive = notifier.alive()] {
        if (alive) notifier.toggleOptional(ref);
      };
    } else if (reveal.size) {
      word.onTap = [reveal, ref] { reveal.size(ref); };
    }
    words.append(std::move(word));
  }
  return words;
}

}  // namespace kavro
