#pragma once
// A themed window over a TillCore that answers with simcore's texts, with a root navigator, on the
// fake clock at noon on 14 December 2026: the till's screens are shown and rendered in it.

#include "design_system/scope_scene.h"
#include "feature_till/till_fakes.h"
#include "records/stamp.h"

namespace kavro::test {

// simcore's English text of `key`.
inline QString enText(const char* key) {
  return textsOf(QStringLiteral("en"))[QString::fromLatin1(key)].toString();
}

// The shared scene over a TillCore that answers with simcore's texts, with the fake clock at noon on
// 14 December 2026.
class TillScene : public ScopeScene<TillScope> {
 public:
  explicit TillScene(const test::Look& look = test::kLooks[0], QSize size = test::kTablet.size)
      : ScopeScene(look, size, SceneTexts::simcore) {
    clock.setWallNow(*parseStamp(QStringLiteral("2026-12-14T12:00:00Z")));
    core.onFormatStamp = [](const QString&) { return QStringLiteral("14/12 06:00"); };
    core.syncView = TillOpenSyncView(QStringLiteral("done"), QStringLiteral("till-1"), std::nullopt,
                                     QStringLiteral("2026-12-14T11:59:30Z"), std::nullopt, 0, 0, 0, false);
  }
};

}  // namespace kavro::test
