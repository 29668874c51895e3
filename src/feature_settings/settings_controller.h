#pragma once
// The settings pages' flows, apart from their widgets: signing out once the person confirms, and the
// outbox's acts that ask first (a full sync, discarding a refused item). The questions go through the
// views the widget hands in; an outbox act runs on the sync state, which outlives the page that asked.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>

#include "toolkit/alive.h"

namespace kavro {

class WidgetRef;

struct SettingsQuestion {
  QString cancel, confirm, title, body;
};

struct SettingsViews {
  // Whether to sign out; true only when the person confirms.
  std::function<QCoro::Task<bool>()> confirmSignOut;
  // A question; true when confirmed.
  std::function<QCoro::Task<bool>(SettingsQuestion)> confirm;
};

class SettingsController {
 public:
  // `ref` reaches the core and the settings' holders and outlives the controller.
  SettingsController(WidgetRef& ref, SettingsViews views);

  // Asks, then signs out; true when signed out while the controller lives.
  QCoro::Task<bool> signOut();
  // Asks, then sends everything waiting and rebuilds from the service.
  QCoro::Task<> syncFull();
  // Asks, then drops a refused item of the outbox.
  QCoro::Task<> discard(QString itemId);

 private:
  SettingsQuestion question(const char* confirm, const char* title, const char* body) const;

  WidgetRef& ref_;
  SettingsViews views_;
  AliveGuard alive_;
};

}  // namespace kavro
