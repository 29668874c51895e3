// The open tickets and bills: each act makes its core call, reads again what the core may have changed
// (the tickets, the floor) and says the outcome through the hub's call conventions.
#include "order_hub/tickets_state.h"

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "toolkit/async.h"

namespace kavro {

NotifierProvider<TicketsNotifier> ticketsProvider;

// Moves stay noexcept, as the implicit ones were: lists of states move their elements on growth.
static_assert(std::is_nothrow_move_constructible_v<TicketsState> && std::is_nothrow_move_assignable_v<TicketsState>);
TicketsState::TicketsState(const TicketsState&) = default;
TicketsState::TicketsState(TicketsState&&) noexcept = default;
TicketsState& TicketsState::operator=(const TicketsState&) = default;
TicketsState& TicketsState::operator=(TicketsState&&) noexcept = default;
TicketsState::~TicketsState() = default;

// Searches the list as last read. An unknown ticket and a ticket without a table both give
// nullopt, so callers need no separate check for either.
std::optional<TableId> TicketsNotifier::tableOf(const TicketId& ticketId) const {
  std::optional<TableId> tableId;
  for (const TicketView& ticket : state().openTickets) {
    if (ticket.id() == ticketId) tableId = ticket.tableId();
  }
  return tableId;
}

// ---- reads -----------------------------------------------------------------------------------------

QCoro::Task<> TicketsNotifier::loadOpenTickets() {
  co_await readOpenTickets();
}

QCoro::Task<bool> TicketsNotifier::readOpenTickets() {
  // Both are taken before the wait: the token tells afterwards whether this notifier still exists,
  // and the shared pointer keeps the core alive for the lambda even if the notifier goes
  // meanwhile.
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  std::optional<QList<TicketView>> tickets = co_await hub().quiet([&] { return core->listOpenTickets(); });
  if (!alive || !tickets) co_return false;
  // Copied after the wait rather than before it, so a state published in the meantime is not
  // overwritten with an older one.
  TicketsState next = state();
  next.openTickets = std::move(*tickets);
  setState(std::move(next));
  co_return true;
}

// ---- tickets and bills -----------------------------------------------------------------------------

QCoro::Task<> TicketsNotifier::voidTicket(TicketId ticketId, std::optional<QString> reason) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  OrderNotifier& hub = this->hub();
  // Looked up before the core call, because a voided ticket may be missing from the list once it
  // is read again.
  const std::optional<TableId> tableId = tableOf(ticketId);
  bool voided = false;
  // Two outcomes are kept apart: answered says whether the call went through, voided what the core
  // decided. With answered true and voided false the table is not freed, both lists are still read
  // again, and the warning comes last.
  const bool answered =
      co_await hub.shown([&]() -> QCoro::Task<> { voided = co_await core->voidTicket(ticketId, reason); });
  if (!alive || !answered) co_return;
  // A ticket the core kept open keeps its table taken.
  if (voided && tableId) {
    QCoro::Task<> free = ref().notifier(floorProvider).freeTableLocally(*tableId);
    co_await std::move(free);
    // Each wait may outlive the notifier, so the token is checked again before ref() or the state
    // is touched.
    if (!alive) co_return;
  }
  co_await loadOpenTickets();
  if (!alive) co_return;
  co_await ref().notifier(floorProvider).loadFloor();
  if (alive && !voided) {
    hub.showToast(hub.text(QStringLiteral("err.generic")),
                  {.icon = QStringLiteral("exclamationmark.triangle"), .tone = ChipTone::warning});
  }
}

QCoro::Task<> TicketsNotifier::voidTicketLine(TicketId ticketId, QString lineId, std::optional<QString> reason) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  const bool answered =
      co_await hub().shown([&]() -> QCoro::Task<> { co_await core->voidTicketLine(ticketId, lineId, reason); });
  // Only the tickets are read again here; the floor is left as it is.
  if (alive && answered) co_await loadOpenTickets();
}

QCoro::Task<> TicketsNotifier::setBillCustomer(TicketId ticketId, std::optional<CustomerView> customer) {
  std::optional<QString> customerId;
  if (customer) customerId = customer->customerId();
  try {
    // This core call does not suspend, so no token is needed around it. On an error the hub is
    // told and the list is not read again.
    core_->setTicketCustomer(ticketId, customerId);
  } catch (const KavroError& error) {
    hub().fail(error);
    co_return;
  }
  co_await loadOpenTickets();
}

QCoro::Task<> TicketsNotifier::startNewBill(QString guestName, std::optional<CustomerView> customer) {
  CartNotifier& counter = hub().cartOf(CartPlace::counter());
  // Done before the name and customer are written, so they do not land on a cart that still points
  // at the earlier ticket.
  counter.selectTicket(std::nullopt);
  std::optional<QString> customerId;
  if (customer) customerId = customer->customerId();
  // The closure owns copies of its values, as it is moved into the update. The name is trimmed
  // first: "  Bar 3 " becomes "Bar 3", and blanks alone become an empty text.
  std::function<CartMeta(const CartMeta&)> change = [name = guestName.trimmed(), customerId](const CartMeta& meta) {
    // Given as a text, so a blank name replaces the last bill's.
    return cartMetaWith(meta, {.name = name, .customerId = customerId});
  };
  QCoro::Task<bool> write = counter.updateMeta(std::move(change));
  co_await std::move(write);
}

QCoro::Task<> TicketsNotifier::afterBillCharged(TicketId ticketId) {
  const AliveToken alive = this->alive();
  // Read from the current list before the reload below can drop the charged ticket.
  const std::optional<TableId> tableId = tableOf(ticketId);
  if (tableId) {
    QCoro::Task<> bus = ref().notifier(floorProvider).busTableLocally(*tableId);
    co_await std::move(bus);
    if (!alive) co_return;
  }
  // The two reads do not depend on each other, so they are awaited together; the shell is
  // refreshed once both are done.
  co_await whenAll(loadOpenTickets(), ref().notifier(floorProvider).loadFloor());
  if (alive) hub().refreshShell();
}

}  // namespace kavro
