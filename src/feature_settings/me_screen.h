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
#include "design_system/status_value.h"
#include "feature_settings/me_state.h"
#include "toolkit/clock.h"
#include "feature_settings/page_pieces.h"
#include "state/provider.h"
#include "feature_settings/settings_controller.h"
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

// A bill's title: the guest's name, else the ticket's label, else its id.
QString meBillTitle(const TicketView& ticket);
// The table the bill is on (its label on the floor), the round (when past the first) and the opening
// stamp.
// Whether the bill was opened on the day of `now` (the device's day).
bool openedToday(const TicketView& ticket, WallTime now);
QString meBillSubtitle(KavroBridge& core, const TicketView& ticket,
                       const std::optional<QString>& tableLabel = std::nullopt);
// Ready wins over waiting to sync; otherwise no pill.
std::optional<KavroStatus> meBillStatus(KavroBridge& core, const TicketView& ticket);

class MeScreen : public DeviceRowsPage {
 public:
  explicit MeScreen(QWidget* parent = nullptr);
  // The bills listed, in order (their ids).
  QList<TicketId> billIds() const;
  KavroListRow* billRow(const TicketId& id) const;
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
  SettingsController acts_;
  KavroPageScaffold* scaffold_ = nullptr;
  QList<KavroSectionHeader*> headers_;
  SyncFigure* count_ = nullptr;
  KavroRoleText* countText_ = nullptr;
  QWidget* billsHost_ = nullptr;
  // The bills the rows were built from, and the language they were built in.
  std::optional<std::tuple<QList<TicketView>, QHash<TableId, QString>, QString>> shown_;
  KavroListRow* printer_ = nullptr;
  KavroListRow* diagnostics_ = nullptr;
  KavroListRow* legal_ = nullptr;
  NoticeBanner* error_ = nullptr;
};

}  // namespace kavro
