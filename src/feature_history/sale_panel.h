#pragma once
// One past sale: its state notes, the sold lines with their modifiers, the totals, the refunds so far
// and the acts on it: reprint, refund lines and void the whole sale. It stands beside the list on a
// wide tablet and inside the sale page elsewhere, reading the selected sale's detail, receipt and
// refunds from the history; after a refund or void the history reads the sale again.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/customers.h"
#include "core_bridge/generated/api/orders.h"
#include "design_system/list_row.h"
#include "feature_history/act_sheet_parts.h"
#include "feature_history/sale_controller.h"
#include "state/widget_ref.h"

class QVBoxLayout;

namespace kavro {

class KavroBridge;
class KavroButton;
class KavroHeader;
class KavroHeaderAction;

// The time (isolated), the time note, the order type and its note, the payment label and its note.
QString saleMeta(KavroBridge& core, const OrderSummaryView& sale);
// The size and the modifiers of a sold line; a priced modifier shows its signed price. None without
// any.
std::optional<QString> saleMods(const OrderDetailLineView& line, KavroBridge& core, const QString& currency);
// The totals block: the detail's figures when loaded, else the summary's, with what only the receipt
// knows (service, tip, delivery) from the receipt. Each line's object name is its key.
struct SaleTotalLine {
  QString key;
  KavroSummaryLineData data;
};
QList<SaleTotalLine> saleTotals(KavroBridge& core, const OrderSummaryView& sale,
                                const std::optional<OrderDetailView>& detail,
                                const std::optional<ReceiptView>& receipt, const QString& currency);

// What the panel shows of the history's selected sale.
struct SaleFacts {
  std::optional<OrderDetailView> detail;
  std::optional<ReceiptView> receipt;
  std::optional<OrderRefundsView> refunds;
  bool detailLoading = false;
  bool loyaltyOffered = false;
  friend bool operator==(const SaleFacts&, const SaleFacts&) = default;
};

// How the panel asks a manager for an act on its sale: the manager's PIN sheet over the panel
// (`askManager`); tests put their own asker in its place.
using SaleAskerFactory = std::function<ManagerAsker(QWidget* context, const OrderId& orderId)>;
extern Provider<SaleAskerFactory> saleAskerProvider;

// The sale's customer: a tap opens the card, or the customer sheet to attach one; the end tile
// detaches. Shown when there is a customer or the user may attach one.
class SaleCustomerRow : public QWidget {
 public:
  explicit SaleCustomerRow(OrderId saleId, QWidget* parent = nullptr);
  const std::optional<CustomerView>& customer() const { return customer_; }
  KavroListRow* row() const { return row_; }
  // Attaches the customer (none detaches), then reads the row again.
  void set(const std::optional<CustomerView>& customer);

 private:
  void rebuild();
  WidgetRef ref_;
  OrderId saleId_;
  std::optional<CustomerView> customer_;
  KavroListRow* row_ = nullptr;
};

class SalePanel : public QWidget {
 public:
  // `onClose` (the wide layout's) adds a close action to the panel's own header; without `header`
  // the page around it shows the title.
  SalePanel(OrderSummaryView sale, std::function<void()> onClose, bool header, QWidget* parent = nullptr);
  ~SalePanel() override;

  const OrderSummaryView& sale() const { return acts_.sale(); }
  // A new selection: the same panel shows another sale.
  void setSale(const OrderSummaryView& sale);

  // The acts, as the buttons run them.
  QCoro::Task<> reprint();
  // The sale's receipt in the preview sheet.
  QCoro::Task<> previewReceipt();
  QCoro::Task<> refund();
  QCoro::Task<> voidSale();
  bool reprinting() const { return acts_.reprinting(); }
  // The loyalty sheet for this sale.
  void addPoints();

 private:
  void rebuild();
  ManagerAsker manager();
  void fillLines(QVBoxLayout* column, KavroBridge& core, const QString& currency, const SaleFacts& facts);
  void fillActions(QVBoxLayout* column, KavroBridge& core, const SaleFacts& facts);

  std::function<void()> onClose_;
  bool header_;
  WidgetRef ref_;
  SaleController acts_;
  KavroHeader* headerView_ = nullptr;
  KavroHeaderAction* close_ = nullptr;
  QWidget* body_ = nullptr;  // made anew on every rebuild
  QVBoxLayout* column_;
};

}  // namespace kavro
