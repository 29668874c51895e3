// Building a write-off from the waste screen's fields, stock quantities as text, and the ids a batch
// authorization of manager actions sends.
#include <gtest/gtest.h>

#include "records/waste_rules.h"

namespace kavro {
namespace {

struct QuantityCase {
  const char* name;
  const char* text;
  // Empty when the text must be refused.
  std::optional<double> value;
};

class WasteQuantity : public ::testing::TestWithParam<QuantityCase> {};

// Surrounding blanks are accepted, but the result must be a finite number above 0 and at most
// 100000. The bound itself passes and 100000.5 does not. Text such as inf and nan is listed
// because a number parser may accept it.
TEST_P(WasteQuantity, ParsesFiniteAndBounded) {
  EXPECT_EQ(waste::parseQuantity(QString::fromUtf8(GetParam().text)), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WasteQuantity,
    ::testing::Values(QuantityCase{"Decimal", "1.50", 1.5}, QuantityCase{"Blanks", "  2 ", 2.0},
                      QuantityCase{"Fraction", "0.125", 0.125}, QuantityCase{"Zero", "0", std::nullopt},
                      QuantityCase{"Negative", "-1", std::nullopt}, QuantityCase{"Word", "two", std::nullopt},
                      QuantityCase{"Empty", "", std::nullopt}, QuantityCase{"Infinity", "inf", std::nullopt},
                      QuantityCase{"Overflow", "1e999", std::nullopt}, QuantityCase{"NotANumber", "nan", std::nullopt},
                      QuantityCase{"AtTheBound", "100000", 100000.0},
                      QuantityCase{"AboveTheBound", "100000.5", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// One form is filled step by step, so the later checks rest on the fields set before them.
TEST(WasteInputs, BuiltOnlyWithAPickAndAQuantity) {
  waste::WasteForm form;
  form.quantityText = QStringLiteral("2");
  EXPECT_EQ(waste::buildInput(form), std::nullopt) << "nothing picked";

  form.targetId = QStringLiteral("it-latte");
  form.size = QStringLiteral("Small");
  form.unit = QStringLiteral("ml");  // left over from an ingredient: items go in pieces
  form.note = QStringLiteral("  ");
  // The input takes the item's size but not its leftover ml. The blank note and the reason that
  // was not set stay absent.
  EXPECT_EQ(waste::buildInput(form), WasteInput({.kind = QStringLiteral("menu_item"),
                                                 .targetId = QStringLiteral("it-latte"),
                                                 .size = QStringLiteral("Small"),
                                                 .quantity = 2.0,
                                                 .unit = QStringLiteral("pcs")}));

  // The pick is still there, so it is the quantity alone that stops the input from being built.
  form.quantityText = QStringLiteral("inf");
  EXPECT_EQ(waste::buildInput(form), std::nullopt);

  waste::WasteForm ingredient;
  ingredient.kind = waste::kIngredient;
  ingredient.targetId = QStringLiteral("ing-milk");
  // Sizes belong to menu items: this one is set only to show that an ingredient's input leaves it
  // out. The unit l, in contrast, is kept.
  ingredient.size = QStringLiteral("Small");
  ingredient.quantityText = QStringLiteral("1.50");
  ingredient.unit = QStringLiteral("l");
  ingredient.reason = QStringLiteral("spilled");
  ingredient.note = QStringLiteral(" jug dropped ");
  EXPECT_EQ(waste::buildInput(ingredient), WasteInput({.kind = QStringLiteral("ingredient"),
                                                       .targetId = QStringLiteral("ing-milk"),
                                                       .quantity = 1.5,
                                                       .unit = QStringLiteral("l"),
                                                       .reason = QStringLiteral("spilled"),
                                                       .note = QStringLiteral("jug dropped")}));
}

// Quantities are rounded to three decimals and lose their trailing zeros, so 1234.5678 becomes
// 1234.568 and 2.0 becomes 2. What rounds to nothing is a plain 0, without the minus sign that
// -0.0004 could leave behind.
TEST(WasteInputs, StockQuantitiesAsText) {
  EXPECT_EQ(waste::quantityText(2.0), QStringLiteral("2"));
  EXPECT_EQ(waste::quantityText(0.125), QStringLiteral("0.125"));
  EXPECT_EQ(waste::quantityText(1.2), QStringLiteral("1.2"));
  EXPECT_EQ(waste::quantityText(0.0004), QStringLiteral("0"));
  EXPECT_EQ(waste::quantityText(-0.0004), QStringLiteral("0"));
  EXPECT_EQ(waste::quantityText(1234.5678), QStringLiteral("1234.568"));
}

ManagerActionView action(const char* id) {
  return ManagerActionView({.id = QString::fromLatin1(id),
                            .status = QStringLiteral("pending"),
                            .title = QStringLiteral("Waste"),
                            .createdAt = QStringLiteral("2026-12-14T09:00:00Z")});
}

TEST(ManagerReview, ChoosingRowsAndTheIdsSent) {
  const QList<ManagerActionView> listed{action("a"), action("b"), action("c")};
  // An empty list means that no choice has been made, and then every row counts as chosen.
  QList<QString> chosen;
  EXPECT_TRUE(review::isChosen(chosen, QStringLiteral("b")));
  // Not narrowed: still every listed id, explicitly.
  EXPECT_EQ(review::idsToAuthorize(chosen, listed), (QList<QString>{"a", "b", "c"}));

  // Leaving b out of an untouched choice has to write down the others, a and c, since the empty
  // list cannot express that.
  chosen = review::toggled(chosen, listed, QStringLiteral("b"));
  EXPECT_EQ(chosen, (QList<QString>{"a", "c"}));
  EXPECT_FALSE(review::isChosen(chosen, QStringLiteral("b")));
  // A row chosen again goes to the end. The list now names all three rows and stays explicit
  // instead of going back to empty, and the ids are sent in this order, not in the listed one.
  chosen = review::toggled(chosen, listed, QStringLiteral("b"));
  EXPECT_EQ(chosen, (QList<QString>{"a", "c", "b"}));
  EXPECT_EQ(review::idsToAuthorize(chosen, listed), (QList<QString>{"a", "c", "b"}));

  // A row a refresh took away is not sent.
  EXPECT_EQ(review::idsToAuthorize(chosen, {action("c")}), QList<QString>{"c"});
  // Nothing listed: nothing to authorize.
  EXPECT_TRUE(review::idsToAuthorize({}, {}).isEmpty());

  // Removing the last chosen row shows every row as chosen again.
  const QList<ManagerActionView> one{action("a")};
  // With one row listed, taking it out leaves the empty list, which is the same value as no choice
  // made. Code that needs "nothing chosen" cannot read it from this list.
  EXPECT_TRUE(review::toggled({}, one, QStringLiteral("a")).isEmpty());
}

}  // namespace
}  // namespace kavro
