// The close page's calls against a fake core: what it loads (blind or not), unlocking the figures and
// opening a spot check with a manager's PIN, and the close button's steps in order: the held-orders
// check (read again once when it fails), the last-till question (confirmed is the only true sent),
// validation, the close, one at a time.
#include <gtest/gtest.h>

#include "feature_till/till_close.h"
#include "core_bridge/bridge_exception.h"
#include "test_support/fake_core.h"
#include "core_bridge/generated/api/all.h"
#include "test_support/fake_kavro_bridge.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

using Result = CloseOutcome::Result;

TillReportView report(qint64 expected) {
  return TillReportView({.tellerName = QStringLiteral("Sara"),
                         .openedAt = QStringLiteral("06:00"),
                         .expectedCashMinor = expected,
                         .openingFloatMinor = 10000,
                         .online = true,
                         .verification = QStringLiteral("verified")});
}

// A till with two methods, cash expected at 12000 and card at 4000. The form helper takes its
// methods from here, and the warning is the only part that varies.
CloseTillPreviewView preview(std::optional<LastTillWarningView> warning = std::nullopt) {
  const TillView till({.tillId = QStringLiteral("till-1"),
                       .tellerName = QStringLiteral("Sara"),
                       .openingFloatMinor = 10000,
                       .openedAt = QStringLiteral("06:00"),
                       .status = QStringLiteral("open"),
                       .open = true});
  return CloseTillPreviewView({.till = till,
                               .methods = {CloseTillMethodView({.methodId = MethodId(QStringLiteral("cash")),
                                                                .label = QStringLiteral("Cash"),
                                                                .isCash = true,
                                                                .expectedMinor = 12000,
                                                                .orderCount = 2}),
                                           CloseTillMethodView({.methodId = MethodId(QStringLiteral("card")),
                                                                .label = QStringLiteral("Card"),
                                                                .expectedMinor = 4000,
                                                                .orderCount = 1})},
                               .lastTillWarning = warning});
}

ClosePreflightView preflight(qint64 heldCount) {
  return ClosePreflightView({.heldCount = heldCount,
                             .heldTotalMinor = 700,
                             .title = QStringLiteral("Held orders"),
                             .message = QStringLiteral("They stay open")});
}

ApprovalView approval() {
  return ApprovalView({.auxText = QStringLiteral("spot"), .auxRef = QStringLiteral("apr-1")});
}

// Records what the closer sends. Only the preflight and close handlers are set here; a test that
// needs other calls sets those handlers itself.
class CloseCore : public test::FakeKavroBridge {
 public:
  QStringList calls;
  // How many of the next preflight reads throw: 1 lets a second read succeed, 2 makes both reads
  // of one close fail.
  int preflightFailures = 0;
  qint64 heldCount = 0;
  // Empty until a close reaches the core, so false sent and nothing sent can be told apart.
  std::optional<bool> confirmedSent;
  QList<ReconciliationInput> reconciliationSent;

  CloseCore() {
    onClosePreflight = [this] {
      calls << QStringLiteral("preflight");
      if (preflightFailures > 0) {
        --preflightFailures;
        throw ReplyFailure(QStringLiteral("core panicked"));
      }
      return preflight(heldCount);
    };
    onCloseTill = [this](qint64 counted, const std::optional<QString>& reason,
                         const QList<ReconciliationInput>& reconciliation, bool confirmed) {
      // A missing reason is written as a dash, so a close of 12000 without a note reads "close
      // 12000 -".
      calls << QStringLiteral("close %1 %2").arg(counted).arg(reason.value_or(QStringLiteral("-")));
      confirmedSent = confirmed;
      reconciliationSent = reconciliation;
      return CloseTillOutcomeView(false, {}, std::nullopt);
    };
  }
};

class TillCloseTest : public ::testing::Test {
 protected:
  // Must stay above closer, whose initialiser takes this pointer: members are built in the order
  // they are declared.
  std::shared_ptr<CloseCore> core = std::make_shared<CloseCore>();
  TillCloser closer{core};
  QStringList asked;  // "held", "last till"
  bool goOn = true;

  CloseHooks hooks() {
    return CloseHooks{[this](const ClosePreflightView&) -> QCoro::Task<bool> {
                        asked << QStringLiteral("held");
                        co_return goOn;
                      },
                      [this](const LastTillWarningView&) -> QCoro::Task<bool> {
                        asked << QStringLiteral("last till");
                        co_return goOn;
                      }};
  }
  // By default the counted 12000 equals the expected 12000, so the form is valid without a note. A
  // count that differs, such as 11000, needs one, and no count at all is invalid.
  static till::CloseForm form(std::optional<qint64> counted = 12000, QString note = QString()) {
    till::CloseForm f;
    f.countedMinor = counted;
    f.note = std::move(note);
    f.expectedCashMinor = 12000;
    f.methods = preview().methods();
    return f;
  }
  CloseOutcome close(till::CloseForm f, std::optional<LastTillWarningView> warning = std::nullopt) {
    auto task = closer.close(std::move(f), warning, QStringLiteral("till-1"), hooks());
    return test::takeResult(task);
  }
};

TEST_F(TillCloseTest, ClosesAndTellsNoLastTillWasConfirmedWhenNoneWasAsked) {
  // 100 less than expected, so the note is needed. It goes to the core trimmed, as "short a coin".
  const CloseOutcome out = close(form(11900, QStringLiteral("  short a coin ")));
  EXPECT_EQ(out.result, Result::closed);
  EXPECT_EQ(out.tillId, QStringLiteral("till-1"));
  EXPECT_EQ(core->calls, (QStringList{"preflight", "close 11900 short a coin"}));
  // false rather than empty: the close was sent, and without a warning there was no question to
  // confirm.
  EXPECT_EQ(core->confirmedSent, false);
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(TillCloseTest, LastTillConfirmedIsSentTrueOnlyAfterTheQuestion) {
  const LastTillWarningView warning(2, 4550, 1);
  EXPECT_EQ(close(form(), warning).result, Result::closed);
  EXPECT_EQ(core->confirmedSent, true);
  EXPECT_EQ(asked, QStringList{"last till"});

  goOn = false;  // cancelled: nothing is closed
  core->calls.clear();
  EXPECT_EQ(close(form(), warning).result, Result::stopped);
  // The question comes after the held-orders check, so that read is still made before the cancel.
  EXPECT_EQ(core->calls, QStringList{"preflight"});
}

TEST_F(TillCloseTest, HeldOrdersAskOnlyWhenCounted) {
  // With 2 held orders a no ends the close right after the check, and a yes lets it go on. The
  // question is put again on the second press, since the earlier answer is not kept.
  core->heldCount = 2;
  goOn = false;
  EXPECT_EQ(close(form()).result, Result::stopped);
  EXPECT_EQ(core->calls, QStringList{"preflight"});
  goOn = true;
  EXPECT_EQ(close(form()).result, Result::closed);
  EXPECT_EQ(asked, (QStringList{"held", "held"}));
}

TEST_F(TillCloseTest, AFailedHeldOrdersCheckIsReadAgainOrStopsTheClose) {
  core->heldCount = 1;
  core->preflightFailures = 1;
  EXPECT_EQ(close(form()).result, Result::closed);
  EXPECT_EQ(asked, QStringList{"held"});  // the second read found the held order

  core->calls.clear();
  // Both reads throw now, and there is no third: a close must not go ahead while it is unknown
  // whether orders are held, so calls ends with the two reads.
  core->preflightFailures = 2;
  const CloseOutcome out = close(form());
  EXPECT_EQ(out.result, Result::failed);
  EXPECT_EQ(out.message, UiText::fromKey(QStringLiteral("till.preflight_failed")));
  EXPECT_EQ(core->calls, (QStringList{"preflight", "preflight"}));
}

TEST_F(TillCloseTest, InvalidFormsAndRefusalsCloseNothing) {
  CloseOutcome out = close(form(std::nullopt));
  EXPECT_EQ(out.result, Result::invalid);
  EXPECT_EQ(out.message, UiText::fromKey(QStringLiteral("till.count_required")));
  // 11000 against 12000 with no note, so the reason rule stops it.
  out = close(form(11000));
  EXPECT_EQ(out.message, UiText::fromKey(QStringLiteral("till.closing_reason_required")));
  EXPECT_EQ(core->calls.filter(QStringLiteral("close")), QStringList());

  const KavroError refused = KavroError::validation(QStringLiteral("till"), QStringLiteral("no open shift"));
  // The form is valid this time, so the refusal comes from the core itself and its error becomes
  // the message shown.
  core->onCloseTill = [refused](qint64, const std::optional<QString>&, const QList<ReconciliationInput>&,
                                bool) -> CloseTillOutcomeView { throw refused; };
  out = close(form());
  EXPECT_EQ(out.result, Result::failed);
  EXPECT_EQ(out.message, UiText::fromError(refused));
}

TEST_F(TillCloseTest, SendsTheMethodChecks) {
  till::CloseForm f = form();
  // The card is checked at 3900 against its expected 4000. Cash has no entry in checks and is
  // absent from what is sent, and the note is trimmed like the till's own.
  f.checks.insert(MethodId(QStringLiteral("card")), {QStringLiteral("disagreed"), 3900, QStringLiteral(" slip lost ")});
  EXPECT_EQ(close(f).result, Result::closed);
  EXPECT_EQ(core->reconciliationSent,
            QList<ReconciliationInput>{ReconciliationInput(MethodId(QStringLiteral("card")), QStringLiteral("disagreed"), 3900,
                                                           QStringLiteral("slip lost"))});
}

TEST_F(TillCloseTest, APressWhileClosingWaitsForTheSameClose) {
  // Keeps the held-orders question open until the test completes it, so the second press arrives
  // while the first close is in the middle of its steps.
  Completer<bool> sheet;
  core->heldCount = 1;
  CloseHooks h = hooks();
  h.heldLeftOpen = [&](const ClosePreflightView&) -> QCoro::Task<bool> { co_return co_await sheet.future(); };
  auto first = closer.close(form(), std::nullopt, QStringLiteral("till-1"), h);
  // It joins the close under way instead of starting its own, so both tasks end as closed and the
  // core sees one close.
  auto second = closer.close(form(), std::nullopt, QStringLiteral("till-1"), h);
  EXPECT_TRUE(closer.busy());
  sheet.complete(true);
  EXPECT_EQ(test::takeResult(first).result, Result::closed);
  EXPECT_EQ(test::takeResult(second).result, Result::closed);
  EXPECT_EQ(core->calls.filter(QStringLiteral("close")).size(), 1);
  EXPECT_FALSE(closer.busy());
}

// ---- loading and figures -------------------------------------------------------------------------------

TEST(CloseLoadTest, BlindReadsNoFiguresAndAFailedFigureCheckIsBlind) {
  auto core = std::make_shared<CloseCore>();
  core->onTillReport = [&] {
    core->calls << QStringLiteral("report");
    return report(12000);
  };
  core->onCloseTillPreview = [&]() -> CloseTillPreviewView {
    core->calls << QStringLiteral("preview");
    // Fails in both passes: the load must go on without the preview and not end in an error.
    throw KavroError::offline(QStringLiteral("offline"));
  };
  core->onListTillOrders = [&] {
    core->calls << QStringLiteral("orders");
    return QList<OrderSummaryView>{};
  };
  // Gives 4 orders although the list is empty, so the expected count of 4 can only come from the
  // checked stats and not from the length of the list.
  core->onTillStatsChecked = [&](const QList<OrderSummaryView>&) { return TillStatsView(5000, 4); };
  for (const bool visible : {false, true}) {
    core->calls.clear();
    core->onTillFiguresVisible = [visible] { return visible; };
    auto task = loadClose(core);
    const CloseLoad load = test::takeResult(task);
    EXPECT_EQ(load.blind, !visible);
    EXPECT_FALSE(load.preview);  // its failure is ignored
    if (visible) {
      EXPECT_EQ(core->calls, (QStringList{"report", "preview", "orders"}));
      EXPECT_EQ(load.report, report(12000));
      EXPECT_EQ(load.orderCount, 4);
    } else {
      // Blind asks for neither the report nor the orders, so figures the teller may not see are
      // not even read.
      EXPECT_EQ(core->calls, QStringList{"preview"});
    }
  }
  // When the check itself throws, the page takes the strict side and hides the figures, instead of
  // failing the load.
  core->onTillFiguresVisible = []() -> bool { throw ReplyFailure(QStringLiteral("core panicked")); };
  auto task = loadClose(core);
  EXPECT_TRUE(test::takeResult(task).blind);
}

struct AccessCase {
  const char* name;
  QString decision;
  bool pinGiven;
  bool asked;
  // Two levels of optional: the outer one is empty when closeFigures is not called, the inner one
  // when it is called without an approval. An allowed teller gives an outer value with nothing
  // inside, a manager's PIN gives an approval inside.
  std::optional<std::optional<ApprovalView>> sent;  // none: closeFigures not called
  bool refused;
};

class FiguresAccess : public ::testing::TestWithParam<AccessCase> {};

// The spot check reads the core's decision as every guarded act does: a refusal is no PIN prompt.
TEST_P(FiguresAccess, OnlyANeededApprovalAsksAManager) {
  const AccessCase& c = GetParam();
  auto core = std::make_shared<CloseCore>();
  core->onCashSpotAccess = [&] { return ActDecisionView(c.decision, QStringLiteral("why")); };
  std::optional<std::optional<ApprovalView>> sent;
  core->onCloseFigures = [&](const std::optional<ApprovalView>& a) {
    // Assigning the argument fills the outer optional even when no approval came, which marks the
    // call as made.
    sent = a;
    return preview();
  };
  bool asked = false;
  QStringList refusals;
  auto task = unlockCloseFigures(
      core,
      [&](const QString& reason) -> QCoro::Task<std::optional<ApprovalView>> {
        asked = true;
        EXPECT_EQ(reason, QStringLiteral("why"));
        co_return c.pinGiven ? std::optional<ApprovalView>(approval()) : std::nullopt;
      },
      [&](const QString& reason) { refusals << reason; });
  const std::optional<CloseTillPreviewView> figures = test::takeResult(task);
  EXPECT_EQ(asked, c.asked);
  EXPECT_EQ(sent, c.sent);
  EXPECT_EQ(figures.has_value(), c.sent.has_value());
  EXPECT_EQ(refusals, c.refused ? QStringList{QStringLiteral("why")} : QStringList());
}

// The decision is matched as written: ALLOW in capitals is no permission and is refused like deny.
// Both of those rows have a PIN ready, which shows that it is not asked for. A manager who gives
// no PIN ends the act without a refusal being said.
INSTANTIATE_TEST_SUITE_P(
    Decisions, FiguresAccess,
    ::testing::Values(
        AccessCase{"Allow", QStringLiteral("allow"), false, false, std::optional<ApprovalView>(), false},
        AccessCase{"NeedsApproval", QStringLiteral("needs_approval"), true, true, approval(), false},
        AccessCase{"DenyRefuses", QStringLiteral("deny"), true, false, std::nullopt, true},
        AccessCase{"AllowInCapitalsRefuses", QStringLiteral("ALLOW"), true, false, std::nullopt, true},
        AccessCase{"PinNotGiven", QStringLiteral("needs_approval"), false, true, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CashSpotOpen, AnUnreadableDecisionIsARefusalWithoutAReason) {
  auto core = std::make_shared<CloseCore>();
  // The check throws instead of deciding. That must neither let the teller in nor ask a manager
  // who could wave it through.
  core->onCashSpotAccess = []() -> ActDecisionView { throw ReplyFailure(QStringLiteral("core panicked")); };
  bool asked = false;
  QStringList refusals;
  auto task = openCashSpot(
      core,
      [&](const QString&) -> QCoro::Task<std::optional<ApprovalView>> {
        asked = true;
        co_return approval();
      },
      [&](const QString& reason) { refusals << reason; });
  EXPECT_FALSE(test::takeResult(task));
  EXPECT_FALSE(asked);
  // One refusal is said, with an empty text, since no decision came to take a reason from.
  EXPECT_EQ(refusals, QStringList{QString()});
}

TEST(CashSpotOpen, ARefusalEndsItSilently) {
  auto core = std::make_shared<CloseCore>();
  core->onCashSpotAccess = [] { return ActDecisionView(QStringLiteral("allow"), QString()); };
  core->onCashSpotView = [](const std::optional<ApprovalView>&) -> CashSpotView {
    // Access was allowed, yet the view itself is refused. The act gives back nothing and lets no
    // error out.
    throw KavroError::forbidden(QStringLiteral("CASH_SPOT"), QStringLiteral("view"));
  };
  auto never = [](const QString&) -> QCoro::Task<std::optional<ApprovalView>> { co_return std::nullopt; };
  auto task = openCashSpot(core, never, nullptr);
  EXPECT_FALSE(test::takeResult(task));
  core->onCashSpotView = [](const std::optional<ApprovalView>& a) {
    EXPECT_FALSE(a);
    return CashSpotView({.spotId = QStringLiteral("spot-1"), .report = report(100)});
  };
  auto opened = openCashSpot(core, never, nullptr);
  EXPECT_EQ(test::takeResult(opened)->spotId(), QStringLiteral("spot-1"));
}

}  // namespace
}  // namespace kavro
