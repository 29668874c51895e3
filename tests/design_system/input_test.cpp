/*
 * Exercises the number-field filter, the on-screen Done bar and the delayed focus of pages that
 * slide in, all on a fake clock so that frames and animations pass only when a test advances them.
 * The filter tests are tables of typed text and expected text, plus one run through a real
 * QLineEdit. The Done bar tests work on one process-wide holder: a field claims it, releases it or
 * dies, and the bar appears when a claim and a keyboard inset coincide. Because that holder
 * outlives a test, the fixtures let go of it in their destructors. The focus tests push routes on
 * a Navigator and step through the entrance.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "design_system/focus.h"
#include "design_system/input.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

using Settings = KavroDigitsSettings;

// Everything off: only digits get through, so "1.5" becomes "15".
const Settings kDigits{};
const Settings kDecimal{.allowDecimal = true};
// With commaIsPoint a comma counts as the decimal point, so "12,5" becomes "12.5"; under kDecimal
// alone the comma is dropped and gives "125".
const Settings kCommaDecimal{.allowDecimal = true, .commaIsPoint = true};
const Settings kPhone{.extraChars = QStringLiteral("+()- ")};
const Settings kDate{.extraChars = QStringLiteral("-/")};
// Letters are let in and come out as capitals, but only Latin ones: the table expects an Arabic
// letter to vanish.
const Settings kCode{.extraChars = QStringLiteral("-"), .allowLetters = true};

// One edit and its expected result. Both cursors count UTF-16 code units, as QString does, so an
// emoji moves the cursor by two.
struct FilterRow {
  const char* name;
  Settings settings;
  const char16_t* typed;
  int cursor;
  const char16_t* shown;
  int shownCursor;
};

class DigitsFilter : public ::testing::TestWithParam<FilterRow> {};

// The cursor is kept by its distance from the end of the text. For "12a34" with the cursor at 3
// that distance is 2, and "1234" has length 4, so the cursor lands at 2. If more was removed after
// the cursor than the rest can hold, it stops at 0: "abc1" at 0 gives 1 - 4 = -3, clamped to 0.
TEST_P(DigitsFilter, FoldsThenKeepsWhatTheFieldAllowsWithTheCursorTheSameDistanceFromTheEnd) {
  const FilterRow& row = GetParam();
  const KavroDigitsFormatter filter(row.settings);
  const KavroTextEdit shown = filter.formatEditUpdate({QString::fromUtf16(row.typed), row.cursor});
  EXPECT_EQ(shown.text, QString::fromUtf16(row.shown));
  EXPECT_EQ(shown.cursor, row.shownCursor);
}

// The rows pair each rule with the setting that switches it. Folding comes before filtering, which
// is why U+066B survives as a point under kDecimal while the thousands separator U+066C is
// dropped. When several points are present the first one stays, even if the cursor shows that it
// was the later one typed.
INSTANTIATE_TEST_SUITE_P(
    Table, DigitsFilter,
    ::testing::Values(
        FilterRow{"arabic_indic_digits", kDigits, u"\u0661\u0662\u0663", 3, u"123", 3},
        FilterRow{"extended_arabic_indic_digits", kDigits, u"\u06F4\u06F5\u06F6", 3, u"456", 3},
        FilterRow{"thousands_separator_dropped", kDigits, u"\u0661\u066C\u0662\u0663\u0664", 5, u"1234", 4},
        FilterRow{"arabic_decimal_separator_is_a_point", kDecimal, u"\u0661\u0662\u066B\u0665", 4, u"12.5", 4},
        FilterRow{"letters_dropped_from_digits", kDigits, u"1a2b3", 5, u"123", 3},
        FilterRow{"point_dropped_without_decimal", kDigits, u"1.5", 3, u"15", 2},
        FilterRow{"only_the_first_point_pasted", kDecimal, u"12.5.0", 6, u"12.50", 5},
        FilterRow{"second_point_typed_mid_text", kDecimal, u"1..5", 2, u"1.5", 1},
        FilterRow{"comma_dropped_by_default", kDecimal, u"12,5", 4, u"125", 3},
        FilterRow{"comma_as_the_point", kCommaDecimal, u"12,5", 4, u"12.5", 4},
        FilterRow{"comma_after_a_point_dropped", kCommaDecimal, u"1.2,5", 5, u"1.25", 4},
        FilterRow{"code_capitals", kCode, u"ab-12", 5, u"AB-12", 5},
        FilterRow{"code_drops_arabic_letters", kCode, u"ab-\u063912", 6, u"AB-12", 5},
        FilterRow{"date_separators_kept", kDate, u"12/05-2026", 10, u"12/05-2026", 10},
        FilterRow{"typed_in_the_middle", kDigits, u"12a34", 3, u"1234", 2},
        FilterRow{"cursor_clamped_at_start", kDigits, u"abc1", 0, u"1", 0},
        FilterRow{"emoji_is_one_character_and_dropped", kDigits, u"1\U0001F600" u"2", 3, u"12", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Each character here is an ASCII digit or listed in extraChars, so nothing may change. The cursor
// sits at 4, inside the text, to catch a filter that would send it to the end.
TEST(DigitsFilter, AnUnchangedTextComesBackAsTypedSelectionAndAll) {
  const KavroDigitsFormatter phone(kPhone);
  const KavroTextEdit typed{QStringLiteral("+20 (10) 123-4567"), 4};
  EXPECT_EQ(phone.formatEditUpdate(typed), typed);
}

// The formatter also serves as a QValidator, and QLineEdit hands it text and cursor by reference,
// so it can rewrite a commit instead of refusing it. The stray x is dropped and the three digits
// are folded in one step.
TEST(DigitsFilter, FoldsWhatAnInputMethodCommitsIntoALineEdit) {
  QLineEdit edit;
  KavroDigitsFormatter pin(kDigits);
  edit.setValidator(&pin);
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf16(u"\u0661\u0662x\u0663"));
  QApplication::sendEvent(&edit, &commit);
  EXPECT_EQ(edit.text(), QStringLiteral("123"));
  EXPECT_EQ(edit.cursorPosition(), 3);
}

// Folding alone does no filtering: the Arabic letters and the space stay, and only the digit
// U+0667 turns into 7.
TEST(DigitsFilter, FoldDigitsKeepsEverythingElse) {
  EXPECT_EQ(KavroDigitsFormatter::foldDigits(u"\u0627\u0644\u0637\u0627\u0648\u0644\u0629 \u0667"),
            QString::fromUtf16(u"\u0627\u0644\u0637\u0627\u0648\u0644\u0629 7"));
}

// A null digit means that the text must not be read as a digit key.
struct TypedRow {
  const char* name;
  const char16_t* text;
  std::optional<int> digit;
};

class TypedDigit : public ::testing::TestWithParam<TypedRow> {};

// Three digit ranges are accepted: ASCII, U+0660 to U+0669 and U+06F0 to U+06F9. The rows test
// both ends of the two Arabic ranges and neighbours just outside them, such as U+065F and U+06FA.
// A Devanagari digit, a text of two digits and an empty text all give nullopt.
TEST_P(TypedDigit, IsTheDigitOfAnyScriptAndNothingElse) {
  EXPECT_EQ(KavroDigitsFormatter::typedDigit(QStringView(GetParam().text)), GetParam().digit);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TypedDigit,
    ::testing::Values(TypedRow{"asciiZero", u"0", 0}, TypedRow{"asciiNine", u"9", 9},
                      TypedRow{"arabicIndicZero", u"\u0660", 0}, TypedRow{"arabicIndicSeven", u"\u0667", 7},
                      TypedRow{"arabicIndicNine", u"\u0669", 9}, TypedRow{"extendedZero", u"\u06F0", 0},
                      TypedRow{"extendedFour", u"\u06F4", 4}, TypedRow{"extendedNine", u"\u06F9", 9},
                      TypedRow{"beforeArabicIndic", u"\u065F", std::nullopt},
                      TypedRow{"afterArabicIndic", u"\u066A", std::nullopt},
                      TypedRow{"decimalSeparator", u"\u066B", std::nullopt},
                      TypedRow{"afterExtended", u"\u06FA", std::nullopt},
                      TypedRow{"devanagariDigit", u"\u0967", std::nullopt}, TypedRow{"letter", u"a", std::nullopt},
                      TypedRow{"twoDigits", u"12", std::nullopt}, TypedRow{"empty", u"", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the Done-bar holder ----

class DoneHolder : public ::testing::Test {
 protected:
  // Whatever still holds the bar is released here, because the holder is shared by the whole
  // process and would otherwise point at a widget of a finished test. The body runs before the
  // members are destroyed, so the widgets and the clock are still alive.
  ~DoneHolder() override {
    KavroKeyboardDone::release(KavroKeyboardDone::node());
    clock.flush();
  }
  // Declared before the widgets, so it is destroyed after them.
  ScopedFakeClock clock;
  QWidget a;
  QWidget b;
};

// Three changes are expected: the claim by a, the claim by b and the release by b. The second
// claim by a and the late release by a must not count, since a field losing focus may release
// after the next one has already claimed.
TEST_F(DoneHolder, AReleaseByAFieldThatNoLongerHoldsTheBarChangesNothing) {
  int changes = 0;
  QObject::connect(&KavroKeyboardDone::instance(), &KavroKeyboardDone::nodeChanged, &a, [&] { ++changes; });
  KavroKeyboardDone::claim(&a);
  KavroKeyboardDone::claim(&a);
  EXPECT_EQ(changes, 1) << "claiming again notifies nobody";
  KavroKeyboardDone::claim(&b);
  KavroKeyboardDone::release(&a);
  EXPECT_EQ(KavroKeyboardDone::node(), &b);
  KavroKeyboardDone::release(&b);
  EXPECT_EQ(KavroKeyboardDone::node(), nullptr);
  EXPECT_EQ(changes, 3);
}

// A claim made while a frame is being stepped is put off until that frame is over. Inside the
// callback the node therefore still reads null, and seenInFrame starts as &b so that a null value
// also proves the callback ran.
TEST_F(DoneHolder, AClaimWhileAFrameStepsLandsAfterThatFrame) {
  QWidget* seenInFrame = &b;
  Timer frame = clock.nextFrame([&](Millis) {
    KavroKeyboardDone::claim(&a);
    seenInFrame = KavroKeyboardDone::node();
  });
  clock.advance(Clock::kFrameInterval);
  EXPECT_EQ(seenInFrame, nullptr);
  EXPECT_EQ(KavroKeyboardDone::node(), &a) << "stored by the post-frame callback";
}

TEST_F(DoneHolder, AHolderThatIsDestroyedLetsTheBarGo) {
  auto* gone = new QWidget;
  KavroKeyboardDone::claim(gone);
  delete gone;
  EXPECT_EQ(KavroKeyboardDone::node(), nullptr);
}

// ---- the Done bar ----

class DoneBarTest : public ::testing::Test {
 protected:
  // The window has no layout, so the host gets its geometry by hand; the bar positions below are
  // worked out from these 400 by 800 pixels. The window is made active because hasFocus() is true
  // only in an active window.
  DoneBarTest() {
    page = new QWidget;
    auto* column = new QVBoxLayout(page);
    first = new QLineEdit;
    second = new QLineEdit;
    column->addWidget(first);
    column->addWidget(second);
    column->addStretch();
    host = new KavroKeyboardDoneBar(page, &window);
    window.resize(400, 800);
    host->setGeometry(window.rect());
    window.show();
    QApplication::setActiveWindow(&window);
  }
  ~DoneBarTest() override {
    KavroKeyboardDone::release(KavroKeyboardDone::node());
    clearMediaOverride(&window);
  }
  // Pretends that the on-screen keyboard covers the lowest inset pixels of the window; 0 means
  // closed.
  void keyboard(qreal inset) { overrideMedia(&window, MediaOverride{.keyboardInset = inset}); }

  ScopedFakeClock clock;
  QWidget window;
  QWidget* page;
  QLineEdit* first;
  QLineEdit* second;
  KavroKeyboardDoneBar* host;
};

// Both conditions are dropped in turn. Closing the keyboard hides the bar but leaves the claim
// with first, and releasing the claim hides it while the keyboard is still open. With an inset of
// 300 the 44 pixel bar starts at 800 - 300 - 44 = 456.
TEST_F(DoneBarTest, ShownOnlyWhileAFieldHoldsItAndTheKeyboardIsOpen) {
  KavroKeyboardDone::claim(first);
  EXPECT_FALSE(host->isBarShown()) << "a hardware keyboard has no inset: no bar";
  keyboard(300);
  ASSERT_TRUE(host->isBarShown());
  EXPECT_EQ(host->bar()->geometry(), QRect(0, 800 - 300 - 44, 400, 44)) << "right on top of the keyboard";
  keyboard(0);
  EXPECT_FALSE(host->isBarShown()) << "the keyboard closed by other means takes the bar with it";
  EXPECT_EQ(KavroKeyboardDone::node(), first);
  keyboard(280);
  KavroKeyboardDone::release(first);
  EXPECT_FALSE(host->isBarShown());
}

TEST_F(DoneBarTest, TheButtonTakesTheFocusFromTheHolder) {
  keyboard(300);
  first->setFocus();
  ASSERT_TRUE(first->hasFocus());
  KavroKeyboardDone::claim(first);
  QTest::mouseClick(host->doneButton(), Qt::LeftButton);
  EXPECT_FALSE(first->hasFocus());
  EXPECT_FALSE(second->hasFocus()) << "the focus goes nowhere: the keyboard closes";
}

// The label is process-wide, so the last line puts the default back for later tests; the checks
// before it are all EXPECT, which lets a failing run still reach it. QRect::right() is left +
// width - 1, hence the + 1 when the gap of 12 is measured from the end edge.
TEST_F(DoneBarTest, TheButtonReadsTheLabelAtTheEndOfTheReadingDirection) {
  KavroKeyboardDone::setLabel(QStringLiteral("Fertig"));
  keyboard(300);
  KavroKeyboardDone::claim(first);
  QWidget* button = host->doneButton();
  EXPECT_EQ(button->accessibleName(), QStringLiteral("Fertig"));
  EXPECT_GE(button->width(), 64);
  EXPECT_EQ(button->height(), 44);
  EXPECT_EQ(button->geometry().right() + 1, 400 - 12);
  window.setLayoutDirection(Qt::RightToLeft);
  EXPECT_EQ(button->geometry().left(), 12);
  window.setLayoutDirection(Qt::LeftToRight);
  KavroKeyboardDone::setLabel(QCoreApplication::translate("KavroKeyboardDone", "Done"));
}

// ---- entrance focus ----

class EntranceFocusTest : public ::testing::Test {
 protected:
  // The home page needs its own entrance finished before a test pushes another route, so the clock
  // moves on 500 ms.
  EntranceFocusTest() {
    window.resize(400, 600);
    nav = new Navigator(&window);
    nav->setGeometry(window.rect());
    nav->pushRoute(std::make_unique<PageRoute>([] { return new QWidget; }, Route::Settings{"home"}));
    window.show();
    QApplication::setActiveWindow(&window);
    clock.advance(Millis{500});
  }
  // Pushes a page holding one field that asks for the focus after the entrance.
  QLineEdit* pushFieldPage() {
    // Filled in by the page builder through a reference, so the builder has to run before
    // pushRoute returns.
    QLineEdit* field = nullptr;
    nav->pushRoute(std::make_unique<PageRoute>(
        [&] {
          auto* page = new QWidget;
          auto* other = new QLineEdit(page);
          // This field comes first in the tab order, so focus on the other one can't be explained
          // by Qt's default choice.
          other->setObjectName("first in the tab order");
          field = new QLineEdit(page);
          field->move(0, 60);
          EntranceFocus::focusAfterEntrance(page, field);
          return page;
        },
        Route::Settings{"form"}));
    return field;
  }

  ScopedFakeClock clock;
  QWidget window;
  Navigator* nav;
};

// The two steps fall on either side of the end of the entrance: at 120 ms it is running, at 320 ms
// it is over.
TEST_F(EntranceFocusTest, WaitsForTheEntranceToComplete) {
  QLineEdit* field = pushFieldPage();
  clock.advance(Millis{120});
  EXPECT_FALSE(field->hasFocus()) << "still sliding in";
  clock.advance(Millis{200});
  EXPECT_TRUE(field->hasFocus());
}

// The pop at 100 ms interrupts the entrance. The page may be deleted with its field, so the check
// goes through a QPointer, which turns null in that case.
TEST_F(EntranceFocusTest, APageClosedBeforeItCameInNeverTakesTheFocus) {
  QLineEdit* field = pushFieldPage();
  QPointer<QLineEdit> watched = field;
  clock.advance(Millis{100});
  nav->pop();
  clock.advance(Millis{1000});
  EXPECT_TRUE(!watched || !watched->hasFocus());
}

// Without an entrance to wait for, the request is still not carried out at once but after one
// frame. The second half puts a field on the home page, which came in long ago, and expects the
// same delay.
TEST_F(EntranceFocusTest, OutsideAnyRouteOrOnAPageThatHasComeInTheFocusComesAfterTheFirstFrame) {
  QWidget loose;
  auto* first = new QLineEdit(&loose);
  auto* second = new QLineEdit(&loose);
  loose.show();
  QApplication::setActiveWindow(&loose);
  ASSERT_TRUE(first->hasFocus());
  EntranceFocus::focusAfterEntrance(&loose, second);
  EXPECT_FALSE(second->hasFocus());
  clock.advance(Clock::kFrameInterval);
  EXPECT_TRUE(second->hasFocus());

  QApplication::setActiveWindow(&window);
  auto* settled = new QLineEdit;
  settled->setParent(nav->top()->page());
  // A child added to a parent that is already visible stays hidden until shown, and a hidden
  // widget can't hold the focus.
  settled->show();
  EntranceFocus::focusAfterEntrance(settled, settled);
  clock.advance(Clock::kFrameInterval);
  EXPECT_TRUE(settled->hasFocus());
}

}  // namespace
}  // namespace kavro
