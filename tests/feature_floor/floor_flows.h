#pragma once
// The floor's and the bill page's controllers without a widget: the hub on simcore's demo floor, a
// WidgetRef over its container, scripted views' answers, and tickets fired through simcore itself.

#include <QCoro/QCoroTask>

#include <optional>

#include "app_core/app_toast.h"
#include "core_bridge/uitext.h"
#include "order_hub/floor_state.h"
#include "order_hub/simcore_hub.h"
#include "order_hub/tickets_state.h"
#include "state/widget_ref.h"

namespace kavro::test {

inline QCoro::Task<> done() {
  co_return;
}

class FloorFlowsFixture : public ControllerFixture {
 protected:

  void run(QCoro::Task<> task) {
    launch(std::move(task), "floor flow");
    pump();
  }
  TicketsState tickets() { return container->read(ticketsProvider); }
  FloorState floorNow() { return container->read(floorProvider); }
  QString said() {
    const std::optional<ToastData> toast = container->read(appToastProvider);
    return toast ? toast->message : QString();
  }
  int toastId() {
    const std::optional<ToastData> toast = container->read(appToastProvider);
    return toast ? toast->id : 0;
  }
  QString text(const char* key) { return trKey(*core, QString::fromLatin1(key)); }
  // Two croissants fired at the table through simcore, then read by the hub: the ticket's id.
  TicketId fire(const char* id) {
    const TableId tableId{QString::fromLatin1(id)};
    settled(core->cartAdd(CartPlace(tableId).cart(), QStringLiteral("it-croissant"), QString(), 2));
    const TicketId ticket =
        settled(core->fireTicket(tableId, std::nullopt, std::nullopt, 2, std::nullopt, std::nullopt)).ticketId();
    run(container->notifier(ticketsProvider).loadOpenTickets());
    run(container->notifier(floorProvider).loadFloor());
    return ticket;
  }
};

}  // namespace kavro::test
