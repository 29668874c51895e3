/*
 * Holds the state of the device's local network link: whether it is on, for which branch, the last
 * start error and the peers noted so far. No socket is opened here; start and stop switch the
 * state, and the other methods read it. A device must be bound to a branch before start succeeds,
 * and adverts and peers are refused while the link is off.
 */
#include "simcore/lan_link.h"

#include "core_bridge/generated/api/error.h"

namespace simcore {

void LanLink::start(const std::optional<QString>& branchId) {
  if (!branchId || branchId->isEmpty()) {
    // The text is kept as well as thrown, so status can still show it while the link is off.
    m_lastError = QStringLiteral("device is not bound to a branch");
    throw kavro::KavroError::validation(QStringLiteral("branchId"), *m_lastError);
  }
  // Peers noted for another branch no longer belong; a restart for the same branch keeps them.
  if (m_active && m_branchId != branchId) m_peers.clear();
  m_branchId = branchId;
  m_active = true;
  m_lastError.reset();
}

void LanLink::stop() {
  m_active = false;
  m_peers.clear();
}

kavro::LanStatusView LanLink::status() const {
  return kavro::LanStatusView({.active = m_active,
                               .lastError = m_active ? std::nullopt : m_lastError,
                               .port = m_active ? std::optional<quint16>(kTcpPort) : std::nullopt,
                               .mdns = true,
                               .clockSkewMinutes = m_clockSkewMinutes});
}

std::optional<kavro::LanAdvertView> LanLink::advert(const QString& role,
                                                    const std::optional<QString>& stationId,
                                                    const QString& deviceCode) const {
  if (!m_active || !m_branchId || role.isEmpty()) return std::nullopt;
  return kavro::LanAdvertView(
      {.deviceId = m_deviceId,
       .branchId = *m_branchId,
       .role = role,
       .stationId = stationId,
       .deviceCode = deviceCode.isEmpty() ? std::nullopt : std::optional<QString>(deviceCode),
       .tcpPort = kTcpPort});
}

bool LanLink::notePeer(const QString& deviceId, const QString& branchId, const QString& host, quint16 port,
                       const QString& claimedRole, const std::optional<QString>& stationId,
                       const std::optional<QString>& deviceCode) {
  // Only a reachable device of the same branch counts, never this device itself.
  if (!m_active || deviceId.isEmpty() || deviceId == m_deviceId || branchId != m_branchId || host.isEmpty() ||
      port == 0)
    return false;
  m_peers.insert(deviceId, Peer{branchId, host, port, claimedRole, stationId, deviceCode});
  return true;
}

}  // namespace simcore
