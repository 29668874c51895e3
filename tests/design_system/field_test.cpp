/*
 * Drives real KavroField widgets through committed text, key presses, mouse clicks and focus
 * changes, then checks what the field shows, stores and reports. A table test covers each listed
 * kind's keyboard, filter, direction and action key. The later fixtures put fields into a shown,
 * active window, since focus is what starts the ring animation, the Done bar and the scrolling
 * above the keyboard. Time comes from a fake clock, so a test triggers something, advances the
 * clock and then looks. The Done bar's holder and the refusal sentence are shared across fields,
 * so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "harness/typed_keys.h"
#include "design_system/field.h"
#include "design_system/tokens/kavro_colors.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

// What a soft keyboard does: commits text at the cursor.
void type(QWidget* input, const QString& text) {
  // An input method event carries a whole string in one go and sends no key events, so a field
  // that filtered key presses alone would let this text through. sendEvent delivers it
  // synchronously, so callers can check the result on the next line.
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(input, &commit);
}

// Sends a press and a release of Return, the hardware route to submitting. It does not go through
// the action key that enterKeyOf reads.
void pressEnter(QWidget* input) {
  QTest::keyClick(input, Qt::Key_Return);
}

// The value comes back as a QVariant holding an int, so it is converted before the cast. This is
// the same query a platform keyboard makes to label its action key.
Qt::EnterKeyType enterKeyOf(QWidget* input) {
  return Qt::EnterKeyType(input->inputMethodQuery(Qt::ImEnterKeyType).toInt());
}

// One kind of field with what is expected of it: the answers of the free functions first, then
// what the built widget does when `typed` is entered.
struct KindRow {
  const char* name;
  KavroFieldKind kind;
  KavroKeyboardType keyboard;
  bool ltr;
  bool doneBar;
  KavroInputAction action;
  Qt::EnterKeyType enterKey;
  // UTF-16 literals, because the rows contain Arabic digits and letters. `shown` is the text after
  // filtering, and it equals `typed` where the kind lets everything in the sample through.
  const char16_t* typed;
  const char16_t* shown;
};

class FieldKinds : public ::testing::TestWithParam<KindRow> {};

TEST_P(FieldKinds, KeyboardFilterDirectionAndActionKey) {
  const KindRow& row = GetParam();
  EXPECT_EQ(keyboardTypeOf(row.kind), row.keyboard);
  EXPECT_EQ(forcesLtr(row.kind), row.ltr);
  EXPECT_EQ(needsDoneBar(row.kind), row.doneBar);
  EXPECT_EQ(defaultActionOf(row.kind), row.action);
  // Ties two columns together: a kind without an action key must have the Done bar, and a kind
  // with one must not. A new row that sets just one of the two fails here.
  EXPECT_EQ(row.action == KavroInputAction::none, row.doneBar) << "no action key exactly where the bar is";

  QWidget window;
  // With a right-to-left window, a field that merely inherits its direction ends up right to left,
  // so a left-to-right result proves that the field forced it.
  window.setLayoutDirection(Qt::RightToLeft);
  KavroTextController text;
  auto* field = new KavroField(&text, {.kind = row.kind}, &window);
  QLineEdit* input = field->input();
  type(input, QString::fromUtf16(row.typed));
  EXPECT_EQ(text.text(), QString::fromUtf16(row.shown));
  EXPECT_EQ(input->layoutDirection(), row.ltr ? Qt::LeftToRight : Qt::RightToLeft);
  EXPECT_EQ(enterKeyOf(input), row.enterKey);

  const Qt::InputMethodHints hints = input->inputMethodHints();
  // Expected from the kind rather than from a column: pin and password hide their text, and both
  // the echo mode and the input method hint have to say so.
  const bool obscured = row.kind == KavroFieldKind::pin || row.kind == KavroFieldKind::password;
  EXPECT_EQ(input->echoMode(), obscured ? QLineEdit::Password : QLineEdit::Normal);
  EXPECT_EQ(hints.testFlag(Qt::ImhHiddenText), obscured);
  EXPECT_EQ(hints.testFlag(Qt::ImhNoPredictiveText), row.kind != KavroFieldKind::note)
      << "suggestions only for notes";
  EXPECT_EQ(hints.testFlag(Qt::ImhNoTextHandles), row.kind == KavroFieldKind::pin);
  EXPECT_EQ(hints.testFlag(Qt::ImhPreferUppercase), row.kind == KavroFieldKind::code);
}

using K = KavroFieldKind;
using B = KavroKeyboardType;
using A = KavroInputAction;

// Samples are chosen to hit the filters. Phone turns the Arabic 20 into Latin digits, keeps plus,
// spaces, brackets and hyphen, and drops "ab", giving "+20 (10) -1". Decimal reads U+066B as the
// point, so the later "." is a second point and is dropped while its 0 stays: "12.50". Digits
// drops both the letter and the point. Text keeps its Arabic digit as typed, so conversion is not
// general. The first member names the test, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldKinds,
    ::testing::Values(
        KindRow{"text", K::text, B::text, false, false, A::done, Qt::EnterKeyDone, u"Hi \u0661", u"Hi \u0661"},
        KindRow{"name", K::name, B::name, false, false, A::done, Qt::EnterKeyDone, u"\u0633\u0627\u0631\u0629",
                u"\u0633\u0627\u0631\u0629"},
        KindRow{"note", K::note, B::multiline, false, false, A::newline, Qt::EnterKeyReturn, u"no ice", u"no ice"},
        KindRow{"search", K::search, B::text, false, false, A::search, Qt::EnterKeySearch, u"latte", u"latte"},
        KindRow{"phone", K::phone, B::phone, true, true, A::none, Qt::EnterKeyDefault, u"+\u0662\u0660 (10) ab-1",
                u"+20 (10) -1"},
        KindRow{"digits", K::digits, B::number, true, true, A::none, Qt::EnterKeyDefault, u"\u0661\u0662a3.",
                u"123"},
        KindRow{"decimal", K::decimal, B::decimal, true, true, A::none, Qt::EnterKeyDefault,
                u"\u0661\u0662\u066B\u0665.0", u"12.50"},
        KindRow{"code", K::code, B::visiblePassword, true, false, A::done, Qt::EnterKeyDone, u"ab-12?", u"AB-12"},
        KindRow{"pin", K::pin, B::number, true, true, A::none, Qt::EnterKeyDefault, u"\u0661\u0662\u0663x",
                u"123"},
        KindRow{"email", K::email, B::email, true, false, A::done, Qt::EnterKeyDone, u"a@b.co", u"a@b.co"},
        KindRow{"password", K::password, B::text, false, false, A::done, Qt::EnterKeyDone, u"s3cret!",
                u"s3cret!"},
        KindRow{"url", K::url, B::url, true, false, A::done, Qt::EnterKeyDone, u"10.0.0.5:9100", u"10.0.0.5:9100"},
        KindRow{"date", K::date, B::datetime, true, true, A::none, Qt::EnterKeyDefault,
                u"\u0661\u0662/\u0660\u0665-x", u"12/05-"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a field in a window ----

class FieldTest : public ::testing::Test {
 protected:
  // The window is shown and made active before a test adds fields, because a widget in an inactive
  // or hidden window does not report having the focus.
  FieldTest() {
    window.resize(400, 800);
    column = new QVBoxLayout(&window);
    window.show();
    QApplication::setActiveWindow(&window);
  }
  ~FieldTest() override {
    // Runs in the destructor body, while the window and the clock are both still alive; members
    // are destroyed after it. The override was set for this window, so it is removed before the
    // window goes.
    clearMediaOverride(&window);
    clock.flush();
  }
  // Without a controller the test reads the text through the field itself. The layout gives the
  // field to the window, which deletes it, so tests need not.
  KavroField* add(KavroFieldOptions options, KavroTextController* controller = nullptr) {
    auto* field = new KavroField(controller, std::move(options));
    column->addWidget(field);
    // The window is already visible, and a layout shows a late child through a posted event.
    // Showing it here makes it ready for focus without running the event loop.
    field->show();
    return field;
  }
  // Comfortably longer than the 220 ms focus and scroll animations, so what follows sees their end
  // state.
  void settle() { clock.advance(Millis{500}); }

  // Declared first, so it exists before the window and its fields and is destroyed after them.
  // Moving it below the window would let widgets outlive the clock they run on.
  ScopedFakeClock clock;
  QWidget window;
  QVBoxLayout* column;
};

TEST_F(FieldTest, MaxLengthCountsWhatIsLeftAfterFilteringAndAFullFieldRefusesMore) {
  std::vector<QString> changes;
  KavroField* pin = add({.kind = K::pin, .onChanged = [&](const QString& t) { changes.push_back(t); }, .maxLength = 6});
  QLineEdit* input = pin->input();
  // Eight characters, more than the limit of 6, but five once the letters are gone. Counting
  // before filtering would cut off the 5.
  type(input, QStringLiteral("12a3b4c5"));
  EXPECT_EQ(pin->text(), QStringLiteral("12345")) << "five digits after filtering: within the limit";
  type(input, QString::fromUtf16(u"\u0666"));
  EXPECT_EQ(pin->text(), QStringLiteral("123456"));
  // The cursor is put in the middle to tell refusing from cutting: inserting the 7 and then
  // trimming to six would give "127345" instead of leaving "123456" alone.
  input->setCursorPosition(2);
  type(input, QStringLiteral("7"));
  EXPECT_EQ(pin->text(), QStringLiteral("123456")) << "a seventh digit is refused";
  EXPECT_EQ(input->cursorPosition(), 2);
  EXPECT_EQ(changes, (std::vector<QString>{"12345", "123456"})) << "a refused key changes nothing";

  KavroField* code = add({.kind = K::code, .maxLength = 4});
  // insert() replaces typing here. The text becomes "AB-CDEF", and the first four characters,
  // hyphen included, remain. So an overlong entry into a field with room is shortened, while a
  // full field takes nothing.
  code->input()->insert(QStringLiteral("ab-cdef"));
  EXPECT_EQ(code->text(), QStringLiteral("AB-C")) << "a longer paste is cut";
}

struct KeyboardRow {
  const char* name;
  KavroFieldKind kind;
  const char16_t* typed;
  const char* shown;
};

// Unlike the table test above, which commits a string in one event, this goes through key events,
// where the filter sees one character at a time.
class FieldKeyboardDigits : public FieldTest, public ::testing::WithParamInterface<KeyboardRow> {};

// Keys of an Arabic layout, one by one as a hardware keyboard sends them: the same digits.
TEST_P(FieldKeyboardDigits, EnterAsTheDigitsTheyAre) {
  KavroField* field = add({.kind = GetParam().kind});
  field->input()->setFocus();
  test::typeKeys(field->input(), QString::fromUtf16(GetParam().typed));
  EXPECT_EQ(field->text(), QString::fromLatin1(GetParam().shown));
}

// The digits row uses the extended digits from U+06F0 on, the others those from U+0660 on; both
// blocks must come out as Latin digits. In the decimal row the separator is a key of its own and
// becomes the point.
INSTANTIATE_TEST_SUITE_P(
    Keys, FieldKeyboardDigits,
    ::testing::Values(KeyboardRow{"pin", K::pin, u"\u0664\u0668\u0662\u0661", "4821"},
                      KeyboardRow{"digits", K::digits, u"\u06F1\u06F2", "12"},
                      KeyboardRow{"decimal", K::decimal, u"\u0661\u0662\u066B\u0665", "12.5"},
                      KeyboardRow{"phone", K::phone, u"+\u0669\u0666\u0666 \u0665", "+966 5"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a NUL refused at the field ----

struct NulRow {
  const char* name;
  KavroFieldKind kind;
  // Receives the inner line edit, so a row can use its paste, insert or event handling directly.
  std::function<void(QLineEdit*, const QString&)> enter;  // how the text arrives
};

class FieldNul : public FieldTest, public ::testing::WithParamInterface<NulRow> {};

// No stored text can hold a NUL: whether typed through an input method, pasted or inserted, into a
// text, a note or a figure, it is refused at the field, which keeps what it had and says why just
// below; the caller hears no change. The sentence goes after a while, or with the next edit.
TEST_P(FieldNul, IsRefusedAtTheFieldWithTheSentence) {
  // The sentence is static and shared by all fields, so the previous one is kept and put back at
  // the end.
  const QString before = KavroField::refusalText();
  KavroField::setRefusalText(QStringLiteral("That character can't be kept."));
  std::vector<QString> changes;
  KavroField* field = add({.kind = GetParam().kind, .onChanged = [&](const QString& t) { changes.push_back(t); }});
  QLineEdit* input = field->input();
  input->setFocus();
  type(input, QStringLiteral("12"));
  // Forgets the change reported for "12", so that an empty list below means the refused entry
  // reported nothing.
  changes.clear();

  // The length is given because the NUL would otherwise end the string after the 3. The literal is
  // split in two because "\04" would be read as a single octal escape. The result is three units:
  // 3, NUL, 4.
  GetParam().enter(input, QString::fromStdU16String(std::u16string(u"3\0" u"4", 3)));
  // The whole entry is refused, not just its NUL. Filtering it out the way letters are filtered
  // would leave "1234".
  EXPECT_EQ(field->text(), QStringLiteral("12"));
  EXPECT_EQ(input->cursorPosition(), 2);
  EXPECT_TRUE(changes.empty());
  QWidget* notice = field->refusalNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->accessibleName(), QStringLiteral("That character can't be kept."));
  EXPECT_GE(notice->y(), field->geometry().bottom()) << "just below the field";

  // Refusals are timed by the fake clock, and advancing by exactly the shown time is enough to
  // remove the notice.
  clock.advance(KavroField::kRefusalShown);
  EXPECT_EQ(field->refusalNotice(), nullptr) << "gone after a while";

  // A lone NUL brings the notice back, so the next edit can be seen to remove it without the clock
  // moving. The 5 lands after "12" because the refusal left the cursor there.
  GetParam().enter(input, QString(QChar::Null));
  ASSERT_NE(field->refusalNotice(), nullptr);
  type(input, QStringLiteral("5"));
  EXPECT_EQ(field->text(), QStringLiteral("125"));
  EXPECT_EQ(field->refusalNotice(), nullptr) << "gone with the next edit";
  KavroField::setRefusalText(before);
}

// Covers three ways in, across kinds with and without a character filter. The numeric rows matter
// because their filter drops unwanted characters silently, and a NUL must be refused before that
// can happen.
INSTANTIATE_TEST_SUITE_P(
    Entries, FieldNul,
    ::testing::Values(NulRow{"noteByInputMethod", K::note, [](QLineEdit* in, const QString& t) { type(in, t); }},
                      NulRow{"noteByPaste", K::note,
                             [](QLineEdit* in, const QString& t) {
                               QApplication::clipboard()->setText(t);
                               in->paste();
                             }},
                      NulRow{"nameByInsert", K::name, [](QLineEdit* in, const QString& t) { in->insert(t); }},
                      NulRow{"decimalByPaste", K::decimal,
                             [](QLineEdit* in, const QString& t) {
                               QApplication::clipboard()->setText(t);
                               in->paste();
                             }},
                      NulRow{"digitsByInputMethod", K::digits, [](QLineEdit* in, const QString& t) { type(in, t); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FieldTest, TheRefusalGoesWhenTheFieldLosesTheFocus) {
  KavroField* note = add({.kind = K::note});
  KavroField* other = add({.kind = K::name});
  note->input()->setFocus();
  note->input()->insert(QString(QChar::Null));
  ASSERT_NE(note->refusalNotice(), nullptr);
  // No time passes between the refusal and this line, so the notice goes because of the focus and
  // not because its time ran out.
  other->input()->setFocus();
  EXPECT_EQ(note->refusalNotice(), nullptr);
}

TEST_F(FieldTest, SubmittingCallsOnSubmittedElseMovesToTheNextField) {
  // Made first because the next field needs its pointer for nextFocus.
  KavroField* phone = add({.kind = K::phone});
  KavroField* name = add({.kind = K::name, .nextFocus = phone});
  // A name field defaults to done, as in the table. Naming a next field turns that into next, and
  // the keyboard's key follows.
  EXPECT_EQ(name->action(), A::next);
  EXPECT_EQ(enterKeyOf(name->input()), Qt::EnterKeyNext);
  name->setFocus();
  pressEnter(name->input());
  EXPECT_TRUE(phone->input()->hasFocus());

  QStringList submitted;
  // Given both a callback and a next field, the callback wins and moving on is left to the caller.
  KavroField* both = add({.kind = K::text,
                          .onSubmitted = [&](const QString& t) { submitted << t; },
                          .nextFocus = phone});
  both->setFocus();
  type(both->input(), QStringLiteral("table 4"));
  pressEnter(both->input());
  EXPECT_EQ(submitted, QStringList{"table 4"});
  EXPECT_TRUE(both->input()->hasFocus()) << "with onSubmitted the field does not move the focus itself";
}

TEST_F(FieldTest, ANoteIsOneLineWhereEnterSubmitsOnlyWhenAskedTo) {
  KavroTextController note(QStringLiteral("no sugar"));
  KavroField* plain = add({.kind = K::note}, &note);
  plain->setFocus();
  pressEnter(plain->input());
  // The kind's default action is newline, yet Enter adds no line break, submits nothing and keeps
  // the focus.
  EXPECT_EQ(note.text(), QStringLiteral("no sugar"));
  EXPECT_TRUE(plain->input()->hasFocus());
  EXPECT_EQ(plain->height(), KavroField::kHeight);

  QStringList submitted;
  KavroField* reason = add({.kind = K::note,
                            .onSubmitted = [&](const QString& t) { submitted << t; },
                            .textInputAction = A::done});
  EXPECT_EQ(enterKeyOf(reason->input()), Qt::EnterKeyDone) << "an explicit action key wins over newline";
  reason->setFocus();
  type(reason->input(), QStringLiteral("out of stock"));
  pressEnter(reason->input());
  EXPECT_EQ(submitted, QStringList{"out of stock"});
}

TEST_F(FieldTest, TheCallersTextOutlivesTheFieldAndChangesFromItAreNotEdits) {
  // The controller belongs to the test and the field only uses it. The starting text is already
  // filtered when the field is built, and the result is written back, so "ab-" with an Arabic 1
  // reads "AB-1" on both sides.
  KavroTextController code(QStringLiteral("ab-\u0661"));
  int edits = 0;
  auto* field = add({.kind = K::code, .onChanged = [&](const QString&) { ++edits; }}, &code);
  EXPECT_EQ(field->text(), QStringLiteral("AB-1"));
  EXPECT_EQ(code.text(), QStringLiteral("AB-1")) << "the caller holds what is shown";
  // Text set by the caller passes the same filter, becoming "XY", but is not reported through
  // onChanged. Only the typed z counts as an edit.
  code.setText(QStringLiteral("xy"));
  EXPECT_EQ(field->text(), QStringLiteral("XY"));
  EXPECT_EQ(edits, 0);
  type(field->input(), QStringLiteral("z"));
  EXPECT_EQ(edits, 1);
  // Deleted by hand, ahead of the window, to show that the controller keeps the last text without
  // its field.
  delete field;
  EXPECT_EQ(code.text(), QStringLiteral("XYZ"));
}

TEST_F(FieldTest, FocusDrawsTheInkBorderAndRingOver220ms) {
  KavroField* field = add({.kind = K::search, .glyph = KavroGlyph::search});
  settle();
  // The click goes to the outer field near its left edge, not to the line edit, so the field
  // itself has to pass the focus on.
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, 26));
  EXPECT_TRUE(field->input()->hasFocus()) << "a tap on the padding focuses";
  EXPECT_TRUE(field->isFocusedLook());
  // About halfway through the 220 ms. The bounds are loose so that the test does not depend on the
  // exact easing curve.
  clock.advance(Millis{112});
  EXPECT_GT(field->focusProgress(), 0.3);
  EXPECT_LT(field->focusProgress(), 1.0);
  settle();
  EXPECT_DOUBLE_EQ(field->focusProgress(), 1.0);
  field->input()->clearFocus();
  settle();
  EXPECT_DOUBLE_EQ(field->focusProgress(), 0.0);
}

TEST_F(FieldTest, ADisabledFieldIsMutedAndTakesNoFocus) {
  KavroField* field = add({.kind = K::text, .enabled = false});
  settle();
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, 26));
  field->setFocus();
  EXPECT_FALSE(field->input()->hasFocus());
  EXPECT_FALSE(field->isFocusedLook());
  settle();
  EXPECT_DOUBLE_EQ(field->focusProgress(), 0.0);
  const QPalette& palette = field->input()->palette();
  // Read from the Disabled group, which Qt uses to paint a disabled line edit.
  EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), KavroColors::of(field).textMuted);
  // The same click that did nothing before now focuses, so it was the disabled state that held it
  // back.
  field->setFieldEnabled(true);
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, 26));
  EXPECT_TRUE(field->input()->hasFocus());
}

TEST_F(FieldTest, APinAllowsNoSelectionCopyOrEditMenu) {
  KavroField* pin = add({.kind = K::pin});
  pin->setFocus();
  type(pin->input(), QStringLiteral("4321"));
  // Selection is tried by shortcut and by direct call, since blocking the key alone would leave
  // selectAll() working.
  QTest::keyClick(pin->input(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_FALSE(pin->input()->hasSelectedText());
  pin->input()->selectAll();
  EXPECT_FALSE(pin->input()->hasSelectedText());
  EXPECT_EQ(pin->input()->contextMenuPolicy(), Qt::NoContextMenu);
  EXPECT_EQ(pin->input()->displayText(), QString(4, QChar(0x2022))) << "shown as bullets";
}

// ---- the Done bar ----

class FieldDoneBar : public FieldTest {
 protected:
  // The bar's holder is global. Releasing whichever node holds it keeps one test's focused field
  // from reaching the next, and it happens before the base class tears down the window.
  ~FieldDoneBar() override { KavroKeyboardDone::release(KavroKeyboardDone::node()); }
};

TEST_F(FieldDoneBar, ClaimedByNumericFieldsWhileFocusedAndReleasedOnLeavingOrDisposal) {
  KavroField* digits = add({.kind = K::digits});
  KavroField* pin = add({.kind = K::pin});
  KavroField* text = add({.kind = K::text});
  digits->setFocus();
  EXPECT_EQ(KavroKeyboardDone::node(), digits->input());
  // Focus passes straight from one numeric field to another. The one being left must not clear the
  // claim of the one being entered, or the bar would vanish here.
  pin->setFocus();
  EXPECT_EQ(KavroKeyboardDone::node(), pin->input()) << "the bar stays, held by the newly focused field";
  text->setFocus();
  EXPECT_EQ(KavroKeyboardDone::node(), nullptr);
  pin->setFocus();
  // Deleted while it holds the focus and the bar, so its destruction must also release the claim.
  delete pin;
  EXPECT_EQ(KavroKeyboardDone::node(), nullptr) << "a field that goes takes the bar with it";
}

// ---- scrolling above the keyboard ----

class FieldScroll : public FieldTest {
 protected:
  // Builds a column in the 800 high window with `low` starting 600 plus one field height down: in
  // view normally, covered once a keyboard takes 400. With field height H, centring `low` at 200
  // needs a scroll of 400 + 1.5H, and the 700 high tail raises the maximum to 500 + 2H, so the end
  // of the content never limits it.
  FieldScroll() {
    area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    high = new KavroField(nullptr, {.kind = K::text});
    list->addWidget(high);
    auto* spacer = new QWidget;
    spacer->setFixedHeight(600);
    list->addWidget(spacer);
    low = new KavroField(nullptr, {.kind = K::phone});
    list->addWidget(low);
    auto* tail = new QWidget;
    tail->setFixedHeight(700);
    list->addWidget(tail);
    area->setWidget(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(area);
    area->show();
    // Lays everything out now, without an event loop. Until the posted layout requests are
    // delivered, positions and the scroll range are not final.
    column->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    settle();
  }
  ~FieldScroll() override { KavroKeyboardDone::release(KavroKeyboardDone::node()); }
  // Measured in the viewport, so the value shrinks as the area scrolls down.
  int centreInViewport(QWidget* field) const {
    return field->mapTo(area->viewport(), QPoint(0, field->height() / 2)).y();
  }

  QScrollArea* area;
  KavroField* high;
  KavroField* low;
};

TEST_F(FieldScroll, AFieldTheKeyboardCoversScrollsToTheMiddleOfWhatIsLeftVisible) {
  overrideMedia(&window, MediaOverride{.keyboardInset = 400});
  EXPECT_TRUE(hiddenByKeyboard(low));
  low->setFocus();
  clock.advance(Millis{100});
  const int midway = area->verticalScrollBar()->value();
  EXPECT_GT(midway, 0) << "scrolling over 220 ms";
  settle();
  EXPECT_GT(area->verticalScrollBar()->value(), midway);
  // 800 less the 400 of the keyboard leaves 400, whose middle is 200. One pixel is allowed for
  // rounding.
  EXPECT_NEAR(centreInViewport(low), 200, 1) << "centred in the 400 above the keyboard";
  EXPECT_FALSE(hiddenByKeyboard(low));
}

TEST_F(FieldScroll, TheSecondNudgeActsWhenTheKeyboardSaidItsHeightLate) {
  low->setFocus();
  clock.advance(Millis{50});
  EXPECT_EQ(area->verticalScrollBar()->value(), 0) << "no keyboard yet";
  // The keyboard's height arrives 50 ms after the focus, when a check made at focus time would
  // have found nothing covered. The later nudge has to look again.
  overrideMedia(&window, MediaOverride{.keyboardInset = 400});
  settle();
  EXPECT_NEAR(centreInViewport(low), 200, 1);
}

TEST_F(FieldScroll, AFieldThatStaysVisibleOrLosesTheFocusDoesNotScroll) {
  overrideMedia(&window, MediaOverride{.keyboardInset = 400});
  high->setFocus();
  settle();
  EXPECT_EQ(area->verticalScrollBar()->value(), 0);
  // Focus goes to the covered field and away again with no time between, so its nudges are still
  // pending when it loses the focus.
  low->setFocus();
  high->setFocus();
  settle();
  EXPECT_EQ(area->verticalScrollBar()->value(), 0) << "the pending nudges went with the focus";
}

// ---- focus after the entrance ----

TEST(FieldAutofocus, TakesTheFocusOnceThePageHasSlidIn) {
  ScopedFakeClock clock;
  QWidget window;
  window.resize(400, 600);
  auto* nav = new Navigator(&window);
  nav->setGeometry(window.rect());
  // A first page gives the second one something to slide in over, and it is left to settle before
  // the field's page is pushed.
  nav->pushRoute(std::make_unique<PageRoute>([] { return new QWidget; }, Route::Settings{"home"}));
  window.show();
  QApplication::setActiveWindow(&window);
  clock.advance(Millis{500});
  // Filled in by the page builder when the route builds its page, and read after the push.
  KavroField* field = nullptr;
  nav->pushRoute(std::make_unique<PageRoute>(
      [&] {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->addWidget(field = new KavroField(nullptr, {.kind = K::pin, .autofocus = true}));
        return page;
      },
      Route::Settings{"approval"}));
  // Still sliding at 100 ms, so the field must wait. By 400 ms in all the page has arrived and the
  // focus is taken.
  clock.advance(Millis{100});
  EXPECT_FALSE(field->input()->hasFocus());
  clock.advance(Millis{300});
  EXPECT_TRUE(field->input()->hasFocus());
  // The focused pin claimed the Done bar, and this test has no fixture to release it.
  KavroKeyboardDone::release(KavroKeyboardDone::node());
}

}  // namespace
}  // namespace kavro
