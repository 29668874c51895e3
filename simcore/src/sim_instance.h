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
  SimInstance(InstanceConfig config, std::shared_ptr<Site> site);
  ~SimInstance() override;

  Site& site() { return *site_; }
  Store& store() { return site_->store(); }

 private:
  std::shared_ptr<Site> site_;  // before the session, which keeps its throttling in the store

 public:
  SessionCore session;
};

// The instance a call was made on; KavroError.internal when it was not made by newInstance.
SimInstance& simInstance(Instance& instance);

// The session side's error as the KavroError the call answers with.
[[noreturn]] void raiseCoreError(const CoreError& e);

}  // namespace simcore
