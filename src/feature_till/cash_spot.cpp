/*
 * Runs the cash spot check and the unlocking of a blind close's figures for whichever widget asks.
 * Both go through the same two callbacks, one asking for the PIN and one showing a refusal, and
 * each callback guards its pointer to the widget, since it may be called after a wait. State is
 * read from the container found at the widget rather than through a WidgetRef.
 */
#include "feature_till/cash_spot.h"

#include <QPointer>
#include <QWidget>

#include "app_core/app_toast.h"
#include "app_core/core_access.h"
#include "app_core/ticks.h"
#include "core_bridge/bridge_exception.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/uitext.h"
#include "feature_checkout/manager_asks.h"
#include "feature_till/till_report_sheet.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"

namespace kavro {

namespace {

std::shared_ptr<KavroBridge> coreAt(QWidget* context) {
  return detail::readState<std::shared_ptr<KavroBridge>>(*containerFor(context), bridgeProvider.id);
}

}  // namespace

ApprovalAsker cashSpotPinAsker(QWidget* context) {
  return [guard = QPointer<QWidget>(context),
          ask = askCashSpotPin(context)](const QString& reason) -> QCoro::Task<std::optional<ApprovalView>> {
    // With the widget gone there is nothing to ask over, which counts as a PIN not given.
    if (!guard) co_return std::nullopt;
    QCoro::Task<std::optional<ApprovalView>> asked = ask(reason);
    co_return co_await std::move(asked);
  };
}

ActRefused cashSpotRefusal(QWidget* context) {
  return [guard = QPointer<QWidget>(context)](const QString& reason) {
    if (!guard) return;
    const std::shared_ptr<detail::ContainerImpl> container = containerFor(guard);
    KavroBridge& core = *coreAt(guard);
    const QString text = KavroErrorMessage::orText([&core](const QString& key) { return trKey(core, key); }, reason);
    detail::readNotifier<AppToastNotifier>(*container, appToastProvider.id)
        .show(text, QStringLiteral("lock"), ChipTone::warning);
  };
}

QCoro::Task<> showCashSpot(QWidget* context) {
  const QPointer<QWidget> guard(context);
  std::shared_ptr<KavroBridge> core = coreAt(context);
  QCoro::Task<std::optional<CashSpotView>> opening = openCashSpot(core, cashSpotPinAsker(context), cashSpotRefusal(context));
  std::optional<CashSpotView> spot = co_await std::move(opening);
  // No spot covers both a PIN not given and a refusal; the guard is checked again because the
  // widget may have gone while the PIN was asked.
  if (!spot || !guard) co_return;
  const std::shared_ptr<detail::ContainerImpl> container = containerFor(guard);
  TickNotifier& tick = detail::readNotifier<TickNotifier>(*container, drawerTickProvider.id);
  // The token outlasts the wait on the sheet, so the tick is bumped even when the screen has gone
  // by then.
  const AliveToken tickAlive = tick.alive();
  const QString spotId = spot->spotId();
  QCoro::Task<> sheet = showTillReportSheet(
      guard, {.report = std::make_shared<const TillReportView>(spot->report()),
              .titleKey = QStringLiteral("spot.title"),
              .onPrinted = [core, spotId] { launch(recordSpotPrint(core, spotId), "cash spot print record"); }});
  co_await std::move(sheet);
  if (tickAlive) tick.bump();
}

QCoro::Task<std::optional<CloseTillPreviewView>> unlockCloseFiguresFrom(QWidget* context) {
  QCoro::Task<std::optional<CloseTillPreviewView>> unlocking = unlockCloseFigures(coreAt(context), cashSpotPinAsker(context), cashSpotRefusal(context));
  co_return co_await std::move(unlocking);
}

}  // namespace kavro
