/*
 * Opens the page for a new till once the user is known to have none, and otherwise signals that
 * one is already open.
 */
#include "feature_till/open_till_page.h"

#include <QPointer>

#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "design_system/tab_stack.h"
#include "feature_till/open_till_screen.h"
#include "state/widget_ref.h"

namespace kavro {

QCoro::Task<> openTillPage(QWidget* context, WidgetRef& ref) {
  const QPointer<QWidget> screen = context;
  // Taken before the wait: the caller's ref may go with its screen.
  const QPointer<TickNotifier> alreadyOpen = &ref.notifier(tillAlreadyOpenProvider);
  const QPointer<ShellNotifier> shell = &ref.notifier(shellProvider);
  QCoro::Task<> reconciling = shell->reconcileTill();
  co_await std::move(reconciling);
  // Either may be destroyed during the wait, and its QPointer then reads null.
  if (!screen || !shell) co_return;
  // Read after the reconcile, so the choice rests on the till state it left behind.
  if (!shell->state().ownTill) {
    QCoro::Task<std::optional<bool>> pushed = KavroPages::push<bool>(screen, [] { return makeOpenTillPage(); });
    co_await std::move(pushed);
    co_return;
  }
  if (alreadyOpen) alreadyOpen->bump();
}

QWidget* makeOpenTillPage() {
  return new OpenTillPage();
}

}  // namespace kavro
