#pragma once
// A core instance of simcore: its session side over the site (database) it opened. Its feeds close
// with it. The newest instance tells the device side who is signed in (branch changes need a manager).

#include <memory>

#include "simcore/runtime.h"
#include "simcore/session_core.h"
#include "simcore/site.h"

namespace simcore {

class SimInstance final : public Instance {
 public:
  // `tellsDevice`: this instance tells the device side who is signed in (not simcore's own seeding
  // instance, which must not take that from the front-end's).
  SimInstance(InstanceConfig config, std::shared_ptr<Site> site, bool tellsDevice = true);
  ~SimInstance() override;

  Site& site() { return *site_; }
  const std::shared_ptr<Site>& siteHandle() const { return site_; }
  Store& store() { return site_->store(); }

 private:
  std::shared_ptr<Site> site_;  // before the session, which keeps its throttling in the store

 public:
  SessionCore session;
};

// The instance a call was made on; KavroError.internal when it was not made by newInstance.
SimInstance& simInstance(Instance& instance);

// Seeds the demo history into the instance's database when this process wants it (see
// simcore/demo_history.h); a failure is logged and leaves the database as it was.
void offerDemoHistory(SimInstance& sim);

// The session side's error as the KavroError the call answers with.
[[noreturn]] void raiseCoreError(const CoreError& e);

}  // namespace simcore
