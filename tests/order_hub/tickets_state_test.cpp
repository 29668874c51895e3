// The tickets' voids and new bills: the table freed only when the core voided, the counter cart cleared.
#include <gtest/gtest.h>

#include "app_core/app_toast.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "order_hub/table_scope.h"
#include "order_hub/tickets_state.h"

namespace kavro {
namespace {

using namespace test;

// ---- tickets and bills -----------------------------------------------------------------------------

struct VoidRow {
  const char* name;
  std::optional<TableId> tableId;
  bool answer;
  QStringList calls;  // up to the reloads
  std::optional<ChipTone> toast;
};

class TicketVoids : public ::testing::TestWithParam<VoidRow> {};

TEST_P(TicketVoids, TheTableIsFreedOnlyWhenTheCoreVoided) {
  const VoidRow& row = GetParam();
  TableScope scope;
  scope.core->tickets = {test::ticket(QStringLiteral("t1"), QStringLiteral("open"), test::wireOf(row.tableId))};
  scope.loaded();
  TicketsNotifier& bills = scope.tickets();
  auto read = bills.loadOpenTickets();
  scope.run(read);
  scope.core->calls.clear();
  scope.voidAnswer = row.answer;
  auto voided = bills.voidTicket(TicketId(QStringLiteral("t1")), std::nullopt);
  scope.run(voided);
  EXPECT_EQ(scope.core->calls.mid(0, row.calls.size()), row.calls);
  EXPECT_EQ(scope.core->calls.mid(row.calls.size(), 2),
            (QStringList{QStringLiteral("listOpenTickets"), QStringLiteral("floorLayout")}));
  EXPECT_EQ(scope.toast() ? std::optional(scope.toast()->tone) : std::nullopt, row.toast);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TicketVoids,
    ::testing::Values(VoidRow{"AtATable", kT1, true, {QStringLiteral("void t1"), QStringLiteral("mirror T1 free")}, {}},
                      VoidRow{"AtTheCounter", std::nullopt, true, {QStringLiteral("void t1")}, {}},
                      VoidRow{"KeptOpen", kT1, false, {QStringLiteral("void t1")}, ChipTone::warning}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tables, ANewBillClearsTheCounterCartsTicketAndEarlierCustomer) {
  TableScope scope;
  scope.loaded();
  OrderNotifier& hub = scope.hub();
  scope.metas.insert(QString(),
                     CartMeta({.name = QStringLiteral("Omar"), .customerId = QStringLiteral("c-1")}));
  hub.cartOf(CartPlace::counter()).selectTicket(TicketId(QStringLiteral("t1")));
  auto bill = scope.tickets().startNewBill(QStringLiteral(" Lina "), std::nullopt);
  scope.run(bill);
  EXPECT_EQ(scope.meta(QString()).name(), QStringLiteral("Lina"));
  EXPECT_EQ(scope.meta(QString()).customerId(), std::nullopt);
  EXPECT_EQ(scope.container.read(cartProvider(CartPlace::counter())).activeTicketId, std::nullopt);
}

}  // namespace
}  // namespace kavro
