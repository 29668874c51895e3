// The held-order actions against a fake core: the approval pattern, parking, opening in exchange,
// single flight, discarding with a manager's approval, renaming and moving, with their toasts and reloads.
#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include "core_bridge/generated/api/error.h"
#include "order_hub/held_orders.h"
#include "test_support/fake_core.h"
#include "test_support/fake_kavro_bridge.h"
#include "test_support/wire_of.h"

namespace kavro {
namespace {

// Both places are used as hash keys, set members and expected values, so a cart is told from
// another by value alone.
const CartPlace kCounter = CartPlace::counter();
const TableId kT1{QStringLiteral("tb-1")};
// One fixed start time feeds the drafts and the cart details, so a park input can be compared
// whole, start time included.
const QString kStarted = QStringLiteral("2026-12-14T09:00:00Z");

// A draft given a table is labelled "T1" whichever table it is, and one without a table has no
// label either. Only the lock and the table vary between tests; the other values are filler.
DraftView draft(const char* id, std::optional<TableId> table = std::nullopt, bool locked = false) {
  return DraftView({.id = QString::fromLatin1(id),
                    .name = QStringLiteral("Ali"),
                    .itemCount = 1,
                    .auxNumber = 700,
                    .startedAt = kStarted,
                    .tableId = table,
                    .tableLabel = table ? std::optional<QString>(QStringLiteral("T1")) : std::nullopt,
                    .locked = locked});
}
// With no draft id the cart counts as one that did not come from a held order, which is what the
// parking tests expect to see sent on.
CartMeta meta(const char* name, std::optional<QString> draftId = std::nullopt) {
  return CartMeta({.name = QString::fromLatin1(name), .draftId = draftId, .startedAt = kStarted});
}
// The id lands in the approval's reference, so a test can tell that the very approval the manager
// gave reached the core.
ApprovalView approval(const char* id) {
  return ApprovalView({.auxText = QStringLiteral("draft.discard"), .auxRef = QString::fromLatin1(id)});
}

// The defaulted comparison covers text, tone and icon together, so comparing whole lists also
// catches an extra toast or one shown in the wrong order.
struct Toast {
  QString text;
  ChipTone tone;
  QString icon;
  bool operator==(const Toast&) const = default;
};

// A core whose asynchronous held-order calls can be held at a gate to make actions overlap.
class HeldCore : public test::FakeKavroBridge {
 public:
  // Read as each call starts: setting it later does not hold back a call already made.
  bool gateHolds = false;
  Completer<> gate;
  // Goes up when the core is called, not when the call finishes, so a test can read it while the
  // gate is still shut.
  int holds = 0;

  HeldCore() {
    // Translated text comes out in angle brackets, so "<tables.taken>" is a looked-up key while
    // "ask Layla" is a reason passed through as the core gave it.
    onTr = [](const QString& key) { return QLatin1Char('<') + key + QLatin1Char('>'); };
  }
  QCoro::Task<bool> holdCartOnTable(const std::optional<CartId>& cartId, const QString& name,
                                    const std::optional<QString>& draftId, const std::optional<QString>& startedAt,
                                    const std::optional<TableId>& onTableId) override {
    ++holds;
    if (!gateHolds) return FakeKavroBridge::holdCartOnTable(cartId, name, draftId, startedAt, onTableId);
    // The base call is made at once, as an argument, and only its result waits for the gate. The
    // hook set by a test has therefore been chosen by the time the gate opens.
    return afterGate(gate.future(), FakeKavroBridge::holdCartOnTable(cartId, name, draftId, startedAt, onTableId));
  }

 private:
  // Both parameters are taken by value because a coroutine keeps its parameters in its own frame;
  // references to the caller's temporaries would dangle once the wait begins.
  static QCoro::Task<bool> afterGate(Future<void> gate, QCoro::Task<bool> call) {
    co_await gate;
    co_return co_await std::move(call);
  }
};

class HeldOrdersTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so the core must come before the held orders
  // that receive it. The held orders come last and are destroyed first, while the data their hooks
  // read through this fixture still exists.
  std::shared_ptr<HeldCore> core = std::make_shared<HeldCore>();
  QList<DraftView> list;
  // A cart not listed here answers with an empty name rather than failing.
  QHash<CartPlace, CartMeta> metas{{kCounter, meta("Mona")}, {kT1, meta("T1 guests")}};
  // Only the counter cart starts with lines; parking from a cart outside this set stops before the
  // core is called.
  QSet<CartPlace> withLines{kCounter};
  QList<Toast> toasts;
  QStringList reloads;  // "cart:" + id ("counter"), "drafts", "floor", "shell"
  std::unique_ptr<HeldOrders> held = std::make_unique<HeldOrders>(core, hooks());

  static QString nameOf(const CartPlace& cart) { return cart.isCounter() ? QStringLiteral("counter") : cart.table()->wire(); }
  // The text is a by-value parameter, so it lives as long as the coroutine does.
  QCoro::Task<> note(QString what) {
    reloads << what;
    co_return;
  }
  // The hooks are filled by position. The last three have the same shape, so swapping them would
  // still compile and would only show up as wrong names in the reload list. Each one reads the
  // fixture when called, so a test may change its data between actions.
  HeldOrderHooks hooks() {
    return HeldOrderHooks{
        [this](const QString& text, ChipTone tone, const QString& icon) { toasts << Toast{text, tone, icon}; },
        [this] { return list; },
        [this](const CartPlace& cart) { return metas.value(cart, meta("")); },
        [this](const CartPlace& cart) { return withLines.contains(cart); },
        [this](const CartPlace& cart) { return note(QStringLiteral("cart:") + nameOf(cart)); },
        [this] { return note(QStringLiteral("drafts")); },
        [this] { return note(QStringLiteral("floor")); },
        [this] { return note(QStringLiteral("shell")); }};
  }
  // This overload takes a task kept in a variable, as the overlap test needs; the one below takes
  // a task straight from the call that made it.
  template <typename T>
  T done(QCoro::Task<T>& task) {
    return test::takeResult(task);
  }
  template <typename T>
  T done(QCoro::Task<T>&& task) {
    return test::takeResult(task);
  }
};

// The two flags are separate because there are three outcomes: go ahead, refuse with a reason, or
// stop silently. A dismissed approval sheet sets neither.
struct ClearCase {
  const char* name;
  const char* decision;
  bool hasAsker;
  bool managerApproves;
  bool ok;
  bool refused;
};

class ClearActTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearActTest, OnlyAnExactAllowOrAnApprovalGoesAhead) {
  const ClearCase& c = GetParam();
  int asked = 0;
  QStringList refusals;
  // Left empty when the case has no asker, which stands for a screen with nobody to ask.
  ApprovalAsker ask;
  if (c.hasAsker)
    ask = [&](const QString& reason) -> QCoro::Task<std::optional<ApprovalView>> {
      ++asked;
      EXPECT_EQ(reason, QStringLiteral("why"));
      co_return c.managerApproves ? std::optional<ApprovalView>(approval("apv-1")) : std::nullopt;
    };
  // The asker and the refusal callback hold references to locals of this test, so the task has to
  // finish before the test returns.
  QCoro::Task<ActClearance> task =
      clearAct(ActDecisionView(QString::fromLatin1(c.decision), QStringLiteral("why")), ask,
               [&](const QString& reason) { refusals << reason; });
  const ActClearance clearance = test::takeResult(task);
  EXPECT_EQ(clearance.ok, c.ok);
  // An approval comes back only when one was needed and given. A plain "allow" goes ahead without
  // one, even though that case has an asker.
  EXPECT_EQ(clearance.approval.has_value(), c.ok && QLatin1String(c.decision) == QLatin1String("needs_approval"));
  // The conditional applies to the whole condition: a dismissed sheet still counts as asked once,
  // while "deny" with an asker at hand counts as zero.
  EXPECT_EQ(asked, c.hasAsker && QLatin1String(c.decision) == QLatin1String("needs_approval") ? 1 : 0);
  EXPECT_EQ(refusals, c.refused ? QStringList{QStringLiteral("why")} : QStringList());
}

// The match is exact and case-sensitive: "Allow" with a capital is refused just as "deny" and the
// empty word are, so an unknown answer can never let an act through.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClearActTest,
    ::testing::Values(ClearCase{"Allow", "allow", true, false, true, false},
                      ClearCase{"ApprovedByAManager", "needs_approval", true, true, true, false},
                      ClearCase{"ApprovalSheetDismissed", "needs_approval", true, false, false, false},
                      ClearCase{"NoOneToAsk", "needs_approval", false, false, false, true},
                      ClearCase{"Deny", "deny", true, false, false, true},
                      ClearCase{"AnyOtherWordRefuses", "Allow", true, false, false, true},
                      ClearCase{"EmptyRefuses", "", true, false, false, true}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return std::string(info.param.name); });

// Four parks run against one core hook: no table, a taken table, a free table, and no table
// through the longer call. The targets are gathered throughout and compared once at the end.
TEST_F(HeldOrdersTest, ParkingSendsTheCartsDetailsAndReloads) {
  QList<std::optional<TableId>> targets;
  core->onHoldCartOnTable = [&](const auto& cart, const QString& name, const auto& draftId, const auto& startedAt,
                                const auto& onTable) {
    EXPECT_EQ(cart, kCounter.cart());
    EXPECT_EQ(name, QStringLiteral("Mona"));
    EXPECT_EQ(draftId, std::nullopt);
    EXPECT_EQ(startedAt, kStarted);
    targets << onTable;
    // True tells the caller that the table was taken. Only tb-1 gives it; a park with no table or
    // on tb-2 gives false, which counts as success.
    return onTable == kT1;  // tb-1 is taken
  };
  EXPECT_TRUE(done(held->hold(kCounter)));
  EXPECT_EQ(reloads, (QStringList{"cart:counter", "drafts", "floor"}));
  EXPECT_TRUE(toasts.isEmpty());

  reloads.clear();
  // A taken table makes the result false and shows a warning, yet the cart, drafts and floor are
  // still reloaded: unlike a thrown error, this answer comes from a call that went through.
  EXPECT_FALSE(done(held->holdOn(kCounter, kT1, QStringLiteral("T1"))));
  EXPECT_EQ(toasts, (QList<Toast>{{"<tables.taken>", ChipTone::warning, "table"}}));
  EXPECT_EQ(reloads, (QStringList{"cart:counter", "drafts", "floor"}));

  toasts.clear();
  EXPECT_TRUE(done(held->holdOn(kCounter, TableId(QStringLiteral("tb-2")), QStringLiteral("T2"))));
  EXPECT_EQ(toasts, (QList<Toast>{{"<drafts.on_table>", ChipTone::success, "checkmark.circle"}}));
  toasts.clear();
  // Without a table there is nothing to announce, so success is silent, as with the plain park.
  EXPECT_TRUE(done(held->holdOn(kCounter, std::nullopt, std::nullopt)));
  EXPECT_TRUE(toasts.isEmpty());
  EXPECT_EQ(targets, (QList<std::optional<TableId>>{std::nullopt, kT1, TableId(QStringLiteral("tb-2")), std::nullopt}));
}

TEST_F(HeldOrdersTest, AnEmptyCartOrAFailedParkSendsOrReloadsNothing) {
  withLines.clear();
  EXPECT_FALSE(done(held->holdOn(kCounter, kT1, QStringLiteral("T1"))));
  // The check for lines comes first, so an empty cart never reaches the core.
  EXPECT_EQ(core->holds, 0);

  // The lines are put back so that the next park gets past that check and fails inside the core
  // instead.
  withLines = {kCounter};
  // The return type is spelled out because a body that only throws would be deduced as returning
  // void.
  core->onHoldCartOnTable = [](const auto&, const auto&, const auto&, const auto&, const auto&) -> bool {
    throw KavroError::validation(QStringLiteral("cart"), QStringLiteral("cart is empty"));
  };
  EXPECT_FALSE(done(held->hold(kCounter)));
  EXPECT_EQ(toasts, (QList<Toast>{{"<err.cart_empty>", ChipTone::danger, "xmark.circle"}}));
  // A thrown error means nothing was parked, so no list is read again.
  EXPECT_TRUE(reloads.isEmpty());
}

// Three actions overlap: a park, the same park again, and an opening. The gate keeps the first
// unfinished while the other two are started.
TEST_F(HeldOrdersTest, ParkAndOpenAreSingleFlight) {
  core->gateHolds = true;
  core->onHoldCartOnTable = [](const auto&, const auto&, const auto&, const auto&, const auto&) { return false; };
  int decisions = 0;
  core->onDecideDraftAct = [&](const QString&, const QString&) {
    ++decisions;
    return ActDecisionView(QStringLiteral("allow"), QString());
  };
  // A task starts running as soon as it is made, so the first park is already waiting at the gate
  // when the second is called.
  QCoro::Task<bool> first = held->hold(kCounter);
  QCoro::Task<bool> second = held->hold(kCounter);  // a second tap
  QCoro::Task<std::optional<HeldOrders::Opened>> open = held->resume(QStringLiteral("drf-1"), kCounter, true);
  EXPECT_TRUE(held->busy());
  EXPECT_EQ(core->holds, 1);
  core->gate.complete();
  EXPECT_TRUE(done(first));
  // The second tap shares the outcome of the first: it also ends true, though the core was called
  // once and the reloads ran once.
  EXPECT_TRUE(done(second));
  EXPECT_EQ(done(open), std::nullopt);
  // An opening tried during a park ends with nothing and does not even ask the core for a
  // decision.
  EXPECT_EQ(decisions, 0);
  EXPECT_EQ(core->holds, 1);
  EXPECT_FALSE(held->busy());
  EXPECT_EQ(reloads, (QStringList{"cart:counter", "drafts", "floor"}));
}

// Opening sends two sets of cart details: those of the cart in hand, to be parked in exchange, and
// those of the cart at the place the order opens into. Here both are the counter's, then they
// differ.
TEST_F(HeldOrdersTest, OpeningParksTheCartInHandInExchange) {
  list = {draft("drf-1"), draft("drf-2", kT1)};
  std::optional<HeldParkInput> sentInHand;
  std::optional<HeldParkInput> sentAtTable;
  core->onDecideDraftAct = [](const QString& act, const QString&) {
    EXPECT_EQ(act, QStringLiteral("resume"));
    return ActDecisionView(QStringLiteral("allow"), QString());
  };
  core->onSwitchToDraft = [&](const auto& cart, const QString&, const auto& inHand, const auto& atTable,
                              const auto& approval) {
    EXPECT_EQ(cart, kCounter.cart());
    EXPECT_EQ(approval, std::nullopt);
    sentInHand = inHand;
    sentAtTable = atTable;
    return DraftSwitchView({.name = QStringLiteral("Ali")});
  };
  const auto opened = done(held->resume(QStringLiteral("drf-1"), kCounter, true));
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->place, kCounter);
  // The details come from the counter's entry in the fixture: name "Mona", no draft id and the
  // fixed start time.
  EXPECT_EQ(sentInHand, HeldParkInput(QStringLiteral("Mona"), std::nullopt, kStarted));
  EXPECT_EQ(sentAtTable, sentInHand);  // an order on no table opens into the counter cart
  // The cart it came from is the one it opened into: reloaded once.
  EXPECT_EQ(reloads, (QStringList{"cart:counter", "drafts", "floor", "shell"}));
  EXPECT_TRUE(toasts.isEmpty());

  // An order on a table opens with no cart in hand, into its table's cart.
  reloads.clear();
  core->onSwitchToDraft = [&](const auto&, const QString&, const auto& inHand, const auto& atTable, const auto&) {
    sentInHand = inHand;
    sentAtTable = atTable;
    // The core names the table the order landed on and reports it taken. That only adds a warning;
    // the opening still succeeds.
    return DraftSwitchView({.tableId = kT1, .name = QStringLiteral("Ali"), .tableTaken = true});
  };
  const auto atTable = done(held->resume(QStringLiteral("drf-2"), kCounter, false));
  ASSERT_TRUE(atTable.has_value());
  EXPECT_EQ(atTable->place, CartPlace(kT1));
  EXPECT_EQ(sentInHand, std::nullopt);
  // The table cart's details are sent even though the fixture lists no lines for it.
  EXPECT_EQ(sentAtTable, HeldParkInput(QStringLiteral("T1 guests"), std::nullopt, kStarted));
  EXPECT_EQ(toasts, (QList<Toast>{{"<tables.taken>", ChipTone::warning, "table"}}));
  // The place it was opened from and the place it opened into are different now, so both carts are
  // reloaded, the starting one first.
  EXPECT_EQ(reloads, (QStringList{"cart:counter", "cart:tb-1", "drafts", "floor", "shell"}));
}

// Three attempts stop at successive points: the decision, the lock on the listed order, and the
// switch itself.
TEST_F(HeldOrdersTest, OpeningStopsOnARefusalALockOrAFailure) {
  int switches = 0;
  core->onSwitchToDraft = [&](const auto&, const QString&, const auto&, const auto& atTable,
                              const auto&) -> DraftSwitchView {
    ++switches;
    EXPECT_EQ(atTable, HeldParkInput(QStringLiteral("Mona"), std::nullopt, kStarted));
    throw KavroError::validation(QStringLiteral("draft_id"), QStringLiteral("held order not found"));
  };
  // Opening never asks a manager: "needs_approval" shows the reason.
  core->onDecideDraftAct = [](const QString&, const QString&) {
    return ActDecisionView(QStringLiteral("needs_approval"), QStringLiteral("ask Layla"));
  };
  EXPECT_EQ(done(held->resume(QStringLiteral("drf-1"), kCounter, true)), std::nullopt);
  EXPECT_EQ(toasts, (QList<Toast>{{"ask Layla", ChipTone::warning, "lock"}}));

  toasts.clear();
  core->onDecideDraftAct = [](const QString&, const QString&) { return ActDecisionView(QStringLiteral("allow"), QString()); };
  // The decision now allows the act, so it is the lock on the order that stops it.
  list = {draft("drf-1", std::nullopt, true)};
  EXPECT_EQ(done(held->resume(QStringLiteral("drf-1"), kCounter, true)), std::nullopt);
  EXPECT_EQ(toasts, (QList<Toast>{{"<tables.locked>", ChipTone::warning, "lock"}}));
  // Neither of the first two attempts got as far as the switch.
  EXPECT_EQ(switches, 0);

  // Missing from the list: read once more, then asked of the core with the counter cart's details.
  toasts.clear();
  list = {};
  EXPECT_EQ(done(held->resume(QStringLiteral("drf-9"), kCounter, false)), std::nullopt);
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(toasts, (QList<Toast>{{"<err.parked_gone>", ChipTone::danger, "xmark.circle"}}));
  // The reload list is not cleared in this test, so it covers all three attempts: drafts are read
  // twice, and no cart, floor or shell is reloaded.
  EXPECT_EQ(reloads, (QStringList{"drafts", "drafts"}));
}

TEST_F(HeldOrdersTest, DiscardingAsksAManagerWhenTheCoreSaysSo) {
  core->onDecideDraftAct = [](const QString& act, const QString&) {
    EXPECT_EQ(act, QStringLiteral("discard"));
    return ActDecisionView(QStringLiteral("needs_approval"), QStringLiteral("ask Layla"));
  };
  QList<std::optional<ApprovalView>> discarded;
  core->onDiscardDraft = [&](const QString&, const std::optional<ApprovalView>& a) { discarded << a; };
  // The asker below captures this by reference, so the same asker can stand for a dismissed sheet
  // first and an approving manager later.
  std::optional<ApprovalView> managerSays;
  const ApprovalAsker ask = [&](const QString& reason) -> QCoro::Task<std::optional<ApprovalView>> {
    EXPECT_EQ(reason, QStringLiteral("ask Layla"));
    co_return managerSays;
  };
  done(held->discard(QStringLiteral("drf-1"), ask));  // dismissed
  EXPECT_TRUE(discarded.isEmpty());
  EXPECT_TRUE(reloads.isEmpty());
  EXPECT_TRUE(toasts.isEmpty());

  managerSays = approval("apv-1");
  done(held->discard(QStringLiteral("drf-1"), ask));
  // The approval given by the manager is handed on to the core unchanged.
  EXPECT_EQ(discarded, (QList<std::optional<ApprovalView>>{approval("apv-1")}));
  EXPECT_EQ(reloads, (QStringList{"drafts", "floor"}));

  // A failed discard is shown, and the lists are read again all the same.
  reloads.clear();
  core->onDiscardDraft = [](const QString&, const auto&) {
    throw KavroError::validation(QStringLiteral("draft_id"), QStringLiteral("held order not found"));
  };
  done(held->discard(QStringLiteral("drf-1"), ask));
  EXPECT_EQ(toasts, (QList<Toast>{{"<err.parked_gone>", ChipTone::danger, "xmark.circle"}}));
  EXPECT_EQ(reloads, (QStringList{"drafts", "floor"}));

  // A refusal shows its reason with the lock.
  toasts.clear();
  // The shared asker expects the reason "ask Layla", so this case would also fail if a denial went
  // to the manager.
  core->onDecideDraftAct = [](const QString&, const QString&) { return ActDecisionView(QStringLiteral("deny"), QStringLiteral("no")); };
  done(held->discard(QStringLiteral("drf-1"), ask));
  EXPECT_EQ(toasts, (QList<Toast>{{"no", ChipTone::warning, "lock"}}));
}

TEST_F(HeldOrdersTest, RenameAndMove) {
  list = {draft("drf-1", kT1)};
  QStringList names;
  core->onRenameDraft = [&](const QString&, const QString& name) { names << name; };
  done(held->rename(QStringLiteral("drf-1"), QStringLiteral("  Ali  ")));
  // The name is trimmed before it is sent: the two blanks on each side are gone.
  EXPECT_EQ(names, QStringList{QStringLiteral("Ali")});
  // A new name does not change the tables, so the floor is not read again.
  EXPECT_EQ(reloads, QStringList{QStringLiteral("drafts")});

  QList<std::optional<QString>> moves;
  core->onAssignDraftTable = [&](const QString&, const std::optional<TableId>& tableSent) {
    const std::optional<QString> table = test::wireOf(tableSent);
    // Thrown before the move is recorded, so tb-3 never appears among the moves.
    if (table == QStringLiteral("tb-3")) throw KavroError::validation(QStringLiteral("table_id"), QStringLiteral("table is taken"));
    moves << table;
  };
  reloads.clear();
  // The listed draft is already on tb-1, so the call returns false without reaching the core,
  // showing a toast or reloading.
  EXPECT_FALSE(done(held->assignTable(QStringLiteral("drf-1"), kT1, QStringLiteral("T1"))));  // already there
  EXPECT_TRUE(moves.isEmpty());
  EXPECT_TRUE(done(held->assignTable(QStringLiteral("drf-1"), TableId(QStringLiteral("tb-2")), QStringLiteral("T2"))));
  EXPECT_EQ(toasts, (QList<Toast>{{"<drafts.on_table>", ChipTone::success, "checkmark.circle"}}));
  // No table takes the order off its table. It succeeds silently, so the toast count stays at one.
  EXPECT_TRUE(done(held->assignTable(QStringLiteral("drf-1"), std::nullopt, std::nullopt)));
  EXPECT_EQ(toasts.size(), 1);
  EXPECT_FALSE(done(held->assignTable(QStringLiteral("drf-1"), TableId(QStringLiteral("tb-3")), QStringLiteral("T3"))));
  // A taken table is shown as a warning with the table icon, not in the danger style other
  // failures get here.
  EXPECT_EQ(toasts.last(), (Toast{"<err.table_taken>", ChipTone::warning, "table"}));
  EXPECT_EQ(moves, (QList<std::optional<QString>>{QStringLiteral("tb-2"), std::nullopt}));
  // Two pairs for the two moves that went through; the repeated table and the taken one add
  // nothing.
  EXPECT_EQ(reloads, (QStringList{"drafts", "floor", "drafts", "floor"}));
}

}  // namespace
}  // namespace kavro
