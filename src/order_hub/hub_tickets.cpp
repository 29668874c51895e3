// The hub's ticket and bill operations: each makes its core call, reads again what the core may have
// changed (the tickets, the floor) and says the outcome.
#include "core_bridge/generated/kavro_bridge.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "toolkit/async.h"

namespace kavro {

// ---- tickets and bills -----------------------------------------------------------------------------

QCoro::Task<> OrderNotifier::voidTicket(QString ticketId, std::optional<QString> reason) {
  const AliveToken alive = this->alive();
  // The coroutine holds its own shared pointer, so the bridge outlives the wait even if the
  // notifier goes away meanwhile.
  const std::shared_ptr<KavroBridge> core = core_;
  std::optional<QString> tableId;
  // The table is looked up before the core call, since the list read again afterwards may no
  // longer hold the ticket. It stays none when the ticket has no table or is not in the list.
  for (const TicketView& ticket : state().openTickets) {
    if (ticket.id() == ticketId) tableId = ticket.tableId();
  }
  bool voided = false;
  // Two results to keep apart: answered is false after a KavroError, which shown has already told
  // the user; voided is the core's own answer and can be false without any error.
  const bool answered = co_await shown([&]() -> QCoro::Task<> { voided = co_await core->voidTicket(ticketId, reason); });
  if (!alive || !answered) co_return;
  // A ticket the core kept open keeps its table taken.
  if (voided && tableId) {
    QCoro::Task<> free = ref().notifier(floorProvider).freeTableLocally(*tableId);
    co_await std::move(free);
    if (!alive) co_return;
  }
  co_await loadOpenTickets();
  if (!alive) co_return;
  co_await ref().notifier(floorProvider).loadFloor();
  // Reached with voided false only when the call went through but the core kept the ticket, so
  // this toast never doubles the one from shown.
  if (alive && !voided) {
    showToast(text(QStringLiteral("err.generic")),
              {.icon = QStringLiteral("exclamationmark.triangle"), .tone = ChipTone::warning});
  }
}

QCoro::Task<> OrderNotifier::voidTicketLine(QString ticketId, QString lineId, std::optional<QString> reason) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  const bool answered = co_await shown([&]() -> QCoro::Task<> { co_await core->voidTicketLine(ticketId, lineId, reason); });
  if (alive && answered) co_await loadOpenTickets();
}

QCoro::Task<> OrderNotifier::setBillCustomer(QString ticketId, std::optional<CustomerView> customer) {
  std::optional<QString> customerId;
  if (customer) customerId = customer->customerId();
  try {
    // Nothing is awaited between this call and the handler, so fail needs no alive check here.
    core_->setTicketCustomer(ticketId, customerId);
  } catch (const KavroError& error) {
    fail(error);
    co_return;
  }
  co_await loadOpenTickets();
}

QCoro::Task<> OrderNotifier::startNewBill(QString guestName, std::optional<CustomerView> customer) {
  CartNotifier& counter = cartOf(std::nullopt);
  // With no active ticket, the next fired round does not join the last bill's ticket.
  counter.selectTicket(std::nullopt);
  std::optional<QString> customerId;
  if (customer) customerId = customer->customerId();
  // The customer is passed even when none, which clears the last bill's customer; leaving the
  // field out would keep it.
  std::function<CartMeta(const CartMeta&)> change = [name = guestName.trimmed(), customerId](const CartMeta& meta) {
    // Given as a text, so a blank name replaces the last bill's.
    return cartMetaWith(meta, {.name = name, .customerId = customerId});
  };
  QCoro::Task<bool> write = counter.updateMeta(std::move(change));
  co_await std::move(write);
}

QCoro::Task<> OrderNotifier::afterBillCharged(QString ticketId) {
  const AliveToken alive = this->alive();
  std::optional<QString> tableId;
  for (const TicketView& ticket : state().openTickets) {
    if (ticket.id() == ticketId) tableId = ticket.tableId();
  }
  if (tableId) {
    QCoro::Task<> bus = ref().notifier(floorProvider).busTableLocally(*tableId);
    co_await std::move(bus);
    if (!alive) co_return;
  }
  // The table was marked before these reads, and the shell is refreshed once both have ended.
  co_await whenAll(loadOpenTickets(), ref().notifier(floorProvider).loadFloor());
  if (alive) refreshShell();
}

}  // namespace kavro
