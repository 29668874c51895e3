// simcore's tills through the real entry points: opening with the float rule, the till open on
// another device and its force close, the drawer's lock, cash movements and advances with their
// notices, the punch, the till-open sync, and what reconfiguration and the route make of open tills.
#include <gtest/gtest.h>

#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/api/drawer.h"
#include "core_bridge/generated/api/routes.h"
#include "core_bridge/generated/api/sync.h"
#include "core_bridge/generated/api/till.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/kavro_error_message.h"
#include "simcore/device_sync.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/test_control.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

constexpr qint64 kBranchFloat = 50000;  // branch.json

// Each test starts with the teller Sara Nadim signed in on device T1 and no till open. Signing in
// comes before the device code because a change of code is refused while nobody is signed in.
class SimcoreTill : public test::SimcoreFixture {
 protected:
  void SetUp() override {
    SimcoreFixture::SetUp();
    signIn("1111");
    core->setDeviceCode(QStringLiteral("T1"));
  }
  // The test controls and the offline switch are static, so a test that stops halfway while
  // offline would pass that state on to the next one without this.
  void TearDown() override {
    simcore::TestControl::reset();
    simcore::World::setOffline(false);
  }

  void signIn(const char* pin) {
    settled(core->signIn(LoginRequest({.mode = LoginMode::pin, .pin = QString::fromLatin1(pin)})));
  }
  // Opens with the branch's own float by default, which needs no reason. A test that wants a
  // refusal calls core->openTill through failure() instead, since settled() is for calls expected
  // to succeed.
  OpenTillOutcome open(qint64 amount = kBranchFloat, std::optional<QString> reason = std::nullopt) {
    return settled(core->openTill(amount, std::move(reason)));
  }
  // An ASSERT cannot be used in a function that returns a value, so a missing till is recorded as
  // a failure and an empty id returned, rather than reading an optional that holds nothing.
  QString openId() {
    const std::optional<TillView> own = core->ownOpenTill();
    if (!own) {
      ADD_FAILURE() << "no till open";
      return {};
    }
    return own->tillId();
  }
  // The text the front-end would show for a refusal.
  QString shown(const KavroError& error) { return KavroErrorMessage::humanMessage(*core, error); }
  simcore::Outbox& outbox() { return site->deviceSync().outbox(); }
  // The till, opened here, as if it had been opened on the branch's other device, T2.
  void moveToOtherDevice(const QString& tillId) {
    // Both columns are rewritten, but it is the device id that decides whose till it is; the code
    // is the label people see. The teller stays the same, so the till is still Sara's, only in
    // another drawer.
    SQLite::Statement q(site->store().db(), "UPDATE tills SET device_id = 'dv-other', device_code = 'T2' WHERE id = ?");
    q.bind(1, tillId.toStdString());
    q.exec();
  }
};

// Follows one opening through all that depends on it: the returned outcome, the teller's own till,
// the refreshed till, the route, which moves from opening to ordering, and the table change notice
// that tells the screens to read again.
TEST_F(SimcoreTill, OpeningWithTheSuggestedFloatSendsTheTellerToSell) {
  EXPECT_EQ(core->appRoute(), AppRoute::openTill);
  EXPECT_EQ(settled(core->suggestedOpeningCashMinor()), kBranchFloat);
  EXPECT_FALSE(core->tillLock().locked());

  // Watching starts just before the opening, so the first change seen belongs to it and not to the
  // sign-in or device code set up earlier.
  test::TableChanges changes;
  const OpenTillOutcome outcome = open();
  EXPECT_FALSE(outcome.alreadyOpen());
  EXPECT_FALSE(outcome.elsewhere().has_value());
  ASSERT_TRUE(outcome.till().has_value());
  const std::optional<TillView> own = core->ownOpenTill();
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(*outcome.till(), *own);
  EXPECT_EQ(own->tellerName(), QStringLiteral("Sara Nadim"));
  EXPECT_EQ(own->openingFloatMinor(), kBranchFloat);
  EXPECT_TRUE(own->open());
  EXPECT_EQ(own->tillLabel(), QStringLiteral("T-0001"));
  EXPECT_EQ(settled(core->refreshTill()), own);
  EXPECT_EQ(core->appRoute(), AppRoute::order);
  ASSERT_FALSE(changes.seen().isEmpty());
  EXPECT_TRUE(changes.seen().first().contains(QStringLiteral("tills")));

  // Again: the same till, marked as already open.
  const OpenTillOutcome again = open(123);
  // 123 differs from the suggested 50000 and comes without a reason, which would be refused for a
  // new till. The open till is looked for before that rule, and its float stays 50000, as the
  // comparison with the earlier view shows.
  EXPECT_TRUE(again.alreadyOpen());
  EXPECT_EQ(again.till(), own);
  EXPECT_EQ(settled(core->listTills()).size(), 1);
}

// The stored reason is kept apart from the given one because the two can differ: the text is
// trimmed before it is saved. For a case that does not open, it is not looked at.
struct OpeningCase {
  const char* name;
  qint64 branchFloat;
  qint64 amount;
  std::optional<QString> reason;
  bool opens;
  std::optional<QString> storedReason;
};

class SimcoreOpening : public SimcoreTill, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(SimcoreOpening, AReasonIsNeededOnlyWhenTheFloatDiffersFromASuggestion) {
  const OpeningCase& c = GetParam();
  // The suggestion is changed straight in the branch row, and the next line proves that it is read
  // from there before the rule built on it is tested.
  site->store().db().exec("UPDATE branch SET opening_float_minor = " + std::to_string(c.branchFloat));
  EXPECT_EQ(settled(core->suggestedOpeningCashMinor()), c.branchFloat);
  // A refused opening must leave nothing behind, so besides the message the test checks that the
  // teller still has no till.
  if (!c.opens) {
    const KavroError e = failure(core->openTill(c.amount, c.reason));
    EXPECT_EQ(e.tag(), KavroError::Tag::validation);
    EXPECT_EQ(shown(e), QStringLiteral("A reason is required when the opening amount differs."));
    EXPECT_FALSE(core->ownOpenTill().has_value());
    return;
  }
  open(c.amount, c.reason);
  const std::optional<TillView> own = core->ownOpenTill();
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(own->openingFloatMinor(), c.amount);
  EXPECT_EQ(own->auxNote(), c.storedReason);
}

// Spaces alone count as no reason, while " short change " is kept as "short change". A suggestion
// of 0 means there is none, so 42000 opens without a reason although it differs from 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimcoreOpening,
    ::testing::Values(OpeningCase{"SameAsSuggested", 50000, 50000, std::nullopt, true, std::nullopt},
                      OpeningCase{"DiffersWithoutReason", 50000, 42000, std::nullopt, false, std::nullopt},
                      OpeningCase{"DiffersWithBlankReason", 50000, 42000, QStringLiteral("  "), false, std::nullopt},
                      OpeningCase{"DiffersWithReason", 50000, 42000, QStringLiteral(" short change "), true,
                                  QStringLiteral("short change")},
                      OpeningCase{"NoSuggestionNeedsNoReason", 0, 42000, std::nullopt, true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimcoreTill, OpeningRefusesAmountsOutOfRangeAndPeopleWhoTakeNoMoney) {
  // A reason is given with both amounts, so the refusal can come only from the amount: a missing
  // reason carries the same validation tag and would hide a lost range check.
  EXPECT_EQ(failure(core->openTill(-1, QStringLiteral("x"))).tag(), KavroError::Tag::validation);
  EXPECT_EQ(failure(core->openTill(100'000'000'001, QStringLiteral("x"))).tag(), KavroError::Tag::validation);
  signIn("2222");  // a waiter
  // The amount is the suggested one here, so what is refused is the person. The tag tells someone
  // signed in without the right (forbidden) from nobody signed in at all (unauthenticated).
  EXPECT_EQ(failure(core->openTill(kBranchFloat, std::nullopt)).tag(), KavroError::Tag::forbidden);
  settled(core->logout(false));
  EXPECT_EQ(failure(core->openTill(kBranchFloat, std::nullopt)).tag(), KavroError::Tag::unauthenticated);
  // The manager looks, because a teller's list holds only that teller's tills; an empty list here
  // shows that none of the refused openings left a till in the branch.
  signIn("9999");
  EXPECT_EQ(settled(core->listTills()).size(), 0);
}

// Sara's till stays open on device T1 while she signs in on T2 (the same branch database).
TEST_F(SimcoreTill, ATillOpenOnAnotherDeviceIsOfferedForForceCloseNotOpenedAgain) {
  open();
  const QString tillId = openId();
  moveToOtherDevice(tillId);
  // Her own till is looked up by person and device together: once it has moved she has none here,
  // and the route sends her back to opening.
  EXPECT_FALSE(core->ownOpenTill().has_value());
  EXPECT_EQ(core->appRoute(), AppRoute::openTill);

  const std::optional<TillElsewhereView> away = settled(core->checkTillElsewhere());
  ASSERT_TRUE(away.has_value());
  EXPECT_EQ(away->tillId(), tillId);
  EXPECT_EQ(away->deviceCode(), QStringLiteral("T2"));
  const TillLockView lock = core->tillLock();
  // Locked and able to open are separate answers. A till elsewhere locks this drawer but keeps the
  // form; another person's till in this same drawer gives canOpen() as false.
  EXPECT_TRUE(lock.locked());
  EXPECT_TRUE(lock.canOpen()) << "the opening form stays, with the force close";
  EXPECT_EQ(lock.elsewhere(), away);

  const OpenTillOutcome outcome = open();
  // This is not an error: the call succeeds and its outcome carries the till found elsewhere in
  // place of a new one, so callers must look at elsewhere() before they use till().
  EXPECT_EQ(outcome.elsewhere(), away);
  EXPECT_FALSE(outcome.till().has_value());
  EXPECT_EQ(settled(core->listTills()).size(), 1) << "nothing opened here";

  // Only a manager closes by force.
  EXPECT_EQ(failure(core->forceCloseTill(tillId, QStringLiteral("left open"))).tag(), KavroError::Tag::forbidden);
  signIn("9999");
  // A force close needs a reason that is more than spaces. The second attempt below has a good
  // reason and is still refused, because the till is no longer open.
  EXPECT_EQ(failure(core->forceCloseTill(tillId, QStringLiteral(" "))).tag(), KavroError::Tag::validation);
  settled(core->forceCloseTill(tillId, QStringLiteral("Till open on another device")));
  EXPECT_EQ(failure(core->forceCloseTill(tillId, QStringLiteral("again"))).tag(), KavroError::Tag::validation);
  const QList<TillSummaryView> tills = settled(core->listTills());
  ASSERT_EQ(tills.size(), 1);
  EXPECT_EQ(tills.first().status(), QStringLiteral("force_closed"));
  EXPECT_FALSE(tills.first().open());
  EXPECT_TRUE(tills.first().closedAt().has_value());
  EXPECT_EQ(tills.first().auxNote(), QStringLiteral("Till open on another device"));

  signIn("1111");
  EXPECT_FALSE(settled(core->checkTillElsewhere()).has_value());
  EXPECT_FALSE(core->tillLock().locked());
  EXPECT_FALSE(open().elsewhere().has_value());
  // The label counts on from the force closed till, so T-0001 is not given out again.
  EXPECT_EQ(core->ownOpenTill()->tillLabel(), QStringLiteral("T-0002"));
}

// The lock the screen reads and the refusal from opening must agree: the test compares the two
// texts, so a caller that skips the lock is still stopped, and with the same sentence.
TEST_F(SimcoreTill, AnotherPersonsTillLocksTheDrawerWhateverTheScreenOffers) {
  open();
  const QString saras = openId();
  signIn("9999");  // the manager, on the same device
  const TillLockView lock = core->tillLock();
  EXPECT_TRUE(lock.locked());
  EXPECT_FALSE(lock.canOpen());
  EXPECT_EQ(lock.title(), QStringLiteral("Another till is open here"));
  EXPECT_TRUE(lock.message().contains(QStringLiteral("Sara Nadim")));

  const KavroError refused = failure(core->openTill(kBranchFloat, std::nullopt));
  EXPECT_EQ(refused.tag(), KavroError::Tag::forbidden);
  EXPECT_EQ(shown(refused), lock.message());
  EXPECT_FALSE(core->ownOpenTill().has_value());
  // This drawer's till is counted and closed, never forced shut.
  EXPECT_EQ(failure(core->forceCloseTill(saras, QStringLiteral("x"))).tag(), KavroError::Tag::validation);

  const QList<BranchOpenTillView> open = settled(core->branchOpenTills());
  ASSERT_EQ(open.size(), 1);
  EXPECT_EQ(open.first().tillId(), saras);
  EXPECT_EQ(open.first().tellerName(), QStringLiteral("Sara Nadim"));
  EXPECT_TRUE(open.first().thisDevice());
}

TEST_F(SimcoreTill, TheBranchListsThisDevicesTillFirstAndTellersSeeTheirOwnTills) {
  open();
  // Sara's till is moved away first, since with it still in this drawer the manager's own opening
  // would be refused.
  moveToOtherDevice(openId());
  signIn("9999");
  open();
  QList<BranchOpenTillView> tills = settled(core->branchOpenTills());
  ASSERT_EQ(tills.size(), 2);
  // The manager's till was opened later but is listed first, so the order puts this device ahead
  // of the time of opening.
  EXPECT_EQ(tills[0].tellerName(), QStringLiteral("Layla Mansour"));
  EXPECT_TRUE(tills[0].thisDevice());
  EXPECT_EQ(tills[1].deviceCode(), QStringLiteral("T2"));
  EXPECT_FALSE(tills[1].thisDevice());
  EXPECT_EQ(settled(core->listTills()).size(), 2) << "the manager reads the branch";

  signIn("1111");
  // The same call answers by role: the manager got both tills, the teller gets her own, even
  // though it now sits on another device.
  const QList<TillSummaryView> own = settled(core->listTills());
  ASSERT_EQ(own.size(), 1);
  EXPECT_EQ(own.first().tellerName(), QStringLiteral("Sara Nadim"));
  EXPECT_TRUE(own.first().open());
}

// The readiness view and the act itself keep the same rule. The view gives the blocker's kind, the
// till's id and a sentence to show; startReconfigure() refuses by itself, so it does not depend on
// the screen having asked first.
TEST_F(SimcoreTill, AnOpenTillBlocksReconfigurationNamingItsTeller) {
  EXPECT_TRUE(core->reconfigureReadiness().ready());
  open();
  const ReconfigureReadinessView blocked = core->reconfigureReadiness();
  EXPECT_FALSE(blocked.ready());
  ASSERT_EQ(blocked.blockers().size(), 1);
  EXPECT_EQ(blocked.blockers().first().kind(), QStringLiteral("till_open"));
  EXPECT_EQ(blocked.blockers().first().ref(), openId());
  // The name in an isolate of its own, the till's code left to right: either keeps its order in Arabic.
  EXPECT_EQ(blocked.blockers().first().message(),
            QStringLiteral("\u2068Sara Nadim\u2069's till \u2066T-0001\u2069 is still open on this device: close it first"));
  EXPECT_EQ(failure(core->startReconfigure()).tag(), KavroError::Tag::validation);
  // On another device, the till no longer sits in this drawer.
  moveToOtherDevice(openId());
  // The till is still open in the branch, but only tills of this device hold up its
  // reconfiguration.
  EXPECT_TRUE(core->reconfigureReadiness().ready());
}

// The device's code is a label, changed as one act by anyone signed in here, and refused with a sentence
// while a till is open on the device; a till opened here stays this device's whatever its code reads,
// and its sales go on.
TEST_F(SimcoreTill, TheDeviceCodeChangesOnlyWhileNoTillIsOpenHere) {
  // setDeviceCode throws directly instead of returning a task, so failure() cannot be used. If the
  // code is accepted, the failure is recorded and an error with the internal tag returned, which
  // the tag checks that follow will not match.
  const auto codeRefusal = [this](const QString& code) {
    try {
      core->setDeviceCode(code);
    } catch (const KavroError& error) {
      return error;
    }
    ADD_FAILURE() << "the code was taken";
    return KavroError::internal(QString());
  };
  core->setDeviceCode(QStringLiteral("T3"));
  EXPECT_EQ(core->deviceCode(), QStringLiteral("T3"));
  open();
  const QString tillId = openId();
  const KavroError refused = codeRefusal(QStringLiteral("T4"));
  EXPECT_EQ(refused.tag(), KavroError::Tag::validation);
  EXPECT_EQ(shown(refused), QStringLiteral("A till is open on this device. Close it before changing the device code."));
  // A refused change leaves the earlier code in place.
  EXPECT_EQ(core->deviceCode(), QStringLiteral("T3"));
  core->setDeviceCode(QStringLiteral("T3"));  // the same code again changes nothing, and is no refusal

  // However the code came to change (an older build typed it through), the till is still this device's.
  site->store().db().exec("UPDATE device SET device_code = 'T9' WHERE id = 1");
  // Only the code was changed in the row, not the device id, and the till was opened under T3.
  // That it is still found, with no lock and nothing reported elsewhere, shows that ownership goes
  // by the id.
  ASSERT_TRUE(core->ownOpenTill().has_value());
  EXPECT_EQ(openId(), tillId);
  EXPECT_FALSE(settled(core->checkTillElsewhere()).has_value());
  EXPECT_FALSE(core->tillLock().locked());
  EXPECT_FALSE(open().elsewhere().has_value());
  EXPECT_EQ(settled(core->branchOpenTills()).first().thisDevice(), true);

  signIn("9999");  // a manager may close it; the code changes once no till is open here
  EXPECT_EQ(codeRefusal(QStringLiteral("T4")).tag(), KavroError::Tag::validation);
  settled(core->logout(false));
  // Sara's till is still open, so both rules apply here; the tag shows that being signed in is
  // checked before the open till.
  EXPECT_EQ(codeRefusal(QStringLiteral("T4")).tag(), KavroError::Tag::unauthenticated) << "nobody signed in";
}

// The kind that is asked for may be absent, while the expected one is always set: without a kind
// the sign of the amount decides.
struct MovementCase {
  const char* name;
  qint64 amount;
  std::optional<QString> kind;
  QString expectedKind;
};

class SimcoreCashMovement : public SimcoreTill, public ::testing::WithParamInterface<MovementCase> {};

// The amount keeps its sign, the note is trimmed, and the ledger then holds exactly the movement
// that was returned.
TEST_P(SimcoreCashMovement, RecordsTheSignedAmountUnderItsKind) {
  const MovementCase& c = GetParam();
  open();
  const CashMovementView m =
      settled(core->recordCashMovement(c.amount, QStringLiteral(" float top-up "), c.kind, std::nullopt));
  EXPECT_EQ(m.kind(), c.expectedKind);
  EXPECT_EQ(m.amountMinor(), c.amount);
  EXPECT_EQ(m.note(), QStringLiteral("float top-up"));
  EXPECT_EQ(m.actorName(), QStringLiteral("Sara Nadim"));
  EXPECT_EQ(settled(core->listCashMovements()), QList<CashMovementView>{m});
}

// With no kind given, 700 is stored as pay_in and -700 as pay_out. A safe drop or a correction has
// to be named, as the sign alone would not lead to it.
INSTANTIATE_TEST_SUITE_P(Cases, SimcoreCashMovement,
                         ::testing::Values(MovementCase{"PayIn", 2500, QStringLiteral("pay_in"), "pay_in"},
                                           MovementCase{"PayOut", -1500, QStringLiteral("pay_out"), "pay_out"},
                                           MovementCase{"NoKindIn", 700, std::nullopt, "pay_in"},
                                           MovementCase{"NoKindOut", -700, std::nullopt, "pay_out"},
                                           MovementCase{"SafeDrop", -20000, QStringLiteral("safe_drop"), "safe_drop"},
                                           MovementCase{"Correction", -5, QStringLiteral("correction"), "correction"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each kind of cash movement goes one way, or either: an amount of the other sign is refused and
// nothing is kept.
struct WayCase {
  // The two flags say which signs the kind accepts: in for amounts above zero, out for those
  // below. Zero is refused whatever the kind and is tested with the other refusals.
  const char* name;
  const char* kind;
  bool in;
  bool out;
};

class SimcoreCashWay : public SimcoreTill, public ::testing::WithParamInterface<WayCase> {};

TEST_P(SimcoreCashWay, EachKindTakesTheSignOfItsWay) {
  const WayCase& c = GetParam();
  open();
  QList<qint64> kept;
  for (const qint64 amount : {qint64(400), qint64(-400)}) {
    const bool allowed = amount > 0 ? c.in : c.out;
    // The task is made once and then moved into either settled() or failure(); a QCoro task cannot
    // be copied, so each branch must use it up itself.
    QCoro::Task<CashMovementView> call =
        core->recordCashMovement(amount, QStringLiteral("x"), QString::fromLatin1(c.kind), std::nullopt);
    if (allowed) {
      EXPECT_EQ(settled(std::move(call)).kind(), QString::fromLatin1(c.kind)) << amount;
      kept << amount;
    } else {
      EXPECT_EQ(failure(std::move(call)).tag(), KavroError::Tag::validation) << amount;
    }
  }
  // The amounts are compared in the order they were recorded, so this catches a refused movement
  // that was stored anyway as well as an accepted one that was lost.
  QList<qint64> listed;
  for (const CashMovementView& m : settled(core->listCashMovements())) listed << m.amountMinor();
  EXPECT_EQ(listed, kept);
}

// This one table feeds both the test of the signs and the check below that no kind is missing, so
// a new kind needs just one row here.
const WayCase kCashWays[] = {
    {"PayIn", "pay_in", true, false},
    {"PayOut", "pay_out", false, true},
    {"SafeDrop", "safe_drop", false, true},
    {"ExpenseAdvance", "expense_advance", false, true},
    {"Correction", "correction", true, true},
};

INSTANTIATE_TEST_SUITE_P(Kinds, SimcoreCashWay, ::testing::ValuesIn(kCashWays),
                         [](const auto& info) { return std::string(info.param.name); });

// A kind added to the set has a row above: the members run from 0, and past the last one there is no text.
TEST(SimcoreCashWays, EveryKindOfTheSetHasARow) {
  // Both lists are sorted, so the order of the rows does not matter, and they are compared as one
  // joined text so that a failure names the kind that is missing or too many.
  QStringList kinds;
  for (qint32 i = 0; !wireText(static_cast<CashMovementKind>(i)).isEmpty(); ++i)
    kinds << wireText(static_cast<CashMovementKind>(i));
  QStringList rows;
  for (const WayCase& c : kCashWays) rows << QString::fromLatin1(c.kind);
  kinds.sort();
  rows.sort();
  EXPECT_EQ(rows.join(QStringLiteral(", ")).toStdString(), kinds.join(QStringLiteral(", ")).toStdString());
}

// An advance is asked for as a positive amount and stored as a negative one, so 3000 becomes
// -3000, unlike recordCashMovement, which takes the sign from its caller.
TEST_F(SimcoreTill, PayOutsWithAndWithoutAPerson) {
  open();
  const QList<BranchPersonView> people = settled(core->branchPeople());
  ASSERT_GE(people.size(), 3);
  EXPECT_EQ(people[1], BranchPersonView(QStringLiteral("stf-waiter-01"), QStringLiteral("Omar Haddad")));

  test::TableChanges changes;
  settled(core->recordCashMovement(-1200, QStringLiteral("Milk"), QStringLiteral("pay_out"), std::nullopt));
  const CashMovementView advance =
      settled(core->recordExpenseAdvance(3000, QStringLiteral("Advance"), QStringLiteral("stf-waiter-01")));
  EXPECT_EQ(advance.amountMinor(), -3000) << "an advance is cash taken out";
  EXPECT_EQ(advance.kind(), QStringLiteral("expense_advance"));
  const QList<CashMovementView> ledger = settled(core->listCashMovements());
  ASSERT_EQ(ledger.size(), 2);
  EXPECT_EQ(ledger[0].amountMinor(), -1200);
  EXPECT_EQ(ledger[1], advance);
  // Each recording gives one notice of its own, so the second entry is the advance's.
  ASSERT_EQ(changes.seen().size(), 2);
  EXPECT_TRUE(changes.seen()[1].contains(QStringLiteral("cash_movements")));
  // The drawer holds 50000 - 1200 - 3000 = 45800, still above zero, so there is nothing to warn
  // about.
  EXPECT_TRUE(core->takePayOutNotices().isEmpty()) << "the drawer still holds the float";

  // Who got the advance is read straight from the table, as the movement's view is checked here
  // only for its amount and kind.
  SQLite::Statement q(site->store().db(), "SELECT person_id FROM cash_movements WHERE id = ?");
  q.bind(1, advance.movementId().toStdString());
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getString(), "stf-waiter-01");
}

// 50000 - 49900 leaves 100 in the drawer and no notice. The advance of 600 then takes it to -500,
// hence 6.00 taken out and 5.00 short. The movement is still recorded: the shortage is a warning,
// not a refusal. Reading the notices empties them, so a second read gives nothing.
TEST_F(SimcoreTill, CashTakenBeyondTheDrawerLeavesOneNoticeHandedOverOnce) {
  open(kBranchFloat);
  settled(core->recordCashMovement(-(kBranchFloat - 100), QStringLiteral("Bank"), QStringLiteral("safe_drop"),
                                   std::nullopt));
  EXPECT_TRUE(core->takePayOutNotices().isEmpty());
  settled(core->recordExpenseAdvance(600, QStringLiteral("Advance"), QStringLiteral("stf-waiter-01")));
  EXPECT_EQ(core->takePayOutNotices(),
            QStringList{QStringLiteral("SAR 6.00 taken out leaves the drawer short by SAR 5.00. Count the drawer.")});
  EXPECT_TRUE(core->takePayOutNotices().isEmpty());
}

TEST_F(SimcoreTill, CashRefusals) {
  EXPECT_EQ(shown(failure(core->recordCashMovement(100, QStringLiteral("x"), std::nullopt, std::nullopt))),
            QStringLiteral("No open shift. Open a till first.")) << "no till open";
  open();
  // Each row holds its call as a function, so it runs inside the loop below and its failure is
  // reported under the row's name. A row has a single thing wrong with it, which keeps one rule
  // from hiding behind another.
  struct Refusal {
    const char* name;
    std::function<QCoro::Task<CashMovementView>()> call;
    KavroError::Tag tag;
  };
  const QList<Refusal> refusals{
      {"Zero", [&] { return core->recordCashMovement(0, QStringLiteral("x"), std::nullopt, std::nullopt); },
       KavroError::Tag::validation},
      {"BlankNote", [&] { return core->recordCashMovement(100, QStringLiteral("  "), std::nullopt, std::nullopt); },
       KavroError::Tag::validation},
      {"InWithMinus",
       [&] { return core->recordCashMovement(-100, QStringLiteral("x"), QStringLiteral("pay_in"), std::nullopt); },
       KavroError::Tag::validation},
      {"OutWithPlus",
       [&] { return core->recordCashMovement(100, QStringLiteral("x"), QStringLiteral("pay_out"), std::nullopt); },
       KavroError::Tag::validation},
      {"UnknownKind",
       [&] { return core->recordCashMovement(100, QStringLiteral("x"), QStringLiteral("tip"), std::nullopt); },
       KavroError::Tag::validation},
      {"HugeAmount",
       [&] { return core->recordCashMovement(-100'000'000'001, QStringLiteral("x"), std::nullopt, std::nullopt); },
       KavroError::Tag::validation},
      {"AdvanceNotPositive",
       [&] { return core->recordExpenseAdvance(-100, QStringLiteral("x"), QStringLiteral("stf-waiter-01")); },
       KavroError::Tag::validation},
      {"AdvanceToNobody",
       [&] { return core->recordExpenseAdvance(100, QStringLiteral("x"), QStringLiteral("stf-nobody")); },
       KavroError::Tag::validation},
  };
  for (const Refusal& r : refusals) EXPECT_EQ(failure(r.call()).tag(), r.tag) << r.name;
  // One look after the whole table is enough: had any refused call stored its movement, the list
  // would not be empty.
  EXPECT_TRUE(settled(core->listCashMovements()).isEmpty());

  // The waiter signs in after the loop, because the rows above need the teller whose till is open.
  signIn("2222");  // a waiter takes no money
  EXPECT_EQ(failure(core->recordCashMovement(100, QStringLiteral("x"), std::nullopt, std::nullopt)).tag(),
            KavroError::Tag::forbidden);
}

// The clock is set by hand so that the printed times are known: 06:00 UTC reads 09:00, and 185
// minutes later it reads 12:05, after 3h 05m. The same PIN clocks in the first time and out the
// second. Names and times sit in direction isolates so that they keep their order within Arabic
// text.
TEST_F(SimcoreTill, APunchClocksInThenOutWithTheTimeWorked) {
  simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(6, 0), Qt::UTC));
  EXPECT_TRUE(core->tillOrvelOn());
  const TillPunchView in = settled(core->tillPunch(QStringLiteral("2222")));
  EXPECT_EQ(in.message(), QStringLiteral("\u2068Omar Haddad\u2069 clocked in at \u206609:00\u2069."));
  simcore::SimClock::advance(std::chrono::minutes(185));
  const TillPunchView out = settled(core->tillPunch(QStringLiteral("2222")));
  EXPECT_EQ(out.message(),
            QStringLiteral("\u2068Omar Haddad\u2069 clocked out at \u206612:05\u2069 after \u20683h 05m\u2069."));
  EXPECT_EQ(core->currentSession()->displayName(), QStringLiteral("Sara Nadim")) << "a punch signs nobody in";

  EXPECT_EQ(shown(failure(core->tillPunch(QStringLiteral("0000")))), QStringLiteral("Wrong PIN."));
  // A punch is not put aside for later: offline it fails at once, unlike a till opening, which
  // waits in the outbox.
  simcore::World::setOffline(true);
  EXPECT_EQ(failure(core->tillPunch(QStringLiteral("2222"))).tag(), KavroError::Tag::offline);
  simcore::World::setOffline(false);
  // tillOrvelOn() follows this column of the branch row. The punch itself checks it too, so it is
  // refused even if a screen still offers it.
  site->store().db().exec("UPDATE branch SET attendance_punch = 0");
  EXPECT_FALSE(core->tillOrvelOn());
  EXPECT_EQ(failure(core->tillPunch(QStringLiteral("2222"))).tag(), KavroError::Tag::validation);
}

// An opening made offline succeeds at once and leaves one write waiting, so the phase reads stale
// with the reason offline. Once the connection is back, syncNow() sends it and the phase becomes
// done.
TEST_F(SimcoreTill, TheTillOpenSyncFollowsTheOpeningThroughTheOutbox) {
  EXPECT_EQ(core->syncOnTillOpenStatus().phase(), QStringLiteral("idle"));
  EXPECT_FALSE(core->syncOnTillOpenStatus().tillId().has_value());

  simcore::World::setOffline(true);
  open();
  const QString tillId = openId();
  TillOpenSyncView sync = core->syncOnTillOpenStatus();
  EXPECT_EQ(sync.phase(), QStringLiteral("stale"));
  EXPECT_EQ(sync.staleReason(), QStringLiteral("offline"));
  EXPECT_EQ(sync.tillId(), tillId);
  EXPECT_EQ(sync.pendingCount(), 1u);

  simcore::World::setOffline(false);
  settled(core->syncNow());
  sync = core->syncOnTillOpenStatus();
  EXPECT_EQ(sync.phase(), QStringLiteral("done"));
  ASSERT_TRUE(sync.finishedAt().has_value());
  EXPECT_EQ(sync.pendingCount(), 0u);
  // The finishing time must be stored, not taken anew at each read, or a screen that keeps asking
  // would see it move.
  EXPECT_EQ(core->syncOnTillOpenStatus().finishedAt(), sync.finishedAt()) << "finished once";
}

// The reads declared without an error answer for nobody too: the till screen still reads them as
// the shift ends in sign-out, and an error there would have no decoder.
TEST_F(SimcoreTill, TheQuietTillReadsAnswerWithNobodySignedIn) {
  // The till is left open on purpose: the answers must be quiet ones because nobody is signed in,
  // not because there is nothing to report.
  open();
  settled(core->logout(false));
  EXPECT_TRUE(core->takePayOutNotices().isEmpty());
  EXPECT_EQ(core->syncOnTillOpenStatus().phase(), QStringLiteral("idle"));
  EXPECT_EQ(core->closePreflight().heldCount(), 0);
  EXPECT_FALSE(core->tillLock().locked());
  // With nobody to ask about, access is denied rather than left open.
  EXPECT_EQ(core->cashSpotAccess().decision(), QStringLiteral("deny"));
}

// A refused write does not go out again by itself: the phase stays stale, now with the reason
// refused, until the till's own teller retries it.
TEST_F(SimcoreTill, RetryingATillsOutboxPutsBackOnlyItsRefusedWrites) {
  simcore::World::setOffline(true);
  open();
  const QString tillId = openId();
  // The refusal is set up while still offline, so the opening is waiting when the sync starts and
  // is the write that gets refused.
  site->deviceSync().outbox().refuseNext(QStringLiteral("till already open"));
  simcore::World::setOffline(false);
  settled(core->syncNow());
  EXPECT_EQ(core->syncOnTillOpenStatus().phase(), QStringLiteral("stale"));
  EXPECT_EQ(core->syncOnTillOpenStatus().staleReason(), QStringLiteral("refused"));

  EXPECT_EQ(failure(core->retryTillOutbox(QStringLiteral("till-nope"))).tag(), KavroError::Tag::validation);
  // The result is the number of writes put back: one the first time, and none once it has gone
  // through. The phase is already done when the call returns, so the retry also sends what it puts
  // back.
  EXPECT_EQ(settled(core->retryTillOutbox(tillId)), 1u);
  EXPECT_EQ(core->syncOnTillOpenStatus().phase(), QStringLiteral("done"));
  EXPECT_EQ(settled(core->retryTillOutbox(tillId)), 0u);
  signIn("9999");
  EXPECT_EQ(failure(core->retryTillOutbox(tillId)).tag(), KavroError::Tag::forbidden) << "not the manager's till";
}

// At 20:00 UTC the 12 hour limit falls at 08:00. The bill from 05:00 is 15 hours old and counts as
// old, the one from 12:00 is 8 hours old and counts only as open, and the oldest of them gives
// since().
TEST_F(SimcoreTill, OpenBillsFromBeforeTheShiftAreCountedWithTheOldOnes) {
  simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(20, 0), Qt::UTC));
  EXPECT_FALSE(settled(core->openBillsNotice()).has_value());
  // Bills are written straight into the table, as they need opening times in the past. A null
  // closing time is bound as SQL NULL, which is what makes the bill count as open: tk-paid also
  // has the status open, but its closing time keeps it out.
  const auto bill = [&](const char* id, const char* openedAt, const char* closedAt) {
    SQLite::Statement q(site->store().db(),
                        "INSERT INTO tickets (id, status, opened_at, closed_at) VALUES (?, 'open', ?, ?)");
    q.bind(1, id);
    q.bind(2, openedAt);
    if (closedAt)
      q.bind(3, closedAt);
    else
      q.bind(3);
    q.exec();
  };
  bill("tk-old", "2026-12-14T05:00:00.000Z", nullptr);
  bill("tk-noon", "2026-12-14T12:00:00.000Z", nullptr);
  bill("tk-paid", "2026-12-14T04:00:00.000Z", "2026-12-14T05:00:00.000Z");
  std::optional<OpenBillsNoticeView> notice = settled(core->openBillsNotice());
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(notice->billCount(), 2);
  EXPECT_EQ(notice->oldBillCount(), 1) << "open for more than 12 hours";
  EXPECT_EQ(notice->oldHours(), 12);
  EXPECT_EQ(notice->since(), QStringLiteral("2026-12-14T05:00:00.000Z"));

  open();  // at 20:00: a bill opened during the shift is not from an earlier one
  bill("tk-now", "2026-12-14T20:30:00.000Z", nullptr);
  notice = settled(core->openBillsNotice());
  ASSERT_TRUE(notice.has_value());
  // With a shift open, billCount() holds the bills opened before it, still 2, while auxCount()
  // takes in tk-now as well and gives 3. The clock has not moved from 20:00, so the 20:30 bill is
  // told apart by its opening time against the shift's.
  EXPECT_EQ(notice->billCount(), 2);
  EXPECT_EQ(notice->auxCount(), 3);
}

}  // namespace
}  // namespace kavro

namespace kavro {
namespace {

// Sales rung up through checkout, then the figures of the till they went into.
class SimcoreTillStats : public SimcoreTill {
 protected:
  // One item goes into the cart and is paid for in full, so a receipt stands for one sale. Card
  // sales pass 0 as tendered, since no cash is handed over.
  ReceiptView sell(const char* itemId, const char* method, qint64 tendered, qint64 tip = 0) {
    settled(core->cartAdd(std::nullopt, QString::fromLatin1(itemId), QString(), 0));
    return settled(core->checkout(std::nullopt, CheckoutInput({.methodId = MethodId(QString::fromLatin1(method)),
                                                               .tenderedMinor = tendered,
                                                               .tipMinor = tip})));
  }
  // This database as the branch's device `id` (code `code`): a till opened here is then another
  // device's, as the device's identity, not its code, says whose a till is.
  void beDevice(const std::string& id, const std::string& code) {
    SQLite::Statement q(site->store().db(), "UPDATE device SET device_id = ?, device_code = ? WHERE id = 1");
    q.bind(1, id);
    q.bind(2, code);
    q.exec();
  }
  // Read this before beDevice() overwrites the id, as it is needed to turn back into the first
  // device.
  std::string deviceId() {
    return site->store().db().execAndGet("SELECT device_id FROM device WHERE id = 1").getString();
  }
  // The view is built without a total or payment method on purpose: figures that still come out
  // right must have been read from the stored orders, with the list saying only which orders to
  // count.
  static OrderSummaryView listed(const ReceiptView& r) {
    return OrderSummaryView({.id = r.orderId(),
                             .status = QStringLiteral("paid"),
                             .createdAt = r.createdAt(),
                             .orderType = QStringLiteral("pickup"),
                             .displayRef = r.displayRef()});
  }
};

// A teller has no sight of the till's figures until the right is granted, and even then needs an
// open till to have any.
TEST_F(SimcoreTillStats, TheShiftsSalesAreTheListedOrdersOfThisTillWithoutTips) {
  EXPECT_FALSE(core->tillFiguresVisible()) << "the demo teller counts blind";
  grant("teller", "till.figures.view");
  signIn("1111");
  EXPECT_EQ(failure(core->tillStatsChecked({})).tag(), KavroError::Tag::validation) << "no till open";
  open();
  const ReceiptView karak = sell("it-karak", "cash", 1000);               // 700
  const ReceiptView croissant = sell("it-croissant", "card", 0, 200);     // 900 and a tip
  // 700 + 900 = 1600 over two sales; the tip of 200 on the card sale is not counted as sales. An
  // order listed twice counts once, and an empty list gives zero although the till has sales.
  EXPECT_EQ(settled(core->tillStatsChecked({listed(karak), listed(croissant)})), TillStatsView(1600, 2));
  EXPECT_EQ(settled(core->tillStatsChecked({listed(karak), listed(karak)})), TillStatsView(700, 1)) << "once each";
  EXPECT_EQ(settled(core->tillStatsChecked({})), TillStatsView(0, 0));

  // The manager's sale on another device's till is not this shift's; a voided sale is no sale.
  const std::string here = deviceId();
  // The manager has to sell as another device, because Sara's till is open in this drawer and
  // would lock it for anyone else.
  beDevice("dv-other", "T2");
  signIn("9999");
  open();
  const ReceiptView managers = sell("it-water", "cash", 1000);
  beDevice(here, "T1");
  signIn("1111");
  // The order is voided directly in the table, with both its stamp and its status set, while the
  // list passed below still calls it paid.
  site->store().db().exec("UPDATE orders SET voided_at = '2026-12-14T10:00:00Z', status = 'voided' WHERE id = '" +
                          croissant.orderId().wire().toStdString() + "'");
  // Of the three orders listed only the 700 one is left: the second is voided and the third
  // belongs to another till.
  EXPECT_EQ(settled(core->tillStatsChecked({listed(karak), listed(croissant), listed(managers)})),
            TillStatsView(700, 1));
  signIn("2222");
  EXPECT_EQ(failure(core->tillStatsChecked({listed(karak)})).tag(), KavroError::Tag::forbidden)
      << "a waiter sees no till figures";
  EXPECT_FALSE(core->tillFiguresVisible());
}

// The drawer gets 700 from the cash sale, the 1000 handed over less 300 change, and nothing from
// the card sale. Taking out 50000 + 700 brings it to exactly zero, which is no shortage; a single
// minor unit more brings the notice.
TEST_F(SimcoreTillStats, CashTakenForSalesStaysInTheDrawerUntilPaidOut) {
  open();
  sell("it-karak", "cash", 1000);  // 700 in cash, 300 change
  sell("it-croissant", "card", 0);
  // The float and the cash sale are in the drawer: taking exactly that leaves no notice.
  settled(core->recordCashMovement(-(kBranchFloat + 700), QStringLiteral("Bank"), QStringLiteral("safe_drop"),
                                   std::nullopt));
  EXPECT_TRUE(core->takePayOutNotices().isEmpty());
  settled(core->recordCashMovement(-1, QStringLiteral("Stamp"), std::nullopt, std::nullopt));
  EXPECT_EQ(core->takePayOutNotices().size(), 1);
}

TEST_F(SimcoreTillStats, ASaleNeedsATillOnThisDevicesDrawer) {
  open();
  // The device changes after the opening, so Sara has an open till, but not in this drawer.
  // Filling the cart still works; it is the checkout that asks for the till, and its message is
  // the one shown for cash movements without a till.
  beDevice("dv-other", "T2");
  settled(core->cartAdd(std::nullopt, QStringLiteral("it-karak"), QString(), 0));
  const KavroError e = failure(core->checkout(
      std::nullopt, CheckoutInput({.methodId = MethodId(QStringLiteral("cash")), .tenderedMinor = 1000})));
  EXPECT_EQ(shown(e), QStringLiteral("No open shift. Open a till first."));
}

TEST_F(SimcoreTillStats, RetryingTheTillsOutboxAlsoPutsBackItsRefusedSales) {
  open();
  // The refusal is set up after the opening so that it meets the sale's write. The sale itself
  // still goes through for the teller; the refusal shows up in the outbox's count.
  site->deviceSync().outbox().refuseNext(QStringLiteral("price changed"));
  sell("it-karak", "cash", 1000);
  ASSERT_EQ(outbox().refusedCount(), 1u);
  // A sale belongs to the till it was rung up on, so retrying by the till's id finds it as well as
  // the till's own writes.
  EXPECT_EQ(settled(core->retryTillOutbox(openId())), 1u);
  EXPECT_EQ(outbox().refusedCount(), 0u);
}

}  // namespace
}  // namespace kavro
