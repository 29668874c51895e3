#pragma once
// The branch's LAN link: LanRetrier starts the core's link while someone is signed in and retries
// with a back-off until it runs; LanBonjour then advertises this device over DNS-SD and notes every
// peer of the same branch that it resolves with the core, again every few seconds.

#include <QMap>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/generated/api/device.h"
#include "platform/dns_sd.h"
#include "toolkit/alive.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"

namespace kavro {

class KavroBridge;

class LanRetrier {
 public:
  struct Links {
    std::function<QCoro::Task<>()> start;  // starts the link; its failures are ignored
    std::function<bool()> isActive;        // whether the link runs
    std::function<bool()> shouldRun;       // whether someone is signed in
    std::function<void()> onActive;        // once the link runs
  };

  static constexpr Millis initialDelay{5000};
  static constexpr Millis maxDelay{60000};

  explicit LanRetrier(Links links);
  ~LanRetrier() { dispose(); }
  LanRetrier(const LanRetrier&) = delete;
  LanRetrier& operator=(const LanRetrier&) = delete;

  // Starts the attempts again from the first delay (or stops them when nobody is signed in).
  void kick();
  // Cancels the pending retry.
  void stop();
  // For ever.
  void dispose();

  bool attempting() const { return attempting_; }
  bool retryPending() const { return timer_.isActive(); }

 private:
  QCoro::Task<> attempt();
  void schedule();
  bool shouldRun() const;
  bool isActive() const;
  void becameActive();

  Links links_;
  Timer timer_;
  bool attempting_ = false;
  bool disposed_ = false;
  Millis delay_ = initialDelay;
  AliveGuard guard_;
};

class LanBonjour {
 public:
  static const QString serviceType;     // "_kavro._tcp"
  static const QString instancePrefix;  // "kavro-n-"
  static constexpr Millis noteInterval{4000};

  LanBonjour(std::shared_ptr<KavroBridge> bridge, std::shared_ptr<DnsSd> dnsSd);
  ~LanBonjour();
  LanBonjour(const LanBonjour&) = delete;
  LanBonjour& operator=(const LanBonjour&) = delete;

  // Both run strictly one after another, in the order asked; each completes when it has run.
  QCoro::Task<> ensure();
  QCoro::Task<> stop();

  // The address to give the core for a peer: the first IPv4 address that is not loopback, else
  // the first IPv6 address that is neither loopback nor link-local.
  static std::optional<QString> pickHost(const QStringList& addresses);
  // What this device announces for an advert.
  static DnsSdService serviceFor(const LanAdvertView& advert);

  // A resolved service as the core takes it, or none when it cannot be noted.
  struct Peer {
    QString deviceId;
    QString branchId;
    QString host;
    quint16 port = 0;
    QString role;  // passed on as it is; it grants nothing on this side
    std::optional<QString> stationId;
    std::optional<QString> deviceCode;
    bool operator==(const Peer&) const = default;
  };
  static std::optional<Peer> peerOf(const DnsSdService& service);

  bool advertising() const { return broadcast_ != nullptr; }
  bool browsing() const { return discovery_ != nullptr; }
  const std::optional<LanAdvertView>& advertised() const { return advertised_; }
  QStringList knownServices() const { return services_.keys(); }

 private:
  QCoro::Task<> ensureNow();
  QCoro::Task<> advertise(LanAdvertView advert);
  void browse();
  void onEvent(DnsSdBrowser* browser, const DnsSdEvent& event);
  void noteAll();
  void note(const DnsSdService& service);
  void stopAll();
  void stopBroadcast();
  void stopDiscovery();

  std::shared_ptr<KavroBridge> bridge_;
  std::shared_ptr<DnsSd> dnsSd_;
  std::unique_ptr<DnsSdAdvertisement> broadcast_;
  std::unique_ptr<DnsSdBrowser> discovery_;
  SerialQueue chain_;
  Timer noteTimer_;
  std::optional<LanAdvertView> advertised_;
  // This device as the core last described it: peers are checked against it.
  std::optional<LanAdvertView> own_;
  QMap<QString, DnsSdService> services_;
  AliveGuard guard_;
};

}  // namespace kavro
