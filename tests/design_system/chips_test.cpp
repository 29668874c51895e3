/*
 * Builds real chips, tags, glyph tiles, hairlines, segmented controls and pickers in a window with
 * a theme, presses them, and reads back their colours, sizes, haptics and accessible state. Where
 * motion matters, a fake clock moves time forward, so a check can fall before, during or after a
 * fade. The tests that check order let haptics and callbacks write to one shared event list, which
 * shows which came first. A segmented control only reports a tap; its value changes when the
 * caller sets it. Facts found during layout or painting need a forced layout or a grab before they
 * are read.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QHBoxLayout>
#include <QTest>

#include <string>
#include <vector>

#include "design_system/chips.h"
#include "design_system/preferences.h"
#include "design_system/segmented.h"
#include "design_system/theme.h"
#include "design_system/touch.h"
#include "design_system/design_support.h"
#include "test_support/haptic_recorder.h"
#include "toolkit/accessible_control.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"

namespace kavro {
namespace {

using test::tap;

// The manager is attached in the constructor, so the theme is in place before a test adds its
// first child. As a member it is destroyed before the QWidget base deletes the children, so a
// child must not reach for it in its destructor.
struct ThemedWindow : QWidget {
  KavroThemeManager manager;
  explicit ThemedWindow(bool dark) {
    manager.setChoice(dark ? ThemeChoice::dark : ThemeChoice::light);
    manager.attach(this);
    resize(600, 300);
  }
};

// A divider between two columns: one pixel wide, as tall as its row, in the theme's hairline colour
// read when it paints (a switch of theme needs nothing else).
TEST(KavroHairline, VerticalTakesTheRowsHeightAndThePaintedColour) {
  ThemedWindow window(false);
  auto* row = new QHBoxLayout(&window);
  // Without margins the row fills the window, which is why the line's height can be compared with
  // the window's own.
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QWidget, 1);
  auto* line = new KavroHairline(true, nullptr, Qt::Vertical);
  row->addWidget(line);
  row->addWidget(new QWidget, 1);
  window.show();
  // Forces the layout to run now, since the sizes are read on the next line. The two plain widgets
  // have stretch 1 and take the spare width, leaving the line its single pixel.
  row->activate();
  EXPECT_EQ(line->size(), QSize(1, window.height()));
  for (const bool dark : {false, true}) {
    // The same line is kept across both themes, and nothing tells it of the change: grab() paints
    // it afresh, so a colour stored at construction would fail on the second pass.
    window.manager.setChoice(dark ? ThemeChoice::dark : ThemeChoice::light);
    EXPECT_EQ(line->grab().toImage().pixelColor(0, window.height() / 2), KavroColors::of(line).hairline) << dark;
  }
}

// One case of the colour test; `large` decides the expected height as well as the fill and content
// colours, and `name` becomes the test's suffix.
struct ChipColourRow {
  const char* name;
  bool large;
  bool dark;
};

class ChipColours : public ::testing::TestWithParam<ChipColourRow> {};

// The content colour switches with the selection, while the fill fades: it has left the start by
// 100 ms and stands at its end by 250 ms. For pillDark the expected end is chromeActive with white
// content at height 44; for keyDark it is ink with onInk content at height 52.
TEST_P(ChipColours, SelectedFormsTakeTheirFills) {
  const ChipColourRow& r = GetParam();
  // Declared before the window so that it is destroyed after it: the widgets live wholly under the
  // fake clock.
  ScopedFakeClock clock;
  ThemedWindow window(r.dark);
  auto* chip = new KavroChip(
      QStringLiteral("Pickup"), [] {}, r.large, &window);
  const KavroColors& c = r.dark ? KavroColors::dark() : KavroColors::light();
  EXPECT_EQ(chip->fill(), c.surfaceSunken);
  EXPECT_EQ(chip->content(), c.textSecondary);
  chip->setSelected(true);
  EXPECT_EQ(chip->content(), r.large ? c.onInk : QColor(0xFF, 0xFF, 0xFF)) << "the content switches at once";
  clock.advance(Millis{100});
  EXPECT_NE(chip->fill(), c.surfaceSunken);
  clock.advance(Millis{150});
  EXPECT_EQ(chip->fill(), r.large ? c.ink : (r.dark ? c.chromeActive : c.chromeRaised));
  EXPECT_EQ(chip->height(), r.large ? 52 : 44);
}

INSTANTIATE_TEST_SUITE_P(Chips, ChipColours,
                         ::testing::Values(ChipColourRow{"pillLight", false, false},
                                           ChipColourRow{"pillDark", false, true},
                                           ChipColourRow{"keyLight", true, false},
                                           ChipColourRow{"keyDark", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A chip too narrow for its label: cut by default; drawn whole and smaller when it scales down.
TEST(Chips, ANarrowChipThatScalesDownDrawsItsWholeLabel) {
  ScopedFakeClock clock;
  ThemedWindow window(false);
  for (const bool scales : {false, true}) {
    auto* chip = new KavroChip(QStringLiteral("25 minutes"), [] {}, false, &window);
    chip->setScalesDown(scales);
    // Half the natural width is sure to be too little for the label, whatever the font measures.
    chip->setGeometry(0, 0, chip->sizeHint().width() / 2, chip->sizeHint().height());
    chip->grab();
    clock.advance(Millis{16});  // the cut is noted on the frame after the paint
    // The plain chip must be cut at scale 1, the scaling one uncut at a scale below 1; both
    // expectations turn on the same flag.
    EXPECT_EQ(chip->labelPiece().isCut(), !scales) << (scales ? "scaled" : "plain");
    EXPECT_EQ(chip->contentScale() < 1, scales);
    chip->setGeometry(0, 0, chip->sizeHint().width(), chip->sizeHint().height());
    EXPECT_EQ(chip->contentScale(), 1) << "room enough: the natural size";
    // Deleting the chip also takes it out of the window's children, so the next pass starts with
    // an empty window and nothing is deleted twice.
    delete chip;
  }
}

TEST(Chips, UnderReducedMotionAChosenChipOrSegmentShowsItsFillAtOnce) {
  ScopedFakeClock clock;
  ThemedWindow window(false);
  // Set before the chip and the track are made. The clock is never advanced in this test, so a
  // fill that needed even one frame would fail.
  overrideMedia(&window, {.reducedMotion = true});
  const KavroColors& c = KavroColors::light();
  auto* chip = new KavroChip(
      QStringLiteral("Pickup"), [] {}, true, &window);
  chip->setSelected(true);
  EXPECT_EQ(chip->fill(), c.ink);
  chip->setSelected(false);
  EXPECT_EQ(chip->fill(), c.surfaceSunken);

  auto* track = new KavroSegmented<int>(
      {{1, QStringLiteral("Dine in"), QStringLiteral("in"), {}},
       {2, QStringLiteral("Pickup"), QStringLiteral("out"), {}}},
      1, [](const int&) {}, KavroSegmentStyle::track, false, &window);
  track->setGeometry(0, 100, 480, track->height());
  window.show();
  track->setValue(2);
  // Inside the chosen segment, clear of its label: the raised surface, with no frame run.
  const QRect chosen = window.findChild<QWidget*>(QStringLiteral("out"))->geometry();
  // The slot's geometry is used as a position in the track's own image; the window offset of 100
  // plays no part in it.
  EXPECT_EQ(track->grab().toImage().pixelColor(chosen.left() + 10, chosen.top() + 6), c.surface);
}

TEST(Chips, ChipPulsesOnTouchDownAndADisabledOneIgnoresTaps) {
  ScopedFakeClock clock;
  // The chip's callback writes to the same list as the recorder, so the list shows the order of
  // pulse and tap.
  test::HapticRecorder rec;
  ThemedWindow window(false);
  auto* chip = new KavroChip(
      QStringLiteral("Dine in"), [&] { rec.events.push_back("tap"); }, false, &window);
  chip->setCount(3);
  chip->setGeometry(10, 10, 160, 44);
  window.show();
  // Press and release are sent separately, at the centre of the 160 by 44 chip, so the list can be
  // read while the finger is still down.
  QTest::mousePress(chip, Qt::LeftButton, {}, {80, 22});
  EXPECT_EQ(rec.events, std::vector<std::string>{"selection"}) << "at touch-down, before any tap";
  clock.advance(Millis{50});
  QTest::mouseRelease(chip, Qt::LeftButton, {}, {80, 22});
  EXPECT_EQ(rec.events, (std::vector<std::string>{"selection", "tap"}));

  rec.events.clear();
  chip->setSelected(true);
  // Disabled after being selected, to show that the two states combine: taps do nothing and the
  // chip fades to 0.4, yet it stays checked for a screen reader.
  chip->setChipEnabled(false);
  tap(chip, clock);
  EXPECT_TRUE(rec.events.empty());
  EXPECT_EQ(chip->opacity(), 0.4);
  EXPECT_EQ(chip->content(), QColor(0xFF, 0xFF, 0xFF)) << "keeps its selected colours";
  QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(chip);
  EXPECT_TRUE(a11y->state().disabled);
  EXPECT_TRUE(a11y->state().checked);
}

TEST(Chips, TagShowsCapitals) {
  KavroTag latin(QStringLiteral("Paid"), KavroTone::success);
  EXPECT_EQ(latin.shownText(), QStringLiteral("PAID"));
  // Arabic has no capitals, so the text must come back unchanged.
  KavroTag arabic(QStringLiteral("مدفوع"), KavroTone::success);
  EXPECT_EQ(arabic.shownText(), QStringLiteral("مدفوع"));
}

TEST(Chips, GlyphTileMeasuresTapsAndHints) {
  // The first figure is the tile's side: this spec gives 36, and the regular tile below measures
  // 36 by 36 once it is dense.
  EXPECT_EQ(glyphTileSpec(KavroButtonSize::regular, true), (KavroGlyphTileSpec{36, 10, 18}));
  EXPECT_EQ(glyphTileSpec(KavroButtonSize::bar, false), (KavroGlyphTileSpec{60, 14, 18}));
  ScopedFakeClock clock;
  test::HapticRecorder rec;
  ThemedWindow window(false);
  auto* tile = new KavroGlyphTile(
      KavroGlyph::printer, [&] { rec.events.push_back("tap"); }, KavroButtonSize::regular, &window);
  tile->setDense(true);
  EXPECT_EQ(tile->size(), QSize(36, 36));
  tile->setTooltip(QStringLiteral("Print"));
  window.show();
  tap(tile, clock);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"impact", "tap"}));
  // A tile draws only a glyph, so its tooltip also serves as its accessible name.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(tile)->text(QAccessible::Name), QStringLiteral("Print"));

  rec.events.clear();
  // Held for 600 ms, the press counts as a long one and brings up the hint instead of acting as a
  // tap.
  tap(tile, clock, Millis{600});
  EXPECT_TRUE(tile->hint()->isShowing());
  EXPECT_EQ(tile->hint()->message(), QStringLiteral("Print"));
  // Hidden by hand so that a later isShowing() speaks of the later press, not of this one.
  tile->hint()->hide();
  // A hold hint takes precedence over the tooltip as the hint's message.
  tile->setHoldHint(QStringLiteral("Printer offline"));
  EXPECT_EQ(tile->hint()->message(), QStringLiteral("Printer offline"));

  tile->setLongPressAction([&] { rec.events.push_back("long"); });
  rec.events.clear();
  tap(tile, clock, Millis{600});
  EXPECT_FALSE(tile->hint()->isShowing()) << "its own long press wins while enabled";
  EXPECT_EQ(rec.events, (std::vector<std::string>{"impact", "long"}));
  // Once the tile is disabled its long press action no longer displaces the hint, so a hold can
  // still explain the tile.
  tile->setTileEnabled(false);
  rec.events.clear();
  tap(tile, clock, Millis{600});
  EXPECT_TRUE(tile->hint()->isShowing());
}

// ---- segmented ------------------------------------------------------------------------------------

struct SegmentFixture {
  // The clock and the recorder come before the window, so they outlive the widgets that use them.
  ScopedFakeClock clock;
  test::HapticRecorder rec;
  ThemedWindow window{false};
  std::vector<int> reported;
  KavroSegmented<int>* control = nullptr;

  // The callback only records the value and never passes it back, so the control keeps its old
  // value until a test calls setValue().
  SegmentFixture(KavroSegmentStyle style, int value, bool iconOnly = false,
                 Qt::LayoutDirection dir = Qt::LeftToRight) {
    // The direction is set before the control exists, so its slots are laid out in it from the
    // start.
    window.setLayoutDirection(dir);
    control = new KavroSegmented<int>(
        items(), value, [this](const int& v) { reported.push_back(v); }, style, iconOnly, &window);
    control->setGeometry(0, 0, 480, control->height());
    window.show();
  }
  // Finds a slot by the key given as its item's third field, which serves as the object name;
  // returns null if there is none.
  QWidget* slot(const char* key) { return window.findChild<QWidget*>(QLatin1StringView(key)); }
  // Two items share the value 2 on purpose, to show that selection goes by value and not by
  // position. Only the middle one has a glyph, which the icon-only test relies on.
  static QList<KavroSegmentItem<int>> items() {
    return {{1, QStringLiteral("Dine in"), QStringLiteral("mode-dine-in"), QStringLiteral("2")},
            {2, QStringLiteral("Pickup"), QStringLiteral("mode-pickup"), {}, KavroGlyph::bag},
            {2, QStringLiteral("Also two"), QStringLiteral("mode-two"), {}}};
  }
};

// Owners give their items on every rebuild: the same ones again keep the slots and say nothing to a
// screen reader; a changed label makes them anew.
TEST(Segmented, TheSameItemsAgainKeepTheirSlotsAndSayNothing) {
  for (const KavroSegmentStyle style : {KavroSegmentStyle::buttons, KavroSegmentStyle::track}) {
    SegmentFixture f(style, 1);
    // Lets anything started by showing the control finish, so that events from it are not counted
    // below.
    f.clock.advance(Millis{400});
    const QList<QWidget*> before = f.control->slotWidgets();
    int heard = 0;
    // Counts each accessibility event while the same items and value are given again. It refers to
    // the local `heard`, so it must be removed before the loop body ends.
    setListenerForTests([&heard](QAccessibleEvent*) { ++heard; });
    f.control->setItems(SegmentFixture::items());
    f.control->setValue(1);
    f.clock.advance(Millis{400});
    EXPECT_EQ(f.control->slotWidgets(), before) << int(style);
    EXPECT_EQ(heard, 0) << int(style);
    QList<KavroSegmentItem<int>> renamed = SegmentFixture::items();
    renamed[1].label = QStringLiteral("Takeaway");
    f.control->setItems(renamed);
    setListenerForTests(nullptr);
    // The slot is looked up again by its key, because pointers taken before the rename may belong
    // to slots that are gone.
    QAccessibleInterface* pickup = accessibleInterfaceOf(f.slot("mode-pickup"));
    ASSERT_NE(pickup, nullptr);
    EXPECT_EQ(pickup->text(QAccessible::Name), QStringLiteral("Takeaway")) << int(style);
  }
}

// Tapping the selected button still gives the impact but reports nothing; only a tap on a
// different value reaches the callback.
TEST(Segmented, ButtonsReportOnlyChangesAfterTheImpact) {
  SegmentFixture f(KavroSegmentStyle::buttons, 1);
  auto* dineIn = qobject_cast<KavroButton*>(f.slot("mode-dine-in"));
  ASSERT_NE(dineIn, nullptr);
  EXPECT_EQ(dineIn->variant(), KavroButtonVariant::primary);
  tap(dineIn, f.clock);
  EXPECT_EQ(f.rec.events, std::vector<std::string>{"impact"});
  EXPECT_TRUE(f.reported.empty());
  tap(f.slot("mode-pickup"), f.clock);
  EXPECT_EQ(f.reported, std::vector<int>{2});
  EXPECT_EQ(dineIn->variant(), KavroButtonVariant::primary) << "the caller sets the new value";
  f.control->setValue(2);
  // Items 2 and 3 both hold the value 2, so the selection reads false, true, true.
  EXPECT_EQ(f.control->selection(), (QList<bool>{false, true, true})) << "equal values are both selected";
}

// Unlike the buttons style, the track gives no haptic at all for the segment already selected.
TEST(Segmented, TrackFadesTheChosenSurfaceAndIgnoresTheSelectedSegment) {
  SegmentFixture f(KavroSegmentStyle::track, 1);
  auto* pickup = f.slot("mode-pickup");
  tap(f.slot("mode-dine-in"), f.clock);
  EXPECT_TRUE(f.rec.events.empty()) << "the selected segment gives neither pulse nor callback";
  EXPECT_TRUE(f.reported.empty());
  tap(pickup, f.clock);
  EXPECT_EQ(f.rec.events, std::vector<std::string>{"selection"});
  EXPECT_EQ(f.reported, std::vector<int>{2});
  f.control->setValue(2);
  f.clock.advance(Millis{220});
  EXPECT_EQ(f.control->selection(), (QList<bool>{false, true, true}));
  EXPECT_EQ(f.control->height(), 48);
}

// The value 9 matches no item, so no segment counts as selected, and as the callback never sets a
// value, both taps are changes: 1, then 2.
TEST(Segmented, UnmatchedValueSelectsNothingAndEveryTapReports) {
  SegmentFixture f(KavroSegmentStyle::track, 9);
  EXPECT_EQ(f.control->selection(), (QList<bool>{false, false, false}));
  tap(f.slot("mode-dine-in"), f.clock);
  tap(f.slot("mode-two"), f.clock);
  EXPECT_EQ(f.reported, (std::vector<int>{1, 2}));
}

// With its label gone, the word Pickup lives on in the hold hint and the accessible name. From
// right to left the first item has the larger x.
TEST(Segmented, IconOnlyHidesLabelsOfGlyphItemsAndRightToLeftStartsAtTheRight) {
  SegmentFixture f(KavroSegmentStyle::buttons, 1, true, Qt::RightToLeft);
  auto* pickup = qobject_cast<KavroButton*>(f.slot("mode-pickup"));
  auto* dineIn = qobject_cast<KavroButton*>(f.slot("mode-dine-in"));
  EXPECT_EQ(pickup->label(), QString());
  ASSERT_NE(pickup->holdHint(), nullptr);
  EXPECT_EQ(pickup->holdHint()->message(), QStringLiteral("Pickup"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(pickup)->text(QAccessible::Name), QStringLiteral("Pickup"));
  EXPECT_EQ(dineIn->label(), QStringLiteral("Dine in")) << "an item without a glyph keeps its label";
  EXPECT_GT(dineIn->x(), pickup->x());
}

// A row too narrow for equal shares gives each button what it needs before anything is cut, then
// drops the glyphs before the words; a row wide enough keeps equal shares and glyphs.
TEST(Segmented, ANarrowRowCutsNoLabelWhileTheRowHasRoomForIt) {
  ScopedFakeClock clock;
  ThemedWindow window(false);
  window.setLayoutDirection(Qt::RightToLeft);
  auto* control = new KavroSegmented<int>(
      {{1, QStringLiteral("Bills"), QStringLiteral("s-bills"), QStringLiteral("4"), KavroGlyph::receipt},
       {2, QStringLiteral("Online orders"), QStringLiteral("s-online"), QStringLiteral("2"), KavroGlyph::bike},
       {3, QStringLiteral("Kitchen"), QStringLiteral("s-kitchen"), QStringLiteral("6"), KavroGlyph::flame}},
      1, [](const int&) {}, KavroSegmentStyle::buttons, false, &window);
  window.show();
  // Collected once and used for every width below, so the row is expected to resize these same
  // buttons and not make new ones.
  QList<KavroButton*> buttons;
  for (QWidget* w : control->slotWidgets()) buttons << qobject_cast<KavroButton*>(w);
  // Lays the row out at a width and returns the labels that were cut or whose button is narrower
  // than its size hint. An empty string means every label is whole; otherwise the failure names
  // the culprits.
  const auto layOut = [&](int width) {
    control->setGeometry(0, 0, width, control->height());
    control->grab();  // a label learns it was cut when it paints
    QStringList cut;
    for (KavroButton* b : buttons)
      if (b->labelPiece().isCut() || b->width() < b->sizeHint().width()) cut << b->label();
    return cut.join(QStringLiteral(", ")).toStdString();
  };
  const int wide = control->sizeHint().width();
  EXPECT_EQ(layOut(wide), "");
  int needs = 0;
  for (KavroButton* b : buttons) needs += b->sizeHint().width();
  // Adds the two gaps between three buttons. With hints of 100, 160 and 110, `needs` would be 370
  // + 16 = 386. The hints are taken while the glyphs still show, so the sum includes them.
  needs += 2 * 8;
  ASSERT_LT(needs + 2, wide) << "the labels differ enough that equal shares would cut the longest";
  EXPECT_EQ(buttons[0]->width(), buttons[1]->width()) << "equal shares while they fit";

  // Enough for each button's own need but not for equal shares, so the button with the longest
  // label must become wider than the first while its glyph stays.
  EXPECT_EQ(layOut(needs + 2), "");
  EXPECT_GT(buttons[1]->width(), buttons[0]->width());
  EXPECT_TRUE(buttons[1]->glyph().has_value());
  EXPECT_GT(buttons[0]->x(), buttons[2]->x()) << "the first item at the start side, right to left";

  // With 24 pixels less than the full need, something must go. Dropping the glyphs lowers the size
  // hints, so the labels still fit.
  EXPECT_EQ(layOut(needs - 24), "") << "the glyphs give way first";
  for (KavroButton* b : buttons) EXPECT_FALSE(b->glyph().has_value()) << b->label().toStdString();
  // From right to left the first button ends the row on the right, so its right edge shows whether
  // the row overflows.
  EXPECT_LE(buttons[0]->x() + buttons[0]->width(), needs - 24);

  // Going back to the full width shows that dropping the glyphs is undone and depends only on the
  // present width.
  EXPECT_EQ(layOut(wide), "");
  for (KavroButton* b : buttons) EXPECT_TRUE(b->glyph().has_value()) << "back when there is room";
}

TEST(Pickers, ReportChoicesThroughTheirCallbacks) {
  ScopedFakeClock clock;
  QWidget window;
  window.resize(600, 200);
  KavroThemeManager manager;
  manager.attach(&window);
  // The callback sets the manager alone. The picker still holds light, the value it was built
  // with, so the tap on dark below is a change.
  auto* theme = new KavroThemePicker(
      ThemeChoice::light, [&](const ThemeChoice& c) { manager.setChoice(c); }, QStringLiteral("Light"),
      QStringLiteral("Dark"), QStringLiteral("System"), &window);
  theme->setGeometry(0, 0, 480, 44);
  QList<QString> codes;
  auto* language = new KavroLanguagePicker(
      QStringLiteral("ar-EG"), [&](const QString& c) { codes.append(c); }, &window);
  language->setGeometry(0, 60, 480, 44);
  window.show();

  tap(window.findChild<QWidget*>(QStringLiteral("theme-light")), clock);
  EXPECT_EQ(manager.choice(), ThemeChoice::light);
  tap(window.findChild<QWidget*>(QStringLiteral("theme-dark")), clock);
  EXPECT_EQ(manager.choice(), ThemeChoice::dark);
  // The choice is read straight after the tap, but the colours are compared only after this time
  // has passed.
  clock.advance(Millis{250});
  EXPECT_EQ(KavroColors::of(&window), KavroColors::dark());

  // The region is dropped: ar-EG becomes ar. Tapping Arabic is therefore no change and reports
  // nothing, while English is reported.
  EXPECT_EQ(language->value(), QStringLiteral("ar"));
  tap(window.findChild<QWidget*>(QStringLiteral("language-ar")), clock);
  EXPECT_TRUE(codes.isEmpty());
  tap(window.findChild<QWidget*>(QStringLiteral("language-en")), clock);
  EXPECT_EQ(codes, QList<QString>{QStringLiteral("en")});
  // A language the picker does not offer, or an empty code, falls back to English.
  EXPECT_EQ(KavroLanguagePicker::codeFor(QStringLiteral("fr")), QStringLiteral("en"));
  EXPECT_EQ(KavroLanguagePicker::codeFor(QString()), QStringLiteral("en"));
}

// English stays on the left and Arabic on the right whichever way the page around them runs.
TEST(Pickers, TheLanguageButtonsKeepTheirSidesInEitherDirection) {
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    QWidget window;
    window.setLayoutDirection(direction);
    auto* language = new KavroLanguagePicker(QStringLiteral("en"), [](const QString&) {}, &window);
    language->setGeometry(0, 0, 480, 44);
    window.show();
    // Delivers pending layout requests so that the buttons have their final places before they are
    // compared.
    QCoreApplication::sendPostedEvents();
    const QWidget* english = window.findChild<QWidget*>(QStringLiteral("language-en"));
    const QWidget* arabic = window.findChild<QWidget*>(QStringLiteral("language-ar"));
    ASSERT_TRUE(english && arabic);
    EXPECT_LT(english->geometry().center().x(), arabic->geometry().center().x()) << direction;
  }
}

}  // namespace
}  // namespace kavro
