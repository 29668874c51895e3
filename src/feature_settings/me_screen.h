#pragma once
// The waiter's own page: who is signed in, the open bills this person serves, the table tickets still
// waiting to sync, this device's rows and the personal preferences with sign-out.

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>
#include <tuple>
#include <utility>

#include "core_bridge/generated/api/tickets.h"
#include "core_bridge/latest_call.h"
#include "design_system/status_value.h"
#include "feature_settings/page_pieces.h"
#include "state/provider.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroBridge;
class KavroButton;
class KavroCard;
class KavroListRow;
class KavroPageScaffold;
class KavroSectionHeader;
class NoticeBanner;
class KavroRoleText;
class SignOutBlock;
class SyncFigure;

// The open tickets served by `waiter`. A ticket names its waiter only by display name, so two staff
// with the same name see each other's bills; nobody signed in, or a ticket without a waiter, matches
// nothing.
QList<TicketView> billsOf(const QList<TicketView>& tickets, const std::optional<QString>& waiter);
// A bill's title: the guest's name, else the ticket's label, else its id.
QString meBillTitle(const TicketView& ticket);
// The table the bill is on (its label on the floor), the round (when past the first) and the opening
// stamp.
QString meBillSubtitle(KavroBridge& core, const TicketView& ticket,
                       const std::optional<QString>& tableLabel = std::nullopt);
// Ready wins over waiting to sync; otherwise no pill.
std::optional<KavroStatus> meBillStatus(KavroBridge& core, const TicketView& ticket);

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
class MeTablesNotifier : public Notifier<QHash<QString, QString>> {
 public:
  QHash<QString, QString> build(Ref&) override { return {}; }
  void show(QHash<QString, QString> labels) { setState(std::move(labels)); }
};
extern NotifierProvider<MeTablesNotifier> meTablesProvider;

class MeScreen : public DeviceRowsPage {
 public:
  explicit MeScreen(QWidget* parent = nullptr);
  // The bills listed, in order (their ids).
  QStringList billIds() const;
  KavroListRow* billRow(const QString& id) const;
  SyncFigure* billCount() const { return count_; }
  KavroRoleText* billCountText() const { return countText_; }
  NoticeBanner* errorBanner() const { return error_; }
  // Pull to refresh: the server pull, then the bills and the sync state together.
  QCoro::Task<> refresh();
  void rebuild();

 private:
  QWidget* buildBody();
  QCoro::Task<> signOut();
  void openSync();
  WidgetRef ref_;
  KavroPageScaffold* scaffold_ = nullptr;
  QList<KavroSectionHeader*> headers_;
  SyncFigure* count_ = nullptr;
  KavroRoleText* countText_ = nullptr;
  QWidget* billsHost_ = nullptr;
  // The bills the rows were built from, and the language they were built in.
  std::optional<std::tuple<QList<TicketView>, QHash<QString, QString>, QString>> shown_;
  KavroListRow* printer_ = nullptr;
  KavroListRow* diagnostics_ = nullptr;
  KavroListRow* legal_ = nullptr;
  NoticeBanner* error_ = nullptr;
};

}  // namespace kavro
