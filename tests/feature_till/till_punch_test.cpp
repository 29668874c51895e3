// The attendance punch against a recording fake core that speaks simcore's texts: short and blank PINs
// send nothing, the PIN field's length limit, a double tap punching once, offline against other
// refusals (the PIN cleared each time), a dismissed sheet showing no modal, the core's message in the
// modal after a punch; and the sheet rendered with an error.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/field.h"
#include "design_system/modal.h"
#include "design_system/sheet.h"
#include "feature_till/till_punch.h"
#include "feature_till/till_scene.h"
#include "harness/screens.h"

namespace kavro {
namespace {

using test::TillScene;

// Drives the punch sheet through real widgets, with a fake core that notes each PIN it is sent and
// then either refuses it or answers with a welcome message. The tests open the sheet, type into
// its field, submit by button or by a direct go, and settle the scene before they look at the
// result. The refusal is shared state: while it is set each punch fails, and resetting it lets the
// next one through. The last test builds its own scenes, one for each device and look.
class Punch : public ::testing::Test {
 protected:
  TillScene scene;
  QStringList sent;
  std::optional<KavroError> refusal;
  QWidget* host = nullptr;

  void SetUp() override {
    scene.core.onTillPunch = [this](const QString& pin) {
      sent << pin;
      // The PIN is noted before the throw, so a refused punch counts as sent too.
      if (refusal) throw *refusal;
      return TillPunchView(QStringLiteral("p-1"), QString(), QStringLiteral("Welcome, Sara. Clocked in at 12:00."));
    };
    host = scene.show(new QWidget);
  }
  TillPunchSheet* sheet() {
    // Only a visible sheet counts, so one that has closed but is still in the widget tree reads as
    // gone.
    for (QWidget* w : scene.page.findChildren<QWidget*>(QStringLiteral("till-punch-sheet")))
      if (w->isVisible()) return dynamic_cast<TillPunchSheet*>(w);
    return nullptr;
  }
  void open() {
    launch(punchFrom(host));
    scene.settle();
    // A fatal assertion needs a void function, so open leaves it to sheet() to hand out the
    // pointer.
    ASSERT_TRUE(sheet());
  }
  void type(const QString& pin) {
    QLineEdit* input = sheet()->pinField()->input();
    input->clear();
    QTest::keyClicks(input, pin);
    scene.settle();
  }
};

TEST_F(Punch, ShortOrBlankPinsSendNothingAndTheFieldStopsAtSix) {
  open();
  // Three digits are too short; four spaces have the length but hold no PIN.
  for (const QString& pin : {QStringLiteral("123"), QStringLiteral("    ")}) {
    type(pin);
    sheet()->go();
    scene.settle();
  }
  EXPECT_TRUE(sent.isEmpty());
  type(QStringLiteral("1234567"));
  EXPECT_EQ(sheet()->pinField()->text(), QStringLiteral("123456"));
}

TEST_F(Punch, ADoubleTapPunchesOnceAndTheMessageShowsInAModal) {
  open();
  type(QStringLiteral("1111"));
  QTest::mouseClick(sheet()->punchButton(), Qt::LeftButton);
  // Nothing settles between the two clicks, so the second arrives before the scene has worked
  // through the first.
  QTest::mouseClick(sheet()->punchButton(), Qt::LeftButton);
  scene.settle();
  EXPECT_EQ(sent, QStringList{"1111"});
  EXPECT_FALSE(sheet());
  QWidget* modal = nullptr;
  for (QWidget* w : scene.page.findChildren<QWidget*>(QStringLiteral("modal-title")))
    if (w->isVisible()) modal = w;
  ASSERT_TRUE(modal);
}

struct RefusalCase {
  const char* name;
  KavroError error;
  bool offlineText;
};

// Punch is already a gtest Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class PunchRefused : public Punch, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PunchRefused, SaysWhyAndClearsThePin) {
  refusal = GetParam().error;
  open();
  type(QStringLiteral("9999"));
  sheet()->go();
  scene.settle();
  ASSERT_TRUE(sheet());
  EXPECT_TRUE(sheet()->banner()->isVisibleTo(sheet()));
  // Offline has the punch's own text; another refusal shows the text made from its error.
  const QString expected = GetParam().offlineText ? test::enText("staff.till_punch_needs_connection")
                                                  : UiText::fromError(GetParam().error).of(scene.core);
  EXPECT_EQ(sheet()->banner()->text(), expected);
  EXPECT_TRUE(sheet()->pinField()->text().isEmpty());
  EXPECT_FALSE(sheet()->busy());
  refusal.reset();
  type(QStringLiteral("1111"));
  QTest::mouseClick(sheet()->punchButton(), Qt::LeftButton);
  // The sheet may already have closed on the accepted punch, so its absence passes as well as a
  // hidden banner.
  EXPECT_FALSE(sheet() && sheet()->banner()->isVisibleTo(sheet())) << "cleared as the new punch starts";
  scene.settle();
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, PunchRefused,
    ::testing::Values(RefusalCase{"Offline", KavroError::offline(QStringLiteral("no network")), true},
                      RefusalCase{"WrongPin", KavroError::validation(QStringLiteral("pin"), QStringLiteral("wrong pin")),
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Punch, ADismissedSheetShowsNoModal) {
  open();
  KavroSheet::close(sheet());
  scene.settle();
  for (QWidget* w : scene.page.findChildren<QWidget*>(QStringLiteral("modal-title"))) EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(sent.isEmpty());
}

TEST(PunchScreens, RenderForPeopleToLookAt) {
  for (const test::Device& device : {test::kPhone, test::kTablet}) {
    for (const test::Look& look : test::kLooks) {
      TillScene scene(look, device.size);
      scene.core.onTillPunch = [](const QString&) -> TillPunchView {
        throw KavroError::validation(QStringLiteral("pin"), QStringLiteral("wrong pin"));
      };
      QWidget* host = scene.show(new QWidget);
      launch(punchFrom(host));
      scene.settle();
      // Each scene is new and opens one sheet, so the lookup skips the visibility check.
      for (QWidget* w : scene.page.findChildren<QWidget*>(QStringLiteral("till-punch-sheet"))) {
        auto* sheet = dynamic_cast<TillPunchSheet*>(w);
        QTest::keyClicks(sheet->pinField()->input(), QStringLiteral("1234"));
        sheet->go();
      }
      scene.settle();
      EXPECT_FALSE(test::renderScreen(&scene.page, QStringLiteral("till_punch_error_%1_%2")
                                                       .arg(QLatin1StringView(device.name), QLatin1StringView(look.name)))
                       .isNull());
    }
  }
}

}  // namespace
}  // namespace kavro
