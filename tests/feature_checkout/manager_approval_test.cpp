// The manager approval sheet: which PINs reach the approve call and how, one call at a time, the
// core's refusal shown and the PIN cleared, the approval or nothing handed back, a late answer after a
// dismissal dropped; and the sheet rendered idle, busy and refused.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/field.h"
#include "design_system/looks.h"
#include "design_system/sheet.h"
#include "design_system/theme.h"
#include "feature_checkout/manager_approval.h"
#include "feature_checkout/overlay_host.h"
#include "harness/screens.h"
#include "test_support/fake_kavro_bridge.h"
#include "test_support/haptic_recorder.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

// Exercises the approval sheet with a scripted approve call, so no approval on the core is
// involved. The fixture opens the sheet from a launched coroutine, logs each PIN that arrives, and
// can refuse the call or suspend it at a gate. The sheet's outcome lands in a field that separates
// still open from closed without approval. Opening, closing and answers take effect as the fake
// clock advances. A separate gallery test renders the sheet's phases in each look with its own
// host and texts.
ApprovalView approval(const char* id) {
  return ApprovalView({.auxText = QString::fromLatin1(id),
                       .auxRef = QStringLiteral("discount"),
                       .auxName = QStringLiteral("Mona")});
}

class ManagerApproval : public ::testing::Test {
 protected:
  ScopedFakeClock clock;
  std::shared_ptr<test::FakeKavroBridge> core = std::make_shared<test::FakeKavroBridge>();
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core))}};
  test::OverlayHost host{container};
  QStringList pins;  // what reached the approve call
  // When set, the approve call throws it. Each call copies it on arrival, so resetting it affects
  // only later calls.
  std::optional<KavroError> refuse;
  // When filled before the call, the approve call waits here, which keeps the sheet busy for as
  // long as a test needs.
  std::optional<Completer<>> gate;
  // The outer optional is empty while the sheet is open. Once it has closed the outer one is
  // filled, and the inner one is empty if no approval was given.
  std::optional<std::optional<ApprovalView>> answer;

  ManagerApproval() {
    core->onTr = [](const QString& key) { return key; };
    clock.advance(Millis{500});
  }
  // Frees a call still waiting at the gate, ends the routes, then runs what is left on the clock.
  // It has to happen here, while the fields that the launched coroutine writes to are still alive.
  ~ManagerApproval() override {
    if (gate) gate->complete();
    host.close();
    clock.flush();
  }

  // Opens the sheet and waits until it can be found. Set the gate before the approve press, since
  // the call looks at it on arrival.
  ApprovalSheet* open() {
    ApproveWithPin approve = [this](QString pin) -> QCoro::Task<ApprovalView> {
      // Logged before the gate, so the list counts calls started, not calls answered.
      pins << pin;
      const std::optional<KavroError> fail = refuse;
      if (gate) {
        Future<void> wait = gate->future();
        co_await wait;
      }
      if (fail) throw *fail;
      co_return approval("apr-1");
    };
    // The lambda captures nothing and takes its inputs as parameters: a coroutine keeps its
    // parameters in its own frame, while captures would die with this temporary lambda at the
    // first suspension.
    launch([](QWidget* home, ApproveWithPin approve, auto* out) -> QCoro::Task<> {
      *out = co_await askManagerWith(home, std::move(approve), QStringLiteral("Over the teller's limit"));
    }(host.home, std::move(approve), &answer));
    clock.advance(Millis{600});
    ApprovalSheet* sheet = host.find<ApprovalSheet>("approval-sheet");
    // An ASSERT can't be used in a function that returns a value, so a missing sheet is reported
    // here and null is returned.
    EXPECT_NE(sheet, nullptr);
    return sheet;
  }
  // Sets the text through the controller rather than by keys, so a padded text longer than the
  // typing limit can be tried.
  void enter(ApprovalSheet* sheet, const QString& pin) { sheet->pinField()->controller()->setText(pin); }
};

struct PinCase {
  const char* name;
  const char* typed;
  const char* sent;  // nullptr: no call
};
class ApprovalPins : public ManagerApproval, public ::testing::WithParamInterface<PinCase> {};

TEST_P(ApprovalPins, OnlyFourOrMoreCharactersGoTrimmed) {
  ApprovalSheet* sheet = open();
  enter(sheet, QString::fromLatin1(GetParam().typed));
  sheet->approve();
  clock.advance(Millis{600});
  if (GetParam().sent) {
    EXPECT_EQ(pins, QStringList{QString::fromLatin1(GetParam().sent)});
  } else {
    EXPECT_TRUE(pins.isEmpty());
    // A PIN that is too short is simply not sent; no error appears, and the text stays for the
    // manager to finish.
    EXPECT_FALSE(sheet->error());
    EXPECT_EQ(sheet->pinField()->text(), QString::fromLatin1(GetParam().typed).trimmed()) << "the field keeps its text";
  }
}

// The length counts after trimming: " 123 " has five characters but only three that matter, so no
// call is made, while "  1234 " goes out as "1234".
INSTANTIATE_TEST_SUITE_P(Pins, ApprovalPins,
                         ::testing::Values(PinCase{"Three", "123", nullptr},
                                           PinCase{"FourOnlyWithSpaces", " 123 ", nullptr},
                                           PinCase{"Padded", "  1234 ", "1234"},
                                           PinCase{"Six", "123456", "123456"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerApproval, TheFieldTakesAtMostSixCharacters) {
  ApprovalSheet* sheet = open();
  // Real key events, because the limit applies to typing: of the eight digits the last two are not
  // taken.
  QTest::keyClicks(sheet->pinField()->input(), QStringLiteral("12345678"));
  EXPECT_EQ(sheet->pinField()->text(), QStringLiteral("123456"));
}

TEST_F(ManagerApproval, AnApprovalClosesTheSheetWithIt) {
  ApprovalSheet* sheet = open();
  enter(sheet, QStringLiteral("9999"));
  QTest::mouseClick(sheet->approveButton(), Qt::LeftButton);
  clock.advance(Millis{800});
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, approval("apr-1"));
  // The navigator is still there, so null means that the sheet itself has gone.
  EXPECT_EQ(host.find<ApprovalSheet>("approval-sheet"), nullptr);
}

struct RefusalCase {
  const char* name;
  // Serves twice: it is thrown by the approve call, and for a non-literal case the expected text
  // is built from it.
  KavroError error;
  bool literal;  // the core's action text as it comes, else the error's human message
};
class ApprovalRefusals : public ManagerApproval, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ApprovalRefusals, ShowWhyClearThePinAndLetTheManagerRetry) {
  test::HapticRecorder haptics;
  refuse = GetParam().error;
  ApprovalSheet* sheet = open();
  enter(sheet, QStringLiteral("1234"));
  sheet->approve();
  // Long enough for the refusal to reach the sheet; a closing sheet would take longer.
  clock.advance(Millis{100});
  ASSERT_TRUE(sheet->error());
  EXPECT_EQ(*sheet->error(), GetParam().literal ? UiText::fromText(QStringLiteral("Wrong manager PIN"))
                                                : UiText::fromError(GetParam().error));
  EXPECT_TRUE(sheet->pinField()->text().isEmpty());
  EXPECT_FALSE(sheet->busy());
  // The field was off during the call and must be usable again for the retry.
  EXPECT_TRUE(sheet->pinField()->isFieldEnabled());
  EXPECT_TRUE(sheet->banner()->isVisible());
  EXPECT_EQ(haptics.events, std::vector<std::string>{"warning"});
  EXPECT_FALSE(answer) << "the sheet stays open";
  // From here the approve call succeeds, so the second PIN closes the sheet, and both PINs are in
  // the log in order.
  refuse.reset();
  enter(sheet, QStringLiteral("4321"));
  sheet->approve();
  clock.advance(Millis{800});
  EXPECT_EQ(pins, (QStringList{"1234", "4321"}));
  EXPECT_EQ(answer, std::optional<ApprovalView>(approval("apr-1")));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ApprovalRefusals,
    ::testing::Values(RefusalCase{"Forbidden", KavroError::forbidden(QStringLiteral("approval"), QStringLiteral("Wrong manager PIN")), true},
                      RefusalCase{"Offline", KavroError::offline(QStringLiteral("no link")), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerApproval, ADoublePressCallsOnce) {
  // Keeps the first call unanswered, so the two further attempts meet a busy sheet.
  gate.emplace();
  ApprovalSheet* sheet = open();
  enter(sheet, QStringLiteral("1234"));
  QTest::mouseClick(sheet->approveButton(), Qt::LeftButton);
  // The button, the field's submit and a direct call are three ways to the same action; one call
  // must come of them.
  sheet->pinField()->submit();
  sheet->approve();
  EXPECT_TRUE(sheet->busy());
  EXPECT_FALSE(sheet->pinField()->isFieldEnabled());
  EXPECT_EQ(pins.size(), 1);
}

TEST_F(ManagerApproval, ADismissalGivesNothingAndALateAnswerGoesNowhere) {
  gate.emplace();
  ApprovalSheet* sheet = open();
  enter(sheet, QStringLiteral("1234"));
  sheet->approve();
  // Dismisses the sheet while its call is still at the gate.
  host.nav->maybePop();
  clock.advance(Millis{800});
  ASSERT_TRUE(answer);
  // The outer optional is filled and the inner one empty: the caller has been told that there is
  // no approval, without waiting for the call.
  EXPECT_EQ(*answer, std::nullopt);
  // The call now returns an approval, which must not replace the empty answer already given.
  gate->complete();
  clock.advance(Millis{800});
  EXPECT_EQ(*answer, std::nullopt);
}

TEST(ManagerApprovalGallery, IdleBusyAndRefused) {
  ScopedFakeClock clock;
  for (const test::Look& look : test::kLooks) {
    auto core = std::make_shared<test::FakeKavroBridge>();
    const bool ar = look.rtl;
    // The table is built once and holds both languages. A key that isn't in it renders as an empty
    // text, so a new text on the sheet needs an entry here.
    core->onTr = [ar](const QString& key) {
      static const QHash<QString, QPair<QString, QString>> texts{
          {QStringLiteral("approval.title"), {QStringLiteral("Manager approval"), QStringLiteral("موافقة المدير")}},
          {QStringLiteral("approval.desc"),
           {QStringLiteral("A manager enters their PIN to approve this."),
            QStringLiteral("يُدخل المدير رمزه السري للموافقة على هذا.")}},
          {QStringLiteral("approval.pin"), {QStringLiteral("Manager PIN"), QStringLiteral("الرمز السري للمدير")}},
          {QStringLiteral("approval.approve"), {QStringLiteral("Approve"), QStringLiteral("موافقة")}}};
      return ar ? texts.value(key).second : texts.value(key).first;
    };
    ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core))}};
    for (const char* phase : {"idle", "busy", "refused"}) {
      // A fresh window for each phase, so nothing of the previous picture carries over.
      test::OverlayHost host(container, {390, 720});
      KavroThemeManager theme;
      theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
      theme.attach(&host.window);
      host.window.setLayoutDirection(ar ? Qt::RightToLeft : Qt::LeftToRight);
      Completer<> hold;
      const QString refusal = ar ? QStringLiteral("رمز المدير غير صحيح") : QStringLiteral("Wrong manager PIN");
      // Refused throws at once, busy waits on the completer, and idle never gets here because
      // nothing is submitted.
      ApproveWithPin approve = [&hold, phase, refusal](QString) -> QCoro::Task<ApprovalView> {
        if (QLatin1String(phase) == QLatin1String("refused"))
          throw KavroError::forbidden(QStringLiteral("approval"), refusal);
        Future<void> wait = hold.future();
        co_await wait;
        co_return approval("apr-1");
      };
      const QString reason = ar ? QStringLiteral("الخصم يتجاوز حد الكاشير") : QStringLiteral("The discount is over the teller's limit");
      launch(askManagerWith(host.home, approve, reason));
      clock.advance(Millis{800});
      ApprovalSheet* sheet = host.find<ApprovalSheet>("approval-sheet");
      ASSERT_NE(sheet, nullptr);
      if (QLatin1String(phase) != QLatin1String("idle")) {
        sheet->pinField()->controller()->setText(QStringLiteral("1234"));
        sheet->approve();
        // Lets the busy or refused state settle before the picture is taken.
        clock.advance(Millis{300});
      }
      test::renderScreen(&host.window, QStringLiteral("approval_sheet_%1_%2").arg(QLatin1String(phase), QLatin1String(look.name)));
      // Ends the waiting call, then the sheet, then runs the clock, before the completer and the
      // host leave scope; the suspended call refers to that completer.
      hold.complete();
      host.close();
      clock.advance(Millis{800});
    }
  }
}

}  // namespace
}  // namespace kavro
