#pragma once
// One order in full, read-only: an open table ticket (the bills pane) or an online order (the online
// pane and its details sheet). A scrolling body of cards above an optional footer the caller gives.

#include <QString>
#include <QWidget>

#include <optional>

#include "core_bridge/generated/api/delivery.h"
#include "core_bridge/generated/api/tickets.h"
#include "state/widget_ref.h"

namespace kavro {

class QueueSheetScaffold;

class TicketDetailsSheet : public QWidget {
  Q_OBJECT

 public:
  TicketDetailsSheet(TicketView ticket, std::optional<QString> tableLabel, QWidget* footer = nullptr,
                     QWidget* parent = nullptr);
  void setTicket(TicketView ticket, std::optional<QString> tableLabel);

 private:
  void rebuild();
  WidgetRef ref_;
  TicketView ticket_;
  std::optional<QString> tableLabel_;
  QWidget* footer_;
  QueueSheetScaffold* scaffold_ = nullptr;
};

class DeliveryDetailsSheet : public QWidget {
  Q_OBJECT

 public:
  explicit DeliveryDetailsSheet(DeliveryOrderView order, QWidget* footer = nullptr, QWidget* parent = nullptr);
  // The same order read again: the body is built anew, the footer stays.
  void setOrder(DeliveryOrderView order);

 private:
  void rebuild();
  WidgetRef ref_;
  DeliveryOrderView order_;
  QWidget* footer_;
  QueueSheetScaffold* scaffold_ = nullptr;
};

}  // namespace kavro
