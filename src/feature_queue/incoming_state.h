#pragma once
// The queue tab's state: the branch's open table tickets (bills waiting to be charged) with the floor
// plan's table labels, and the active online orders with the delivery settings, a busy mark and a
// notice per order. Every decision about an order is the core's; this holder keeps stale answers out,
// lets a running accept or step win over a read, and turns failures into texts. It lives as long as
// the container: the role shell reads its badge and asks for its loads.

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core_bridge/generated/api/delivery.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/tickets.h"
#include "core_bridge/uitext.h"
#include "design_system/tokens/kavro_colors.h"
#include "state/copy_with.h"
#include "state/provider.h"

namespace kavro {

enum class QueueSegment { bills, online, kitchen };

struct OrderNotice {
  QString orderId;  // an online order's own id, which a sale's `OrderId` is not
  UiText text;
  bool operator==(const OrderNotice&) const = default;
};

struct IncomingState {
  std::optional<QueueSegment> segment;  // none until the tab was entered
  bool isBusy = false;                  // a decline, cancel or accepting change runs
  QStringList busyOrderIds;             // accepts and steps running, in the order they started
  bool ticketsLoaded = false;
  std::optional<UiText> error;
  QList<DeliveryOrderView> deliveryOrders;
  bool isLoadingDelivery = false;
  bool onlineStale = false;  // the last read failed offline or transiently; the list is the previous one
  std::optional<DeliverySettingsView> deliverySettings;
  QList<OrderNotice> notices;  // at most one per order
  QList<TicketView> openTickets;
  QHash<TableId, QString> tableLabels;
  bool hasFloor = false;
  // The online order a person asked to see (an alert's View): the online segment brings it before
  // them once it has it, then forgets it.
  std::optional<QString> shownOrderId;

  // "open" and "ready" tickets, ready ones first, then oldest first; ties keep the core's order.
  QList<TicketView> settleableTickets() const;
  // The preparation times offered on accepting the order; none without settings.
  std::optional<QList<qint64>> prepChoices(const DeliveryOrderView& order) const;
  int billsReadyCount() const;
  int onlineNewCount() const;
  int queueBadge() const { return billsReadyCount() + onlineNewCount(); }
  const UiText* noticeFor(const QString& orderId) const;

  // A copy with the given fields replaced; the Change (each field above as a `Given`) is written from
  // them.
  struct Change;
  IncomingState with(const Change& change) const;
  bool operator==(const IncomingState&) const = default;
};

class IncomingNotifier : public Notifier<IncomingState> {
 public:
  IncomingState build(Ref& ref) override;

  // Sets the segment when one is given, clears the error and starts the three loads.
  void enter(std::optional<QueueSegment> segment);
  void setSegment(QueueSegment segment);
  // The online segment, showing the order of that id; `orderShown` once it did.
  void showOrder(QString orderId);
  void orderShown(const QString& orderId);
  QCoro::Task<> reload();
  QCoro::Task<> loadDeliveryOrders();
  QCoro::Task<> loadOpenTickets();
  QCoro::Task<> loadFloorLabels();

  // `readyIn`: the chosen preparation time in minutes; what it exceeds the default by is sent.
  QCoro::Task<> acceptDelivery(DeliveryOrderView order, std::optional<qint64> readyIn);
  QCoro::Task<> stepDelivery(DeliveryOrderView order, QString target);
  // Both answer true when the order was ended, or a conflict was handled.
  QCoro::Task<bool> declineDelivery(DeliveryOrderView order, QString reason);
  QCoro::Task<bool> cancelDelivery(DeliveryOrderView order, std::optional<QString> reason, bool restoreInventory);
  // `kind` is "in_mall" or "outside"; `mode` the channel's current mode.
  QCoro::Task<> cycleAccepting(QString kind, QString mode);

  void clearError();
  void clearNotice(const QString& orderId);
  void showToast(const QString& message, const QString& icon, ChipTone tone = ChipTone::neutral);

 private:
  void seenIncoming();
  QCoro::Task<bool> cancel(DeliveryOrderView order, std::optional<QString> reason, bool restore,
                           std::optional<QString> toastKey);
  QCoro::Task<bool> applyConflict(DeliveryOrderView order, KavroError error, std::optional<QString> target);
  QCoro::Task<> stepOrAccept(DeliveryOrderView order, QString target, bool accepting, std::optional<qint64> readyIn);
  QCoro::Task<> readSettings();
  void replace(const DeliveryOrderView& updated);
  void notice(const QString& orderId, const UiText& text);
  void setBusy(const QString& orderId, bool on);
  QList<DeliveryOrderView> holdingBusy(const QList<DeliveryOrderView>& fresh) const;
  void discardRead(qint64 read);
  UiText fail(const KavroError& error);
  void reportQuietly(const KavroError& error);
  QString refSuffix(const DeliveryOrderView& order) const;

  qint64 deliverySeq_ = 0;
  qint64 deliveryLoadSeq_ = 0;
  qint64 ticketSeq_ = 0;
};
extern NotifierProvider<IncomingNotifier> incomingProvider;

}  // namespace kavro

// The Change of the states above, written from their fields.
#include "feature_queue/incoming_state_change.h"
