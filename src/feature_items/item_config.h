#pragma once
// The state behind the item sheet: one configured line (a size, one-choice and multi-choice picks,
// optionals, a quantity) seeded from the item, an edited cart line, a combo pick or the item's last
// configuration; every change the teller makes; a live price preview and, while the recipe panel is
// open, the recipe; the commit to the cart. Also the sheet's option groups: where they come from,
// their order, which still need an answer, the chips' prices and the summary line's words.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

#include "core_bridge/function_ref.h"
#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/latest_call.h"
#include "records/cart_place.h"
#include "state/provider.h"

namespace kavro {

class OrderNotifier;

// The arguments of one open sheet. Compared by identity: each sheet makes its own (a new serial), so
// two sheets for one item get two state holders.
struct ItemSheetArgs {
  std::optional<ComboPickInput> pick;  // the pick customised inside a combo
  CartPlace place = CartPlace::counter();
  MenuItemView item;
  QList<ItemAddonView> itemAddons;
  QList<ModifierGroupView> groups;
  std::optional<CartLineView> edit;  // the line edited; none for a new line
  quint64 serial = 0;

  static ItemSheetArgs make(std::optional<ComboPickInput> pick, CartPlace place, MenuItemView item,
                            QList<ItemAddonView> itemAddons, QList<ModifierGroupView> groups,
                            std::optional<CartLineView> edit);
  bool operator==(const ItemSheetArgs& other) const { return serial == other.serial; }
};
size_t qHash(const ItemSheetArgs& args, size_t seed = 0);

// What an item sheet hands back: a customised pick inside a combo, or a meal upgrade's combo draft.
using ItemSheetResult = std::variant<ComboPickInput, ComboDraft>;

// A map that keeps its keys in the order they were first set.
template <class V>
struct OrderedMap {
  QList<std::pair<QString, V>> entries;

  const V* find(const QString& key) const {
    for (const auto& e : entries)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  bool contains(const QString& key) const { return find(key) != nullptr; }
  // A key already there keeps its place.
  void set(const QString& key, V value) {
    for (auto& e : entries)
      if (e.first == key) {
        e.second = std::move(value);
        return;
      }
    entries.append({key, std::move(value)});
  }
  void remove(const QString& key) {
    entries.removeIf([&](const auto& e) { return e.first == key; });
  }
  bool isEmpty() const { return entries.isEmpty(); }
  qsizetype size() const { return entries.size(); }
  bool operator==(const OrderedMap&) const = default;
};

using SinglePicks = OrderedMap<QString>;              // group key -> the add-on picked
using MultiPicks = OrderedMap<OrderedMap<qint64>>;    // group key -> add-on -> quantity

struct ItemConfigState {
  std::optional<QString> size;
  SinglePicks single;
  MultiPicks multi;
  QStringList optionals;  // in the order they were turned on
  int qty = 1;
  bool showAll = false;
  bool showRecipe = false;
  QList<ComputedRecipeLineView> recipeLines;
  bool committing = false;
  std::optional<LinePreviewView> price;

  // The configuration as the core takes it: the one-choice picks (quantity 1) in insertion order, then
  // group by group every multi-choice pick with its quantity.
  QList<AddonSelection> selectedAddons() const;
  bool operator==(const ItemConfigState&) const = default;
};

// The add-on types of which one replaces any other anywhere: milk and coffee.
bool isSwapFamily(const QString& addonType);
// A core group takes one choice (its maximum is 1, or it or one of its options is of a swap family).
bool coreGroupIsSingle(const ModifierGroupView& group, const QList<ItemAddonView>& itemAddons);

// One option group as the item sheet shows it.
struct AddonGroup {
  QString id;  // the core group's id, the slot's key, or "type:" and the type
  QString label;
  QList<ItemAddonView> addons;
  bool multi = false;
  std::optional<qint32> maxPicks;
  bool required = false;
  qint32 minPicks = 0;

  // The first add-on's type ("" without add-ons).
  QString addonType() const;
  bool operator==(const AddonGroup&) const = default;
};

// Where one add-on of a pick, an edited line or a last configuration is kept: under its core group,
// its slot, or a type group; dropped when nothing takes it.
void placeAddon(const ItemSheetArgs& args, SinglePicks& single, MultiPicks& multi, const QString& addonId,
                qint64 qty);
// The first state of a sheet.
ItemConfigState seedConfig(const ItemSheetArgs& args);

class ItemConfigNotifier : public Notifier<ItemConfigState> {
 public:
  explicit ItemConfigNotifier(ItemSheetArgs args);
  ~ItemConfigNotifier() override;

  ItemConfigState build(Ref& ref) override;
  const ItemSheetArgs& args() const { return args_; }

  void toggleSingle(const AddonGroup& group, const QString& addonId);
  // At the group's maximum a new add-on is refused with a warning toast.
  void toggleMulti(const AddonGroup& group, const QString& addonId);
  void incMulti(const AddonGroup& group, const QString& addonId);
  void decMulti(const AddonGroup& group, const QString& addonId);
  void toggleOptional(const QString& optionalId);
  void toggleShowAll();
  void selectSize(const QString& label);
  // Clamped to 1 … 99; refreshes the price only.
  void setQty(int qty);
  void toggleRecipe();
  // No price is asked before this.
  QCoro::Task<> startPricing();
  // Only the newest request's answer is kept (also for the recipe); nothing after disposal.
  QCoro::Task<> refreshPrice();
  QCoro::Task<> refreshRecipe();
  // One at a time: a second call while one runs gives false. `stay` keeps the sheet open, so
  // committing ends either way.
  QCoro::Task<bool> commit(std::optional<QString> notes, bool stay);
  // The item's last configuration: picks, size and optionals (no default milk); the quantity stays.
  void applyLast(const LastItemConfig& last);

 private:
  OrderNotifier& hub() const;
  void changed(ItemConfigState next);
  void writeMulti(const AddonGroup& group, OrderedMap<qint64> picks);

  ItemSheetArgs args_;
  bool pricing_ = false;
  LatestCall prices_;
  LatestCall recipes_;
};

extern NotifierFamily<ItemConfigNotifier, ItemSheetArgs> itemConfigProvider;

// ---- the sheet's groups ------------------------------------------------------------------------------

using TextLookup = FunctionRef<QString(const QString& key)>;

// The item's catalog add-ons by type, the types in order of first appearance.
using AddonsByType = QList<std::pair<QString, QList<ItemAddonView>>>;
AddonsByType addonsByType(const QList<ItemAddonView>& addons);

// A type's title; "order.addon_other" when the type has no text of its own.
QString typeLabel(TextLookup tr, const QString& type);
// The core's groups as sheet groups (optional groups and groups without options left out).
QList<AddonGroup> fromCoreGroups(const ItemSheetArgs& args, TextLookup tr);
// The core's groups alone; or, without any or with show-all, the slots and then the type groups.
QList<AddonGroup> buildGroups(const ItemSheetArgs& args, const AddonsByType& byType, bool showAll, TextLookup tr);
// 0 milk, 1 coffee, 2 extra, 3 anything else.
int groupRank(const AddonGroup& group);
// Required first, then by rank, then as built.
QList<AddonGroup> orderGroupsForSheet(QList<AddonGroup> groups);
// Required groups, in sheet order, with fewer distinct picks than they need.
QList<AddonGroup> unanswered(const QList<AddonGroup>& ordered, const ItemConfigState& state);
// A size must still be picked (never for a combo pick).
bool sizeOpen(const ItemSheetArgs& args, const ItemConfigState& state);
// The size row shows: more than one size, or one that is not "one size".
bool hasSizeChoice(const QList<ItemSizeView>& sizes);
// The show-all toggle is offered, and its text.
bool offersShowAll(const ItemSheetArgs& args, const AddonsByType& byType);
QString showAllText(TextLookup tr, bool showAll);
// Whether the configuration may be committed; the size's or the first violation's toast when not.
// A failed validation read counts as valid: the core refuses a broken line at the cart call.
QCoro::Task<bool> selectionValid(OrderNotifier& hub, const ItemSheetArgs& args, ItemConfigState state);
// After a required one-choice pick in a panel page: the open group to guide to (the first after the
// one answered, else the first), none when nothing is open or the pick does not guide.
std::optional<AddonGroup> nextToGuide(const AddonGroup& answered, const QList<AddonGroup>& ordered,
                                      const ItemConfigState& after);
// The price on an add-on's chip: the item's catalog add-on's, else a core option's own.
qint64 charged(const ItemSheetArgs& args, const QList<AddonGroup>& groups, const QString& addonId);

// What the summary words reveal on tap (the sheet's).
struct SheetReveal {
  std::function<void(const QString& groupId)> group;
  std::function<void()> optionals;
  std::function<void(const QString& sizeLabel)> size;
};
struct SummaryWord {
  LineSummaryPartView part;
  std::function<void()> onTap;     // none: no tap
  std::function<void()> onRemove;  // none: no remove button
};
// None without a preview or with an empty summary.
std::optional<QList<SummaryWord>> summaryLine(const std::optional<LinePreviewView>& preview,
                                              const QList<AddonGroup>& ordered, const ItemConfigState& state,
                                              ItemConfigNotifier& notifier, const SheetReveal& reveal);

}  // namespace kavro
