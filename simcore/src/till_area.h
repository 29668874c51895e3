#pragma once
// The tills as the store holds them: one teller's shift on one device's drawer, its opening float,
// the lock that keeps one drawer to one open till, the cash moved in and out, the notices of cash
// taken beyond what the drawer holds, the attendance punch and the sync of a till's writes. An area
// over the store: every change is one write announced as "tills" (and "cash_movements").

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/device.h"
#include "core_bridge/generated/api/drawer.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/sync.h"
#include "core_bridge/generated/api/till.h"
#include "core_bridge/generated/api/types.h"
#include "money.h"

namespace simcore {

class Outbox;
class Store;
struct StaffMember;

// What the till area needs of the signed-in person's session.
struct TillCaller {
  QString staffId;
  std::function<QString(const QString&)> tr;  // texts in the session's language
  std::function<QString(qint64)> money;       // amounts in the branch's currency
};

class TillArea {
 public:
  TillArea(Store& store, TillCaller caller);

  // Largest amount a float or a cash movement may be: keeps every sum far inside 64 bits.
  static constexpr qint64 kMaxAmountMinor = money::kMaxAmountMinor;
  // A bill open longer than this counts as old.
  static constexpr qint64 kOldBillHours = 12;

  // The code this device goes by now (what a till opened here records for its report), and its identity,
  // which makes a till this device's whatever its code.
  QString deviceCode() const;
  QString deviceId() const;
  // The caller's open till on this device.
  std::optional<kavro::TillView> ownOpenTill() const;
  // The caller's open till on another device.
  std::optional<kavro::TillElsewhereView> elsewhere() const;
  // Locked while another person's till is open on this drawer (no opening here) or while the
  // caller's own till is open on another device (opening here answers with that till).
  kavro::TillLockView lock() const;
  // The cash the last till closed on this device left in the drawer, else the branch's float.
  qint64 suggestedOpeningMinor() const;
  // Bills still open from before the caller's shift (all of them before it opens); none when there
  // are no open bills at all.
  std::optional<kavro::OpenBillsNoticeView> openBillsNotice() const;

  kavro::OpenTillOutcome open(qint64 openingMinor, const std::optional<QString>& reason, Outbox& outbox);
  // Closes another open till without a count; never one open on this device.
  void forceClose(const QString& tillId, const QString& reason, Outbox& outbox);

  // Every till of the branch, or the caller's own, newest first.
  QList<kavro::TillSummaryView> tills(bool wholeBranch) const;
  // The open tills of the branch, this device's first.
  QList<kavro::BranchOpenTillView> branchOpenTills() const;

  // The movements of the caller's open till, oldest first (none without one).
  QList<kavro::CashMovementView> movements() const;
  QList<kavro::BranchPersonView> people() const;
  kavro::CashMovementView recordMovement(qint64 amountMinor, const QString& note, const std::optional<QString>& kind,
                                         const std::optional<QString>& reference, Outbox& outbox);
  // Cash given to a person against their pay: taken out of the drawer.
  kavro::CashMovementView recordAdvance(qint64 amountMinor, const QString& note, const QString& personId,
                                        Outbox& outbox);
  // Each notice of the caller's open till once.
  QStringList takePayOutNotices();
  // Float, cash taken for the till's sales less cash refunded, and the movements.
  qint64 expectedCashMinor(const QString& tillId) const;

  // Sales and order count of the listed orders that the store holds for the caller's open till.
  kavro::TillStatsView stats(const QList<kavro::OrderSummaryView>& orders) const;

  // The sync of the caller's open till's writes, from its opening on.
  kavro::TillOpenSyncView openSync(const Outbox& outbox, bool online);
  // Puts the refused writes of one of the caller's tills back for sending; how many.
  quint32 retryOutbox(const QString& tillId, Outbox& outbox);

  // Tills open on this device, which a reconfiguration would leave without their drawer.
  QList<kavro::ReconfigureBlockerView> reconfigureBlockers() const;

  bool punchOn() const;
  // Clocks `person` in, or out when their last punch was in.
  kavro::TillPunchView punch(const StaffMember& person, const std::function<QString(const QString&)>& timeOf,
                             const std::function<QString(qint64)>& elapsed, Outbox& outbox);

 private:
  struct OpenTill;
  // The caller's open till on this device, or on another one.
  std::optional<OpenTill> openTillOf(bool onThisDevice) const;
  OpenTill requireOwnTill() const;
  QString insertMovement(const QString& tillId, const QString& kind, qint64 amountMinor, const QString& note,
                      const std::optional<QString>& personId, const std::optional<QString>& reference);
  kavro::CashMovementView movementView(const QString& id) const;
  void noteIfShort(const QString& tillId, qint64 takenMinor);

  Store& store_;
  TillCaller caller_;
};

}  // namespace simcore
