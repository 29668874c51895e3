#pragma once
// A themed window over a QueueCore that answers with simcore's texts, a signed-in session's currency,
// a root navigator for pages and sheets, and the fake clock at noon on 14 December 2026.

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "app_core/shell_state.h"
#include "design_system/design_support.h"
#include "design_system/gallery_scene.h"
#include "design_system/tab_stack.h"
#include "feature_queue/incoming_state.h"
#include "feature_queue/queue_fakes.h"
#include "records/stamp.h"
#include "toolkit/navigator.h"

namespace kavro::test {

inline QJsonObject queueTexts(const QString& locale) {
  QFile file(QStringLiteral(":/simcore/data/texts.%1.json").arg(locale));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

class QueueScene {
 public:
  explicit QueueScene(const Look& look = kLooks[0], QSize size = kTablet.size) : page(look) {
    clock.setWallNow(*parseStamp(QStringLiteral("2026-12-14T12:00:00Z")));
    const QJsonObject texts = queueTexts(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    core.onTr = [texts](const QString& key) { return texts.value(key).toString(key); };
    core.onLocale = [look] { return look.rtl ? QStringLiteral("ar") : QStringLiteral("en"); };
    core.onIsRtl = [look] { return look.rtl; };
    core.onFormatTime = [](const QString& stamp, TimeStyle) {
      if (stamp.size() < 16) throw KavroError::validation(QStringLiteral("stamp"), QStringLiteral("unreadable"));
      return stamp.mid(11, 5);
    };
    core.onAppRoute = [] { return AppRoute::order; };
    core.onTillLock = [] { return TillLockView(false, {}, QString(), QString(), true, false, std::nullopt); };
    core.onOwnOpenTill = [] { return std::optional<TillView>(); };
    c().notifier(shellProvider).refresh();
    provideContainer(&page, scope.container);
    page.resize(size);
    root = new Navigator(&page);
    root->setGeometry(page.rect());
  }
  ~QueueScene() {
    delete root;
    clock.flush();
  }
  template <class W>
  W* show(W* widget) {
    root->pushRoute(KavroPages::pageRoute([widget] { return widget; }));
    page.show();
    settle();
    return widget;
  }
  void settle(Millis time = Millis{600}) {
    clock.advance(time);
    QCoreApplication::sendPostedEvents();
    clock.advance(Millis{50});
    QCoreApplication::sendPostedEvents();
  }
  ProviderContainer& c() { return scope.container; }
  IncomingNotifier& queue() { return c().notifier(incomingProvider); }

  ScopedFakeClock clock;
  QueueScope scope;
  QueueCore& core = *scope.core;
  ThemedPage page;
  Navigator* root = nullptr;
};

}  // namespace kavro::test
