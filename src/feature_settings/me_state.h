#pragma once
// The waiter's own bills: the open tickets this person serves, read on demand, and the floor's table
// labels read with them.

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/tickets.h"
#include "core_bridge/latest_call.h"
#include "state/provider.h"

namespace kavro {

// The open tickets served by `waiter`. A ticket names its waiter only by display name, so two staff
// with the same name see each other's bills; nobody signed in, or a ticket without a waiter, matches
// nothing.
QList<TicketView> billsOf(const QList<TicketView>& tickets, const std::optional<QString>& waiter);
class MeBillsNotifier : public Notifier<QList<TicketView>> {
 public:
  QList<TicketView> build(Ref&) override { return {}; }
  // A failed read keeps the list and lets the connectivity service probe again. Of overlapping loads
  // only the newest publishes. When a bill is on a table, the floor's labels are read too.
  QCoro::Task<> load();

 private:
  QCoro::Task<> loadTables();
  LatestCall latest_;
  LatestCall tablesLatest_;
};
extern NotifierProvider<MeBillsNotifier> meBillsProvider;

// The floor's table labels by table id, read with the bills: a bill on a table says which.
class MeTablesNotifier : public Notifier<QHash<TableId, QString>> {
 public:
  QHash<TableId, QString> build(Ref&) override { return {}; }
  void show(QHash<TableId, QString> labels) { setState(std::move(labels)); }
};
extern NotifierProvider<MeTablesNotifier> meTablesProvider;

}  // namespace kavro
