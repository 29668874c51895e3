#include "platform/notification_service.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QVariantMap>

#include <qcorodbuspendingcall.h>

#include <atomic>

#include "toolkit/failure.h"

namespace kavro {

namespace {

Q_LOGGING_CATEGORY(lcNotifications, "kavro.notifications")

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action a server invokes for a tap on the notification itself.
const QString kDefaultAction = QStringLiteral("default");
// How long a call may take before the service counts as absent.
constexpr int kCallTimeoutMs = 5000;

}  // namespace

// Hears the service's signals: taps, and notifications that went away.
class NotificationListener : public QObject {
  Q_OBJECT

 public:
  explicit NotificationListener(std::function<void(quint32, const QString&)> onAction,
                                std::function<void(quint32)> onClosed)
      : onAction_(std::move(onAction)), onClosed_(std::move(onClosed)) {}

 public Q_SLOTS:
  void actionInvoked(uint id, const QString& action) {
    runReported("notification tap", [&] { onAction_(id, action); });
  }
  void notificationClosed(uint id, uint) {
    runReported("notification closed", [&] { onClosed_(id); });
  }

 private:
  std::function<void(quint32, const QString&)> onAction_;
  std::function<void(quint32)> onClosed_;
};

struct NotificationService::Impl {
  QDBusConnection bus;
  QString channelName;
  TapHandler onTap;
  bool available = false;
  // The server's id of the notification shown for each tag id, and the payload of each.
  QHash<quint32, quint32> shownByTag;
  QHash<quint32, QString> payloads;
  std::unique_ptr<NotificationListener> listener;

  explicit Impl(QDBusConnection connection) : bus(std::move(connection)) {}
  ~Impl() {
    if (!listener) return;
    bus.disconnect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), listener.get(),
                   SLOT(actionInvoked(uint, QString)));
    bus.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), listener.get(),
                   SLOT(notificationClosed(uint, uint)));
  }

  void forget(quint32 serverId) {
    payloads.remove(serverId);
    for (auto it = shownByTag.begin(); it != shownByTag.end();) {
      it = it.value() == serverId ? shownByTag.erase(it) : std::next(it);
    }
  }
};

quint32 NotificationService::notificationId(const QString& tag) {
  quint32 hash = 0x811C9DC5u;
  for (const char byte : tag.toUtf8()) {
    hash ^= quint8(byte);
    hash *= 0x01000193u;
  }
  return hash & 0x7FFFFFFFu;
}

NotificationService::NotificationService(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
NotificationService::~NotificationService() = default;

const QString& NotificationService::channelName() const {
  return impl_->channelName;
}

bool NotificationService::isAvailable() const {
  return impl_->available;
}

QCoro::Task<std::unique_ptr<NotificationService>> NotificationService::initialize(QString channelName,
                                                                                   TapHandler onTap,
                                                                                   QString connectionName) {
  auto impl = std::make_shared<Impl>(connectionName.isEmpty() ? QDBusConnection::sessionBus()
                                                              : QDBusConnection(connectionName));
  impl->channelName = channelName;
  impl->onTap = std::move(onTap);
  try {
    if (impl->bus.isConnected()) {
      // Asking for the capabilities also starts a service that the bus activates on demand.
      QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                        QStringLiteral("GetCapabilities"));
      const QDBusPendingCall call = impl->bus.asyncCall(ask, kCallTimeoutMs);
      const QDBusMessage reply = co_await call;
      impl->available = reply.type() == QDBusMessage::ReplyMessage;
    }
    if (impl->available) {
      std::weak_ptr<Impl> weak = impl;
      impl->listener = std::make_unique<NotificationListener>(
          [weak](quint32 id, const QString& action) {
            const std::shared_ptr<Impl> self = weak.lock();
            if (!self || action != kDefaultAction || !self->payloads.contains(id)) return;
            if (self->onTap) self->onTap(self->payloads.value(id));
          },
          [weak](quint32 id) {
            if (const std::shared_ptr<Impl> self = weak.lock()) self->forget(id);
          });
      impl->bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), impl->listener.get(),
                        SLOT(actionInvoked(uint, QString)));
      impl->bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"),
                        impl->listener.get(), SLOT(notificationClosed(uint, uint)));
      // This service cannot start the application: there is no launching notification to report.
    } else {
      // Said once per run: every signed-in shell starts the service again.
      static std::atomic_bool said{false};
      if (!said.exchange(true)) {
        qCInfo(lcNotifications, "no notification service on the session bus: OS notifications are off");
      }
    }
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    // Nothing here throws on a missing service: what does is a fault, and the service stays off.
    reportUnhandled(std::current_exception(), "notification service");
    impl->available = false;
  }
  co_return std::unique_ptr<NotificationService>(new NotificationService(impl));
}

QCoro::Task<> NotificationService::post(QString title, QString body, QString tag) {
  const std::shared_ptr<Impl> impl = impl_;  // the post may outlive the service
  if (!impl->available) co_return;
  try {
    const quint32 tagId = notificationId(tag);
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    notify << impl->channelName << impl->shownByTag.value(tagId, 0u) << QString() << title << body
           << QStringList{kDefaultAction, title} << QVariantMap{} << qint32(-1);
    const QDBusPendingCall call = impl->bus.asyncCall(notify, kCallTimeoutMs);
    const QDBusMessage reply = co_await call;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) co_return;
    const quint32 serverId = reply.arguments().constFirst().toUInt();
    if (const auto previous = impl->shownByTag.constFind(tagId);
        previous != impl->shownByTag.constEnd() && previous.value() != serverId) {
      impl->payloads.remove(previous.value());
    }
    impl->shownByTag.insert(tagId, serverId);
    impl->payloads.insert(serverId, tag);
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    // A refused notification answers with an error reply, never a throw: this is a fault.
    reportUnhandled(std::current_exception(), "notification post");
  }
}

QCoro::Task<> NotificationService::rename(QString name) {
  // The freedesktop service has no channels: the name goes with every later notification.
  if (name != impl_->channelName) impl_->channelName = name;
  co_return;
}

}  // namespace kavro

#include "notification_service.moc"
