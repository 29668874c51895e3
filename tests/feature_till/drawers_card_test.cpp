// The managers' drawers card against a recording fake core that speaks simcore's texts: more and fewer
// drawers than it shows, the open count over all of them, the skeleton and the empty state, a print's
// outcome for two seconds on the fake clock (a newer one not cleared by the older timer) and in a toast, a print while
// the drawer's report is being read ignored, the "—" title; and the card rendered.
#include <gtest/gtest.h>

#include <QTest>

#include "app_core/app_toast.h"
#include "app_core/receipt_printing.h"
#include "design_system/button.h"
#include "design_system/list_row.h"
#include "feature_till/drawers_card.h"
#include "feature_till/till_scene.h"
#include "feature_till/till_state.h"
#include "harness/screens.h"
#include "harness/shown.h"

namespace kavro {
namespace {

using test::TillCore;
using test::TillScene;

QList<TillSummaryView> drawersOf(int count, int open) {
  QList<TillSummaryView> out;
  for (int i = 0; i < count; ++i) out << test::summaryOf(QStringLiteral("t-%1").arg(i), i < open);
  return out;
}

class Drawers : public ::testing::Test {
 protected:
  TillScene scene;
  TillCore& core = scene.core;
  int seeAll = 0;
  DrawersCard* card = nullptr;

  void open() { card = scene.show(new DrawersCard([this] { ++seeAll; })); }
  // The toast's words, or nothing while none shows.
  QString toastText() {
    const std::optional<ToastData> toast = scene.c().read(appToastProvider);
    return toast ? toast->message : QString();
  }
};

TEST_F(Drawers, NineDrawersShowEightWithSeeAllAndCountEveryOpenOne) {
  core.tills = drawersOf(9, 9);
  open();
  EXPECT_EQ(card->rows().size(), 8);
  EXPECT_TRUE(card->seeAll()->isVisibleTo(card));
  EXPECT_TRUE(card->openCountText().startsWith(QStringLiteral("\u20669\u2069 "))) << "the ninth counts too";
  QTest::mouseClick(card->seeAll(), Qt::LeftButton);
  EXPECT_EQ(seeAll, 1);
}

TEST_F(Drawers, EightDrawersNeedNoSeeAll) {
  core.tills = drawersOf(8, 2);
  open();
  EXPECT_EQ(card->rows().size(), 8);
  EXPECT_FALSE(card->seeAll()->isVisibleTo(card));
}

TEST_F(Drawers, NoDrawersShowTheEmptyStateAndAMissingNameADash) {
  open();
  EXPECT_NE(card->shownBody(), nullptr);
  EXPECT_TRUE(card->rows().isEmpty());
  core.tills = {TillSummaryView({.tillId = QStringLiteral("t-x"),
                                 .openedAt = QStringLiteral("2026-12-14T06:00:00Z"),
                                 .status = QStringLiteral("closed")})};
  launch(scene.c().notifier(tillProvider).refresh());
  scene.settle();
  ASSERT_EQ(card->rows().size(), 1);
  EXPECT_EQ(card->rows().first()->row()->data().title, QStringLiteral("\u2014"));
}

TEST_F(Drawers, APrintsOutcomeShowsForTwoSecondsAndANewerOneIsNotClearedEarly) {
  core.tills = drawersOf(1, 0);
  core.printerHost = QStringLiteral("10.0.0.7");
  open();
  DrawerRow* row = card->rows().first();
  row->print();
  scene.clock.advance(Millis{10});
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(row->outcome(), PrintState::printed);
  EXPECT_EQ(row->row()->data().status->label, test::enText("receipt.printed"));
  EXPECT_EQ(toastText(), test::enText("receipt.printed")) << "the print tells its outcome";
  scene.clock.advance(Millis{1500});
  core.printerHost.reset();
  row->print();
  scene.clock.advance(Millis{10});
  EXPECT_EQ(row->outcome(), PrintState::noPrinter);
  EXPECT_EQ(toastText(), test::enText("receipt.no_printer"));
  scene.clock.advance(Millis{600});
  EXPECT_EQ(row->outcome(), PrintState::noPrinter) << "the older timer does not clear the newer outcome";
  scene.clock.advance(Millis{1500});
  EXPECT_FALSE(row->outcome());
  EXPECT_EQ(row->row()->data().status->label, test::enText("tills.closed"));
}

TEST_F(Drawers, APrintWhileTheDrawersReportIsReadIsIgnored) {
  core.tills = drawersOf(2, 1);
  core.printerHost = QStringLiteral("10.0.0.7");
  core.hold(QStringLiteral("tillReportFor"));
  open();
  card->rows().first()->print();
  scene.settle();
  card->rows().first()->print();
  scene.settle();
  EXPECT_EQ(core.waiting(QStringLiteral("tillReportFor")), 1) << "one read, the second tap ignored";
  core.releaseAll(QStringLiteral("tillReportFor"));
  scene.settle();
  EXPECT_EQ(scene.scope.callsOf(QStringLiteral("renderTillReport")).size(), 1);
}

TEST(DrawersScreens, RenderForPeopleToLookAt) {
  for (const test::Device& device : {test::kPhone, test::kTablet}) {
    for (const test::Look& look : test::kLooks) {
      TillScene scene(look, device.size);
      scene.core.tills = drawersOf(9, 3);
      scene.show(new DrawersCard([] {}));
      // Eight drawers of nine, the open ones marked, and the way to the rest.
      EXPECT_TRUE(test::Shown::render(&scene.page, QStringLiteral("till_drawers_%1_%2")
                                                         .arg(QLatin1StringView(device.name), QLatin1StringView(look.name)))
                      .whole(test::Shown::Sees{{"", "till.drawers"}, {"", "tills.open_now"}, {"", "chrome.see_all"}}, test::textsOf(QString::fromLatin1(look.rtl ? "ar" : "en"))));
    }
  }
}

}  // namespace
}  // namespace kavro
