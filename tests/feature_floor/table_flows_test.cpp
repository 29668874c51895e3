// The floor's pages over the order hub: the clear-table prompt, moves and the table picker, the floor
// screen's rules and flows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "feature_floor/floor_canvas.h"
#include "feature_floor/floor_list_view.h"
#include "feature_floor/floor_fixtures.h"
#include "feature_floor/floor_screen.h"
#include "app_core/ticks.h"
#include "feature_floor/bill_screen.h"
#include "feature_floor/waiter_void_sheet.h"
#include "design_system/states.h"
#include "design_system/segmented.h"
#include "feature_floor/table_inspector.h"
#include "feature_floor/table_glyph_canvas.h"
#include "design_system/modal.h"
#include "order_hub/tickets_state.h"
#include "toolkit/text_painter.h"
#include "design_system/page.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/looks.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "feature_order/table_clear_prompt.h"
#include "feature_floor/table_picker.h"
#include "feature_floor/urgency_look.h"
#include "state/widget_ref.h"
#include "toolkit/navigator.h"

#include "app_core/app_state_support.h"
#include "order_hub/hub_core.h"
#include "order_hub/table_scope.h"
#include "order_hub/hub_window.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using test::HubScope;
using test::TableScope;
using test::bookingOf;
using test::kT1;
using test::kT2;

// ---- the clear prompt and the table picker on screen -----------------------------------------------

// A window whose page holds two listening screens, as when two selling screens are mounted.
struct PromptScope : TableScope {
  // Must stay ahead of the three references below, which are bound to its members when the scope
  // is constructed.
  test::HubWindow screen{container};
  QWidget& window = screen.window;
  // A reference to the window's own pointer and not a copy, so setting it to null in the
  // destructor is seen by the HubWindow too.
  Navigator*& nav = screen.nav;
  QWidget*& page = screen.page;
  std::vector<std::unique_ptr<WidgetRef>> refs;

  PromptScope() {
    settle();
    loaded();
    for (int i = 0; i < 2; ++i) {
      // The local name hides the member. Each screen is a child of the page and gets its own
      // WidgetRef, so the two listeners are independent, just as two mounted screens would be.
      auto* screen = new QWidget(page);
      refs.push_back(std::make_unique<WidgetRef>(screen, [] {}));
      listenForTableClear(screen, *refs.back());
    }
  }
  // The refs go first, while the widgets they were made for still exist. The navigator is deleted
  // next and its pointer cleared, so that it is not deleted again through the window. The flush
  // comes last and runs what is left on the clock while the container is still there.
  ~PromptScope() {
    refs.clear();
    delete std::exchange(nav, nullptr);
    clock.flush();
  }
  // One second of fake time, meant to carry sheets and fades to their end. Tests that look at
  // something halfway advance the clock by 50 to 100 ms themselves.
  void settle() { clock.advance(Millis{1000}); }
  // Counts whatever lies on top of the first page, be it a prompt, a dialog, a sheet or a pushed
  // page. With the page and one sheet there are two routes, which gives 1.
  int prompts() const { return int(nav->routes().size()) - 1; }
  // Searches the topmost page alone, so a button of the same name underneath is not pressed by
  // mistake. A missing button fails here, but the calling test runs on.
  void press(const char* button) {
    auto* page = nav->top() ? nav->top()->page() : nullptr;
    KavroButton* found = page ? page->findChild<KavroButton*>(button) : nullptr;
    ASSERT_NE(found, nullptr) << button;
    QTest::mouseClick(found, Qt::LeftButton);
    settle();
  }
};

TEST(TableClearPrompt, OneOpenPromptPerRequestWhateverListens) {
  PromptScope scope;
  scope.floor().askToClear(kT1, std::nullopt);
  scope.settle();
  EXPECT_EQ(scope.prompts(), 1) << "two listening screens, one prompt";
  scope.press("tables.clear_now");
  EXPECT_EQ(scope.prompts(), 0);
  EXPECT_TRUE(scope.core->calls.contains(QStringLiteral("clearTable T1")));
  EXPECT_EQ(scope.toast()->message, QStringLiteral("tables.cleared"));

  // Emptied so that the last check sees the second answer alone; the first one has already logged
  // a "clearTable T1".
  scope.core->calls.clear();
  scope.floor().askToClear(kT1, std::nullopt);
  scope.settle();
  EXPECT_EQ(scope.prompts(), 1) << "a new request asks again";
  scope.press("tables.clear_later");
  EXPECT_EQ(scope.prompts(), 0);
  // Putting it off ends the request as well. A request left pending could bring the prompt back.
  EXPECT_FALSE(scope.floorState().pendingTableClear);
  EXPECT_FALSE(scope.core->calls.contains(QStringLiteral("clearTable T1")));
}

TEST(TableClearPrompt, AnAnswerToAReplacedRequestClearsNothingAndTheNewOneIsAsked) {
  PromptScope scope;
  scope.floor().askToClear(kT1, std::nullopt);
  scope.settle();
  // The first prompt is still open when the second request comes. The number of prompts stays at
  // one, and the answer given next is still the answer to the question about T1.
  scope.floor().askToClear(kT2, std::nullopt);
  scope.settle();
  EXPECT_EQ(scope.prompts(), 1);
  scope.press("tables.clear_now");
  // The stale answer must not clear T1, which is no longer asked about, nor T2, which the person
  // has not been asked about yet. The prompt that follows is T2's own.
  EXPECT_FALSE(scope.core->calls.contains(QStringLiteral("clearTable T1")));
  EXPECT_EQ(scope.prompts(), 1) << "then the table that replaced it";
  scope.press("tables.clear_now");
  EXPECT_TRUE(scope.core->calls.contains(QStringLiteral("clearTable T2")));
  EXPECT_FALSE(scope.core->calls.contains(QStringLiteral("clearTable T1")));
}

// ---- moves and the table picker ----------------------------------------------------------------------

FloorTableStateView placed(const char* id, std::optional<QString> section, double x,
                           const std::function<void(test::TableSpec&)>& change = {}) {
  // The label is the id in capitals, so t1 shows as T1, and the height is fixed at 40. The change
  // hook runs last and can therefore override anything set here.
  test::TableSpec t;
  t.id = QString::fromLatin1(id);
  t.label = QString::fromLatin1(id).toUpper();
  t.section = std::move(section);
  t.x = x;
  t.y = 40;
  if (change) change(t);
  return t.view();
}
void seated(test::TableSpec& t) { t.status = QStringLiteral("seated"); }
void dirty(test::TableSpec& t) { t.status = QStringLiteral("dirty"); }
// booked hands back a spec and does not alter the one it is called on, so the result has to be
// assigned.
void booked(test::TableSpec& t) { t = t.booked("2000-01-01T00:00:00Z"); }

// A hall of tables in every state, a terrace, an empty room and one table outside them all.
struct FloorScope : PromptScope {
  FloorScope() {
    // The hall holds t1 seated, t2 free, t3 dirty, t4 booked and t5 seated, set 160 apart from x
    // 40. The terrace has p1 and the roof nothing. u1 names the section "gone", which is not in
    // the list, so it belongs to no section although its id is not empty.
    const QString hall = QStringLiteral("hall"), terrace = QStringLiteral("terrace");
    core->floor = FloorLayoutView(
        {FloorSectionInfo({.id = hall, .name = QStringLiteral("Hall"), .width = 900, .height = 300}),
         FloorSectionInfo({.id = terrace, .name = QStringLiteral("Terrace"), .width = 900, .height = 300}),
         FloorSectionInfo(
             {.id = QStringLiteral("roof"), .name = QStringLiteral("Roof"), .width = 900, .height = 300})},
        {placed("t1", hall, 40, seated), placed("t2", hall, 200), placed("t3", hall, 360, dirty),
         placed("t4", hall, 520, booked), placed("t5", hall, 680, seated), placed("p1", terrace, 40),
         placed("u1", QStringLiteral("gone"), 40)});
    // The single ticket is on t5. So t5 is a party with a bill and t1 a seated party without one,
    // a difference the charge, void and picker tests build on.
    core->tickets = {test::ticket(QStringLiteral("k5"), QStringLiteral("open"), QStringLiteral("t5"))};
    core->onLocale = [] { return QStringLiteral("en"); };
    // Times come back as the stamp they were given, so no test here depends on a time format or a
    // zone.
    core->onFormatTime = [](const QString& stamp, TimeStyle) { return stamp; };
    loaded();
    auto read = tickets().loadOpenTickets();
    run(read);
    // Cleared after the floor and the tickets are read, so a test that counts calls starts from
    // none. What a FloorPage logs later comes from the screen itself.
    core->calls.clear();
  }
  WidgetRef& ref() { return *refs.front(); }
  QWidget* screenWidget() { return page->findChildren<QWidget*>().front(); }
  QWidget* top() { return nav->top()->page(); }
};

// done tells a task that has ended from one still waiting on a sheet. For the picker T is an
// optional itself, so there are two layers: value is filled once the task ends, and the pick
// inside it is empty when the sheet was dismissed.
template <class T>
struct Outcome {
  std::optional<T> value;
  bool done = false;
};
// The task is taken by value and so lives in the coroutine for as long as it waits. The outcome is
// reached by pointer and must outlive it. value is written before done, so done never shows
// without a result.
template <class T>
QCoro::Task<> collect(QCoro::Task<T> task, Outcome<T>* out) {
  out->value = co_await std::move(task);
  out->done = true;
}

// An empty question means that no dialog may appear, and an empty toast that none may be shown.
// confirm has no effect in a row without a question.
struct MoveRow {
  const char* name;
  const char* from;
  const char* to;
  std::optional<const char*> question;  // the swap question's title, when asked
  bool confirm;
  bool moved;
  std::optional<const char*> toast;
};

class MoveParty : public ::testing::TestWithParam<MoveRow> {};

TEST_P(MoveParty, RefusesAsksSwapsAndOffersUndo) {
  const MoveRow& row = GetParam();
  FloorScope scope;
  Outcome<bool> out;
  // Started without waiting, because a swap stops at its question until a button is pressed
  // further down.
  launch(collect(floor::moveParty(scope.screenWidget(), scope.ref(), TableId(QString::fromLatin1(row.from)),
                                  TableId(QString::fromLatin1(row.to))),
                 &out));
  scope.settle();
  if (row.question) {
    ASSERT_EQ(scope.prompts(), 1);
    auto* title = scope.top()->findChild<KavroClippedText*>(QStringLiteral("modal-title"));
    ASSERT_TRUE(title);
    // The texts are their keys followed by their arguments here, so the title shows which labels
    // went into the question.
    EXPECT_EQ(title->label().text(), QString::fromUtf8(*row.question));
    scope.press(row.confirm ? "modal-primary" : "modal-secondary");
  }
  EXPECT_EQ(scope.prompts(), 0);
  ASSERT_TRUE(out.done);
  EXPECT_EQ(out.value, row.moved);
  const QString swap = QStringLiteral("swap %1 %2").arg(QLatin1String(row.from), QLatin1String(row.to));
  // One comparison covers both ways: a move that went through must have called the swap, and a
  // refused or cancelled one must not have.
  EXPECT_EQ(scope.core->calls.contains(swap), row.moved) << scope.core->calls.join(QLatin1Char(',')).toStdString();
  const std::optional<ToastData> toast = scope.toast();
  // Compared as optionals, so a toast that should not be there fails just like a wrong or missing
  // one.
  EXPECT_EQ(toast ? std::optional(toast->message) : std::nullopt,
            row.toast ? std::optional(QString::fromLatin1(*row.toast)) : std::nullopt);
  // A row that moved nothing ends here, as there is no undo to try.
  if (!row.moved) return;
  EXPECT_EQ(toast->actionLabel, QStringLiteral("order.undo"));
  EXPECT_EQ(toast->seconds, 5);
  scope.container.notifier(appToastProvider).runAction();
  scope.settle();
  // The undo is a swap with the tables the other way round: after "swap t1 t2" it must call "swap
  // t2 t1". The strings differ, so the first call cannot pass for the undo.
  EXPECT_TRUE(scope.core->calls.contains(QStringLiteral("swap %1 %2").arg(QLatin1String(row.to), QLatin1String(row.from))));
  EXPECT_EQ(scope.toast()->message, QStringLiteral("tables.moved")) << "the undo says its own outcome";
}

// t2 is free and takes the party at once; t5 has a party, so the swap is asked first. An unknown
// target is refused without a word. A missing source has no label to show, which leaves two spaces
// before the arrow in the title, and the swap still goes to the core once confirmed.
INSTANTIATE_TEST_SUITE_P(
    Floor, MoveParty,
    ::testing::Values(MoveRow{"OntoItself", "t1", "t1", std::nullopt, false, false, "err.move_same"},
                      MoveRow{"OntoADirtyTable", "t1", "t3", std::nullopt, false, false, "err.move_dirty"},
                      MoveRow{"OntoAReservedTable", "t1", "t4", std::nullopt, false, false, "err.move_booked"},
                      MoveRow{"OntoAnUnknownTable", "t1", "nope", std::nullopt, false, false, std::nullopt},
                      MoveRow{"OntoAFreeTableAsksNothing", "t1", "t2", std::nullopt, false, true, "tables.moved"},
                      MoveRow{"SwapCancelled", "t1", "t5", "tables.swap T1 ↔ T5?", false, false, std::nullopt},
                      MoveRow{"SwapConfirmed", "t1", "t5", "tables.swap T1 ↔ T5?", true, true, "tables.moved"},
                      MoveRow{"SwapFromAMissingSource", "gone", "t5", "tables.swap  ↔ T5?", true, true,
                              "tables.moved"}),
    [](const auto& info) { return std::string(info.param.name); });

// The list is compared in the order of the floor's tables, t1 to t5 and then p1, so an expected
// list has to be written in that order.
struct TapRow {
  const char* name;
  TablePickerOptions options;
  QStringList tappable;  // of t1..t5 and p1
};

class PickerTaps : public ::testing::TestWithParam<TapRow> {};

TEST_P(PickerTaps, FollowTheKindOfPick) {
  FloorScope scope;
  // The tickets and the floor are both needed: whether a table may be tapped depends on the kind
  // of pick, the table's own status, the tickets on it and the time.
  const TicketsState state = scope.ticketsState();
  const FloorState tables = scope.floorState();
  QStringList tappable;
  for (const FloorTableStateView& t : tables.floorLayout->tables())
    if (t.id() != TableId(QStringLiteral("u1")) && floor::pickerCanTap(t, GetParam().options, state.openTickets, scope.clock.wallNow()))
      tappable << t.id().wire();
  EXPECT_EQ(tappable, GetParam().tappable);
}

// A move from t1 may land on t5, where it becomes a swap, but not on t1 itself. For an assignment
// an occupied table is refused, except the order's own: t5 is there when it is the current table
// and gone when there is none. The dirty t3 and the booked t4 are refused in all three rows.
INSTANTIATE_TEST_SUITE_P(
    Floor, PickerTaps,
    ::testing::Values(
        TapRow{"AMoveFromAParty", {.currentTableId = TableId(QStringLiteral("t1")), .allowClear = false, .forMove = true},
               {"t2", "t5", "p1"}},
        TapRow{"AnAssignmentKeepsItsOwnTable", {.currentTableId = TableId(QStringLiteral("t5"))}, {"t2", "t5", "p1"}},
        TapRow{"AnAssignmentWithoutATable", {}, {"t2", "p1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TablePicker, OpensOnTheRightSectionWithCountedChips) {
  FloorScope scope;
  struct Row {
    const char* name;
    std::optional<TableId> current;
    const char* shown;
  };
  // The terrace opens for p1 because p1 stands there. Without a current table the hall is the
  // first section with tables. u1 falls outside the sections, and the sheet then opens on the hall
  // and not on the chip for tables without a section.
  const Row rows[] = {{"TheCurrentTablesSection", TableId(QStringLiteral("p1")), "terrace"},
                      {"NoCurrentTable", std::nullopt, "hall"},
                      {"AnUnknownSectionFallsToTheFirstWithTables", TableId(QStringLiteral("u1")), "hall"}};
  for (const Row& row : rows) {
    Outcome<std::optional<TablePick>> out;
    launch(collect(showTablePickerSheet(scope.screenWidget(), scope.ref(), {.currentTableId = row.current}), &out));
    scope.settle();
    // Collects the selected chips and compares the whole list, so two selected chips fail as well
    // as the wrong one. All four chips must exist, the empty roof's included.
    QStringList chips;
    for (const char* id : {"hall", "terrace", "roof", "__no_section__"}) {
      auto* chip = scope.top()->findChild<KavroChip*>(QStringLiteral("tables.pick_section.") + QLatin1String(id));
      ASSERT_TRUE(chip) << row.name << id;
      if (chip->isSelected()) chips << QString::fromLatin1(id);
    }
    EXPECT_EQ(chips, QStringList{QString::fromLatin1(row.shown)}) << row.name;
    // Popping without a result is the dismissal. The task must still end, with an empty pick
    // inside a filled outcome.
    scope.nav->pop();
    scope.settle();
    ASSERT_TRUE(out.done);
    EXPECT_FALSE(*out.value) << "dismissed";
  }
}

TEST(TablePicker, ATapPicksNoTablePicksEmptyAndNothingWithoutAFloor) {
  FloorScope scope;
  Outcome<std::optional<TablePick>> tapped;
  launch(collect(showTablePickerSheet(scope.screenWidget(), scope.ref(), {.currentTableId = TableId(QStringLiteral("t1"))}),
                 &tapped));
  scope.settle();
  auto* canvas = scope.top()->findChild<floor::FloorCanvas*>();
  ASSERT_TRUE(canvas);
  // Another section by its chip; a refused table ignores the tap.
  QTest::mouseClick(scope.top()->findChild<KavroChip*>(QStringLiteral("tables.pick_section.terrace")), Qt::LeftButton);
  scope.settle();
  // The terrace holds p1 alone, so one table shows that the canvas has followed the chip.
  EXPECT_EQ(canvas->inputs().tables.size(), 1);
  QTest::mouseClick(scope.top()->findChild<KavroChip*>(QStringLiteral("tables.pick_section.hall")), Qt::LeftButton);
  scope.settle();
  floor::TableGlyphCanvas* glyphs = canvas->glyphs();
  // The sheet must survive this tap. Were t3 picked, the task would be done and the tap on t2
  // below would find no canvas to hit.
  QTest::mouseClick(glyphs, Qt::LeftButton, {}, glyphs->screenRectOf(QStringLiteral("t3")).center());
  scope.settle();
  EXPECT_FALSE(tapped.done) << "a dirty table cannot be picked";
  QTest::mouseClick(glyphs, Qt::LeftButton, {}, glyphs->screenRectOf(QStringLiteral("t2")).center());
  scope.settle();
  ASSERT_TRUE(tapped.done);
  EXPECT_EQ(*tapped.value, (TablePick{TableId(QStringLiteral("t2")), QStringLiteral("T2")}));

  Outcome<std::optional<TablePick>> none;
  launch(collect(showTablePickerSheet(scope.screenWidget(), scope.ref()), &none));
  scope.settle();
  scope.press("tables.no_table");
  ASSERT_TRUE(none.done);
  // A pick with neither table nor label is still a result, which lets a caller tell "take it off
  // the table" from a sheet that was closed.
  EXPECT_EQ(*none.value, TablePick{}) << "the empty pick, not nothing";

  Outcome<std::optional<TablePick>> noClear;
  launch(collect(showTablePickerSheet(scope.screenWidget(), scope.ref(), {.allowClear = false}), &noClear));
  scope.settle();
  // The button is not built at all when clearing is not allowed, which is why the lookup must give
  // null and not a hidden button.
  EXPECT_EQ(scope.top()->findChild<KavroButton*>(QStringLiteral("tables.no_table")), nullptr);
  scope.nav->pop();
  scope.settle();

  // A plain TableScope that never reads a floor. The window and its ref are declared after it and
  // so are destroyed first, while the container they were given still exists.
  TableScope bare;
  Outcome<std::optional<TablePick>> noFloor;
  QWidget alone;
  provideContainer(&alone, bare.container);
  WidgetRef aloneRef(&alone, [] {});
  launch(collect(showTablePickerSheet(&alone, aloneRef), &noFloor));
  bare.clock.flush();
  ASSERT_TRUE(noFloor.done);
  EXPECT_FALSE(*noFloor.value) << "no floor read yet: no sheet";
}



// ---- the floor screen ----------------------------------------------------------------------------------

TEST(FloorScreenRules, DerivedSectionsAndTheStoredFilter) {
  // Two sections, A before B, whatever tables are passed in. The rows below differ in their tables
  // and in the chosen section only.
  const auto layoutOf = [](QList<FloorTableStateView> tables) {
    return FloorLayoutView(
        {FloorSectionInfo(
             {.id = QStringLiteral("a"), .name = QStringLiteral("A"), .width = 900, .height = 300}),
         FloorSectionInfo({.id = QStringLiteral("b"),
                           .name = QStringLiteral("B"),
                           .sortOrder = 1,
                           .width = 900,
                           .height = 300})},
        std::move(tables));
  };
  TicketsState state;
  FloorState tables;
  struct Row {
    const char* name;
    QList<FloorTableStateView> tables;
    std::optional<QString> selected;
    QStringList choices;
    const char* active;
  };
  // The entry for tables without a section appears when some table falls outside A and B, as both
  // do in the first row. With nothing chosen the first section that has tables wins, so B and not
  // the empty A. A choice is kept even when its section is empty, but "x" does not exist and gives
  // way to the default.
  const Row rows[] = {
      {"AllOutsideTheSections", {placed("t1", std::nullopt, 0), placed("t2", QStringLiteral("gone"), 100)}, std::nullopt,
       {"a", "b", "__no_section__"}, "__no_section__"},
      {"TheDefaultSkipsAnEmptySection", {placed("t1", QStringLiteral("b"), 0)}, std::nullopt, {"a", "b"}, "b"},
      {"AnEmptySectionWhenChosen", {placed("t1", QStringLiteral("b"), 0)}, QStringLiteral("a"), {"a", "b"}, "a"},
      {"AChoiceThatWentFallsBack", {placed("t1", QStringLiteral("b"), 0)}, QStringLiteral("x"), {"a", "b"}, "b"},
  };
  for (const Row& row : rows) {
    tables.floorLayout = layoutOf(row.tables);
    const floor::FloorDerived d = floor::deriveFloor(state, tables, row.selected, std::nullopt, QStringLiteral("none"), test::kFloorNow);
    QStringList ids;
    for (const auto& c : d.choices) ids << c.id;
    EXPECT_EQ(ids, row.choices) << row.name;
    EXPECT_EQ(d.active, QString::fromLatin1(row.active)) << row.name;
  }
  // A stored filter takes effect only while its urgency has rows.
  tables.floorLayout = layoutOf({placed("t1", QStringLiteral("a"), 0, seated)});
  // t1 is seated and has no ticket yet, so no row is waiting for food, and the stored filter must
  // not leave the floor showing nothing.
  EXPECT_FALSE(floor::deriveFloor(state, tables, std::nullopt, floor::FloorUrgency::foodReady, {}, test::kFloorNow).filter);
  // A ready ticket on t1 gives that urgency a row, and the same stored filter now takes effect
  // without being chosen again.
  state.openTickets = {test::ticket(QStringLiteral("k1"), QStringLiteral("ready"), QStringLiteral("t1"))};
  EXPECT_EQ(floor::deriveFloor(state, tables, std::nullopt, floor::FloorUrgency::foodReady, {}, test::kFloorNow).filter,
            floor::FloorUrgency::foodReady);
}

TEST(FloorScreenRules, ThePanelBesideOrBelow) {
  using P = floor::FloorPanelPlacement;
  // The three wide sizes agree with 35 percent of the width held between 340 and 440: 1000 gives
  // 350, 1400 would give 490 and is held at 440, 800 would give 280 and is raised to 340. The last
  // size is taller than wide, and its panel goes below.
  EXPECT_EQ(floor::floorPanelPlacement({1000, 700}), (P{false, 350}));
  EXPECT_EQ(floor::floorPanelPlacement({1400, 700}), (P{false, 440}));
  EXPECT_EQ(floor::floorPanelPlacement({800, 700}), (P{false, 340}));
  EXPECT_EQ(floor::floorPanelPlacement({700, 1000}), (P{true, 420}));
}

// The floor page over the scripted hub, on a phone or a tablet.
struct FloorPage : FloorScope {
  // Owned by the page it is parented to, so it goes with the navigator in the base destructor and
  // is not deleted here.
  floor::FloorScreen* screen = nullptr;
  // Sizes are passed down from the window to the navigator and from the page to the screen before
  // the screen is shown, so its first layout is already that of a phone or a tablet. The settling
  // then lets the work it puts off until after the first frame run.
  explicit FloorPage(QSize size) {
    window.resize(size);
    nav->setGeometry(window.rect());
    screen = new floor::FloorScreen(true, page);
    screen->setGeometry(page->rect());
    screen->show();
    settle();
  }
  // Takes the table out of the optional without a check, so the id must be on the floor; tableIn
  // is for one that may be missing. The view is a copy of the moment, which is why the tests ask
  // again for each step.
  FloorTableStateView table(const char* id) { return *tableIn(TableId(QString::fromLatin1(id))); }
  std::optional<FloorTableStateView> tableIn(const TableId& id) {
    // Kept in a local so that the tables the loop walks over stay alive until it ends.
    const FloorState now = floorState();
    for (const FloorTableStateView& t : now.floorLayout->tables())
      if (t.id() == id) return t;
    return std::nullopt;
  }
  // Starts the task and lets a second pass. A task that opened a sheet or page may still be
  // waiting afterwards, and the test goes on by using what was opened.
  void act(QCoro::Task<> task) {
    launch(std::move(task), "floor act");
    settle();
  }
};

TEST(FloorScreenFlows, TapsSeatingAndCharging) {
  FloorPage tablet(QSize(1180, 820));
  tablet.act(tablet.screen->onTable(tablet.table("t2")));
  EXPECT_EQ(tablet.screen->selectedTable(), TableId(QStringLiteral("t2"))) << "a tablet selects the table";
  EXPECT_TRUE(tablet.screen->panel()->findChild<floor::FloorTableDetail*>(QStringLiteral("floor.detail.t2")));

  tablet.act(tablet.screen->perform(floor::FloorAction::seat, tablet.table("t2"), 3));
  EXPECT_TRUE(tablet.core->calls.contains(QStringLiteral("seatTable t2 3")));
  // No number is given here, so the table's four seats are used. That t4 is booked does not stop
  // it.
  tablet.act(tablet.screen->perform(floor::FloorAction::seat, tablet.table("t4")));
  EXPECT_TRUE(tablet.core->calls.contains(QStringLiteral("seatTable t4 4"))) << "a quick seat takes the table's seats";

  // A charge on a table whose ticket is not loaded reads the tickets once, then says so.
  tablet.core->calls.clear();
  tablet.act(tablet.screen->perform(floor::FloorAction::charge, tablet.table("t1")));
  // Exactly one read: t1 has no ticket, and a charge that kept looking for one would list the
  // tickets again.
  EXPECT_EQ(tablet.core->calls.count(QStringLiteral("listOpenTickets")), 1);
  EXPECT_EQ(tablet.toast()->message, QStringLiteral("floor.no_bill_yet"));

  tablet.act(tablet.screen->perform(floor::FloorAction::move, tablet.table("t5")));
  EXPECT_EQ(tablet.screen->movingFrom(), TableId(QStringLiteral("t5")));
  // t3 is dirty and refuses the party. The source stays chosen, so another table can be tapped
  // without starting the move again.
  tablet.act(tablet.screen->onTable(tablet.table("t3")));
  EXPECT_EQ(tablet.screen->movingFrom(), TableId(QStringLiteral("t5"))) << "a refused move keeps move mode";
  EXPECT_EQ(tablet.toast()->message, QStringLiteral("err.move_dirty"));
  // A move that goes through ends move mode and leaves the target selected, so the panel follows
  // the party to its new table.
  tablet.act(tablet.screen->onTable(tablet.table("t2")));
  EXPECT_FALSE(tablet.screen->movingFrom());
  EXPECT_EQ(tablet.screen->selectedTable(), TableId(QStringLiteral("t2")));

  tablet.act(tablet.screen->perform(floor::FloorAction::walkIn, tablet.table("t4")));
  EXPECT_EQ(tablet.screen->walkInTable(), TableId(QStringLiteral("t4")));
}

TEST(FloorScreenFlows, SectionAndStatusChips) {
  FloorPage tablet(QSize(1180, 820));
  const auto find = [&](const QString& key) { return tablet.screen->findChild<QWidget*>(key); };
  ASSERT_TRUE(find(QStringLiteral("floor.chip_divider")));
  ASSERT_TRUE(find(QStringLiteral("floor.section.__no_section__")));
  // The pointer is kept through the filter change and compared below. A chip made anew on each
  // rebuild would lose its running fade, which the next test looks at.
  QWidget* seatedChip = find(QStringLiteral("floor.status.seated"));
  ASSERT_TRUE(seatedChip);
  QTest::mouseClick(seatedChip, Qt::LeftButton);
  tablet.settle();
  EXPECT_EQ(tablet.screen->urgencyFilter(), floor::FloorUrgency::seated);
  EXPECT_EQ(find(QStringLiteral("floor.status.seated")), seatedChip) << "kept, not made again";
  // A second tap on the chosen status takes the filter off again.
  QTest::mouseClick(seatedChip, Qt::LeftButton);
  tablet.settle();
  EXPECT_FALSE(tablet.screen->urgencyFilter());
  QTest::mouseClick(tablet.screen->viewSwitch()->slotWidgets().at(1), Qt::LeftButton);
  tablet.settle();
  EXPECT_EQ(tablet.screen->view(), floor::FloorView::list);
  EXPECT_TRUE(tablet.screen->list()->isVisible());
  QTest::mouseClick(tablet.screen->viewSwitch()->slotWidgets().at(0), Qt::LeftButton);
  tablet.settle();
  EXPECT_EQ(tablet.screen->view(), floor::FloorView::plan);
  // The roof holds no tables. It must still become the active section when tapped, and the plan
  // then gives way to the empty state.
  QTest::mouseClick(find(QStringLiteral("floor.section.roof")), Qt::LeftButton);
  tablet.settle();
  EXPECT_EQ(tablet.screen->derived().active, QStringLiteral("roof"));
  EXPECT_TRUE(tablet.screen->findChild<EmptyState*>(QStringLiteral("floor.empty_section"))->isVisible());
}

TEST(FloorScreenFlows, ChipFadesEndOnTheirColoursAndSectionsAndThePanelCrossFade) {
  FloorPage tablet(QSize(1180, 820));
  const auto find = [&](const QString& key) { return tablet.screen->findChild<QWidget*>(key); };
  // The selected fill is the tone's, the unselected one the surface: read where no text is painted.
  QWidget* chip = find(QStringLiteral("floor.status.seated"));
  ASSERT_TRUE(chip);
  // Reads one pixel, 6 from the right edge at half the height: a chip 100 wide and 32 high is read
  // at (94, 16). grab paints the chip on the spot, so the colour is that of the current moment of
  // the fade.
  const auto fill = [chip] { return chip->grab().toImage().pixelColor(chip->width() - 6, chip->height() / 2); };
  const KavroColors& colors = KavroColors::of(chip);
  const QColor selected = toneColors(floor::urgencyTone(floor::FloorUrgency::seated), colors).fill;
  EXPECT_EQ(fill(), colors.surface);
  QTest::mouseClick(chip, Qt::LeftButton);
  // Only 60 ms, to catch the chip on its way. settle would let a second pass and show the final
  // colour.
  tablet.clock.advance(Millis{60});
  EXPECT_NE(fill(), selected) << "still fading";
  tablet.settle();
  EXPECT_EQ(fill(), selected);
  QTest::mouseClick(chip, Qt::LeftButton);
  tablet.settle();
  EXPECT_EQ(fill(), colors.surface);

  // Another section: the plan's old picture fades out over it, then goes.
  const auto snapshotOn = [](QWidget* w) { return w->findChild<QWidget*>(QStringLiteral("fade.snapshot"), Qt::FindDirectChildrenOnly); };
  QTest::mouseClick(find(QStringLiteral("floor.section.__no_section__")), Qt::LeftButton);
  tablet.clock.advance(Millis{100});
  EXPECT_TRUE(snapshotOn(tablet.screen->canvas()));
  tablet.settle();
  // A widget given to deleteLater goes when its event is handled. No event loop is running here,
  // so the event is sent by hand before checking that the snapshot has gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(snapshotOn(tablet.screen->canvas()));
  // The worklist and an inspector cross-fade in the panel.
  tablet.act(tablet.screen->onTable(tablet.table("t2")));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(snapshotOn(tablet.screen->panel())) << "the fade has ended";
  // launch and not act, because act would settle and the fade would be over before it could be
  // seen.
  launch(tablet.screen->onTable(tablet.table("t4")), "table tap");
  tablet.clock.advance(Millis{50});
  EXPECT_TRUE(snapshotOn(tablet.screen->panel()));
}

TEST(FloorScreenFlows, TheBillPageAndTheVoidSheet) {
  FloorPage tablet(QSize(1180, 820));
  // t5 is the table with the ticket k5, so there is a bill to open.
  tablet.act(tablet.screen->perform(floor::FloorAction::openBill, tablet.table("t5")));
  ASSERT_TRUE(dynamic_cast<BillScreen*>(tablet.top())) << "the live ticket's bill page";
  // The page is closed with a result, as its own exit would do. The screen is waiting for that
  // result and acts on it.
  tablet.nav->pop(BillExit::tableActions);
  tablet.settle();
  EXPECT_EQ(tablet.screen->selectedTable(), TableId(QStringLiteral("t5"))) << "its table-actions exit selects the table";

  tablet.act(tablet.screen->perform(floor::FloorAction::voidBill, tablet.table("t5")));
  const QList<QWidget*> shown = tablet.top()->findChildren<QWidget*>();
  // Tested with dynamic_cast over all the widgets under the top page, so the sheet is found by its
  // C++ type, however deep it sits and whatever its name.
  ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), [](QWidget* w) { return dynamic_cast<WaiterVoidSheet*>(w); }));
  tablet.nav->pop();
  tablet.settle();
  EXPECT_FALSE(tablet.core->calls.contains(QStringLiteral("void k5"))) << "a closed sheet voids nothing";

  tablet.core->calls.clear();
  // t2 has no ticket. The action must end before a sheet opens, so no route may be on top of the
  // page.
  tablet.act(tablet.screen->perform(floor::FloorAction::voidBill, tablet.table("t2")));
  EXPECT_EQ(tablet.prompts(), 0) << "no live ticket, nothing to void";
}

// The wished table's id doubles as its label. Without a wish both stay empty, and that is what
// makes the page ask for a table.
TransferQueueView waitingFor(const char* id, std::optional<QString> wishTable) {
  return TransferQueueView({.id = QString::fromLatin1(id),
                            .partyId = QString::fromLatin1(id),
                            .source = QStringLiteral("host"),
                            .guestName = QStringLiteral("Nasser"),
                            .wishTableId = wishTable ? std::optional(TableId(*wishTable)) : std::nullopt,
                            .wishTableLabel = wishTable,
                            .status = QStringLiteral("waiting"),
                            .requestedAt = QStringLiteral("2026-12-14T10:00:00Z")});
}

TEST(FloorScreenFlows, ArrivalsAndTheWaitlist) {
  FloorPage tablet(QSize(1180, 820));
  tablet.core->arrivals = {bookingOf(QStringLiteral("bk-1"), 3, QStringLiteral("Hind")),
                           bookingOf(QStringLiteral("bk-2"), 2, QStringLiteral("Omar"))};
  tablet.core->waitlist = {waitingFor("wl-1", std::nullopt), waitingFor("wl-2", QStringLiteral("t2"))};
  tablet.core->onCancelTransfer = [&](const QString& id) { tablet.core->calls << QStringLiteral("cancel ") + id; };
  // The page is already open, so the floor is read again to bring the new arrivals and the
  // waitlist into the state it shows.
  tablet.loaded();

  // A booking that is not due any more opens the arrivals for the table; the pick seats it there.
  tablet.act(tablet.screen->perform(floor::FloorAction::seatBooking, tablet.table("t2")));
  ASSERT_EQ(tablet.prompts(), 1);
  QTest::mouseClick(tablet.top()->findChild<KavroRow*>(QStringLiteral("floor.arrival.bk-2")), Qt::LeftButton);
  tablet.settle();
  EXPECT_EQ(tablet.prompts(), 0);
  EXPECT_TRUE(tablet.core->calls.contains(QStringLiteral("seatBooking bk-2 t2")));
  // Two is the party size of bk-2. It is kept under the table's id until an order is fired there.
  EXPECT_EQ(tablet.floorState().pendingCovers.value(TableId(QStringLiteral("t2"))), 2) << "the party size waits for the first round";

  // A no-show leaves the sheet open and the list follows the hub.
  tablet.core->calls.clear();
  tablet.act(tablet.screen->perform(floor::FloorAction::seatBooking, tablet.table("t2")));
  tablet.core->onNoShowBooking = [&](const QString& id) {
    tablet.core->calls << QStringLiteral("noShow ") + id;
    // Takes the first entry whatever the id, so bk-1 has to stay first in the list above. With it
    // gone from the scripted hub, the next read can no longer return it.
    tablet.core->arrivals.removeFirst();
  };
  tablet.press("floor.arrival_no_show.bk-1");
  EXPECT_TRUE(tablet.core->calls.contains(QStringLiteral("noShow bk-1")));
  EXPECT_EQ(tablet.prompts(), 1);
  // A removed row may still wait for its deletion, and findChild would find it. Sending the
  // pending deletions makes the check below speak of the list as it is.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(tablet.top()->findChild<KavroRow*>(QStringLiteral("floor.arrival.bk-1")));
  EXPECT_TRUE(tablet.top()->findChild<KavroRow*>(QStringLiteral("floor.arrival.bk-2")));
  tablet.nav->pop();
  tablet.settle();

  // A wished table is fulfilled at once; without one the picker asks, and a dismissal fulfils nothing.
  tablet.core->calls.clear();
  QTest::mouseClick(tablet.screen->findChild<KavroChip*>(QStringLiteral("floor.waitlist")), Qt::LeftButton);
  tablet.settle();
  QTest::mouseClick(tablet.top()->findChild<KavroRow*>(QStringLiteral("floor.waiting.wl-2")), Qt::LeftButton);
  tablet.settle();
  EXPECT_TRUE(tablet.core->calls.contains(QStringLiteral("fulfill wl-2 t2")));
  QTest::mouseClick(tablet.screen->findChild<KavroChip*>(QStringLiteral("floor.waitlist")), Qt::LeftButton);
  tablet.settle();
  QTest::mouseClick(tablet.top()->findChild<KavroRow*>(QStringLiteral("floor.waiting.wl-1")), Qt::LeftButton);
  tablet.settle();
  // The picker and not the waitlist must be on top. An entry has to get a table, so the button for
  // none is left out.
  ASSERT_TRUE(tablet.top()->findChild<floor::FloorCanvas*>()) << "the picker, without its no-table choice";
  EXPECT_FALSE(tablet.top()->findChild<KavroButton*>(QStringLiteral("tables.no_table")));
  tablet.nav->pop();
  tablet.settle();
  // Matched by the start of the call, so a fulfilment with whatever table would be counted.
  EXPECT_EQ(tablet.core->calls.filter(QStringLiteral("fulfill wl-1")).size(), 0);

  // Cancelling an entry asks first.
  QTest::mouseClick(tablet.screen->findChild<KavroChip*>(QStringLiteral("floor.waitlist")), Qt::LeftButton);
  tablet.settle();
  QTest::mouseClick(tablet.top()->findChild<KavroGlyphTile*>(QStringLiteral("floor.waiting_cancel.wl-1")), Qt::LeftButton);
  tablet.settle();
  tablet.press("modal-primary");
  EXPECT_TRUE(tablet.core->calls.contains(QStringLiteral("cancel wl-1")));
}

TEST(TableClearPrompt, ABlankLabelAsksGenericallyAndADismissalCountsAsLater) {
  PromptScope scope;
  // A label of blanks counts as no label, so the question must not leave a gap where the name
  // should stand.
  scope.floor().askToClear(kT1, QStringLiteral("   "));
  scope.settle();
  ASSERT_EQ(scope.prompts(), 1);
  auto* title = scope.nav->top()->page()->findChild<KavroClippedText*>(QStringLiteral("tables.clear_title"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->label().text(), QStringLiteral("tables.clear_ask_generic"));
  // Closed without a button. It must end the request just as "later" does, or the request would
  // stay pending with no prompt to answer it.
  scope.nav->pop();
  scope.settle();
  EXPECT_FALSE(scope.floorState().pendingTableClear) << "the request is gone";
  EXPECT_FALSE(scope.core->calls.contains(QStringLiteral("clearTable T1"))) << "and the table keeps its state";

  // The blanks around the label are dropped: " Patio 2 " is asked about as "Patio 2".
  scope.floor().askToClear(kT2, QStringLiteral(" Patio 2 "));
  scope.settle();
  title = scope.nav->top()->page()->findChild<KavroClippedText*>(QStringLiteral("tables.clear_title"));
  EXPECT_EQ(title->label().text(), QStringLiteral("tables.clear_ask Patio 2"));
  scope.press("tables.clear_now");
}

TEST(FloorScreenFlows, StartsAfterTheFirstFrameAndKeepsTickingWhileCovered) {
  FloorPage tablet(QSize(1180, 820));
  // FloorScope empties the log before the screen is made, so this call can only have come from the
  // screen.
  EXPECT_TRUE(tablet.core->calls.contains(QStringLiteral("refreshFloor"))) << "a floor sync after the first frame";
  // Another page of the tab covers the floor: the ticks and the minute repaint go on.
  auto* cover = new QWidget;
  launch(tablet.nav->push<bool>(std::make_unique<PageRoute>([cover] { return cover; }, Route::Settings{"cover"})), "cover");
  tablet.settle();
  // The log still holds the first sync, which would satisfy the checks below without a tick having
  // done anything.
  tablet.core->calls.clear();
  tablet.container.notifier(floorTickProvider).bump();
  tablet.container.notifier(ticketTickProvider).bump();
  tablet.settle();
  EXPECT_TRUE(tablet.core->calls.contains(QStringLiteral("refreshFloor")));
  EXPECT_TRUE(tablet.core->calls.contains(QStringLiteral("listOpenTickets")));
  const int builds = tablet.screen->builds();
  // A full minute passes whatever second it starts from, so the repaint falls due at least once.
  // The check asks for more builds and not for an exact number.
  tablet.clock.advance(Millis{60'000});
  EXPECT_GT(tablet.screen->builds(), builds) << "the minute repaint";
  tablet.nav->pop();
  tablet.settle();
}

TEST(FloorScreenFlows, RebuildsWithTheTicketsNotWithTheCatalogueOrTheParkedOrders) {
  FloorPage tablet(QSize(1180, 820));
  const int builds = tablet.screen->builds();
  // The hub gets a parked order, and both the catalogue and the drafts are read again. The floor
  // shows neither, so the number of builds must not move.
  tablet.core->drafts = {test::draft(QStringLiteral("d1"))};
  launch(tablet.catalog().loadCatalog());
  launch(tablet.drafts().loadDrafts());
  tablet.settle();
  EXPECT_EQ(tablet.screen->builds(), builds);
  tablet.core->tickets << test::ticket(QStringLiteral("k9"), QStringLiteral("ready"), QStringLiteral("t2"));
  launch(tablet.tickets().loadOpenTickets());
  tablet.settle();
  // Exactly one more: the screen follows the tickets and does not rebuild twice for one reading of
  // them.
  EXPECT_EQ(tablet.screen->builds(), builds + 1);
}

TEST(FloorScreenFlows, WithoutAPlanOnlyTheSyncIsOffered) {
  FloorPage tablet(QSize(1180, 820));
  // The plan is taken away after the screen has started, so the same screen has to change over to
  // the empty state and hide its panel and switch.
  tablet.core->floor = FloorLayoutView({}, {});
  tablet.loaded();
  tablet.settle();
  auto* empty = tablet.screen->findChild<EmptyState*>(QStringLiteral("floor.no_layout"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_FALSE(tablet.screen->panel()->isVisible());
  EXPECT_FALSE(tablet.screen->viewSwitch()->isVisible());
  tablet.core->calls.clear();
  // The button of the empty state is the way out when there is no plan, so it must start a sync.
  QTest::mouseClick(empty->actionButton(), Qt::LeftButton);
  tablet.settle();
  EXPECT_TRUE(tablet.core->calls.contains(QStringLiteral("refreshFloor")));
}

TEST(FloorScreenFlows, ALockedHeldOrderIsRefusedAndAPhoneOpensTheSheet) {
  FloorPage phone(QSize(390, 844));
  phone.core->floor = FloorLayoutView({}, {placed("h1", std::nullopt, 0,
                                                  [](test::TableSpec& t) {
                                                    t.draft = QStringLiteral("d1");
                                                  }),
                                           placed("t2", std::nullopt, 200)});
  phone.loaded();
  FloorTableStateView held = phone.table("h1");
  // Built anew from the table's own fields with locked added. It goes straight to onTable and not
  // into the floor state, so the refusal has to come from the view that is handed over.
  held = FloorTableStateView({.id = held.id(),
                              .sectionId = held.sectionId(),
                              .label = held.label(),
                              .seats = held.seats(),
                              .shape = held.shape(),
                              .status = held.status(),
                              .x = held.x(),
                              .y = held.y(),
                              .width = held.width(),
                              .height = held.height(),
                              .rotation = held.rotation(),
                              .heldDraftId = held.heldDraftId(),
                              .locked = true});
  phone.act(phone.screen->onTable(held));
  EXPECT_EQ(phone.toast()->message, QStringLiteral("tables.locked"));
  // The refusal is a toast and nothing else: no sheet opens and no table is selected.
  EXPECT_EQ(phone.prompts(), 0);
  EXPECT_FALSE(phone.screen->selectedTable());

  phone.act(phone.screen->onTable(phone.table("t2")));
  EXPECT_EQ(phone.prompts(), 1) << "a phone shows the inspector in a sheet";
  phone.press("floor.action.seat");
  // The same quick seat as on a tablet, pressed here in the sheet: without a number the table's
  // four seats are sent.
  EXPECT_TRUE(phone.core->calls.contains(QStringLiteral("seatTable t2 4")));
}

// The arrivals chip keeps its word at every width: beside the title while the title and the chips with
// their words fit in the header's row (the narrowest such width fits the title exactly), else in a row
// of its own under the title.
TEST(FloorScreenFlows, ThePhoneChipsKeepTheirWordsBesideTheTitleOrUnderIt) {
  FloorPage page(QSize(1180, 820));
  page.core->arrivals = {bookingOf(QStringLiteral("bk-1"), 3, QStringLiteral("Hind"))};
  page.loaded();
  page.settle();
  auto* arrivals = page.screen->findChild<KavroChip*>(QStringLiteral("floor.arrivals"));
  ASSERT_TRUE(arrivals && arrivals->isVisible());
  KavroHeader* header = nullptr;
  // Several widgets may carry this name, so the first one that really is a KavroHeader is taken.
  for (QWidget* w : page.screen->findChildren<QWidget*>(QStringLiteral("kavro.page.header")))
    if ((header = dynamic_cast<KavroHeader*>(w))) break;
  ASSERT_TRUE(header);
  const KavroClippedText* title = header->titleText();
  // Whether the chip stands beside the title; its word, width and sight checked at every width.
  const auto besideTitle = [&](int width) {
    page.window.resize(width, 820);
    page.nav->setGeometry(page.window.rect());
    page.settle();
    page.screen->setGeometry(page.page->rect());
    page.settle();
    QApplication::processEvents();  // layout requests
    page.settle();
    EXPECT_EQ(arrivals->labelPiece().text(), QStringLiteral("tables.arrivals")) << width;
    EXPECT_TRUE(arrivals->isVisible()) << width;
    EXPECT_GE(arrivals->width(), arrivals->sizeHint().width()) << width;
    // Both edges are turned into the screen's coordinates, since the chip and the title may have
    // different parents. A chip that starts above the title's lower edge stands beside it; one
    // that starts at that edge or lower is in the row underneath.
    const int chipTop = arrivals->mapTo(page.screen, QPoint(0, 0)).y();
    const int titleBottom = title->mapTo(page.screen, QPoint(0, title->height())).y();
    return chipTop < titleBottom;
  };
  int kept = 0;
  // Goes up one pixel at a time and stops at the first width where the chip is beside the title,
  // so kept is the narrowest. It stays 0 if there is none.
  for (int width = 300; width <= 599 && !kept; ++width)
    if (besideTitle(width)) kept = width;
  // More than 300 means that at least one narrower width was tried and had the chip underneath. A
  // 0 fails here as well.
  ASSERT_GT(kept, 300) << "the narrowest phone puts the chips under the title";
  EXPECT_TRUE(besideTitle(kept));
  // Measured with room to spare, so this is the width the title takes when nothing cuts it.
  const qreal natural = title->label().measure(1e6).size.width();
  EXPECT_LE(natural, title->width() + TextPainter::kCutAllowance) << "the title fits whole";
  // With the line above, this ties the title's box to its text. For a natural width of 120.4 a box
  // of 121 passes, while one of 122 fails, since the title would have had room to give away.
  EXPECT_GT(natural + 1, title->width()) << "and one pixel less would cut it";
  // Comes after the measurements because it resizes the window, and the title would then be read
  // in the other arrangement.
  EXPECT_FALSE(besideTitle(kept - 1));
  EXPECT_TRUE(arrivals->accessibleName().startsWith(QStringLiteral("tables.arrivals")))
      << "the word is read, with its count";
}

TEST(FloorScreenFlows, NoPlanAndEmptySectionScreens) {
  for (const test::Look& look : test::kLooks) {
    // With a plan the empty roof is chosen; without one the floor is emptied and read again. Each
    // case gets a page of its own, so neither starts from the other's state.
    for (const bool plan : {false, true}) {
      FloorPage tablet(QSize(1180, 820));
      KavroThemeManager theme;
      theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
      theme.attach(&tablet.window);
      tablet.window.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
      if (plan) {
        QTest::mouseClick(tablet.screen->findChild<QWidget*>(QStringLiteral("floor.section.roof")), Qt::LeftButton);
      } else {
        tablet.core->floor = FloorLayoutView({}, {});
        tablet.loaded();
      }
      tablet.settle();
      QApplication::processEvents();  // layout requests
      tablet.settle();
      const test::Shown shown =
          test::Shown::render(&tablet.window, QStringLiteral("floor_page_%1_%2")
                                                  .arg(plan ? QStringLiteral("empty_section") : QStringLiteral("no_plan"),
                                                       QLatin1String(look.name)));
      // The texts are their keys here: what is read is which state the floor shows.
      if (plan) {
        EXPECT_TRUE(shown.whole({QStringLiteral("Hall"), QStringLiteral("Terrace"), QStringLiteral("Roof")})) << look.name;
        EXPECT_TRUE(shown.whole({QStringLiteral("floor.empty_section"), QStringLiteral("floor.empty_section_desc")},
                                QStringLiteral("floor.empty_section")))
            << look.name;
      } else {
        EXPECT_TRUE(shown.whole({QStringLiteral("floor.no_layout_title"), QStringLiteral("floor.no_layout_desc"),
                                 QStringLiteral("chrome.sync_data")},
                                QStringLiteral("floor.no_layout")))
            << look.name;
      }
    }
  }
}

TEST(TablePicker, Screens) {
  for (const test::Look& look : test::kLooks) {
    for (const QSize size : {QSize(390, 844), QSize(1180, 820)}) {
      for (const bool move : {true, false}) {
        // A new scope for each picture, four per look, so no open sheet, size or theme is carried
        // from one to the next.
        FloorScope scope;
        KavroThemeManager theme;
        theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
        theme.attach(&scope.window);
        scope.window.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
        scope.window.resize(size);
        scope.nav->setGeometry(scope.window.rect());
        // The two kinds of pick from the tap rules: a move from t1, which cannot end without a
        // table, and an assignment that has t5 and may give it up.
        const TablePickerOptions options = move ? TablePickerOptions{.currentTableId = TableId(QStringLiteral("t1")), .allowClear = false, .forMove = true}
                                                : TablePickerOptions{.currentTableId = TableId(QStringLiteral("t5"))};
        launch(showTablePickerSheet(scope.screenWidget(), scope.ref(), options), "picker");
        scope.clock.advance(Millis{600});
        // A move in the 390 wide window is saved as "table_picker_move_phone_" with the look's
        // name at the end. The parts keep the pictures from writing over each other.
        const QString shot = QStringLiteral("table_picker_%1_%2_%3")
                                 .arg(move ? QStringLiteral("move") : QStringLiteral("assign"),
                                      size.width() < 600 ? QStringLiteral("phone") : QStringLiteral("tablet"),
                                      QLatin1String(look.name));
        const test::Shown shown = test::Shown::render(&scope.window, shot);
        // Every section by name and count (the texts are their keys here); "no table" only where the
        // table may be cleared.
        EXPECT_TRUE(shown.whole({QStringLiteral("Hall"), QStringLiteral("5")}, QStringLiteral("tables.pick_section.hall")))
            << shot.toStdString();
        EXPECT_TRUE(shown.whole({QStringLiteral("Terrace")}, QStringLiteral("tables.pick_section.terrace")))
            << shot.toStdString();
        EXPECT_TRUE(shown.whole({QStringLiteral("Roof")}, QStringLiteral("tables.pick_section.roof"))) << shot.toStdString();
        // Both sides are checked, so the button can neither go missing from an assignment nor slip
        // into a move.
        if (move) {
          EXPECT_TRUE(shown.absent({QStringLiteral("tables.no_table")})) << shot.toStdString();
        } else {
          EXPECT_TRUE(shown.whole({QStringLiteral("tables.no_table")}, QStringLiteral("tables.no_table")))
              << shot.toStdString();
        }
        // Closing the sheet lets the waiting picker task finish while the scope's ref and
        // container still exist.
        scope.nav->pop();
        scope.settle();
      }
    }
  }
}

}  // namespace
}  // namespace kavro
