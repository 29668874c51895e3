// The item sheet's configuration: seeding, the pick rules, the order the core gets the picks in, stale
// and late answers, the single-flight commit, and the sheet's groups, open groups, toasts, chip prices
// and summary words.
#include <gtest/gtest.h>

#include "feature_items/item_config.h"
#include "order_hub/hub_core.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// This text also appears written out in expected keys such as "type:milk_type=soy", so a change
// here has to be made there too. It stands above the other constants because kAddons is built from
// it, and objects at this level are initialised in the order they are defined.
const QString kMilkType = QStringLiteral("milk_type");

// The id doubles as the name, so a label or toast that shows a name can be compared with the id.
// The default price of 100 is what the chip price test gets back for "oat".
ItemAddonView addon(const char* id, const QString& type, qint64 price = 100) {
  return ItemAddonView(QString::fromLatin1(id), QString::fromLatin1(id), type, price);
}
// The price defaults to 0. The chip price test passes its own, such as 50 for "oat" against the
// catalog's 100, to tell which of the two is charged.
ModifierOptionView option(const char* id, qint64 price = 0) {
  return ModifierOptionView(QString::fromLatin1(id), QString::fromLatin1(id), price);
}
// Builds add-on groups; a group of the optional kind has to be written out by hand, as the
// show-all test does. An absent maxPicks means the group states no maximum, and defaultOption is
// the group's own default, which competes with the item's default milk when seeding.
ModifierGroupView group(const char* id, std::optional<QString> type, QList<ModifierOptionView> options,
                        bool required = false, qint32 minPicks = 0, std::optional<qint32> maxPicks = std::nullopt,
                        std::optional<QString> defaultOption = std::nullopt) {
  return ModifierGroupView({.id = QString::fromLatin1(id),
                            .name = QString::fromLatin1(id),
                            .kind = ModifierGroupKind::addon,
                            .addonType = std::move(type),
                            .required = required,
                            .minPicks = minPicks,
                            .maxPicks = maxPicks,
                            .defaultOptionId = std::move(defaultOption),
                            .options = std::move(options)});
}
// The id is fixed to "latte", the same item id that editedLine and the combo picks here carry.
// Without arguments the item has no default milk, slots or sizes, so a test passes just the part
// whose effect it wants to see.
MenuItemView menuItem(std::optional<QString> defaultMilk = std::nullopt, QList<AddonSlotView> slots = {},
                      QList<ItemSizeView> sizes = {}, QStringList assigned = {}) {
  return MenuItemView({.id = QStringLiteral("latte"),
                       .name = QStringLiteral("Latte"),
                       .categoryId = QStringLiteral("c1"),
                       .priceMinor = 1400,
                       .active = true,
                       .defaultMilkId = std::move(defaultMilk),
                       .addonIds = std::move(assigned),
                       .sizes = std::move(sizes),
                       .addonSlots = std::move(slots),
                       .kind = QStringLiteral("item")});
}
// Size "Large", the optional "hot" and the total of 1400 are the same for each call, whatever the
// quantity. The cases vary the add-ons and the quantity, and those are what the expected texts
// show.
CartLineView editedLine(QList<CartAddonView> addons, qint64 qty) {
  return CartLineView({.lineKey = QStringLiteral("line-1"),
                       .itemId = QStringLiteral("latte"),
                       .name = QStringLiteral("Latte"),
                       .sizeLabel = QStringLiteral("Large"),
                       .addons = std::move(addons),
                       .optionals = {CartOptionalView(QStringLiteral("hot"), QString(), 0)},
                       .qty = qty,
                       .lineTotalMinor = 1400,
                       .kind = QStringLiteral("item")});
}

// Three milks at 100, three syrups at 150 and one extra at 200. Some ids used below are absent on
// purpose of the case: "gone" fits nothing when a line is seeded, and "dark" has no catalog price,
// so its core option's price counts. Adding either one here would change those results.
const QList<ItemAddonView> kAddons{addon("oat", kMilkType), addon("soy", kMilkType), addon("whole", kMilkType),
                                   addon("vanilla", QStringLiteral("syrup"), 150),
                                   addon("caramel", QStringLiteral("syrup"), 150),
                                   addon("hazel", QStringLiteral("syrup"), 150),
                                   addon("shot", QStringLiteral("extra"), 200)};

// Prints the one-choice picks as "key=id", joined by spaces in the order the state holds them, so
// a comparison covers the order too. No picks give an empty text.
QString singleOf(const ItemConfigState& s) {
  QStringList out;
  for (const auto& [k, v] : s.single.entries) out << k + QLatin1Char('=') + v;
  return out.join(QLatin1Char(' '));
}
// Prints each pick as "key/idxqty": two vanillas under "syrups" become "syrups/vanillax2". A group
// without picks prints nothing, so a test that cares about the key itself has to ask the state for
// it.
QString multiOf(const ItemConfigState& s) {
  QStringList out;
  for (const auto& [k, picks] : s.multi.entries)
    for (const auto& [id, qty] : picks.entries) out << QStringLiteral("%1/%2x%3").arg(k, id).arg(qty);
  return out.join(QLatin1Char(' '));
}

// ---- seeding -----------------------------------------------------------------------------------------

struct SeedCase {
  // Becomes the last part of the test's name, so it has to be unique within the suite and made of
  // letters, digits or underscores, as gtest demands.
  const char* name;
  // A function rather than a finished value: the arguments are built when the test body calls it,
  // not when the cases are registered.
  std::function<ItemSheetArgs()> args;
  // Expected one-choice picks in the form singleOf prints; empty means that nothing is picked.
  const char* single;
  const char* multi;
  int qty;
};

class Seeding : public ::testing::TestWithParam<SeedCase> {};

// Calls seedConfig directly, with no container, core or clock, so what a case shows comes from its
// arguments alone.
TEST_P(Seeding, StartsFromTheItemTheLineOrThePick) {
  const ItemConfigState s = seedConfig(GetParam().args());
  EXPECT_EQ(singleOf(s), QString::fromLatin1(GetParam().single));
  EXPECT_EQ(multiOf(s), QString::fromLatin1(GetParam().multi));
  EXPECT_EQ(s.qty, GetParam().qty);
}

// Holds vanilla and caramel but neither hazel nor shot. That lets a case show a pick that lands
// under "syrups" beside one that no core group offers and that falls to its type's key.
const ModifierGroupView kSyrups = group("syrups", QStringLiteral("syrup"), {option("vanilla"), option("caramel")}, false, 0, 2);

// The expected keys tell where a pick lands. An option that a core group offers goes under the
// group's id; with a fitting slot and no groups it goes under the slot's id; otherwise the key is
// "type:" and the add-on's type. Milks land among the one-choice picks, syrups and extras among
// the picks with a quantity.
INSTANTIATE_TEST_SUITE_P(
    Cases, Seeding,
    ::testing::Values(
        SeedCase{"DefaultMilkWithRequiredMilkGroupIsNotPicked",
                 [] {
                   // The group offers oat, the item's default, yet starts empty because it is
                   // required: the choice is left to whoever takes the order.
                   return ItemSheetArgs::make(std::nullopt, CartPlace::counter(), menuItem(QStringLiteral("oat")), kAddons,
                                              {group("milk", kMilkType, {option("oat"), option("soy")}, true, 1)},
                                              std::nullopt);
                 },
                 "", "", 1},
        SeedCase{"ItemsDefaultMilkBeatsTheGroupsDefault",
                 [] {
                   // Both defaults are among the group's options, so either could be seeded. The
                   // item's oat wins over the group's whole.
                   return ItemSheetArgs::make(std::nullopt, CartPlace::counter(), menuItem(QStringLiteral("oat")), kAddons,
                                              {group("milk", kMilkType, {option("oat"), option("whole")}, false, 0,
                                                     std::nullopt, QStringLiteral("whole"))},
                                              std::nullopt);
                 },
                 "milk=oat", "", 1},
        SeedCase{"SlotsWithoutGroupsTakeTheMilkInTheSlot",
                 [] {
                   // With no core groups the slot of the milk's type takes the default. The key is
                   // the slot's id, "slot-milk", and not "type:milk_type" as in the next case.
                   return ItemSheetArgs::make(
                       std::nullopt, CartPlace::counter(),
                       menuItem(QStringLiteral("soy"), {AddonSlotView({.id = QStringLiteral("slot-milk"),
                                                                       .addonType = kMilkType,
                                                                       .maxPicks = 1})}),
                       kAddons, {}, std::nullopt);
                 },
                 "slot-milk=soy", "", 1},
        SeedCase{"NoSlotNoGroupsGivesTheTypeKey",
                 [] {
                   return ItemSheetArgs::make(std::nullopt, CartPlace::counter(), menuItem(QStringLiteral("soy")), kAddons, {},
                                              std::nullopt);
                 },
                 "type:milk_type=soy", "", 1},
        SeedCase{"PickWithAddonsPlacesThemAndSeedsNoDefaults",
                 [] {
                   // The pick brings its own add-ons, so the item's default oat stays out. Vanilla
                   // keeps its quantity of 2 under "syrups"; shot is in no group and goes to
                   // "type:extra".
                   return ItemSheetArgs::make(
                       ComboPickInput({.slotId = QStringLiteral("slot"),
                                       .itemId = QStringLiteral("latte"),
                                       .sizeLabel = QStringLiteral("Large"),
                                       .qty = 1,
                                       .addons = {AddonSelection(QStringLiteral("vanilla"), 2),
                                                  AddonSelection(QStringLiteral("shot"), 1)}}),
                       CartPlace::counter(), menuItem(QStringLiteral("oat")), kAddons, {kSyrups}, std::nullopt);
                 },
                 "", "syrups/vanillax2 type:extra/shotx1", 1},
        SeedCase{"PickWithoutAddonsSeedsTheDefaults",
                 [] {
                   // An empty add-on list counts as a pick not configured yet, so the default oat
                   // is seeded as it would be for a new item.
                   return ItemSheetArgs::make(
                       ComboPickInput(
                           {.slotId = QStringLiteral("slot"), .itemId = QStringLiteral("latte"), .qty = 1}),
                       CartPlace::counter(), menuItem(QStringLiteral("oat")), kAddons,
                       {group("milk", kMilkType, {option("oat")})}, std::nullopt);
                 },
                 "milk=oat", "", 1},
        SeedCase{"EditedLineOfQuantityZeroGetsOne",
                 [] {
                   // Quantity 0 is raised to 1. Caramel keeps its 3 under "syrups". Soy has no
                   // milk group here but is still a one-choice pick, under the type's key, and it
                   // stands in place of the item's default oat.
                   return ItemSheetArgs::make(
                       std::nullopt, CartPlace::counter(), menuItem(QStringLiteral("oat")), kAddons, {kSyrups},
                       editedLine({CartAddonView(QStringLiteral("caramel"), QString(), 3, 0),
                                   CartAddonView(QStringLiteral("soy"), QString(), 1, 0)},
                                  0));
                 },
                 "type:milk_type=soy", "syrups/caramelx3", 1},
        SeedCase{"EditedLineAboveTheMaximumStaysUntilChanged",
                 [] {
                   // Seeding keeps 150 although setQty stops at 99, so opening a line does not
                   // change its quantity unasked.
                   return ItemSheetArgs::make(std::nullopt, CartPlace::counter(), menuItem(), kAddons, {}, editedLine({}, 150));
                 },
                 "", "", 150},
        SeedCase{"ASelectionThatFitsNothingIsDropped",
                 [] {
                   // "gone" is neither in the catalog add-ons nor in the group's options, so there
                   // is no key to file it under and it is left out.
                   return ItemSheetArgs::make(
                       std::nullopt, CartPlace::counter(), menuItem(), kAddons, {kSyrups},
                       editedLine({CartAddonView(QStringLiteral("gone"), QString(), 1, 0)}, 1));
                 },
                 "", "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the state holder on a hub -----------------------------------------------------------------------

class ConfigCore : public test::HubCore {
 public:
  // One entry for each price call, written when the call is made and not when it is answered.
  // Calls whose answers are held back therefore count already.
  QList<QList<AddonSelection>> previews;
  // What the core reports for a selection. It is read when the answer is built, so a test fills it
  // before it asks.
  QList<GroupViolationView> violations;
  // The quantity of each cart add that reached the core, noted at the call, so its size is the
  // number of commits sent even while their answers are held.
  QList<qint64> committed;

  // This is no coroutine: it notes the call at once and leaves the answer to the named queue
  // "preview", which a test can hold or release. The total follows the quantity, so 2 gives 2800.
  QCoro::Task<LinePreviewView> previewConfiguredLine(const QString&, const std::optional<QString>&,
                                                     const QList<AddonSelection>& addons, const QStringList&,
                                                     qint64 qty) override {
    previews << addons;
    // Copied into the answer, so each one keeps the number of its own call. The second call yields
    // the part "n2" even if a third has been made before it is released.
    const qint64 n = previews.size();
    return answer<LinePreviewView>(QStringLiteral("preview"), [n, qty] {
      return LinePreviewView(
          {.unitMinor = 1400,
           .totalMinor = 1400 * qty,
           .qty = qty,
           .baseMinor = 1400,
           .parts = {LineSummaryPartView(QStringLiteral("size"), QStringLiteral("n%1").arg(n), QString())}});
    });
  }
  // Returns one ingredient line for each add-on asked about, so the length of the list tells which
  // set of picks an answer belongs to: one pick gives one line, two give two.
  QCoro::Task<QList<ComputedRecipeLineView>> computeRecipe(const QString&, const std::optional<QString>&,
                                                           const QList<AddonSelection>& addons,
                                                           const QStringList&) override {
    // Taken out before the answer is queued, because the reference to the list need not be valid
    // any more when a held answer is released.
    const qsizetype n = addons.size();
    return answer<QList<ComputedRecipeLineView>>(QStringLiteral("recipe"), [n] {
      QList<ComputedRecipeLineView> lines;
      for (qsizetype i = 0; i < n; ++i)
        lines << ComputedRecipeLineView(
            {.name = QStringLiteral("Ing"), .unit = QStringLiteral("g"), .quantity = 1});
      return lines;
    });
  }
  QCoro::Task<QList<GroupViolationView>> validateItemSelections(const QString&, const QList<AddonSelection>&,
                                                                const QStringList&) override {
    return answer<QList<GroupViolationView>>(QStringLiteral("validate"), [this] { return violations; });
  }
  // Notes the quantity before answering under "commit", so a call that is held back or set to fail
  // has been counted as well. The empty list it returns is the cart after the add.
  QCoro::Task<QList<CartLineView>> cartAddConfigured(const std::optional<CartId>&, const QString&,
                                                     const std::optional<QString>&, const QList<AddonSelection>&,
                                                     const QStringList&, qint64 qty,
                                                     const std::optional<QString>&) override {
    committed << qty;
    return answer<QList<CartLineView>>(QStringLiteral("commit"), [] { return QList<CartLineView>(); });
  }
};

// A container on the fake core with one item's configuration kept alive by a listener. The order
// of the members matters: they are destroyed from the last to the first, so the subscription ends
// before the container, and the clock goes last.
struct ConfigScope {
  // Built before everything else, so whatever the core and the container start later runs on fake
  // time.
  ScopedFakeClock clock;
  std::shared_ptr<ConfigCore> core = std::make_shared<ConfigCore>();
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core))}};
  ItemSheetArgs args;
  // The listener stands in for the open sheet. It is optional so that a test can end it early, as
  // if the sheet had closed, while the container lives on.
  std::optional<Subscription> watch;
  // Given to launchFor as the owner of a launched call's result handler.
  QObject context;

  // The core's cart and texts are prepared before the listener is added, so the configuration
  // meets a ready core when it is first built.
  explicit ConfigScope(ItemSheetArgs a) : args(std::move(a)) {
    container.notifier(connectivityRefreshProvider).set(std::function<void()>([] {}));
    test::plainCarts(*core, [] { return QList<CartLineView>(); });
    // A single key has a text; the others come back as they are. That is why the expected toasts
    // are written in keys, such as "order.size: order.required".
    core->onTr = [](const QString& key) { return key == QLatin1String("order.addon_syrup") ? QStringLiteral("Syrups") : key; };
    watch.emplace(container.listen(itemConfigProvider(args), [](const ItemConfigState&) {}));
  }
  // The provider is looked up by the arguments, so config() and state() reach the same
  // configuration as the listener as long as args stays unchanged.
  ItemConfigNotifier& config() { return container.notifier(itemConfigProvider(args)); }
  ItemConfigState state() { return container.read(itemConfigProvider(args)); }
  std::optional<ToastData> toast() { return container.read(appToastProvider); }
  // Work that is queued or delayed moves on when the fake clock does, so a result is read after
  // this call, and after several of them where one step waits for another.
  void settle() { clock.advance(20ms); }
};

// The last three values change places on the way in: this helper takes required, max, min, while
// AddonGroup is filled as max, required, min. The id is the label too, which is why the warning
// toast starts with "syrups".
AddonGroup sheetGroup(const char* id, QList<ItemAddonView> addons, bool multi, bool required = false,
                      std::optional<qint32> max = std::nullopt, qint32 min = 0) {
  return {QString::fromLatin1(id), QString::fromLatin1(id), std::move(addons), multi, max, required, min};
}

// Two separate milk groups, so that a pick in one can be seen to clear the other. Neither is
// required, which leaves the milk rule as the reason why a pick stays.
const AddonGroup kMilkA = sheetGroup("milk-a", {addon("oat", kMilkType), addon("soy", kMilkType)}, false);
const AddonGroup kMilkB = sheetGroup("milk-b", {addon("whole", kMilkType)}, false);
// Three syrups against a maximum of 2, so the third distinct one is the first to be refused.
const AddonGroup kSyrupMulti = sheetGroup("syrups", {addon("vanilla", QStringLiteral("syrup")),
                                                     addon("caramel", QStringLiteral("syrup")),
                                                     addon("hazel", QStringLiteral("syrup"))},
                                          true, false, 2);
// A milk beside an extra in a group that takes several picks. It shows that the rule of one milk
// goes by the add-on's type and reaches into such a group without touching its other picks.
const AddonGroup kMixed = sheetGroup("mixed", {addon("oat", kMilkType), addon("shot", QStringLiteral("extra"))}, true);
// These add-ons have no type, so the milk rule does not apply and being required is the one reason
// the pick cannot be taken back. kPlain has the same choices without being required.
const AddonGroup kSize = sheetGroup("size-req", {addon("small", QString()), addon("big", QString())}, false, true);
const AddonGroup kPlain = sheetGroup("plain", {addon("small", QString()), addon("big", QString())}, false);

struct ToggleCase {
  const char* name;
  // Runs against the live notifier. The groups are handed over with each call, so they need not be
  // among those of the item, which has none here.
  std::function<void(ItemConfigNotifier&)> steps;
  const char* single;
  const char* multi;
  // Whether a toast is up after the steps. The cases that expect none show that a second tap which
  // changes nothing stays silent as well.
  bool warned;
};

class Toggles : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(Toggles, FollowThePickRules) {
  ConfigScope scope(ItemSheetArgs::make(std::nullopt, CartPlace::counter(), menuItem(), kAddons, {}, std::nullopt));
  GetParam().steps(scope.config());
  scope.settle();
  EXPECT_EQ(singleOf(scope.state()), QString::fromLatin1(GetParam().single));
  EXPECT_EQ(multiOf(scope.state()), QString::fromLatin1(GetParam().multi));
  EXPECT_EQ(scope.toast().has_value(), GetParam().warned);
  if (GetParam().warned) {
    // The group's label, then two text keys. The core in this file has no text for either, so they
    // appear unchanged.
    EXPECT_EQ(scope.toast()->message, QStringLiteral("syrups: order.max_reached · order.at_most"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Toggles,
    ::testing::Values(
        ToggleCase{"RequiredPickCannotBeTappedOff",
                   [](ItemConfigNotifier& c) {
                     // The second tap hits the chosen option again and leaves it, because a
                     // required group may change its pick but not lose it.
                     c.toggleSingle(kSize, QStringLiteral("big"));
                     c.toggleSingle(kSize, QStringLiteral("big"));
                   },
                   "size-req=big", "", false},
        ToggleCase{"MilkCannotBeTappedOff",
                   [](ItemConfigNotifier& c) {
                     // The group is optional, yet the second tap leaves oat in place: a milk can
                     // be replaced but not taken away.
                     c.toggleSingle(kMilkA, QStringLiteral("oat"));
                     c.toggleSingle(kMilkA, QStringLiteral("oat"));
                   },
                   "milk-a=oat", "", false},
        ToggleCase{"PlainOptionalPickIsTappedOff",
                   [](ItemConfigNotifier& c) {
                     c.toggleSingle(kPlain, QStringLiteral("big"));
                     c.toggleSingle(kPlain, QStringLiteral("big"));
                   },
                   "", "", false},
        ToggleCase{"MilkInAnotherGroupReplacesEveryOtherMilk",
                   [](ItemConfigNotifier& c) {
                     // Oat is picked in two groups and shot beside it in the mixed one. Choosing
                     // whole clears each oat, wherever it sits, but shot stays at 1, so "mixed"
                     // survives with one pick.
                     c.toggleSingle(kMilkA, QStringLiteral("oat"));
                     c.toggleMulti(kMixed, QStringLiteral("oat"));
                     c.toggleMulti(kMixed, QStringLiteral("shot"));
                     c.toggleSingle(kMilkB, QStringLiteral("whole"));
                   },
                   "milk-b=whole", "mixed/shotx1", false},
        ToggleCase{"MilkHeldAloneInAMultiGroupDropsTheGroup",
                   [](ItemConfigNotifier& c) {
                     // Here oat is all that the mixed group holds. Taking it out leaves nothing,
                     // so no entry for the group remains in the text.
                     c.toggleMulti(kMixed, QStringLiteral("oat"));
                     c.toggleSingle(kMilkB, QStringLiteral("whole"));
                   },
                   "milk-b=whole", "", false},
        ToggleCase{"TheMaximumCountsDistinctAddons",
                   [](ItemConfigNotifier& c) {
                     // Vanilla goes from 1 to 5 with four increases while caramel stays at 1: six
                     // units, but two distinct add-ons, which is still within the maximum of 2.
                     // Hazel would be the third, so it is refused with the toast.
                     c.toggleMulti(kSyrupMulti, QStringLiteral("vanilla"));
                     c.toggleMulti(kSyrupMulti, QStringLiteral("caramel"));
                     for (int i = 0; i < 4; ++i) c.incMulti(kSyrupMulti, QStringLiteral("vanilla"));
                     c.toggleMulti(kSyrupMulti, QStringLiteral("hazel"));
                   },
                   "", "syrups/vanillax5 syrups/caramelx1", true},
        ToggleCase{"DecreasingTheLastPickDropsTheGroup",
                   [](ItemConfigNotifier& c) {
                     // The quantity runs 1, 2, 1, 0. At 0 the pick is gone instead of staying with
                     // a quantity of nothing.
                     c.toggleMulti(kSyrupMulti, QStringLiteral("vanilla"));
                     c.incMulti(kSyrupMulti, QStringLiteral("vanilla"));
                     c.decMulti(kSyrupMulti, QStringLiteral("vanilla"));
                     c.decMulti(kSyrupMulti, QStringLiteral("vanilla"));
                   },
                   "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ItemConfig, ApplyLastKeepsTheQuantityAndSeedsNoDefaultMilk) {
  ConfigScope scope(ItemSheetArgs::make(std::nullopt, CartPlace::counter(), menuItem(QStringLiteral("oat")), kAddons,
                                        {kSyrups, group("milk", kMilkType, {option("oat"), option("soy")})},
                                        std::nullopt));
  // Makes sure that oat was seeded at the start, so its absence further down is the work of
  // applyLast.
  ASSERT_EQ(singleOf(scope.state()), QStringLiteral("milk=oat"));
  scope.config().setQty(3);
  // The earlier configuration names caramel but no milk, and it replaces the picks as a whole.
  // Filling in the default again would change what was ordered then. It carries no quantity
  // either, so the 3 set before stays.
  scope.config().applyLast(LastItemConfig({.sizeLabel = QStringLiteral("Large"),
                                           .addons = {AddonSelection(QStringLiteral("caramel"), 2)},
                                           .optionals = {QStringLiteral("hot")}}));
  const ItemConfigState s = scope.state();
  EXPECT_EQ(singleOf(s), QString());
  EXPECT_EQ(multiOf(s), QStringLiteral("syrups/caramelx2"));
  EXPECT_EQ(s.size, std::optional(QStringLiteral("Large")));
  EXPECT_EQ(s.optionals, QStringList{"hot"});
  EXPECT_EQ(s.qty, 3);
}

// The picks go in alternately, multi and single, and not in alphabetical order. The result lists
// the single ones first, each with quantity 1, and keeps the order of insertion within both kinds:
// milk before bean, syrups before extras, shot before cream.
TEST(ItemConfig, SelectedAddonsListOneChoicePicksFirstThenEachGroupInOrder) {
  ItemConfigState s;
  s.multi.set(QStringLiteral("syrups"), {{{QStringLiteral("vanilla"), 2}}});
  s.single.set(QStringLiteral("milk"), QStringLiteral("oat"));
  s.multi.set(QStringLiteral("extras"), {{{QStringLiteral("shot"), 1}, {QStringLiteral("cream"), 3}}});
  s.single.set(QStringLiteral("bean"), QStringLiteral("dark"));
  QStringList got;
  for (const AddonSelection& a : s.selectedAddons()) got << QStringLiteral("%1x%2").arg(a.addonId()).arg(a.qty());
  EXPECT_EQ(got, (QStringList{"oatx1", "darkx1", "vanillax2", "shotx1", "creamx3"}));
}

TEST(ItemConfig, OnlyTheNewestPriceAndRecipeAnswersCountAndNoneAfterDisposal) {
  ConfigScope scope(ItemSheetArgs::make(std::nullopt, CartPlace::counter(), menuItem(), kAddons, {}, std::nullopt));
  // Answers under these two names are kept back until released, so the older and the newer call
  // can both be under way at once.
  scope.core->holding << QStringLiteral("preview") << QStringLiteral("recipe");
  scope.config().toggleMulti(kSyrupMulti, QStringLiteral("vanilla"));
  scope.settle();
  EXPECT_TRUE(scope.core->previews.isEmpty()) << "no price before pricing starts";

  // Pricing starts with vanilla picked, which makes the first price call. Showing the recipe asks
  // for one add-on, and adding caramel then asks for both again, now with two. That makes two
  // price calls with their answers outstanding.
  launch(scope.config().startPricing());
  scope.config().toggleRecipe();
  scope.config().toggleMulti(kSyrupMulti, QStringLiteral("caramel"));
  scope.settle();
  ASSERT_EQ(scope.core->previews.size(), 2);
  // The older answers arrive while the newer calls run: dropped.
  scope.core->release(QStringLiteral("preview"));
  scope.core->release(QStringLiteral("recipe"));
  scope.settle();
  EXPECT_FALSE(scope.state().price.has_value());
  EXPECT_TRUE(scope.state().recipeLines.isEmpty());
  scope.core->release(QStringLiteral("preview"));
  scope.core->release(QStringLiteral("recipe"));
  scope.settle();
  ASSERT_TRUE(scope.state().price.has_value());
  // The "n2" was stamped by the second call, so this is the answer to the newest picks and not
  // merely the last one to arrive.
  EXPECT_EQ(scope.state().price->parts().first().ref(), QStringLiteral("n2"));
  EXPECT_EQ(scope.state().recipeLines.size(), 2) << "the recipe of the newest picks";

  // A quantity change asks a price only; an answer after the sheet closed changes nothing.
  scope.config().setQty(150);
  // The request for 150 is cut to 99. The ingredients are not asked for again, since a change of
  // quantity leaves the picks as they were.
  scope.settle();
  EXPECT_EQ(scope.state().qty, 99);
  EXPECT_EQ(scope.core->held(QStringLiteral("recipe")), 0);
  EXPECT_EQ(scope.core->held(QStringLiteral("preview")), 1);
  // Ends the one listener while a price answer is still held, which is what closing the sheet
  // amounts to.
  scope.watch.reset();
  scope.settle();
  // Cleared before the release, so that calls made from here on are answered and not held again.
  scope.core->holding.clear();
  scope.core->release();
  scope.settle();
}

TEST(ItemConfig, CommitIsSingleFlightAndStayKeepsTheSheetUsable) {
  ConfigScope scope(ItemSheetArgs::make(std::nullopt, CartPlace::counter(), menuItem(), kAddons, {}, std::nullopt));
  scope.core->holding << QStringLiteral("commit");
  // Both flags start at the opposite of what is expected, so a result handler that never ran would
  // fail the test.
  bool first = false;
  bool second = true;
  launchFor(&scope.context, scope.config().commit(std::nullopt, true), [&](bool ok) { first = ok; });
  scope.settle();
  EXPECT_TRUE(scope.state().committing);
  // The first commit is still waiting for the core. This one is turned away with false at once and
  // does not reach the core, which is why committed keeps its single entry.
  launchFor(&scope.context, scope.config().commit(std::nullopt, false), [&](bool ok) { second = ok; });
  scope.settle();
  EXPECT_FALSE(second);
  EXPECT_EQ(scope.core->committed.size(), 1);
  scope.core->holding.clear();
  scope.core->release();
  // Five rounds are 100 ms of fake time, enough for the answer and the steps that follow it.
  for (int i = 0; i < 5; ++i) scope.settle();
  EXPECT_TRUE(first);
  EXPECT_FALSE(scope.state().committing) << "stay";

  // Without the wish to stay, the flag remains set after a successful commit. Since a commit is
  // refused while it is set, a sheet on its way out cannot add the item a second time.
  launchFor(&scope.context, scope.config().commit(std::nullopt, false), [&](bool ok) { first = ok; });
  for (int i = 0; i < 5; ++i) scope.settle();
  EXPECT_TRUE(scope.state().committing) << "the sheet closes";
}

TEST(ItemConfig, ARefusedCommitIsFalseAndCanBeTriedAgain) {
  ConfigScope scope(ItemSheetArgs::make(std::nullopt, CartPlace::counter(), menuItem(), kAddons, {}, std::nullopt));
  // The core answers the commit with a validation error. The caller sees plain false, not the
  // error itself.
  scope.core->failing.emplace(QStringLiteral("commit"),
                              KavroError::validation(QStringLiteral("syrups"), QStringLiteral("too many")));
  bool ok = true;
  launchFor(&scope.context, scope.config().commit(std::nullopt, false), [&](bool r) { ok = r; });
  for (int i = 0; i < 5; ++i) scope.settle();
  EXPECT_FALSE(ok);
  // The flag has to fall after a refusal; if it stayed up, the rule of one commit at a time would
  // turn away the next attempt.
  EXPECT_FALSE(scope.state().committing);
}

// ---- groups ------------------------------------------------------------------------------------------

QStringList idsOf(const QList<AddonGroup>& groups) {
  QStringList ids;
  for (const AddonGroup& g : groups) ids << g.id;
  return ids;
}

TEST(ItemGroups, CoreGroupsAloneUntilShowAllThenSlotsAndTypes) {
  const auto tr = [](const QString& key) { return key == QLatin1String("order.addon_syrup") ? QStringLiteral("Syrups") : key; };
  // Each source of groups has something of its own: a slot for the extras, two core add-on groups,
  // a core group of the optional kind, and mint, whose type has neither a slot nor a text.
  const ItemSheetArgs args = ItemSheetArgs::make(
      std::nullopt, CartPlace::counter(),
      menuItem(std::nullopt,
               {AddonSlotView({.id = QStringLiteral("slot-extra"), .addonType = QStringLiteral("extra")})}),
      kAddons + QList<ItemAddonView>{addon("mint", QStringLiteral("zz_herb"))},
      {kSyrups, group("milk", kMilkType, {option("oat"), option("soy")}),
       ModifierGroupView({.id = QStringLiteral("opt"),
                          .name = QStringLiteral("opt"),
                          .kind = ModifierGroupKind::optional,
                          .options = {option("x")}})},
      std::nullopt);
  const AddonsByType byType = addonsByType(args.itemAddons);
  // While show-all is off, the core's add-on groups stand alone in the core's order. "opt" is
  // missing because it is of the optional kind.
  EXPECT_EQ(idsOf(buildGroups(args, byType, false, tr)), (QStringList{"syrups", "milk"}));
  const QList<AddonGroup> all = buildGroups(args, byType, true, tr);
  // With show-all on, the slot comes first and then one group for each type that no slot covers.
  // The extras have their slot, so there is no "type:extra"; syrups appear under their type
  // instead of the core group's id.
  EXPECT_EQ(idsOf(all), (QStringList{"slot-extra", "type:milk_type", "type:syrup", "type:zz_herb"}));
  EXPECT_TRUE(all[0].multi) << "an extra slot without a maximum";
  EXPECT_FALSE(all[1].multi);
  EXPECT_EQ(all[2].label, QStringLiteral("Syrups"));
  EXPECT_EQ(all[3].label, QStringLiteral("order.addon_other")) << "a type without a text";
  EXPECT_TRUE(offersShowAll(args, byType));

  // A pick in a core group hidden by show-all still reaches the price.
  ConfigScope scope(args);
  // The pick is stored under "syrups", a key that the show-all groups do not contain. The
  // selection is read from the state and not from the visible groups, so it still counts.
  scope.config().toggleMulti(fromCoreGroups(args, tr).first(), QStringLiteral("vanilla"));
  scope.config().toggleShowAll();
  EXPECT_EQ(scope.state().selectedAddons().size(), 1);
}

// The built order is mixed on purpose. Both required groups move to the front and keep their own
// sequence, milk passes the extras that were built before it, and the group without add-ons ends
// up last.
TEST(ItemGroups, SheetOrderIsRequiredThenRankThenBuiltOrder) {
  QList<AddonGroup> built{sheetGroup("extra", {addon("shot", QStringLiteral("extra"))}, true),
                          sheetGroup("milk", {addon("oat", kMilkType)}, false),
                          sheetGroup("req-a", {addon("vanilla", QStringLiteral("syrup"))}, true, true),
                          sheetGroup("req-b", {addon("caramel", QStringLiteral("syrup"))}, true, true),
                          sheetGroup("empty", {}, true)};
  EXPECT_EQ(idsOf(orderGroupsForSheet(built)), (QStringList{"req-a", "req-b", "milk", "extra", "empty"}));
}

TEST(ItemGroups, OpenGroupsNeedTheirMinimumOfDistinctPicks) {
  // Required, with at least 2 picks and no maximum, against a required one-choice group.
  const AddonGroup two = sheetGroup("two", kSyrupMulti.addons, true, true, std::nullopt, 2);
  const AddonGroup one = sheetGroup("one", kSize.addons, false, true);
  ItemConfigState s;
  // Two units of vanilla are one distinct pick, which is short of the minimum of 2, so the group
  // counts as open. Adding caramel makes two distinct ones and answers it.
  s.multi.set(QStringLiteral("two"), {{{QStringLiteral("vanilla"), 2}}});
  EXPECT_EQ(idsOf(unanswered({one, two}, s)), (QStringList{"one", "two"}));
  s.single.set(QStringLiteral("one"), QStringLiteral("big"));
  s.multi.set(QStringLiteral("two"), {{{QStringLiteral("vanilla"), 2}, {QStringLiteral("caramel"), 1}}});
  EXPECT_TRUE(unanswered({one, two}, s).isEmpty());
  // After answering "one", the guide goes to the open group after it, else to the first open one.
  ItemConfigState after;
  after.single.set(QStringLiteral("one"), QStringLiteral("big"));
  // "one" has just been answered and "two" has no picks yet, so the guide goes there. With kPlain
  // as the starting point nothing is guided although "two" is just as open.
  EXPECT_EQ(nextToGuide(one, {one, two}, after)->id, QStringLiteral("two"));
  EXPECT_FALSE(nextToGuide(kPlain, {one, two}, after).has_value()) << "only a required one-choice pick guides";
}

TEST(ItemGroups, ValidationToastsTheSizeOrTheFirstViolationOnce) {
  // Two sizes on sale and none chosen in the state, so the size is what is missing at first.
  const QList<ItemSizeView> sizes{ItemSizeView(QStringLiteral("s"), QStringLiteral("Small"), 1200, true),
                                  ItemSizeView(QStringLiteral("l"), QStringLiteral("Large"), 1600, true)};
  ConfigScope scope(ItemSheetArgs::make(std::nullopt, CartPlace::counter(), menuItem(std::nullopt, {}, sizes), kAddons, {},
                                        std::nullopt));
  OrderNotifier& hub = scope.container.notifier(orderProvider);
  bool valid = true;
  launchFor(&scope.context, selectionValid(hub, scope.args, scope.state()), [&](bool v) { valid = v; });
  scope.settle();
  EXPECT_FALSE(valid);
  EXPECT_EQ(scope.toast()->message, QStringLiteral("order.size: order.required"));
  // The missing size is found without the core: no validate call has been made by now.
  EXPECT_EQ(scope.core->calls.count(QStringLiteral("validate")), 0);

  scope.config().selectSize(QStringLiteral("Large"));
  // Two violations are reported but one toast appears, for the first. One pick of at least 2 makes
  // it "order.at_least"; the second group's maximum is not mentioned.
  scope.core->violations = {GroupViolationView({.groupId = QStringLiteral("g1"),
                                                .groupName = QStringLiteral("Syrups"),
                                                .minPicks = 2,
                                                .picked = 1}),
                            GroupViolationView({.groupId = QStringLiteral("g2"),
                                                .groupName = QStringLiteral("Milk"),
                                                .maxPicks = 1,
                                                .picked = 2})};
  launchFor(&scope.context, selectionValid(hub, scope.args, scope.state()), [&](bool v) { valid = v; });
  scope.settle();
  EXPECT_FALSE(valid);
  EXPECT_EQ(scope.toast()->message, QStringLiteral("Syrups: order.required · order.at_least"));

  // A failed read is no refusal: the cart call decides.
  scope.core->failing.emplace(QStringLiteral("validate"), KavroError::offline(QStringLiteral("down")));
  launchFor(&scope.context, selectionValid(hub, scope.args, scope.state()), [&](bool v) { valid = v; });
  scope.settle();
  // The flag was false from the round before, so true can come only from this call. The violations
  // are still set in the core but do not matter, since the read itself fails.
  EXPECT_TRUE(valid);
}

TEST(ItemGroups, ChipPricesAndSummaryWords) {
  // Oat has a price in both places, 100 in the catalog and 50 as a core option. Dark is known to
  // the core group alone, at 75.
  const ItemSheetArgs args = ItemSheetArgs::make(
      std::nullopt, CartPlace::counter(), menuItem(), kAddons,
      {group("milk", kMilkType, {option("oat", 50)}), group("beans", QStringLiteral("bean"), {option("dark", 75)})},
      std::nullopt);
  const auto tr = [](const QString& key) { return key; };
  // The order puts milk before beans, and the lines below rely on that when they use the first
  // group for the milk and the second for the beans.
  const QList<AddonGroup> groups = orderGroupsForSheet(fromCoreGroups(args, tr));
  EXPECT_EQ(charged(args, groups, QStringLiteral("oat")), 100) << "the catalog add-on's price first";
  EXPECT_EQ(charged(args, groups, QStringLiteral("dark")), 75) << "else the core option's own";
  EXPECT_EQ(charged(args, groups, QStringLiteral("none")), 0);

  ConfigScope scope(args);
  scope.config().toggleSingle(groups[0], QStringLiteral("oat"));
  scope.config().toggleMulti(groups[1], QStringLiteral("dark"));
  QStringList revealed;
  // Three callbacks in a fixed order: show a group, show the optionals, show a size. They write
  // into one list, so the test sees both which was called and with what.
  const SheetReveal reveal{[&](const QString& id) { revealed << id; }, [&] { revealed << QStringLiteral("optionals"); },
                           [&](const QString& size) { revealed << size; }};
  // Written by hand with the parts in a known order, so each word can be matched with its part by
  // position: oat, dark, size.
  const LinePreviewView preview(
      {.qty = 1,
       .parts = {
           LineSummaryPartView(QStringLiteral("addon"), QStringLiteral("oat"), QStringLiteral("Oat")),
           LineSummaryPartView(QStringLiteral("addon"), QStringLiteral("dark"), QStringLiteral("Dark")),
           LineSummaryPartView(QStringLiteral("size"), QStringLiteral("Large"), QStringLiteral("Large"))}});
  const std::optional<QList<SummaryWord>> words = summaryLine(preview, groups, scope.state(), scope.config(), reveal);
  ASSERT_TRUE(words && words->size() == 3);
  EXPECT_FALSE((*words)[0].onRemove) << "a milk has no remove";
  // Asserted and not just expected, because the function is called further down and calling an
  // empty one would throw.
  ASSERT_TRUE((*words)[1].onRemove);
  EXPECT_FALSE((*words)[2].onRemove);
  (*words)[0].onTap();
  (*words)[2].onTap();
  // Tapping a word leads to where it is chosen: the milk gives its group's id and not the
  // add-on's, the size gives its label.
  EXPECT_EQ(revealed, (QStringList{"milk", "Large"}));
  (*words)[1].onRemove();
  // Asks for the key itself: removing the one pick has to take the group's entry along. Without a
  // price preview there is no summary at all, which differs from an empty one.
  EXPECT_FALSE(scope.state().multi.contains(QStringLiteral("beans")));
  EXPECT_FALSE(summaryLine(std::nullopt, groups, scope.state(), scope.config(), reveal).has_value());
}

// A choice needs something to choose. No sizes, or a lone one called "One size" or "ONE_SIZE",
// gives none. A lone "Regular" does count, and so does a one-size entry with a second size beside
// it.
TEST(ItemGroups, SizeRowAndOpenSize) {
  const auto size = [](const char* label) { return ItemSizeView(QString::fromLatin1(label), QString::fromLatin1(label), 0, true); };
  EXPECT_FALSE(hasSizeChoice({}));
  EXPECT_FALSE(hasSizeChoice({size("One size")}));
  EXPECT_FALSE(hasSizeChoice({size("ONE_SIZE")}));
  EXPECT_TRUE(hasSizeChoice({size("Regular")}));
  EXPECT_TRUE(hasSizeChoice({size("One size"), size("Large")}));
}

}  // namespace
}  // namespace kavro
