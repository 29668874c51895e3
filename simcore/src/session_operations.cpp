/*
 * Answers front-end calls by finding the SimInstance behind the Instance, asking its SessionCore
 * and turning the result into the generated API types, with a failed sign-in thrown as a
 * KavroError. newInstance comes first, since the calls that need a session find it in what that
 * made. The feeds and the arrivals live outside the instance and are told of it by address, so
 * starting realtime, logging out and destruction must keep them in step. A sign-in or sign-out is
 * also announced to table watchers.
 */
#include "session_operations.h"

#include "core_bridge/generated/api/all.h"
#include "online_order_area.h"
#include "operation_glue.h"
#include "sim_instance.h"
#include "simcore/device_sync.h"
#include "simcore/feeds.h"
#include "simcore/runtime.h"
#include "simcore/session_core.h"
#include "till_session.h"

namespace simcore {

SimInstance::SimInstance(InstanceConfig config, std::shared_ptr<Site> site, bool tellsDevice)
    : site_(std::move(site)), session(std::move(config), site_->store()) {
  if (!tellsDevice) return;
  // The lambda asks the session each time, so a later sign-in or sign-out shows without
  // registering again; signed out gives a null QString. `this` is passed as well, as the key the
  // destructor drops the registration by.
  site_->deviceSync().setSignedInRole(
      [this] {
        const std::optional<SessionInfo> current = session.current();
        return current ? current->role : QString();
      },
      this);
}

// Runs while site_ and session are still alive. The arrivals and the device side may hold lambdas
// that reach into this object, so both have to let go before its members are destroyed. The last
// drop also runs for an instance made with tellsDevice false, which registered nothing.
SimInstance::~SimInstance() {
  arrivals::disarm(static_cast<Instance*>(this));
  Feeds::instance().dropInstance(this);
  site_->deviceSync().dropSignedInRole(this);
}

// The cast is checked at run time, so an Instance of another class ends in an internal error
// instead of being used as a SimInstance.
SimInstance& simInstance(Instance& instance) {
  auto* sim = dynamic_cast<SimInstance*>(&instance);
  if (sim == nullptr) throw KavroError::internal(QStringLiteral("not an instance made by newInstance"));
  return *sim;
}

namespace {

SessionCore& sessionOf(Instance& instance) {
  return simInstance(instance).session;
}

}  // namespace

// Internal leaves the switch for the throw at the end, which also takes a kind outside the list.
// So the function never returns, and signedIn relies on that when it goes on to read the
// SessionInfo.
void raiseCoreError(const CoreError& e) {
  switch (e.kind) {
    case CoreError::Kind::Offline:
      throw KavroError::offline(e.first);
    case CoreError::Kind::Unauthenticated:
      throw KavroError::unauthenticated(e.first);
    case CoreError::Kind::Forbidden:
      throw KavroError::forbidden(e.first, e.second);
    case CoreError::Kind::Validation:
      throw KavroError::validation(e.first, e.second);
    case CoreError::Kind::Server:
      throw KavroError::server(e.status, e.first, e.second);
    case CoreError::Kind::Transient:
      throw KavroError::transient(e.first);
    case CoreError::Kind::Internal:
      break;
  }
  throw KavroError::internal(e.first);
}

namespace {

SessionSnapshot snapshotOf(const SessionInfo& s) {
  return SessionSnapshot({.userId = s.userId,
                          .displayName = s.displayName,
                          .role = s.role,
                          .currency = s.currency,
                          .taxRate = s.taxRate,
                          .taxInclusive = s.taxInclusive,
                          .requireTableForOrders = s.requireTableForOrders,
                          .online = s.online});
}

// No session stays no snapshot. Dereferencing picks the overload above, so this one does not call
// itself.
std::optional<SessionSnapshot> snapshotOf(const std::optional<SessionInfo>& s) {
  if (!s) return std::nullopt;
  return snapshotOf(*s);
}

LoginInput inputOf(const LoginRequest& r) {
  LoginInput in;
  // Only email is tested for: a mode other than that becomes Pin. The fields below are copied
  // whatever the mode, so a PIN request still carries its email and password texts along.
  in.mode = r.mode() == LoginMode::email ? LoginInput::Mode::Email : LoginInput::Mode::Pin;
  in.displayName = r.displayName();
  in.pin = r.pin();
  in.branchId = r.branchId();
  in.email = r.email();
  in.password = r.password();
  return in;
}

// A sign-in or sign-out is a write: table watchers hear that the session changed.
SessionSnapshot signedIn(const Result<SessionInfo>& result) {
  // An error throws here, before the announcement, so a refused sign-in does not reach the table
  // watchers.
  if (const auto* error = std::get_if<CoreError>(&result)) raiseCoreError(*error);
  Feeds::instance().tablesChanged({QStringLiteral("session")});
  return snapshotOf(std::get<SessionInfo>(result));
}

}  // namespace

std::unique_ptr<Instance> SessionOperations::newInstance(const KavroConfig& config) {
  // Trimming serves the test only: a path of three spaces is refused, while one with a space at
  // its end is passed on as it came.
  if (config.dbPath().trimmed().isEmpty())
    throw KavroError::validation(QStringLiteral("db_path"), QStringLiteral("is required"));
  // Opening the database on the worker thread (newInstance is asynchronous); one it cannot use is
  // refused here with KavroError.internal and left as it is.
  auto sim = std::make_unique<SimInstance>(InstanceConfig{config.baseUrl(), config.environment(), config.dbPath(),
                                                         config.locale(), config.appVersion()},
                                          Site::open(config.dbPath()));
  // A device set up before the demo history was asked for gets it while nothing has been served.
  offerDemoHistory(*sim);
  return sim;
}

void SessionOperations::startRealtime(Instance& instance, qint64 messagesPort, qint64 alertsPort) {
  // Checked before anything is subscribed, so a signed-out call fails without leaving a feed or an
  // armed arrival behind.
  if (!sessionOf(instance).current()) throw KavroError::unauthenticated(QStringLiteral("not signed in"));
  Feeds::instance().subscribeRealtime(&instance, messagesPort, alertsPort);
  SimInstance& sim = simInstance(instance);
  // The lambda keeps a reference to the instance, not a share in it. That holds because
  // unsubscribeRealtime, logout and the destructor each disarm the arrivals.
  arrivals::arm(&instance, sim.site(), [&sim](const QString& key) { return sim.session.tr(key); });
}

// Undoes startRealtime in reverse: the arrivals stop before the feed they were armed for is taken
// away.
void SessionOperations::unsubscribeRealtime(Instance& instance) {
  arrivals::disarm(&instance);
  Feeds::instance().unsubscribeRealtime(&instance);
}

bool SessionOperations::isRealtimeSubscribed(Instance& instance) {
  return Feeds::instance().isRealtimeSubscribed(&instance);
}

void SessionOperations::watchTables(Instance& instance, qint64 changesPort) {
  Feeds::instance().watchTables(&instance, changesPort);
}

SessionSnapshot SessionOperations::login(Instance& instance, const LoginRequest& request) {
  return signedIn(sessionOf(instance).login(inputOf(request)));
}

SessionSnapshot SessionOperations::signIn(Instance& instance, const LoginRequest& request) {
  return signedIn(sessionOf(instance).signIn(inputOf(request)));
}

// The flag is ignored. Realtime is stopped while the session still exists, and the change is
// announced last, so a watcher that then asks for currentSession no longer finds the old one.
void SessionOperations::logout(Instance& instance, bool) {
  arrivals::disarm(&instance);
  Feeds::instance().unsubscribeRealtime(&instance);
  sessionOf(instance).logout();
  Feeds::instance().tablesChanged({QStringLiteral("session")});
}

std::optional<SessionSnapshot> SessionOperations::currentSession(Instance& instance) {
  return snapshotOf(sessionOf(instance).current());
}

// Unlike login and signIn, this does not tell the table watchers, even when a session comes back.
std::optional<SessionSnapshot> SessionOperations::restoreSessionCached(Instance& instance) {
  return snapshotOf(sessionOf(instance).restoreCached());
}

quint32 SessionOperations::pinWaitSeconds(Instance& instance) {
  return sessionOf(instance).pinWaitSeconds();
}

// The till is looked up anew on each call and handed to the session before the route is asked for,
// since the route depends on it. Signed out counts as no till open.
AppRoute SessionOperations::appRoute(Instance& instance) {
  // A teller without a till open here is sent to open one.
  sessionOf(instance).setOwnTillOpen(ownOpenTill(instance).has_value());
  // The route crosses by number, so both enums must give the same value to the same screen;
  // reordering one would compile and send users to the wrong place.
  return static_cast<AppRoute>(static_cast<qint32>(sessionOf(instance).route()));
}

// Signed out is an empty answer here, not an error, which lets appRoute call it at any time.
std::optional<TillView> SessionOperations::ownOpenTill(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  const std::optional<SessionInfo> session = sim.session.current();
  if (!session) return std::nullopt;
  return areaFor(sim, session->userId).ownOpenTill();
}

bool SessionOperations::can(Instance& instance, const QString& key) {
  return sessionOf(instance).can(key);
}

bool SessionOperations::canAskManager(Instance& instance, const QString& key) {
  return sessionOf(instance).canAskManager(key);
}

QString SessionOperations::tr(Instance& instance, const QString& key) {
  return sessionOf(instance).tr(key);
}

void answerTr(Call& call) {
  // Copied before the key is read, so this reader still stands at the key and can read it a second
  // time as text.
  kavro::WireReader asText = call.args();
  const QByteArrayView key = call.args().readBytesView();
  if (call.refuseUnreadArguments("tr")) return;
  // fromRawData wraps the key's bytes without copying them, so they must stay in place until the
  // lookup returns. A null result means the key has no text.
  if (const QByteArray* text = sessionOf(*call.instance()).trUtf8(QByteArray::fromRawData(key.data(), key.size()))) {
    call.value().writeBytes(*text);
    return;
  }
  // No error to answer with: an unknown key comes back as it came, within the bound of a text.
  const QString unknown = glue::cutText("key", asText.readString());
  call.value().writeString(unknown);
}

QString SessionOperations::locale(Instance& instance) {
  return sessionOf(instance).locale();
}

void SessionOperations::setLocale(Instance& instance, const QString& locale) {
  sessionOf(instance).setLocale(locale);
}

bool SessionOperations::isRtl(Instance& instance) {
  return sessionOf(instance).isRtl();
}

QString SessionOperations::formatMoney(Instance& instance, qint64 amountMinor, const QString& currency,
                                       bool signed_) {
  return sessionOf(instance).formatMoney(amountMinor, currency, signed_);
}

QString SessionOperations::formatStamp(Instance& instance, const QString& stamp) {
  return sessionOf(instance).formatStamp(stamp);
}

QString SessionOperations::formatTime(Instance& instance, const QString& stamp, TimeStyle style) {
  // Passed by number like the route above: the two TimeStyle enums have to keep the same values.
  return sessionOf(instance).formatTime(stamp, static_cast<format::TimeStyle>(static_cast<qint32>(style)));
}

QString SessionOperations::formatElapsed(Instance& instance, qint64 seconds) {
  return sessionOf(instance).formatElapsed(seconds);
}

QString SessionOperations::formatElapsedSince(Instance& instance, const QString& stamp) {
  return sessionOf(instance).formatElapsedSince(stamp);
}

QString SessionOperations::paymentMethodLabel(Instance& instance, const QString& methodId) {
  return sessionOf(instance).paymentMethodLabel(methodId);
}

QString SessionOperations::baseUrl(Instance& instance) {
  return sessionOf(instance).config().baseUrl;
}

QString SessionOperations::environment(Instance& instance) {
  return sessionOf(instance).config().environment;
}

QString SessionOperations::version(Instance&) {
  // Fixed when the library is built, so it is the same for every instance.
  return QStringLiteral(SIMCORE_VERSION);
}

qint32 SessionOperations::clockSkewMinutes(Instance&) {
  return World::clockSkewMinutes();
}

}  // namespace simcore
