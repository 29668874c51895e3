// The group card's rules: the chip each add-on gets, searches that never hide a pick, the collapsed
// summary, the required chip's key, and the search boxes' thresholds.
#include <gtest/gtest.h>

#include "feature_items/item_sheet_chips.h"

namespace kavro {
namespace {

// Add-ons differ only in id and name; the other two values are the same for all, so no result can
// depend on them.
ItemAddonView addon(const char* id, const char* name) {
  return ItemAddonView(QString::fromLatin1(id), QString::fromUtf8(name), QStringLiteral("syrup"), 150);
}

// Takes the first `count` of six add-ons, so the default group is van, car, haz in that order. The
// last three are there for the search threshold, which needs a group of six.
AddonGroup group(bool multi, int count = 3) {
  QList<ItemAddonView> all{addon("van", "Vanilla"), addon("car", "Caramel"), addon("haz", "Hazelnut"),
                           addon("min", "Mint"), addon("coc", "Coconut"), addon("gin", "Ginger")};
  return {QStringLiteral("syrups"), QStringLiteral("Syrups"), all.mid(0, count), multi, std::nullopt, true, 0};
}

// Writes the chips as one line in the order they came, so a single string comparison checks which
// chips there are, their kind and their order. An option that is not selected is its bare id, as
// in "van:x1 car haz:x3".
QString chipsOf(const QList<ChipChoice>& chips) {
  QStringList out;
  for (const ChipChoice& c : chips) {
    switch (c.kind) {
      // An unavailable chip is written without a quantity or a selection, even if the add-on is
      // picked.
      case ChipKind::unavailable: out << c.addonId + QStringLiteral(":off"); break;
      case ChipKind::quantity: out << QStringLiteral("%1:x%2").arg(c.addonId).arg(c.qty); break;
      case ChipKind::option: out << c.addonId + (c.selected ? QStringLiteral(":on") : QString()); break;
    }
  }
  return out.join(QLatin1Char(' '));
}

struct ChipCase {
  const char* name;
  bool multi;
  // The id of the single pick, or nullopt for none; picks in a multi group go through `quantities`
  // instead.
  std::optional<const char*> picked;
  QList<std::pair<QString, qint64>> quantities;
  bool unavailableCar;
  const char* search;
  // The expected chips in the notation of chipsOf.
  const char* chips;
  const char* summary;
  const char* key;
};

class GroupCardRules : public ::testing::TestWithParam<ChipCase> {};

// Builds one card from the case and puts it through three functions. Only groupChips is given the
// search text; the summary and the key are worked out from the card alone, so a search cannot
// change them.
TEST_P(GroupCardRules, ChipsSummaryAndRequiredKey) {
  const ChipCase& c = GetParam();
  GroupCardInputs card{group(c.multi), c.picked ? std::optional(QString::fromLatin1(*c.picked)) : std::nullopt, {}};
  for (const auto& [id, qty] : c.quantities) card.quantities.set(id, qty);
  if (c.unavailableCar)
    card.unavailableReason = [](const QString& id) {
      // Only "car" gets a reason; nullopt means the add-on can be had. In the other cases the
      // callback is left at its default.
      return id == QLatin1String("car") ? std::optional(QStringLiteral("Sold out")) : std::nullopt;
    };
  EXPECT_EQ(chipsOf(groupChips(card, QString::fromUtf8(c.search))), QString::fromLatin1(c.chips));
  EXPECT_EQ(groupSummary(card, QStringLiteral("order.none_chosen")), QString::fromUtf8(c.summary));
  EXPECT_EQ(requiredChipKey(card), QString::fromLatin1(c.key));
}

// Haz is set before van, yet chips and summary follow the group's order, and a quantity of 1 is
// written without "×1". "  zzz " matches no name, so only haz stays, held by its quantity. With
// car sold out at quantity 2 its chip turns to "car:off", while the summary still reads "Caramel
// ×2" and the key still ends in "ok".
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupCardRules,
    ::testing::Values(
        ChipCase{"SingleNothingPicked", false, std::nullopt, {}, false, "", "van car haz", "order.none_chosen",
                 "required-syrups-open"},
        ChipCase{"SinglePicked", false, "car", {}, false, "", "van car:on haz", "Caramel", "required-syrups-ok"},
        ChipCase{"MultiWithQuantitiesInListOrder", true, std::nullopt, {{"haz", 3}, {"van", 1}}, false, "",
                 "van:x1 car haz:x3", "Vanilla, Hazelnut ×3", "required-syrups-ok"},
        ChipCase{"SearchKeepsPicks", true, std::nullopt, {{"haz", 1}}, false, "  zzz ", "haz:x1", "Hazelnut",
                 "required-syrups-ok"},
        ChipCase{"SearchIgnoresCase", false, std::nullopt, {}, false, "CAR", "car", "order.none_chosen",
                 "required-syrups-open"},
        ChipCase{"UnavailableEvenWhenPicked", true, std::nullopt, {{"car", 2}}, true, "", "van car:off haz",
                 "Caramel ×2", "required-syrups-ok"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each threshold is checked on both sides: 5 and 6 add-ons, 4 and 5 optionals.
TEST(GroupCardRules, SearchBoxesFromSixAddonsAndFiveOptionals) {
  EXPECT_FALSE(cardHasSearch(group(true, 5)));
  EXPECT_TRUE(cardHasSearch(group(true, 6)));
  EXPECT_FALSE(optionalsHaveSearch(4));
  EXPECT_TRUE(optionalsHaveSearch(5));
}

TEST(GroupCardRules, OptionalsSearchKeepsSelectedOnes) {
  const auto field = [](const char* id, const char* name) {
    return OptionalFieldView(
        {.id = QString::fromLatin1(id), .name = QString::fromLatin1(name), .active = true});
  };
  const QList<OptionalFieldView> fields{field("ice", "No ice"), field("hot", "Extra hot"), field("lid", "No lid")};
  QStringList ids;
  // " NO " is trimmed and matched without case: it finds "No ice" and "No lid", while "Extra hot"
  // stays because it is selected. The order is that of `fields`.
  for (const OptionalFieldView& f : visibleOptionals(fields, {QStringLiteral("hot")}, QStringLiteral(" NO ")))
    ids << f.id();
  EXPECT_EQ(ids, (QStringList{"ice", "hot", "lid"}));
  ids.clear();
  // Only "No lid" matches now, so ice drops out and hot stays as the selected one.
  for (const OptionalFieldView& f : visibleOptionals(fields, {QStringLiteral("hot")}, QStringLiteral("lid"))) ids << f.id();
  EXPECT_EQ(ids, (QStringList{"hot", "lid"}));
}

}  // namespace
}  // namespace kavro
