/*
 * Condenses the core's sync status into the outbox summary and manages the shell's toasts, its
 * sticky alert and the device code. Connectivity, tick and shell changes reach
 * OutboxNotifier::refresh, which reads the core, maps the status through outboxSnapshotOf and
 * publishes the result. When items begin to wait, it also asks connectivity for a check.
 * ChromeNotifier keeps the id of the alert it showed, so that marking incoming work as seen can
 * dismiss that toast. The device code is a provider of its own that follows language and session
 * changes.
 */
#include "app_core/chrome_state.h"

#include "app_core/core_access.h"
#include "app_core/app_toast.h"
#include "app_core/connectivity_state.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/sync.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "toolkit/bidi_text.h"
#include "toolkit/characters.h"

namespace kavro {

NotifierProvider<OutboxNotifier> outboxProvider;
NotifierProvider<ChromeNotifier> chromeProvider;

// Failures outrank everything, and only the winning state's count is returned: offline with 2
// failed and 5 pending gives stuck with 2, and the 5 are not shown.
std::pair<OutboxState, int> outboxStateOf(const SyncStatusView& status) {
  if (status.failedCount() > 0) return {OutboxState::stuck, int(status.failedCount())};
  if (!status.online()) return {OutboxState::offline, int(status.pendingCount())};
  if (status.pendingCount() > 0) return {OutboxState::queued, int(status.pendingCount())};
  return {OutboxState::synced, 0};
}

OutboxSnapshot outboxSnapshotOf(const SyncStatusView& status, int clockSkewMinutes) {
  const auto [state, count] = outboxStateOf(status);
  return OutboxSnapshot{.state = state,
                        .count = count,
                        .online = status.online(),
                        .authPaused = status.authPaused(),
                        .clockSkewMinutes = clockSkewMinutes,
                        .freshnessKey = status.freshness().bannerKey()};
}

QString outboxLabelKey(OutboxState state) {
  switch (state) {
    case OutboxState::synced:
      return QStringLiteral("chrome.online");
    case OutboxState::queued:
      return QStringLiteral("chrome.queued");
    case OutboxState::offline:
      return QStringLiteral("chrome.offline");
    case OutboxState::stuck:
      return QStringLiteral("chrome.stuck");
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // still warn when a new state is not handled.
  return QStringLiteral("chrome.online");
}

bool showsClockSkew(int clockSkewMinutes) {
  return clockSkewMinutes > 4 || clockSkewMinutes < -4;
}

OutboxSnapshot OutboxNotifier::build(Ref& ref) {
  // The parameter is generic because the listened providers carry different value types, ticks as
  // well as the shell state. The value is ignored, since refresh reads everything from the core.
  const auto refreshOnChange = [this](const auto&) { refresh(); };
  ref.listen(connectivityPulseProvider, refreshOnChange);
  for (const TickProvider* tick : {&ticketTickProvider, &deliveryTickProvider, &kitchenTickProvider,
                                   &floorTickProvider, &syncTickProvider, &drawerTickProvider}) {
    ref.listen(*tick, refreshOnChange);
  }
  ref.listen(shellProvider, refreshOnChange);
  // Nothing is read from the core during the build, so the summary is the default one, synced with
  // 0 and online, until a refresh succeeds.
  return {};
}

void OutboxNotifier::refresh() {
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const std::optional<SyncStatusView> status =
      readOr<std::optional<SyncStatusView>>(std::nullopt, [&] { return core->syncStatus(); }, "outbox status");
  // Returning here leaves pending_ alone too, so the next successful read is compared with the
  // last count actually known.
  if (!status) return;
  // The skew has no typed error either; a failed read leaves the clock banner as it was.
  const int skew = readOr(state().clockSkewMinutes, [&] { return int(core->clockSkewMinutes()); }, "clock skew");
  // Only a rise from zero counts: 0 to 3 asks for a check, 3 to 5 does not, and after a drop to 0
  // the next item asks again. pending_ is stored before setState and recheck, so a refresh set off
  // by either compares with the new count.
  const bool newlyWaiting = pending_ == 0 && status->pendingCount() > 0;
  pending_ = status->pendingCount();
  setState(outboxSnapshotOf(*status, skew));
  if (newlyWaiting) ref().notifier(connectivityRefreshProvider).recheck();
}

void ChromeNotifier::showToast(const QString& message, const QString& icon, ChipTone tone) {
  ref().notifier(appToastProvider).show(message, icon, tone);
}

void ChromeNotifier::showAlert(const QString& message, const QString& actionLabel, std::function<void()> action) {
  // The id is kept because a sticky toast has to be withdrawn explicitly, which markIncomingSeen
  // does with it.
  alertToast_ = ref().notifier(appToastProvider).show(
      message, QStringLiteral("bell"), ChipTone::accent,
      {.action = std::move(action), .actionLabel = actionLabel, .sticky = true});
}

void ChromeNotifier::markIncomingSeen() {
  setState({.seenDeliveryTick = ref().read(deliveryTickProvider), .seenTicketTick = ref().read(ticketTickProvider)});
  if (alertToast_) ref().notifier(appToastProvider).dismiss(*alertToast_);
  // Forgetting the id makes a second call record the ticks without dismissing anything.
  alertToast_.reset();
}

QString alertMessage(const QString& title, const QString& body) {
  // The body is the sender's (a reference and a name): isolated, it keeps its order in Arabic.
  return body.isEmpty() ? title : title + QStringLiteral(" — ") + bidi::isolate(body);
}

QString personInitial(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("·");
  return leadingCharacters(name, 1).toUpper();
}

Provider<std::optional<QString>> deviceCodeProvider([](Ref& ref) -> std::optional<QString> {
  const std::shared_ptr<KavroBridge> core = localizedBridge(ref);
  // Who is signed in decides nothing here, but a sign-in or sign-out may change the code.
  ref.select(shellProvider, [](const ShellState& shell) {
    return shell.session ? std::optional<QString>(shell.session->userId()) : std::nullopt;
  });
  // A failed read becomes an empty code, so it ends as none below, just like a device without a
  // code.
  const QString code = readOr(QString(), [&] { return core->deviceCode(); }, "device code");
  if (code.isEmpty()) return std::nullopt;
  return code;
});

}  // namespace kavro
