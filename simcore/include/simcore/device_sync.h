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

  // The device settings, the outbox and the log live in the store: its write lock serialises their
  // writes and a read answers from its read side, so they need no lock of their own here.
  Store& store() { return m_store; }
  DeviceStore& device() { return m_device; }
  Outbox& outbox() { return m_outbox; }
  RecentLogs& logs() { return m_logs; }
  // The outbox follows the service's reachability: coming back online sends what waits (under a read,
  // nothing changes).
  void followService();
  // A write for the service, after following its reachability: queued, and sent at once while online.
  QString send(const QString& kind, const QString& queuedAt, const QString& payload);

  // Runs `body` with the LAN link (kept in memory, read beside the writer) under the device side's lock.
  template <typename F>
  decltype(auto) withLan(F&& body) {
    std::lock_guard guard(m_lock);
    return body(m_lan);
  }

  // Who is signed in, asked by the operations that need a role: the signed-in user's role, empty
  // when nobody is. The session side installs it; until then nobody is signed in.
  // `owner` (an instance) may later drop what it installed, unless another one has replaced it.
  void setSignedInRole(std::function<QString()> role, const void* owner = nullptr) {
    std::lock_guard guard(m_lock);
    m_signedInRole = std::move(role);
    m_roleOwner = owner;
  }
  void dropSignedInRole(const void* owner) {
    std::lock_guard guard(m_lock);
    if (m_roleOwner != owner) return;
    m_signedInRole = nullptr;
    m_roleOwner = nullptr;
  }
  // Asked under the lock: the instance that installed it cannot go meanwhile.
  QString signedInRole() const {
    std::lock_guard guard(m_lock);
    return m_signedInRole ? m_signedInRole() : QString();
  }

  // The current stamp in the core's format.
  static QString nowStamp();

  // Set by the first read that leaves the outbox's catching up to the worker, cleared when it runs: one
  // pass queued is enough however many reads find the service back.
  std::atomic<bool>& catchUpQueued() { return m_catchUpQueued; }

  // Ready when nothing blocks: `blockers` (the tills open on this device) and the outbox's.
  kavro::ReconfigureReadinessView readiness(QList<kavro::ReconfigureBlockerView> blockers) const;

 private:
  // The device side's lock: the LAN link and the signed-in role, which reads use beside the writer.
  // Fourth of simcore's locks (see runtime.h): held only around memory, never around the store, so a
  // read never waits on it for a write to commit; only leaves (the session's, inside the role) are
  // taken under it.
  mutable std::mutex m_lock;
  Store& m_store;
  DeviceStore m_device;
  LanLink m_lan;  // under m_lock
  Outbox m_outbox;
  RecentLogs m_logs;
  std::function<QString()> m_signedInRole;  // under m_lock
  const void* m_roleOwner = nullptr;        // under m_lock
  std::atomic<bool> m_catchUpQueued = false;
};

}  // namespace simcore
