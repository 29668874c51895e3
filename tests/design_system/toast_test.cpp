// The toast host: its timer, updates with the same id, replacements, the leaving state, sticky toasts,
// where the pill sits and the shadow that follows the platform's brightness.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

#include "design_system/design_support.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chrome.h"
#include "design_system/clipped_text.h"
#include "design_system/field.h"
#include "design_system/sheet.h"
#include "design_system/toast.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "toolkit/async.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;
using test::kLooks;
using test::ThemedPage;

ToastData toast(int id, const QString& message = QStringLiteral("Order sent to the kitchen")) {
  ToastData t;
  t.id = id;
  t.message = message;
  return t;
}

struct ToastStage {
  ScopedFakeClock clock;
  ThemedPage area;
  ToastHost* host;
  std::vector<int> dismissed;
  int actions = 0;

  explicit ToastStage(const test::Look& look = kLooks[0], bool reduced = false) : area(look) {
    if (reduced) overrideMedia(&area, {.reducedMotion = true});
    area.resize(800, 600);
    host = new ToastHost(&area);
    host->setOnDismiss([this](int id) { dismissed.push_back(id); });
    host->setOnAction([this] { ++actions; });
    area.show();
  }
  // The owner's rule: clear the toast only if the id is still the current one.
  void ownerClears() {
    host->setOnDismiss([this](int id) {
      dismissed.push_back(id);
      if (host->toast() && host->toast()->id == id) host->setToast(std::nullopt);
    });
  }
};

TEST(ToastHost, ATimedToastAsksForItsDismissalAfterExactlyItsSeconds) {
  ToastStage s;
  s.host->setToast(toast(1));
  EXPECT_EQ(s.host->phase(), ToastHost::Phase::showing);
  s.clock.advance(2599ms);
  EXPECT_TRUE(s.dismissed.empty());
  s.clock.advance(1ms);
  EXPECT_EQ(s.dismissed, std::vector<int>{1});

  ToastData quick = toast(2);
  quick.seconds = 1.2345;  // rounded to the nearest millisecond
  s.host->setToast(quick);
  s.clock.advance(1234ms);
  EXPECT_EQ(s.dismissed.size(), 1u);
  s.clock.advance(1ms);
  EXPECT_EQ(s.dismissed.back(), 2);
}

TEST(ToastHost, AnUpdateWithTheSameIdKeepsTheTimerAndTheMotion) {
  ToastStage s;
  s.host->setToast(toast(7));
  s.clock.advance(1000ms);
  ASSERT_EQ(s.host->visibility(), 1);
  ToastData changed = toast(7, QStringLiteral("Order sent again"));
  changed.tone = ChipTone::success;
  s.host->setToast(changed);
  EXPECT_EQ(s.host->shown()->message, QStringLiteral("Order sent again"));
  EXPECT_EQ(s.host->visibility(), 1);  // no new entrance
  s.clock.advance(1599ms);
  EXPECT_TRUE(s.dismissed.empty());
  s.clock.advance(1ms);
  EXPECT_EQ(s.dismissed, std::vector<int>{7});
}

TEST(ToastHost, AnotherIdReplacesInPlaceWithAFreshTimerAndALateTimerCannotRemoveIt) {
  ToastStage s;
  s.ownerClears();
  s.host->setToast(toast(1));
  s.clock.advance(2000ms);
  s.host->setToast(toast(2, QStringLiteral("Table 4 is ready")));
  EXPECT_EQ(s.host->phase(), ToastHost::Phase::showing);
  EXPECT_EQ(s.host->visibility(), 1);  // drawn at once in the same pill, no exit first
  s.clock.advance(2599ms);
  EXPECT_TRUE(s.dismissed.empty());  // the first toast's timer went with it
  s.clock.advance(1ms);
  EXPECT_EQ(s.dismissed, std::vector<int>{2});
  EXPECT_EQ(s.host->phase(), ToastHost::Phase::leaving);
}

TEST(ToastHost, AStickyToastHasNoTimerAndStaysUntilRemoved) {
  ToastStage s;
  ToastData sticky = toast(3);
  sticky.sticky = true;
  s.host->setToast(sticky);
  EXPECT_FALSE(s.host->hasTimer());
  s.clock.advance(60s);
  EXPECT_TRUE(s.dismissed.empty());
  EXPECT_EQ(s.host->phase(), ToastHost::Phase::showing);
  s.host->setToast(std::nullopt);
  s.clock.advance(224ms);
  EXPECT_EQ(s.host->phase(), ToastHost::Phase::hidden);
}

TEST(ToastHost, LeavingIgnoresTapsThenHidesAndANewToastComesBackFromWhereItIs) {
  ToastStage s;
  ToastData withAction = toast(1);
  withAction.actionLabel = QStringLiteral("View");
  s.host->setToast(withAction);
  s.clock.advance(220ms);
  QWidget* action = s.host->actionButton();
  ASSERT_TRUE(action->isVisible());
  test::tap(action, s.clock);
  EXPECT_EQ(s.actions, 1);

  s.host->setToast(std::nullopt);
  EXPECT_EQ(s.host->phase(), ToastHost::Phase::leaving);
  EXPECT_FALSE(s.host->hasTimer());
  s.clock.advance(48ms);
  // The action can no longer be tapped: the press goes to whatever lies below.
  const QPoint at = action->mapTo(&s.area, QPoint(action->width() / 2, action->height() / 2));
  EXPECT_NE(s.area.childAt(at), action);
  test::tap(action, s.clock);  // delivered to it all the same, it does nothing now
  EXPECT_EQ(s.actions, 1);
  EXPECT_EQ(s.host->shown()->id, 1);  // still drawn while it leaves
  const double midway = s.host->visibility();
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 1);

  s.host->setToast(toast(2));
  EXPECT_EQ(s.host->phase(), ToastHost::Phase::showing);
  EXPECT_LT(s.host->visibility(), 1);  // it turns round from where it is
  s.clock.advance(224ms);
  EXPECT_EQ(s.host->visibility(), 1);
  s.host->setToast(std::nullopt);
  s.clock.advance(224ms);
  EXPECT_EQ(s.host->phase(), ToastHost::Phase::hidden);
  EXPECT_FALSE(s.host->isVisible());
  EXPECT_EQ(s.host->sizeHint(), QSize(0, 0));
  EXPECT_FALSE(s.clock.frameScheduled());
}

TEST(ToastHost, SlidesUpFromHalfItsHeightBelowAndRidesFortyAboveTheKeyboard) {
  ToastStage s;
  s.host->setToast(toast(1));
  const QRect rest = s.host->restingGeometry();
  EXPECT_EQ(rest.bottom() + 1, 600 - 40);
  EXPECT_NEAR(rest.left() + rest.width() / 2.0, 400, 0.5);
  EXPECT_LE(rest.width(), 460);
  EXPECT_EQ(s.host->geometry().top(), rest.top() + qRound(rest.height() / 2.0));
  s.clock.advance(112ms);
  EXPECT_GT(s.host->geometry().top(), rest.top());
  EXPECT_LT(s.host->geometry().top(), rest.top() + rest.height() / 2);
  s.clock.advance(112ms);
  EXPECT_EQ(s.host->geometry(), rest);

  overrideMedia(&s.area, {.keyboardInset = 300});
  EXPECT_EQ(s.host->geometry().bottom() + 1, 600 - 300 - 40);
}

// A note editor's kind of sheet: a field and a Save button at its foot.
class SaveSheet : public QWidget {
 public:
  explicit SaveSheet(int* saved) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(new QLabel(QStringLiteral("Kitchen note"), this));
    save = new KavroButton(QStringLiteral("Save"), [saved] { ++*saved; });
    save->setObjectName(QStringLiteral("save"));
    column->addWidget(save);
  }
  QSize sizeHint() const override { return {400, 160}; }
  KavroButton* save;
};

TEST(ToastHost, AStickyToastRidesAboveAnOpenSheetsActionRowAndLetsItsTapThrough) {
  ToastStage s;
  auto* nav = new Navigator(&s.area);
  nav->setGeometry(s.area.rect());
  nav->pushRoute(std::make_unique<PageRoute>([] { return new QWidget; }, Route::Settings{"home"}));
  nav->show();
  s.host->raise();
  s.clock.advance(500ms);
  int saved = 0;
  SaveSheet* sheet = nullptr;
  launch(showKavroSheet<bool>(nav->top()->page(), [&] { return sheet = new SaveSheet(&saved); },
                              {.size = SheetSize::hug}));
  s.clock.advance(1500ms);
  ASSERT_NE(sheet, nullptr);
  ToastData sticky = toast(1, QStringLiteral("New online order"));
  sticky.sticky = true;
  s.host->setToast(sticky);
  s.clock.advance(500ms);
  const QRect save(sheet->save->mapTo(&s.area, QPoint(0, 0)), sheet->save->size());
  EXPECT_FALSE(s.host->geometry().intersects(save));
  EXPECT_LE(s.host->geometry().bottom() + ToastHost::kClearGap, save.top()) << "above the action row";
  // The tap meant for Save reaches it.
  QWidget* under = s.area.childAt(save.center());
  ASSERT_NE(under, nullptr);
  QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&s.area, save.center()));
  s.clock.advance(500ms);
  EXPECT_EQ(saved, 1);
  // The sheet gone, the pill goes back down.
  KavroSheet::close(sheet);
  s.clock.advance(1500ms);
  EXPECT_EQ(s.host->geometry().bottom() + 1, 600 - 40);
}

// A sheet with what a person reads, types and taps: a title, then `room` of bare card, then what
// explains the fields (a label, or a section header that draws its own text beside a mark of its
// own), `fields` fields and a Save button.
class FormSheet : public QWidget {
 public:
  FormSheet(int fields, int room, bool header) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(8);
    title = new KavroClippedText(QStringLiteral("Manager approval"), KavroType::h3());
    column->addWidget(title);
    column->addSpacing(room);
    if (header) {
      auto* h = new KavroSectionHeader(QStringLiteral("A manager's PIN lets the discount go ahead"));
      auto* mark = new QWidget;
      mark->setFixedSize(16, 16);
      h->setTrailing(mark);
      explanation = h;
    } else {
      explanation = new QLabel(QStringLiteral("A manager's PIN lets the discount go ahead."));
    }
    column->addWidget(explanation);
    for (int i = 0; i < fields; ++i) {
      auto* field = new KavroField(nullptr, {.kind = KavroFieldKind::pin});
      this->fields << field;
      column->addWidget(field);
    }
    save = new KavroButton(QStringLiteral("Approve"), [] {});
    column->addWidget(save);
  }
  KavroClippedText* title;
  QWidget* explanation;
  QList<KavroField*> fields;
  KavroButton* save;
};

struct SheetCase {
  const char* name;
  SheetSize size;
  int fields;
  int room;           // bare card between the title and the explanation
  bool header;        // the explanation is a section header
  const char* where;  // "on the card", "above the card", "held"
};

class ToastOverASheet : public ::testing::TestWithParam<SheetCase> {};

TEST_P(ToastOverASheet, NeverCoversWhatItShowsItsFieldsOrActions) {
  const SheetCase c = GetParam();
  ToastStage s;
  s.ownerClears();
  auto* nav = new Navigator(&s.area);
  nav->setGeometry(s.area.rect());
  nav->pushRoute(std::make_unique<PageRoute>([] { return new QWidget; }, Route::Settings{"home"}));
  nav->show();
  s.host->raise();
  FormSheet* sheet = nullptr;
  launch(showKavroSheet<bool>(nav->top()->page(), [&] { return sheet = new FormSheet(c.fields, c.room, c.header); },
                              {.size = c.size}));
  s.clock.advance(1500ms);
  ASSERT_NE(sheet, nullptr);
  // A timed toast, so its time is seen to start only once it is seen.
  s.host->setToast(toast(1, QStringLiteral("New online order — W-1001 · Huda Al-Harbi")));
  s.clock.advance(500ms);
  const auto box = [&](const QWidget* w) { return QRect(w->mapTo(&s.area, QPoint(0, 0)), w->size()); };
  const QRect card = box(sheet->parentWidget());
  QList<QRect> inSight{box(sheet->title), box(sheet->explanation), box(sheet->save)};
  for (const KavroField* f : sheet->fields) inSight << box(f);
  const QString where = QString::fromLatin1(c.where);
  if (where == QLatin1String("held")) {
    EXPECT_TRUE(s.host->isHeld());
    EXPECT_FALSE(s.host->isVisible());
    s.clock.advance(5s);
    EXPECT_TRUE(s.dismissed.empty()) << "no time runs out on a toast nobody has seen";
    KavroSheet::close(sheet);
    s.clock.advance(600ms);
    EXPECT_FALSE(s.host->isHeld());
    EXPECT_TRUE(s.host->isVisible());
    EXPECT_EQ(s.host->geometry().bottom() + 1, 600 - 40) << "at its place once the sheet has gone";
    s.clock.advance(2600ms);
    EXPECT_EQ(s.dismissed, std::vector<int>{1}) << "its time runs from when it was seen";
    return;
  }
  ASSERT_TRUE(s.host->isVisible());
  const QRect pill = s.host->geometry();
  for (const QRect& r : inSight) EXPECT_FALSE(pill.intersects(r)) << pill.y() << ".." << pill.bottom() << " on " << r.y() << ".." << r.bottom();
  if (where == QLatin1String("on the card")) {
    EXPECT_TRUE(card.contains(pill)) << "the lowest clear place, on the bare card above the explanation";
  } else {
    EXPECT_LE(pill.bottom() + ToastHost::kClearGap, card.top()) << "above the card";
  }
  KavroSheet::close(sheet);
  s.clock.advance(1500ms);
  EXPECT_EQ(s.host->geometry().bottom() + 1, 600 - 40) << "back at its place once the sheet has gone";
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, ToastOverASheet,
    ::testing::Values(SheetCase{"roomAboveALabel", SheetSize::hug, 1, 120, false, "on the card"},
                      SheetCase{"roomAboveAHeaderThatDrawsItsOwnText", SheetSize::hug, 1, 120, true, "on the card"},
                      SheetCase{"fieldRightAboveTheActionTitleAboveIt", SheetSize::hug, 1, 20, false, "above the card"},
                      SheetCase{"fieldsToTheTopOfATallSheet", SheetSize::large, 8, 20, false, "held"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a sheet, a field near the foot of the screen is kept clear of while it takes typing.
TEST(ToastHost, ThePillKeepsOffAnEnabledFieldOfTheScreen) {
  ToastStage s;
  auto* field = new KavroField(nullptr, {}, &s.area);
  field->setGeometry(200, 600 - 40 - 30, 400, KavroField::kHeight);
  field->show();
  s.host->raise();
  ToastData sticky = toast(1);
  sticky.sticky = true;
  s.host->setToast(sticky);
  s.clock.advance(500ms);
  EXPECT_LE(s.host->geometry().bottom() + ToastHost::kClearGap, field->geometry().top());
  field->setEnabled(false);
  field->clearFocus();
  ToastHost::obstaclesMoved();
  s.clock.advance(16ms);
  EXPECT_EQ(s.host->geometry().bottom() + 1, 600 - 40) << "a disabled field is no obstacle";
}

// What lies under the pill's place on a screen with no card open: the controls of `rows` buttons of
// `height` stacked from `top` to the foot, in a list that scrolls or not.
struct ScreenCase {
  const char* name;
  int top;
  int rows;
  int height;
  bool inScroll;
  bool enabled;
  const char* where;  // "at rest", "above them", "held", "clear of the last"
  bool atEnd = false;  // the list scrolled to its end
};

class ToastOverAScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ToastOverAScreen, NeverLiesOverAnEnabledControlThatStaysWhereItIs) {
  const ScreenCase c = GetParam();
  ToastStage s;
  s.ownerClears();
  QWidget* holder = &s.area;
  if (c.inScroll) {
    auto* scroll = new QScrollArea(&s.area);
    scroll->setGeometry(0, c.top, 800, 600 - c.top);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setMinimumHeight(c.rows * c.height);
    scroll->setWidget(content);
    scroll->show();
    holder = content;
  }
  QList<KavroButton*> buttons;
  for (int i = 0; i < c.rows; ++i) {
    auto* b = new KavroButton(QStringLiteral("Send %1").arg(i), [] {}, KavroButtonVariant::primary,
                              KavroButtonSize::regular, holder);
    b->setGeometry(0, (c.inScroll ? 0 : c.top) + i * c.height, 800, c.height);
    b->setEnabled(c.enabled);
    b->show();
    buttons << b;
  }
  if (c.atEnd) {
    auto* scroll = s.area.findChild<QScrollArea*>();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  }
  s.host->raise();
  s.host->setToast(toast(1));
  s.clock.advance(500ms);
  const QString where = QString::fromLatin1(c.where);
  if (where == QLatin1String("clear of the last")) {
    // It cannot be scrolled from under the pill: the pill keeps off it, over rows that can be.
    ASSERT_TRUE(s.host->isVisible());
    const QRect last(buttons.last()->mapTo(&s.area, QPoint(0, 0)), buttons.last()->size());
    EXPECT_FALSE(s.host->geometry().adjusted(0, -ToastHost::kClearGap, 0, ToastHost::kClearGap).intersects(last));
    EXPECT_LT(s.host->geometry().bottom() + 1, 600 - 40);
    return;
  }
  if (where == QLatin1String("held")) {
    EXPECT_TRUE(s.host->isHeld());
    EXPECT_FALSE(s.host->isVisible());
    s.clock.advance(5s);
    EXPECT_TRUE(s.dismissed.empty()) << "no time runs out on a toast nobody has seen";
    // The last two rows go: the pill comes in over the room they left, and its time starts.
    buttons[c.rows - 1]->hide();
    buttons[c.rows - 2]->hide();
    s.clock.advance(500ms);
    EXPECT_FALSE(s.host->isHeld());
    EXPECT_TRUE(s.host->isVisible());
    for (const KavroButton* b : buttons) {
      if (!b->isVisible()) continue;
      EXPECT_FALSE(s.host->geometry().intersects(b->geometry()));
    }
    s.clock.advance(2600ms);
    EXPECT_EQ(s.dismissed, std::vector<int>{1});
    return;
  }
  ASSERT_TRUE(s.host->isVisible());
  if (where == QLatin1String("at rest")) {
    EXPECT_EQ(s.host->geometry().bottom() + 1, 600 - 40);
  } else {
    EXPECT_EQ(s.host->geometry().bottom() + 1 + ToastHost::kClearGap, c.top);
  }
  // A tap at the middle of each control still reaches it.
  for (KavroButton* b : buttons) {
    const QRect box(b->mapTo(&s.area, QPoint(0, 0)), b->size());
    if (!c.inScroll && c.enabled) {
      EXPECT_FALSE(s.host->geometry().intersects(box)) << b->label().toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ToastOverAScreen,
    ::testing::Values(ScreenCase{"aSendBarAtTheFoot", 520, 1, 80, false, true, "above them"},
                      ScreenCase{"aDisabledBar", 520, 1, 80, false, false, "at rest"},
                      ScreenCase{"aListThatScrolls", 0, 40, 60, true, true, "at rest"},
                      ScreenCase{"aListThatFitsAndEndsHigh", 0, 4, 60, true, true, "at rest"},
                      ScreenCase{"aListScrolledToItsEnd", 0, 12, 60, true, true, "clear of the last", true},
                      ScreenCase{"rowsToTheTopOfTheScreen", 0, 10, 60, false, true, "held"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToastHost, APlaceTakenByAControlThatComesLaterIsLeft) {
  ToastStage s;
  ToastData sticky = toast(1);
  sticky.sticky = true;
  s.host->setToast(sticky);
  s.clock.advance(500ms);
  ASSERT_EQ(s.host->geometry().bottom() + 1, 600 - 40);
  // The cart gets its first line: the bar with Send shows at the foot.
  auto* bar = new KavroButton(QStringLiteral("Send"), [] {}, KavroButtonVariant::primary, KavroButtonSize::regular,
                              &s.area);
  bar->setGeometry(0, 520, 800, 80);
  bar->show();
  s.host->raise();
  s.clock.advance(16ms);
  EXPECT_LE(s.host->geometry().bottom() + ToastHost::kClearGap, bar->y());
  // Disabled (a send runs), it is no obstacle; enabled again, it is.
  bar->setEnabled(false);
  s.clock.advance(16ms);
  EXPECT_EQ(s.host->geometry().bottom() + 1, 600 - 40);
  bar->setEnabled(true);
  s.clock.advance(16ms);
  EXPECT_LE(s.host->geometry().bottom() + ToastHost::kClearGap, bar->y());
}

TEST(ToastHost, OnAPhoneThePillStaysAboveTheTabBar) {
  ToastStage s;
  auto* bar = new KavroTabBar(&s.area);
  bar->setTabs({{QStringLiteral("Sell"), KavroGlyph::bag}, {QStringLiteral("Till"), KavroGlyph::bag}}, 0, [](int) {});
  bar->setGeometry(0, 600 - bar->barHeight(), 800, bar->barHeight());
  bar->show();
  s.host->raise();
  s.host->setToast(toast(1));
  s.clock.advance(500ms);
  EXPECT_LE(s.host->geometry().bottom() + ToastHost::kClearGap, bar->geometry().top());
  bar->hide();
  s.clock.advance(16ms);
  EXPECT_EQ(s.host->geometry().bottom() + 1, 600 - 40) << "no bar, back to its place";
}

TEST(ToastHost, ALongMessageWrapsWithinFourHundredSixty) {
  ToastStage s;
  ToastData long_ =
      toast(1, QString(QStringLiteral("The printer did not answer, the receipt was kept. ")).repeated(4));
  long_.icon = QStringLiteral("printer");
  long_.actionLabel = QStringLiteral("Retry");
  s.host->setToast(long_);
  s.clock.advance(220ms);
  EXPECT_EQ(s.host->width(), 460);
  EXPECT_GT(s.host->height(), 60);  // several lines
}

TEST(ToastHost, ReducedMotionShowsItAtOnceAndTheTimerStillRuns) {
  ToastStage s(kLooks[0], true);
  s.host->setToast(toast(1));
  EXPECT_EQ(s.host->visibility(), 1);
  EXPECT_EQ(s.host->geometry(), s.host->restingGeometry());
  s.clock.advance(2600ms);
  EXPECT_EQ(s.dismissed, std::vector<int>{1});
  s.host->setToast(std::nullopt);
  EXPECT_EQ(s.host->phase(), ToastHost::Phase::hidden);
}

TEST(ToastHost, ABellToastRingsOncePerId) {
  ToastStage s;
  ToastData bell = toast(4, QStringLiteral("New online order"));
  bell.icon = QStringLiteral("bell");
  bell.sticky = true;
  s.host->setToast(bell);
  EXPECT_TRUE(s.host->isRinging());
  s.clock.advance(800ms);
  EXPECT_FALSE(s.host->isRinging());
  s.host->setToast(bell);  // the same toast again
  EXPECT_FALSE(s.host->isRinging());
  bell.id = 5;
  s.host->setToast(bell);
  EXPECT_TRUE(s.host->isRinging());
  s.clock.advance(800ms);
  // A passing toast stands in front of it, then it shows again: heard once already.
  s.host->setToast(toast(6));
  s.host->setToast(bell);
  EXPECT_FALSE(s.host->isRinging());
}

// Darkness of the shadow just below the pill, on the light theme.
int shadowDarkness(bool platformDark) {
  ToastStage s;
  overrideMedia(&s.area, {.platformDark = platformDark});
  s.host->setToast(toast(1));
  s.clock.advance(220ms);
  const QImage image = s.area.grab().toImage();
  const QRect pill = s.host->geometry();
  const QColor under = image.pixelColor(pill.center().x(), pill.bottom() + 12);
  return 255 - under.lightness();
}

TEST(ToastHost, ItsShadowFollowsThePlatformsBrightnessNotTheTheme) {
  const int light = shadowDarkness(false);
  const int dark = shadowDarkness(true);
  EXPECT_GT(light, 0);
  EXPECT_GT(dark, light);
}

TEST(ToastHost, Gallery) {
  for (const test::Look& look : kLooks) {
    ToastStage s(look);
    s.area.resize(560, 260);
    const QString message = look.rtl ? QStringLiteral("طلب جديد من المتجر الإلكتروني") : QStringLiteral("New online order");
    const QString action = look.rtl ? QStringLiteral("عرض") : QStringLiteral("View");
    ToastData t = toast(9, message);
    t.icon = QStringLiteral("bell");
    t.tone = ChipTone::warning;
    t.actionLabel = action;
    s.host->setToast(t);
    s.clock.advance(224ms);  // in place, the bell mid-swing
    const test::Shown shown = test::Shown::render(&s.area, QStringLiteral("toast_%1").arg(QLatin1StringView(look.name)));
    EXPECT_TRUE(shown.whole({message}, QStringLiteral("toast"))) << look.name;
    EXPECT_TRUE(shown.whole({action}, QStringLiteral("toastAction"))) << look.name;
  }
}

}  // namespace
}  // namespace kavro
