#pragma once
// Operating-system notifications through the desktop's notification service (the freedesktop
// interface on the session bus): one notification per alert, a tap reported back with the
// notification's payload. Every failure is swallowed: without a service the application simply posts
// nothing, and says so once in the log.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

namespace kavro {

class NotificationService {
 public:
  // Receives the tapped notification's payload.
  using TapHandler = std::function<void(const std::optional<QString>& payload)>;

  // Connects to the notification service on the bus named `connectionName` (a connection made with
  // QDBusConnection::connectToBus), or on the session bus when empty. Always completes with a service,
  // which posts nothing when no notification service answered.
  static QCoro::Task<std::unique_ptr<NotificationService>> initialize(QString channelName, TapHandler onTap,
                                                                      QString connectionName = {});
  ~NotificationService();
  NotificationService(const NotificationService&) = delete;
  NotificationService& operator=(const NotificationService&) = delete;

  // Shows a notification: no body when `body` is empty, `tag` as its payload; a later one with the
  // same tag replaces it while it is still shown.
  QCoro::Task<> post(QString title, QString body, QString tag);
  // Notifications show the channel's name as the name of their sender.
  QCoro::Task<> rename(QString name);

  const QString& channelName() const;
  bool isAvailable() const;

  // The notification id of a tag: its FNV-1a 32-bit hash with the sign bit cleared, the same in every
  // run of the application.
  static quint32 notificationId(const QString& tag);

 private:
  struct Impl;
  explicit NotificationService(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

}  // namespace kavro
