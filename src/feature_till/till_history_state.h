#pragma once
// The past tills: the branch's tills read once when the page opens (a failed read keeps the list it
// had), each till's orders read on its first expansion and kept, one report fetch at a time with its
// toasts, and order reprints with their toasts (a second tap while that order prints does nothing).

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/till.h"
#include "core_bridge/generated/api/till_review.h"
#include "design_system/tokens/kavro_colors.h"
#include "core_bridge/uitext.h"
#include "state/copy_with.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;

struct TillHistoryState {
  QList<TillSummaryView> tills;
  bool loading = false;
  std::optional<UiText> loadError;
  std::optional<QString> reportLoadingId;
  QHash<QString, QList<OrderSummaryView>> ordersByTill;
  QHash<QString, UiText> ordersErrors;
  std::optional<QString> ordersLoadingId;

  // A copy with the given fields replaced; the Change (each field above as a `Given`) is written from
  // them.
  struct Change;
  TillHistoryState with(const Change& change) const;
  bool operator==(const TillHistoryState&) const = default;
};

class TillHistoryNotifier : public Notifier<TillHistoryState> {
 public:
  TillHistoryState build(Ref& ref) override;
  QCoro::Task<> load();
  QCoro::Task<> loadTillOrders(QString tillId);
  // None while another report is being fetched, or when the fetch failed (toasted).
  QCoro::Task<std::optional<TillReportView>> fetchReport(QString tillId);
  QCoro::Task<> printOrder(OrderSummaryView order);
  bool printing(const OrderId& orderId) const { return printing_.contains(orderId); }

 private:
  void toast(const char* key, const char* icon, ChipTone tone);
  std::shared_ptr<KavroBridge> core_;
  QSet<OrderId> printing_;
};
extern NotifierProvider<TillHistoryNotifier> tillHistoryProvider;

// The length cell: the time since opening while open; "—" when the opening stamp does not parse; the
// time since opening when only the closing stamp does not; never below 0.
QString tillLengthText(KavroBridge& core, const TillSummaryView& till);

}  // namespace kavro

// The Change of the states above, written from their fields.
#include "feature_till/till_history_state_change.h"
