/*
 * Adapters that let the till's rules and controller meet the design system: a rule's tone becomes
 * a drawn tone, a missing session becomes an empty currency, and the controller's confirm question
 * becomes a dialog over an owner widget.
 */
#include "feature_till/till_pieces.h"

#include <QPointer>

#include "app_core/shell_state.h"
#include "design_system/modal.h"
#include "feature_till/till_controller.h"

namespace kavro {

QString shellCurrency(const ShellState& shell) {
  return shell.session ? shell.session->currency() : QString();
}

TillViews tillViewsOver(QWidget* owner) {
  // The callback can outlive the owner, so it keeps a QPointer, which turns null when that widget
  // is destroyed.
  return {.confirm = [owner = QPointer<QWidget>(owner)](QString cancel, QString confirm, QString title, QString body) {
    return showKavroConfirm(owner, std::move(cancel), std::move(confirm), std::move(title), std::move(body));
  }};
}

KavroTone toneOf(till::Tone tone) {
  switch (tone) {
    case till::Tone::accent:
      return KavroTone::accent;
    case till::Tone::success:
      return KavroTone::success;
    case till::Tone::warning:
      return KavroTone::warning;
    case till::Tone::danger:
      return KavroTone::danger;
    case till::Tone::neutral:
      break;
  }
  return KavroTone::neutral;
}

}  // namespace kavro
