#pragma once
// The shared scene over a QueueCore that answers with simcore's texts (a key without one
// fails the test), with a signed-in session's currency, the core's times as "HH:MM" and the fake
// clock at noon on 14 December 2026.

#include "app_core/shell_state.h"
#include "feature_queue/incoming_state.h"
#include "feature_queue/queue_fakes.h"
#include "feature_settings/settings_scene.h"
#include "records/stamp.h"

namespace kavro::test {

class QueueScene : public SettingsScene<QueueScope> {
 public:
  explicit QueueScene(const Look& look = kLooks[0], QSize size = kTablet.size) : ScopeScene(look, size, SceneTexts::simcoreStrict) {
    clock.setWallNow(*parseStamp(QStringLiteral("2026-12-14T12:00:00Z")));
    core.onFormatTime = [](const QString& stamp, TimeStyle) {
      if (stamp.size() < 16) throw KavroError::validation(QStringLiteral("stamp"), QStringLiteral("unreadable"));
      return stamp.mid(11, 5);
    };
    core.onAppRoute = [] { return AppRoute::order; };
    core.onTillLock = [] { return TillLockView({.canOpen = true}); };
    core.onOwnOpenTill = [] { return std::optional<TillView>(); };
    c().notifier(shellProvider).refresh();
  }
  IncomingNotifier& queue() { return c().notifier(incomingProvider); }
};

}  // namespace kavro::test
