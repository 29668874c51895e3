#pragma once
// The application's lifecycle: coming to the foreground (resumed) and leaving it.

#include <QObject>

#include "platform/event_source.h"

namespace kavro {

enum class AppLifecycleState { resumed, inactive, hidden, paused };

class AppLifecycle : public EventSource<AppLifecycleState> {
 protected:
  AppLifecycle() : EventSource("application lifecycle") {}
};

// The running QGuiApplication's state (active = resumed); without one it never fires.
class QtAppLifecycle final : public AppLifecycle {
 public:
  QtAppLifecycle();

 private:
  QObject context_;  // ends the connection with the lifecycle
};

}  // namespace kavro
