// Painted controls as a keyboard and assistive technology meet them: Tab in reading order, presses by
// key and by action, a sheet that keeps the focus and gives it back, and what the bus hears.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <vector>

#include "toolkit/accessible_control.h"
#include "toolkit/fake_clock.h"
#include "toolkit/keyboard_focus.h"
#include "toolkit/lazy_grid.h"
#include "toolkit/navigator.h"
#include "toolkit/painted_control.h"

namespace kavro {
namespace {

// What the bus would hear, kept as it left the process.
struct Heard {
  // Values are copied out because the event need not outlive the listener call. The object pointer
  // serves for comparing identity, and `changed` holds the flags that changed, not the state they
  // now have.
  QAccessible::Event type;
  QObject* object;
  QString text;  // inserted or removed text
  QAccessible::State changed;
};
// Shared by all tests in the process, since record() is a free function with no fixture to write
// to; the fixture empties it before each test.
std::vector<Heard>& heard() {
  static std::vector<Heard> all;
  return all;
}
// The casts rely on Qt's pairing of event type and event class. For an update that replaces text,
// what was inserted is kept and what was removed is not.
void record(QAccessibleEvent* e) {
  Heard h{e->type(), e->object(), {}, {}};
  if (e->type() == QAccessible::TextInserted) h.text = static_cast<QAccessibleTextInsertEvent*>(e)->textInserted();
  if (e->type() == QAccessible::TextRemoved) h.text = static_cast<QAccessibleTextRemoveEvent*>(e)->textRemoved();
  if (e->type() == QAccessible::TextUpdated) h.text = static_cast<QAccessibleTextUpdateEvent*>(e)->textInserted();
  if (e->type() == QAccessible::StateChanged) h.changed = static_cast<QAccessibleStateChangeEvent*>(e)->changedStates();
  heard().push_back(h);
}

// A control that paints nothing and counts its taps in an int owned by the caller, which has to
// outlive the tile's last tap.
class Tile : public PaintedControl {
 public:
  Tile(QWidget* parent, const QString& name, int* taps) : PaintedControl(parent) {
    setObjectName(name);
    setOnTap([taps] { ++*taps; });
  }

 protected:
  void paintContent(QPainter&) override {}
};

// Gives each test a shown, active window and a listener that records accessibility events. The
// clock is declared before the window, so the window and the controls in it are destroyed while
// the fake clock is still installed.
class KeyboardAccess : public ::testing::Test {
 protected:
  KeyboardAccess() {
    setListenerForTests(record);
    window.resize(400, 300);
    window.show();
    // Keyboard focus goes to widgets of the active window; without this
    // QApplication::focusWidget() could stay null.
    QApplication::setActiveWindow(&window);
    // Drops whatever showing the window sent, so a test starts from an empty record.
    heard().clear();
  }
  // Runs before the window member is destroyed, so events from the teardown are not recorded.
  ~KeyboardAccess() override { setListenerForTests(nullptr); }

  // Controls on a grid of `rows` × `columns`, 100 apart, named by their place ("r0c1").
  std::vector<Tile*> grid(QWidget* parent, int rows, int columns) {
    std::vector<Tile*> out;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        // Made out of reading order, so creation order cannot pass for it.
        auto* t = new Tile(parent, QStringLiteral("r%1c%2").arg(r).arg(c), &taps);
        // Odd columns sit 4 px lower, so the tops in a row differ: r0c1 is at 14, its neighbours
        // at 10. Sorting by the top edge alone would give r0c0, r0c2, r0c1; reading order has to
        // treat the three as one row.
        t->setGeometry(10 + 100 * c, 10 + 60 * r + (c % 2) * 4, 80, 40);
        t->show();
        out.push_back(t);
      }
    // Raising moves a widget to the end of its parent's child list, so going through the tiles
    // backwards leaves the children as r1c2 first and r0c0 last. A traversal that followed the
    // child list would therefore fail. The returned vector is in that reversed order as well.
    std::reverse(out.begin(), out.end());
    for (Tile* t : out) t->raise();
    return out;
  }
  // Presses the key `count` times and lists the name of the control focused after each press, with
  // an empty name when nothing has the focus. The key goes to the focused widget, or to the window
  // when there is none.
  QStringList tabs(int count, Qt::Key key = Qt::Key_Tab) {
    QStringList out;
    for (int i = 0; i < count; ++i) {
      QWidget* at = QApplication::focusWidget();
      // A real keyboard sends Backtab together with Shift, so the modifier is set to match.
      QTest::keyClick(at != nullptr ? at : &window, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
      out << (QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->objectName() : QString());
    }
    return out;
  }

  ScopedFakeClock clock;
  QWidget window;
  int taps = 0;
};

TEST_F(KeyboardAccess, TabGoesInReadingOrderFromTheStartSideAndWraps) {
  struct Case {
    Qt::LayoutDirection direction;
    Qt::Key key;
    QStringList expected;
  };
  const Case cases[] = {
      {Qt::LeftToRight, Qt::Key_Tab, {"r0c0", "r0c1", "r0c2", "r1c0", "r1c1", "r1c2", "r0c0"}},
      {Qt::LeftToRight, Qt::Key_Backtab, {"r1c2", "r1c1", "r1c0", "r0c2", "r0c1", "r0c0", "r1c2"}},
      // Right to left the geometry is already mirrored by the layouts: the start is the right side.
      {Qt::RightToLeft, Qt::Key_Tab, {"r0c2", "r0c1", "r0c0", "r1c2", "r1c1", "r1c0", "r0c2"}},
  };
  for (const Case& c : cases) {
    // Lives for one case: its destructor takes the tiles along, so the next case does not tab
    // through them.
    QWidget holder(&window);
    holder.setGeometry(window.rect());
    holder.setLayoutDirection(c.direction);
    std::vector<Tile*> tiles = grid(&holder, 2, 3);
    // A control with nothing to do and a disabled one are passed by.
    auto* inert = new Tile(&holder, QStringLiteral("inert"), &taps);
    inert->setOnTap(nullptr);
    inert->setGeometry(10, 200, 80, 40);
    auto* off = new Tile(&holder, QStringLiteral("off"), &taps);
    off->setEnabled(false);
    off->setGeometry(110, 200, 80, 40);
    holder.show();
    // Each case starts from the window itself, so the first press has to enter the group: at the
    // first control for Tab, at the last for Backtab.
    window.setFocus();
    // Seven presses over six tiles; the seventh shows the wrap.
    EXPECT_EQ(tabs(7, c.key), c.expected) << int(c.direction) << " " << c.key;
  }
}

TEST_F(KeyboardAccess, ReturnSpaceAndThePressActionRunTheTapAndNothingElseDoes) {
  auto* tile = new Tile(&window, QStringLiteral("tile"), &taps);
  tile->setGeometry(10, 10, 80, 40);
  tile->show();
  markAccessibleButton(tile, QStringLiteral("Espresso, SAR 9.00"), true);
  tile->setFocus(Qt::TabFocusReason);
  QTest::keyClick(tile, Qt::Key_Return);
  QTest::keyClick(tile, Qt::Key_Space);
  QTest::keyClick(tile, Qt::Key_A);
  // Return and Space count one tap each, and the letter key adds none.
  EXPECT_EQ(taps, 2);
  // Fetched once and used to the end of the test: the same node has to follow every later mark.
  QAccessibleInterface* node = accessibleInterfaceOf(tile);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role(), QAccessible::Button);
  EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Espresso, SAR 9.00"));
  EXPECT_TRUE(node->state().focusable);
  EXPECT_TRUE(node->state().focused);
  ASSERT_NE(node->actionInterface(), nullptr);
  EXPECT_EQ(node->actionInterface()->actionNames().first(), QAccessibleActionInterface::pressAction());
  // An assistive tool's press takes the same path as a tap, so the count goes from 2 to 3.
  node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(taps, 3);
  // A choice toggles; a control that cannot act offers neither and is announced disabled.
  markAccessibleButton(tile, QStringLiteral("Oat"), true, true);
  EXPECT_EQ(node->actionInterface()->actionNames().first(), QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(node->state().checked);
  // The tile still has its tap handler here, so it is the mark that must hold the action back: the
  // toggle below leaves the count at 3.
  markAccessibleButton(tile, QStringLiteral("Oat"), false, false);
  EXPECT_TRUE(node->state().disabled);
  node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_FALSE(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  EXPECT_EQ(taps, 3);
}

TEST_F(KeyboardAccess, AnUnmarkedControlWithATapIsStillAButtonWithAPress) {
  auto* glyph = new Tile(&window, QStringLiteral("close"), &taps);
  glyph->setAccessibleName(QStringLiteral("Close"));
  glyph->show();
  QAccessibleInterface* node = accessibleInterfaceOf(glyph);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role(), QAccessible::Button);
  node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(taps, 1);
  // The role is worked out when asked for, so the node already in hand changes as soon as the tap
  // is gone.
  glyph->setOnTap(nullptr);
  EXPECT_NE(node->role(), QAccessible::Button) << "without a tap it is a text, not a button";
}

TEST_F(KeyboardAccess, AMarkSentAgainUnchangedSaysNothing) {
  auto* tab = new Tile(&window, QStringLiteral("tab"), &taps);
  tab->show();
  markAccessibleButton(tab, QStringLiteral("Sell"), true, false);
  // Fetches the node before the record is cleared, so that anything sent while marking or creating
  // it is not counted below.
  accessibleInterfaceOf(tab);
  heard().clear();
  for (int i = 0; i < 5; ++i) markAccessibleButton(tab, QStringLiteral("Sell"), true, false);
  EXPECT_TRUE(heard().empty()) << heard().size() << " events for nothing new";
  // Just the last argument differs from the previous mark, so one state event is due, flagging
  // `checked` and leaving `disabled` unflagged.
  markAccessibleButton(tab, QStringLiteral("Sell"), true, true);
  ASSERT_EQ(heard().size(), 1u);
  EXPECT_EQ(heard()[0].type, QAccessible::StateChanged);
  EXPECT_TRUE(heard()[0].changed.checked);
  EXPECT_FALSE(heard()[0].changed.disabled);
  heard().clear();
  // Now the name differs and the state does not: one name event and no state event.
  markAccessibleButton(tab, QStringLiteral("Sell, 3"), true, true);
  ASSERT_EQ(heard().size(), 1u);
  EXPECT_EQ(heard()[0].type, QAccessible::NameChanged);
  // Out of sight, a change is read when the control shows, not heard now.
  tab->hide();
  // Cleared after hiding, so that events from the hiding itself do not count.
  heard().clear();
  // Changes both the name and the checked state, so either kind of event would show up.
  markAccessibleButton(tab, QStringLiteral("Sell, 4"), true, false);
  EXPECT_TRUE(heard().empty()) << heard().size() << " events from a hidden control";
}

TEST_F(KeyboardAccess, APasswordFieldTellsHowManyCharactersNeverWhich) {
  auto* plain = new QLineEdit(&window);
  auto* secret = new QLineEdit(&window);
  secret->setEchoMode(QLineEdit::Password);
  // What a field sends as it is typed in (offscreen Qt sends nothing by itself: no tool listens).
  for (QLineEdit* edit : {plain, secret}) {
    // The three events use different texts, "99", "9" and "12", so the plain field's list shows
    // both the order and the content passed on.
    QAccessibleTextInsertEvent typed(edit, 0, QStringLiteral("99"));
    passAccessibilityUpdate(&typed);
    QAccessibleTextRemoveEvent erased(edit, 1, QStringLiteral("9"));
    passAccessibilityUpdate(&erased);
    QAccessibleTextUpdateEvent replaced(edit, 0, QStringLiteral("9"), QStringLiteral("12"));
    passAccessibilityUpdate(&replaced);
  }
  QStringList plainText, secretText;
  for (const Heard& h : heard()) {
    if (h.object == plain) plainText << h.text;
    if (h.object == secret) secretText << h.text;
  }
  EXPECT_EQ(plainText, QStringList({"99", "9", "12"})) << "a plain field is heard as typed";
  // An assert, because the next line reads the first entry.
  ASSERT_EQ(secretText.size(), 3);
  EXPECT_EQ(secretText[0].size(), 2) << "how many";
  for (const QString& t : secretText) {
    // Everything typed was a digit, so any digit left in the text would be a leak.
    for (const QChar c : t) EXPECT_FALSE(c.isDigit()) << "never which: " << t.toStdString();
  }
}

TEST_F(KeyboardAccess, AnAlertIsHeardOnceAndALiveRegionOnlyWhenItsTextChanges) {
  auto* toast = new QWidget(&window);
  toast->show();
  announceAlert(toast, QStringLiteral("Order parked"));
  QAccessibleInterface* node = accessibleInterfaceOf(toast);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role(), QAccessible::AlertMessage);
  EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Order parked"));
  int shows = 0, names = 0;
  for (const Heard& h : heard()) {
    // Adds 1 when both conditions hold; events from other objects are passed over.
    shows += h.object == toast && h.type == QAccessible::ObjectShow;
    names += h.object == toast && h.type == QAccessible::NameChanged;
  }
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(names, 0) << "the alert is said once, not once more as a new name";

  auto* strip = new QWidget(&window);
  strip->show();
  heard().clear();
  // Each text is sent twice. From no text to "Synced" and from there to "3 waiting" are the two
  // changes; the repeats must stay silent.
  for (const char* text : {"Synced", "Synced", "3 waiting", "3 waiting"}) setLiveText(strip, QString::fromLatin1(text));
  int changes = 0;
  for (const Heard& h : heard()) changes += h.object == strip && h.type == QAccessible::NameChanged;
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(strip->accessibleName(), QStringLiteral("3 waiting"));
}

TEST_F(KeyboardAccess, ArrowsMoveWithinTheGroupToTheNearestControlThatWay) {
  QWidget group(&window);
  group.setGeometry(window.rect());
  std::vector<Tile*> tiles = grid(&group, 2, 3);
  group.show();
  // Starts in the middle of the top row, so there is a neighbour on either side and below, but
  // none above.
  auto* at = window.findChild<Tile*>(QStringLiteral("r0c1"));
  at->setFocus(Qt::TabFocusReason);
  struct Step {
    Qt::Key key;
    const char* lands;
  };
  // Walks a loop: right, down, left and up come back to r0c1. The second Up finds no row above,
  // and the focus stays where it is instead of wrapping or leaving the group.
  for (const Step& s : {Step{Qt::Key_Right, "r0c2"}, Step{Qt::Key_Down, "r1c2"}, Step{Qt::Key_Left, "r1c1"},
                        Step{Qt::Key_Up, "r0c1"}, Step{Qt::Key_Up, "r0c1"}}) {
    QTest::keyClick(QApplication::focusWidget(), s.key);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(s.lands)) << s.key;
  }
}

// A grid that builds only the rows in view: the arrows walk it to its last cell and back, each focused
// cell scrolled into sight, Return presses the one reached, and it stays in sight as the view shrinks.
TEST_F(KeyboardAccess, ArrowsWalkAGridThatBuildsOnlyTheRowsInView) {
  // 40 cells in 3 columns make 14 rows, the last of which holds cell 39 alone.
  constexpr int kCount = 40;
  constexpr int kColumns = 3;
  // Hides the fixture's grid() for the rest of this test.
  auto* grid = new LazyGrid(&window);
  grid->setGeometry(window.rect());
  grid->setContent({.count = kCount,
                    .metrics = [](qreal) {
                      return LazyGrid::Metrics{.columns = kColumns, .cell = {100, 80}, .spacing = 10, .insets = {}};
                    },
                    .keyOf = [](int index) { return QString::number(index); },
                    .build = [this](int index, QWidget* reuse) -> QWidget* {
                      // The grid may hand over a cell to use again. A Tile is kept and just
                      // renamed, its tap still counting into the same int; anything else, null
                      // included, gives a null cast, and the old widget is deleted before a new
                      // Tile takes its place.
                      auto* tile = dynamic_cast<Tile*>(reuse);
                      if (tile == nullptr) {
                        delete reuse;
                        tile = new Tile(nullptr, {}, &taps);
                      }
                      tile->setObjectName(QStringLiteral("cell%1").arg(index));
                      return tile;
                    }});
  grid->show();
  // Delivers what show() posted, such as layout requests, before the cells are looked at.
  QCoreApplication::sendPostedEvents();
  // If the last row were built from the start, the walk below would not show that the arrows reach
  // cells that did not exist yet.
  ASSERT_EQ(grid->built().count(kCount - 1), 0u) << "the last row is built only when it is near";
  grid->cellAt(0)->setFocus(Qt::TabFocusReason);
  // Maps the cell into the viewport's coordinates and asks for all of it to be inside; a cell cut
  // off at an edge counts as out of sight.
  const auto inSight = [grid](QWidget* w) {
    return grid->viewport()->rect().contains(QRect(w->mapTo(grid->viewport(), QPoint(0, 0)), w->size()));
  };
  // Division rounded up: (40 + 2) / 3 = 14.
  const int rows = (kCount + kColumns - 1) / kColumns;
  for (int i = 1; i < rows; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QWidget* at = QApplication::focusWidget();
    // Down keeps the column, so the walk visits cell3, cell6 and so on to cell39. The assert stops
    // at the first wrong step, as each press starts from where the last one landed.
    ASSERT_EQ(at->objectName(), QStringLiteral("cell%1").arg(i * kColumns)) << "down " << i;
    ASSERT_TRUE(inSight(at)) << at->objectName().toStdString() << " out of sight";
  }
  // Counts from 12 down to 0, which makes 13 presses: one for each row between the last and the
  // first.
  for (int i = rows - 2; i >= 0; --i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("cell0"));
  EXPECT_TRUE(inSight(QApplication::focusWidget()));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // One tap, although cells were built and may have been reused along the way: a cell must not end
  // up answering twice.
  EXPECT_EQ(taps, 1);

  // The view shrinking under the focused cell (a bar come in below it) scrolls it back into sight.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  // Cells 80 high and 10 apart put cell3 at 90 to 170, which a view 120 high would cut off without
  // scrolling.
  grid->resize(grid->width(), 120);
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("cell%1").arg(kColumns));
  EXPECT_TRUE(inSight(QApplication::focusWidget()));
}

TEST_F(KeyboardAccess, AnOpenSheetKeepsTheFocusAndGivesItBackToItsOpener) {
  auto* nav = new Navigator(&window);
  nav->setGeometry(window.rect());
  nav->pushRoute(std::make_unique<PageRoute>(
      [this] {
        auto* page = new QWidget;
        grid(page, 1, 3);
        return page;
      },
      Route::Settings{"home"}));
  nav->show();
  // Moves the fake clock well past the push, so a transition has time to finish before keys are
  // sent.
  clock.advance(Millis{500});
  window.setFocus();
  // From the window, two presses go to r0c0 and then r0c1, the control expected to get the focus
  // back.
  tabs(2);
  ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("r0c1"));
  nav->pushRoute(std::make_unique<ModalRoute>(
      [this] {
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("sheet"));
        for (int i = 0; i < 2; ++i) {
          auto* t = new Tile(sheet, QStringLiteral("s%1").arg(i), &taps);
          t->setGeometry(10 + 100 * i, 200, 80, 40);
        }
        return sheet;
      },
      ModalRoute::Barrier{}, Route::Settings{"sheet"}));
  clock.advance(Millis{500});
  // The first Tab lands on s1, so opening the sheet had already put the focus on s0; the page's
  // three tiles do not appear in the list.
  EXPECT_EQ(tabs(4), QStringList({"s1", "s0", "s1", "s0"})) << "Tab never leaves the sheet";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  clock.advance(Millis{500});
  // Checked first because the next line would dereference a null widget.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("r0c1")) << "back where it was before the sheet";

  // Opened by a tap, which takes no focus: closing gives the focus to the control tapped, not to the
  // one that held it before.
  auto* tapped = window.findChild<QWidget*>(QStringLiteral("r0c2"));
  // Through the window, as a finger's press comes: the window sees it before the widget does.
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, tapped->mapTo(&window, QPoint(5, 5)));
  // Makes sure that the click left the focus on r0c1; otherwise the last check could pass simply
  // by restoring the previous focus.
  ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("r0c1"));
  nav->pushRoute(std::make_unique<ModalRoute>(
      [this] {
        auto* sheet = new QWidget;
        (new Tile(sheet, QStringLiteral("t0"), &taps))->setGeometry(10, 200, 80, 40);
        return sheet;
      },
      ModalRoute::Barrier{}, Route::Settings{"tapped sheet"}));
  clock.advance(Millis{500});
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  clock.advance(Millis{500});
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  // Compares the widget itself, r0c2: the control last tapped wins over r0c1, which held the focus
  // when the sheet opened.
  EXPECT_EQ(QApplication::focusWidget(), tapped);
}

}  // namespace
}  // namespace kavro
