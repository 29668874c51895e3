#pragma once
// The bills tab: the branch's live open tickets, the signed-in waiter's own first, each opening its
// bill page; without a floor plan it also starts new counter bills.

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "core_bridge/generated/api/customers.h"
#include "core_bridge/generated/api/tickets.h"
#include "design_system/list_row.h"
#include "feature_floor/bills_controller.h"
#include "state/widget_ref.h"
#include "toolkit/clock.h"

namespace kavro {

class KavroBridge;
class KavroPageScaffold;
struct OrderState;

namespace bill {

// Ready tickets first, then by the opened stamp as text (oldest first); the others keep no order.
bool sortsBefore(const TicketView& a, const TicketView& b);
// The live tickets split into the signed-in waiter's (names trimmed, compared case-sensitively; none
// when the name is blank) and the others, each sorted.
struct BillGroups {
  QList<TicketView> mine;
  QList<TicketView> others;
};
BillGroups groupBills(const QList<TicketView>& tickets, const QString& displayName);
// The highest round of the ticket's lines, 0 without lines.
int highestRound(const TicketView& ticket);
// A row of the bills tab.
KavroListRowData billRowData(KavroBridge& core, const TicketView& ticket, const std::optional<QString>& tableLabel,
                             const QString& currency, WallTime now, const QString& locale);

}  // namespace bill

class BillsScreen : public QWidget {
 public:
  explicit BillsScreen(QWidget* parent = nullptr);
  ~BillsScreen() override;

  KavroPageScaffold* page() const { return page_; }
  QWidget* body() const { return body_; }
  // Pushes the ticket's bill page and waits for it.
  QCoro::Task<> open(TicketView ticket);
  // Asks a guest name and a customer; then prepares the counter cart and opens the selling page.
  QCoro::Task<> newBill();

 private:
  void rebuild();
  BillsViews views();

  WidgetRef ref_;
  BillsController acts_;
  KavroPageScaffold* page_;
  QWidget* host_;
  QPointer<QWidget> body_;
  QString builtKey_;
  Timer repaint_;
};

// The new-bill sheet: the guest name and the customer. Closes with the name (any text) on submit or
// continue; the chosen customer stays readable after it closed.
class NewBillSheet : public QWidget {
 public:
  explicit NewBillSheet(std::shared_ptr<std::optional<CustomerView>> chosen, QWidget* parent = nullptr);
  QString name() const;
  void choose(const std::optional<CustomerView>& customer);

 private:
  void rebuild();

  WidgetRef ref_;
  std::shared_ptr<std::optional<CustomerView>> chosen_;
  class KavroTextController* name_;
  class KavroClippedText* heading_;
  class KavroField* field_;
  class OrderCustomerRow* customer_;
  class KavroButton* go_;
};

}  // namespace kavro
