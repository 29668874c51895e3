#pragma once
// The table of past sales (the orders tab, a till's report and a past till's orders) and the labels
// every view of a past sale uses: its status pill and rail, type, number and title, and the note of a
// voided, failed or queued sale. The rules themselves are `records/history_rules.h`; these put them
// in the core's words.

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/generated/api/orders.h"
#include "design_system/data_table.h"
#include "records/history_rules.h"

namespace kavro {

class KavroBridge;

using SaleState = history::SaleState;

KavroStatus orderStatus(KavroBridge& core, const OrderSummaryView& sale);
// The status tone beside the row; none for a paid sale.
std::optional<KavroTone> orderRail(KavroBridge& core, const OrderSummaryView& sale);
QString orderTypeLabel(KavroBridge& core, const QString& type);
QString saleNumber(KavroBridge& core, const OrderSummaryView& sale);
QString saleTitle(KavroBridge& core, const OrderSummaryView& sale);
// How the sale was paid: its method, or "Split" when more than one method paid it (a reconciling
// manager must not read a part-cash sale as card).
QString salePaymentLabel(KavroBridge& core, const OrderSummaryView& sale);

// Number, time, type, payment, total and status; the type goes first when space runs out, then the
// payment, the time and the status.
QList<KavroColumn<OrderSummaryView>> orderColumns(std::shared_ptr<KavroBridge> core, const QString& currency);

struct OrdersTableInputs {
  QString currency;
  KavroTableState<OrderSummaryView> state = KavroTableLoading{};
  KavroEmptyContent empty = {};
  std::function<void(const OrderSummaryView&)> onOpen = {};
  std::optional<OrderId> selectedId = std::nullopt;  // drawn selected
  QVariant query = {};  // the search and filter the rows answer (see KavroDataTableFields::query)
  // A small control at the end of each row (a reprint button).
  std::function<QWidget*(QWidget*, const OrderSummaryView&)> trailing = {};
  bool framed = false;
  bool fillHeight = false;  // scrolls inside the height it is given
  // None: stacked phone rows on a phone or below 600 wide; false: always the grid.
  std::optional<bool> phoneLayout = std::nullopt;
};

KavroDataTableFields<OrderSummaryView> ordersTableFields(std::shared_ptr<KavroBridge> core,
                                                         const OrdersTableInputs& inputs);

class OrdersTable : public QWidget {
 public:
  explicit OrdersTable(std::shared_ptr<KavroBridge> core, OrdersTableInputs inputs = {}, QWidget* parent = nullptr);
  // The owner's rebuild; rows that stay keep their widgets.
  void setInputs(OrdersTableInputs inputs);
  KavroDataTable<OrderSummaryView>* table() const { return table_; }

 private:
  std::shared_ptr<KavroBridge> core_;
  KavroDataTable<OrderSummaryView>* table_;
};

}  // namespace kavro
