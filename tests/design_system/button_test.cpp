/*
 * Checks a button's sizes and colours against tables, then its answer to touch, holds and
 * cancelled presses, and last the name it gives to accessibility tools. The touch tests share a
 * fixture in which haptics and actions write to one list, so their order can be compared directly.
 * Time moves when a test advances the fake clock; a test therefore presses, advances, reads the
 * scale and then releases. Expected scales come from a spring simulation built from the same
 * motion settings as the press.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "design_system/button.h"
#include "design_system/control_row.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/motion.h"
#include "design_system/touch.h"
#include "test_support/haptic_recorder.h"
#include "toolkit/animation_controller.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"
#include "toolkit/simulation.h"

namespace kavro {
namespace {

using V = KavroButtonVariant;
using Z = KavroButtonSize;

struct SizeRow {
  const char* name;
  Z size;
  qreal height, padding, radius, icon, gap;
  const KavroTextStyle& (*style)();  // called once the application exists
};

class ButtonSizes : public ::testing::TestWithParam<SizeRow> {};

TEST_P(ButtonSizes, MeasureAsTheTableGives) {
  const SizeRow& r = GetParam();
  // The spec is checked first, then real buttons are measured, so a button that ignores its spec
  // fails even when the table is right.
  const KavroButtonSizeSpec& spec = buttonSizeSpec(r.size);
  EXPECT_EQ(spec.height, r.height);
  EXPECT_EQ(spec.padding, r.padding);
  EXPECT_EQ(spec.radius, r.radius);
  EXPECT_EQ(spec.iconSize, r.icon);
  EXPECT_EQ(spec.gap, r.gap);
  EXPECT_EQ(spec.labelStyle.font.pixelSize(), r.style().font.pixelSize());
  EXPECT_EQ(spec.labelStyle.font.weight(), r.style().font.weight());

  // Icon-only: a square of the height, no padding.
  KavroButton icon(
      QString(), [] {}, V::primary, r.size);
  icon.setGlyph(KavroGlyph::plus);
  EXPECT_EQ(icon.sizeHint(), QSize(int(r.height), int(r.height)));
  EXPECT_EQ(icon.minimumSizeHint(), QSize(int(r.height), int(r.height)));

  // A labelled button: its label plus the padding at both ends; a ghost pads 12 except when dense.
  for (V variant : {V::primary, V::ghost}) {
    KavroButton button(
        QStringLiteral("Charge"), [] {}, variant, r.size);
    // A width limit of a million pixels leaves the label its natural width, with no wrapping or
    // cutting.
    const qreal label = button.labelPiece().measure(1e6).size.width();
    // Dense keeps its own padding of 4 for a ghost as well; with 12 it would be wider than a dense
    // primary.
    const qreal pad = variant == V::ghost && r.size != Z::dense ? 12 : r.padding;
    EXPECT_EQ(buttonPadding(variant, r.size, true), pad);
    // Rounding up keeps a fraction of a pixel from cutting the label, and the height is the least
    // width. In the bar size a label 20.3 wide with 18 at both ends comes to 56.3, then 57, and
    // the height of 60 wins; a label 50.2 wide gives 86.2 and so 87.
    EXPECT_EQ(button.sizeHint().width(), std::max(int(std::ceil(label + 2 * pad)), int(r.height)));
    EXPECT_EQ(button.sizeHint().height(), int(r.height));
  }
}

const KavroTextStyle& denseStyle() {
  // Made on the first call and kept, so the reference handed out stays valid. It works on a copy,
  // which leaves the shared bodySm style at its own weight.
  static KavroTextStyle s = [] {
    KavroTextStyle style = KavroType::bodySm();
    style.font.setWeight(QFont::DemiBold);
    return style;
  }();
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Button, ButtonSizes,
    ::testing::Values(SizeRow{"regular", Z::regular, 56, 22, 12, 20, 10, &KavroType::button},
                      SizeRow{"compact", Z::compact, 44, 16, 10, 18, 8, &KavroType::buttonSm},
                      SizeRow{"dense", Z::dense, 36, 4, 10, 16, 4, &denseStyle},
                      SizeRow{"tool", Z::tool, 48, 16, 12, 20, 8, &KavroType::buttonSm},
                      SizeRow{"bar", Z::bar, 60, 18, 14, 20, 10, &KavroType::button}),
    [](const auto& info) { return std::string(info.param.name); });

// An absent fill means the button has no background of its own, which is different from a fill in
// the page's colour.
struct ColourRow {
  const char* name;
  V variant;
  bool dark;
  bool enabled;
  std::optional<QColor> fill;
  QColor content;
};

class ButtonColours : public ::testing::TestWithParam<ColourRow> {};

TEST_P(ButtonColours, FollowTheVariantAndTheme) {
  const ColourRow& r = GetParam();
  const KavroColors& c = r.dark ? KavroColors::dark() : KavroColors::light();
  // The theme goes in twice, as palette and as flag. The ink variant shows why: it takes
  // chromeRaised in the light theme and chromeActive in the dark one, a choice between two roles
  // and not just two palettes.
  EXPECT_EQ(buttonColors(r.variant, r.enabled, c, r.dark), (KavroButtonColors{r.fill, r.content}));
}

const KavroColors& L = KavroColors::light();
const KavroColors& D = KavroColors::dark();
const QColor kWhite(0xFF, 0xFF, 0xFF);
// Being disabled outranks the variant: a disabled danger button loses its red and takes the sunken
// surface with muted text. A ghost gets the muted text but still no fill.
INSTANTIATE_TEST_SUITE_P(
    Button, ButtonColours,
    ::testing::Values(ColourRow{"primary", V::primary, false, true, L.ink, L.onInk},
                      ColourRow{"secondary", V::secondary, false, true, L.surfaceSunken, L.text},
                      ColourRow{"outlineLikeSecondary", V::outline, true, true, D.surfaceSunken, D.text},
                      ColourRow{"ghost", V::ghost, false, true, std::nullopt, L.ink},
                      ColourRow{"danger", V::danger, true, true, D.danger, kWhite},
                      ColourRow{"inkLight", V::ink, false, true, L.chromeRaised, kWhite},
                      ColourRow{"inkDark", V::ink, true, true, D.chromeActive, kWhite},
                      ColourRow{"disabled", V::danger, false, false, L.surfaceSunken, L.textMuted},
                      ColourRow{"disabledGhostStaysBare", V::ghost, true, false, std::nullopt, D.textMuted}),
    [](const auto& info) { return std::string(info.param.name); });

struct ButtonFixture : ::testing::Test {
  ScopedFakeClock clock;
  test::HapticRecorder haptics;
  // An alias of the recorder's own list, so an action's entry lands between the haptic entries in
  // the order they happened. The recorder has to be declared first for the reference to bind to
  // it.
  std::vector<std::string>& events = haptics.events;
  QWidget window;
  KavroButton* button = nullptr;
  void SetUp() override {
    window.resize(400, 300);
    button = new KavroButton(
        QStringLiteral("Charge"), [this] { events.push_back("tap"); }, V::primary, Z::regular, &window);
    button->setGeometry(100, 100, 200, 56);
    window.show();
  }
  // Presses the middle of the 200 by 56 button. The default hold of 50 ms lasts several 16 ms
  // frames, so the press is shown, yet it stays short of a long press.
  void tap(Millis hold = Millis{50}) {
    QTest::mousePress(button, Qt::LeftButton, {}, {100, 28});
    clock.advance(hold);
    QTest::mouseRelease(button, Qt::LeftButton, {}, {100, 28});
  }
};

TEST_F(ButtonFixture, TapPlaysTheImpactBeforeTheAction) {
  tap();
  EXPECT_EQ(events, (std::vector<std::string>{"impact", "tap"}));
  events.clear();
  button->setLongPressAction([this] { events.push_back("long"); });
  // At 600 ms the long press has already run, and the release must not add a tap after it.
  tap(Millis{600});
  EXPECT_EQ(events, (std::vector<std::string>{"impact", "long"}));
}

TEST_F(ButtonFixture, DisabledOrBusyIgnoresTouches) {
  // The same interface is read at each stage below, so its state has to be worked out when asked
  // for, not fixed when it was made.
  QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(button);
  ASSERT_NE(a11y, nullptr);
  EXPECT_EQ(a11y->role(), QAccessible::Button);
  EXPECT_FALSE(a11y->state().disabled);

  button->setButtonEnabled(false);
  tap();
  EXPECT_EQ(button->scale(), 1.0);
  EXPECT_EQ(button->opacity(), 1.0) << "disabled keeps full opacity";
  EXPECT_TRUE(a11y->state().disabled);

  button->setButtonEnabled(true);
  button->setBusy(true);
  // Pressed by hand and not through tap(), because the scale has to be read while the finger is
  // still down.
  QTest::mousePress(button, Qt::LeftButton, {}, {100, 28});
  clock.advance(Millis{50});
  EXPECT_EQ(button->scale(), 1.0) << "no press while busy";
  QTest::mouseRelease(button, Qt::LeftButton, {}, {100, 28});
  EXPECT_EQ(button->opacity(), 0.4);
  EXPECT_TRUE(a11y->state().disabled) << "a busy button is announced disabled";
  EXPECT_TRUE(events.empty());

  // Nothing from the ignored presses may linger: the next tap gives one impact and one action.
  button->setBusy(false);
  tap();
  EXPECT_EQ(events, (std::vector<std::string>{"impact", "tap"}));
}

TEST_F(ButtonFixture, DisabledButtonStillExplainsItselfOnAHold) {
  button->setButtonEnabled(false);
  button->setHoldHint(QStringLiteral("Open the till first"));
  ASSERT_NE(button->holdHint(), nullptr);
  // The hint is also the accessible description, so it can be had without a hold.
  EXPECT_EQ(button->accessibleDescription(), QStringLiteral("Open the till first"));
  QTest::mousePress(button, Qt::LeftButton, {}, {100, 28});
  clock.advance(Millis{500});
  EXPECT_TRUE(button->holdHint()->isShowing());
  QTest::mouseRelease(button, Qt::LeftButton, {}, {100, 28});
  // The hint plays the selection haptic; an impact here would mean that the disabled button had
  // taken the press.
  EXPECT_EQ(events, std::vector<std::string>{"selection"});
}

TEST_F(ButtonFixture, AHoldHintWaitsWhileTheButtonHasItsOwnLongPress) {
  button->setLongPressAction([this] { events.push_back("long"); });
  button->setHoldHint(QStringLiteral("Hold to split"));
  // A hold can mean one thing at a time, and the button's own action comes first. Once disabled,
  // that action can't run, so the hold passes to the hint without setHoldHint being called again.
  EXPECT_FALSE(button->holdHint()->holdToShow());
  button->setButtonEnabled(false);
  EXPECT_TRUE(button->holdHint()->holdToShow());
}

// Scales after each 16 ms frame while the finger is down, from the press.
std::vector<double> framesOf(KavroButton* button, FakeClock& clock, int frames) {
  std::vector<double> out;
  for (int i = 0; i < frames; ++i) {
    // Time moves before the scale is read, so the first entry is one frame after the call and not
    // the moment of the call.
    clock.advance(Clock::kFrameInterval);
    out.push_back(button->scale());
  }
  return out;
}

TEST_F(ButtonFixture, PressFollowsThePressSpringAndTurnsAroundSmoothly) {
  QTest::mousePress(button, Qt::LeftButton, {}, {100, 28});
  const std::vector<double> down = framesOf(button, clock, 40);
  // From rest at full size towards 0.97, with no starting speed.
  const SpringSimulation spring(SpringDescription::from(MotionSpec::press), 1.0, 0.97, 0.0);
  // Frames fall 16 ms apart from the press, the first at once and a frame in; the simulation ends
  // once it is within its tolerance, so only the running part is compared.
  bool matched = false;
  // The offset says how many frames the spring has run at the first sample: one, or two when a
  // frame is also drawn at the moment of the press. The whole run has to match under a single
  // offset, so a spring that skips a frame midway fails both.
  for (int offset : {1, 2}) {
    bool all = true;
    for (size_t i = 0; i < down.size() && !spring.isDone((i + offset) * 0.016); ++i)
      all = all && std::abs(down[i] - spring.x((i + offset) * 0.016)) < 1e-9;
    matched = matched || all;
  }
  EXPECT_TRUE(matched) << ::testing::PrintToString(down);
  EXPECT_LT(*std::min_element(down.begin(), down.end()), 0.97) << "the unbounded spring overshoots";
  EXPECT_NEAR(down.back(), 0.97, 1e-3);

  // Release mid-spring: it turns around from where it is, without a jump.
  QTest::mouseRelease(button, Qt::LeftButton, {}, {100, 28});
  // No fake time passes between this release and the new press. Three frames later the button is
  // let go again, and its scale is read before time moves on, which gives the point the return has
  // to start from.
  QTest::mousePress(button, Qt::LeftButton, {}, {100, 28});
  const std::vector<double> again = framesOf(button, clock, 3);
  QTest::mouseRelease(button, Qt::LeftButton, {}, {100, 28});
  const double before = button->scale();
  const std::vector<double> back = framesOf(button, clock, 60);
  // The whole travel from 1.0 to 0.97 is 0.03, so the first frame back may cover at most a third
  // of it.
  EXPECT_LT(std::abs(back.front() - before), 0.01);
  EXPECT_NEAR(back.back(), 1.0, 1e-3);
}

TEST_F(ButtonFixture, CancelSpringsBackAndTapsNothing) {
  QTest::mousePress(button, Qt::LeftButton, {}, {100, 28});
  framesOf(button, clock, 5);
  EXPECT_LT(button->scale(), 1.0);
  // The finger ends 52 pixels lower, below the button's bottom edge at 56. The scale has to return
  // while the finger is still down, and the later release must not tap.
  QTest::mouseMove(button, {100, 80});  // beyond the slop
  framesOf(button, clock, 60);
  QTest::mouseRelease(button, Qt::LeftButton, {}, {100, 80});
  EXPECT_NEAR(button->scale(), 1.0, 1e-3);
  EXPECT_TRUE(events.empty());
}

// A click, or a tap quicker than a frame, lifts the finger before any frame has shown the press: the
// tap runs at once and the press still shows from the first frame, for the shortest press a finger
// makes, then springs back. A cancel springs back at once; a slower release turns around at once.
TEST_F(ButtonFixture, APressLiftedBeforeItsFirstFrameStillShows) {
  const SpringSimulation spring(SpringDescription::from(MotionSpec::press), 1.0, 0.97, 0.0);
  QTest::mouseClick(button, Qt::LeftButton, {}, {100, 28});
  EXPECT_EQ(events, (std::vector<std::string>{"impact", "tap"})) << "the tap does not wait for the press";
  // Runs what is already due without moving the clock, so the frame seen here is the one drawn at
  // once. It counts as 16 ms into the spring.
  clock.flush();
  EXPECT_NEAR(button->scale(), spring.x(0.016), 1e-9) << "the first frame, at once, shows it";
  const std::vector<double> frames = framesOf(button, clock, 40);
  const auto deepest = std::min_element(frames.begin(), frames.end());
  // The scale falls as the press goes on, so a smaller value means a longer press. The two bounds
  // place the turn between 64 ms, four frames, and 112 ms, seven frames.
  EXPECT_LE(*deepest, spring.x(0.064) + 1e-9) << "down for the shortest press";
  EXPECT_GT(*deepest, spring.x(0.112)) << "then turned around, well short of where the press alone goes";
  EXPECT_NEAR(frames.back(), 1.0, 1e-3);

  // Released after a frame has shown it: back at once, from where it is.
  QTest::mousePress(button, Qt::LeftButton, {}, {100, 28});
  clock.advance(Clock::kFrameInterval);
  const double shown = button->scale();
  QTest::mouseRelease(button, Qt::LeftButton, {}, {100, 28});
  // With the frame drawn at once, the scale shown above is 32 ms into the spring. Two more frames
  // downwards would bring it to 64 ms, so a value above that one proves the turn.
  clock.advance(Clock::kFrameInterval * 2);
  EXPECT_GT(button->scale(), spring.x(0.064)) << "turned around";
  framesOf(button, clock, 40);
  EXPECT_LT(shown, 1.0);

  // Pressed and dragged away before a frame: a cancel, no hold.
  QTest::mousePress(button, Qt::LeftButton, {}, {100, 28});
  QTest::mouseMove(button, {100, 80});
  QTest::mouseRelease(button, Qt::LeftButton, {}, {100, 80});
  framesOf(button, clock, 2);
  // A press held for its shortest time would still be going down after two frames, so full size
  // here means that no hold was started.
  EXPECT_NEAR(button->scale(), 1.0, 1e-9);
}

TEST_F(ButtonFixture, ReducedMotionKeepsTheScaleButNotTheTap) {
  // Set on the window and not on the button, which has to find the setting through its parent.
  overrideMedia(&window, MediaOverride{.reducedMotion = true});
  QTest::mousePress(button, Qt::LeftButton, {}, {100, 28});
  framesOf(button, clock, 5);
  // Compared exactly, since no spring may run at all; the haptic and the action below stay as they
  // are.
  EXPECT_EQ(button->scale(), 1.0);
  QTest::mouseRelease(button, Qt::LeftButton, {}, {100, 28});
  EXPECT_EQ(events, (std::vector<std::string>{"impact", "tap"}));
}

// A control that listens to its own presses, as a row that tints itself while pressed would.
class PressProbe : public PaintedControl {
 public:
  explicit PressProbe(QWidget* parent) : PaintedControl(parent) {
    new TactileScale(this, true);
    setOnTap([] {});
  }
  std::vector<bool> presses;

 protected:
  void paintContent(QPainter&) override {}
  // Notes the press and then hands it on to the base class. An override has to keep that call, or
  // the base never learns of the press.
  void pressChanged(bool down) override {
    presses.push_back(down);
    PaintedControl::pressChanged(down);
  }
};

TEST(TactileScale, OneSpringMadeAtTheFirstPressAndTheControlsOwnHookHearsEveryPress) {
  ScopedFakeClock clock;
  test::HapticRecorder haptics;
  QWidget window;
  auto* probe = new PressProbe(&window);
  probe->setGeometry(10, 10, 80, 44);
  window.show();
  // The spring's controller is made at the first press, so a screen full of idle controls does not
  // pay for one apiece. This has to be checked before the probe is touched.
  EXPECT_TRUE(window.findChildren<AnimationController*>().isEmpty()) << "an idle control carries none";
  EXPECT_EQ(probe->pressedScale(), MotionSpec::pressScale);

  QTest::mousePress(probe, Qt::LeftButton, {}, {40, 22});
  clock.advance(Millis{48});
  EXPECT_EQ(probe->presses, std::vector<bool>{true});
  EXPECT_EQ(haptics.events, std::vector<std::string>{"selection"});
  EXPECT_LT(probe->scale(), 1.0);
  QTest::mouseRelease(probe, Qt::LeftButton, {}, {40, 22});
  clock.advance(Millis{1000});
  EXPECT_EQ(probe->presses, (std::vector<bool>{true, false}));
  EXPECT_NEAR(probe->scale(), 1.0, 1e-3);
  // Press and release share one controller. A second one would show up here, because the search
  // covers all descendants of the window.
  EXPECT_EQ(window.findChildren<AnimationController*>().size(), 1);
  EXPECT_EQ(probe->pressController(), window.findChild<AnimationController*>());
}

TEST_F(ButtonFixture, ACutLabelRevealsOnAHoldWithoutTapping) {
  button->setLabel(QStringLiteral("Charge the whole table including the service fee"));
  button->resize(120, 56);
  (void)button->grab();
  // The grab above paints the button, so the label is laid out in its 120 pixels; one frame then
  // passes before the cut and its hint are read.
  clock.advance(Clock::kFrameInterval);
  ASSERT_TRUE(button->labelPiece().isCut());
  ASSERT_NE(button->labelPiece().hint(), nullptr);
  QTest::mousePress(button, Qt::LeftButton, {}, {60, 28});
  clock.advance(Millis{500});
  EXPECT_TRUE(button->labelPiece().hint()->isShowing());
  QTest::mouseRelease(button, Qt::LeftButton, {}, {60, 28});
  EXPECT_EQ(events, std::vector<std::string>{"selection"}) << "the hold opened the hint and tapped nothing";

  // With a long-press action of its own the label stays quiet.
  button->setLongPressAction([] {});
  (void)button->grab();
  EXPECT_EQ(button->labelPiece().hint(), nullptr);
}

}  // namespace
}  // namespace kavro

namespace kavro {
namespace {

// What Qt's cache can hold for an address: an interface whose object is gone (one made while its
// object was being destroyed outlives it in the cache, and a new widget may take the address).
class GoneInterface : public QAccessibleInterface {
 public:
  // Stands in for a dead interface while the widget itself stays alive, so the test need not wait
  // for an address to be used again. The remaining overrides return empty answers because the base
  // class requires them.
  explicit GoneInterface(QObject* at) : at_(at) {}
  // Has to come after registering: Qt files an interface under the object it reports, and after
  // this call it reports none.
  void forget() { at_ = nullptr; }
  bool isValid() const override { return at_ != nullptr; }
  QObject* object() const override { return at_; }
  QWindow* window() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text) const override { return QString(); }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return QRect(); }
  QAccessible::Role role() const override { return QAccessible::NoRole; }
  QAccessible::State state() const override { return QAccessible::State(); }

 private:
  QObject* at_;
};

// A button that shows a figure alone is named by its hint, then the figure; one that says a word keeps it.
TEST(ButtonAccessibility, AFigureAloneIsNamedByTheButtonsHint) {
  ScopedFakeClock clock;
  QWidget window;
  struct Case {
    const char* label;
    const char* hint;
    const char* name;
  };
  for (const Case& c : {Case{"2", "Parked orders", "Parked orders, 2"}, Case{"Park", "Parked orders", "Park"},
                        Case{"2", "", "2"}}) {
    auto* button = new KavroButton(QString(), [] {}, KavroButtonVariant::secondary, KavroButtonSize::compact, &window);
    // The hint is set before the label, so the name has to take in a label that arrives later. The
    // cases cover a figure with a hint, a word that outranks the hint, and a figure with no hint,
    // which must not gain a stray comma.
    button->setHoldHint(QString::fromLatin1(c.hint));
    button->setLabel(QString::fromLatin1(c.label));
    EXPECT_EQ(accessibleLabelOf(button), QString::fromLatin1(c.name)) << c.label << " / " << c.hint;
  }
}

// A button whose address Qt's cache still maps to a dead interface is never read through it.
TEST(ButtonAccessibility, AButtonIsNeverReadThroughTheInterfaceOfOneGone) {
  ScopedFakeClock clock;
  QWidget window;
  auto* pay = new KavroButton(QStringLiteral("Pay"), {}, KavroButtonVariant::primary, KavroButtonSize::regular, &window);
  auto* gone = new GoneInterface(pay);
  // Registering hands the interface over to Qt's cache, so the test does not delete it and does
  // not use it again once it has been dropped.
  QAccessible::registerAccessibleInterface(gone);
  gone->forget();
  ASSERT_EQ(QAccessible::queryAccessibleInterface(pay), gone) << "the cache hands out the dead interface";

  // This call has to come before the next check, as it is what removes the dead entry from Qt's
  // cache.
  EXPECT_EQ(accessibleInterfaceOf(pay), nullptr) << "the dead one is dropped, not handed out";
  EXPECT_EQ(QAccessible::queryAccessibleInterface(pay), nullptr) << "Qt too hands it out no more";
  EXPECT_EQ(accessibleLabelOf(pay), QStringLiteral("Pay")) << "the name is still read from the button";

  // A second button with no hand-made entry shows that the check for dead interfaces lets a valid
  // one through.
  auto* park = new KavroButton(QStringLiteral("Park"), {}, KavroButtonVariant::primary, KavroButtonSize::regular, &window);
  QAccessibleInterface* read = accessibleInterfaceOf(park);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Park")) << "a live one is handed out as it is";
}

}  // namespace
}  // namespace kavro
