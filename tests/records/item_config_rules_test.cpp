// Reading the item configuration and combo records: single- and multi-choice groups, the order the
// choices are sent in, the warning texts, recipe quantities and the combo sheet's save button.
#include <gtest/gtest.h>

#include <QHash>

#include "records/item_config_rules.h"

namespace kavro::config {
namespace {

// A small fixed set of texts with the real "{count}" placeholders, so the tests can check that the
// number is filled in. A key not listed comes back unchanged and shows up in a failure message.
QString english(const QString& key) {
  static const QHash<QString, QString> texts{{QStringLiteral("order.required"), QStringLiteral("Required")},
                                             {QStringLiteral("order.at_least"), QStringLiteral("At least {count}")},
                                             {QStringLiteral("order.max_reached"), QStringLiteral("Limit reached")},
                                             {QStringLiteral("order.at_most"), QStringLiteral("At most {count}")},
                                             {QStringLiteral("combo.add"), QStringLiteral("Add")},
                                             {QStringLiteral("combo.update"), QStringLiteral("Update")},
                                             {QStringLiteral("combo.not_now"), QStringLiteral("Not now")}};
  return texts.value(key, key);
}
const auto tr = [](const QString& key) { return english(key); };

ModifierOptionView option(const char* addonId) {
  return ModifierOptionView(QString::fromLatin1(addonId), QString::fromLatin1(addonId), 0);
}

// The defaults give a group that is shown and asks for nothing: an add-on group with one option,
// not required, minimum 0. Its option "ad-1" is not among the item's add-ons below, so it adds no
// type and the group's own type and maximum decide.
ModifierGroupView group(std::optional<qint32> maxPicks, std::optional<QString> type = std::nullopt,
                        QList<ModifierOptionView> options = {option("ad-1")}, bool required = false, qint32 minPicks = 0,
                        ModifierGroupKind kind = ModifierGroupKind::addon) {
  return ModifierGroupView({.id = QStringLiteral("g"),
                            .name = QStringLiteral("Group"),
                            .kind = kind,
                            .addonType = std::move(type),
                            .required = required,
                            .minPicks = minPicks,
                            .maxPicks = maxPicks,
                            .options = std::move(options)});
}

// The types behind the options' ids: a group holding "ad-oat" can become single-choice through its
// milk type, while "ad-vanilla" has a type that changes nothing.
const QList<ItemAddonView> kItemAddons{
    ItemAddonView(QStringLiteral("ad-oat"), QStringLiteral("Oat"), QStringLiteral("milk_type"), 300),
    ItemAddonView(QStringLiteral("ad-vanilla"), QStringLiteral("Vanilla"), QStringLiteral("syrup"), 200)};

struct GroupRuleCase {
  const char* name;
  ModifierGroupView group;
  // The first value says single-choice, the second is the limit. A single-choice rule carries no
  // limit, even when the group came with a maximum of 1 or 4.
  ChoiceRule expected;
};

class GroupRule : public ::testing::TestWithParam<GroupRuleCase> {};

TEST_P(GroupRule, SingleOrMulti) {
  EXPECT_EQ(groupRule(GetParam().group, kItemAddons), GetParam().expected);
}

// A maximum of 1, a milk or coffee type, or one option of such a type is enough for single-choice.
// In the case with both add-ons, "ad-vanilla" is a syrup and the maximum is 3, yet "ad-oat" alone
// turns the group single. Remove it and the rule is multi-choice with limit 3, as the next case
// shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupRule,
    ::testing::Values(
        GroupRuleCase{"MaximumOne", group(1), {true, std::nullopt}},
        GroupRuleCase{"MilkTypeWhateverTheMaximum", group(4, QStringLiteral("milk_type")), {true, std::nullopt}},
        GroupRuleCase{"CoffeeType", group(std::nullopt, QStringLiteral("coffee_type")), {true, std::nullopt}},
        // An option that the item's add-ons give a single-choice type.
        GroupRuleCase{"OptionOfMilkType", group(3, QStringLiteral("extra"), {option("ad-vanilla"), option("ad-oat")}),
                      {true, std::nullopt}},
        GroupRuleCase{"OptionsOfOtherTypes", group(3, QStringLiteral("extra"), {option("ad-vanilla")}), {false, 3}},
        GroupRuleCase{"NoMaximum", group(std::nullopt), {false, std::nullopt}},
        // A group's own rule: a maximum of 0 is a multi-choice group that takes nothing.
        GroupRuleCase{"MaximumZero", group(0), {false, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A slot is judged by its type and maximum alone; unlike a group it is given no options or add-on
// list to look through.
struct SlotRuleCase {
  const char* name;
  const char* type;
  std::optional<qint32> maxPicks;
  ChoiceRule expected;
};

class SlotRule : public ::testing::TestWithParam<SlotRuleCase> {};

TEST_P(SlotRule, SingleOrMulti) {
  const SlotRuleCase& c = GetParam();
  EXPECT_EQ(
      slotRule(AddonSlotView(
          {.id = QStringLiteral("s"), .addonType = QString::fromLatin1(c.type), .maxPicks = c.maxPicks})),
      c.expected);
}

// Zero and negative maximums read as single-choice here, while a group with a maximum of 0 is
// multi-choice with limit 0. Sharing one rule between groups and slots would therefore change the
// result for one of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlotRule,
    ::testing::Values(SlotRuleCase{"MaximumOne", "syrup", 1, {true, std::nullopt}},
                      SlotRuleCase{"MaximumTwo", "syrup", 2, {false, 2}},
                      SlotRuleCase{"NoMaximum", "extra", std::nullopt, {false, std::nullopt}},
                      // A slot's own rule: only above 1 (or none) is multi-choice.
                      SlotRuleCase{"MaximumZero", "syrup", 0, {true, std::nullopt}},
                      SlotRuleCase{"Negative", "syrup", -1, {true, std::nullopt}},
                      SlotRuleCase{"MilkType", "milk_type", 5, {true, std::nullopt}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChoiceLimit, CountsDifferentAddOns) {
  // The second argument is how many different add-ons are already picked, not the sum of their
  // quantities. At a limit of 2, one picked leaves room and two do not.
  EXPECT_TRUE(takesAnother({false, 2}, 1));
  EXPECT_FALSE(takesAnother({false, 2}, 2));
  EXPECT_TRUE(takesAnother({false, std::nullopt}, 1000));
  EXPECT_FALSE(takesAnother({false, 0}, 0));
  // A single-choice rule answers false even with nothing picked, so this function cannot tell
  // whether a single-choice group still accepts its choice.
  EXPECT_FALSE(takesAnother({true, std::nullopt}, 0));
}

TEST(GroupsOfASheet, ShownNeededAndRequired) {
  EXPECT_TRUE(isShown(group(1)));
  // A group without options has nothing to offer and is hidden.
  EXPECT_FALSE(isShown(group(1, std::nullopt, {})));
  // The optional kind is hidden here even though it has an option.
  EXPECT_FALSE(isShown(group(1, std::nullopt, {option("o")}, false, 0, ModifierGroupKind::optional)));

  // A maximum does not open the sheet, since adding nothing is still a valid choice.
  EXPECT_FALSE(needsSheet({group(1), group(std::nullopt)}));
  // One required group among several is enough.
  EXPECT_TRUE(needsSheet({group(1), group(1, std::nullopt, {option("o")}, true)}));
  // A minimum of 2 asks for the sheet although the group is not marked required.
  EXPECT_TRUE(needsSheet({group(3, std::nullopt, {option("o")}, false, 2)}));

  // Required means at least one choice, even when the minimum says 0; a higher minimum is kept as
  // it is.
  EXPECT_EQ(choicesBeforeAdd(true, 0), 1);
  EXPECT_EQ(choicesBeforeAdd(true, 2), 2);
  // A group that is not required counts as 0 here whatever its minimum. The sheet check above does
  // look at the minimum, so the two answers can differ for one group.
  EXPECT_EQ(choicesBeforeAdd(false, 2), 0);
}

AddonSelection sel(const char* id, qint64 qty = 1) {
  return AddonSelection(QString::fromLatin1(id), qty);
}

// The order sent is a rule of its own and not the order on the sheet, so the groups below are
// mixed on purpose.
TEST(AddonSelections, SingleChoicesFirstThenMultiGroupByGroup) {
  // Single-choice groups go first, in group order: oat, then decaf, and the empty one adds
  // nothing. The multi-choice groups follow with their lines in the order picked. A single choice
  // is sent once, so oat's 3 becomes 1, while the syrup and the cheese keep their 2.
  const QList<GroupChoices> groups{{false, {sel("syrup-v", 2)}},
                                   {true, {sel("oat", 3)}},
                                   {true, {}},
                                   {false, {sel("shot"), sel("cheese", 2)}},
                                   {true, {sel("decaf")}}};
  EXPECT_EQ(addonSelections(groups),
            (QList<AddonSelection>{sel("oat"), sel("decaf"), sel("syrup-v", 2), sel("shot"), sel("cheese", 2)}));
  // Groups without picks leave an empty list and no placeholder entries.
  EXPECT_TRUE(addonSelections({{true, {}}, {false, {}}}).isEmpty());
}

TEST(Warnings, FullGroup) {
  // The limit replaces "{count}" in the second part, after the group's name and the general text.
  EXPECT_EQ(maxReachedText(tr, QStringLiteral("Syrup"), 2), QString::fromUtf8("Syrup: Limit reached · At most 2"));
}

struct ViolationCase {
  const char* name;
  QList<GroupViolationView> violations;
  std::optional<QString> expected;
};

class ViolationToast : public ::testing::TestWithParam<ViolationCase> {};

// One message is shown at a time, and an empty list gives nullopt, so no toast appears.
TEST_P(ViolationToast, ReportsTheFirst) {
  EXPECT_EQ(violationText(tr, GetParam().violations), GetParam().expected);
}

// The minimum and the number picked decide which pair of texts is used; the maximum just supplies
// the number in the upper-limit text.
GroupViolationView violation(const char* name, qint32 min, std::optional<qint32> max, qint64 picked) {
  return GroupViolationView({.groupId = QStringLiteral("g"),
                             .groupName = QString::fromLatin1(name),
                             .minPicks = min,
                             .maxPicks = max,
                             .picked = picked});
}

// Fewer picked than the minimum gives the "Required" texts: 0 of 1 for milk. Anything else counts
// as too many: 3 picked with a minimum of 0 names the limit 2. Without a maximum there is no
// number to show, so the separator and the second part are left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViolationToast,
    ::testing::Values(
        ViolationCase{"None", {}, std::nullopt},
        ViolationCase{"BelowTheMinimum", {violation("Milk", 1, 1, 0)}, QString::fromUtf8("Milk: Required · At least 1")},
        ViolationCase{"OnlyTheFirst", {violation("Syrup", 0, 2, 3), violation("Milk", 1, 1, 0)},
                      QString::fromUtf8("Syrup: Limit reached · At most 2")},
        // Picked as many as the minimum: the maximum's texts.
        ViolationCase{"AtTheMinimum", {violation("Shots", 2, 2, 2)}, QString::fromUtf8("Shots: Limit reached · At most 2")},
        ViolationCase{"NoMaximumToName", {violation("Extras", 0, std::nullopt, 4)}, QStringLiteral("Extras: Limit reached")}),
    [](const auto& info) { return std::string(info.param.name); });

// Quantities show no needless zeros and no exponent. A default "g" format with six digits would
// write 1e6 as "1e+06", and printing 0.1 to full precision would show the rounding error of its
// binary value.
TEST(RecipeQuantity, WholeOrDecimal) {
  EXPECT_EQ(recipeQuantityText(2.0), QStringLiteral("2"));
  EXPECT_EQ(recipeQuantityText(2.5), QStringLiteral("2.5"));
  EXPECT_EQ(recipeQuantityText(18), QStringLiteral("18"));
  EXPECT_EQ(recipeQuantityText(0.125), QStringLiteral("0.125"));
  EXPECT_EQ(recipeQuantityText(-3), QStringLiteral("-3"));
  EXPECT_EQ(recipeQuantityText(1e6), QStringLiteral("1000000"));
  EXPECT_EQ(recipeQuantityText(0.1), QStringLiteral("0.1"));
}

TEST(PriceBreakdown, SizeRowOnlyForASizeThatCosts) {
  // Base and total stay fixed and do not follow the delta, because the row depends on the size
  // label and its delta alone.
  const auto preview = [](std::optional<QString> size, qint64 delta) {
    return LinePreviewView({.unitMinor = 1700,
                            .totalMinor = 1700,
                            .qty = 1,
                            .baseMinor = 1400,
                            .sizeLabel = std::move(size),
                            .sizeDeltaMinor = delta});
  };
  EXPECT_TRUE(showsSizeRow(preview(QStringLiteral("Medium"), 300)));
  // A smaller size that lowers the price still changes it, so the test is for a delta other than
  // 0, not above 0.
  EXPECT_TRUE(showsSizeRow(preview(QStringLiteral("Small"), -200)));
  EXPECT_FALSE(showsSizeRow(preview(QStringLiteral("Small"), 0)));
  // A delta without a size label gives the row no name to show, so it is left out.
  EXPECT_FALSE(showsSizeRow(preview(std::nullopt, 300)));
}

ComboDetail combo(bool available, std::optional<QString> reason = std::nullopt) {
  return ComboDetail({.id = QStringLiteral("it-meal"),
                      .name = QStringLiteral("Meal"),
                      .priceMinor = 3500,
                      .available = available,
                      .unavailableReason = std::move(reason)});
}

// Prices are the same for a good and a refused quote, so the label and the button must follow ok,
// the code, the message and the needs.
ComboQuoteView quote(bool ok, std::optional<QString> code = std::nullopt, std::optional<QString> message = std::nullopt,
                     QList<ComboPickNeed> needs = {}) {
  return ComboQuoteView({.eachMinor = 3500,
                         .totalMinor = 3500,
                         .ok = ok,
                         .code = std::move(code),
                         .message = std::move(message),
                         .needs = std::move(needs)});
}

const QString kChoiceRequired = QStringLiteral("COMBO_PICK_CHOICE_REQUIRED");
// The last text is the one the button shows when a choice is missing.
const ComboPickNeed kNeed(QStringLiteral("s"), QStringLiteral("it-latte"), QString(), QStringLiteral("Choose milk"));

struct SaveCase {
  const char* name;
  ComboDetail combo;
  // nullopt stands for a quote that has not arrived, which differs from one that was refused: the
  // button keeps its normal label but is disabled.
  std::optional<ComboQuoteView> quote;
  bool replacesLine;
  const char* label;
  bool enabled;
};

class ComboSave : public ::testing::TestWithParam<SaveCase> {};

// Label and state are checked for the same input, since a refused combo must both explain itself
// and stay disabled.
TEST_P(ComboSave, LabelAndState) {
  const SaveCase& c = GetParam();
  EXPECT_EQ(comboSaveLabel(tr, c.combo, c.quote, c.replacesLine), QString::fromUtf8(c.label));
  EXPECT_EQ(comboCanSave(c.combo, c.quote, false), c.enabled);
  // Run for each case, also the one where the combo is available and the quote is good, so a
  // running save blocks the button by itself. Without this a second tap could save twice.
  EXPECT_FALSE(comboCanSave(c.combo, c.quote, true));  // never while a save runs
}

// The label is chosen in steps. An unavailable combo shows its reason, or "Not now" when it has
// none. A refused quote shows its first need, but just for the missing-choice code:
// "COMBO_SLOT_FULL" with the same need shows "Too many". After that comes the quote's message,
// then "Add" or "Update". A good quote's message is passed over. The button is enabled in one
// case, where the combo is available and the quote is ok.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComboSave,
    ::testing::Values(
        SaveCase{"NoQuoteYet", combo(true), std::nullopt, false, "Add", false},
        SaveCase{"NoQuoteYetEditing", combo(true), std::nullopt, true, "Update", false},
        SaveCase{"Ok", combo(true), quote(true, std::nullopt, QStringLiteral("ignored")), false, "Add", true},
        SaveCase{"FirstNeed", combo(true), quote(false, kChoiceRequired, QStringLiteral("Pick"), {kNeed}), false,
                 "Choose milk", false},
        SaveCase{"ChoiceRequiredWithoutNeeds", combo(true), quote(false, kChoiceRequired, QStringLiteral("Pick")), false,
                 "Pick", false},
        SaveCase{"ChoiceRequiredNoMessage", combo(true), quote(false, kChoiceRequired), true, "Update", false},
        SaveCase{"OtherCode", combo(true), quote(false, QStringLiteral("COMBO_SLOT_FULL"), QStringLiteral("Too many"),
                                                 {kNeed}),
                 false, "Too many", false},
        // Unavailable: its reason whatever the quote says, and never enabled.
        SaveCase{"Unavailable", combo(false, QStringLiteral("Sold out")), quote(true), false, "Sold out", false},
        SaveCase{"UnavailableNoReason", combo(false), quote(true), false, "Not now", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro::config
