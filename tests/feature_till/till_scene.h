#pragma once
// A themed window over a TillCore that answers with simcore's texts, with a root navigator, on the
// fake clock at noon on 14 December 2026: the till's screens are shown and rendered in it.

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "design_system/design_support.h"
#include "design_system/gallery_scene.h"
#include "design_system/page.h"
#include "design_system/tab_stack.h"
#include "feature_till/till_fakes.h"
#include "records/stamp.h"
#include "state/widget_ref.h"
#include "toolkit/navigator.h"

namespace kavro::test {

inline QJsonObject textsOf(const QString& locale) {
  QFile file(QStringLiteral(":/simcore/data/texts.%1.json").arg(locale));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// simcore's English text of `key`.
inline QString enText(const char* key) {
  return textsOf(QStringLiteral("en"))[QString::fromLatin1(key)].toString();
}

// A themed window over a TillCore that answers with simcore's texts, a root navigator, and the fake
// clock at noon on 14 December 2026.
class TillScene {
 public:
  explicit TillScene(const test::Look& look = test::kLooks[0], QSize size = test::kTablet.size) : page(look) {
    clock.setWallNow(*parseStamp(QStringLiteral("2026-12-14T12:00:00Z")));
    const QJsonObject texts = textsOf(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    core.onTr = [texts](const QString& key) { return texts.value(key).toString(key); };
    core.onLocale = [look] { return look.rtl ? QStringLiteral("ar") : QStringLiteral("en"); };
    core.onIsRtl = [look] { return look.rtl; };
    core.onFormatStamp = [](const QString&) { return QStringLiteral("14/12 06:00"); };
    core.syncView = TillOpenSyncView(QStringLiteral("done"), QStringLiteral("till-1"), std::nullopt,
                                     QStringLiteral("2026-12-14T11:59:30Z"), std::nullopt, 0, 0, 0, false);
    provideContainer(&page, scope.container);
    page.resize(size);
    root = new Navigator(&page);
    root->setGeometry(page.rect());
  }
  ~TillScene() {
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

  ScopedFakeClock clock;
  test::TillScope scope;
  TillCore& core = *scope.core;
  test::ThemedPage page;
  Navigator* root = nullptr;
};

}  // namespace kavro::test
