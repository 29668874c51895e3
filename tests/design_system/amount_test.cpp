// Amount text both ways, the amount field's echo rule and its caps.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "design_system/amount_field.h"
#include "design_system/amount_text.h"
#include "design_system/design_support.h"
#include "design_system/field.h"
#include "harness/screens.h"

namespace kavro {
namespace {

// One typed text with the result expected from both parsers. textToMinor returns a plain number,
// so it answers 0 where there is no amount; amountTextToMinor can answer none. The two columns
// differ just where the text holds no ASCII digit.
struct ToMinorRow {
  const char* name;
  const char16_t* text;
  qint64 minor;
  std::optional<qint64> nullable;
};

class TextToMinor : public ::testing::TestWithParam<ToMinorRow> {};

TEST_P(TextToMinor, ConvertsAsTyped) {
  const ToMinorRow& r = GetParam();
  const QString text = QString::fromUtf16(r.text);
  EXPECT_EQ(textToMinor(text), r.minor);
  EXPECT_EQ(amountTextToMinor(text), r.nullable);
}

// Signs, commas and letters drop out before reading, so "-1,234.50 EGP" is read as 1234.50.
// Rounding needs care because 0.29 * 100 is a shade under 29 in floating point, and cutting it off
// would give 28; 1.005 * 100 falls just below 100.5 and gives 100, while 0.125 * 100 is exactly
// 12.5 and goes up to 13. Twelve whole digits are the limit, leading zeros aside. Text that has
// digits but can't be read, or passes the limit, gives 0 in both columns, not none.
INSTANTIATE_TEST_SUITE_P(
    Amounts, TextToMinor,
    ::testing::Values(ToMinorRow{"decimal", u"12.5", 1250, 1250}, ToMinorRow{"trailingPoint", u"12.", 1200, 1200},
                      ToMinorRow{"leadingPoint", u".5", 50, 50}, ToMinorRow{"whole", u"12", 1200, 1200},
                      ToMinorRow{"empty", u"", 0, std::nullopt}, ToMinorRow{"point", u".", 0, std::nullopt},
                      ToMinorRow{"twoPoints", u"1.2.3", 0, 0}, ToMinorRow{"lettersOnly", u"abc", 0, std::nullopt},
                      ToMinorRow{"signsAndCommasDropped", u"-1,234.50 EGP", 123450, 123450},
                      ToMinorRow{"floatProductRoundsUp", u"0.29", 29, 29},
                      ToMinorRow{"floatProductBelowHalf", u"1.005", 100, 100},
                      ToMinorRow{"halfAwayFromZero", u"0.125", 13, 13},
                      ToMinorRow{"leadingZerosDontCount", u"0000000000000012.5", 1250, 1250},
                      ToMinorRow{"largestAccepted", u"999999999999.99", 99999999999999, 99999999999999},
                      // Beyond the cap the text is no amount, however long.
                      ToMinorRow{"overCap", u"1000000000000", 0, 0},
                      ToMinorRow{"wouldOverflow", u"99999999999999999999999999", 0, 0},
                      ToMinorRow{"arabicDigitsAreNotAscii", u"\u0661\u0662", 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct ToTextRow {
  const char* name;
  qint64 minor;
  const char* text;
};

class MinorToText : public ::testing::TestWithParam<ToTextRow> {};

TEST_P(MinorToText, WritesTheEditingText) {
  const ToTextRow& r = GetParam();
  EXPECT_EQ(minorToText(r.minor), QString::fromLatin1(r.text));
  // The editing text reads back to the same amount (the sign aside).
  if (r.minor > 0 && r.minor < 100000000000000) {
    // The bounds keep to what the parser can return: it drops the minus sign, and 100000000000000
    // minor units would need a thirteenth whole digit, which it answers with 0.
    EXPECT_EQ(textToMinor(minorToText(r.minor)), r.minor);
  }
}

// Whole amounts are written without decimals and others with two. A sign must survive a whole part
// of 0, as in -5 to "-0.05". The lowest qint64 has no positive counterpart, so simply negating it
// first would overflow.
INSTANTIATE_TEST_SUITE_P(Amounts, MinorToText,
                         ::testing::Values(ToTextRow{"whole", 1200, "12"}, ToTextRow{"cents", 1250, "12.50"},
                                           ToTextRow{"small", 5, "0.05"}, ToTextRow{"zero", 0, "0"},
                                           ToTextRow{"negativeWhole", -200, "-2"},
                                           ToTextRow{"negativeCents", -5, "-0.05"},
                                           ToTextRow{"oddCents", 1999, "19.99"},
                                           ToTextRow{"lowest", std::numeric_limits<qint64>::min(),
                                                     "-92233720368547758.08"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A field takes no amount the core would refuse for its size: up to a thousand million, leading zeros
// and decimals past the cents aside.
TEST(AmountText, FitsUpToTheCoresLargestAmount) {
  // This limit is tighter than the parser's: 999999999999 can be read as an amount but does not
  // fit. One cent over a thousand million is refused, while the third decimal in 999999999.994 is
  // ignored. Commas do not hide the digits around them.
  EXPECT_TRUE(amountTextFits(u"1000000000"));
  EXPECT_TRUE(amountTextFits(u"999999999.994"));
  EXPECT_TRUE(amountTextFits(u"000000000000000001"));
  EXPECT_FALSE(amountTextFits(u"1000000000.01"));
  EXPECT_FALSE(amountTextFits(u"999999999999"));
  EXPECT_FALSE(amountTextFits(u"1000000000000"));
  EXPECT_FALSE(amountTextFits(u"1,000,000,000,000"));
}

// A caller that echoes every report back, as a form holding the amount does.
class AmountFieldTest : public ::testing::Test {
 protected:
  AmountFieldTest() {
    // The echo calls setValue from inside the field's own change report, so the field must cope
    // with being set while it is still handling a key. The lambdas read the field member when they
    // run, by which time it has been assigned.
    field = new KavroAmountField({.value = std::nullopt,
                                  .currency = QStringLiteral("EGP"),
                                  .onChanged =
                                      [this](qint64 v) {
                                        reported.push_back(v);
                                        field->setValue(v);
                                      },
                                  .onChangedNullable = [this](std::optional<qint64> v) { nullable.push_back(v); },
                                  .onSubmitted = [this](qint64 v) { submitted.push_back(v); }},
                                 &window);
    window.resize(400, 100);
    window.show();
    input()->setFocus();
  }
  QLineEdit* input() const { return field->field()->input(); }
  // One key event per character, carrying its text (QTest's key clicks know only ASCII).
  void type(const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      // sendEvent delivers at once, so the reports have been recorded by the time this returns.
      QApplication::sendEvent(input(), &press);
    }
  }

  // Declared before the window, so the clock is in place before a widget is built and is still
  // there when the window destroys the field.
  ScopedFakeClock clock;
  QWidget window;
  KavroAmountField* field;
  std::vector<qint64> reported;
  std::vector<std::optional<qint64>> nullable;
  std::vector<qint64> submitted;
};

TEST_F(AmountFieldTest, EchoKeepsTheTypedText) {
  // Written out afresh, 1200 would read "12" and the point would be lost, so the next 5 would make
  // "125". The field has to see that the echoed amount is what its text already means.
  type(QStringLiteral("12."));
  EXPECT_EQ(reported.back(), 1200);
  EXPECT_EQ(field->text(), "12.") << "the echoed 1200 leaves the trailing point";
  // The same holds here: 1250 written out would read "12.50", and the 0 typed next would make
  // "12.500".
  type(QStringLiteral("5"));
  EXPECT_EQ(reported.back(), 1250);
  EXPECT_EQ(field->text(), "12.5");
  type(QStringLiteral("0"));
  EXPECT_EQ(field->text(), "12.50") << "trailing zeros stay too";
}

TEST_F(AmountFieldTest, CallerValuesReplaceTheText) {
  type(QStringLiteral("12"));
  // The text stands for 1200, so 5000 can't be an echo and replaces it.
  field->setValue(5000);
  EXPECT_EQ(field->text(), "50");
  field->setValue(1999);
  EXPECT_EQ(field->text(), "19.99");
  field->setValue(std::nullopt);
  EXPECT_EQ(field->text(), "");
  type(QStringLiteral("7"));
  // Zero shows as an empty field here, although minorToText(0) gives "0".
  field->setValue(0);
  EXPECT_EQ(field->text(), "") << "0 empties the field";
}

TEST_F(AmountFieldTest, ArabicDigitsAndSeparatorFoldToTheSameAmount) {
  // Arabic-Indic digits and the Arabic decimal separator. textToMinor finds no amount in such
  // digits, so the field has to fold them to ASCII before it reads the text.
  type(QStringLiteral("\u0661\u0662\u066B\u0665"));
  EXPECT_EQ(field->text(), "12.5");
  EXPECT_EQ(reported.back(), 1250);
}

TEST_F(AmountFieldTest, DigitlessTextsReportZeroAndNone) {
  type(QStringLiteral("."));
  EXPECT_EQ(reported.back(), 0);
  EXPECT_EQ(nullable.back(), std::nullopt);
  QTest::keyClick(input(), Qt::Key_Backspace);
  EXPECT_EQ(reported.back(), 0);
  EXPECT_EQ(nullable.back(), std::nullopt);
  QTest::keyClick(input(), Qt::Key_Return);
  // The submit callback takes a plain number and can't say none, so an empty field submits 0.
  EXPECT_EQ(submitted, std::vector<qint64>{0}) << "submitting an empty field";
}

TEST_F(AmountFieldTest, AmountsBeyondWhatTheCoreTakesAreRefused) {
  type(QStringLiteral("999999999"));
  EXPECT_EQ(reported.back(), 99999999900);
  // The refused key leaves the text as it was. Decimals may still follow, because 999999999.99
  // stays under the limit.
  type(QStringLiteral("9"));
  EXPECT_EQ(field->text(), "999999999") << "a tenth whole digit would pass a thousand million";
  type(QStringLiteral(".99"));
  EXPECT_EQ(reported.back(), 99999999999);
  input()->clear();
  // Keeping just the leading digits of this figure would leave a believable but wrong amount in
  // the field.
  QApplication::clipboard()->setText(QStringLiteral("123456789012345678901234567890"));
  input()->paste();
  EXPECT_EQ(field->text(), "") << "a pasted figure too large to hold is refused whole";
}

// How the focus comes to an amount field: a tap on the text, a tap on the box around it (the currency
// label), Tab, or a page's own focus.
enum class FocusBy { tapOnText, tapOnBox, tab, page };
struct FocusCase {
  const char* name;
  FocusBy by;
};

class AmountFieldFocus : public ::testing::TestWithParam<FocusCase> {
 protected:
  AmountFieldFocus() {
    auto* column = new QVBoxLayout(&window);
    column->addWidget(before);
    column->addWidget(field);
    window.resize(400, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus starts in the other field, so that each way of focusing really brings it in from
    // elsewhere.
    before->field()->input()->setFocus(Qt::OtherFocusReason);
  }
  QLineEdit* input() const { return field->field()->input(); }
  void focus() {
    switch (GetParam().by) {
      case FocusBy::tapOnText:
        QTest::mouseClick(input(), Qt::LeftButton, {}, input()->rect().center());
        break;
      case FocusBy::tapOnBox:
        // Four pixels from the left edge, sent to the box widget itself, so the box has to pass
        // the focus on to its line edit.
        QTest::mouseClick(field->field(), Qt::LeftButton, {}, QPoint(4, field->field()->height() / 2));
        break;
      case FocusBy::tab:
        input()->setFocus(Qt::TabFocusReason);
        break;
      case FocusBy::page:
        input()->setFocus(Qt::OtherFocusReason);
        break;
    }
    // A failed ASSERT leaves just this helper; the calling test carries on after it.
    ASSERT_EQ(QApplication::focusWidget(), input());
  }

  ScopedFakeClock clock;
  QWidget window;
  // Both fields are made without a parent; adding them to the window's layout hands them over to
  // the window.
  KavroAmountField* before = new KavroAmountField({.currency = QStringLiteral("SAR")});
  KavroAmountField* field = new KavroAmountField(
      {.value = 2700, .currency = QStringLiteral("SAR"), .onChanged = [this](qint64 v) { field->setValue(v); }});
};

TEST_P(AmountFieldFocus, WhatTheSystemFilledIsReplacedWhatThePersonTypedIsEdited) {
  focus();
  // Were the caret merely placed in the filled text, the result would mix 27 and 30. The echoes of
  // 300 and 3000 while typing must not count as a new filling, or the next step would replace the
  // text too.
  QTest::keyClicks(input(), QStringLiteral("30"));
  EXPECT_EQ(field->text(), "30") << "typing replaces the filled 27";

  // The person's own amount: a tap at its end puts the caret there.
  before->field()->input()->setFocus(Qt::OtherFocusReason);
  // Two pixels from the right edge lies past the short text, so the caret lands after "30".
  QTest::mouseClick(input(), Qt::LeftButton, {}, QPoint(input()->width() - 2, input()->height() / 2));
  QTest::keyClicks(input(), QStringLiteral("5"));
  EXPECT_EQ(field->text(), "305");

  // Filled again by the caller: replaced again.
  field->setValue(1250);
  before->field()->input()->setFocus(Qt::OtherFocusReason);
  focus();
  QTest::keyClicks(input(), QStringLiteral("4"));
  EXPECT_EQ(field->text(), "4");
}

INSTANTIATE_TEST_SUITE_P(Ways, AmountFieldFocus,
                         ::testing::Values(FocusCase{"TapOnText", FocusBy::tapOnText},
                                           FocusCase{"TapOnBox", FocusBy::tapOnBox}, FocusCase{"Tab", FocusBy::tab},
                                           FocusCase{"Page", FocusBy::page}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AmountFieldGallery, EmptyTypedAndFocused) {
  // Each look gets its own clock and page, so no animation time or focus carries over to the next.
  for (const test::Look& look : test::kLooks) {
    ScopedFakeClock clock;
    test::ThemedPage page(look);
    auto* column = new QVBoxLayout(&page);
    column->setSpacing(16);
    column->setContentsMargins(24, 24, 24, 24);
    auto* empty = new KavroAmountField({.currency = QStringLiteral("EGP")});
    auto* filled = new KavroAmountField({.value = 125050, .currency = QStringLiteral("USD")});
    auto* focused = new KavroAmountField({.value = 1999, .currency = QStringLiteral("SAR")});
    for (QWidget* w : {(QWidget*)empty, (QWidget*)filled, (QWidget*)focused}) column->addWidget(w);
    page.resize(420, 330);
    page.show();
    QApplication::setActiveWindow(&page);
    focused->field()->input()->setFocus();
    // Gives the focus change 400 ms of fake time before the picture is taken.
    clock.advance(Millis{400});
    EXPECT_EQ(filled->text(), "1250.50");
    EXPECT_EQ(focused->field()->height(), KavroAmountField::kHeight);
    const QImage image(test::renderScreen(&page, QStringLiteral("amount_field_%1").arg(QLatin1StringView(look.name))));
    ASSERT_FALSE(image.isNull());
  }
}

}  // namespace
}  // namespace kavro
