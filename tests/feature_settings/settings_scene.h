#pragma once
// A themed window over a scope's fake core with a root navigator, on the fake clock. With `texts` the
// core answers with simcore's texts in the look's language (a key without one fails the test), else
// with the keys themselves.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "design_system/design_support.h"
#include "design_system/gallery_scene.h"
#include "design_system/tab_stack.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"
#include "toolkit/navigator.h"

namespace kavro::test {

inline QJsonObject simcoreTexts(const QString& locale) {
  QFile file(QStringLiteral(":/simcore/data/texts.%1.json").arg(locale));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

template <class Scope>
class SettingsScene {
 public:
  explicit SettingsScene(const Look& look = kLooks[0], QSize size = kTablet.size, bool texts = false) : page(look) {
    if (texts) {
      const QJsonObject t = simcoreTexts(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
      core.onTr = [t](const QString& key) {
        EXPECT_TRUE(t.contains(key)) << "no text for " << key.toStdString();
        return t.value(key).toString(key);
      };
    }
    core.onLocale = [look] { return look.rtl ? QStringLiteral("ar") : QStringLiteral("en"); };
    core.onIsRtl = [look] { return look.rtl; };
    provideContainer(&page, scope.container);
    page.resize(size);
    root = new Navigator(&page);
    root->setGeometry(page.rect());
  }
  ~SettingsScene() {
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
  Scope scope;
  decltype(*scope.core)& core = *scope.core;
  ThemedPage page;
  Navigator* root = nullptr;
};

}  // namespace kavro::test
