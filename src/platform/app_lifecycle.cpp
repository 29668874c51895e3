/*
 * Turns Qt's application state changes into the program's own lifecycle events, listening from
 * construction on; the state at that moment is not reported, just the changes after it.
 */
#include "platform/app_lifecycle.h"

#include <QGuiApplication>

namespace kavro {

namespace {

AppLifecycleState stateOf(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
      return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
      return AppLifecycleState::hidden;
    // Suspended shares the final return with any value outside the enum: both give paused.
    case Qt::ApplicationSuspended:
      break;
  }
  return AppLifecycleState::paused;
}

}  // namespace

QtAppLifecycle::QtAppLifecycle() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app == nullptr) return;
  QObject::connect(app, &QGuiApplication::applicationStateChanged, &context_,
                   [this](Qt::ApplicationState state) { notify(stateOf(state)); });
}

}  // namespace kavro
