// The orders tab's holder against a recording fake core: the filter and search over loaded rows
// (newest first, the English money text), what filter and scope changes reload, the search's own
// bounded page fetches, stale branch pages, the offline branch, failures, selection and the reload
// after a void, and ticks when the two online sources disagree.
#include <gtest/gtest.h>

#include "app_core/app_toast.h"
#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/realtime_signals.h"
#include "app_core/reauth_request.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "feature_history/history_fakes.h"
#include "feature_history/history_state.h"

namespace kavro {
namespace {

using test::saleOf;
using test::SaleSpec;

// ---- the filter and the search over loaded rows -------------------------------------------------

struct DeriveCase {
  // The name becomes the test's suffix through the generator at the end of the instantiation, so
  // it may hold only characters that gtest accepts in a test name.
  const char* name;
  OrdersFilter filter;
  const char* search;
  QStringList ids;
};

// Each row lets "12" be found in a different place: the number (12, 112, 120), the display number
// A-512, the note "card 1234" or the total 1250, which reads 12.50. The other totals are 99, so a
// money text cannot match by accident. The load order differs from the time order, so a missing
// sort shows up.
const QList<OrderSummaryView>& deriveRows() {
  static const QList<OrderSummaryView> rows{
      saleOf({.id = "n12", .number = 12, .total = 99, .createdAt = "2026-12-14T08:00:00Z"}),
      saleOf({.id = "n112", .number = 112, .total = 99, .createdAt = "2026-12-14T09:00:00Z", .type = "dine_in"}),
      saleOf({.id = "n120", .number = 120, .total = 99, .createdAt = "2026-12-14T07:00:00Z", .type = "delivery"}),
      saleOf({.id = "ref", .total = 99, .createdAt = "2026-12-14T10:00:00Z", .displayRef = "A-512"}),
      saleOf({.id = "note", .number = 5, .total = 99, .createdAt = "2026-12-14T11:00:00Z", .paymentNote = "card 1234"}),
      saleOf({.id = "t1250", .number = 6, .total = 1250, .status = "voided", .createdAt = "2026-12-14T06:00:00Z"}),
      saleOf({.id = "t120000", .number = 7, .total = 120000, .createdAt = "2026-12-14T05:00:00Z"}),
      saleOf({.id = "bad1", .number = 8, .total = 99, .createdAt = "not a time"}),
      saleOf({.id = "bad2", .number = 9, .total = 99, .createdAt = ""}),
  };
  return rows;
}

class Derive : public ::testing::TestWithParam<DeriveCase> {};

TEST_P(Derive, KeepsMatchingRowsNewestFirst) {
  const DeriveCase& c = GetParam();
  // The id lists are compared whole, so a wrong order fails just as a missing or extra row does.
  EXPECT_EQ(test::idsOf(filterOrders(deriveRows(), c.filter, QString::fromUtf8(c.search))), c.ids);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Derive,
    ::testing::Values(
        // Unreadable times keep their load order and their places among the others.
        DeriveCase{"Blank", OrdersFilter::all, "",
                   {"note", "ref", "n112", "n12", "n120", "t1250", "t120000", "bad1", "bad2"}},
        DeriveCase{"OnlySpaces", OrdersFilter::all, "   ",
                   {"note", "ref", "n112", "n12", "n120", "t1250", "t120000", "bad1", "bad2"}},
        // "#12" is a number search: 12, 112, 120 and the display number, never the payment note.
        DeriveCase{"HashNumber", OrdersFilter::all, "#12", {"ref", "n112", "n12", "n120"}},
        // Without "#" the note and a total's English text by prefix (12.50, not 1,200.00) match too.
        DeriveCase{"PlainNumber", OrdersFilter::all, " 12 ", {"note", "ref", "n112", "n12", "n120", "t1250"}},
        DeriveCase{"TotalWithGrouping", OrdersFilter::all, "1,200", {"t120000"}},
        DeriveCase{"HashAlone", OrdersFilter::all, "#", {}},
        DeriveCase{"DineIn", OrdersFilter::dineIn, "", {"n112"}},
        DeriveCase{"Online", OrdersFilter::online, "", {"n120"}},
        DeriveCase{"VoidedAndSearched", OrdersFilter::voided, "12.5", {"t1250"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the holder ---------------------------------------------------------------------------------

class HistoryTest : public ::testing::Test {
 protected:
  ScopedFakeClock clock;
  // The test keeps the fake under its own type to set its rows, failures and holds, while the
  // container gets the same object as a plain KavroBridge.
  std::shared_ptr<test::HistoryCore> core = std::make_shared<test::HistoryCore>();
  // The realtime armer is replaced by a function that does nothing, so reloads in these tests come
  // from the ticks and calls the test makes itself.
  ProviderContainer c{{bridgeProvider.overrideWithValue(std::static_pointer_cast<KavroBridge>(core)),
                       realtimeArmerProvider.overrideWithValue([] {})}};
  // Declared last so that it is destroyed first, while the container it listens to still exists.
  std::optional<Subscription> watching;

  // Listening brings the holder to life and the flush lets its first load finish, so the fake's
  // rows and pages have to be set before this call. The subscription is stored because the holder
  // must stay listened to for the rest of the test.
  void watch() {
    watching.emplace(c.listen(historyProvider, [](const HistoryState&) {}));
    clock.flush();
  }
  HistoryNotifier& history() { return c.notifier(historyProvider); }
  // A reference to the holder's current state, not a snapshot; a test that compares before and
  // after has to copy it first.
  const HistoryState& state() { return history().state(); }
  // Branch pages 1..n, each of `size` rows that match no search, the last one without more.
  void branchPages(int n, int size = 2) {
    for (int p = 1; p <= n; ++p) {
      QList<OrderSummaryView> rows;
      for (int i = 0; i < size; ++i) {
        // Ids and numbers follow from the page: row 1 of page 11 is "p11-1" with number 11 * 100 +
        // 1 = 1101. The ids stay unique across pages as long as the page numbers do.
        rows << saleOf({.id = "", .number = p * 100 + i, .total = 99}).withId(OrderId(QStringLiteral("p%1-%2").arg(p).arg(i)));
      }
      core->pages.insert(p, test::pageOf(rows, p < n));
    }
  }
  // Flushes before taking the result, so it suits only a task that no held call keeps waiting.
  void finish(QCoro::Task<> task) {
    clock.flush();
    test::takeResult(task);
  }
  // After the flush page 1 is loaded, unless the test holds searchOrders; then the holder is left
  // in the middle of its load.
  void toBranch() {
    history().setScope(OrdersScope::all);
    clock.flush();
  }
};

TEST_F(HistoryTest, OwnTillLoadsWholeWithFiguresAndTheLoyaltyProgramme) {
  core->tillOrders = {saleOf({.id = "a", .createdAt = "2026-12-14T08:00:00Z"}),
                      saleOf({.id = "b", .total = 500, .createdAt = "2026-12-14T09:00:00Z"})};
  watch();
  EXPECT_FALSE(state().loading);
  // Sale b was listed second but made an hour later, so it comes first.
  EXPECT_EQ(test::idsOf(state().filtered), (QStringList{"b", "a"}));
  EXPECT_EQ(state().stats, TillStatsView(1500, 2));
  EXPECT_TRUE(state().loyaltyOffered);

  // Without an own till nothing is asked and the list is empty.
  core->calls.clear();
  // Removing the till from the fake is not noticed by itself; the shell's refresh below passes it
  // on. The calls are cleared beforehand so that the first load's listTillOrders does not count.
  core->ownTill.reset();
  c.notifier(shellProvider).refresh();
  clock.flush();
  EXPECT_TRUE(state().rows.isEmpty());
  EXPECT_FALSE(state().stats);
  EXPECT_FALSE(state().loading);
  EXPECT_TRUE(core->callsOf(QStringLiteral("listTillOrders")).isEmpty());
}

TEST_F(HistoryTest, AnOwnTillFailureKeepsTheRowsAndSaysWhy) {
  core->tillOrders = {saleOf({.id = "a"})};
  watch();
  core->failing.insert(QStringLiteral("listTillOrders"));
  // The drawer tick is what makes the holder read the till again, this time into the failure.
  c.notifier(drawerTickProvider).bump();
  clock.flush();
  EXPECT_EQ(test::idsOf(state().rows), QStringList{"a"});
  EXPECT_EQ(state().error, UiText::fromError(core->failure));
  EXPECT_FALSE(state().loading);
  // The figures failing alone shows the rows without figures.
  core->failing = {QStringLiteral("tillStatsChecked")};
  c.notifier(drawerTickProvider).bump();
  clock.flush();
  EXPECT_FALSE(state().error);
  EXPECT_FALSE(state().stats);
}

// The own till is read whole: with every screen of it hidden, a sale's tick does not read it again
// (a day's sales read anew after each sale); the first screen to show reads it once.
TEST_F(HistoryTest, TicksWhileNoScreenShowsReadTheOwnTillOnceWhenOneShows) {
  core->tillOrders = {saleOf({.id = "a"})};
  watch();
  history().viewShown();  // the list
  history().viewShown();  // and a sale's own page over it
  // Showing is counted, not switched: two shown and one hidden leave one, so the tick below still
  // reads the till.
  history().viewHidden();
  core->calls.clear();
  c.notifier(drawerTickProvider).bump();
  clock.flush();
  EXPECT_EQ(core->callsOf(QStringLiteral("listTillOrders")).size(), 1) << "one screen still shows";

  history().viewHidden();
  core->calls.clear();
  core->tillOrders = {saleOf({.id = "a"}), saleOf({.id = "b"})};
  // Two different ticks arrive while hidden, yet the next screen to show makes one read, not one
  // per tick.
  c.notifier(drawerTickProvider).bump();
  c.notifier(ticketTickProvider).bump();
  clock.flush();
  EXPECT_TRUE(core->callsOf(QStringLiteral("listTillOrders")).isEmpty());
  EXPECT_EQ(test::idsOf(state().rows), QStringList{"a"});

  history().viewShown();
  clock.flush();
  EXPECT_EQ(core->callsOf(QStringLiteral("listTillOrders")).size(), 1);
  EXPECT_EQ(test::idsOf(state().rows), (QStringList{"a", "b"}));
  // With two rows and no new tick, hiding and showing again owes no read. Thirty rows, which are
  // cut on hiding, are read again in the next test.
  history().viewHidden();
  history().viewShown();
  clock.flush();
  EXPECT_EQ(core->callsOf(QStringLiteral("listTillOrders")).size(), 1) << "nothing came while hidden";
}

// With every screen of it hidden only what a screen shows first is held, not the day's sales: the
// list's first rows, its "show more", the selected sale and a search's "no match" read the same, and
// the first screen to show reads the till whole again.
TEST_F(HistoryTest, AHiddenTabHoldsOnlyWhatItShowsFirst) {
  for (int i = 0; i < 30; ++i) {  // s0 the oldest
    core->tillOrders << saleOf({.id = ""})
                            .withId(OrderId(QStringLiteral("s%1").arg(i)))
                            .withCreatedAt(QStringLiteral("2026-12-14T08:%1:00Z").arg(i, 2, 10, QLatin1Char('0')));
  }
  watch();
  history().viewShown();
  // The rows are in load order, so the first is s0, the oldest. The list shows s29 down to s10,
  // which puts the selected sale outside the visible twenty and makes the holder keep it
  // separately.
  history().select(state().rows.first());
  clock.flush();
  const QStringList shown = test::idsOf(state().filtered.mid(0, state().visibleLimit));
  // No flush follows: the rows are already cut when viewHidden() returns.
  history().viewHidden();
  // The 22 rows are s29 to s10, then s9 for "show more", then the selected s0.
  EXPECT_EQ(state().rows.size(), 22) << "the twenty shown, one more for \"show more\", the selected";
  EXPECT_EQ(test::idsOf(state().filtered.mid(0, state().visibleLimit)), shown);
  EXPECT_GT(state().filtered.size(), state().visibleLimit);
  ASSERT_TRUE(state().selected());
  EXPECT_EQ(state().selected()->id(), OrderId(QStringLiteral("s0")));

  core->calls.clear();
  history().viewShown();
  clock.flush();
  EXPECT_EQ(core->callsOf(QStringLiteral("listTillOrders")).size(), 1);
  EXPECT_EQ(state().rows.size(), 30);

  // No sale has this number, so the filtered list is empty while the till is not. One row has to
  // survive the cut, or the two cases could not be told apart.
  history().setSearch(QStringLiteral("#999"));
  history().viewHidden();
  EXPECT_TRUE(state().filtered.isEmpty());
  EXPECT_EQ(state().rows.size(), 1) << "an empty list would read \"no sales\"";
}

TEST_F(HistoryTest, AQueuedSaleSentByTheOutboxReadsAsSent) {
  core->tillOrders = {saleOf({.id = "a", .queued = true})};
  watch();
  ASSERT_TRUE(state().rows.first().queued());
  // The same id comes back without the queued mark; the sync tick alone must be enough to replace
  // the row.
  core->tillOrders = {saleOf({.id = "a"})};
  c.notifier(syncTickProvider).bump();
  clock.flush();
  EXPECT_FALSE(state().rows.first().queued());
}

struct ReloadCase {
  const char* name;
  OrdersScope scope;
  OrdersFilter from;
  OrdersFilter to;
  QStringList asked;  // branch queries after the change
};

// HistoryTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FilterReload : public HistoryTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(FilterReload, OnlyTheVoidedFilterAsksTheBranchAgain) {
  const ReloadCase& r = GetParam();
  core->tillOrders = {saleOf({.id = "a"})};
  branchPages(1);
  watch();
  if (r.scope == OrdersScope::all) toBranch();
  // The starting filter is set and settled first and the calls are cleared after it, so only what
  // the change from one filter to the other asks is compared.
  history().setFilter(r.from);
  clock.flush();
  core->calls.clear();
  history().setFilter(r.to);
  clock.flush();
  EXPECT_EQ(core->callsOf(QStringLiteral("searchOrders")), r.asked);
  EXPECT_TRUE(core->callsOf(QStringLiteral("listTillOrders")).isEmpty());
  EXPECT_EQ(state().filter, r.to);
}

// A recorded query reads as the status asked for, or "-" for none, then the page. Dine-in and
// takeaway are picked out of rows already loaded, while voided is a query of its own, so both
// entering and leaving it start at page 1. The own till is loaded whole, so voided asks nothing
// there.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterReload,
    ::testing::Values(ReloadCase{"BranchAllToDineIn", OrdersScope::all, OrdersFilter::all, OrdersFilter::dineIn, {}},
                      ReloadCase{"BranchToVoided", OrdersScope::all, OrdersFilter::dineIn, OrdersFilter::voided,
                                 {"searchOrders voided 1"}},
                      ReloadCase{"BranchFromVoided", OrdersScope::all, OrdersFilter::voided, OrdersFilter::takeaway,
                                 {"searchOrders - 1"}},
                      ReloadCase{"OwnTillToVoided", OrdersScope::thisTill, OrdersFilter::all, OrdersFilter::voided,
                                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryTest, AScopeChangeStartsOverAndDropsAPageStillOnItsWay) {
  core->tillOrders = {saleOf({.id = "mine"})};
  branchPages(2);
  watch();
  history().select(state().rows[0]);
  clock.flush();
  ASSERT_TRUE(state().detail);
  // The limit grows from 20 to 40 even with a single row loaded, which lets the scope change below
  // prove that it is put back.
  history().showMore();
  EXPECT_EQ(state().visibleLimit, 40);

  // Held before the switch, so the state can be looked at while page 1 is still on its way: rows,
  // selection and limit must be reset at once, not when the answer comes.
  core->hold(QStringLiteral("searchOrders"));
  toBranch();
  EXPECT_TRUE(state().rows.isEmpty());
  EXPECT_TRUE(state().loading);
  EXPECT_FALSE(state().selectedId);
  EXPECT_FALSE(state().detail);
  EXPECT_EQ(state().visibleLimit, 20);
  ASSERT_EQ(core->waiting(QStringLiteral("searchOrders")), 1);

  // The scope goes back before the held page is released. Its answer then belongs to a scope that
  // is no longer shown and must not replace "mine".
  history().setScope(OrdersScope::thisTill);
  clock.flush();
  core->release(QStringLiteral("searchOrders"));
  clock.flush();
  EXPECT_EQ(state().scope, OrdersScope::thisTill);
  EXPECT_EQ(test::idsOf(state().rows), QStringList{"mine"});
}

TEST_F(HistoryTest, ANewerBranchLoadWinsOverAnOlderPage) {
  branchPages(1);
  // Replaces the page 1 that branchPages() has just made with a single sale of a known id.
  core->pages.insert(1, test::pageOf({saleOf({.id = "all"})}, false));
  watch();
  core->hold(QStringLiteral("searchOrders"));
  toBranch();
  history().setFilter(OrdersFilter::voided);
  clock.flush();
  ASSERT_EQ(core->waiting(QStringLiteral("searchOrders")), 2);
  // The index picks among the waiting calls in the order they were asked: 1 is the voided query, 0
  // the one from the scope change.
  core->release(QStringLiteral("searchOrders"), 1);  // the voided query answers first
  clock.flush();
  EXPECT_EQ(test::idsOf(state().rows), QStringList{"all"});
  // A copy, because state() returns a reference. Comparing the whole state later shows that the
  // late answer changed neither the rows nor flags such as loading.
  const HistoryState after = state();
  core->release(QStringLiteral("searchOrders"), 0);  // the older answer is dropped
  clock.flush();
  EXPECT_EQ(state(), after);
  EXPECT_EQ(core->callsOf(QStringLiteral("searchOrders")),
            (QStringList{"searchOrders - 1", "searchOrders voided 1"}));
}

TEST_F(HistoryTest, AnUnmatchedSearchFetchesAtMostFivePagesPerText) {
  // Twenty pages are far more than the searches below read, so it is the limit of five that stops
  // them and not the end of the list.
  branchPages(20);
  watch();
  toBranch();
  ASSERT_EQ(state().rows.size(), 2);
  core->calls.clear();
  history().setSearch(QStringLiteral("zz"));
  clock.flush();
  EXPECT_EQ(core->callsOf(QStringLiteral("searchOrders")),
            (QStringList{"searchOrders - 2", "searchOrders - 3", "searchOrders - 4", "searchOrders - 5",
                         "searchOrders - 6"}));
  EXPECT_TRUE(state().hasMore);
  EXPECT_TRUE(state().filtered.isEmpty());
  // One more letter may fetch five more.
  core->calls.clear();
  // The count starts anew for the new text but the pages go on from where the last search stopped:
  // 2 to 6 first, now 7 to 11.
  history().setSearch(QStringLiteral("zzz"));
  clock.flush();
  EXPECT_EQ(core->callsOf(QStringLiteral("searchOrders")).size(), 5);
  EXPECT_EQ(core->callsOf(QStringLiteral("searchOrders")).last(), QStringLiteral("searchOrders - 11"));
  // A search that finds a loaded row fetches nothing.
  core->calls.clear();
  // Number 1101 is the second row of page 11, the last page the search before fetched.
  history().setSearch(QStringLiteral("#1101"));
  clock.flush();
  EXPECT_TRUE(core->callsOf(QStringLiteral("searchOrders")).isEmpty());
  EXPECT_EQ(test::idsOf(state().filtered), QStringList{"p11-1"});
}

TEST_F(HistoryTest, OfflineTheBranchIsEmptiedWithoutAsking) {
  branchPages(3);
  watch();
  toBranch();
  ASSERT_FALSE(state().rows.isEmpty());
  core->online = false;
  core->calls.clear();
  // Calls load() directly, as no tick or signal has told the holder about the change. It has to
  // ask the core itself whether it is online before it asks for a page.
  finish(history().load());
  EXPECT_TRUE(state().rows.isEmpty());
  EXPECT_FALSE(state().online);
  EXPECT_FALSE(state().hasMore);
  EXPECT_FALSE(state().loading);
  EXPECT_TRUE(core->callsOf(QStringLiteral("searchOrders")).isEmpty());
}

TEST_F(HistoryTest, BranchFailuresKeepOrEmptyTheRowsAndTheSamePageIsAskedAgain) {
  branchPages(3);
  watch();
  toBranch();
  core->failing.insert(QStringLiteral("searchOrders"));
  // Both rows are already shown, so showing more needs page 2, and that request fails.
  history().showMore();
  clock.flush();
  EXPECT_EQ(state().rows.size(), 2) << "a further page's failure keeps the rows";
  EXPECT_EQ(state().error, UiText::fromError(core->failure));
  EXPECT_FALSE(state().loadingMore);
  core->failing.clear();
  history().showMore();
  clock.flush();
  // The first recorded query is page 1 from the scope change and is skipped. Page 2 then appears
  // twice: a failed page does not move the count on, or its sales would be missing from the list.
  EXPECT_EQ(core->callsOf(QStringLiteral("searchOrders")).mid(1),
            (QStringList{"searchOrders - 2", "searchOrders - 2"}));
  EXPECT_EQ(state().rows.size(), 4);
  EXPECT_FALSE(state().error);

  core->failing.insert(QStringLiteral("searchOrders"));
  // A load starts over at page 1, so unlike a failed further page it has no earlier rows that
  // still belong to it.
  finish(history().load());
  EXPECT_TRUE(state().rows.isEmpty()) << "a first page's failure leaves nothing";
  EXPECT_TRUE(state().error);
  EXPECT_FALSE(state().loading);
}

TEST_F(HistoryTest, AnUnauthenticatedFailureAsksForANewSignIn) {
  branchPages(1);
  watch();
  // The fake's failure must be set before the scope change, which makes the call that fails. The
  // counter is compared with its value before, and one failure must raise it by exactly one.
  core->failure = KavroError::unauthenticated(QStringLiteral("expired"));
  core->failing.insert(QStringLiteral("searchOrders"));
  const qint64 before = c.read(reauthRequestProvider);
  toBranch();
  EXPECT_EQ(c.read(reauthRequestProvider), before + 1);
}

TEST_F(HistoryTest, SelectingReadsTheSaleOnceAndAQueuedSaleOnlyItsReceipt) {
  core->tillOrders = {saleOf({.id = "paid"}), saleOf({.id = "waiting", .queued = true})};
  watch();
  core->calls.clear();
  history().select(state().rows[1]);
  // Checked before the flush: a queued sale has no detail to wait for, so the panel must not show
  // it as loading even while its receipt is read.
  EXPECT_FALSE(state().detailLoading);
  clock.flush();
  EXPECT_EQ(core->calls, QStringList{"orderReceiptView waiting"});
  EXPECT_TRUE(state().receipt);
  EXPECT_FALSE(state().detail);

  core->calls.clear();
  history().select(state().rows[0]);
  clock.flush();
  // Selecting the sale that is already selected asks nothing; the list below holds one set of
  // three calls for two selections.
  history().select(state().rows[0]);
  clock.flush();
  EXPECT_EQ(core->calls, (QStringList{"orderDetail paid", "orderReceiptView paid", "listOrderRefunds paid"}));
  EXPECT_FALSE(state().detailLoading);
  EXPECT_TRUE(state().detail);
  EXPECT_TRUE(state().receipt);
  EXPECT_TRUE(state().refunds);

  // A failed read leaves its part missing.
  history().clearSelection();
  core->failing.insert(QStringLiteral("orderDetail"));
  history().select(state().rows[0]);
  clock.flush();
  EXPECT_FALSE(state().detail);
  EXPECT_TRUE(state().receipt);
}

struct AfterVoidCase {
  const char* name;
  // Says what the fake's page 1 holds after the void; keepsSelection is what the holder must make
  // of it.
  bool stillListed;
  bool keepsSelection;
};

class ReloadAfterVoid : public HistoryTest, public ::testing::WithParamInterface<AfterVoidCase> {};

TEST_P(ReloadAfterVoid, ReadsTheSaleAgainWhileItIsStillListed) {
  const AfterVoidCase& r = GetParam();
  branchPages(2);
  watch();
  toBranch();
  // Loads page 2, so the last row is p2-1, which the reload's page 1 does not contain by itself.
  history().showMore();
  clock.flush();
  // A sale of page 2: after the reload starts again at page 1 it is listed only when page 1 has it.
  const OrderSummaryView sale = state().rows.last();
  history().select(sale);
  clock.flush();
  // In the other case page 1 still holds p1-0 and p1-1. The selected p2-1 is then no longer
  // listed, so its selection and detail are dropped and no orderDetail is asked.
  if (r.stillListed) core->pages.insert(1, test::pageOf({sale.withStatus(QStringLiteral("voided"))}, true));
  core->calls.clear();
  finish(history().reloadAfterVoid());
  EXPECT_EQ(state().selectedId.has_value(), r.keepsSelection);
  EXPECT_EQ(state().detail.has_value(), r.keepsSelection);
  EXPECT_EQ(core->callsOf(QStringLiteral("orderDetail")).size(), r.keepsSelection ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReloadAfterVoid,
                         ::testing::Values(AfterVoidCase{"StillOnPageOne", true, true},
                                           AfterVoidCase{"OnlyOnALaterPage", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryTest, TicksWithDisagreeingOnlineSourcesDoNotReload) {
  branchPages(2);
  watch();
  toBranch();
  // The sync status says offline while the connectivity signal still says online.
  core->online = false;
  // The load takes its online flag from the core and not from the connectivity signal, so from
  // here on the two differ until the signal is pulsed.
  finish(history().load());
  ASSERT_FALSE(state().online);
  ASSERT_TRUE(c.read(connectivityProvider).online);
  core->calls.clear();
  // Several rounds of both ticks, because a holder that took the lasting difference for a change
  // would reload on each of them.
  for (int i = 0; i < 3; ++i) {
    c.notifier(drawerTickProvider).bump();
    c.notifier(ticketTickProvider).bump();
    clock.flush();
  }
  EXPECT_TRUE(core->callsOf(QStringLiteral("searchOrders")).isEmpty());
  EXPECT_FALSE(state().online);

  // A real change of the signal is acted on: back online reloads page 1.
  c.notifier(connectivityPulseProvider).bump();  // the signal now reads offline: no reload
  clock.flush();
  EXPECT_FALSE(c.read(connectivityProvider).online);
  EXPECT_TRUE(core->callsOf(QStringLiteral("searchOrders")).isEmpty());
  core->online = true;
  // Setting the fake's flag is not enough: the signal reads it again only on a pulse, and its turn
  // from offline to online is what starts the reload.
  c.notifier(connectivityPulseProvider).bump();
  clock.flush();
  EXPECT_EQ(core->callsOf(QStringLiteral("searchOrders")), QStringList{"searchOrders - 1"});
  EXPECT_TRUE(state().online);
  EXPECT_EQ(state().rows.size(), 2);
}

TEST_F(HistoryTest, ErrorsAndNoticesBecomeToasts) {
  watch();
  // One call has two effects: the danger toast and, because the error is an unauthenticated one, a
  // request for a new sign-in.
  history().surfaceError(KavroError::unauthenticated(QStringLiteral("expired")));
  ASSERT_TRUE(c.read(appToastProvider));
  EXPECT_EQ(c.read(appToastProvider)->tone, ChipTone::danger);
  EXPECT_EQ(c.read(reauthRequestProvider), 1);
  // The provider holds one toast, so the notice takes the place of the error shown before it.
  history().showToast(QStringLiteral("Printed"), ChipTone::success, QStringLiteral("checkmark"));
  EXPECT_EQ(c.read(appToastProvider)->message, QStringLiteral("Printed"));
}

}  // namespace
}  // namespace kavro
