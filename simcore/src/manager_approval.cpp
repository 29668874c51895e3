/*
 * Records a manager's approval of one guarded act and later proves that a guarded call carries it.
 * Approving goes through the throttle, the PIN and the role's permission in that order, and only
 * then writes a row to manager_actions. The check afterwards trusts that row, not the view handed
 * back, and matches it by id, act, status and details.
 */
#include "manager_approval.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "core_bridge/generated/api/error.h"
#include "simcore/branch_area.h"
#include "simcore/demo_data.h"
#include "simcore/pin_throttle.h"
#include "simcore/sim_clock.h"
#include "simcore/store.h"

namespace simcore {

using namespace kavro;

namespace {

const QString kApprovalChannel = QStringLiteral("approval");
// Written by approve and searched for by require, so both must use this one word.
const QString kApproved = QStringLiteral("approved");

}  // namespace

ApprovalView ManagerApprovals::approve(const QString& pin, const QString& requesterId,
                                       const ApprovalRequest& request) {
  const QString typed = pin.trimmed();
  // Refused ahead of the throttle, so a PIN that is too short is not counted as a failure.
  if (typed.size() < 4) throw KavroError::validation(QStringLiteral("pin"), QStringLiteral("must be at least 4 digits"));
  const DemoData& data = DemoData::get();
  PinThrottle throttle(store_, kApprovalChannel, data.throttle);
  const qint64 now = SimClock::nowMs();
  // While a wait is running even the right PIN is refused, because no PIN is compared until it is
  // over.
  if (const quint32 wait = throttle.waitSeconds(now))
    throw KavroError::server(429, QStringLiteral("PIN_THROTTLED"), QString::number(wait));

  const BranchArea branch(store_);
  std::optional<StaffMember> approver;
  for (const StaffMember& member : branch.staff())
    if (data.matches(member.pin, typed)) approver = member;
  if (!approver) {
    // The failure that starts a wait is answered with the wait itself; earlier ones get "wrong
    // pin".
    if (const quint32 wait = throttle.recordFailure(now))
      throw KavroError::server(429, QStringLiteral("PIN_THROTTLED"), QString::number(wait));
    throw KavroError::validation(QStringLiteral("pin"), QStringLiteral("wrong pin"));
  }
  // Recorded before the role is looked at: a right PIN without the permission is forbidden, but is
  // no failed attempt.
  throttle.recordSuccess();
  if (!branch.permissionsOf(approver->role).can.contains(request.permission))
    throw KavroError::forbidden(QStringLiteral("APPROVAL"), QString());

  const QString id = QStringLiteral("ma-") + QUuid::createUuid().toString(QUuid::Id128).left(16);
  const QString at = SimClock::now().toString(Qt::ISODateWithMs);
  store_.write({QStringLiteral("manager_actions")}, [&](SQLite::Database& db) {
    SQLite::Statement q(db,
                        "INSERT INTO manager_actions (id, act, status, title, subtitle, ref_text, staff_id, "
                        "approved_by, amount_minor, created_at, decided_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sql::bind(q, 1, id);
    sql::bind(q, 2, request.act);
    sql::bind(q, 3, kApproved);
    sql::bind(q, 4, request.title);
    sql::bind(q, 5, approver->displayName);
    // The exact text that require compares later.
    sql::bind(q, 6, request.details);
    sql::bind(q, 7, requesterId.isEmpty() ? std::nullopt : std::optional<QString>(requesterId));
    sql::bind(q, 8, approver->id);
    sql::bind(q, 9, request.amountMinor);
    sql::bind(q, 10, at);
    // Created and decided share one stamp, since the approval is granted as it is asked for.
    sql::bind(q, 11, at);
    q.exec();
  });
  return ApprovalView(request.act, id, request.details, approver->displayName, request.amountMinor, std::nullopt,
                      std::nullopt);
}

void ManagerApprovals::require(const std::optional<ApprovalView>& approval, const QString& act,
                               const QString& details) const {
  if (approval) {
    SQLite::Statement q(store_.db(), "SELECT 1 FROM manager_actions WHERE id = ? AND act = ? AND status = ? AND ref_text = ?");
    // Only the id is taken from the view; act and details come from the guarded call.
    sql::bind(q, 1, approval->auxRef());
    sql::bind(q, 2, act);
    sql::bind(q, 3, kApproved);
    sql::bind(q, 4, details);
    if (q.executeStep()) return;
  }
  throw KavroError::forbidden(QStringLiteral("APPROVAL_REQUIRED"), QString());
}

QString billDiscountDetails(const QString& ticketId, const QString& discountId, const QString& kind, double value) {
  // The details are compared as text, so equal inputs must give equal text. QJsonObject keeps its
  // keys sorted and the compact form adds no blanks: ticket "T1", discount "d1", kind "percent"
  // and value 10 give {"discount":"d1","kind":"percent","ticket":"T1","value":10}.
  return QString::fromUtf8(
      QJsonDocument(QJsonObject{{"ticket", ticketId}, {"discount", discountId}, {"kind", kind}, {"value", value}})
          .toJson(QJsonDocument::Compact));
}

}  // namespace simcore
