#pragma once
// simcore's device, LAN and sync side: the device settings, the outbox and the recent log (kept in the
// store), and the LAN link (alive only while the core runs), behind the operations of those areas.
// One per database (see Site).

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

#include "simcore/device_store.h"
#include "simcore/export.h"
#include "simcore/lan_link.h"
#include "simcore/outbox.h"
#include "simcore/store.h"

namespace simcore {

class SIMCORE_EXPORT DeviceSync {
 public:
  explicit DeviceSync(Store& store);

  // Runs `body` with the state, one caller at a time.
  template <typename F>
  decltype(auto) with(F&& body) {
    std::lock_guard guard(m_lock);
    return body(*this);
  }

  Store& store() { return m_store; }
  DeviceStore& device() { return m_device; }
  LanLink& lan() { return m_lan; }
  Outbox& outbox() { return m_outbox; }
  RecentLogs& logs() { return m_logs; }

  // Who is signed in, asked by the operations that need a role: the signed-in user's role, empty
  // when nobody is. The session side installs it; until then nobody is signed in.
  // `owner` (an instance) may later drop what it installed, unless another one has replaced it.
  void setSignedInRole(std::function<QString()> role, const void* owner = nullptr) {
    m_signedInRole = std::move(role);
    m_roleOwner = owner;
  }
  void dropSignedInRole(const void* owner) {
    if (m_roleOwner == owner) setSignedInRole({});
  }
  QString signedInRole() const { return m_signedInRole ? m_signedInRole() : QString(); }

  // The current stamp in the core's format.
  static QString nowStamp();

  // Set by the first read that leaves the outbox's catching up to the worker, cleared when it runs: one
  // pass queued is enough however many reads find the service back.
  std::atomic<bool>& catchUpQueued() { return m_catchUpQueued; }

  // Ready when nothing blocks: `blockers` (the tills open on this device) and the outbox's.
  kavro::ReconfigureReadinessView readiness(QList<kavro::ReconfigureBlockerView> blockers) const;

 private:
  std::recursive_mutex m_lock;
  Store& m_store;
  DeviceStore m_device;
  LanLink m_lan;
  Outbox m_outbox;
  RecentLogs m_logs;
  std::function<QString()> m_signedInRole;
  const void* m_roleOwner = nullptr;
  std::atomic<bool> m_catchUpQueued = false;
};

}  // namespace simcore
