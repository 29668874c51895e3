#pragma once
// simcore's device, LAN and sync side: the device settings, the LAN link, the outbox and the recent
// log, behind the operations of those areas. One per process, like the runtime.

#include <QString>

#include <functional>
#include <mutex>

#include "simcore/device_store.h"
#include "simcore/export.h"
#include "simcore/lan_link.h"
#include "simcore/outbox.h"

namespace simcore {

class SIMCORE_EXPORT DeviceSync {
 public:
  static DeviceSync& instance();

  // Back to a fresh, unbound device with the demo codes: online, empty outbox and log.
  void reset();

  // Runs `body` with the state, one caller at a time.
  template <typename F>
  decltype(auto) with(F&& body) {
    std::lock_guard guard(m_lock);
    return body(*this);
  }

  DeviceStore& device() { return m_device; }
  LanLink& lan() { return m_lan; }
  Outbox& outbox() { return m_outbox; }
  RecentLogs& logs() { return m_logs; }

  // Who is signed in, asked by the operations that need a role: the signed-in user's role, empty
  // when nobody is. The session side installs it; until then nobody is signed in.
  void setSignedInRole(std::function<QString()> role) { m_signedInRole = std::move(role); }
  QString signedInRole() const { return m_signedInRole ? m_signedInRole() : QString(); }

  // The current stamp in the core's format.
  static QString nowStamp();

  kavro::ReconfigureReadinessView readiness() const;

 private:
  DeviceSync();
  void wire();

  std::mutex m_lock;
  DeviceStore m_device;
  LanLink m_lan;
  Outbox m_outbox;
  RecentLogs m_logs;
  std::function<QString()> m_signedInRole;
};

}  // namespace simcore
