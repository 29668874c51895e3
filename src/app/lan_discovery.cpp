/*
 * Drives two loops: one starts the LAN link again after growing pauses until it runs, the other
 * publishes this device's advert and passes resolved peers to the bridge. In the retrier, the
 * timer and kick() both lead into one coroutine, and `attempting_` keeps a second start from
 * overlapping the first. On the discovery side, ensure and stop take turns in a serial queue,
 * while browser events and the note timer come in outside it and work on `own_` and `services_`.
 * Coroutines that await with members still to touch check an alive token first.
 */
#include "app/lan_discovery.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <algorithm>

#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "toolkit/failure.h"

namespace kavro {

// ---- LanRetrier ----------------------------------------------------------------------------------

LanRetrier::LanRetrier(Links links) : links_(std::move(links)) {}

void LanRetrier::kick() {
  if (disposed_) return;
  if (!shouldRun()) {
    stop();
    return;
  }
  timer_.cancel();
  delay_ = initialDelay;
  // While a start is still being awaited this attempt returns at once; the running one then
  // schedules any retry from the delay reset above.
  launch(attempt(), "LAN start");
}

// A start already being awaited is not interrupted. When it returns, attempt() reads the session
// again and may schedule a new retry.
void LanRetrier::stop() {
  timer_.cancel();
  delay_ = initialDelay;
}

void LanRetrier::dispose() {
  disposed_ = true;
  stop();
}

QCoro::Task<> LanRetrier::attempt() {
  if (attempting_ || disposed_) co_return;
  if (!shouldRun()) {
    stop();
    co_return;
  }
  // A kick while the link already runs ends here and calls `onActive` again, so that callback must
  // bear repeats.
  if (isActive()) {
    becameActive();
    co_return;
  }
  attempting_ = true;
  const AliveToken alive = guard_.token();
  // Whether the link runs afterwards decides, not how the start went.
  co_await awaitTolerated(links_.start, "LAN start");
  // The owner may have been destroyed during the await, so the token, a local of this frame, is
  // tested before the first member is touched.
  if (!alive) co_return;
  attempting_ = false;
  if (disposed_) co_return;
  // The session may have ended while the start was awaited, so the answer from before the await no
  // longer counts.
  if (!shouldRun()) {
    stop();
  } else if (isActive()) {
    becameActive();
  } else {
    schedule();
  }
}

// Waits the current delay and doubles it for the next round: 5, 10, 20 and 40 seconds, then 60,
// because 80 is capped by `maxDelay`.
void LanRetrier::schedule() {
  timer_ = clock().after(delay_, [this] { launch(attempt(), "LAN start"); });
  delay_ = std::min(delay_ * 2, maxDelay);
}

bool LanRetrier::shouldRun() const {
  // Unknown: no link for a session that cannot be read.
  return readOr(false, links_.shouldRun, "LAN session");
}

bool LanRetrier::isActive() const {
  return readOr(false, links_.isActive, "LAN active");
}

// Stopping first also resets the delay, so a later kick begins at five seconds again. No timer is
// left running, so a link that drops afterwards is noticed at the next kick.
void LanRetrier::becameActive() {
  stop();
  callReported(links_.onActive, "LAN active");
}

// ---- LanBonjour ----------------------------------------------------------------------------------

const QString LanBonjour::serviceType = QStringLiteral("_kavro._tcp");
const QString LanBonjour::instancePrefix = QStringLiteral("kavro-n-");

namespace {

const QString kDeviceId = QStringLiteral("device_id");
const QString kBranchId = QStringLiteral("branch_id");
const QString kRole = QStringLiteral("role");
const QString kStationId = QStringLiteral("station_id");
const QString kDeviceCode = QStringLiteral("device_code");
const QString kTcpPort = QStringLiteral("tcp_port");

// Keeps a missing key (nullopt) apart from a key that is present with an empty value (an empty
// string).
std::optional<QString> attribute(const DnsSdService& service, const QString& key) {
  const auto it = service.txt.constFind(key);
  if (it == service.txt.constEnd()) return std::nullopt;
  return *it;
}

// Strict: a dotted quad, or any IPv6 text (QHostAddress alone also takes "127.1" and "1").
std::optional<QHostAddress> ipAddress(const QString& text) {
  static const QRegularExpression dottedQuad(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"));
  QHostAddress address;
  if (!address.setAddress(text)) return std::nullopt;
  // The pattern checks the shape alone; a part above 255 has already been refused by setAddress.
  if (address.protocol() == QAbstractSocket::IPv4Protocol && !dottedQuad.match(text).hasMatch())
    return std::nullopt;
  return address;
}

// DNS-SD failing is expected (no daemon, a name another device took): the LAN does without, and the
// log says why.
void logDnsSdFailure(const char* where, const DnsSdError& e) {
  qWarning("%s: %s", where, e.what());
}

}  // namespace

LanBonjour::LanBonjour(std::shared_ptr<KavroBridge> bridge, std::shared_ptr<DnsSd> dnsSd)
    : bridge_(std::move(bridge)), dnsSd_(std::move(dnsSd)) {
  // The daemon came back: what was lost with it is announced and browsed again, not only at the next
  // sign-in. Nothing starts for a device that has not asked to be on the network.
  dnsSd_->setReturnListener([this, alive = guard_.token()] {
    if (alive && own_) launch(ensure(), "LAN return");
  });
}

LanBonjour::~LanBonjour() {
  // `dnsSd_` is shared and may outlive this object, so the listener that captures `this` is taken
  // out first. The guard is killed before the rest stops, so queued tasks find their token dead.
  dnsSd_->setReturnListener({});
  guard_.kill();
  stopAll();
}

QCoro::Task<> LanBonjour::ensure() {
  // The queued lambda is a plain function that returns a task, not a coroutine itself. Its
  // captures are read during the call, so no suspended frame depends on the closure. The token is
  // tested when the turn comes, since the object may be gone by then.
  return chain_.run<void>([this, alive = guard_.token()]() -> QCoro::Task<> {
    return alive ? ensureNow() : []() -> QCoro::Task<> { co_return; }();
  });
}

QCoro::Task<> LanBonjour::stop() {
  return chain_.run<void>([this, alive = guard_.token()]() -> QCoro::Task<> {
    if (alive) stopAll();
    return []() -> QCoro::Task<> { co_return; }();
  });
}

std::optional<QString> LanBonjour::pickHost(const QStringList& addresses) {
  std::optional<QString> ipv6;
  for (const QString& text : addresses) {
    const std::optional<QHostAddress> address = ipAddress(text);
    if (!address || address->isLoopback()) continue;
    if (address->protocol() == QAbstractSocket::IPv4Protocol) return text;
    // Only remembered, because an IPv4 address further down the list still wins.
    if (!ipv6 && !address->isLinkLocal()) ipv6 = text;
  }
  return ipv6;
}

DnsSdService LanBonjour::serviceFor(const LanAdvertView& advert) {
  DnsSdService service;
  service.name = instancePrefix + advert.deviceId();
  service.type = serviceType;
  service.port = advert.tcpPort();
  // Missing optional values are published as empty strings, so all six keys are present in the
  // record.
  service.txt = {{kDeviceId, advert.deviceId()},
                 {kBranchId, advert.branchId()},
                 {kRole, advert.role()},
                 {kStationId, advert.stationId().value_or(QString())},
                 {kDeviceCode, advert.deviceCode().value_or(QString())},
                 {kTcpPort, QString::number(advert.tcpPort())}};
  return service;
}

std::optional<LanBonjour::Peer> LanBonjour::peerOf(const DnsSdService& service) {
  const QString deviceId = attribute(service, kDeviceId).value_or(QString());
  if (deviceId.isEmpty()) return std::nullopt;
  const std::optional<QString> host = pickHost(service.addresses);
  if (!host) return std::nullopt;
  quint16 port = service.port;
  // The text record's port wins over the service's own if it is a number that fits 16 bits. With
  // service port 5000, "7001" gives 7001, while "70000" or "abc" leaves 5000.
  if (const std::optional<QString> text = attribute(service, kTcpPort)) {
    bool ok = false;
    const uint parsed = text->toUInt(&ok, 10);
    if (ok && parsed <= 0xFFFF) port = static_cast<quint16>(parsed);
  }
  return Peer{deviceId,
              attribute(service, kBranchId).value_or(QString()),
              *host,
              port,
              attribute(service, kRole).value_or(QString()),
              attribute(service, kStationId),
              attribute(service, kDeviceCode)};
}

QCoro::Task<> LanBonjour::ensureNow() {
  // None when the core could not answer: then nothing changes.
  using Read = std::optional<std::optional<LanAdvertView>>;
  const Read read = readOr(
      Read(), [&] { return Read(bridge_->lanAdvert()); }, "LAN advert");
  if (!read) co_return;
  const std::optional<LanAdvertView>& advert = *read;
  if (!advert) {
    stopAll();
    co_return;
  }
  // Set before the await below: peer events and the note timer can run while advertising is
  // suspended, and they compare against this value.
  own_ = advert;
  // An advertisement that was lost (a name conflict, the daemon restarted) is announced again.
  if (advert != advertised_ || (broadcast_ && broadcast_->failed())) {
    const AliveToken alive = guard_.token();
    co_await advertise(*advert);
    if (!alive) co_return;
  }
  // A running browser survives a change of advert, because note() reads `own_` afresh for each
  // peer.
  if (!discovery_) browse();
}

// Takes the advert by value so that the coroutine frame owns it across the await. The old
// advertisement is withdrawn first; that also clears `advertised_`, so the assignment has to
// follow it.
QCoro::Task<> LanBonjour::advertise(LanAdvertView advert) {
  stopBroadcast();
  advertised_ = advert;
  const AliveToken alive = guard_.token();
  // A local share keeps the service alive during the await even if this object is destroyed.
  const std::shared_ptr<DnsSd> dnsSd = dnsSd_;
  std::unique_ptr<DnsSdAdvertisement> started;
  try {
    started = co_await dnsSd->advertise(serviceFor(advert));
  } catch (const DnsSdError& e) {
    logDnsSdFailure("LAN advertise", e);
  } catch (const OwnerGone&) {
    // Passed on, so that the catch-all below does not report it as an unhandled error.
    throw;
  } catch (...) {
    reportUnhandled(std::current_exception(), "LAN advertise");
  }
  if (!alive) co_return;  // `started`, if any, is withdrawn with this frame
  if (!started) {
    advertised_.reset();  // the next ensure tries again
    co_return;
  }
  broadcast_ = std::move(started);
}

void LanBonjour::browse() {
  const bool started = runTolerating<DnsSdError>(
      "LAN browse",
      [&] {
        discovery_ = dnsSd_->browse(serviceType);
        DnsSdBrowser* browser = discovery_.get();
        // `discovery_` and the listener are both in place before start(), so an event raised
        // during the start already passes the identity check in onEvent().
        browser->setListener([this, browser](const DnsSdEvent& event) { onEvent(browser, event); });
        browser->start();
        if (!noteTimer_.isActive()) noteTimer_ = clock().every(noteInterval, [this] { noteAll(); });
      },
      [](const DnsSdError& e) { logDnsSdFailure("LAN browse", e); });
  // The failure may come after `discovery_` was set; clearing it lets the next ensure browse
  // again.
  if (!started) stopDiscovery();
}

void LanBonjour::onEvent(DnsSdBrowser* browser, const DnsSdEvent& event) {
  if (browser != discovery_.get()) return;
  switch (event.kind) {
    case DnsSdEvent::Kind::found:
      runTolerating<DnsSdError>(
          "LAN resolve", [&] { browser->resolve(event.service); },
          [](const DnsSdError& e) { logDnsSdFailure("LAN resolve", e); });
      break;
    case DnsSdEvent::Kind::resolved:
      // Keyed by instance name, so resolving a service again replaces its entry, and noteAll()
      // then repeats the newer data.
      services_.insert(event.service.name, event.service);
      note(event.service);
      break;
    case DnsSdEvent::Kind::lost:
      services_.remove(event.service.name);
      break;
    case DnsSdEvent::Kind::failed:
      // Not from inside the browser's own callback; the next ensure browses again.
      clock().microtask([this, browser, alive = guard_.token()] {
        if (alive && discovery_.get() == browser) stopDiscovery();
      });
      break;
  }
}

void LanBonjour::noteAll() {
  // Loops over a copy, cheap because QMap shares its data, so a change to `services_` during a
  // note cannot disturb the iteration.
  const QMap<QString, DnsSdService> services = services_;
  for (const DnsSdService& service : services) note(service);
}

void LanBonjour::note(const DnsSdService& service) {
  if (!own_) return;
  const std::optional<Peer> peer = peerOf(service);
  if (!peer) return;
  // Only other devices of this device's own branch reach the core.
  if (peer->deviceId == own_->deviceId()) return;
  // A peer without a branch reads as an empty one; without the first test it would match a device
  // that has no branch either.
  if (own_->branchId().isEmpty() || peer->branchId != own_->branchId()) return;
  // A failure is noted again at the next round.
  readOr(
      false,
      [&] {
        return bridge_->lanNotePeer(peer->deviceId, peer->branchId, peer->host, peer->port, peer->role,
                                    peer->stationId, peer->deviceCode);
      },
      "LAN peer");
}

void LanBonjour::stopAll() {
  // Cleared first, so that a returning daemon or a late peer event finds no device to act for.
  own_.reset();
  stopBroadcast();
  stopDiscovery();
}

void LanBonjour::stopBroadcast() {
  // Moved out first, so `broadcast_` is already null while the advertisement is being destroyed.
  std::unique_ptr<DnsSdAdvertisement> broadcast = std::move(broadcast_);
  advertised_.reset();
  broadcast.reset();
}

void LanBonjour::stopDiscovery() {
  noteTimer_.cancel();
  services_.clear();
  // `discovery_` is null before the browser goes, and the listener is removed before its
  // destruction at the end of this scope.
  std::unique_ptr<DnsSdBrowser> browser = std::move(discovery_);
  if (browser) browser->setListener({});
}

}  // namespace kavro
