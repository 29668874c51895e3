/*
 * Turns a manager's PIN into a single-use approval and takes it back when the guarded act runs.
 * approve() resolves the PIN to a person through manager(), tests that person's permission and
 * inserts an approved row in manager_actions. The returned view carries the row's id, which
 * consume() later matches against the act, its ref and the same staffId_ before marking the row
 * used. The row in the store is the authority, so the other fields of the view a caller hands back
 * are not consulted.
 */
#include "approval_area.h"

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

const QString kApproved = QStringLiteral("approved");
const QString kUsed = QStringLiteral("used");

}  // namespace

ApprovalArea::ApprovalArea(Store& store, QString staffId, std::function<QString(const QString&)> tr)
    : store_(store), staffId_(std::move(staffId)), tr_(std::move(tr)) {}

// Looks the approver up by the row id in auxRef; an unknown id and a row without an approver both
// give nullopt.
std::optional<QString> ApprovalArea::approvedBy(const ApprovalView& approval) const {
  SQLite::Statement q(store_.db(), "SELECT approved_by FROM manager_actions WHERE id = ?");
  sql::bind(q, 1, approval.auxRef());
  return q.executeStep() ? sql::optText(q.getColumn(0)) : std::nullopt;
}

QString ApprovalArea::resourceOf(const QString& permission) {
  QString code = permission.toUpper();
  code.replace(QLatin1Char('.'), QLatin1Char('_'));
  return code;
}

StaffMember ApprovalArea::manager(const QString& typedPin) {
  const QString pin = typedPin.trimmed();
  // Refused before checkPin runs, so a PIN that is too short costs no attempt on the throttle.
  if (pin.size() < 4) throw KavroError::validation(QStringLiteral("pin"), QStringLiteral("must be at least 4 digits"));
  // Approval PINs are guessed at like sign-in PINs: the same rule, counted apart.
  PinThrottle throttle(store_, QStringLiteral("approval"), DemoData::get().throttle);
  const PinCheck check = BranchArea(store_).checkPin(pin, throttle);
  switch (check.outcome) {
    case PinCheck::Outcome::person:
      return *check.person;
    case PinCheck::Outcome::throttled:
      // The seconds left to wait travel as the error's detail text, as bare digits.
      throw KavroError::server(429, QStringLiteral("PIN_THROTTLED"), QString::number(check.waitSeconds));
    // An approval records one approver, so a PIN that fits several people cannot be attributed and
    // is refused.
    case PinCheck::Outcome::shared:
      throw KavroError::validation(QStringLiteral("pin"), QStringLiteral("this PIN belongs to more than one person"));
    case PinCheck::Outcome::wrong:
      break;
  }
  // Not unauthenticated: the signed-in person's session is fine, only the manager's PIN is wrong.
  throw KavroError::validation(QStringLiteral("pin"), QStringLiteral("wrong pin"));
}

bool ApprovalArea::holds(const StaffMember& member, const QString& permission) {
  return BranchArea(store_).permissionsOf(member.role).can.contains(permission);
}

ApprovalView ApprovalArea::approve(const QString& typedPin, const GuardedAct& act, const QString& title,
                                   const std::function<bool(const StaffMember&)>& covers) {
  const std::optional<StaffMember> manager = this->manager(typedPin);
  // The permission is tested first; covers runs only for someone who holds it, and an empty covers
  // adds no condition.
  if (!holds(*manager, act.permission) || (covers && !covers(*manager))) {
    // A person whose own acts wait for a manager (a teller typing their own PIN) is no manager at all.
    const bool asksAManager = !BranchArea(store_).permissionsOf(manager->role).askManager.isEmpty();
    throw KavroError::forbidden(resourceOf(act.permission),
                                tr_(asksAManager ? QStringLiteral("approval.not_a_manager")
                                                 : QStringLiteral("approval.not_permitted")));
  }

  const QString id = QStringLiteral("apv-") + QUuid::createUuid().toString(QUuid::Id128).left(16);
  // The empty area list means this write by itself names no changed area to the commit listener.
  store_.write({}, [&](SQLite::Database& db) {
    SQLite::Statement q(db,
                        "INSERT INTO manager_actions (id, act, status, title, ref_text, staff_id, approved_by, "
                        "created_at, decided_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // One stamp fills both created_at and decided_at, because the approval is decided in the
    // moment it is recorded.
    const QString stamp = SimClock::now().toString(Qt::ISODateWithMs);
    sql::bind(q, 1, id);
    sql::bind(q, 2, act.act);
    sql::bind(q, 3, kApproved);
    sql::bind(q, 4, title);
    sql::bind(q, 5, act.ref);
    sql::bind(q, 6, staffId_);
    sql::bind(q, 7, manager->id);
    sql::bind(q, 8, stamp);
    sql::bind(q, 9, stamp);
    q.exec();
  });
  return ApprovalView(
      {.auxText = act.act, .auxRef = id, .auxCode = act.ref, .auxName = manager->displayName});
}

// Spends the approval with a single UPDATE whose WHERE clause is the whole check, so testing and
// marking cannot come apart. Called inside the guarded operation's own write, it joins that
// transaction: if the operation later throws, the mark is rolled back and the approval can be used
// again.
void ApprovalArea::consume(const std::optional<ApprovalView>& approval, const GuardedAct& act) {
  const auto refuse = [&] {
    throw KavroError::forbidden(resourceOf(act.permission), tr_(QStringLiteral("approval.needed")));
  };
  if (!approval) refuse();
  store_.write({}, [&](SQLite::Database& db) {
    // Only the row this store handed out, for this person, act and thing, and only once.
    SQLite::Statement q(db,
                        "UPDATE manager_actions SET status = ? WHERE id = ? AND act = ? AND ref_text = ? AND "
                        "staff_id = ? AND status = ?");
    sql::bind(q, 1, kUsed);
    sql::bind(q, 2, approval->auxRef());
    sql::bind(q, 3, act.act);
    sql::bind(q, 4, act.ref);
    sql::bind(q, 5, staffId_);
    sql::bind(q, 6, kApproved);
    // Zero rows changed covers an unknown id, another person, act or ref, and an approval already
    // used; all get the same refusal, and throwing here rolls the write back.
    if (q.exec() != 1) refuse();
  });
}

}  // namespace simcore
