/*
 * Starts, holds and drops the realtime feed, LAN link and table watcher behind one arming
 * function. An arming runs ensure(), which starts the table watcher and reads the session, then
 * either winds the links down or kicks the LAN link and, when no feed is held or starting, awaits
 * one for attach(). The lifecycle gate calls suspend() on pause and arms again on resume. Because
 * the start is awaited, ensure() checks its conditions again before it keeps the feed.
 */
#include "app/realtime_armer.h"

#include "app_core/alert_signal.h"
#include "app_core/realtime_signals.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "platform/avahi_dns_sd.h"
#include "state/provider.h"
#include "toolkit/async.h"
#include "toolkit/failure.h"

namespace kavro {

// ---- the gate ------------------------------------------------------------------------------------

BackgroundRealtimeGate::BackgroundRealtimeGate(AppLifecycle& lifecycle, std::function<void()> onPause,
                                               std::function<void()> onResume)
    : lifecycle_(&lifecycle), onPause_(std::move(onPause)), onResume_(std::move(onResume)) {
  lifecycle_->setListener([this](AppLifecycleState state) { didChangeAppLifecycleState(state); });
}

void BackgroundRealtimeGate::didChangeAppLifecycleState(AppLifecycleState state) {
  if (state == AppLifecycleState::paused && !paused_) {
    paused_ = true;
    onPause_();
  } else if (state == AppLifecycleState::resumed && paused_) {
    // Cleared before the callback, because resuming arms and ensure() drops a newly started feed
    // while paused() is true.
    paused_ = false;
    onResume_();
  }
}

// The armer's dispose() and the destructor both call this; the cleared pointer makes the second
// call do nothing.
void BackgroundRealtimeGate::detach() {
  if (lifecycle_) lifecycle_->setListener({});
  lifecycle_ = nullptr;
}

// `reread` is held by reference and must outlive the returned function; the armer declares reread_
// before gate_, so it is destroyed after it.
std::function<void()> resumeWith(std::function<void()> call, ResumeReread& reread) {
  return [call = std::move(call), &reread] {
    call();
    reread.resumed();
  };
}

// ---- links and effects ---------------------------------------------------------------------------

RealtimeLinks RealtimeLinks::of(const KavroCore& core) {
  return {core.bridge(), [core = KavroCore(core)]() mutable { return core.startRealtime(); },
          [bridge = core.bridge()] { return kavro::watchTables(*bridge); }};
}

RealtimeEffects RealtimeEffects::of(Ref& ref) {
  return {[&ref](bool connected) { ref.notifier(realtimeConnectedProvider).set(connected); },
          [&ref](const AlertCommand& command) { ref.notifier(alertProvider).emit(command); },
          [&ref](const QStringList& tables) { applyTableChanges(ref, tables); }};
}

// ---- the armer -----------------------------------------------------------------------------------

const QStringList RealtimeArmer::resumeTables = {QStringLiteral("tills"),    QStringLiteral("open_tickets"),
                                                 QStringLiteral("kitchen"),  QStringLiteral("delivery"),
                                                 QStringLiteral("bookings"), QStringLiteral("floor"),
                                                 QStringLiteral("sync")};

// Members are built in declaration order, so links_ must stay declared before bonjour_, lan_ and
// tables_, and lifecycle_ before gate_. The initializers read the members because the parameters
// have been moved from.
RealtimeArmer::RealtimeArmer(RealtimeLinks links, RealtimeEffects effects,
                             std::unique_ptr<AppLifecycle> lifecycle, std::shared_ptr<DnsSd> dnsSd)
    : links_(std::move(links)),
      effects_(std::move(effects)),
      lifecycle_(std::move(lifecycle)),
      reread_([this] { effects_.applyTables(resumeTables); }),
      gate_(
          *lifecycle_, [this] { suspend(); }, resumeWith([this] { (*this)(); }, reread_)),
      bonjour_(links_.bridge, std::move(dnsSd)),
      lan_(LanRetrier::Links{[bridge = links_.bridge] { return bridge->lanStart(); },
                             [bridge = links_.bridge] { return bridge->lanActive(); },
                             [bridge = links_.bridge] { return bridge->currentSession().has_value(); },
                             [this] { launch(bonjour_.ensure(), "LAN discovery"); }}),
      tables_(links_.watchTables, [this](const QStringList& tables) { effects_.applyTables(tables); }) {}

void RealtimeArmer::operator()() {
  if (disposed_) return;
  launch(ensure(), "realtime arming");
}

void RealtimeArmer::dispose() {
  if (disposed_) return;
  // Set first: later armings return at once, and a start still in flight is stopped instead of
  // attached when it ends.
  disposed_ = true;
  gate_.detach();
  lan_.dispose();
  launch(bonjour_.stop(), "LAN discovery");
  tables_.dispose();
  session_.reset();
}

QCoro::Task<> RealtimeArmer::ensure() {
  tables_.start();
  // None when the core could not say: the next arming asks again.
  using Read = std::optional<std::optional<SessionSnapshot>>;
  // Two levels of optional keep two cases apart: an empty outer value is a failed read and changes
  // no link, while an outer value holding an empty inner one means nobody is signed in.
  const Read read = readOr(
      Read(), [&] { return Read(links_.bridge->currentSession()); }, "realtime session");
  if (!read) co_return;
  if (!*read) {
    // A start begun at count 0 that returns to find 1 drops its feed, even if someone has signed
    // in again meanwhile.
    ++signOuts_;
    session_.reset();
    lan_.stop();
    launch(bonjour_.stop(), "LAN discovery");
    co_return;
  }
  lan_.kick();
  // Armings repeat while a session lasts, so this keeps a second feed from being started beside a
  // held or pending one.
  if (session_ || starting_) co_return;

  starting_ = true;
  const AliveToken alive = guard_.token();
  const quint64 signOuts = signOuts_;
  // Copied into the coroutine frame, since the armer and its links_ may be destroyed during the
  // await.
  const std::function<QCoro::Task<RealtimeSession>()> start = links_.startRealtime;
  // A failure leaves realtime off until the next arming.
  const auto startOrNone = [&]() -> QCoro::Task<std::optional<RealtimeSession>> {
    co_return co_await start();
  };
  std::optional<RealtimeSession> started =
      co_await awaitOr(std::optional<RealtimeSession>(), startOrNone, "realtime start");
  // Tested before any member is touched; stopQuietly is static and needs just the local session.
  if (!alive) {
    if (started) stopQuietly(*started);
    co_return;
  }
  starting_ = false;
  if (!started) co_return;
  // Nobody wants this feed any more: it is ended, not attached.
  if (disposed_ || gate_.paused() || signOuts != signOuts_) {
    stopQuietly(*started);
    co_return;
  }
  attach(std::move(*started));
}

void RealtimeArmer::attach(RealtimeSession session) {
  session_.emplace(std::move(session));
  session_->messages().listen([this](const RealtimeMessage& message) { onEvent(message); });
  // Checked again in case registering the first listener led to session_ being reset.
  if (session_) session_->alerts().listen([this](const AlertCommand& command) { effects_.alert(command); });
}

void RealtimeArmer::onEvent(const RealtimeMessage& message) {
  if (const auto* change = message.asConnectionChanged()) effects_.setConnected(change->connected);
}

void RealtimeArmer::suspend() {
  // Moved out before stopping, so session_ is already empty while stop() runs and the arming on
  // resume starts a new feed. The LAN link and table watcher are left alone.
  std::optional<RealtimeSession> session = std::exchange(session_, std::nullopt);
  if (session) stopQuietly(*session);
}

void RealtimeArmer::stopQuietly(RealtimeSession& session) {
  readOr(
      true,
      [&] {
        session.stop();
        return true;
      },
      "realtime stop");
}

std::function<void()> realtimeArmerFor(const KavroCore& core, Ref& ref) {
  auto armer =
      std::make_shared<RealtimeArmer>(RealtimeLinks::of(core), RealtimeEffects::of(ref),
                                      std::make_unique<QtAppLifecycle>(), std::make_shared<AvahiDnsSd>());
  // The dispose handler and the returned function share the armer, so a caller that keeps the
  // function after disposal holds a live object whose call does nothing.
  ref.onDispose([armer] { armer->dispose(); });
  return [armer] { (*armer)(); };
}

}  // namespace kavro
