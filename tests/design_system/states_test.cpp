// The empty and error states: what the column holds, their buttons, and how the column sits in wide
// and short areas.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "design_system/clipped_text.h"
#include "design_system/design_support.h"
#include "design_system/states.h"
#include "design_system/vector_animation_view.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "toolkit/painted_control.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;
using test::kLooks;
using test::ThemedPage;

// Shows one state in a themed page under a fake clock. The clock is declared before the page, so
// it is built first and destroyed last, and the widgets never outlive it. The layout gives the
// state to the page, which deletes it; tests must not delete it themselves.
struct StateStage {
  ScopedFakeClock clock;
  ThemedPage page;
  explicit StateStage(QWidget* state, QSize size = {800, 600}, const test::Look& look = kLooks[0])
      : page(look) {
    auto* layout = new QVBoxLayout(&page);
    // Without margins the state gets the full size of the page, so the sizes given to a stage can
    // be used directly in the expected numbers.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(state);
    page.resize(size);
    page.show();
    // Settles what showing the page has set off before a test measures anything.
    clock.flush();
  }
};

// The widgets stacked in the column, top to bottom.
QList<QWidget*> pieces(QWidget* column) {
  // Visibility is asked relative to the column, so a hidden ancestor does not empty the list.
  // Children come in the order they were added, which need not be their order on screen, hence the
  // sort by y.
  QList<QWidget*> out;
  for (QWidget* w : column->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isVisibleTo(column)) out.append(w);
  }
  std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
  return out;
}

// Both an icon and an animation are given, and the animation wins. The badge must be absent from
// the tree, not just hidden, since findChild also finds hidden widgets.
TEST(EmptyState, WithAnAnimationShowsItInItsBoxInsteadOfTheBadge) {
  auto* state = new EmptyState({.icon = QStringLiteral("magnifyingglass"),
                                .title = QStringLiteral("No results"),
                                .animation = QStringLiteral("no_results")});
  StateStage stage(state);
  auto* view = dynamic_cast<VectorAnimationView*>(state->symbol());
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isLoaded());
  EXPECT_EQ(view->size(), QSize(140, 140));
  EXPECT_TRUE(view->isPlaying());
  EXPECT_EQ(state->findChild<QWidget*>(QStringLiteral("stateBadge")), nullptr);
}

// The empty cart's state: its animation on the canvas.
EmptyState* emptyCart() {
  // The surface is a pointer to a member of KavroColors, not a colour, so it can be read again
  // from whichever theme applies.
  return new EmptyState({.icon = QStringLiteral("cart"),
                         .title = QStringLiteral("Cart is empty"),
                         .animation = QStringLiteral("empty_cart"),
                         .surface = &KavroColors::canvas});
}

// On the surface it names, the animation paints that surface under its frames in the theme of the moment:
// each frame repaints the animation alone, never the state's column or the page behind it.
TEST(EmptyState, AnAnimationOnItsSurfaceRepaintsOnlyItselfInEitherTheme) {
  // The animation has to be playing before the loop starts, or the zero counts for the column and
  // page would prove nothing.
  auto* state = emptyCart();
  StateStage stage(state);
  auto* view = dynamic_cast<VectorAnimationView*>(state->symbol());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->isPlaying());
  for (const ThemeChoice theme : {ThemeChoice::light, ThemeChoice::dark}) {
    KavroThemeManager::forWidget(&stage.page).setChoice(theme);
    // The theme change itself repaints the whole page. Time is advanced and the pending events
    // handled before the counters go in, so those paints are not counted.
    stage.clock.advance(1s);
    QCoreApplication::processEvents();
    // A widget that fills its own background with an opaque colour lets Qt skip painting what lies
    // beneath it, which is what keeps the column and page at zero paints.
    EXPECT_TRUE(view->autoFillBackground());
    EXPECT_EQ(view->palette().color(QPalette::Window), KavroColors::of(&stage.page).canvas);

    // New counters for each theme start from zero, and Qt drops an event filter when its object is
    // destroyed, so those of the first pass do not linger into the second.
    test::PaintCounter page, column, own;
    stage.page.installEventFilter(&page);
    state->column()->installEventFilter(&column);
    view->installEventFilter(&own);
    // The first check shows that frames really were drawn in this stretch; the other two then mean
    // that drawing them touched nothing else.
    test::playFrames(stage.clock, 30);
    EXPECT_GT(own.paints, 0);
    EXPECT_EQ(column.paints, 0);
    EXPECT_EQ(page.paints, 0);
  }
}

// An animation keeps its drawn frames only while it can be seen: a page left behind another tab holds
// no loop of pictures, and plays again from its frames drawn anew once shown.
TEST(EmptyState, AHiddenAnimationKeepsNoFramesAndPlaysAgainWhenShown) {
  // Hides the state rather than the view, as a tab change would: the view has to notice that an
  // ancestor went out of sight.
  auto* state = emptyCart();
  StateStage stage(state);
  auto* view = dynamic_cast<VectorAnimationView*>(state->symbol());
  ASSERT_NE(view, nullptr);
  test::playFrames(stage.clock, 30);
  // More than one kept frame shows that the view holds a set of pictures and not just the current
  // one, which gives the later zero its meaning.
  EXPECT_GT(view->keptFrames(), 1);

  state->hide();
  QCoreApplication::processEvents();
  EXPECT_FALSE(view->isPlaying());
  EXPECT_EQ(view->keptFrames(), 0);

  state->show();
  // Installed after show(), so paints from before the hide are not counted.
  test::PaintCounter own;
  view->installEventFilter(&own);
  test::playFrames(stage.clock, 30);
  EXPECT_TRUE(view->isPlaying());
  EXPECT_GT(own.paints, 0);
  EXPECT_GT(view->keptFrames(), 1);
}

// An animation name that cannot be loaded falls back to the icon's badge, recognised here by its
// object name, so symbol() still returns a widget.
TEST(EmptyState, AnAnimationThatCannotBeReadLeavesTheBadge) {
  auto* state = new EmptyState({.icon = QStringLiteral("tray"),
                                .title = QStringLiteral("Nothing"),
                                .animation = QStringLiteral("missing")});
  StateStage stage(state);
  EXPECT_EQ(state->symbol()->objectName(), QStringLiteral("stateBadge"));
}

// Parts that are not given are not created: their accessors return null, so callers must check
// message() and actionButton() before use. The 12 is measured from the bottom edge of the badge to
// the top of the title.
TEST(EmptyState, WithNeitherMessageNorActionItIsTheBadgeAGapAndTheTitle) {
  auto* state = new EmptyState({.icon = QStringLiteral("tray"), .title = QStringLiteral("No orders yet")});
  StateStage stage(state);
  const QList<QWidget*> column = pieces(state->column());
  ASSERT_EQ(column.size(), 2);
  EXPECT_EQ(column[0], state->symbol());
  EXPECT_EQ(column[0]->size(), QSize(76, 76));
  EXPECT_EQ(column[1], static_cast<QWidget*>(state->title()));
  EXPECT_EQ(column[1]->y() - (column[0]->y() + column[0]->height()), 12);
  EXPECT_EQ(state->message(), nullptr);
  EXPECT_EQ(state->actionButton(), nullptr);
}

// The column holds badge, title, message and button, with gaps of 4 above the message and 24 above
// the button.
TEST(EmptyState, TheActionSpansTheColumnAndGivesTheSelectionPulseBeforeItsAction) {
  test::HapticRecorder haptics;
  int taps = 0;
  auto* state = new EmptyState({.icon = QStringLiteral("tray"),
                                .title = QStringLiteral("Menu not synced"),
                                .message = QStringLiteral("Pull the menu from the server to start selling."),
                                .actionLabel = QStringLiteral("Sync menu"),
                                .onAction = [&] {
                                  // The callback writes into the same list as the recorder, so one
                                  // comparison shows both that the pulse came and that it came
                                  // first. The list and the counter are declared before the stage
                                  // and so outlive the button that refers to them.
                                  haptics.events.push_back("tap");
                                  ++taps;
                                }});
  StateStage stage(state);
  const QList<QWidget*> column = pieces(state->column());
  ASSERT_EQ(column.size(), 4);
  EXPECT_EQ(column[2]->y() - (column[1]->y() + column[1]->height()), 4);
  EXPECT_EQ(column[3]->y() - (column[2]->y() + column[2]->height()), 24);
  QWidget* button = state->actionButton();
  EXPECT_EQ(button->height(), 56);
  EXPECT_EQ(button->width(), 472);  // the column's 520 less its padding
  test::tap(button, stage.clock);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(haptics.events, (std::vector<std::string>{"selection", "tap"}));
}

// The label alone is enough to create the button; onAction stays empty and a press must cope with
// that.
TEST(EmptyState, ALabelWithoutAnActionPressesButDoesNothing) {
  auto* state = new EmptyState({.icon = QStringLiteral("tray"),
                                .title = QStringLiteral("Empty"),
                                .actionLabel = QStringLiteral("Refresh")});
  StateStage stage(state);
  auto* button = static_cast<PaintedControl*>(state->actionButton());
  ASSERT_TRUE(button->isVisible());
  const QPoint at(button->width() / 2, button->height() / 2);
  // Press and release are sent apart, with time between them, because the shrunken scale can be
  // seen only while the button is held.
  QTest::mousePress(button, Qt::LeftButton, {}, at);
  stage.clock.advance(200ms);
  EXPECT_LT(button->scale(), 1);  // it presses
  QTest::mouseRelease(button, Qt::LeftButton, {}, at);
  stage.clock.advance(400ms);
  EXPECT_NEAR(button->scale(), 1, 0.01);
}

// The message is repeated to make a column taller than the short page. On the wide one the column
// stops at 520, leaving (1400 - 520) / 2 = 440 on each side.
TEST(EmptyState, OnAWideScreenTheColumnStaysCentredAndOnAShortOneItScrolls) {
  auto* wide = new EmptyState(
      {.icon = QStringLiteral("receipt"),
       .title = QStringLiteral("Select a sale"),
       .message = QString(QStringLiteral("Pick a sale on the left to see it here. ")).repeated(6),
       .actionLabel = QStringLiteral("Refresh")});
  StateStage stage(wide, {1400, 800});
  QWidget* column = wide->column();
  EXPECT_EQ(column->width(), 520);
  // Mapped to the page because the column sits inside a scroll area, where its own position says
  // nothing about the screen.
  const QPoint left = column->mapTo(&stage.page, QPoint(0, 0));
  EXPECT_EQ(left.x(), (1400 - 520) / 2);
  EXPECT_GT(left.y(), 100);  // centred vertically too

  auto* tall = new EmptyState(
      {.icon = QStringLiteral("receipt"),
       .title = QStringLiteral("Select a sale"),
       .message = QString(QStringLiteral("Pick a sale on the left to see it here. ")).repeated(6),
       .actionLabel = QStringLiteral("Refresh")});
  // The first stage is still alive here, so two fake clocks are nested; they end in reverse order,
  // the inner one first.
  StateStage shortStage(tall, {360, 220});
  auto* scroll = tall->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(tall->actionButton()->height(), 56);  // nothing squeezed
}

// In a card on a phone, under the card's title: the card gives the state its column's height, and a bar
// taken while the card was short goes once the column fits at its full width.
TEST(EmptyState, InACardItIsAsTallAsItsColumnAndKeepsNoBarOnceItFits) {
  auto* state = new EmptyState({.icon = QStringLiteral("tray"),
                                .title = QStringLiteral("No cash movements"),
                                .message = QString(QStringLiteral("Cash in and out of the drawer shows here. ")).repeated(3)});
  auto* card = new QWidget;
  auto* lines = new QVBoxLayout(card);
  lines->setContentsMargins(16, 16, 16, 16);
  lines->addWidget(new KavroClippedText(QStringLiteral("Cash"), KavroType::title()));
  lines->addWidget(state);
  // The stretch takes the height left over in a tall card, so the state gets its own height and no
  // more. Without it the height check below would measure the card's spare room.
  lines->addStretch();
  StateStage stage(card, {360, 160});
  auto* scroll = state->findChild<QScrollArea*>(QStringLiteral("stateScroll"));
  ASSERT_NE(scroll, nullptr);
  EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());  // short: it scrolls

  stage.page.resize(360, 800);
  stage.clock.flush();
  // The height depends on the width because the message wraps. A bar left over from the short card
  // would narrow the column, wrap the text into more lines and so justify its own presence; the
  // checks here rule that out.
  EXPECT_EQ(state->height(), state->heightForWidth(state->width()));
  EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
  EXPECT_EQ(state->column()->width(), state->width());  // the column spans the state: no bar beside it

  // In an area of fixed height, a message grown past it (another language's) scrolls again.
  auto* fixed = new EmptyState({.icon = QStringLiteral("tray"),
                                .title = QStringLiteral("No cash movements"),
                                .message = QStringLiteral("Pay-ins show here.")});
  StateStage fixedStage(fixed, {360, 300});
  auto* bar = fixed->findChild<QScrollArea*>(QStringLiteral("stateScroll"))->verticalScrollBar();
  // The short message fits in 300, so the overflow found later can come only from the new text.
  EXPECT_EQ(bar->maximum(), 0);
  fixed->message()->setText(QString(QStringLiteral("Pay-ins and pay-outs of this shift show here. ")).repeated(8));
  // New text posts layout requests, and handling one can post another further up the parents, so
  // the queue is sent several times before the bar is read.
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
  EXPECT_GT(bar->maximum(), 0);
}

// The message fills the column's 472 and must run past three lines, while the button stays under
// 300 instead of spanning the column as the action of an empty state does.
TEST(ErrorState, ALongMessageWrapsCentredAndTheRetryButtonHugsItsContent) {
  test::HapticRecorder haptics;
  int retries = 0;
  auto* state = new ErrorState(
      QString(QStringLiteral("The server did not answer in time. ")).repeated(8), [&] { ++retries; },
      QStringLiteral("Try again"));
  StateStage stage(state, {1200, 700});
  EXPECT_EQ(state->symbol()->size(), QSize(76, 76));
  EXPECT_EQ(state->message()->width(), 472);
  EXPECT_GT(state->message()->height(), 3 * KavroType::body().lineHeight());
  QWidget* retry = state->retryButton();
  EXPECT_EQ(retry->height(), 56);
  EXPECT_LT(retry->width(), 300);
  // The middle of the column is 520 / 2 = 260. mapTo gives the button's place in the column
  // whether or not it is a direct child.
  EXPECT_EQ(retry->mapTo(state->column(), QPoint(0, 0)).x() + retry->width() / 2, 260);  // centred
  test::tap(retry, stage.clock);
  EXPECT_EQ(retries, 1);
  EXPECT_EQ(haptics.events, std::vector<std::string>{"selection"});
}

// Puts three states side by side in each look: one with an animation, one with an action, and an
// error. Texts follow the look's direction, Arabic for right to left.
TEST(States, Gallery) {
  for (const test::Look& look : kLooks) {
    const bool ar = look.rtl;
    // Each text is kept in a variable because it is used twice: to build the state, and to look
    // for it in the rendered page.
    const QString emptyTitle = ar ? QStringLiteral("السلة فارغة") : QStringLiteral("Cart is empty");
    const QString emptyMessage = ar ? QStringLiteral("أضف صنفاً من القائمة") : QStringLiteral("Add an item from the menu");
    const QString syncTitle = ar ? QStringLiteral("القائمة غير متزامنة") : QStringLiteral("Menu not synced");
    const QString syncMessage = ar ? QStringLiteral("اسحب القائمة من الخادم لتبدأ البيع")
                                   : QStringLiteral("Pull the menu from the server to start selling.");
    const QString syncAction = ar ? QStringLiteral("مزامنة القائمة") : QStringLiteral("Sync menu");
    const QString error = ar ? QStringLiteral("تعذر الاتصال بالخادم. تحقق من الشبكة ثم حاول مرة أخرى.")
                             : QStringLiteral("Could not reach the server. Check the network and try again.");
    const QString retry = ar ? QStringLiteral("أعد المحاولة") : QStringLiteral("Try again");
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new EmptyState({.icon = QStringLiteral("cart"),
                                      .title = emptyTitle,
                                      .message = emptyMessage,
                                      .animation = QStringLiteral("empty_cart"),
                                      .surface = &KavroColors::canvas}));
    layout->addWidget(new EmptyState({.icon = QStringLiteral("tray"),
                                      .title = syncTitle,
                                      .message = syncMessage,
                                      .actionLabel = syncAction,
                                      .onAction = [] {}}));
    layout->addWidget(new ErrorState(error, [] {}, retry));
    StateStage stage(row, {1200, 460}, look);
    stage.clock.advance(700ms);
    const test::Shown shown = test::Shown::render(&stage.page, QStringLiteral("states_%1").arg(QLatin1StringView(look.name)));
    // Both empty states are covered by this one call, as they share an object name; the button
    // texts and the error are looked up under their own.
    EXPECT_TRUE(shown.whole({emptyTitle, emptyMessage, syncTitle, syncMessage}, QStringLiteral("emptyState"))) << look.name;
    EXPECT_TRUE(shown.whole({syncAction, retry}, QStringLiteral("stateButton"))) << look.name;
    EXPECT_TRUE(shown.whole({error}, QStringLiteral("errorState"))) << look.name;
  }
}

}  // namespace
}  // namespace kavro
