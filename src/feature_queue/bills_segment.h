#pragma once
// The queue's bills: the branch's open table tickets that can be settled, ready ones first, as a
// table; a tap charges one or opens its bill through the role shell. On a wide screen a pane beside
// the table shows the selected ticket with the charge bar and the open-bill button.

#include <QCoro/QCoroTask>

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/tickets.h"
#include "design_system/status_value.h"
#include "feature_queue/queue_controller.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroBridge;
class KeyedChildren;
class NoticeBanner;
template <class T>
class KavroDataTable;

// The role shell's action: the ticket's bill page until it closes.
using OpenBill = std::function<QCoro::Task<>(QWidget* context, TicketView ticket)>;

// What a bill row shows: its title, status and tone, and why its charge is refused.
QString billTitle(KavroBridge& core, const TicketView& ticket, const QHash<TableId, QString>& tableLabels);
KavroStatus billStatus(KavroBridge& core, const TicketView& ticket);
// A bill's tone in the list: a ticket still waiting to be sent reads as such, whatever its status.
KavroTone billTone(const TicketView& ticket);
qint64 billAmount(const TicketView& ticket);
// None while the charge may go ahead.
std::optional<QString> billHoldHint(KavroBridge& core, const TicketView& ticket, bool hasTill);
// Split beside a pane on a tablet when the window less both gutters and the rail is at least 900.
bool billsSplit(bool phone, qreal windowWidth);

class BillsSegment : public QWidget {
  Q_OBJECT

 public:
  explicit BillsSegment(OpenBill onOpenBill, QWidget* parent = nullptr);

  KavroDataTable<TicketView>* table() const { return table_; }
  bool isSplit() const { return split_; }
  QWidget* pane() const;
  void tapRow(const TicketView& ticket);
  // Runs `action` unless one runs already.
  void guarded(std::function<QCoro::Task<>()> action);
  bool isBusy() const { return busy_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  QWidget* chargeFor(QWidget* parent, const TicketView& ticket);
  QCoro::Task<> charge(TicketView ticket);
  QCoro::Task<> open(TicketView ticket);
  QWidget* paneFooter(const TicketView& ticket);

  WidgetRef ref_;
  QueueController acts_;
  OpenBill onOpenBill_;
  bool busy_ = false;
  bool split_ = false;
  std::optional<TicketId> selectedId_;
  std::optional<TicketId> shownId_;  // the bill in the pane
  NoticeBanner* shiftNotice_ = nullptr;
  NoticeBanner* errorNotice_ = nullptr;
  KavroDataTable<TicketView>* table_ = nullptr;
  KeyedChildren* pane_ = nullptr;
};

}  // namespace kavro
