// The reconfigure sheet over a scripted core: blockers and their refresh on the clock, the push, and
// the confirmation that starts the reconfiguration and resets the device.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/reconfigure_panel.h"
#include "app_core/core_access.h"
#include "app_core/device_reset.h"
#include "core_bridge/generated/api/error.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/design_support.h"
#include "design_system/gallery_scene.h"
#include "design_system/modal.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "state/provider.h"
#include "state/widget_ref.h"
#include "test_support/fake_kavro_bridge.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

using test::Look;

// If the resource cannot be opened the result is an empty object. The rig's onTr then falls back
// to the key itself, so the sheet would show raw keys instead of the test failing here.
QJsonObject texts(bool ar) {
  QFile file(ar ? QStringLiteral(":/simcore/data/texts.ar.json") : QStringLiteral(":/simcore/data/texts.en.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// A blocker without a ref still gets the separator in its banner's object name, hence
// "blocker-dead-" with a trailing dash. The auxCount stays 1 whatever number the message mentions.
ReconfigureBlockerView blocker(const char* kind, const char* message, std::optional<QString> ref = std::nullopt) {
  return ReconfigureBlockerView({.kind = QString::fromLatin1(kind),
                                 .auxCount = 1,
                                 .message = QString::fromUtf8(message),
                                 .ref = std::move(ref)});
}

// kBlocked's order matters: tests address the banners by position and take at(0) as the open till.
// The first argument is the ready flag, which is given apart from the list and may disagree with
// it.
const ReconfigureReadinessView kReady(true, {}, 0);
const ReconfigureReadinessView kBlocked(false,
                                        {blocker("till_open", "Till Front is still open on this device: close it first",
                                                 QStringLiteral("till-1")),
                                         blocker("dead", "1 write(s) refused by the service: retry or discard them"),
                                         blocker("pending", "3 write(s) not sent yet")},
                                        0);

// The fake's handlers capture `this` and read the members when they are called, so a test may
// change `current` or `startFails` while the sheet is open. For the same reason a rig must stay
// where it was constructed.
class PanelRig {
 public:
  // look.rtl picks the Arabic texts as well as being part of the scene's look, so direction and
  // language change together.
  explicit PanelRig(Look look = {"light_ltr", false, false}, QSize size = test::kPhone.size)
      : scene(look, size), words(texts(look.rtl)) {
    fake->onTr = [this](const QString& key) { return words.value(key).toString(key); };
    fake->onReconfigureReadiness = [this] {
      ++reads;
      return current;
    };
    // The push has an answer of its own, apart from `current`, so a test can tell what the push
    // returned from what a later re-read brings.
    fake->onReconfigurePushNow = [this] {
      ++pushes;
      return afterPush;
    };
    // Counted before the throw, so a refused start also shows in `starts`; `resets` tells whether
    // the start went through.
    fake->onStartReconfigure = [this] {
      ++starts;
      if (startFails) throw KavroError::validation(QStringLiteral("reconfigure"), QStringLiteral("not ready"));
    };
    container.notifier(deviceResetProvider).set(std::function<void()>([this] { ++resets; }));
    provideContainer(&scene.window, container);
    home = new QWidget;
    scene.root->pushRoute(std::make_unique<PageRoute>([this] { return home; }, Route::Settings{"home"}));
    scene.window.show();
    scene.settle();
  }

  // The sheet's result is not waited for, since the sheet stays open while the test works on it;
  // settling lets the opening finish first.
  void open() {
    launch(showReconfigureSheet(home));
    scene.settle();
  }
  // Null once no widget of that name is left in the window, which is how the tests see that the
  // sheet has closed.
  ReconfigurePanel* panel() const {
    return dynamic_cast<ReconfigurePanel*>(scene.window.findChild<QWidget*>(QStringLiteral("reconfigure.panel")));
  }
  // Needs an open sheet, as panel() is used without a null check. The keys keep the order of the
  // banners.
  QStringList bannerKeys() const {
    QStringList keys;
    for (NoticeBanner* b : panel()->banners()) keys << b->objectName();
    return keys;
  }
  // Looks inside dialog pages, not the whole window, so a button of the same name elsewhere is not
  // picked. Null when no dialog is up or none has that button.
  KavroButton* dialogButton(const char* name) const {
    for (KavroDialogPage* page : scene.window.findChildren<KavroDialogPage*>())
      if (auto* b = page->findChild<KavroButton*>(QString::fromLatin1(name))) return b;
    return nullptr;
  }
  void tap(QWidget* w) { test::tap(w, scene.clock); }

  test::Scene scene;
  QJsonObject words;
  std::shared_ptr<test::FakeKavroBridge> fake = std::make_shared<test::FakeKavroBridge>();
  // Declared after `fake`, because the override copies that pointer while the container is being
  // constructed.
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(fake))}};
  QWidget* home = nullptr;
  ReconfigureReadinessView current = kBlocked;
  ReconfigureReadinessView afterPush = kBlocked;
  bool startFails = false;
  int reads = 0, pushes = 0, starts = 0, resets = 0;
};

TEST(ReconfigurePanel, BlockersByKindAndTheirKeys) {
  PanelRig rig;
  rig.open();
  ASSERT_NE(rig.panel(), nullptr);
  // A key is "blocker-", the kind, "-" and the ref: till_open with till-1 gives
  // blocker-till_open-till-1.
  EXPECT_EQ(rig.bannerKeys(), (QStringList{"blocker-till_open-till-1", "blocker-dead-", "blocker-pending-"}));
  const QList<NoticeBanner*> banners = rig.panel()->banners();
  EXPECT_EQ(banners[0]->tone(), ChipTone::warning);
  // Refused writes are the one blocker here shown as danger; an open till and unsent writes are
  // warnings.
  EXPECT_EQ(banners[1]->tone(), ChipTone::danger);
  EXPECT_EQ(banners[2]->tone(), ChipTone::warning);
  EXPECT_EQ(banners[0]->text(), QStringLiteral("Till Front is still open on this device: close it first"));
  EXPECT_FALSE(rig.panel()->confirmButton()->isInteractive());
  EXPECT_TRUE(rig.panel()->pushButton()->isInteractive());
}

TEST(ReconfigurePanel, ReadyWithBlockersListedShowsOnlyTheReadyBanner) {
  PanelRig rig;
  // The flag says ready while three blockers are still listed: the flag decides, and none of the
  // three gets a banner.
  rig.current = ReconfigureReadinessView(true, kBlocked.blockers(), 0);
  rig.open();
  EXPECT_EQ(rig.bannerKeys(), QStringList{"reconfigure-ready"});
  EXPECT_TRUE(rig.panel()->confirmButton()->isInteractive());
}

TEST(ReconfigurePanel, RereadsEveryTwoSecondsUntilClosed) {
  PanelRig rig;
  rig.open();
  // Opening has already read at least once, perhaps more, so the test compares with this count and
  // not with a fixed number.
  const int first = rig.reads;
  rig.current = kReady;
  rig.scene.clock.advance(ReconfigurePanel::kRereadPeriod);
  // One more frame after the period, so that the answer just read has reached the banners and the
  // button.
  rig.scene.clock.advance(Millis{16});
  EXPECT_GT(rig.reads, first);
  EXPECT_EQ(rig.bannerKeys(), QStringList{"reconfigure-ready"});
  EXPECT_TRUE(rig.panel()->confirmButton()->isInteractive()) << "enabled without any user action";

  KavroSheet::close(rig.panel());
  rig.scene.settle();
  EXPECT_EQ(rig.panel(), nullptr);
  // Taken after the close has settled; a timer that outlived the panel would raise the count
  // during the ten seconds that follow.
  const int closed = rig.reads;
  rig.scene.clock.advance(Millis{10000});
  EXPECT_EQ(rig.reads, closed);
}

TEST(ReconfigurePanel, PushTakesTheCoresAnswer) {
  PanelRig rig;
  rig.afterPush = ReconfigureReadinessView(false, {kBlocked.blockers().at(0)}, 0);
  rig.open();
  rig.tap(rig.panel()->pushButton());
  rig.scene.settle();
  EXPECT_EQ(rig.pushes, 1);
  EXPECT_FALSE(rig.panel()->pushing());
  // A later re-read replaces it again; the core still answers as before the push here.
  EXPECT_TRUE(rig.panel()->pushButton()->isInteractive());
  // From here the re-read agrees with the push, so the single remaining blocker has to survive the
  // next period.
  rig.current = rig.afterPush;
  rig.scene.clock.advance(ReconfigurePanel::kRereadPeriod);
  EXPECT_EQ(rig.bannerKeys(), QStringList{"blocker-till_open-till-1"});
}

TEST(ReconfigurePanel, DecliningChangesNothing) {
  PanelRig rig;
  rig.current = kReady;
  rig.open();
  rig.tap(rig.panel()->confirmButton());
  rig.scene.settle();
  ASSERT_NE(rig.dialogButton("modal-secondary"), nullptr);
  rig.tap(rig.dialogButton("modal-secondary"));
  rig.scene.settle();
  EXPECT_EQ(rig.starts, 0);
  EXPECT_FALSE(rig.panel()->starting());
  // Declining must leave the periodic re-read running, or the readiness on the sheet would go
  // stale.
  EXPECT_TRUE(rig.panel()->rereading());
}

TEST(ReconfigurePanel, ConfirmStartsAndResetsTheDevice) {
  PanelRig rig;
  rig.current = kReady;
  rig.open();
  rig.tap(rig.panel()->confirmButton());
  rig.scene.settle();
  ASSERT_NE(rig.dialogButton("modal-primary"), nullptr);
  rig.tap(rig.dialogButton("modal-primary"));
  rig.scene.settle();
  EXPECT_EQ(rig.starts, 1);
  EXPECT_EQ(rig.resets, 1);
  EXPECT_EQ(rig.panel(), nullptr) << "the sheet closed";
}

TEST(ReconfigurePanel, ARefusedStartShowsTheErrorAndRereads) {
  PanelRig rig;
  rig.current = kReady;
  rig.startFails = true;
  rig.open();
  rig.tap(rig.panel()->confirmButton());
  rig.scene.settle();
  // Counted with the dialog already open, so that the reads up to here are not mistaken for the
  // one that follows the refusal.
  const int before = rig.reads;
  rig.tap(rig.dialogButton("modal-primary"));
  rig.scene.settle();
  EXPECT_EQ(rig.resets, 0);
  ASSERT_NE(rig.panel(), nullptr);
  EXPECT_FALSE(rig.panel()->starting());
  EXPECT_TRUE(rig.panel()->errorBanner()->isVisible());
  EXPECT_GT(rig.reads, before);
  // `current` is still ready, so after the refusal both buttons have to come back for another try.
  EXPECT_TRUE(rig.panel()->confirmButton()->isInteractive());
  EXPECT_TRUE(rig.panel()->pushButton()->isInteractive());
}

// Two languages, two devices and two states make eight pictures, and a new rig for each keeps them
// independent.
TEST(ReconfigurePanelScreens, BlockedAndReady) {
  for (const bool ar : {false, true}) {
    for (const test::Device& device : {test::kPhone, test::kTablet}) {
      for (const bool ready : {false, true}) {
        PanelRig rig({ar ? "light_rtl" : "light_ltr", false, ar}, device.size);
        rig.current = ready ? kReady : kBlocked;
        rig.open();
        QCoreApplication::sendPostedEvents();  // the banners' layout, as the running event loop lays it out
        const test::Shown shown = test::Shown::render(&rig.scene.window,
                                                      QStringLiteral("reconfigure_%1_%2_%3")
                                                          .arg(QLatin1StringView(device.name), ar ? "ar" : "en",
                                                               ready ? "ready" : "blocked"));
        // Each blocker reads whole, and both buttons in the sheet's language.
        QStringList texts{rig.panel()->pushButton()->label(), rig.panel()->confirmButton()->label()};
        // The messages come from kBlocked and not from the texts, so they are the same English
        // sentences on the Arabic sheet too.
        if (!ready)
          for (const ReconfigureBlockerView& b : kBlocked.blockers()) texts << b.message();
        EXPECT_TRUE(shown.whole(texts)) << device.name << (ar ? " ar" : " en") << (ready ? " ready" : " blocked");
      }
    }
  }
}

}  // namespace
}  // namespace kavro
