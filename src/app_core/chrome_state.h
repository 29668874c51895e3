#pragma once
// What the role shell's chrome shows and remembers, application-wide: the outbox summary behind the
// top bar's pill and banners, the toasts and sticky alert of the shell, and this device's code.

#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include "design_system/tokens/kavro_colors.h"
#include "design_system/chrome_values.h"
#include "state/provider.h"

namespace kavro {

class SyncStatusView;

// ---- the outbox summary ----------------------------------------------------------------------------

struct OutboxSnapshot {
  OutboxState state = OutboxState::synced;
  int count = 0;
  bool online = true;
  bool authPaused = false;
  int clockSkewMinutes = 0;
  std::optional<QString> freshnessKey;
  bool operator==(const OutboxSnapshot&) const = default;
};

// The pill's state and count, first match wins: failed items (stuck), offline with the pending count,
// pending items (queued), else synced with 0.
std::pair<OutboxState, int> outboxStateOf(const SyncStatusView& status);
OutboxSnapshot outboxSnapshotOf(const SyncStatusView& status, int clockSkewMinutes);
// The translation key of the pill's label.
QString outboxLabelKey(OutboxState state);
// A device clock 5 minutes or more away from the server's, either way.
bool showsClockSkew(int clockSkewMinutes);

class OutboxNotifier : public Notifier<OutboxSnapshot> {
 public:
  // Listens to the connectivity pulse, the ticket, delivery, kitchen, floor, sync and drawer ticks and
  // the shell state; each change refreshes.
  OutboxSnapshot build(Ref& ref) override;
  // Reads the core's sync state; a failed read keeps the summary as it was. Items that newly wait in
  // the outbox ask connectivity for a check: the service re-probes on its own only after a check, so
  // a write queued while it still thought the device online would otherwise wait for some later event.
  void refresh();

 private:
  quint32 pending_ = 0;
};
extern NotifierProvider<OutboxNotifier> outboxProvider;

// ---- toasts and the sticky alert -------------------------------------------------------------------

struct ChromeState {
  qint64 seenDeliveryTick = 0;
  qint64 seenTicketTick = 0;
  bool operator==(const ChromeState&) const = default;
};

class ChromeNotifier : public Notifier<ChromeState> {
 public:
  ChromeState build(Ref&) override { return {}; }
  // A timed toast (2.6 s); `icon` is a symbol name.
  void showToast(const QString& message, const QString& icon, ChipTone tone);
  // A sticky toast with the bell and the accent tone; replaces the previous alert toast.
  void showAlert(const QString& message, const QString& actionLabel, std::function<void()> action);
  // Records the delivery and ticket ticks now and withdraws the alert toast if still on screen.
  void markIncomingSeen();
  std::optional<int> alertToastId() const { return alertToast_; }

 private:
  std::optional<int> alertToast_;
};
extern NotifierProvider<ChromeNotifier> chromeProvider;

// The alert toast's message: the title, and " — " and the body when there is one.
QString alertMessage(const QString& title, const QString& body);

// ---- the person and the device ---------------------------------------------------------------------

// The avatar's letter: the name's first character upper-cased, "·" for an empty name.
QString personInitial(const QString& name);

// This device's code, or none when it has none; read again after sign-in, sign-out and a language
// change.
extern Provider<std::optional<QString>> deviceCodeProvider;

}  // namespace kavro
