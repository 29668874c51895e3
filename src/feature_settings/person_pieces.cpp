/*
 * Ties the shared language picker and confirmation dialogs to app state. A picked language goes to
 * localeProvider and returns to the picker through a watch, while the questions resolve to
 * whatever the confirm dialog answers.
 */
#include "feature_settings/person_pieces.h"

#include <QPointer>

#include "app_core/core_access.h"
#include "app_core/locale_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/modal.h"
#include "feature_settings/settings_controller.h"

namespace kavro {

// The base is built before ref_, so its choice callback may run only after construction; it looks
// ref_ up at call time.
LanguageSegment::LanguageSegment(QWidget* parent)
    : KavroLanguagePicker(
          QString(), [this](const QString& code) { ref_.notifier(localeProvider).set(code); }, parent),
      ref_(this, [this] { setLocale(ref_.watch(localeProvider).code); }) {
  setObjectName(QStringLiteral("languageSegment"));
  ref_.rebuildNow();
}

QCoro::Task<bool> confirmSignOut(QWidget* context) {
  QString cancel, confirm, title, body;
  {
    // The ref lives only in this block: the texts are copied out before the coroutine waits on the
    // dialog.
    WidgetRef ref(context, [] {});
    const std::shared_ptr<KavroBridge> core = ref.read(bridgeProvider);
    cancel = trKey(*core, QStringLiteral("common.cancel"));
    confirm = trKey(*core, QStringLiteral("home.sign_out"));
    title = trKey(*core, QStringLiteral("settings.sign_out_title"));
    body = trKey(*core, QStringLiteral("settings.sign_out_body"));
  }
  co_return co_await showKavroConfirm(context, cancel, confirm, title, body);
}

SettingsViews settingsViewsOver(QWidget* owner) {
  const QPointer<QWidget> over(owner);
  return {.confirmSignOut = [over] { return confirmSignOut(over); },
          .confirm = [over](SettingsQuestion q) { return showKavroConfirm(over, q.cancel, q.confirm, q.title, q.body); }};
}

}  // namespace kavro
