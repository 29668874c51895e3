#pragma once
// One core instance's session side: PIN and e-mail sign-in with throttling, the session and its
// cache, the route, permissions by role, the language and its texts, and formatting in that
// language. Plain C++ over the demo data and the store (which keeps the throttling); the operation
// handlers turn its answers into replies. The session itself stays in memory.

#include <QString>

#include <atomic>
#include <mutex>
#include <optional>
#include <variant>

#include "simcore/branch_area.h"
#include "simcore/core_error.h"
#include "simcore/demo_data.h"
#include "simcore/device_store.h"
#include "simcore/export.h"
#include "simcore/formatting.h"
#include "simcore/pin_throttle.h"

namespace simcore {

struct InstanceConfig {
  QString baseUrl;
  QString environment;
  QString dbPath;
  QString locale;
  std::optional<QString> appVersion;
};

struct SessionInfo {
  QString userId;
  QString displayName;
  QString role;
  QString currency;
  double taxRate = 0;
  bool taxInclusive = true;
  bool requireTableForOrders = false;
  bool online = true;
  friend bool operator==(const SessionInfo&, const SessionInfo&) = default;
};

struct LoginInput {
  enum class Mode { Pin = 0, Email = 1 };
  Mode mode = Mode::Pin;
  std::optional<QString> displayName;
  std::optional<QString> pin;
  std::optional<QString> branchId;
  std::optional<QString> email;
  std::optional<QString> password;
};

// Where the application must be, in the order of the core's route values.
enum class Route { DeviceSetup = 0, Login, OpenTill, Order, WaiterTickets };

template <class T>
using Result = std::variant<T, CoreError>;

class SIMCORE_EXPORT SessionCore {
 public:
  SessionCore(InstanceConfig config, Store& store, const DemoData& data = DemoData::get());

  // A teller's PIN sign-in.
  Result<SessionInfo> signIn(const LoginInput& request);
  // Re-authentication of the signed-in person by PIN, or a manager's e-mail sign-in.
  Result<SessionInfo> login(const LoginInput& request);
  void logout();
  // simcore's own work in `member`'s name (the demo's history): their session without a PIN, not
  // kept as this database's cached session.
  void actAs(const StaffMember& member);
  // Who a PIN belongs to, without signing them in; wrong PINs count toward the same wait as sign-ins.
  Result<StaffMember> personByPin(const QString& pin);
  std::optional<SessionInfo> current() const;
  const BranchInfo& branch() const { return branchInfo_; }
  // Puts the session cached for this database in place when none is, and answers the current one.
  std::optional<SessionInfo> restoreCached();
  quint32 pinWaitSeconds() const;

  Route route() const;
  bool can(const QString& key) const;
  bool canAskManager(const QString& key) const;

  // The language and what reads it (texts, formats) may be asked from any thread (synchronous reads).
  QString locale() const;
  // Unknown languages are ignored: the core keeps the one it has.
  void setLocale(const QString& locale);
  bool isRtl() const;
  // The text for `key` in the current language, else in English, else the key itself.
  QString tr(const QString& key) const;
  // The same by the key's UTF-8 bytes, as UTF-8 (what the wire carries); null when there is no text.
  const QByteArray* trUtf8(const QByteArray& key) const;
  QString paymentMethodLabel(const QString& methodId) const;

  QString formatMoney(qint64 amountMinor, const QString& currency, bool showSign) const;
  QString formatStamp(const QString& stamp) const;
  QString formatTime(const QString& stamp, format::TimeStyle style) const;
  QString formatElapsed(qint64 seconds) const;
  QString formatElapsedSince(const QString& stamp) const;

  const InstanceConfig& config() const { return config_; }
  // Set up: bound to a branch and not being reconfigured (the device store holds both).
  bool deviceConfigured() const;
  // Whether the signed-in person has a till open (tills are kept by the till operations).
  bool ownTillOpen() const { return ownTillOpen_; }
  void setOwnTillOpen(bool open) { ownTillOpen_ = open; }

 private:
  SessionInfo sessionOf(const StaffMember& member) const;
  // The signed-in person's, none when nobody is.
  std::optional<RolePermissions> permissions() const;
  void begin(const StaffMember& member, PinThrottle& channel);
  // The error for a throttled attempt on `channel`.
  CoreError throttled(const PinThrottle& channel, quint32 waitSeconds) const;

  const DemoData& data_;
  BranchArea branch_;
  BranchInfo branchInfo_;  // read when the instance starts
  InstanceConfig config_;
  // The current language's texts: swapped whole by setLocale, read without a lock. Every language
  // lives as long as the demo data, so a reader never holds one that goes away.
  std::atomic<const DemoData::Language*> language_;
  PinThrottle throttle_;       // PINs
  PinThrottle emailThrottle_;  // the e-mail sign-in's passwords
  // Who is signed in, and what their role may do: changed by writes (which take their turn, one at a
  // time) and read by reads beside them, so changed and read under the lock.
  mutable std::mutex signedLock_;
  std::optional<SessionInfo> session_;
  std::optional<RolePermissions> permissions_;
  DeviceStore device_;
  std::atomic<bool> ownTillOpen_ = false;
};

// Process-wide conditions the test controls set: the service unreachable, the device clock off.
class SIMCORE_EXPORT World {
 public:
  static bool offline();
  static void setOffline(bool offline);
  static qint32 clockSkewMinutes();
  static void setClockSkewMinutes(qint32 minutes);
  // Forgets every cached session (the databases of earlier instances).
  static void forgetCachedSessions();
};

}  // namespace simcore
