#pragma once
// The acts the core flagged for a manager's review: read from the core at once, then again after the
// service's flags were brought up to date, on every shell change, connectivity pulse, drawer tick and
// language change while watched; authorized in one batch with a manager's PIN.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <memory>

#include "core_bridge/generated/api/approvals.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;

class ManagerActionsNotifier : public Notifier<ManagerActionsView> {
 public:
  ManagerActionsView build(Ref& ref) override;
  // With a service-backed session the core first brings its flags up to date (a failure is ignored).
  QCoro::Task<> refresh();
  // Fails with the core's KavroError, and then reads nothing again.
  QCoro::Task<BatchAuthorizeView> authorize(QString pin, QList<QString> actionIds);

 private:
  std::shared_ptr<KavroBridge> core_;
};
extern NotifierProvider<ManagerActionsNotifier> managerActionsProvider;

}  // namespace kavro
