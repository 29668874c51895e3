/*
 * Gives a test its own D-Bus session bus, apart from the desktop's. The constructor writes a
 * configuration, starts the daemon, reads its address and opens two named connections: one for the
 * application under test and one for the fake notification service. Notify calls travel through
 * the daemon to the service, which records them, and tap() sends a signal back the same way. Check
 * started() first, because a failed step ends the constructor early.
 */
#pragma once
// A private session bus (a dbus-daemon started for the test) with, optionally, a fake desktop
// notification service on it that records what it is asked to show and can report a tap. The
// application side connects through connectionName().

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace kavro::test {

class FakeNotificationBus {
 public:
  struct Shown {
    QString appName;
    quint32 replacesId;
    QString title;
    QString body;
    QStringList actions;
    quint32 id;
  };

  explicit FakeNotificationBus(bool withService = true) {
    // Qt keeps D-Bus connections by name for the whole process, so each bus needs fresh names to
    // avoid picking up an earlier one's connection.
    static int serial = 0;
    ++serial;
    client_ = QStringLiteral("kavro-test-client-%1").arg(serial);
    server_ = QStringLiteral("kavro-test-server-%1").arg(serial);
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // This return and the later ones leave started_ false, so a test can skip itself where no
    // dbus-daemon is installed.
    if (daemon.isEmpty() || !dir_.isValid()) return;
    // A session bus of its own, with no activatable services: only what the test registers exists.
    QFile config(dir_.filePath(QStringLiteral("session.conf")));
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                "<auth>EXTERNAL</auth><policy context=\"default\">"
                                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                "<allow own=\"*\"/></policy></busconfig>")
                     .arg(dir_.path())
                     .toUtf8());
    // Closing writes the buffered text to disk, which has to happen before the daemon reads the
    // file.
    config.close();
    // --nofork keeps the daemon as this direct child, so kill() reaches it. --print-address=1
    // writes the address to standard output, where readLine() picks it up.
    daemon_.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000)) return;
    const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (!QDBusConnection::connectToBus(address, client_).isConnected()) return;
    if (withService) {
      QDBusConnection server = QDBusConnection::connectToBus(address, server_);
      // The object is registered before the name, so a client that sees the name appear finds the
      // object already answering.
      if (!server.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &service_) ||
          !server.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        return;
      }
    }
    started_ = true;
  }

  ~FakeNotificationBus() {
    // Both connections are closed while the daemon still runs and service_ still exists; waiting
    // after the kill lets the process end before QProcess is destroyed.
    QDBusConnection::disconnectFromBus(client_);
    QDBusConnection::disconnectFromBus(server_);
    daemon_.kill();
    daemon_.waitForFinished(5000);
  }

  bool started() const { return started_; }
  const QString& connectionName() const { return client_; }
  const QList<Shown>& shown() const { return service_.shown; }

  // The user taps the notification with the server's `id`.
  void tap(quint32 id) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"),
                                                     QStringLiteral("ActionInvoked"));
    // The id has to go out as quint32, since its C++ type decides the D-Bus type the receiver
    // matches on.
    signal << id << QStringLiteral("default");
    // Looks up the existing server connection by name and opens no new one, so the signal comes
    // from the service's side.
    QDBusConnection(server_).send(signal);
  }

  // Runs the event loop until `done` holds: the bus answers from another process.
  static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

 private:
  class Service : public QDBusVirtualObject {
   public:
    QList<Shown> shown;
    quint32 lastId = 0;

    QString introspect(const QString&) const override { return {}; }
    // Returning false tells Qt that the call was not handled, and the caller gets an error reply.
    // CloseNotification is answered with an empty reply and not recorded.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
      const QList<QVariant> args = message.arguments();
      QList<QVariant> reply;
      if (message.member() == QLatin1String("GetCapabilities")) {
        reply << QStringList{QStringLiteral("body"), QStringLiteral("actions")};
      } else if (message.member() == QLatin1String("Notify") && args.size() == 8) {
        const quint32 replaces = args[1].toUInt();
        // A replacement keeps its id and does not advance lastId: a first Notify gets 1, one that
        // replaces 1 gets 1 again, and the next new one gets 2.
        const quint32 id = replaces != 0 ? replaces : ++lastId;
        // Each call adds an entry, replacements included, so `shown` is a history and not the set
        // of notifications now visible.
        shown.append({args[0].toString(), replaces, args[3].toString(), args[4].toString(), args[5].toStringList(), id});
        reply << QVariant::fromValue(id);
      } else if (message.member() != QLatin1String("CloseNotification")) {
        return false;
      }
      connection.send(message.createReply(reply));
      return true;
    }
  };

  QTemporaryDir dir_;
  QProcess daemon_;
  QString client_;
  QString server_;
  Service service_;
  bool started_ = false;
};

}  // namespace kavro::test
