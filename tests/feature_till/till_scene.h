#pragma once
// A themed window over a TillCore that answers with simcore's texts, with a root navigator, on the
// fake clock at noon on 14 December 2026: the till's screens are shown and rendered in it.

#include <QTest>

#include "design_system/field.h"
#include "design_system/scope_scene.h"
#include "design_system/sheet.h"
#include "feature_checkout/manager_approval.h"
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
    core.syncView = TillOpenSyncView({.phase = QStringLiteral("done"),
                                      .tillId = QStringLiteral("till-1"),
                                      .finishedAt = QStringLiteral("2026-12-14T11:59:30Z")});
  }
};

// The manager PIN sheet shown in `scene` under `name` ("approval-sheet", "batch-pin-sheet"), or null.
template <class Scene>
ApprovalSheet* shownPinSheet(Scene& scene, const char* name = "approval-sheet") {
  for (QWidget* w : scene.page.template findChildren<QWidget*>(QString::fromLatin1(name)))
    if (w->isVisible()) return dynamic_cast<ApprovalSheet*>(w);
  return nullptr;
}

// Answers that sheet as a manager would: types `pin` and approves, or dismisses it without one. False
// when no such sheet is shown.
template <class Scene>
bool answerPinSheet(Scene& scene, std::optional<QString> pin, const char* name = "approval-sheet") {
  ApprovalSheet* sheet = shownPinSheet(scene, name);
  if (!sheet) return false;
  if (pin) {
    sheet->pinField()->controller()->setText(*pin);
    QTest::mouseClick(sheet->approveButton(), Qt::LeftButton);
  } else {
    KavroSheet::close(sheet);
  }
  scene.settle();
  return true;
}

}  // namespace kavro::test
