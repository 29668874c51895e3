#pragma once
// The orders tab's state: past sales of the user's own open till, or of the whole branch page by page,
// filtered and searched here (typing never asks the core), one sale selected with its detail, receipt
// and refunds. The branch list fetches further pages on its own while a search matches nothing, a
// bounded number per search text. Ticks and connectivity read the list again quietly.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/loyalty.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/till.h"
#include "core_bridge/uitext.h"
#include "design_system/chrome_values.h"
#include "feature_history/order_paging.h"
#include "state/copy_with.h"
#include "state/provider.h"
#include "state/screens_showing.h"

namespace kavro {

enum class OrdersScope { thisTill, all };
enum class OrdersFilter { all, dineIn, takeaway, online, voided };

bool filterMatches(OrdersFilter filter, const OrderSummaryView& sale);
// The rows that pass the filter and the search, newest first; rows whose time does not read keep
// their load order. The total is searched as its English money text whatever the language shown.
QList<OrderSummaryView> filterOrders(const QList<OrderSummaryView>& rows, OrdersFilter filter, const QString& search);

struct HistoryState {
  // Copied in many files: its copies, moves and == are compiled once, in history_state.cpp.
  HistoryState() = default;
  HistoryState(const HistoryState&);
  HistoryState(HistoryState&&) noexcept;
  HistoryState& operator=(const HistoryState&);
  HistoryState& operator=(HistoryState&&) noexcept;
  ~HistoryState();

  OrdersScope scope = OrdersScope::thisTill;
  QList<OrderSummaryView> rows;  // every row loaded for the scope, in load order
  bool loading = true;           // a whole-scope load runs
  bool loadingMore = false;      // a further branch page is on its way
  std::optional<UiText> error;
  bool online = true;  // the core said it was online at the last branch load
  bool loyaltyOffered = false;
  std::optional<TillStatsView> stats;
  qint64 serverTotal = 0;
  bool hasMore = false;
  QString search;  // as typed
  OrdersFilter filter = OrdersFilter::all;
  int visibleLimit = 20;  // rows shown in the own-till scope
  std::optional<OrderId> selectedId;
  std::optional<OrderDetailView> detail;
  std::optional<ReceiptView> receipt;
  std::optional<OrderRefundsView> refunds;
  bool detailLoading = false;

  // The loaded row with the selected id.
  std::optional<OrderSummaryView> selected() const;

  // A copy with the given fields replaced; the Change (each field above as a `Given`) is written from
  // them.
  struct Change;
  HistoryState with(const Change& change) const;

  // Derived from the fields above whenever they change.
  QList<OrderSummaryView> filtered;  // rows after filter and search, newest first

  friend bool operator==(const HistoryState&, const HistoryState&);
};

class HistoryNotifier : public Notifier<HistoryState> {
 public:
  HistoryState build(Ref& ref) override;

  // The scope from its start: the own till whole, or the branch's first page.
  QCoro::Task<> load();
  // The next branch page, or 20 more own-till rows.
  void showMore();
  void setScope(OrdersScope scope);
  void setFilter(OrdersFilter filter);
  void setSearch(const QString& text);
  // A screen reading this state shows or hides. The own till is read whole, so a tick reads it again
  // only while one shows (or none ever said); ticks while all are hidden read it once when one shows.
  // While all are hidden only the rows a screen would show first are kept: a day's sales are not held
  // for a tab nobody looks at.
  void viewShown();
  void viewHidden();
  void select(const OrderSummaryView& sale);
  void clearSelection();
  // After a refund or void: the list again and, while the same sale is selected, its detail.
  QCoro::Task<> reloadAfterVoid();
  // A core failure as a danger toast (asking for a new sign-in when the session lapsed).
  void surfaceError(const KavroError& error);
  void showToast(const QString& text, ChipTone tone, std::optional<QString> icon = std::nullopt);

 private:
  // Holds while this holder lives and has not been built again since the token was taken.
  struct Live {
    AliveToken alive;
    quint64 build;
  };
  Live live() const { return Live{alive(), build_}; }
  bool still(const Live& live) const { return live.alive && build_ == live.build; }

  QCoro::Task<> loadTill();
  QCoro::Task<> loadAll(bool reset);
  QCoro::Task<> loadDetail(OrderId id);
  QCoro::Task<> loadQueuedReceipt(OrderId id);
  QCoro::Task<> loadProgramme();
  void refreshQuietly();
  void seekMatch();
  void keepSelectionHonest();
  void letHiddenRowsGo();
  // Publishes the change with `filtered` worked out again.
  void derive(const HistoryState::Change& change);
  void askReauthentication(const KavroError& error);

  quint64 build_ = 0;
  OrderPager pager_;
  bool lastSignal_ = true;  // the connectivity signal's flag when last looked at
  ScreensShowing screens_;
};
extern NotifierProvider<HistoryNotifier> historyProvider;

}  // namespace kavro

// The Change of the states above, written from their fields.
#include "feature_history/history_state_change.h"
