#pragma once
// The LAN link between the devices of one branch: whether it runs, what this device advertises, and
// the peers that discovery tells it about.

#include <QHash>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/device.h"
#include "simcore/export.h"

namespace simcore {

class SIMCORE_EXPORT LanLink {
 public:
  static constexpr quint16 kTcpPort = 47800;

  explicit LanLink(QString deviceId) : m_deviceId(std::move(deviceId)) {}

  const QString& deviceId() const { return m_deviceId; }

  // Starting needs the branch the device is bound to; without one it fails and keeps the reason.
  void start(const std::optional<QString>& branchId);
  void stop();
  bool active() const { return m_active; }
  kavro::LanStatusView status() const;

  // What this device announces while the link runs and someone is signed in; none otherwise.
  std::optional<kavro::LanAdvertView> advert(const QString& role, const std::optional<QString>& stationId,
                                             const QString& deviceCode) const;

  // A device found by discovery. Ignored (false) unless the link runs and it is another device of
  // this branch. Its role and ids come from its own announcement and are only recorded as claimed:
  // nothing here grants it a role or trust.
  bool notePeer(const QString& deviceId, const QString& branchId, const QString& host, quint16 port,
                const QString& claimedRole, const std::optional<QString>& stationId,
                const std::optional<QString>& deviceCode);
  quint32 peerCount() const { return static_cast<quint32>(m_peers.size()); }

  void setClockSkewMinutes(qint64 minutes) { m_clockSkewMinutes = minutes; }

  struct Peer {
    QString branchId;
    QString host;
    quint16 port = 0;
    QString claimedRole;
    std::optional<QString> stationId;
    std::optional<QString> deviceCode;
  };
  const QHash<QString, Peer>& peers() const { return m_peers; }

 private:
  QString m_deviceId;
  std::optional<QString> m_branchId;
  bool m_active = false;
  std::optional<QString> m_lastError;
  qint64 m_clockSkewMinutes = 0;
  QHash<QString, Peer> m_peers;
};

}  // namespace simcore
