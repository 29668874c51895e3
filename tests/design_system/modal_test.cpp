/*
 * Tests modal dialogs from opening to result: how they are answered, dismissed, animated, dimmed
 * and laid out. Most tests share a fixture with a Navigator and a fake clock; they launch a
 * coroutine that shows the modal, let the animations settle, act on the window and settle again.
 * The result reaches the test through a slot that the coroutine writes once the modal has closed.
 * The frame and body tests at the end need no route and only measure widgets.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <deque>
#include <string>

#include "design_system/button.h"
#include "design_system/modal.h"
#include "design_system/overlay_support.h"
#include "design_system/scrim.h"
#include "design_system/sheet.h"
#include "design_system/sheet_route.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

using test::collect;
using test::Outcome;

// Empty until the confirmation is answered, which keeps "no answer yet" apart from an answer of
// false.
struct Answer {
  std::optional<bool> value;
};

// The task is taken by value so that it lives in the coroutine frame across the suspension. Only a
// pointer to the slot is kept, so the slot must outlive the coroutine.
QCoro::Task<> collectAnswer(QCoro::Task<bool> task, Answer* out) {
  out->value = co_await std::move(task);
}

// Fixed-size modal content.
class Box : public QWidget {
 public:
  // The height can be chosen so that one class serves as modal and as sheet content.
  explicit Box(int height = 120) : height_(height) { setObjectName("box"); }
  QSize sizeHint() const override { return {200, height_}; }

 private:
  int height_;
};

class ModalTest : public ::testing::Test {
 protected:
  ModalTest() {
    window.resize(390, 844);
    nav = new Navigator(&window);
    nav->setGeometry(window.rect());
    home = new QWidget;
    nav->pushRoute(std::make_unique<PageRoute>([this] { return home; }, Route::Settings{"home"}));
    window.show();
    QApplication::setActiveWindow(&window);
    settle();
  }
  // The navigator goes first, while the clock and the result slots that its open routes may still
  // use exist. Deleting a child also removes it from the window, so it isn't deleted twice.
  ~ModalTest() override {
    delete nav;
    clock.flush();
  }
  // Longer than any transition used here; the sheet's exit, for one, takes 280 + 220 = 500 ms.
  void settle() { clock.advance(Millis{1000}); }
  // Null when no route is left or when the top page isn't a dialog, so tests can use it to ask
  // whether a modal is open.
  KavroDialogPage* dialogPage() const {
    return nav->top() ? dynamic_cast<KavroDialogPage*>(nav->top()->page()) : nullptr;
  }
  // The confirmation on screen: its two buttons.
  KavroButton* button(const char* name) const {
    KavroDialogPage* page = dialogPage();
    return page ? page->findChild<KavroButton*>(name) : nullptr;
  }
  // Opens the confirmation and returns while it is still waiting. The reference is filled in
  // later, when a button or the back key closes the dialog.
  Answer& confirm() {
    Answer& out = answers.emplace_back();
    launch(collectAnswer(showKavroConfirm(home, "Cancel", "Sign out", "Sign out now?", QString("Open bills stay.")),
                         &out));
    settle();
    return out;
  }

  ScopedFakeClock clock;
  // A deque, because emplace_back leaves references to its earlier elements valid; a vector could
  // move them while a coroutine still holds a pointer.
  std::deque<Answer> answers;
  std::deque<Outcome> outcomes;
  QWidget window;
  Navigator* nav;
  QWidget* home;
};

struct ConfirmRow {
  const char* name;
  const char* press;  // a button's name, or "back"
  bool answer;
};

// Adds the table parameter to the fixture, so the rows reuse confirm() and button().
class ConfirmAnswers : public ModalTest, public ::testing::WithParamInterface<ConfirmRow> {};

TEST_P(ConfirmAnswers, TrueOnlyWhenConfirmed) {
  Answer& out = confirm();
  ASSERT_NE(button("modal-primary"), nullptr);
  EXPECT_EQ(button("modal-primary")->variant(), KavroButtonVariant::danger);
  EXPECT_EQ(button("modal-secondary")->variant(), KavroButtonVariant::secondary);
  // Escape plays the part of the back key.
  if (std::string(GetParam().press) == "back") {
    QTest::keyClick(&window, Qt::Key_Escape);
  } else {
    QTest::mouseClick(button(GetParam().press), Qt::LeftButton);
  }
  settle();
  // Must come before the dereference, and it makes sure that a false is a real answer. One route
  // left means that the dialog is gone and home remains.
  ASSERT_TRUE(out.value.has_value());
  EXPECT_EQ(*out.value, GetParam().answer);
  EXPECT_EQ(nav->routes().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, ConfirmAnswers,
                         ::testing::Values(ConfirmRow{"confirm", "modal-primary", true},
                                           ConfirmRow{"cancel", "modal-secondary", false},
                                           ConfirmRow{"back_key", "back", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A confirmation can't be dismissed from outside: the slot stays empty and the dialog stays open,
// so the task is still waiting when the fixture is torn down.
TEST_F(ModalTest, ATapBesideAConfirmationDoesNothing) {
  Answer& out = confirm();
  test::tapAt(&window, QPoint(10, 10));
  settle();
  EXPECT_FALSE(out.value.has_value());
  EXPECT_NE(dialogPage(), nullptr);
}

TEST_F(ModalTest, ADismissibleModalClosesWithoutAResultOnATapBesideButNotOnTheCard) {
  Outcome& out = outcomes.emplace_back();
  launch(collect(showKavroModal<std::string>(home, [] { return new Box; }), &out));
  settle();
  auto* frame = dynamic_cast<KavroModalFrame*>(dialogPage()->content());
  ASSERT_NE(frame, nullptr);
  // Point (4, 4) lies in the card's padding, outside the box, where a press could be mistaken for
  // one beside the card.
  QTest::mouseClick(frame->card(), Qt::LeftButton, {}, QPoint(4, 4));
  settle();
  EXPECT_FALSE(out.done) << "a press on the card's padding stays on the card";
  test::tapAt(&window, QPoint(10, 10));
  settle();
  EXPECT_TRUE(out.done);
  EXPECT_FALSE(out.value.has_value());
}

// close() is given the content widget, not the route, and the value it carries ends up as the
// result of the awaiting task.
TEST_F(ModalTest, CloseFromTheContentPopsTheModalWithTheResult) {
  Outcome& out = outcomes.emplace_back();
  Box* box = nullptr;
  launch(collect(showKavroModal<std::string>(home, [&] { return box = new Box; }, false), &out));
  settle();
  KavroSheet::close(box, std::string("kept"));
  settle();
  ASSERT_TRUE(out.done);
  EXPECT_EQ(out.value, "kept");
}

TEST_F(ModalTest, TheScrimRisesWithTheRouteAndTheContentPopsInWithASlightOvershoot) {
  launch(collect(showKavroModal<std::string>(home, [] { return new Box; }), &outcomes.emplace_back()));
  // No settle() before this, so the page is seen at the very start of its entrance: no scrim, and
  // the content at its starting scale.
  KavroDialogPage* page = dialogPage();
  ASSERT_NE(page, nullptr);
  EXPECT_DOUBLE_EQ(page->scrimOpacity(), 0.0);
  EXPECT_DOUBLE_EQ(page->contentScale(), KavroDialogPage::kStartScale);
  // The overshoot lies between two frames of the entrance, so the largest scale is gathered frame
  // by frame; a look at the end would find just 1.0.
  double largest = 0;
  for (int i = 0; i < 14; ++i) {
    clock.advance(Clock::kFrameInterval);
    largest = std::max(largest, page->contentScale());
    EXPECT_DOUBLE_EQ(page->scrimOpacity(), page->contentOpacity()) << "both linear in the route's value";
  }
  settle();
  EXPECT_GT(largest, 1.0) << "it overshoots before settling";
  EXPECT_DOUBLE_EQ(page->contentScale(), 1.0);
  EXPECT_DOUBLE_EQ(page->scrim()->paintedAlpha(), StackScrim::kMaxAlpha);
  EXPECT_EQ(ScrimClaim::ownerCount(), 1);
  // The clock isn't advanced between the pop and the count, so the claim has to go before the exit
  // animation runs.
  nav->pop();
  EXPECT_EQ(ScrimClaim::ownerCount(), 0) << "released as soon as the result is given";
  settle();
}

// Only one scrim may darken the screen. The modal over the open sheet paints none, and the one
// opened during the fade begins at the opacity the old scrim has reached.
TEST_F(ModalTest, OverASheetItAddsNoSecondDimmingAndOverAFadingOneItStartsWhereThatScrimIs) {
  QWidget* sheetContent = nullptr;
  launch(collect(showKavroSheet<std::string>(home, [&] { return sheetContent = new Box(300); }),
                 &outcomes.emplace_back()));
  settle();
  launch(collect(showKavroModal<std::string>(sheetContent, [] { return new Box; }), &outcomes.emplace_back()));
  settle();
  EXPECT_DOUBLE_EQ(dialogPage()->scrim()->paintedAlpha(), 0.0) << "the sheet's scrim is the one shown";
  nav->pop();
  settle();

  // The sheet leaves; a modal opened while its scrim fades takes the scrim over where it is.
  KavroSheet::close(sheetContent);
  // The card slides 280 ms, then the route's 220 ms exit fades the scrim: midway through that.
  clock.advance(Millis{390});
  ASSERT_NE(ScrimClaim::fadingClaim(), nullptr);
  launch(collect(showKavroModal<std::string>(home, [] { return new Box; }), &outcomes.emplace_back()));
  KavroDialogPage* page = dialogPage();
  ASSERT_NE(page, nullptr);
  // Strictly between 0 and 1, which proves that the fade was caught midway; at either end the
  // comparison below would say little.
  const double start = dynamic_cast<KavroDialogRoute*>(nav->top())->scrimClaim().startOpacity();
  EXPECT_GT(start, 0.0);
  EXPECT_LT(start, 1.0);
  EXPECT_DOUBLE_EQ(page->scrimOpacity(), start) << "no flash between the two";
  settle();
}

// A window size and the card width expected in it.
struct FrameRow {
  const char* name;
  QSize window;
  int cardWidth;
};

class ModalFrameGeometry : public ::testing::TestWithParam<FrameRow> {};

// The width is the window's less 32, but no more than 440: 360 gives 328 and 460 gives 428, while
// 844 would give 812 and is cut to 440. The centre may be off by one pixel because of integer
// rounding.
TEST_P(ModalFrameGeometry, CentredWithinTheGuttersAndAtMost440Wide) {
  const FrameRow& row = GetParam();
  QWidget window;
  window.resize(row.window);
  auto* frame = new KavroModalFrame(new Box(100), &window);
  frame->setGeometry(window.rect());
  window.show();
  const QRect card = frame->card()->geometry();
  EXPECT_EQ(card.width(), row.cardWidth);
  EXPECT_EQ(card.height(), 100 + 2 * KavroModalFrame::kPadding);
  EXPECT_NEAR(card.center().x(), window.rect().center().x(), 1);
  EXPECT_NEAR(card.center().y(), window.rect().center().y(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, ModalFrameGeometry,
                         ::testing::Values(FrameRow{"narrow_phone", {360, 740}, 360 - 32},
                                           FrameRow{"wide_phone", {460, 900}, 460 - 32},
                                           FrameRow{"phone_landscape", {844, 390}, 440},
                                           FrameRow{"tablet", {1180, 820}, 440}),
                         [](const auto& info) { return std::string(info.param.name); });

// The full body has a text, a second button and a primary action flagged true, which turns out as
// the danger variant. The bare one leaves out the text and second button.
TEST(ModalBody, WithoutABodyOrSecondaryTheTitleSitsOnTheButtonAndThePrimaryFillsTheRow) {
  QWidget window;
  window.resize(400, 400);
  auto* full = new KavroModalBody("Till closed", QString("Count the drawer."), {"Close", [] {}, true},
                                  KavroModalAction{"Cancel", [] {}});
  auto* bare = new KavroModalBody("Punched in", std::nullopt, {"Done", [] {}});
  for (KavroModalBody* body : {full, bare}) {
    body->setParent(&window);
    // The height follows from the width, so it is asked for at the same 352 pixels.
    body->resize(352, body->heightForWidth(352));
  }
  window.show();
  EXPECT_EQ(bare->secondaryButton(), nullptr);
  EXPECT_EQ(bare->primaryButton()->width(), 352);
  EXPECT_EQ(bare->findChild<QWidget*>("modal-text"), nullptr);
  // QRect::bottom() is the last row inside the rectangle, so + 1 gives the edge and 16 is the real
  // gap. With the text absent, no second gap may remain.
  EXPECT_EQ(bare->primaryButton()->y(), bare->findChild<QWidget*>("modal-title")->geometry().bottom() + 1 + 16);
  EXPECT_EQ(full->primaryButton()->width(), full->secondaryButton()->width()) << "equal shares";
  EXPECT_LT(full->secondaryButton()->x(), full->primaryButton()->x()) << "secondary first";
  EXPECT_EQ(full->primaryButton()->variant(), KavroButtonVariant::danger);
}

}  // namespace
}  // namespace kavro
