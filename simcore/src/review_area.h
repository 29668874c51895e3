#pragma once
// Acts the core flags for a manager's review after they went ahead (a costly write-off), kept in
// manager_actions beside the approvals: "pending" until a manager authorizes them, "refused" once the
// service refused the write that sent them. A batch authorization takes one manager's PIN and the
// explicit ids of the acts it covers. An area over the store.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/approvals.h"

namespace simcore {

class Store;

// One act flagged for review: `act` is also the permission a manager needs to authorize it.
struct Flag {
  QString act;
  QString title;
  QString subtitle;
  QString ref;  // the id of what was done (a write-off's id)
  QString staffId;
  std::optional<qint64> amountMinor;
};

class ReviewArea {
 public:
  ReviewArea(Store& store, std::function<QString(const QString&)> tr);

  void flag(const Flag& flag);
  // The acts waiting, oldest first. `offline`: the service cannot be reached.
  kavro::ManagerActionsView pending(bool offline) const;
  // Brings the flags up to date with what the service refused; how many acts wait.
  quint32 refresh();
  // Authorizes the acts of `actionIds` that wait and that `approverId` may authorize; ids that no
  // longer wait are passed over. An empty list is refused (it never means "all").
  kavro::BatchAuthorizeView authorize(const QString& approverId, const std::function<bool(const QString&)>& mayAuthorize,
                                      const QList<QString>& actionIds);

 private:
  QList<kavro::ManagerActionView> waiting(const QList<QString>& ids) const;

  Store& store_;
  std::function<QString(const QString&)> tr_;
};

}  // namespace simcore
