// Preparation steps and recipe rows: the first step with an animation starts active and playing, only
// rows with an animation take taps, an animation outside the core's media folder is never parsed and
// shows the number; their looks.
#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "design_system/looks.h"
#include "design_system/status.h"
#include "design_system/theme.h"
#include "feature_items/item_sheet_steps.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "order_hub/look_window.h"
#include "platform/local_image.h"
#include "platform/vector_animation.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using test::LookWindow;

using namespace std::chrono_literals;

// Both folders get the same file under the same name and only `media` is set as the media folder,
// so whether an animation loads depends on where the file lies and not on what is in it.
class Steps : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a folder or a
    // file that could not be made.
    ASSERT_TRUE(media.isValid() && elsewhere.isValid());
    // The demo core's own step animation.
    QFile shipped(QStringLiteral(":/simcore/media/steam_milk.json"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray json = shipped.readAll();
    for (const QString& path : {media.filePath(QStringLiteral("stir.json")), elsewhere.filePath(QStringLiteral("stir.json"))}) {
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(json);
    }
    // The folder is set through a static call and so outlasts the fixture; TearDown sets it again
    // before the temporary folder is deleted with its member.
    LocalImages::setMediaFolder(media.path());
  }
  void TearDown() override { LocalImages::setMediaFolder(QString()); }

  // The animation comes before the note here, the other way round from the view's constructor. A
  // null note becomes no note at all, not an empty one, and fromUtf8 keeps the degree sign in "To
  // 65 °C" whole.
  RecipeStepView step(const char* text, std::optional<QString> animation = std::nullopt, const char* note = nullptr) {
    return RecipeStepView(QString::fromUtf8(text), note ? std::optional(QString::fromUtf8(note)) : std::nullopt,
                          std::move(animation), std::nullopt);
  }

  ScopedFakeClock clock;
  QTemporaryDir media;
  QTemporaryDir elsewhere;
};

TEST_F(Steps, FirstAnimatedStepStartsActiveAndOnlyAnimatedRowsTakeTaps) {
  // Step 0 has no animation, step 1 names the file by a relative path and step 2 names the same
  // file by its full path.
  StepList list({step("Pull two shots"), step("Steam the milk", QStringLiteral("stir.json"), "To 65 °C"),
                 step("Pour", media.filePath(QStringLiteral("stir.json")))});
  list.resize(360, 400);
  list.show();
  EXPECT_EQ(list.active(), 1);
  EXPECT_TRUE(list.rows()[1]->box()->hasAnimation());  // a relative path is taken inside the folder
  EXPECT_TRUE(list.rows()[1]->box()->isPlaying());
  EXPECT_FALSE(list.rows()[2]->box()->isPlaying());
  // Rows are indexed from 0 but read out from 1, so index 1 is "2. Steam the milk".
  EXPECT_EQ(list.rows()[1]->accessibleName(), QStringLiteral("2. Steam the milk"));
  QTest::mouseClick(list.rows()[0], Qt::LeftButton);
  EXPECT_EQ(list.active(), 1);
  // The active row goes from 1 to 2 and the playing goes with it: the old box has to stop as well
  // as the new one start.
  QTest::mouseClick(list.rows()[2], Qt::LeftButton);
  clock.advance(40ms);
  EXPECT_EQ(list.active(), 2);
  EXPECT_FALSE(list.rows()[1]->box()->isPlaying());
  EXPECT_TRUE(list.rows()[2]->box()->isPlaying());

  StepList plain({step("Pull two shots"), step("Pour")});
  // With no animation in the list there is no row to start, and -1 stands for that.
  EXPECT_EQ(plain.active(), -1);
  EXPECT_FALSE(plain.rows()[0]->tappable());
}

TEST_F(Steps, AnimationOutsideTheMediaFolderShowsTheNumber) {
  // The plain name has to load first; otherwise the nulls below could just as well come from a
  // file that cannot be read.
  EXPECT_NE(loadStepAnimation(QStringLiteral("stir.json")), nullptr);
  // The first path leads to a complete, readable copy, so only its place can be the reason for
  // null. The last one lies inside the folder but has no file behind it.
  for (const QString& path : {elsewhere.filePath(QStringLiteral("stir.json")), QStringLiteral("../stir.json"),
                              media.filePath(QStringLiteral("missing.json"))})
    EXPECT_EQ(loadStepAnimation(path), nullptr) << path.toStdString();
  StepList list({step("Steam the milk", elsewhere.filePath(QStringLiteral("stir.json")))});
  EXPECT_FALSE(list.rows()[0]->box()->hasAnimation());
  // Taps depend on the step naming an animation, not on the animation having loaded, so this row
  // takes them while its box has nothing to play.
  EXPECT_TRUE(list.rows()[0]->tappable());
}

TEST_F(Steps, ARecipeRowShowsItsTagOnlyWhenItHasOne) {
  const auto chips = [](const QWidget& row) {
    int n = 0;
    // findChildren goes down through all levels, so a chip nested inside another widget counts
    // too; the comparison adds 1 for a chip and 0 for any other widget.
    for (QWidget* w : row.findChildren<QWidget*>()) n += dynamic_cast<StatusChip*>(w) != nullptr;
    return n;
  };
  const RecipeRow tagged(ComputedRecipeLineView({.name = QStringLiteral("Milk"),
                                                 .unit = QStringLiteral("ml"),
                                                 .quantity = 380,
                                                 .tag = QStringLiteral("milk")}));
  const RecipeRow untagged(ComputedRecipeLineView(
      {.name = QStringLiteral("Espresso beans"), .unit = QStringLiteral("g"), .quantity = 18}));
  EXPECT_EQ(chips(tagged), 1);
  EXPECT_EQ(chips(untagged), 0);
}

TEST_F(Steps, Screens) {
  for (const test::Look& look : test::kLooks) {
    LookWindow looked(look);
    QWidget& window = looked.window;
    // The layout gives the widgets added to it to the window, which deletes them when `looked`
    // ends with its round of the loop; hence no delete here.
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new StepList({step("Pull two shots"), step("Steam the milk", QStringLiteral("stir.json"), "To 65 °C"),
                                    step("Pour", QStringLiteral("stir.json"))}));
    column->addWidget(new RecipeRow(ComputedRecipeLineView({.name = QStringLiteral("Espresso"),
                                                            .unit = QStringLiteral("shot"),
                                                            .quantity = 2,
                                                            .tag = QStringLiteral("base")})));
    column->addWidget(new RecipeRow(ComputedRecipeLineView(
        {.name = QStringLiteral("Espresso beans"), .unit = QStringLiteral("g"), .quantity = 18})));
    column->addWidget(new RecipeRow(ComputedRecipeLineView({.name = QStringLiteral("Oat milk"),
                                                            .unit = QStringLiteral("ml"),
                                                            .quantity = 2.5,
                                                            .tag = QStringLiteral("swap"),
                                                            .highlight = true})));
    // The stretch takes the height left over, so the rows are not pulled apart to fill the 500.
    column->addStretch(1);
    window.resize(380, 500);
    window.show();
    // The fake clock puts the render 300 ms after show() on each run, however fast the machine is.
    clock.advance(300ms);
    const test::Shown shown = test::Shown::render(&window, QStringLiteral("item_steps_%1").arg(QLatin1String(look.name)));
    // Each step in its order, and each recipe line with its amount and unit.
    EXPECT_TRUE(shown.whole({QStringLiteral("Pull two shots"), QStringLiteral("2. Steam the milk"), QStringLiteral("To 65 °C"),
                             QStringLiteral("3. Pour"), QStringLiteral("Espresso"), QStringLiteral("shot"),
                             QStringLiteral("Espresso beans"), QStringLiteral("18"), QStringLiteral("Oat milk"),
                             QStringLiteral("2.5"), QStringLiteral("ml")}))
        << look.name;
  }
}

}  // namespace
}  // namespace kavro
