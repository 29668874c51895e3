#pragma once
// The pushed side of simcore: each instance's realtime subscription (a message port and an alert
// port) and its table watchers. Items go out as value replies on those ports; ports the front-end
// has closed are forgotten. Safe from any thread.

#include <QString>
#include <QStringList>

#include "simcore/export.h"

namespace simcore {

// An alert command as the realtime feed pushes it.
struct Alert {
  enum class Kind { Ping = 0, Notify = 1, Haptic = 2 };
  Kind kind = Kind::Ping;
  QString title;
  QString body;
  QString tag;
};

class SIMCORE_EXPORT Feeds {
 public:
  static Feeds& instance();

  // Opens the instance's realtime feed (ending an earlier one) and says whether the service is reachable.
  void subscribeRealtime(const void* instance, qint64 messagesPort, qint64 alertsPort);
  // Ends it: both streams are closed.
  void unsubscribeRealtime(const void* instance);
  bool isRealtimeSubscribed(const void* instance) const;
  void watchTables(const void* instance, qint64 port);
  // Closes everything of an instance that is going away.
  void dropInstance(const void* instance);

  // To every table watcher: the names of the data areas that changed ("*" for all).
  void tablesChanged(const QStringList& areas);
  // To every realtime subscriber.
  void connectionChanged(bool connected);
  void alert(const Alert& alert);

  Feeds(const Feeds&) = delete;
  Feeds& operator=(const Feeds&) = delete;
  ~Feeds();

 private:
  Feeds();
  struct Impl;
  Impl* impl_;
};

}  // namespace simcore
