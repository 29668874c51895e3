/*
 * Keeps who is signed in, what their role may do and which language is in use, and derives the
 * screen to show from these. A successful sign-in ends in begin, which reports it to the throttle,
 * sets session and permissions together and copies the session to a process-wide cache keyed by
 * database path. Another instance on the same path can pick it up through restoreCached until
 * logout or forgetCachedSessions removes it. Failures come back as CoreError values.
 */
#include "simcore/session_core.h"

#include <QHash>

#include <atomic>
#include <mutex>

#include "keys.h"
#include "simcore/sim_clock.h"

namespace simcore {

namespace {

// These two are shared by every instance in the process, and atomic so that one thread can set
// them while others read.
std::atomic<bool> offlineFlag{false};
std::atomic<qint32> skewMinutes{0};

// What the core keeps in its database between instances: the last session, by database path.
std::mutex cacheLock;
// Built on first use. The map has no locking of its own, so cacheLock must be held around each
// access.
QHash<QString, SessionInfo>& cachedSessions() {
  static QHash<QString, SessionInfo> cache;
  return cache;
}

const QString kEnglish = QStringLiteral("en");

bool takesMoney(const RolePermissions& p) {
  return p.can.contains(permission::kPaymentsTake) || p.can.contains(permission::kTillOpen);
}

// One order or ticket permission is enough to stop a role from being kitchen-only, even if it also
// reads the kitchen display.
bool kitchenOnly(const RolePermissions& p) {
  return p.can.contains(permission::kKitchenDisplayRead) && !p.can.contains(permission::kOrdersCreate) &&
         !p.can.contains(permission::kTicketsOpen);
}

}  // namespace

bool World::offline() {
  return offlineFlag.load();
}
void World::setOffline(bool offline) {
  offlineFlag.store(offline);
}
qint32 World::clockSkewMinutes() {
  return skewMinutes.load();
}
void World::setClockSkewMinutes(qint32 minutes) {
  skewMinutes.store(minutes);
}
void World::forgetCachedSessions() {
  std::lock_guard guard(cacheLock);
  cachedSessions().clear();
}

SessionCore::SessionCore(InstanceConfig config, Store& store, const DemoData& data)
    : data_(data),
      branch_(store),
      branchInfo_(branch_.info()),
      config_(std::move(config)),
      throttle_(store, QStringLiteral("pin"), data.throttle),
      emailThrottle_(store, QStringLiteral("email"), data.throttle),
      device_(store) {
  // An unknown locale falls back to English, so the demo data must contain it: the readers of
  // language_ dereference the pointer directly.
  const DemoData::Language* language = data_.language(config_.locale);
  language_.store(language != nullptr ? language : data_.language(kEnglish));
}

SessionInfo SessionCore::sessionOf(const StaffMember& member) const {
  SessionInfo s;
  s.userId = member.id;
  s.displayName = member.displayName;
  s.role = member.role;
  s.currency = branchInfo_.currency;
  s.taxRate = branchInfo_.taxRate;
  s.taxInclusive = branchInfo_.taxInclusive;
  s.requireTableForOrders = branchInfo_.requireTableForOrders;
  // A snapshot only; current() sets it afresh on each read.
  s.online = !World::offline();
  return s;
}

CoreError SessionCore::throttled(const PinThrottle& channel, quint32 waitSeconds) const {
  // The channel is recognised by its address, so callers must pass the member itself and not a
  // copy. With 30 seconds left, the PIN channel answers 429 with the bare text "30", the e-mail
  // channel with a sentence that has 30 in place of {seconds}.
  if (&channel == &throttle_)
    return CoreError::server(429, QStringLiteral("PIN_THROTTLED"), QString::number(waitSeconds));
  return CoreError::server(429, QStringLiteral("LOGIN_THROTTLED"),
                           tr(QStringLiteral("login.password_wait"))
                               .replace(QStringLiteral("{seconds}"), QString::number(waitSeconds)));
}

void SessionCore::begin(const StaffMember& member, PinThrottle& channel) {
  channel.recordSuccess();
  // Has to come before the cache insert, which copies the session_ set here.
  actAs(member);
  std::lock_guard guard(cacheLock);
  cachedSessions().insert(config_.dbPath, *session_);
}

void SessionCore::actAs(const StaffMember& member) {
  SessionInfo session = sessionOf(member);
  RolePermissions permissions = branch_.permissionsOf(member.role);
  // Both values are prepared before the lock is taken, so the permission lookup does not run under
  // it. They are then replaced together, so a reader holding the lock finds the new session with
  // its own role's permissions.
  std::lock_guard guard(signedLock_);
  session_ = std::move(session);
  permissions_ = std::move(permissions);
}

Result<SessionInfo> SessionCore::signIn(const LoginInput& request) {
  if (request.mode != LoginInput::Mode::Pin || !request.pin)
    return CoreError::validation(QStringLiteral("pin"), QStringLiteral("a PIN is required"));
  if (!deviceConfigured())
    return CoreError::validation(QStringLiteral("branch_id"), QStringLiteral("this device is not set up"));
  // A request without a branch id passes, since the device is already bound to one.
  if (request.branchId && request.branchId != device_.branchId())
    return CoreError::validation(QStringLiteral("branch_id"), QStringLiteral("not this device's branch"));
  Result<StaffMember> found = personByPin(*request.pin);
  if (const auto* error = std::get_if<CoreError>(&found)) return *error;
  begin(std::get<StaffMember>(found), throttle_);
  return *session_;
}

Result<StaffMember> SessionCore::personByPin(const QString& pin) {
  // The wait is tested before the length, so during a wait even a PIN that is too short gets the
  // throttle answer.
  if (const quint32 wait = throttle_.waitSeconds(SimClock::nowMs())) return throttled(throttle_, wait);
  if (pin.size() < 4) return CoreError::validation(QStringLiteral("pin"), QStringLiteral("must be at least 4 digits"));
  // checkPin is given the throttle, and no failure is recorded here; login, by contrast, calls
  // recordFailure itself.
  const PinCheck check = branch_.checkPin(pin, throttle_);
  switch (check.outcome) {
    case PinCheck::Outcome::person:
      return *check.person;
    case PinCheck::Outcome::throttled:
      return throttled(throttle_, check.waitSeconds);
    case PinCheck::Outcome::shared:
      return CoreError::unauthenticated(
          QStringLiteral("This PIN belongs to more than one person. Ask a manager for a new PIN."));
    case PinCheck::Outcome::wrong:
      break;
  }
  return CoreError::unauthenticated(QStringLiteral("PIN not recognized."));
}

Result<SessionInfo> SessionCore::login(const LoginInput& request) {
  if (request.mode == LoginInput::Mode::Pin) {
    // Re-authentication: the PIN must be the named person's own.
    if (!request.pin || request.pin->size() < 4)
      return CoreError::validation(QStringLiteral("pin"), QStringLiteral("must be at least 4 digits"));
    const qint64 now = SimClock::nowMs();
    if (const quint32 wait = throttle_.waitSeconds(now)) return throttled(throttle_, wait);
    const QString name = request.displayName.value_or(QString());
    const PinOwners owners = branch_.ownersOfPin(*request.pin);
    // Goes through the PIN's owners and looks for the name, so a PIN that belongs only to somebody
    // else ends as a failed attempt below.
    for (const StaffMember& member : owners.people) {
      if (member.displayName != name) continue;
      begin(member, throttle_);
      // Alone with it: a PIN two people share stays out of the index until a manager gives a new one.
      if (owners.people.size() == 1) branch_.renewPin(member, owners.key);
      return *session_;
    }
    // A non-zero result is the wait that now applies, and it replaces the plain "wrong pin"
    // answer.
    if (const quint32 wait = throttle_.recordFailure(now)) return throttled(throttle_, wait);
    return CoreError::unauthenticated(QStringLiteral("wrong pin"));
  }
  // A manager's e-mail sign-in reaches the service. Wrong passwords are throttled like PINs, whichever
  // address they were tried for.
  if (World::offline()) return CoreError::offline(QStringLiteral("could not reach the service"));
  const qint64 now = SimClock::nowMs();
  if (const quint32 wait = emailThrottle_.waitSeconds(now)) return throttled(emailThrottle_, wait);
  const QString email = request.email.value_or(QString()).trimmed();
  const QString password = request.password.value_or(QString());
  if (email.isEmpty()) return CoreError::validation(QStringLiteral("email"), QStringLiteral("is required"));
  for (const StaffMember& member : branch_.staff()) {
    if (member.email.compare(email, Qt::CaseInsensitive) != 0 || !member.password) continue;
    const PasswordProof proof = branch_.provePassword(member, password);
    // Leaves the loop for the same failure path as an unknown address, so the answer does not tell
    // which of the two was wrong.
    if (!proof.right) break;
    // Tested only after the password has proved right. Another role is refused without a recorded
    // failure and without a session.
    if (member.role != QLatin1String("branch_manager"))
      return CoreError::forbidden(QStringLiteral("DEVICE_SETUP"),
                                  QStringLiteral("Only a manager can set up this device."));
    begin(member, emailThrottle_);
    branch_.renewPassword(member, proof);
    return *session_;
  }
  if (const quint32 wait = emailThrottle_.recordFailure(now)) return throttled(emailThrottle_, wait);
  return CoreError::unauthenticated(QStringLiteral("wrong e-mail or password"));
}

// The two locks are taken one after the other, never nested. Dropping the cache entry keeps
// restoreCached from bringing the session back.
void SessionCore::logout() {
  {
    std::lock_guard guard(signedLock_);
    session_.reset();
    permissions_.reset();
  }
  ownTillOpen_ = false;
  std::lock_guard guard(cacheLock);
  cachedSessions().remove(config_.dbPath);
}

std::optional<SessionInfo> SessionCore::current() const {
  std::optional<SessionInfo> s;
  {
    std::lock_guard guard(signedLock_);
    s = session_;
  }
  if (s) s->online = !World::offline();
  return s;
}

// Leaves an existing session in place. The cache holds no permissions, so they are looked up again
// from the role.
std::optional<SessionInfo> SessionCore::restoreCached() {
  if (!session_) {
    std::optional<SessionInfo> cached;
    {
      std::lock_guard guard(cacheLock);
      auto it = cachedSessions().constFind(config_.dbPath);
      if (it != cachedSessions().constEnd()) cached = *it;
    }
    std::lock_guard guard(signedLock_);
    session_ = std::move(cached);
  }
  if (session_ && !permissions_) {
    RolePermissions permissions = branch_.permissionsOf(session_->role);
    std::lock_guard guard(signedLock_);
    permissions_ = std::move(permissions);
  }
  return current();
}

quint32 SessionCore::pinWaitSeconds() const {
  return throttle_.waitSeconds(SimClock::nowMs());
}

std::optional<RolePermissions> SessionCore::permissions() const {
  std::lock_guard guard(signedLock_);
  return session_ ? permissions_ : std::nullopt;
}

bool SessionCore::deviceConfigured() const {
  // A bound device that is being reconfigured counts as not set up, which also makes signIn
  // refuse.
  return device_.isBound() && !device_.reconfiguring();
}

// The order decides: setup comes before login, and the kitchen test before the money test. A role
// that may take payments gets OpenTill until its own till is open, then Order; one with neither
// money permission gets WaiterTickets.
Route SessionCore::route() const {
  if (!deviceConfigured()) return Route::DeviceSetup;
  const std::optional<RolePermissions> p = permissions();
  if (!p) return Route::Login;
  // A kitchen account has no till and no orders: it sees the kitchen account screen.
  if (kitchenOnly(*p)) return Route::DeviceSetup;
  if (!takesMoney(*p)) return Route::WaiterTickets;
  return ownTillOpen_ ? Route::Order : Route::OpenTill;
}

bool SessionCore::can(const QString& key) const {
  std::lock_guard guard(signedLock_);
  // False as well when nobody is signed in or the permissions are not loaded yet.
  return session_ && permissions_ && permissions_->can.contains(key);
}

bool SessionCore::canAskManager(const QString& key) const {
  std::lock_guard guard(signedLock_);
  return session_ && permissions_ && permissions_->askManager.contains(key);
}

QString SessionCore::locale() const {
  return language_.load(std::memory_order_acquire)->code;
}

void SessionCore::setLocale(const QString& locale) {
  // An unknown locale is ignored and the current language stays. The release store pairs with the
  // acquire loads in the readers.
  if (const DemoData::Language* language = data_.language(locale)) language_.store(language, std::memory_order_release);
}

bool SessionCore::isRtl() const {
  return language_.load(std::memory_order_acquire)->rtl;
}

QString SessionCore::tr(const QString& key) const {
  const DemoData::Language& language = *language_.load(std::memory_order_acquire);
  const auto text = language.texts.constFind(key);
  // A missing text yields the key itself, which paymentMethodLabel relies on.
  return text == language.texts.cend() ? key : *text;
}

// Unlike tr, a missing key gives null. The pointer leads into the language's own table, so the
// caller does not own it.
const QByteArray* SessionCore::trUtf8(const QByteArray& key) const {
  const DemoData::Language& language = *language_.load(std::memory_order_acquire);
  const auto text = language.utf8.constFind(key);
  return text == language.utf8.cend() ? nullptr : &*text;
}

QString SessionCore::paymentMethodLabel(const QString& methodId) const {
  const QString key = QStringLiteral("payment.") + methodId;
  const QString label = tr(key);
  // Getting the key back means there is no text: for an id "voucher" without one, tr returns
  // "payment.voucher" and the label becomes "voucher".
  return label == key ? methodId : label;
}

QString SessionCore::formatMoney(qint64 amountMinor, const QString& currency, bool showSign) const {
  return format::money(amountMinor, currency, showSign, locale());
}

QString SessionCore::formatStamp(const QString& stamp) const {
  return format::stamp(stamp, branchInfo_.utcOffsetMinutes, locale());
}

QString SessionCore::formatTime(const QString& stamp, format::TimeStyle style) const {
  return format::time(stamp, style, branchInfo_.utcOffsetMinutes, locale());
}

QString SessionCore::formatElapsed(qint64 seconds) const {
  return format::elapsed(seconds, locale());
}

QString SessionCore::formatElapsedSince(const QString& stamp) const {
  // Measured against SimClock, the same clock that the throttles are given.
  return format::elapsedSince(stamp, SimClock::now(), locale());
}

}  // namespace simcore
