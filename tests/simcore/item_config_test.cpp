// simcore's item configuration, meals and combos through the real entry points, over the demo menu:
// groups and add-ons, priced previews, recipes, group violations, the last configuration, meal offers,
// combo drafts and quotes, and configured and combo lines in the cart.
#include <gtest/gtest.h>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/types.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

using Lines = QList<CartLineView>;
using Addons = QList<AddonSelection>;
using Picks = QList<ComboPickInput>;
// With no cart id given, a call works on the counter cart. The tests and sell() share that one
// cart, so lines added earlier in a test are still there, and still counted by index, for later
// steps.
const std::optional<CartId> kCounter;
// Stands for "no size" as well as "no note", depending on the argument it is passed for.
const std::optional<QString> kNone;
const QString kLatte = QStringLiteral("it-latte");
const QString kHalloumi = QStringLiteral("it-halloumi");
const QString kBreakfast = QStringLiteral("it-breakfast-meal");
const QString kPastryBox = QStringLiteral("it-pastry-box");

// The quantity is passed on unchecked, so a case can ask for 0 and see the core refuse it.
AddonSelection sel(const char* id, qint64 qty = 1) {
  return AddonSelection(QString::fromLatin1(id), qty);
}

// Leaving the size out sends no size label at all, which is different from naming the default
// size. The quantity is not checked here either; the refusal test passes 0 on purpose.
ComboPickInput pick(const QString& slot, const char* item, std::optional<QString> size = std::nullopt,
                    Addons addons = {}, qint64 qty = 1, std::optional<QString> note = std::nullopt) {
  return ComboPickInput({.slotId = slot,
                         .itemId = QString::fromLatin1(item),
                         .sizeLabel = std::move(size),
                         .qty = qty,
                         .addons = std::move(addons),
                         .note = std::move(note)});
}

// The seeded slot ids: the combo's row id, "-", the slot's place from 1.
QString slotOf(const QString& comboItem, int place) {
  // slotOf(kBreakfast, 2) gives "cb-it-breakfast-meal-2". Places count from 1 while slots_() and
  // picks() are indexed from 0, so place 2 is index 1 in the checks below.
  return QStringLiteral("cb-%1-%2").arg(comboItem).arg(place);
}

// The breakfast meal's own defaults: halloumi, a small americano and a croissant.
Picks breakfastDefaults() {
  // The order matters: breakfastWith() overwrites index 1 and the SlotLeftEmpty case cuts off
  // index 2. The americano carries no size label, and the Drafts test compares these picks with
  // those of comboNewDraft, so a label added here would break that comparison.
  return {pick(slotOf(kBreakfast, 1), "it-halloumi"), pick(slotOf(kBreakfast, 2), "it-americano"),
          pick(slotOf(kBreakfast, 3), "it-croissant")};
}

// The expectation is non-fatal, so the function goes on after a wrong kind of error and returns an
// empty string instead of reading a missing validation part. The caller's own comparison then
// fails as well, with the error's full text in the log.
QString fieldOf(const KavroError& e) {
  EXPECT_EQ(e.tag(), KavroError::Tag::validation) << e.toString().toStdString();
  return e.asValidation() ? e.asValidation()->field : QString();
}

// Unlike fieldOf, this does not insist on a validation error. For another kind it returns the
// error's whole text, so a failed comparison shows what came back.
QString detailOf(const KavroError& e) {
  return e.asValidation() ? e.asValidation()->detail : e.toString();
}

// The parameterised suites below derive from this class too, so a change to the base or to the
// helpers reaches them all.
class SimcoreItemConfig : public test::SimcoreTellerFixture {
 protected:
  // The add-ons must include exactly one milk, because the latte's milk group is required and
  // cartAddConfigured refuses the line without it. The result is the whole cart, not just the new
  // line, so callers pick the latte out by index. Optionals are not supported here; a test that
  // needs them calls the core directly.
  Lines addLatte(const QString& size, Addons addons, qint64 qty = 1, std::optional<QString> note = std::nullopt) {
    return settled(core->cartAddConfigured(kCounter, kLatte, size, addons, {}, qty, note));
  }
  // Sells what the counter cart holds, by card, from an open till.
  OrderId sell() {
    // A test may sell more than once, and OR IGNORE lets the second call pass over the till row
    // that the first one wrote. A plain INSERT would fail on the repeated id.
    site->store().db().exec(
        "INSERT OR IGNORE INTO tills (id, staff_id, opening_float_minor, opened_at, status) "
        "VALUES ('till-1', 'stf-teller-01', 0, '2026-12-14T08:00:00.000Z', 'open')");
    // The order id is handed back so that a test can change that very order afterwards, as the
    // voided sale does.
    return settled(core->checkout(kCounter, CheckoutInput({.methodId = MethodId(QStringLiteral("card"))}))).orderId();
  }
};

TEST_F(SimcoreItemConfig, GroupsAndAddOnsOfAnItem) {
  // The groups come in a fixed order that the checks rely on: milk first, then the group that
  // takes two picks.
  const QList<ModifierGroupView> groups = settled(core->listItemModifierGroups(kLatte));
  ASSERT_EQ(groups.size(), 3);
  const ModifierGroupView& milk = groups.first();
  EXPECT_EQ(milk.id(), QStringLiteral("mg-milk"));
  EXPECT_EQ(milk.kind(), ModifierGroupKind::addon);
  EXPECT_TRUE(milk.required());
  EXPECT_EQ(milk.maxPicks(), 1);
  // The default names an option of the group, yet it is not filled in for the caller: adding a
  // latte without any milk is still refused in a later test.
  EXPECT_EQ(milk.defaultOptionId(), QStringLiteral("ad-milk-full"));
  ASSERT_EQ(milk.options().size(), 4);
  // The last value is the surcharge in minor units: oat milk adds 300, the same 300 that the
  // preview and quote cases count.
  EXPECT_EQ(milk.options()[2], ModifierOptionView(QStringLiteral("ad-milk-oat"), QStringLiteral("Oat milk"), 300));
  EXPECT_EQ(groups[1].maxPicks(), 2);

  // Every add-on of the groups' types, and nothing else.
  QStringList ids;
  for (const ItemAddonView& a : settled(core->listItemAddons(kLatte))) ids << a.id();
  // Eight are the four milks, the three syrups (vanilla, caramel, hazelnut) and the extra shot.
  // Adding a latte add-on to the demo menu changes this count.
  EXPECT_EQ(ids.size(), 8);
  EXPECT_FALSE(ids.contains(QStringLiteral("ad-cheese")));
  // An item without groups gives empty lists, not an error. That sets it apart from the combo and
  // the unknown id below, which are refused.
  EXPECT_TRUE(settled(core->listItemAddons(QStringLiteral("it-karak"))).isEmpty());
  EXPECT_TRUE(settled(core->listItemModifierGroups(QStringLiteral("it-karak"))).isEmpty());

  EXPECT_EQ(fieldOf(failure(core->listItemModifierGroups(kBreakfast))), QStringLiteral("item_id"));
  EXPECT_EQ(fieldOf(failure(core->listItemAddons(QStringLiteral("it-none")))), QStringLiteral("item_id"));
  // Logging out comes last because nothing after it could read the menu: even listing groups needs
  // a session.
  settled(core->logout(false));
  EXPECT_EQ(failure(core->listItemModifierGroups(kLatte)).tag(), KavroError::Tag::unauthenticated);
}

// A configured line as the item operations take it.
struct LineArgs {
  // The members are filled by position in the case tables, so their order is part of how those
  // tables read.
  QString itemId;
  // Empty means no size chosen yet. The preview accepts that for an item with sizes, while adding
  // to the cart refuses it.
  std::optional<QString> size;
  Addons addons;
  // Ids of free choices, each belonging to one item: "it-latte-o1" is refused on the halloumi.
  QStringList optionals;
  // Left as a plain number so that cases can hold values outside the allowed range, such as 0 and
  // 100001.
  qint64 qty;
};

struct PreviewCase {
  // Becomes the suffix of the test's name, so it must be unique within its table and hold just
  // letters, digits and underscores; GoogleTest rejects anything else.
  const char* name;
  LineArgs line;
  LinePreviewView expected;
};

class SimcorePreview : public SimcoreItemConfig, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(SimcorePreview, PricesTheLine) {
  const PreviewCase& c = GetParam();
  const LineArgs& l = c.line;
  const LinePreviewView got = settled(core->previewConfiguredLine(l.itemId, l.size, l.addons, l.optionals, l.qty));
  const LinePreviewView& e = c.expected;
  // The view is checked field by field instead of with one comparison, because equality of the
  // whole view would take in its list fields, and those do not compare by content.
  EXPECT_EQ(got.unitMinor(), e.unitMinor());
  EXPECT_EQ(got.extrasMinor(), e.extrasMinor());
  EXPECT_EQ(got.totalMinor(), e.totalMinor());
  EXPECT_EQ(got.qty(), e.qty());
  EXPECT_EQ(got.baseMinor(), e.baseMinor());
  EXPECT_EQ(got.sizeLabel(), e.sizeLabel());
  EXPECT_EQ(got.sizeDeltaMinor(), e.sizeDeltaMinor());
  // List fields compare by identity: compare them by content.
  EXPECT_EQ(QList<LinePriceRowView>(got.rows()), c.expected.rows());
  EXPECT_EQ(QList<LineSummaryPartView>(got.parts()), c.expected.parts());
}

// The label is decoded as UTF-8 because the "×" in "Extra shot ×2" takes two bytes in the source.
// Read as Latin-1 it would become two characters and match nothing. Kinds and refs are plain ASCII
// ids or sizes.
LineSummaryPartView word(const char* kind, const char* ref, const char* label) {
  return LineSummaryPartView(QString::fromLatin1(kind), QString::fromLatin1(ref), QString::fromUtf8(label));
}

// The amounts have different scopes. In the first case unitMinor is one latte with size and
// add-ons, 2600, and totalMinor is 2 × 2600 = 5200. extrasMinor counts the add-ons without the
// size, but for the whole quantity: (300 + 600) × 2 = 1800. Rows are per unit again, so two shots
// show 600. Parts run size, add-ons, optionals. NoSizeYet also lacks the required milk and is
// still priced: the preview does not enforce groups.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimcorePreview,
    ::testing::Values(
        // 1400 + 300 (medium) + 300 (oat) + 2 × 300 (shots) = 2600 each.
        PreviewCase{"SizeAndAddOns",
                    {kLatte, QStringLiteral("Medium"), {sel("ad-milk-oat"), sel("ad-shot", 2)}, {}, 2},
                    LinePreviewView({.unitMinor = 2600,
                                     .extrasMinor = 1800,
                                     .totalMinor = 5200,
                                     .qty = 2,
                                     .baseMinor = 1400,
                                     .sizeLabel = QStringLiteral("Medium"),
                                     .sizeDeltaMinor = 300,
                                     .rows = {LinePriceRowView(QStringLiteral("Oat milk"), 300),
                                              LinePriceRowView(QString::fromUtf8("Extra shot ×2"), 600)},
                                     .parts = {word("size", "Medium", "Medium"),
                                               word("addon", "ad-milk-oat", "Oat milk"),
                                               word("addon", "ad-shot", "Extra shot ×2")}})},
        // Free choices are words of the summary but no price rows.
        PreviewCase{
            "FreeChoicesHaveNoRow",
            {kLatte, QStringLiteral("Small"), {sel("ad-milk-full")}, {QStringLiteral("it-latte-o1")}, 1},
            LinePreviewView({.unitMinor = 1400,
                             .totalMinor = 1400,
                             .qty = 1,
                             .baseMinor = 1400,
                             .sizeLabel = QStringLiteral("Small"),
                             .parts = {word("size", "Small", "Small"),
                                       word("addon", "ad-milk-full", "Full-fat milk"),
                                       word("optional", "it-latte-o1", "Extra hot")}})},
        // Sizes to choose from and none chosen yet: the menu price, no size.
        PreviewCase{"NoSizeYet",
                    {kLatte, std::nullopt, {}, {}, 1},
                    LinePreviewView({.unitMinor = 1400, .totalMinor = 1400, .qty = 1, .baseMinor = 1400})},
        // The same add-on twice is one add-on with both quantities.
        PreviewCase{"RepeatedAddOnMerges",
                    {kHalloumi,
                     std::nullopt,
                     {sel("ad-cheese"), sel("ad-cheese")},
                     {QStringLiteral("it-halloumi-o2")},
                     1},
                    LinePreviewView({.unitMinor = 3000,
                                     .extrasMinor = 800,
                                     .totalMinor = 3000,
                                     .qty = 1,
                                     .baseMinor = 2200,
                                     .rows = {LinePriceRowView(QString::fromUtf8("Extra cheese ×2"), 800)},
                                     .parts = {word("addon", "ad-cheese", "Extra cheese ×2"),
                                               word("optional", "it-halloumi-o2", "Toasted")}})}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  LineArgs line;
  // The argument the core must blame. Checking it, and not just that an error came, shows that the
  // line was refused for the intended reason.
  const char* field;
};

class SimcorePreviewRefusal : public SimcoreItemConfig, public ::testing::WithParamInterface<RefusalCase> {};

// Runs the same arguments through preview and add, so the two entry points cannot drift apart in
// what they refuse or in the field they name.
TEST_P(SimcorePreviewRefusal, IsAValidationError) {
  const RefusalCase& c = GetParam();
  const LineArgs& l = c.line;
  EXPECT_EQ(fieldOf(failure(core->previewConfiguredLine(l.itemId, l.size, l.addons, l.optionals, l.qty))),
            QString::fromLatin1(c.field));
  // Adding the same is refused the same way.
  EXPECT_EQ(fieldOf(failure(core->cartAddConfigured(kCounter, l.itemId, l.size, l.addons, l.optionals, l.qty, kNone))),
            QString::fromLatin1(c.field));
}

// The cases try to have a single fault. UnknownSize includes a milk so that the required group
// cannot be what fails, and the quantity cases use the halloumi, which can be added with no size
// and no add-ons. The two quantities, 0 and 100001, lie below and above the allowed range.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimcorePreviewRefusal,
    ::testing::Values(
        RefusalCase{"UnknownItem", {QStringLiteral("it-none"), std::nullopt, {}, {}, 1}, "item_id"},
        RefusalCase{"Combo", {kBreakfast, std::nullopt, {}, {}, 1}, "item_id"},
        RefusalCase{"UnknownSize", {kLatte, QStringLiteral("Huge"), {sel("ad-milk-full")}, {}, 1}, "size_label"},
        RefusalCase{"AddOnNotOffered", {kLatte, QStringLiteral("Small"), {sel("ad-cheese")}, {}, 1}, "addons"},
        RefusalCase{"AddOnQuantityZero", {kHalloumi, std::nullopt, {sel("ad-cheese", 0)}, {}, 1}, "addons"},
        RefusalCase{"OptionalOfAnotherItem", {kHalloumi, std::nullopt, {}, {QStringLiteral("it-latte-o1")}, 1},
                    "optionals"},
        RefusalCase{"QuantityZero", {kHalloumi, std::nullopt, {}, {}, 0}, "qty"},
        RefusalCase{"QuantityTooLarge", {kHalloumi, std::nullopt, {}, {}, 100001}, "qty"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimcoreItemConfig, RecipeFollowsSizeMilkAndExtras) {
  // A medium latte with oat milk and two vanilla syrups: the oat takes over the milk line at the
  // medium's 300 ml, and the syrup is appended with its add-on quantity, 2.
  const QList<ComputedRecipeLineView> oat =
      settled(core->computeRecipe(kLatte, QStringLiteral("Medium"), {sel("ad-milk-oat"), sel("ad-syr-vanilla", 2)}, {}));
  // The whole list is compared, so order counts: the item's own lines first, the swapped milk in
  // its place, extras at the end. highlight marks the lines that the choices changed; the beans
  // stay unmarked.
  EXPECT_EQ(oat,
            (QList<ComputedRecipeLineView>{
                ComputedRecipeLineView(
                    {.name = QStringLiteral("Espresso beans"), .unit = QStringLiteral("g"), .quantity = 18}),
                ComputedRecipeLineView({.name = QStringLiteral("Oat milk"),
                                        .unit = QStringLiteral("ml"),
                                        .quantity = 300,
                                        .tag = QStringLiteral("milk"),
                                        .highlight = true}),
                ComputedRecipeLineView({.name = QStringLiteral("Vanilla syrup"),
                                        .unit = QStringLiteral("pc"),
                                        .quantity = 2,
                                        .tag = QStringLiteral("syrup"),
                                        .highlight = true})}));
  // The item's own milk changes nothing.
  const QList<ComputedRecipeLineView> plain =
      settled(core->computeRecipe(kLatte, QStringLiteral("Large"), {sel("ad-milk-full")}, {}));
  // Stops the test if a line is missing, since plain[1] below would read past the end. The milk
  // line has 380 ml for the large, and no highlight because nothing was swapped.
  ASSERT_EQ(plain.size(), 2);
  EXPECT_EQ(plain[1], ComputedRecipeLineView({.name = QStringLiteral("Milk"),
                                              .unit = QStringLiteral("ml"),
                                              .quantity = 380,
                                              .tag = QStringLiteral("milk")}));
  // An item without a recipe yields an empty list and not a failure.
  EXPECT_TRUE(settled(core->computeRecipe(QStringLiteral("it-karak"), std::nullopt, {}, {})).isEmpty());
}

struct ViolationCase {
  const char* name;
  QString itemId;
  Addons addons;
  // Empty means that the selection is acceptable. Otherwise one entry per broken group, in the
  // order of the item's groups.
  QList<GroupViolationView> expected;
};

class SimcoreViolations : public SimcoreItemConfig, public ::testing::WithParamInterface<ViolationCase> {};

TEST_P(SimcoreViolations, Groups) {
  const ViolationCase& c = GetParam();
  // Violations arrive as a successful result, so settled() is right even for a bad selection.
  // Turning them into an error is left to cartAddConfigured.
  EXPECT_EQ(settled(core->validateItemSelections(c.itemId, c.addons, {})), c.expected);
}

// Milk takes exactly one pick (minimum and maximum 1), syrup up to two with no minimum. Those
// limits decide the expected values in the table below.
const QString kMilkGroup = QStringLiteral("mg-milk");
const QString kSyrupGroup = QStringLiteral("mg-syrup");

// One kind of entry reports both too few and too many; picked against the limits tells which.
// RequiredMilkMissing leaves picked at its default, since no milk was chosen, while TwoMilks has 2
// against a maximum of 1. In BothGroupsInOrder three different syrups exceed 2 and the milk is
// missing too, so both groups are listed, milk first although no milk was sent. In
// QuantityIsNotAPick four pumps of caramel are a single pick.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimcoreViolations,
    ::testing::Values(
        ViolationCase{
            "RequiredMilkMissing",
            kLatte,
            {sel("ad-syr-vanilla")},
            {GroupViolationView(
                {.groupId = kMilkGroup, .groupName = QStringLiteral("Milk"), .minPicks = 1, .maxPicks = 1})}},
        ViolationCase{"TwoMilks",
                      kLatte,
                      {sel("ad-milk-full"), sel("ad-milk-oat")},
                      {GroupViolationView({.groupId = kMilkGroup,
                                           .groupName = QStringLiteral("Milk"),
                                           .minPicks = 1,
                                           .maxPicks = 1,
                                           .picked = 2})}},
        ViolationCase{
            "BothGroupsInOrder",
            kLatte,
            {sel("ad-syr-vanilla"), sel("ad-syr-caramel"), sel("ad-syr-hazelnut")},
            {GroupViolationView(
                 {.groupId = kMilkGroup, .groupName = QStringLiteral("Milk"), .minPicks = 1, .maxPicks = 1}),
             GroupViolationView({.groupId = kSyrupGroup,
                                 .groupName = QStringLiteral("Syrup"),
                                 .maxPicks = 2,
                                 .picked = 3})}},
        // The maximum counts different add-ons, not quantities.
        ViolationCase{"QuantityIsNotAPick",
                      kLatte,
                      {sel("ad-milk-skim"), sel("ad-shot", 5), sel("ad-syr-caramel", 4)},
                      {}},
        ViolationCase{"NoMaximum", kHalloumi, {sel("ad-cheese", 9)}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimcoreItemConfig, ConfiguredLinesAreAddedAndReplaced) {
  // The karak takes index 0, so the latte sits at index 1 and the later checks can tell "kept its
  // place" from "moved to the front or the end". Its 700 is part of the subtotal below.
  settled(core->cartAdd(kCounter, QStringLiteral("it-karak"), QString(), 0));
  const Lines added = addLatte(QStringLiteral("Medium"), {sel("ad-milk-oat"), sel("ad-shot", 2)}, 2);
  ASSERT_EQ(added.size(), 2);
  const CartLineView latte = added[1];
  EXPECT_EQ(latte.name(), QStringLiteral("Latte"));
  EXPECT_EQ(latte.sizeLabel(), QStringLiteral("Medium"));
  // For this line auxNumber carries the price of one unit, 1400 + 300 + 300 + 600 = 2600, and the
  // line total is that times 2.
  EXPECT_EQ(latte.auxNumber(), 2600);
  EXPECT_EQ(latte.lineTotalMinor(), 5200);
  // The last value is the add-on's price times its own quantity, for one unit of the line: two
  // shots are 600 even though the line holds two lattes.
  EXPECT_EQ(QList<CartAddonView>(latte.addons()),
            (QList<CartAddonView>{CartAddonView(QStringLiteral("ad-milk-oat"), QStringLiteral("Oat milk"), 1, 300),
                                  CartAddonView(QStringLiteral("ad-shot"), QStringLiteral("Extra shot"), 2, 600)}));

  // The same configuration again adds to the line; with a note it is a line of its own.
  EXPECT_EQ(addLatte(QStringLiteral("Medium"), {sel("ad-milk-oat"), sel("ad-shot", 2)})[1].qty(), 3);
  // Everything but the note equals the line above, so the note alone keeps the two apart. It is
  // sent with spaces around it to show that the cart stores it trimmed.
  const Lines noted = addLatte(QStringLiteral("Medium"), {sel("ad-milk-oat"), sel("ad-shot", 2)}, 1,
                               QStringLiteral("  to go "));
  ASSERT_EQ(noted.size(), 3);
  EXPECT_EQ(noted[2].note(), QStringLiteral("to go"));

  // Replacing keeps the line's key and place.
  const Lines replaced = settled(core->cartReplaceConfigured(kCounter, latte.lineKey(), kLatte, QStringLiteral("Small"),
                                                             {sel("ad-milk-skim")}, {}, 1, kNone));
  ASSERT_EQ(replaced.size(), 3);
  EXPECT_EQ(replaced[1].lineKey(), latte.lineKey());
  EXPECT_EQ(replaced[1].sizeLabel(), QStringLiteral("Small"));
  // Replacing sets the quantity as well: the line held 3 and now holds 1, a small latte with
  // skimmed milk at no surcharge, 1400.
  EXPECT_EQ(replaced[1].lineTotalMinor(), 1400);
  // The karak at 700, the replaced small latte at 1400 and the line with the note, a medium with
  // oat milk and two shots, at 2600.
  EXPECT_EQ(settled(core->cartTotals(kCounter)).subtotalMinor(), 700 + 1400 + 2600);

  // The configuration itself is valid, so the unknown key is the one thing that can be refused.
  const KavroError gone = failure(core->cartReplaceConfigured(kCounter, QStringLiteral("ln-none"), kLatte,
                                                              QStringLiteral("Small"), {sel("ad-milk-skim")}, {}, 1, kNone));
  EXPECT_EQ(detailOf(gone), QStringLiteral("that line is no longer in the cart"));
}

TEST_F(SimcoreItemConfig, AddingIsRefusedWhatTheSheetMustAsk) {
  // A required group left empty is refused with the toast's text.
  const KavroError noMilk = failure(core->cartAddConfigured(kCounter, kLatte, QStringLiteral("Small"), {}, {}, 1, kNone));
  EXPECT_EQ(detailOf(noMilk), QString::fromUtf8("Milk: Required · At least 1"));
  // The milk is included here so that the syrup group is the one broken rule; three different
  // syrups stand against a maximum of two.
  const KavroError syrups = failure(core->cartAddConfigured(
      kCounter, kLatte, QStringLiteral("Small"),
      {sel("ad-milk-full"), sel("ad-syr-vanilla"), sel("ad-syr-caramel"), sel("ad-syr-hazelnut")}, {}, 1, kNone));
  EXPECT_EQ(detailOf(syrups), QString::fromUtf8("Syrup: Limit reached · At most 2"));
  // Several sizes: one must be chosen.
  EXPECT_EQ(fieldOf(failure(core->cartAddConfigured(kCounter, kLatte, kNone, {sel("ad-milk-full")}, {}, 1, kNone))),
            QStringLiteral("size_label"));
  // No sizes: no size.
  const Lines orange = settled(core->cartAddConfigured(kCounter, QStringLiteral("it-orange"), kNone, {}, {}, 1, kNone));
  EXPECT_EQ(orange.first().sizeLabel(), std::nullopt);
  // One line, the orange juice: the refused adds above left nothing behind in the cart.
  EXPECT_EQ(settled(core->cartLines(kCounter)).size(), 1);

  // This account is signed in but may not add to the cart, so the answer is forbidden and not the
  // unauthenticated that follows a logout.
  signIn("5555");
  EXPECT_EQ(failure(core->cartAddConfigured(kCounter, QStringLiteral("it-orange"), kNone, {}, {}, 1, kNone)).tag(),
            KavroError::Tag::forbidden);
}

TEST_F(SimcoreItemConfig, LastConfigurationIsTheNewestSale) {
  // Before any sale there is nothing to repeat, and that is an empty result, not an error.
  EXPECT_EQ(core->lastItemConfig(kLatte), std::nullopt);
  // An older sale with a different size and milk, so that the checks below fail if the first sale
  // is returned instead of the newest.
  addLatte(QStringLiteral("Large"), {sel("ad-milk-almond")});
  sell();
  // Calls the core directly because addLatte cannot pass the optional that the last configuration
  // must bring back.
  settled(core->cartAddConfigured(kCounter, kLatte, QStringLiteral("Medium"), {sel("ad-milk-oat"), sel("ad-shot", 2)},
                                  {QStringLiteral("it-latte-o2")}, 1, kNone));
  // Sold in the same order as the latte, with nothing chosen. It gives the halloumi a sale without
  // giving it a configuration, and shows that lines of other items in an order do not mix in.
  settled(core->cartAddConfigured(kCounter, kHalloumi, kNone, {}, {}, 1, kNone));
  sell();
  const std::optional<LastItemConfig> last = core->lastItemConfig(kLatte);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->sizeLabel(), QStringLiteral("Medium"));
  EXPECT_EQ(QList<AddonSelection>(last->addons()), (Addons{sel("ad-milk-oat"), sel("ad-shot", 2)}));
  EXPECT_EQ(last->optionals(), QStringList{QStringLiteral("it-latte-o2")});
  // The summary joins size, add-ons and optionals with " · " in that order, and a quantity above
  // one is shown as "×2".
  EXPECT_EQ(last->summary(), QString::fromUtf8("Medium · Oat milk · Extra shot ×2 · Extra foam"));
  // A plain sale is no configuration.
  EXPECT_EQ(core->lastItemConfig(kHalloumi), std::nullopt);

  // What the menu no longer offers is left out; a voided sale does not count.
  site->store().db().exec("UPDATE addons SET active = 0 WHERE id = 'ad-shot'");
  EXPECT_EQ(QList<AddonSelection>(core->lastItemConfig(kLatte)->addons()), Addons{sel("ad-milk-oat")});
  // Makes a newer sale than the medium latte. Once it is voided the medium must come back as the
  // newest one that counts; without this extra sale the check would prove nothing.
  addLatte(QStringLiteral("Small"), {sel("ad-milk-skim")});
  const OrderId voided = sell();
  // The order id is bound as a parameter, and SQLite numbers parameters from 1. Setting voided_at
  // to the order's own created_at is enough to mark it voided.
  SQLite::Statement voiding(site->store().db(), "UPDATE orders SET voided_at = created_at WHERE id = ?");
  voiding.bind(1, voided.wire().toStdString());
  voiding.exec();
  EXPECT_EQ(core->lastItemConfig(kLatte)->sizeLabel(), QStringLiteral("Medium"));
}

TEST_F(SimcoreItemConfig, MealOfferAndDraftForAnItem) {
  // Halloumi with cheese (2600) as a breakfast meal (3500 + 400 of cheese): 1300 more, and 700 less than
  // the three bought apart (2600 + 1100 + 900).
  const std::optional<MealOffer> offer = core->mealOfferFor(kHalloumi, kNone, {sel("ad-cheese")}, {});
  ASSERT_TRUE(offer);
  // One meal costs 3500 + 400 = 3900, and 3900 − 2600 = 1300. Against 4600 bought apart, 3900
  // saves 700.
  EXPECT_EQ(offer->upgradeMinor(), 1300);
  EXPECT_EQ(offer->savingMinor(), 700);
  EXPECT_EQ(offer->label(), QStringLiteral("Breakfast meal"));
  // Only in a combo, not a meal: no offer.
  EXPECT_EQ(core->mealOfferFor(QStringLiteral("it-karak"), kNone, {}, {}), std::nullopt);

  const ComboDraft draft =
      settled(core->itemMealDraft(kHalloumi, kNone, {sel("ad-cheese")}, {}, 2, QStringLiteral(" no onions ")));
  EXPECT_EQ(draft.comboId(), kBreakfast);
  // No line key, because the item is not in the cart yet and the finished meal will be added, not
  // swapped in. Quantity and trimmed note carry over from the arguments.
  EXPECT_EQ(draft.lineKey(), std::nullopt);
  EXPECT_EQ(draft.qty(), 2);
  EXPECT_EQ(draft.note(), QStringLiteral("no onions"));
  // Feeds the draft's picks back unchanged to show that they form a complete meal and still hold
  // the cheese: 3900 each, 7800 for two.
  const ComboQuoteView quote = settled(core->comboQuote(kCounter, kBreakfast, draft.picks(), draft.qty()));
  EXPECT_TRUE(quote.ok());
  EXPECT_EQ(quote.eachMinor(), 3900);
  EXPECT_EQ(quote.totalMinor(), 7800);
  // The same item for which mealOfferFor quietly returns nothing is an error here, so a caller
  // should look for an offer before asking for a draft.
  EXPECT_EQ(fieldOf(failure(core->itemMealDraft(QStringLiteral("it-karak"), kNone, {}, {}, 1, kNone))),
            QStringLiteral("item_id"));
}

TEST_F(SimcoreItemConfig, ALineMadeAMealIsReplacedByTheCombo) {
  const Lines lines = settled(core->cartAddConfigured(kCounter, kHalloumi, kNone, {sel("ad-cheese")}, {}, 1, kNone));
  const QString key = lines.first().lineKey();
  // The draft carries the key of the line it came from. The swap itself is the separate
  // cartReplaceCombo call below, which needs that key.
  const ComboDraft draft = settled(core->cartMakeItAMeal(kCounter, key));
  EXPECT_EQ(draft.lineKey(), key);
  const Lines meal = settled(core->cartReplaceCombo(kCounter, key, draft.comboId(), draft.picks(), 1, kNone));
  ASSERT_EQ(meal.size(), 1);
  EXPECT_EQ(meal.first().lineKey(), key);
  EXPECT_EQ(meal.first().kind(), QStringLiteral("combo"));
  // 3500 for the meal plus 400 for the cheese, which shows that the item's add-ons travelled
  // through the draft into the combo line.
  EXPECT_EQ(meal.first().lineTotalMinor(), 3900);
  // A combo is not made a meal again.
  EXPECT_EQ(fieldOf(failure(core->cartMakeItAMeal(kCounter, key))), QStringLiteral("line_key"));
}

TEST_F(SimcoreItemConfig, ComboDetail) {
  // An unknown id and an item that is no combo both give an empty result, where the item lists
  // above report an error.
  EXPECT_EQ(core->comboDetail(QStringLiteral("it-none")), std::nullopt);
  EXPECT_EQ(core->comboDetail(kLatte), std::nullopt);
  const std::optional<ComboDetail> detail = core->comboDetail(kBreakfast);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->name(), QStringLiteral("Breakfast meal"));
  EXPECT_EQ(detail->priceMinor(), 3500);
  EXPECT_TRUE(detail->available());
  ASSERT_EQ(detail->slots_().size(), 3);
  // Index 1 is the slot at place 2, as the id check on the next line confirms.
  const ComboSlotDetail drink = detail->slots_()[1];
  EXPECT_EQ(drink.id(), slotOf(kBreakfast, 2));
  EXPECT_EQ(drink.name(), QStringLiteral("Drink"));
  EXPECT_EQ(drink.minPicks(), 1);
  EXPECT_EQ(drink.maxPicks(), 1);
  EXPECT_EQ(drink.hint(), QStringLiteral("Choose 1"));
  ASSERT_EQ(drink.choices().size(), 3);
  const ComboChoiceDetail latte = drink.choices()[1];
  EXPECT_EQ(latte.itemId(), kLatte);
  // The 300 is what choosing a latte adds to the combo's price. It is separate from the size
  // difference, so a medium latte costs 600 more than the americano before add-ons.
  EXPECT_EQ(latte.upchargeMinor(), 300);
  EXPECT_EQ(latte.defaultSizeLabel(), QStringLiteral("Small"));
  // Each option holds the item's own price for that size, then the difference from the default
  // size: 1700 − 1400 = 300 and 1900 − 1400 = 500. The flag marks the default.
  EXPECT_EQ(QList<ComboSizeOption>(latte.sizes()),
            (QList<ComboSizeOption>{ComboSizeOption(QStringLiteral("Small"), 1400, 0, true),
                                    ComboSizeOption(QStringLiteral("Medium"), 1700, 300, false),
                                    ComboSizeOption(QStringLiteral("Large"), 1900, 500, false)}));
  // The latte's milk must be chosen, so picking it opens its customisation.
  EXPECT_TRUE(latte.customisable());
  EXPECT_TRUE(latte.customiseOnPick());
  const ComboChoiceDetail orange = drink.choices()[2];
  // Nothing to choose on the orange juice: no customisation, no sizes and therefore no default
  // size, in contrast to the latte.
  EXPECT_FALSE(orange.customisable());
  EXPECT_TRUE(orange.sizes().isEmpty());
  EXPECT_EQ(orange.defaultSizeLabel(), std::nullopt);

  // Held by value, since the optional that comboDetail returns is destroyed at the end of this
  // statement.
  const ComboSlotDetail pastries = core->comboDetail(kPastryBox)->slots_().first();
  EXPECT_EQ(pastries.maxPicks(), 3);
  EXPECT_EQ(pastries.hint(), QStringLiteral("Choose 3"));

  // A choice off the menu is unavailable; a slot left with none makes the combo unavailable.
  SQLite::Statement off(site->store().db(), "UPDATE items SET active = 0 WHERE id IN ('it-halloumi', 'it-chicken-wrap')");
  off.exec();
  const std::optional<ComboDetail> without = core->comboDetail(kBreakfast);
  EXPECT_FALSE(without->slots_().first().choices().first().available());
  EXPECT_FALSE(without->available());
  // The picks are well formed, so the quote succeeds as a call and reports the problem through ok
  // and code.
  const ComboQuoteView quote = settled(core->comboQuote(kCounter, kBreakfast, breakfastDefaults(), 1));
  EXPECT_FALSE(quote.ok());
  EXPECT_EQ(quote.code(), QStringLiteral("COMBO_UNAVAILABLE"));
}

TEST_F(SimcoreItemConfig, Drafts) {
  const std::optional<ComboDraft> draft = core->comboNewDraft(kBreakfast);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->comboId(), kBreakfast);
  EXPECT_EQ(draft->qty(), 1);
  EXPECT_EQ(QList<ComboPickInput>(draft->picks()), breakfastDefaults());
  EXPECT_EQ(core->comboNewDraft(QStringLiteral("it-none")), std::nullopt);

  // Choices to make: no one-tap draft. One choice per slot and nothing to ask: a draft ready to add.
  EXPECT_EQ(core->comboOneTapDraft(kBreakfast), std::nullopt);
  EXPECT_EQ(core->comboOneTapDraft(kPastryBox), std::nullopt);
  const std::optional<ComboDraft> oneTap = core->comboOneTapDraft(QStringLiteral("it-tea-muffin"));
  ASSERT_TRUE(oneTap);
  EXPECT_EQ(oneTap->picks().size(), 2);
  // The draft goes to the cart untouched, which is the point of a one-tap draft: if anything still
  // had to be chosen, cartAddCombo would refuse it.
  const Lines added = settled(core->cartAddCombo(kCounter, oneTap->comboId(), oneTap->picks(), oneTap->qty(), kNone));
  EXPECT_EQ(added.first().lineTotalMinor(), 1500);
}

struct QuoteCase {
  const char* name;
  QString comboId;
  Picks picks;
  qint64 qty;
  // The price of one combo; the test works out the expected total as each × qty.
  qint64 each;
  // Unlike each, this covers the whole quantity: two default breakfasts save 2 × (4200 − 3500) =
  // 1400.
  qint64 saving;
  // Empty means that the quote must be ok, so a case cannot expect a code together with ok.
  std::optional<QString> code;
  std::optional<QString> message;
  // Choices still open inside a pick. An empty or overfull slot is reported by code and message
  // alone, with no entry here.
  QList<ComboPickNeed> needs;
};

class SimcoreQuote : public SimcoreItemConfig, public ::testing::WithParamInterface<QuoteCase> {};

TEST_P(SimcoreQuote, PricesThePicks) {
  const QuoteCase& c = GetParam();
  const ComboQuoteView q = settled(core->comboQuote(kCounter, c.comboId, c.picks, c.qty));
  EXPECT_EQ(q.eachMinor(), c.each);
  EXPECT_EQ(q.totalMinor(), c.each * c.qty);
  EXPECT_EQ(q.savingMinor(), c.saving);
  EXPECT_EQ(q.ok(), !c.code);
  EXPECT_EQ(q.code(), c.code);
  EXPECT_EQ(q.message(), c.message);
  EXPECT_EQ(QList<ComboPickNeed>(q.needs()), c.needs);
}

// Replaces the second pick, so the drink passed in must itself name slot 2; nothing here sets or
// checks its slot.
Picks breakfastWith(ComboPickInput drink) {
  Picks picks = breakfastDefaults();
  picks[1] = std::move(drink);
  return picks;
}

// Each pastry becomes its own pick of slot 1, so repeats count separately towards the limit of
// three. The latte in slot 2 gets full-fat milk by default, because a missing milk would add a
// second problem to the quote.
Picks pastryBox(QList<const char*> pastries, Addons latteAddons = {sel("ad-milk-full")}) {
  Picks picks;
  for (const char* p : pastries) picks << pick(slotOf(kPastryBox, 1), p);
  picks << pick(slotOf(kPastryBox, 2), "it-latte", std::nullopt, latteAddons);
  return picks;
}

// Incomplete picks are still priced. SlotLeftEmpty has 2200 + 1100 = 3300 bought apart against
// 3500, and the saving stops at 0 instead of going to −200. UpchargesAndExtras is 2200 + 2000 +
// 900 = 5100 apart, minus 4400, so 700. PickNeedsMilk names no size and is priced as a small
// latte: 3500 + 300 = 3800. In MultiPickSlotOverfull the fourth pastry leaves the price at 2700
// but raises the saving by its own 1000, and the code marks the quote as not ok.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimcoreQuote,
    ::testing::Values(
        // 4200 apart, 3500 together.
        QuoteCase{"Defaults", kBreakfast, breakfastDefaults(), 2, 3500, 1400, std::nullopt, std::nullopt, {}},
        // A medium oat latte: 300 for the choice, 300 for the size, 300 for the oat milk.
        QuoteCase{"UpchargesAndExtras", kBreakfast,
                  breakfastWith(pick(slotOf(kBreakfast, 2), "it-latte", QStringLiteral("Medium"), {sel("ad-milk-oat")})),
                  1, 4400, 700, std::nullopt, std::nullopt, {}},
        QuoteCase{"SlotLeftEmpty", kBreakfast, Picks(breakfastDefaults().mid(0, 2)), 1, 3500, 0,
                  QStringLiteral("COMBO_SLOT_INCOMPLETE"), QStringLiteral("Choose your Pastry"), {}},
        QuoteCase{"PickNeedsMilk", kBreakfast, breakfastWith(pick(slotOf(kBreakfast, 2), "it-latte")), 1, 3800, 700,
                  QStringLiteral("COMBO_PICK_CHOICE_REQUIRED"), QStringLiteral("Choose Milk for Latte"),
                  {ComboPickNeed(slotOf(kBreakfast, 2), kLatte, QStringLiteral("mg-milk"),
                                 QStringLiteral("Choose Milk for Latte"))}},
        // Three pastries, one of them a brownie at 100 more; the same pastry may be picked twice.
        QuoteCase{"MultiPickSlot", kPastryBox, pastryBox({"it-croissant", "it-croissant", "it-brownie"}), 1, 2700, 1600,
                  std::nullopt, std::nullopt, {}},
        QuoteCase{"MultiPickSlotOverfull", kPastryBox,
                  pastryBox({"it-croissant", "it-croissant", "it-brownie", "it-date-muffin"}), 1, 2700, 2600,
                  QStringLiteral("COMBO_SLOT_FULL"), QStringLiteral("Too many picks for Pastries"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// These picks do not fit the combo at all and make the call fail, whereas an unfinished selection
// gives a quote with a code. Most cases send one pick and leave other slots empty, so they also
// show that a bad pick is refused before empty slots are reported.
TEST_F(SimcoreItemConfig, QuoteRefusesPicksTheComboDoesNotOffer) {
  const QString drink = slotOf(kBreakfast, 2);
  EXPECT_EQ(fieldOf(failure(core->comboQuote(kCounter, QStringLiteral("it-none"), {}, 1))), QStringLiteral("combo_id"));
  // A slot id that the combo does not have; the next case uses a real slot with an item that the
  // slot does not offer.
  EXPECT_EQ(fieldOf(failure(core->comboQuote(kCounter, kBreakfast, {pick(QStringLiteral("cb-x-1"), "it-latte")}, 1))),
            QStringLiteral("picks"));
  EXPECT_EQ(fieldOf(failure(core->comboQuote(kCounter, kBreakfast, {pick(drink, "it-brownie")}, 1))),
            QStringLiteral("picks"));
  EXPECT_EQ(fieldOf(failure(core->comboQuote(kCounter, kBreakfast, {pick(drink, "it-orange", std::nullopt, {}, 0)}, 1))),
            QStringLiteral("picks"));
  EXPECT_EQ(fieldOf(failure(core->comboQuote(kCounter, kBreakfast, {pick(drink, "it-latte", QStringLiteral("Huge"))}, 1))),
            QStringLiteral("size_label"));
  EXPECT_EQ(fieldOf(failure(core->comboQuote(kCounter, kBreakfast, breakfastDefaults(), 0))), QStringLiteral("qty"));
}

TEST_F(SimcoreItemConfig, ComboLinesAreAddedEditedAndReplaced) {
  // The same drink as the UpchargesAndExtras quote, so 4400 is expected per meal. The pick has a
  // note of its own, with spaces to be trimmed, separate from the note on the whole line.
  Picks picks = breakfastWith(pick(slotOf(kBreakfast, 2), "it-latte", QStringLiteral("Medium"), {sel("ad-milk-oat")}, 1,
                                   QStringLiteral(" extra hot ")));
  // What still needs a choice cannot be saved.
  const KavroError refused =
      failure(core->cartAddCombo(kCounter, kBreakfast, breakfastWith(pick(slotOf(kBreakfast, 2), "it-latte")), 1, kNone));
  // The refusal carries the very text that the quote gives as its message for these picks.
  EXPECT_EQ(detailOf(refused), QStringLiteral("Choose Milk for Latte"));

  const Lines added = settled(core->cartAddCombo(kCounter, kBreakfast, picks, 2, QStringLiteral("table 4")));
  ASSERT_EQ(added.size(), 1);
  const CartLineView line = added.first();
  EXPECT_EQ(line.kind(), QStringLiteral("combo"));
  EXPECT_EQ(line.name(), QStringLiteral("Breakfast meal"));
  // Two meals at 4400 each.
  EXPECT_EQ(line.lineTotalMinor(), 8800);
  EXPECT_EQ(line.note(), QStringLiteral("table 4"));
  ASSERT_EQ(line.parts().size(), 3);
  const CartPartView drink = line.parts()[1];
  EXPECT_EQ(drink.itemName(), QStringLiteral("Latte"));
  EXPECT_EQ(drink.sizeLabel(), QStringLiteral("Medium"));
  // One sum for everything the drink adds to the meal: 300 for the choice, 300 for the medium size
  // and 300 for the oat milk.
  EXPECT_EQ(drink.upchargeMinor(), 900);
  EXPECT_EQ(drink.addons().size(), 1);

  // Editing starts from the picks as saved.
  const ComboDraft draft = settled(core->cartComboDraft(kCounter, line.lineKey()));
  EXPECT_EQ(draft.lineKey(), line.lineKey());
  EXPECT_EQ(draft.qty(), 2);
  EXPECT_EQ(draft.note(), QStringLiteral("table 4"));
  ASSERT_EQ(draft.picks().size(), 3);
  EXPECT_EQ(draft.picks()[1].note(), QStringLiteral("extra hot"));
  EXPECT_EQ(QList<AddonSelection>(draft.picks()[1].addons()), Addons{sel("ad-milk-oat")});
  // Quoting the saved picks again gives the price at which they were added, so opening a line for
  // editing and saving it unchanged does not alter its price.
  EXPECT_EQ(settled(core->comboQuote(kCounter, kBreakfast, draft.picks(), 1)).eachMinor(), 4400);

  // Replacing takes over quantity and note as well as picks: the line goes from two meals to one,
  // and passing no note clears "table 4". The key stays.
  const Lines replaced =
      settled(core->cartReplaceCombo(kCounter, line.lineKey(), kBreakfast, breakfastDefaults(), 1, kNone));
  ASSERT_EQ(replaced.size(), 1);
  EXPECT_EQ(replaced.first().lineKey(), line.lineKey());
  EXPECT_EQ(replaced.first().lineTotalMinor(), 3500);
  EXPECT_EQ(replaced.first().note(), std::nullopt);

  // An item line is no combo to edit, and a combo line is not reconfigured as an item.
  const QString karak = settled(core->cartAdd(kCounter, QStringLiteral("it-karak"), QString(), 0))[1].lineKey();
  EXPECT_EQ(fieldOf(failure(core->cartComboDraft(kCounter, karak))), QStringLiteral("line_key"));
  // The item and its configuration are valid, so the error must concern the kind of line that the
  // key points to.
  EXPECT_EQ(fieldOf(failure(core->cartReplaceConfigured(kCounter, line.lineKey(), QStringLiteral("it-karak"), kNone, {},
                                                        {}, 1, kNone))),
            QStringLiteral("line_key"));
}

}  // namespace
}  // namespace kavro
