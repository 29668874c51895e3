// Loyalty capture and the award sheet on the fake clock with the fake camera: a card held in view is
// handed over once, the wedge's keystrokes, phone entry, single flight with a busy host, the focus
// going back to the wedge, the camera facing; the award sheet's automatic award, scans, failures and
// late answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "core_bridge/generated/api/device.h"
#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/field.h"
#include "design_system/icons.h"
#include "design_system/sheet.h"
#include "feature_checkout/loyalty_award.h"
#include "feature_checkout/loyalty_capture.h"
#include "feature_checkout/overlay_host.h"
#include "design_system/spinner.h"
#include "test_support/fake_camera_scanner.h"
#include "test_support/fake_core.h"
#include "test_support/fake_kavro_bridge.h"
#include "test_support/haptic_recorder.h"
#include "test_support/held_calls.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using OptText = std::optional<QString>;
using OptOrder = std::optional<OrderId>;

// Drives the capture widget and the award sheet through a container whose bridge is a scripted
// core. Input enters as fake camera sightings, key and mouse events or direct offers. What comes
// out is read from the strings the fixture collects: hand-overs from the capture in one list,
// award calls on the core in another. Time moves when a test advances the fake clock, so timers
// and posted events need a pump before their effects are checked. Settings on the core, such as a
// held call or a failure, go in before the sheet is shown, because an award for a known member
// starts as it opens.
DeviceConfigView deviceWithCamera(OptText camera) {
  return DeviceConfigView({.branchId = QStringLiteral("br-1"),
                           .branchName = QStringLiteral("Olaya"),
                           .printerTransport = QStringLiteral("lan"),
                           .scannerCamera = camera,
                           .receiptStub = true});
}

// Balance and goal decide the end of the award sheet's detail line: 6 of 8 reads "6 / 8", while 9
// of 8 has passed the goal and reads as a reward earned.
LoyaltyMemberView memberOf(qint64 balance, qint64 goal, const char* unit = "points") {
  return LoyaltyMemberView({.id = QStringLiteral("lm-001"),
                            .name = QStringLiteral("Huda Salem"),
                            .unitKind = QString::fromLatin1(unit),
                            .balance = balance,
                            .goal = goal});
}

// Classifies as the core does: a token once complete, a phone of 7 to 15 digits, else unknown.
struct LoyaltyCore : test::FakeKavroBridge, test::HeldCalls {
  // Read again on each device config request, so set it before open(); empty means the device has
  // no camera setting.
  OptText camera;
  QStringList awards;  // "order|receipt|at|token|phone|member"
  // While set, an award throws this instead of answering. It is looked at after the gate, so a
  // held call follows the value present at its release.
  std::optional<KavroError> awardFails;
  // The default award: one unit added and a balance of 6 out of 8. A test that wants another
  // answer replaces it before the award runs.
  LoyaltyAwardOutcome answer{LoyaltyAwardOutcome::Fields{.member = memberOf(6, 8), .units = 1}};

  // The handlers capture this object, so they read its fields at call time and later changes by a
  // test take effect.
  LoyaltyCore() {
    // Texts answer their keys; a loyalty unit holds its count before it, as a counted text does.
    onTr = [](const QString& key) {
      // The count placeholder lets a test see the number filled in: with a balance of 6 the text
      // becomes 6 followed by the key.
      return key == QLatin1String("loyalty.unit_points") || key == QLatin1String("loyalty.unit_orders")
                 ? QStringLiteral("{count} ") + key
                 : key;
    };
    onDeviceConfig = [this] { return deviceWithCamera(camera); };
    onClassifyLoyaltyInput = [](const QString& text) {
      // Needs four digits at least, so "KV-100" is still unknown and "KV-1001" is a token. That is
      // what lets a test find the very keystroke that completes a card.
      static const QRegularExpression token(QStringLiteral("^KV-\\d{4,12}$"));
      static const QRegularExpression phone(QStringLiteral("^\\+?\\d{7,15}$"));
      const QString t = text.trimmed();
      if (token.match(t).hasMatch()) return LoyaltyScanInput(QStringLiteral("token"), t);
      if (phone.match(t).hasMatch()) return LoyaltyScanInput(QStringLiteral("phone"), t);
      return LoyaltyScanInput(QStringLiteral("unknown"), t);
    };
    // The arguments are ignored here because the override below has already recorded them.
    onLoyaltyAward = [this](const OptOrder&, const OptOrder&, const QString&, const OptText&, const OptText&,
                            const OptText&) {
      if (awardFails) throw *awardFails;
      return answer;
    };
  }
  // Records the call before waiting at the gate, so a test can check the arguments while the
  // answer is still held. The base class then runs the handler above, which throws or answers.
  QCoro::Task<LoyaltyAwardOutcome> loyaltyAward(const OptOrder& order, const OptOrder& receipt, const QString& at,
                                                const OptText& token, const OptText& phone, const OptText& member) override {
    // A missing value becomes a dash, so the six parts keep their places: a receipt with a known
    // member reads "-|rc-7|...|-|-|lm-001".
    const auto part = [](const OptText& v) { return v.value_or(QStringLiteral("-")); };
    const auto sale = [](const OptOrder& v) { return v ? v->wire() : QStringLiteral("-"); };
    awards.append(QStringList{sale(order), sale(receipt), at, part(token), part(phone), part(member)}.join('|'));
    co_await gate(QStringLiteral("loyaltyAward"));
    co_return co_await FakeKavroBridge::loyaltyAward(order, receipt, at, token, phone, member);
  }
};

class CaptureTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the window and its capture go before the container,
  // the core, the camera rig and this clock. Keep that order when adding fields.
  ScopedFakeClock clock;
  // Its last scanner is the one made by the latest open(), and its disposal count runs on across
  // windows.
  test::FakeCameraRig rig;
  std::shared_ptr<LoyaltyCore> core = std::make_shared<LoyaltyCore>();
  ProviderContainer c{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core))}};
  std::unique_ptr<QWidget> window;
  // Owned by the window: set by open() and dangling once the window is reset.
  LoyaltyScanCapture* capture = nullptr;
  QStringList handed;  // "token X" / "phone X"
  // When true, the hand-over callback stays suspended until the test completes the pending
  // completer, which stands for a host still at work.
  bool hold = false;
  // Filled by a hand-over that is held, so it may be completed only after one has begun.
  std::optional<Completer<>> pending;

  // May be called again in one test; the new window replaces the old one, and a new capture is
  // built under the current core settings.
  void open() {
    window = std::make_unique<QWidget>();
    window->resize(420, 600);
    provideContainer(window.get(), c);
    auto* column = new QVBoxLayout(window.get());
    capture = new LoyaltyScanCapture(
        [this](OptText token, OptText phone) -> QCoro::Task<> {
          // Noted before any waiting, so a held hand-over shows in the list at once. A token wins
          // if present; otherwise the entry is a phone.
          handed.append(token ? QStringLiteral("token ") + *token : QStringLiteral("phone ") + phone.value_or(QString()));
          if (!hold) co_return;
          pending.emplace();
          Future<void> wait = pending->future();
          co_await wait;
        },
        window.get());
    column->addWidget(capture);
    window->show();
    // Keyboard focus belongs to the active window, so the focus checks depend on this.
    QApplication::setActiveWindow(window.get());
    pump();
  }
  // Steps the clock and delivers posted events in turns, because one can cause the other and no
  // event loop is running. The default moves time by 3 x 16 = 48 ms, which counts towards the
  // pauses measured in the tests.
  void pump(Millis step = Millis{16}, int rounds = 3) {
    for (int i = 0; i < rounds; ++i) {
      clock.advance(step);
      QCoreApplication::sendPostedEvents();
    }
  }
  // Sends one key event per character, so the field sees each intermediate text as it would from a
  // real wedge. Characters outside Latin-1 don't survive the conversion; the tests type plain
  // ASCII.
  void type(QWidget* w, const QString& text) {
    for (const QChar ch : text) QTest::keyClick(w, ch.toLatin1());
  }
};

TEST_F(CaptureTest, TheCameraOpensFacingAsTheDeviceSaysForQrCodesOnlyAndIsDisposedAtTheEnd) {
  // The last pair has no setting and expects the back camera, so back is the default.
  for (const auto& [setting, facing] : {std::pair{OptText(QStringLiteral("front")), CameraFacing::front},
                                        std::pair{OptText(QStringLiteral("back")), CameraFacing::back},
                                        std::pair{OptText(), CameraFacing::back}}) {
    core->camera = setting;
    open();
    ASSERT_TRUE(rig.last);
    test::FakeCameraScanner* scanner = rig.last;
    EXPECT_EQ(scanner->facing, facing);
    EXPECT_EQ(scanner->formats, QList<BarcodeFormat>{BarcodeFormat::qrCode});
    EXPECT_TRUE(scanner->started);
    EXPECT_TRUE(capture->showsPlaceholder()) << "no camera in the fake: the placeholder stands in";
    // The count keeps growing over the three rounds, so each round compares with its own start.
    const int before = rig.disposals;
    // Destroying the window destroys the capture, which must give up its scanner.
    window.reset();
    EXPECT_EQ(rig.disposals, before + 1);
  }
}

TEST_F(CaptureTest, ACardHeldInViewIsHandedOverOnceAndAgainOnlyAfterTwoSecondsOutOfView) {
  open();
  test::FakeCameraScanner* cam = rig.last;
  cam->see(QStringLiteral("KV-1001"));
  pump();
  EXPECT_EQ(handed, QStringList{"token KV-1001"});
  // Seen every 1.5 s for 6 s: still the same card in view.
  for (int i = 0; i < 4; ++i) {
    // Sightings are 1500 + 48 = 1548 ms apart, inside the two seconds, yet the last one comes over
    // six seconds after the hand-over. So the time runs from the latest sighting, not from the
    // hand-over.
    clock.advance(Millis{1500});
    cam->see(QStringLiteral("KV-1001"));
    pump();
  }
  EXPECT_EQ(handed.size(), 1);
  // With the pump before it this makes 2148 ms unseen, just over the limit, so the same card
  // counts as new.
  clock.advance(Millis{2100});
  cam->see(QStringLiteral("KV-1001"));
  pump();
  EXPECT_EQ(handed, (QStringList{"token KV-1001", "token KV-1001"}));
}

TEST_F(CaptureTest, CameraCodesThatAreNoTokenDoNothing) {
  open();
  rig.last->see(QStringLiteral("https://example.org/menu"));
  rig.last->see(QStringLiteral("0500000101"));  // a phone on a QR code is not a card
  // The token sits second behind an empty code, and the capture doesn't search on for it.
  rig.last->see(QList<OptText>{std::nullopt, QStringLiteral("KV-1001")});  // only the first code counts
  pump();
  EXPECT_TRUE(handed.isEmpty());
}

TEST_F(CaptureTest, ACardSeenWhileTheHostIsBusyCountsAsSeenButIsNotHandedOver) {
  open();
  // Busy blocks the hand-over but not the record of the sighting, so a card left in view doesn't
  // fire the moment the host is free.
  capture->setBusy(true);
  rig.last->see(QStringLiteral("KV-1001"));
  pump();
  capture->setBusy(false);
  // 1048 ms after the busy sighting, so still the same stay in view. This sighting renews it, and
  // the next gap of 2548 ms ends it.
  clock.advance(Millis{1000});
  rig.last->see(QStringLiteral("KV-1001"));
  pump();
  EXPECT_TRUE(handed.isEmpty()) << "still in view since it was first seen";
  clock.advance(Millis{2500});
  rig.last->see(QStringLiteral("KV-1001"));
  pump();
  EXPECT_EQ(handed, QStringList{"token KV-1001"});
}

TEST_F(CaptureTest, TheWedgeHandsATokenOverOnTheKeystrokeThatCompletesItAndEmptiesItself) {
  open();
  QLineEdit* wedge = capture->wedge();
  EXPECT_TRUE(wedge->hasFocus()) << "the wedge has the focus after the first frame";
  // The wedge takes no room in the layout but is still a real focused line edit, since that is
  // where the keystrokes land.
  EXPECT_EQ(wedge->size(), QSize(0, 0));
  type(wedge, QStringLiteral("KV-100"));
  EXPECT_TRUE(handed.isEmpty());
  // The fourth digit makes the text a token, and the hand-over happens within the key event: no
  // pump is needed before the check.
  type(wedge, QStringLiteral("1"));
  EXPECT_EQ(handed, QStringList{"token KV-1001"});
  EXPECT_TRUE(wedge->text().isEmpty());
}

TEST_F(CaptureTest, WedgeTextThatStopsArrivingIsThrownAwayAfterThePause) {
  open();
  QLineEdit* wedge = capture->wedge();
  type(wedge, QStringLiteral("KV-1"));
  // One millisecond short of the pause, so the text must still be there.
  clock.advance(Millis{399});
  EXPECT_EQ(wedge->text(), QStringLiteral("KV-1"));
  type(wedge, QStringLiteral("0"));  // a keystroke starts the pause again
  clock.advance(Millis{399});
  EXPECT_EQ(wedge->text(), QStringLiteral("KV-10"));
  // 401 ms after the last key the text is gone, though 798 ms after the first part it still stood.
  // The pause is therefore counted from the latest keystroke.
  clock.advance(Millis{2});
  EXPECT_TRUE(wedge->text().isEmpty());
  EXPECT_TRUE(handed.isEmpty());
}

TEST_F(CaptureTest, APhoneNumberThroughTheWedgeGoesOnlyOnEnter) {
  open();
  QLineEdit* wedge = capture->wedge();
  // The core already calls the text a phone at its seventh digit, "0500000", so acting on each key
  // would look up a number that is only half typed.
  type(wedge, QStringLiteral("0500000101"));
  EXPECT_TRUE(handed.isEmpty());
  QTest::keyClick(wedge, Qt::Key_Return);
  EXPECT_EQ(handed, QStringList{"phone 0500000101"});
  EXPECT_TRUE(wedge->text().isEmpty());
}

TEST_F(CaptureTest, PhoneModeLooksUpOnSubmitAndOnTheButtonAndNotWhileBusy) {
  open();
  capture->togglePhoneMode();
  pump();
  QLineEdit* input = capture->phoneField()->input();
  EXPECT_TRUE(input->hasFocus());
  // Asks whether the box is hidden within the capture itself, whatever the state of the window.
  EXPECT_FALSE(capture->cameraBox()->isVisibleTo(capture));
  type(input, QStringLiteral("0500000101"));
  EXPECT_TRUE(handed.isEmpty()) << "typing alone looks nothing up";
  QTest::keyClick(input, Qt::Key_Return);
  EXPECT_EQ(handed, QStringList{"phone 0500000101"});
  QTest::mouseClick(capture->lookUpButton(), Qt::LeftButton, {}, capture->lookUpButton()->rect().center());
  pump();
  // The button sends the same number a second time, so submitting leaves the text in the phone
  // field.
  EXPECT_EQ(handed.size(), 2);

  capture->setBusy(true);
  QTest::keyClick(input, Qt::Key_Return);
  capture->offer(QStringLiteral("0500000101"), true);
  EXPECT_EQ(handed.size(), 2) << "ignored while busy";
  EXPECT_TRUE(capture->ring()->isVisibleTo(capture));

  // Still busy here: the mode can be switched and the focus returns to the wedge without waiting
  // for the host.
  capture->togglePhoneMode();
  pump();
  EXPECT_TRUE(capture->wedge()->hasFocus()) << "back in scan mode the wedge listens again";
}

TEST_F(CaptureTest, OneHandOverAtATimeAndTheWedgeListensAgainWhenTheHostIsDone) {
  open();
  hold = true;
  capture->offer(QStringLiteral("KV-1001"), true);
  // The first hand-over hasn't returned, so this offer is turned away and the list keeps one
  // entry.
  capture->offer(QStringLiteral("KV-1002"), true);
  EXPECT_EQ(handed, QStringList{"token KV-1001"});
  EXPECT_TRUE(capture->handing());
  // Completes the callback's wait; the pump then lets it finish, which frees the capture for the
  // next card.
  pending->complete();
  pump();
  EXPECT_FALSE(capture->handing());

  capture->setBusy(true);
  // Takes the focus away on purpose, so the check after the busy state ends shows the wedge
  // claiming it back.
  capture->modeButton()->setFocus();
  capture->setBusy(false);
  EXPECT_TRUE(capture->wedge()->hasFocus());
}

TEST_F(CaptureTest, TheLookUpButtonIsOffWhileBusy) {
  open();
  capture->togglePhoneMode();
  // Busy comes first and free second, so the second round also shows that the button works again
  // afterwards.
  for (const bool busy : {true, false}) {
    capture->setBusy(busy);
    int before = int(handed.size());
    capture->phoneField()->controller()->setText(QStringLiteral("0500000101"));
    QTest::mouseClick(capture->lookUpButton(), Qt::LeftButton, {}, capture->lookUpButton()->rect().center());
    pump();
    EXPECT_EQ(int(handed.size()) - before, busy ? 0 : 1) << busy;
  }
}

// ---- the award sheet -----------------------------------------------------------------------------

class AwardTest : public CaptureTest {
 protected:
  // Declared in the derived fixture, so it is destroyed before the container it refers to.
  std::unique_ptr<test::OverlayHost> host;
  test::HapticRecorder haptics;
  // Holds the sheet's task, and with it the value the sheet closes with.
  std::optional<QCoro::Task<std::optional<bool>>> shown;

  // Builds the sheet with a fixed time, which comes back as the third part of each recorded award.
  // At most one of order and receipt is given by these tests. Returns null if the sheet isn't
  // found, so callers assert before using it.
  LoyaltyAwardSheet* show(OptOrder order, OptOrder receipt, OptText member) {
    host = std::make_unique<test::OverlayHost>(c);
    QApplication::setActiveWindow(&host->window);
    SheetBuilder build = [order, receipt, member] {
      return new LoyaltyAwardSheet(QStringLiteral("2026-12-15T09:00:00Z"), order, receipt, member);
    };
    shown.emplace(showKavroSheet<bool>(host->home, std::move(build), {.size = SheetSize::hug, .maxWidth = 540}));
    // 15 steps of 40 ms, 600 ms in all, to let the sheet finish opening. An award for a given
    // member has started by then.
    pump(Millis{40}, 15);
    return host->find<LoyaltyAwardSheet>("loyalty-award-sheet");
  }
};

TEST_F(AwardTest, AMemberGivenAtTheChargeIsAwardedWithoutAScan) {
  // Must come before show(), or the award would be answered before the pending state could be
  // checked.
  core->hold(QStringLiteral("loyaltyAward"));
  LoyaltyAwardSheet* sheet = show(std::nullopt, OrderId(QStringLiteral("rc-7")), QStringLiteral("lm-001"));
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->pending());
  EXPECT_FALSE(sheet->capture()->isVisibleTo(sheet)) << "only the ring while the award runs";
  EXPECT_EQ(core->awards, QStringList{"-|rc-7|2026-12-15T09:00:00Z|-|-|lm-001"});
  core->releaseAll(QStringLiteral("loyaltyAward"));
  pump();
  ASSERT_TRUE(sheet->result());
  EXPECT_EQ(sheet->headline()->label().text(), QStringLiteral("loyalty.points_added"));
  // The first 6 is the member's balance, not the one unit just added. The marks around the name
  // and the numbers are Unicode direction isolates, which keep their order intact inside
  // right-to-left text.
  EXPECT_EQ(sheet->detail()->label().text(), QStringLiteral("\u2068Huda Salem\u2069 \u2014 \u20666\u2069 loyalty.unit_points \u00b7 \u2066") +
                                          QStringLiteral("6 / 8\u2069"));
  EXPECT_EQ(haptics.events, std::vector<std::string>{"impact"});
  QTest::mouseClick(sheet->doneButton(), Qt::LeftButton, {}, sheet->doneButton()->rect().center());
  pump(Millis{40}, 15);
  ASSERT_TRUE(shown->isReady());
  // Done closes the sheet with true, which tells the opener that an award took place.
  EXPECT_EQ(test::takeResult(*shown), std::optional<bool>(true));
}

TEST_F(AwardTest, AFailedAwardFallsBackToAskingAndAScanSendsItsTokenWithoutTheMember) {
  core->awardFails = KavroError::offline(QStringLiteral("offline"));
  LoyaltyAwardSheet* sheet = show(OrderId(QStringLiteral("ord-4")), std::nullopt, QStringLiteral("lm-001"));
  ASSERT_TRUE(sheet);
  pump();
  EXPECT_FALSE(sheet->pending());
  EXPECT_TRUE(sheet->capture()->isVisibleTo(sheet));
  EXPECT_TRUE(sheet->capture()->errorText()->isVisibleTo(sheet));
  EXPECT_FALSE(sheet->capture()->errorText()->label().text().isEmpty());
  // The haptic belongs to a successful result, so a failure must leave the recorder empty.
  EXPECT_TRUE(haptics.events.empty());
  core->awardFails.reset();
  sheet->capture()->offer(QStringLiteral("KV-1002"), true);
  pump();
  // The member slot is a dash: the scanned card takes the place of the member whose award failed,
  // while order and time stay the same.
  EXPECT_EQ(core->awards.last(), QStringLiteral("ord-4|-|2026-12-15T09:00:00Z|KV-1002|-|-"));
  EXPECT_TRUE(sheet->result());
}

TEST_F(AwardTest, AnAnswerArrivingAfterTheSheetClosedIsDropped) {
  core->hold(QStringLiteral("loyaltyAward"));
  LoyaltyAwardSheet* sheet = show(std::nullopt, OrderId(QStringLiteral("rc-7")), std::nullopt);
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(sheet->pending()) << "no member: it asks";
  sheet->capture()->offer(QStringLiteral("0500000101"), true);
  EXPECT_EQ(core->awards, QStringList{"-|rc-7|2026-12-15T09:00:00Z|-|0500000101|-"});
  // Destroys the navigator, and the sheet with it, while the award is still waiting at the gate.
  host.reset();
  pump();
  // The call now resumes with no sheet to receive it. A haptic here would mean that the answer was
  // still acted on.
  core->releaseAll(QStringLiteral("loyaltyAward"));
  pump();
  EXPECT_TRUE(haptics.events.empty());
}

struct ResultCase {
  const char* name;
  bool queued, collected;
  // Decides the headline when neither flag is set: 1 reads as points added, 0 as no points.
  qint64 units;
  // Without a member there is no balance to show, so the detail line gives the queued hint.
  bool withMember;
  const char* headline;
  const char* icon;
};
class AwardResult : public AwardTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(AwardResult, HeadlineAndMarkFollowTheAnswer) {
  const ResultCase& r = GetParam();
  core->answer =
      LoyaltyAwardOutcome({.member = r.withMember ? std::optional(memberOf(9, 8, "visits")) : std::nullopt,
                           .queued = r.queued,
                           .alreadyCollected = r.collected,
                           .units = r.units});
  LoyaltyAwardSheet* sheet = show(OrderId(QStringLiteral("ord-4")), std::nullopt, QStringLiteral("lm-001"));
  ASSERT_TRUE(sheet);
  pump();
  EXPECT_EQ(sheet->headline()->label().text(), QString::fromLatin1(r.headline));
  EXPECT_EQ(sheet->resultIcon()->name(), QString::fromLatin1(r.icon));
  EXPECT_EQ(sheet->detail()->label().text(),
            r.withMember ? QStringLiteral("\u2068Huda Salem\u2069 \u2014 \u20669\u2069 loyalty.unit_orders \u00b7 loyalty.reward_earned")
                         : QStringLiteral("loyalty.queued_hint"));
}

// The first case sets both flags to show that queued wins over already collected. Case names
// become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, AwardResult,
    ::testing::Values(ResultCase{"Queued", true, true, 1, false, "loyalty.points_queued", "icloud.and.arrow.up"},
                      ResultCase{"AlreadyCollected", false, true, 0, true, "loyalty.already_collected", "checkmark.seal"},
                      ResultCase{"Added", false, false, 1, true, "loyalty.points_added", "checkmark.circle.fill"},
                      ResultCase{"Nothing", false, false, 0, true, "loyalty.no_points", "exclamationmark.circle"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro
