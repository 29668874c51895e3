/*
 * Loads past sales for one till or a whole branch, narrows them by filter and search, and
 * publishes the result as one state value. Public calls and provider listeners launch coroutines;
 * each takes a Live token before it waits and checks it afterwards, so an answer from an earlier
 * build changes nothing. Branch pages come through pager_, which marks superseded answers stale,
 * while own-till reads check the scope themselves. derive() publishes a change together with a
 * fresh filtered list; plain setState() leaves that list as it was. Selecting a sale starts its
 * own reads, which count only while that sale stays selected.
 */
#include "feature_history/history_state.h"

#include <algorithm>

#include "app_core/app_toast.h"
#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/reauth_request.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/format.h"
#include "platform/freed_memory.h"
#include "records/history_rules.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"

namespace kavro {

// With autoDispose the holder can go while a coroutine still waits, which is why the methods below
// test disposed() or a Live token before they touch state().
NotifierProvider<HistoryNotifier> historyProvider(Lifetime::autoDispose);

namespace {

// Reduces a shell state to the one part the list depends on, so the shell listener can compare two
// states and ignore changes that leave the till the same.
std::optional<QString> ownTillId(const ShellState& shell) {
  if (!shell.ownTill) return std::nullopt;
  return shell.ownTill->tillId();
}

}  // namespace

// Moves stay noexcept, as the implicit ones were: lists of states move their elements on growth.
static_assert(std::is_nothrow_move_constructible_v<HistoryState> && std::is_nothrow_move_assignable_v<HistoryState>);
HistoryState::HistoryState(const HistoryState&) = default;
HistoryState::HistoryState(HistoryState&&) noexcept = default;
HistoryState& HistoryState::operator=(const HistoryState&) = default;
HistoryState& HistoryState::operator=(HistoryState&&) noexcept = default;
HistoryState::~HistoryState() = default;
bool operator==(const HistoryState&, const HistoryState&) = default;

// The voided filter looks at the status and the others at the order type, so a voided takeaway
// sale passes both takeaway and voided.
bool filterMatches(OrdersFilter filter, const OrderSummaryView& sale) {
  switch (filter) {
    case OrdersFilter::all:
      return true;
    case OrdersFilter::dineIn:
      return sale.orderType() == OrderType::dineIn;
    case OrdersFilter::takeaway:
      return sale.orderType() == OrderType::takeaway;
    case OrdersFilter::online:
      return sale.orderType() == OrderType::delivery;
    case OrdersFilter::voided:
      return sale.status() == OrderStatus::voided;
  }
  // Reached only by a value outside the enum, since the switch covers each enumerator.
  return false;
}

QList<OrderSummaryView> filterOrders(const QList<OrderSummaryView>& rows, OrdersFilter filter, const QString& search) {
  // English money text whatever the language on screen, so a typed total finds the same sales in
  // every language.
  const auto money = [](qint64 minor) { return Money::format(minor); };
  QList<OrderSummaryView> kept;
  for (const OrderSummaryView& row : rows)
    if (filterMatches(filter, row) && history::matches(row, search, money)) kept.append(row);
  return history::newestFirst(std::move(kept));
}

// Searches rows rather than filtered, so a selected sale stays selected while the search or filter
// hides it.
std::optional<OrderSummaryView> HistoryState::selected() const {
  if (!selectedId) return std::nullopt;
  for (const OrderSummaryView& row : rows)
    if (row.id() == *selectedId) return row;
  return std::nullopt;
}

// Registers the listeners and returns a first state whose loading flag is already true; the reads
// themselves follow in a microtask, after this build has handed its state over.
HistoryState HistoryNotifier::build(Ref& ref) {
  // A change of language builds the holder again from its first state; what the earlier build
  // started no longer counts.
  localizedBridge(ref);
  // still() compares this number with the one in a token: a load started under build 1 is ignored
  // once the number is 2, even though the holder is still alive.
  ++build_;
  pager_.dropInFlight();
  pager_.searchChanged();
  const auto quietly = [this](const auto&) { refreshQuietly(); };
  ref.listen(drawerTickProvider, quietly);
  ref.listen(ticketTickProvider, quietly);
  // A queued sale is sent by the outbox: its row must stop saying "Queued".
  ref.listen(syncTickProvider, quietly);
  ref.listen(connectivityPulseProvider, quietly);
  ref.listen(connectivityProvider, quietly);
  // Read now so the first tick compares with the real signal. With the default of true, starting
  // offline would look like a change.
  lastSignal_ = ref.read(connectivityProvider).online;
  ref.listen(shellProvider, [this](const ShellState* previous, const ShellState& next) {
    // A null previous state counts as a change. Otherwise a reload needs a different till id,
    // which includes a till being opened or closed.
    if (previous && ownTillId(*previous) == ownTillId(next)) return;
    if (!disposed() && state().scope == OrdersScope::thisTill) launch(loadTill(), "own till sales");
  });
  // The token is taken during the build, so when another build comes before the microtask runs,
  // this one does nothing and the first loads are not started twice.
  clock().microtask([this, live = live()] {
    if (!still(live)) return;
    launch(load(), "order history");
    launch(loadProgramme(), "loyalty programme");
  });
  return HistoryState{};
}

// Filters on the copy before publishing it, so listeners get the changed fields and the matching
// filtered list in one step.
void HistoryNotifier::derive(const HistoryState::Change& change) {
  HistoryState next = state().with(change);
  next.filtered = filterOrders(next.rows, next.filter, next.search);
  setState(std::move(next));
}

// Does nothing for other failures, or when no session is left to renew.
void HistoryNotifier::askReauthentication(const KavroError& error) {
  if (error.tag() != KavroError::Tag::unauthenticated) return;
  if (ref().read(shellProvider).session) ref().notifier(reauthRequestProvider).bump();
}

QCoro::Task<> HistoryNotifier::load() {
  if (disposed()) co_return;
  if (state().scope == OrdersScope::all) {
    co_await loadAll(true);
  } else {
    co_await loadTill();
  }
}

// Reads the till's sales, then has the figures worked out from those same rows, and publishes both
// together. A failed sales read keeps the earlier rows beside the error.
QCoro::Task<> HistoryNotifier::loadTill() {
  const Live live = this->live();
  if (!still(live)) co_return;
  setState(state().with({.loading = true, .error = std::nullopt}));
  const std::optional<QString> tillId = ownTillId(ref().read(shellProvider));
  if (!tillId) {
    // Having no open till is an empty list, not an error; old figures go too, and the selection
    // follows because its row is gone.
    derive({.rows = QList<OrderSummaryView>(), .loading = false, .stats = std::nullopt});
    keepSelectionHonest();
    co_return;
  }
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  QList<OrderSummaryView> rows;
  try {
    rows = co_await core->listTillOrders();
  } catch (const KavroError& error) {
    // The pager does not watch this read, so the scope is checked here: an answer arriving after a
    // switch to the branch must not replace the branch's rows.
    if (!still(live) || state().scope != OrdersScope::thisTill) co_return;
    askReauthentication(error);
    setState(state().with({.loading = false, .error = UiText::fromError(error)}));
    co_return;
  }
  if (!still(live)) co_return;
  // Started before the co_await: GCC 12 may destroy temporaries of a co_await expression twice.
  QCoro::Task<std::optional<TillStatsView>> figures = awaitOr(
      std::optional<TillStatsView>(),
      [core, rows]() -> QCoro::Task<std::optional<TillStatsView>> { co_return co_await core->tillStatsChecked(rows); },
      "own till figures");
  // Failed figures arrive as nullopt, so the sales still show without them.
  const std::optional<TillStatsView> stats = co_await std::move(figures);
  if (!still(live) || state().scope != OrdersScope::thisTill) co_return;
  derive({.rows = rows, .loading = false, .stats = stats});
  // Must follow derive(), because the selection is looked up in the new rows. Trimming comes last,
  // when the figures have already been taken from the full list.
  keepSelectionHonest();
  letHiddenRowsGo();
}

// With reset the page replaces the rows, without it the page is added: 50 rows held and a page of
// 50 give 50 or 100.
QCoro::Task<> HistoryNotifier::loadAll(bool reset) {
  const Live live = this->live();
  if (!still(live)) co_return;
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const bool voided = state().filter == OrdersFilter::voided;
  // A lambda, not a value, because the rows are needed again after the co_await and must be those
  // of that moment.
  const auto rowsKept = [&]() { return reset ? QList<OrderSummaryView>() : state().rows; };
  // The pager reads the sync status at once and, when online, starts the page's call.
  QCoro::Task<OrderPager::Load> pending =
      pager_.load(core, voided ? std::optional<QString>(wireText(OrderStatus::voided)) : std::nullopt, reset);
  // A load that finished without waiting skips the loading state, so the screen does not flash it.
  // One still pending has a call on its way, hence online is true.
  if (!pending.isReady()) {
    setState(state().with(
        {.rows = rowsKept(), .loading = reset, .loadingMore = !reset, .error = std::nullopt, .online = true}));
  }
  OrderPager::Load answer;
  try {
    answer = co_await std::move(pending);
  } catch (const KavroError& error) {
    // Only the newest load's failure reaches here.
    if (!still(live)) co_return;
    askReauthentication(error);
    // The call was made, so this is reported as an error and not as being offline. A failed
    // further page keeps the rows already shown.
    derive({.rows = rowsKept(), .loading = false, .loadingMore = false, .error = UiText::fromError(error),
            .online = true});
    co_return;
  }
  if (!still(live)) co_return;
  switch (answer.kind) {
    // Publishes nothing: the state now belongs to whatever replaced this load.
    case OrderPager::Load::Kind::stale:
      co_return;
    case OrderPager::Load::Kind::offline:
      // Clearing hasMore keeps showMore() from launching another page until a load has answered
      // again.
      derive({.rows = rowsKept(), .loading = false, .loadingMore = false, .error = std::nullopt, .online = false,
              .hasMore = false});
      co_return;
    case OrderPager::Load::Kind::page:
      break;
  }
  QList<OrderSummaryView> rows = rowsKept();
  rows.append(answer.page->orders());
  derive({.rows = std::move(rows), .loading = false, .loadingMore = false, .error = std::nullopt, .online = true,
          .serverTotal = qint64(answer.page->total()), .hasMore = answer.page->hasMore()});
  keepSelectionHonest();
  // Runs after derive() has cleared the loading flags and refreshed filtered, both of which it
  // reads.
  seekMatch();
}

// Forms a loop with loadAll(): each page that arrives calls this again, and it launches the next
// page until pager_.seek() declines.
void HistoryNotifier::seekMatch() {
  if (disposed()) return;
  const HistoryState& s = state();
  if (s.scope != OrdersScope::all) return;
  if (!pager_.seek(s.search, !s.filtered.isEmpty(), s.hasMore, s.loading || s.loadingMore)) return;
  launch(loadAll(false), "order history page");
}

void HistoryNotifier::showMore() {
  if (disposed()) return;
  const HistoryState& s = state();
  if (s.scope == OrdersScope::thisTill) {
    // The own till is already loaded, so this only raises the limit, from 20 to 40 and so on,
    // without a call to the core.
    setState(s.with({.visibleLimit = s.visibleLimit + 20}));
    return;
  }
  // The loadingMore test keeps a second tap from asking for a further page while one is on its
  // way.
  if (!s.loadingMore && s.hasMore) launch(loadAll(false), "order history page");
}

// Drops the pager's running load first, so a late page of the old scope goes stale. The new scope
// is published before load(), which reads it from the state to choose what to fetch.
void HistoryNotifier::setScope(OrdersScope scope) {
  if (disposed() || state().scope == scope) return;
  pager_.dropInFlight();
  derive({.scope = scope, .rows = QList<OrderSummaryView>(), .error = std::nullopt, .serverTotal = 0,
          .hasMore = false, .visibleLimit = 20, .selectedId = std::nullopt, .detail = std::nullopt,
          .receipt = std::nullopt, .detailLoading = false});
  launch(load(), "order history");
}

void HistoryNotifier::setFilter(OrdersFilter filter) {
  if (disposed()) return;
  const HistoryState& s = state();
  if (s.filter == filter) return;
  // The branch's server query only depends on the voided filter.
  const bool reload =
      s.scope == OrdersScope::all && (filter == OrdersFilter::voided || s.filter == OrdersFilter::voided);
  // Comes after reload is worked out, which needs the old filter, and before loadAll(), which
  // reads the new one. Going from dineIn to takeaway only filters the held rows; entering or
  // leaving voided also asks the server.
  derive({.filter = filter, .visibleLimit = 20});
  if (reload) launch(loadAll(true), "order history");
}

// The pager hears of the new text before seekMatch() asks it for pages, and derive() sits between
// them so that the question rests on the new matches.
void HistoryNotifier::setSearch(const QString& text) {
  if (disposed()) return;
  pager_.searchChanged();
  derive({.search = text, .visibleLimit = 20});
  seekMatch();
}

// Empties the previous sale's detail at once, so it does not show under the new selection. A
// queued sale gets only its receipt read, so detailLoading stays false for it.
void HistoryNotifier::select(const OrderSummaryView& sale) {
  if (disposed() || state().selectedId == sale.id()) return;
  setState(state().with({.selectedId = sale.id(), .detail = std::nullopt, .receipt = std::nullopt,
                         .refunds = std::nullopt, .detailLoading = !sale.queued()}));
  if (sale.queued()) {
    launch(loadQueuedReceipt(sale.id()), "queued sale receipt");
  } else {
    launch(loadDetail(sale.id()), "sale detail");
  }
}

QCoro::Task<> HistoryNotifier::loadDetail(OrderId id) {
  const Live live = this->live();
  if (!still(live)) co_return;
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  // The three reads run together; each one that fails is simply missing.
  QCoro::Task<std::optional<OrderDetailView>> detail = awaitOr(
      std::optional<OrderDetailView>(),
      [core, id]() -> QCoro::Task<std::optional<OrderDetailView>> { co_return co_await core->orderDetail(id); },
      "sale detail");
  QCoro::Task<std::optional<ReceiptView>> receipt = awaitOr(
      std::optional<ReceiptView>(),
      [core, id]() -> QCoro::Task<std::optional<ReceiptView>> { co_return co_await core->orderReceiptView(id); },
      "sale receipt");
  QCoro::Task<std::optional<OrderRefundsView>> refunds = awaitOr(
      std::optional<OrderRefundsView>(),
      [core, id]() -> QCoro::Task<std::optional<OrderRefundsView>> { co_return co_await core->listOrderRefunds(id); },
      "sale refunds");
  // All three reads have already started, so waiting for them in turn takes about as long as the
  // slowest: 100, 300 and 200 ms make roughly 300, not 600.
  const std::optional<OrderDetailView> d = co_await std::move(detail);
  const std::optional<ReceiptView> r = co_await std::move(receipt);
  const std::optional<OrderRefundsView> f = co_await std::move(refunds);
  // When sale A is selected and then B, A's late answer is dropped here.
  if (!still(live) || state().selectedId != id) co_return;
  setState(state().with({.detail = d, .receipt = r, .refunds = f, .detailLoading = false}));
}

QCoro::Task<> HistoryNotifier::loadQueuedReceipt(OrderId id) {
  const Live live = this->live();
  if (!still(live)) co_return;
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  std::optional<ReceiptView> receipt;
  try {
    receipt = co_await core->orderReceiptView(id);
  } catch (const KavroError&) {
    // The sale stays selected without a receipt, and no error is published.
    co_return;
  }
  if (!still(live) || state().selectedId != id) co_return;
  setState(state().with({.receipt = receipt}));
}

// Also cuts off reads under way: their id no longer equals the empty selectedId, so their answers
// are dropped.
void HistoryNotifier::clearSelection() {
  if (disposed()) return;
  setState(state().with({.selectedId = std::nullopt, .detail = std::nullopt, .receipt = std::nullopt,
                         .refunds = std::nullopt, .detailLoading = false}));
}

void HistoryNotifier::keepSelectionHonest() {
  if (disposed()) return;
  if (state().selectedId && !state().selected()) clearSelection();
}

QCoro::Task<> HistoryNotifier::reloadAfterVoid() {
  const Live live = this->live();
  if (!still(live)) co_return;
  // Remembered before load(), which may clear the selection when the sale is no longer in the new
  // rows; the user may also pick another sale meanwhile.
  const std::optional<OrderId> id = state().selectedId;
  co_await load();
  if (!still(live) || !id || state().selectedId != id) co_return;
  setState(state().with(
      {.detail = std::nullopt, .receipt = std::nullopt, .refunds = std::nullopt, .detailLoading = true}));
  // Calls loadDetail() directly because select() returns early for a sale that is already
  // selected.
  co_await loadDetail(*id);
}

QCoro::Task<> HistoryNotifier::loadProgramme() {
  const Live live = this->live();
  if (!still(live)) co_return;
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  LoyaltyProgrammeView programme(false, QString(), QString(), QString());
  try {
    programme = co_await core->loyaltySettings();
  } catch (const KavroError&) {
    // A failed read leaves loyaltyOffered as it was, which is false after a fresh build.
    co_return;
  }
  if (!still(live)) co_return;
  setState(state().with({.loyaltyOffered = programme.enabled()}));
}

void HistoryNotifier::refreshQuietly() {
  if (disposed()) return;
  // Acts on a change of the connectivity signal since it was last looked at, not on its difference
  // from `online` (which the sync status set): when the two disagree, comparing them would empty the
  // list and ask for page 1 on every tick.
  const bool signal = ref().read(connectivityProvider).online;
  const bool changed = signal != lastSignal_;
  // Updated in both scopes, so a change seen while the own till is shown is not taken for a new
  // one after switching to the branch.
  lastSignal_ = signal;
  const HistoryState& s = state();
  if (s.scope == OrdersScope::all) {
    // Ticks alone do not reload the branch. Going offline keeps the rows; coming back online
    // starts again from the first page unless a load is running.
    if (!changed) return;
    derive({.online = signal});
    if (signal && !state().loading) launch(loadAll(true), "order history");
    return;
  }
  // tick() stands first in the test, so screens_ hears of the tick even while a load runs.
  if (screens_.tick() && !s.loading) launch(loadTill(), "own till sales");
}

void HistoryNotifier::viewShown() {
  // shown() is called before the other tests, so it stays paired with hidden() whatever the scope.
  if (screens_.shown() && !disposed() && state().scope == OrdersScope::thisTill)
    launch(loadTill(), "own till sales");
}

void HistoryNotifier::viewHidden() {
  screens_.hidden();
  letHiddenRowsGo();
}

void HistoryNotifier::letHiddenRowsGo() {
  if (disposed() || !screens_.none() || state().scope != OrdersScope::thisTill) return;
  const HistoryState& s = state();
  // With a limit of 20, up to 21 rows are left alone, while 300 are cut to 21, or 22 when the
  // selected sale lies outside them.
  if (s.rows.size() <= s.visibleLimit + 1) return;
  // One past the limit keeps "show more" up; a search that hides every row keeps one, so the list
  // still reads "no match" rather than "no sales".
  QList<OrderSummaryView> kept = s.filtered.mid(0, s.visibleLimit + 1);
  if (kept.isEmpty()) kept.append(s.rows.first());
  const std::optional<OrderSummaryView> selected = s.selected();
  const auto isSelected = [&](const OrderSummaryView& row) { return row.id() == selected->id(); };
  // Without its row the selected sale would no longer be found by selected(). The lambda may
  // dereference selected because the test before it has ruled out an empty one.
  if (selected && std::none_of(kept.cbegin(), kept.cend(), isSelected)) kept.append(*selected);
  // The kept rows are no longer the whole till, so a new read is owed for when a screen shows
  // again.
  screens_.owe();
  derive({.rows = std::move(kept)});
  // After the frame whose rebuilds let go of the screens' copies.
  clock().postFrame([] { returnFreedMemory(); });
}

void HistoryNotifier::surfaceError(const KavroError& error) {
  if (disposed()) return;
  askReauthentication(error);
  showToast(UiText::fromError(error).of(*ref().read(bridgeProvider)), ChipTone::danger, QStringLiteral("xmark.circle"));
}

void HistoryNotifier::showToast(const QString& text, ChipTone tone, std::optional<QString> icon) {
  if (disposed()) return;
  ref().notifier(appToastProvider).show(text, icon, tone);
}

}  // namespace kavro
