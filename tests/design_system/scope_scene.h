#pragma once
// A themed window over a scope's fake core with a root navigator, on the fake clock: the screens of a
// feature are shown and rendered in it. The core answers `tr` with the keys themselves, with simcore's
// texts in the look's language, or with those texts where a key without one fails the test; money
// comes in the app's own format.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonObject>

#include "design_system/design_support.h"
#include "design_system/format.h"
#include "design_system/gallery_scene.h"
#include "design_system/page.h"
#include "design_system/tab_stack.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"
#include "toolkit/navigator.h"

namespace kavro::test {

enum class SceneTexts { keys, simcore, simcoreStrict };

template <class Scope>
class ScopeScene {
 public:
  explicit ScopeScene(const Look& look = kLooks[0], QSize size = kTablet.size, SceneTexts texts = SceneTexts::keys)
      : page(look) {
    const QString locale = look.rtl ? QStringLiteral("ar") : QStringLiteral("en");
    if (texts != SceneTexts::keys) {
      const QJsonObject t = textsOf(locale);
      const bool strict = texts == SceneTexts::simcoreStrict;
      core.onTr = [t, strict](const QString& key) {
        if (strict) {
          EXPECT_TRUE(t.contains(key)) << "no text for " << key.toStdString();
        }
        return t.value(key).toString(key);
      };
    }
    core.onLocale = [locale] { return locale; };
    // Money reads as the app writes it, in the look's language, unless the scope's fake writes its own.
    if (!core.onFormatMoney)
      core.onFormatMoney = [locale](qint64 minor, const QString& currency, bool signedAmount) {
        return KavroFormat::money(minor, currency, locale, signedAmount);
      };
    core.onIsRtl = [look] { return look.rtl; };
    provideContainer(&page, scope.container);
    page.resize(size);
    root = new Navigator(&page);
    root->setGeometry(page.rect());
  }
  ~ScopeScene() {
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
