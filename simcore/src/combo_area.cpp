/*
 * Turns stored combos into what the screens and the cart need: details to choose from, drafts,
 * quotes, cart lines and the offer to make a single item a meal. Most calls read the whole combo
 * with load and then run the picks through priced, which is the one place where prices and rules
 * are worked out. Picks that do not belong to the combo throw; picks that are merely incomplete or
 * unavailable are recorded, so quote can show the reason while line refuses. The meal calls start
 * from a configured item, find a meal that offers it and put it into that meal's default picks.
 */
#include "combo_area.h"

#include <QHash>

#include <algorithm>

#include "catalog_area.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/error.h"
#include "simcore/store.h"

namespace simcore {

using namespace kavro;

namespace {

// Marked as not returning, so callers may dereference the pointer or optional they have just
// tested without an else.
[[noreturn]] void refuseCombo(const char* field, const char* detail) {
  throw KavroError::validation(QString::fromLatin1(field), QString::fromLatin1(detail));
}

// Works on its own copy of the text, so the caller's stays as it was. A text without the
// placeholder comes back unchanged.
QString filled(QString text, const char* placeholder, const QString& value) {
  return text.replace(QLatin1String(placeholder), value);
}

const QString kChoiceRequired = QStringLiteral("COMBO_PICK_CHOICE_REQUIRED");

}  // namespace

// One combo as load read it, with the menus of its choices. The pointers that slot() and choice()
// return lead into its lists, so they hold only while the combo lives and its lists stay
// unchanged.
struct ComboArea::Combo {
  struct Choice {
    QString itemId;
    QString name;
    // The size the combo names for this item. The item may have lost it since, so read it through
    // defaultSize.
    std::optional<QString> storedSize;
    // What this choice adds by itself, whatever the size; sizeUpcharge comes on top.
    qint64 upchargeMinor = 0;
    bool isDefault = false;
    std::optional<ItemMenu> menu;  // none: the item cannot be sold now

    bool available() const { return menu.has_value(); }
    // The size a pick that names none gets: the combo's, when the item still has it, else the base size.
    std::optional<ItemMenu::Size> defaultSize() const {
      // None for an item that cannot be sold now and for one without sizes, so callers must allow
      // for a pick without a size.
      if (!menu || menu->sizes.isEmpty()) return std::nullopt;
      if (storedSize)
        if (auto s = menu->size(*storedSize)) return s;
      return menu->sizes.first();
    }
    // What a size adds to the pick; a size below the combo's is no refund.
    qint64 sizeUpcharge(const std::optional<QString>& label) const {
      // If the combo's size costs 300, one at 380 adds 80 and one at 250 adds 0. A missing or
      // unknown label adds 0 as well. `menu` can be dereferenced afterwards because a default size
      // exists only where there is a menu.
      const std::optional<ItemMenu::Size> base = defaultSize();
      if (!base || !label) return 0;
      const std::optional<ItemMenu::Size> size = menu->size(*label);
      return size ? std::max<qint64>(0, size->priceMinor - base->priceMinor) : 0;
    }
  };
  struct Slot {
    QString id;
    QString name;
    std::optional<QString> altName;
    // An exact number, not a maximum: detail reports it as both the least and the most. A slot
    // with less than 1 asks for nothing and is skipped by the default picks.
    qint64 picks = 1;
    QList<Choice> choices;

    // If a slot lists an item twice, the row read first answers for both.
    const Choice* choice(const QString& itemId) const {
      for (const Choice& c : choices)
        if (c.itemId == itemId) return &c;
      return nullptr;
    }
    bool hasAvailableChoice() const {
      return std::any_of(choices.begin(), choices.end(), [](const Choice& c) { return c.available(); });
    }
  };

  // The key of the combo's own row, used to find its slots. The combo id that callers pass is
  // `itemId`, the item the combo is sold as.
  QString rowId;
  QString itemId;
  QString kind;
  QString name;
  std::optional<QString> altName;
  qint64 priceMinor = 0;
  bool active = true;
  QList<Slot> slots;

  const Slot* slot(const QString& id) const {
    for (const Slot& s : slots)
      if (s.id == id) return &s;
    return nullptr;
  }
  // One choice that can be sold is enough for a slot, however many picks it takes. A slot without
  // picks cannot hold the combo back, and an active combo with no slots counts as available.
  bool available() const {
    return active && std::all_of(slots.begin(), slots.end(),
                                 [](const Slot& s) { return s.picks < 1 || s.hasAvailableChoice(); });
  }
};

// What priced found out. The amounts are for one combo and stay filled when `ok` is false, so a
// quote can show a price while picks are still missing; unavailable picks are left out of them.
struct ComboArea::Priced {
  qint64 eachMinor = 0;
  qint64 upchargesMinor = 0;  // per combo: choices and sizes
  qint64 extrasMinor = 0;     // per combo: add-ons and optionals
  qint64 separateMinor = 0;   // per combo: the picks bought on their own
  bool ok = true;
  std::optional<QString> code;
  std::optional<QString> message;
  // Holds each add-on group that is not satisfied, though only the first one supplies the message.
  QList<ComboPickNeed> needs;
  QList<CartPartView> parts;

  // Picks worth 1250 on their own in a combo at 990 save 260. A combo that costs more than its
  // picks saves 0, not a negative amount.
  qint64 savingMinor() const { return std::max<qint64>(0, separateMinor - eachMinor); }
  // Since later reasons are ignored, the order of the calls in priced decides which message a
  // person sees.
  void fail(const QString& failCode, const QString& failMessage) {
    if (!ok) return;  // the first reason stands
    ok = false;
    code = failCode;
    message = failMessage;
  }
};

// `items_` takes `tr_` because `tr` has been moved from by then. This needs `tr_` declared before
// `items_` in the class, as members are initialised in the order of declaration.
ComboArea::ComboArea(Store& store, std::function<QString(const QString&)> tr)
    : store_(store), tr_(std::move(tr)), items_(store, tr_) {}

std::optional<ComboArea::Combo> ComboArea::load(const QString& comboId) const {
  // Looked up by the item id. The join leaves out a combo whose item row is gone, which then
  // counts as unknown.
  SQLite::Statement& q = store_.prepared(
      "SELECT c.id, c.kind, c.price_minor, i.name, i.alt_name, i.active FROM combos c "
      "JOIN items i ON i.id = c.item_id WHERE c.item_id = ?");
  sql::bind(q, 1, comboId);
  if (!q.executeStep()) return std::nullopt;
  Combo combo;
  combo.rowId = sql::text(q.getColumn(0));
  combo.itemId = comboId;
  combo.kind = sql::text(q.getColumn(1));
  combo.priceMinor = q.getColumn(2).getInt64();
  combo.name = sql::text(q.getColumn(3));
  combo.altName = sql::optText(q.getColumn(4));
  combo.active = q.getColumn(5).getInt() != 0;
  // Reset as soon as the row has been copied: SQLite keeps a read open for a statement left in the
  // middle of its result.
  q.reset();

  // The id breaks ties in the sort order, so slots keep the same order from one load to the next.
  SQLite::Statement& slots = store_.prepared(
      "SELECT id, label, alt_label, qty FROM combo_slots WHERE combo_id = ? ORDER BY sort_order, id");
  sql::bind(slots, 1, combo.rowId);
  while (slots.executeStep())
    combo.slots.append({sql::text(slots.getColumn(0)), sql::text(slots.getColumn(1)), sql::optText(slots.getColumn(2)),
                        slots.getColumn(3).getInt64(), {}});
  slots.reset();

  const CatalogArea catalog(store_);
  // The choices are filled in a second pass, after the slot query is finished; the reference must
  // not be const, as the choices are appended to the slot itself.
  for (Combo::Slot& slot : combo.slots) {
    SQLite::Statement& choices = store_.prepared(
        "SELECT item_id, size_label, upcharge_minor, is_default FROM combo_choices "
        "WHERE slot_id = ? ORDER BY rowid");
    sql::bind(choices, 1, slot.id);
    while (choices.executeStep()) {
      Combo::Choice c;
      c.itemId = sql::text(choices.getColumn(0));
      c.storedSize = sql::optText(choices.getColumn(1));
      c.upchargeMinor = choices.getColumn(2).getInt64();
      c.isDefault = choices.getColumn(3).getInt() != 0;
      const std::optional<CatalogItem> item = catalog.item(c.itemId);
      // A choice whose item is gone shows its id as name, so it can still be listed.
      c.name = item ? item->name : c.itemId;
      // Without a menu the choice counts as unavailable. That covers a missing or inactive item
      // and also a combo, which cannot be a part of another combo.
      if (item && item->active && !item->combo) c.menu = items_.menu(c.itemId);
      slot.choices.append(c);
    }
  }
  return combo;
}

// An unknown combo gives none here, where quote and line refuse it. Choices that cannot be sold
// now stay in the list, marked as unavailable and without sizes.
std::optional<ComboDetail> ComboArea::detail(const QString& comboId) const {
  const std::optional<Combo> combo = load(comboId);
  if (!combo) return std::nullopt;
  QList<ComboSlotDetail> slots;
  for (const Combo::Slot& s : combo->slots) {
    QList<ComboChoiceDetail> choices;
    for (const Combo::Choice& c : s.choices) {
      const std::optional<ItemMenu::Size> base = c.defaultSize();
      QList<ComboSizeOption> sizes;
      if (c.menu)
        for (const ItemMenu::Size& size : c.menu->sizes)
          sizes.append(ComboSizeOption(size.label, size.priceMinor, c.sizeUpcharge(size.label),
                                       base && base->label == size.label));
      choices.append(
          ComboChoiceDetail({.itemId = c.itemId,
                             .name = c.name,
                             .defaultSizeLabel = base ? std::optional<QString>(base->label) : std::nullopt,
                             .upchargeMinor = c.upchargeMinor,
                             .sizes = sizes,
                             .auxFlag = c.isDefault,
                             .customisable = c.menu && c.menu->customisable(),
                             .customiseOnPick = c.menu && c.menu->needsChoices(),
                             .available = c.available()}));
    }
    // A slot of one pick has a text of its own; for others the number goes into the text, so 3
    // picks put "3" in place of "{count}".
    const QString hint = s.picks == 1 ? tr_(QStringLiteral("combo.choose_one"))
                                      : filled(tr_(QStringLiteral("combo.choose_count")), "{count}", QString::number(s.picks));
    slots.append(ComboSlotDetail({.id = s.id,
                                  .name = s.name,
                                  .minPicks = s.picks,
                                  .maxPicks = s.picks,
                                  .hint = hint,
                                  .auxText1 = s.altName,
                                  .choices = choices}));
  }
  return ComboDetail({.id = combo->itemId,
                      .name = combo->name,
                      .altName = combo->altName,
                      .auxText = combo->kind,
                      .priceMinor = combo->priceMinor,
                      .available = combo->available(),
                      .slots_ = slots});
}

// A slot with no clear default is left out, so the result may be incomplete; priced then reports
// that slot as missing.
QList<ComboPickInput> ComboArea::defaultPicks(const Combo& combo) const {
  QList<ComboPickInput> picks;
  for (const Combo::Slot& s : combo.slots) {
    if (s.picks < 1) continue;
    const Combo::Choice* chosen = nullptr;
    // The loop runs on after a match, so among several available defaults the last one counts.
    for (const Combo::Choice& c : s.choices)
      if (c.isDefault && c.available()) chosen = &c;
    // The only choice of a slot is taken even if it is not marked as default, which oneTapDraft
    // relies on.
    if (!chosen && s.choices.size() == 1 && s.choices.first().available()) chosen = &s.choices.first();
    // One pick carries the whole quantity, so a slot of 2 gets a single pick with a quantity of 2.
    // No size is named, which leaves it to defaultSize.
    if (chosen) picks.append(ComboPickInput({.slotId = s.id, .itemId = chosen->itemId, .qty = s.picks}));
  }
  return picks;
}

// Does not test availability: a combo that cannot be sold now still opens, and its quote gives the
// reason.
std::optional<ComboDraft> ComboArea::newDraft(const QString& comboId) const {
  const std::optional<Combo> combo = load(comboId);
  if (!combo) return std::nullopt;
  return ComboDraft({.comboId = combo->itemId, .qty = 1, .picks = defaultPicks(*combo)});
}

// Gives a draft only when there is nothing left to ask, so the combo can go into the cart without
// the picker. None can mean that questions remain as well as that the combo is unknown or not for
// sale.
std::optional<ComboDraft> ComboArea::oneTapDraft(const QString& comboId) const {
  const std::optional<Combo> combo = load(comboId);
  if (!combo || !combo->available()) return std::nullopt;
  for (const Combo::Slot& s : combo->slots) {
    if (s.picks < 1) continue;
    if (s.choices.size() != 1) return std::nullopt;
    const Combo::Choice& only = s.choices.first();
    // Availability has to be tested first, because the two tests after it read the menu.
    if (!only.available() || only.menu->sizes.size() > 1 || only.menu->needsChoices()) return std::nullopt;
  }
  return ComboDraft({.comboId = combo->itemId, .qty = 1, .picks = defaultPicks(*combo)});
}

// Figures and checks for one combo; `qty` is only tested for its range, and the callers multiply.
// Picks that name a foreign slot or item, or a quantity out of range, throw at once. Rules that a
// person can still satisfy by choosing are recorded in the result instead.
ComboArea::Priced ComboArea::priced(const Combo& combo, const QList<ComboPickInput>& picks, qint64 qty) const {
  if (qty < 1) refuseCombo("qty", "must be at least 1");
  if (qty > CartArea::kMaxQty) refuseCombo("qty", "is too large");
  Priced p;
  p.eachMinor = combo.priceMinor;
  QHash<QString, qint64> counts;
  bool unavailable = false;
  for (const ComboPickInput& pick : picks) {
    const Combo::Slot* slot = combo.slot(pick.slotId());
    if (!slot) refuseCombo("picks", "name a slot that is not in this combo");
    const Combo::Choice* choice = slot->choice(pick.itemId());
    if (!choice) refuseCombo("picks", "name an item that is not a choice of its slot");
    if (pick.qty() < 1) refuseCombo("picks", "quantity must be at least 1");
    if (pick.qty() > CartArea::kMaxQty) refuseCombo("picks", "quantity is too large");
    // Picks for the same slot add up across entries. The sum is held at one above the largest
    // quantity, so a long list cannot overflow it.
    counts[slot->id] = std::min(counts.value(slot->id) + pick.qty(), CartArea::kMaxQty + 1);
    // Tested after the counting, so an unavailable pick still fills its slot and is reported as
    // unavailable, not as missing. It adds no price and no part.
    if (!choice->available()) {
      unavailable = true;
      continue;
    }
    std::optional<QString> size = pick.sizeLabel();
    // The size is settled once, before pricing, so that the item's price and the size's upcharge
    // refer to the same one.
    if (!size)
      if (const auto base = choice->defaultSize()) size = base->label;
    const PricedItem item = items_.price(*choice->menu, ItemConfig{pick.itemId(), size, pick.addons(), pick.optionals()});
    const qint64 upcharge = choice->upchargeMinor + choice->sizeUpcharge(size);
    p.upchargesMinor += upcharge * pick.qty();
    p.extrasMinor += item.extrasMinor() * pick.qty();
    p.separateMinor += item.unitMinor() * pick.qty();
    // The item's own base price does not enter here. For a combo at 900, a choice adding 50, a
    // size adding 80 and add-ons of 30, picked twice, this adds (130 + 30) * 2 = 320 and gives
    // 1220.
    p.eachMinor += (upcharge + item.extrasMinor()) * pick.qty();
    // The part's upcharge is for its whole quantity and includes the extras, unlike
    // `upchargesMinor`, which leaves them out. draftOf reads the slot id and the note back from
    // `auxText1` and `auxText3`, so the fields must stay in step.
    p.parts.append(CartPartView({.auxText1 = slot->id,
                                 .auxText2 = slot->name,
                                 .itemId = pick.itemId(),
                                 .itemName = item.name,
                                 .sizeLabel = item.sizeLabel,
                                 .qty = pick.qty(),
                                 .upchargeMinor = (upcharge + item.extrasMinor()) * pick.qty(),
                                 .addons = item.addons,
                                 .optionals = item.optionals,
                                 .auxText3 = keptNote(pick.note())}));
    for (const GroupViolationView& v : ItemConfigArea::violations(*choice->menu, pick.addons())) {
      // A violation is either too few or too many, so whatever is not below the minimum is over
      // the maximum: 0 picked of at least 1 asks for a choice, 3 of at most 2 says too many.
      const bool tooFew = v.picked() < v.minPicks();
      QString message = tr_(tooFew ? QStringLiteral("combo.needs_choice") : QStringLiteral("combo.too_many"));
      message.replace(QStringLiteral("{item}"), item.name).replace(QStringLiteral("{group}"), v.groupName());
      p.needs.append(ComboPickNeed(slot->id, pick.itemId(), v.groupId(), message));
    }
  }

  // Tested first because no change of picks can mend it. After it come slots in menu order, then
  // unavailable choices, then open add-on groups.
  if (!combo.available()) p.fail(QStringLiteral("COMBO_UNAVAILABLE"), tr_(QStringLiteral("combo.not_now")));
  for (const Combo::Slot& s : combo.slots) {
    // The count must match exactly: in a slot of 2, a count of 1 is incomplete and 3 is too full.
    // A slot without an entry counts as 0.
    const qint64 count = counts.value(s.id);
    if (count < s.picks)
      p.fail(QStringLiteral("COMBO_SLOT_INCOMPLETE"), filled(tr_(QStringLiteral("combo.slot_missing")), "{slot}", s.name));
    else if (count > s.picks)
      p.fail(QStringLiteral("COMBO_SLOT_FULL"), filled(tr_(QStringLiteral("combo.slot_full")), "{slot}", s.name));
  }
  if (unavailable) p.fail(QStringLiteral("COMBO_CHOICE_UNAVAILABLE"), tr_(QStringLiteral("combo.choice_unavailable")));
  if (!p.needs.isEmpty()) p.fail(kChoiceRequired, p.needs.first().message());
  return p;
}

// Reports broken rules through `ok`, `code` and `message` instead of throwing, so it can be asked
// again while a person is still picking.
ComboQuoteView ComboArea::quote(const QString& comboId, const QList<ComboPickInput>& picks, qint64 qty) const {
  const std::optional<Combo> combo = load(comboId);
  if (!combo) refuseCombo("combo_id", "names no combo");
  const Priced p = priced(*combo, picks, qty);
  // Only the total and the saving are multiplied; the other amounts stay per combo. For 3 combos
  // at 990 with picks worth 1250, the total is 2970 and the saving 780.
  return ComboQuoteView({.auxNumber1 = qty,
                         .eachMinor = p.eachMinor,
                         .totalMinor = p.eachMinor * qty,
                         .auxNumber2 = p.upchargesMinor,
                         .auxNumber3 = p.extrasMinor,
                         .auxNumber4 = p.separateMinor,
                         .savingMinor = p.savingMinor() * qty,
                         .ok = p.ok,
                         .code = p.code,
                         .message = p.message,
                         .needs = p.needs});
}

// Prices the picks again from the store, so a figure quoted earlier is not taken over from the
// caller.
NewCartLine ComboArea::line(const QString& comboId, const QList<ComboPickInput>& picks, qint64 qty,
                            const std::optional<QString>& note) const {
  const std::optional<Combo> combo = load(comboId);
  if (!combo) refuseCombo("combo_id", "names no combo");
  const Priced p = priced(*combo, picks, qty);
  // The message is the one a quote would show, already in the session's language; no field is
  // named, since the fault may lie in several picks.
  if (!p.ok) throw KavroError::validation(QString(), p.message.value_or(QString()));
  NewCartLine line;
  line.itemId = combo->itemId;
  line.kind = wireText(ItemKind::combo);
  line.name = combo->name;
  line.parts = p.parts;
  line.qty = qty;
  line.unitMinor = p.eachMinor;
  line.note = keptNote(note);
  return line;
}

namespace {

// The first meal (in menu order) with a slot that offers the item: the meal's item id and the slot.
std::optional<std::pair<QString, QString>> mealFor(Store& store, const QString& itemId) {
  // Takes the first match and looks no further: if that meal turns out to be unavailable,
  // mealOffer makes no offer, even if another meal has the item.
  SQLite::Statement& q = store.prepared(
      "SELECT c.item_id, s.id FROM combos c JOIN items i ON i.id = c.item_id "
      "JOIN combo_slots s ON s.combo_id = c.id JOIN combo_choices ch ON ch.slot_id = s.id "
      "WHERE c.kind = 'meal' AND i.active = 1 AND ch.item_id = ? "
      "ORDER BY i.sort_order, i.id, s.sort_order LIMIT 1");
  sql::bind(q, 1, itemId);
  if (!q.executeStep()) return std::nullopt;
  // Copied before the reset, which ends the row the columns belong to.
  std::pair<QString, QString> meal(sql::text(q.getColumn(0)), sql::text(q.getColumn(1)));
  q.reset();
  return meal;
}

// The meal's default picks with the configured item in its slot.
QList<ComboPickInput> withItem(QList<ComboPickInput> picks, const QString& slotId, qint64 slotPicks,
                               const ItemConfig& config) {
  // The slot's default pick must go first. Otherwise its quantity would count together with the
  // new one and the slot would be reported as too full.
  picks.erase(std::remove_if(picks.begin(), picks.end(), [&](const ComboPickInput& p) { return p.slotId() == slotId; }),
              picks.end());
  ComboPickInput pick({.slotId = slotId,
                       .itemId = config.itemId,
                       .sizeLabel = config.sizeLabel,
                       .qty = std::max<qint64>(1, slotPicks),
                       .addons = config.addons,
                       .optionals = config.optionals});
  picks.append(pick);
  return picks;
}

}  // namespace

std::optional<MealOffer> ComboArea::mealOffer(const ItemConfig& config) const {
  // Priced before the meal is looked up, so a configuration the item does not offer is refused
  // even when the item is in no meal.
  const PricedItem item = items_.price(config);
  const auto meal = mealFor(store_, config.itemId);
  if (!meal) return std::nullopt;
  const std::optional<Combo> combo = load(meal->first);
  if (!combo || !combo->available()) return std::nullopt;
  const Combo::Slot* slot = combo->slot(meal->second);
  // `ok` is not consulted: an offer is made even if another slot has no default yet, and such a
  // slot adds nothing to the price or the saving.
  const Priced p = priced(*combo, withItem(defaultPicks(*combo), slot->id, slot->picks, config), 1);
  // The upgrade is what the meal costs beyond the items already chosen: for an item at 600 and a
  // meal at 950 it is 350. A slot that takes 2 of the item sets 1200 against the meal's price.
  return MealOffer({.auxText1 = combo->itemId,
                    .auxText2 = slot->id,
                    .auxText3 = combo->kind,
                    .upgradeMinor = p.eachMinor - item.unitMinor() * std::max<qint64>(1, slot->picks),
                    .savingMinor = p.savingMinor(),
                    .label = combo->name});
}

ComboDraft ComboArea::mealDraft(const ItemConfig& config, qint64 qty, const std::optional<QString>& note,
                                const std::optional<QString>& lineKey) const {
  items_.price(config);  // refuses what the item does not offer
  const auto meal = mealFor(store_, config.itemId);
  // Both an item in no meal and a meal that cannot be loaded end in the refusal below.
  // Availability is not tested, unlike in mealOffer, so that is left to the pricing of the draft.
  const std::optional<Combo> combo = meal ? load(meal->first) : std::nullopt;
  if (!combo) refuseCombo("item_id", "is in no meal");
  // The same range as in priced, tested here because a draft is built without being priced.
  if (qty < 1) refuseCombo("qty", "must be at least 1");
  if (qty > CartArea::kMaxQty) refuseCombo("qty", "is too large");
  const Combo::Slot* slot = combo->slot(meal->second);
  return ComboDraft({.comboId = combo->itemId,
                     .lineKey = lineKey,
                     .qty = qty,
                     .note = keptNote(note),
                     .picks = withItem(defaultPicks(*combo), slot->id, slot->picks, config)});
}

// The way back from line: rebuilds the picks from a cart line's parts so that the combo can be
// edited. Prices are not carried over, so the edited draft is priced afresh.
ComboDraft ComboArea::draftOf(const CartLineView& line) {
  QList<ComboPickInput> picks;
  for (const CartPartView& part : line.parts()) {
    QList<AddonSelection> addons;
    for (const CartAddonView& a : part.addons()) addons << AddonSelection(a.addonId(), a.qty());
    QStringList optionals;
    for (const CartOptionalView& o : part.optionals()) optionals << o.optionalId();
    // The size is the one stored with the part, so a pick that once took the default keeps that
    // size even if the default changes.
    picks << ComboPickInput({.slotId = part.auxText1(),
                             .itemId = part.itemId(),
                             .sizeLabel = part.sizeLabel(),
                             .qty = part.qty(),
                             .addons = addons,
                             .optionals = optionals,
                             .note = part.auxText3()});
  }
  // Keeps the line's key, so the edited draft still says which cart line it came from.
  return ComboDraft({.comboId = line.itemId(),
                     .lineKey = line.lineKey(),
                     .qty = line.qty(),
                     .note = line.note(),
                     .picks = picks});
}

}  // namespace simcore
