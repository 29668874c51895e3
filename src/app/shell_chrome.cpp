/*
 * Keeps the parts of the shell around its tabs in step with shared state. Watched providers rerun
 * rebuild(), which refills the top bar, the person and the banners, while listeners turn single
 * events into a toast, a re-authentication or an alert. Alerts come in two ways, through onAlert()
 * for a command and keepAlert() for orders found waiting in the queue, and both lead to
 * viewIncoming() when the person acts on them. The sign-out and re-authentication flows run
 * through the controller. Alert and notification callbacks hold a QPointer, as they can be called
 * after the chrome is gone.
 */
#include "app/shell_chrome.h"

#include <QEvent>
#include <QVBoxLayout>

#include "app/person_sheet.h"
#include "app/reauth_sheet.h"
#include "app/shell_frame.h"
#include "app_core/alert_signal.h"
#include "app_core/app_toast.h"
#include "app_core/chrome_state.h"
#include "app_core/core_access.h"
#include "app_core/language.h"
#include "app_core/reauth_request.h"
#include "app_core/shell_state.h"
#include "app_core/sign_out.h"
#include "app_core/ticks.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/device.h"
#include "core_bridge/generated/api/realtime.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/chrome.h"
#include "design_system/responsive.h"
#include "design_system/touch.h"
#include "feature_queue/incoming_state.h"
#include "feature_queue/online_words.h"
#include "feature_settings/person_pieces.h"
#include "platform/alert_sound.h"
#include "platform/notification_service.h"
#include "toolkit/async.h"

namespace kavro {

Provider<NotificationStarter> notificationStarterProvider([](Ref&) -> NotificationStarter {
  return [](QString channelName, std::function<void(const std::optional<QString>&)> onTap) {
    return NotificationService::initialize(std::move(channelName), std::move(onTap));
  };
});

Provider<ChimeFactory> chimeFactoryProvider([](Ref&) -> ChimeFactory {
  return [] {
    auto sound = std::make_shared<AlertSound>();
    // The returned function shares ownership of the sound, so the player lives as long as a copy
    // of the function does.
    return std::function<void()>([sound] { sound->play(); });
  };
});

AlertEffects alertEffectsOf(const AlertCommand& command) {
  switch (command.tag()) {
    case AlertCommand::Tag::notify:
      return {.pulse = true, .chime = true, .haptic = true, .notification = true};
    case AlertCommand::Tag::ping:
      return {.chime = true};
    case AlertCommand::Tag::haptic:
      return {.haptic = true};
  }
  // Reached only by a tag outside the three cases; it sets off nothing.
  return {};
}

std::optional<QString> onlineOrderOfTag(const std::optional<QString>& tag) {
  static const QString kDelivery = QStringLiteral("delivery:");
  // The bare prefix names no order and gives none, while "delivery:42" gives "42".
  if (!tag || !tag->startsWith(kDelivery) || tag->size() == kDelivery.size()) return std::nullopt;
  return tag->mid(kDelivery.size());
}

QString branchNameOf(KavroBridge& core) {
  // A failed read, a missing name and a name of blanks all end as an empty string, so one test
  // below picks the translated fallback.
  const QString name = readOr(
      QString(), [&] { return core.deviceConfig().branchName().value_or(QString()).trimmed(); }, "branch name");
  return name.isEmpty() ? trKey(core, QStringLiteral("login.branch")) : name;
}

// Members are built in the order the class declares them. acts_ keeps a reference to ref_, so ref_
// has to stay declared before it.
ShellChrome::ShellChrome(ShellFrame* shell)
    : QObject(shell),
      shell_(shell),
      ref_(shell, [this] { rebuild(); }),
      acts_(ref_, views()),
      authBanner_(new NoticeBanner(QString(), ChipTone::warning, shell->bannerSlot())),
      clockBanner_(new NoticeBanner(QString(), ChipTone::warning, shell->bannerSlot())),
      freshnessBanner_(new FreshnessBanner(QString(), shell->bannerSlot())) {
  // The cast is unchecked: the shell must have its banner slot, with a QVBoxLayout on it, before
  // it makes the chrome.
  auto* column = static_cast<QVBoxLayout*>(shell->bannerSlot()->layout());
  column->setSpacing(8);
  authBanner_->setObjectName(QStringLiteral("chrome.banner.auth"));
  authBanner_->setIcon(QStringLiteral("lock"));
  authBanner_->setAction([this] { launch(onReauthRequest(), "re-authentication"); });
  clockBanner_->setObjectName(QStringLiteral("chrome.banner.clock"));
  clockBanner_->setIcon(QStringLiteral("clock"));
  freshnessBanner_->setObjectName(QStringLiteral("chrome.banner.freshness"));
  for (QWidget* banner : {static_cast<QWidget*>(authBanner_), static_cast<QWidget*>(clockBanner_),
                          static_cast<QWidget*>(freshnessBanner_)}) {
    column->addWidget(banner);
    banner->hide();
  }

  ref_.listen(reauthRequestProvider, [this](const qint64&) { launch(onReauthRequest(), "re-authentication"); });
  ref_.listen(alertProvider, [this](const std::optional<AlertSignal>& signal) {
    if (signal) onAlert(signal->command);
  });
  ref_.listen(localeProvider, [this](const LocaleState&) {
    // startNotifications() fills this from a coroutine that may finish later; until then there is
    // no channel to rename.
    if (!notifications_) return;
    launch(notifications_->rename(trKey(*ref_.read(bridgeProvider), QStringLiteral("notif.channel"))),
           "notification channel");
  });
  ref_.listen(tillAlreadyOpenProvider, [this](const qint64&) {
    ref_.notifier(chromeProvider)
        .showToast(trKey(*ref_.read(bridgeProvider), QStringLiteral("till.already_open")), QStringLiteral("lock.open"),
                   ChipTone::info);
  });
  ref_.listen(incomingProvider, [this](const IncomingState&) { keepAlert(false); });
  ref_.listen(localeGenerationProvider, [this](const qint64&) {
    // After the toasts of the old language are gone.
    clock().microtask([this, alive = ref_.alive()] {
      // The chrome can be destroyed before the microtask runs, so the token is tested before any
      // member is touched.
      if (alive) keepAlert(true);
    });
  });
  shell->installEventFilter(this);
  ref_.rebuildNow();
  startNotifications();
  firstFrame_ = clock().nextFrame([this](Millis) {
    ref_.notifier(outboxProvider).refresh();
    // Looks at the queue without waiting for it to change, so that orders already waiting at the
    // start raise their alert.
    keepAlert(false);
  });
  periodic_ = clock().every(refreshPeriod, [this] { ref_.notifier(outboxProvider).refresh(); });
}

// Defined here, where NotificationService is a complete type, because the unique_ptr member needs
// that to delete it.
ShellChrome::~ShellChrome() = default;

void ShellChrome::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const OutboxSnapshot outbox = ref_.watch(outboxProvider);
  const std::optional<QString> deviceCode = ref_.watch(deviceCodeProvider);
  // Narrows the dependency to the display name, which is all this method uses of the shell state;
  // without a session it is empty.
  const QString name = ref_.select(shellProvider, [](const ShellState& shell) {
    return shell.session ? shell.session->displayName() : QString();
  });

  shell_->scaffold()->setTopBar({
      .title = branchNameOf(*core),
      .subtitle = deviceCode,
      .pill = KavroPillData{.state = outbox.state,
                            .label = trKey(*core, outboxLabelKey(outbox.state)),
                            .count = outbox.count,
                            .onTap = [this] { shell_->openOwned(OwnedPage::sync); }},
  });
  shell_->scaffold()->setPerson(KavroPerson{.name = name, .initial = personInitial(name), .online = outbox.online},
                                [this] { launch(openPerson(), "person"); });

  authBanner_->setText(trKey(*core, QStringLiteral("chrome.auth_paused")));
  authBanner_->setTrailingText(trKey(*core, QStringLiteral("chrome.auth_paused_action")));
  authBanner_->setVisible(outbox.authPaused);
  clockBanner_->setText(trKey(*core, QStringLiteral("chrome.clock_skew")));
  clockBanner_->setVisible(showsClockSkew(outbox.clockSkewMinutes));
  // Without a key the old text stays in place, unseen because the banner is hidden on the next
  // line.
  if (outbox.freshnessKey) freshnessBanner_->setText(trKey(*core, *outbox.freshnessKey));
  freshnessBanner_->setVisible(outbox.freshnessKey.has_value());

  // Repeats the three conditions above, so a further banner has to be added here as well. Hiding
  // the slot when no banner shows also removes its margins from the shell's layout.
  shell_->bannerSlot()->setVisible(outbox.authPaused || showsClockSkew(outbox.clockSkewMinutes) ||
                                    outbox.freshnessKey);
  placeBanners();
}

void ShellChrome::placeBanners() {
  const int inset = layoutOf(shell_) == KavroLayout::tablet ? 24 : 16;
  shell_->bannerSlot()->layout()->setContentsMargins(inset, 8, inset, 0);
}

bool ShellChrome::eventFilter(QObject* watched, QEvent* event) {
  // A turn between phone and tablet changes the banners' inset.
  if (watched == shell_ && event->type() == QEvent::Resize) placeBanners();
  // The resize is only observed: the base filter returns false, so the shell still handles the
  // event itself.
  return QObject::eventFilter(watched, event);
}

// Only a notify command carries a title, body and tag, so the sticky alert and the OS notification
// need that payload as well as their effect. A ping therefore ends at the chime, and a haptic
// command at the vibration.
void ShellChrome::onAlert(const AlertCommand& command) {
  const AlertEffects effects = alertEffectsOf(command);
  const AlertCommand::Notify* notify = command.asNotify();
  if (effects.pulse && notify) {
    shell_->raiseAlertPulse();
    QPointer<ShellChrome> self(this);
    ref_.notifier(chromeProvider)
        .showAlert(alertMessage(notify->title, notify->body),
                   trKey(*ref_.read(bridgeProvider), QStringLiteral("chrome.view")), [self, tag = notify->tag] {
                     if (self) self->viewIncoming(tag);
                   });
  }
  if (effects.chime) chime();
  if (effects.haptic) KavroHaptics::impact();
  if (effects.notification && notify && notifications_) {
    launch(notifications_->post(notify->title, notify->body, notify->tag), "notification post");
  }
}

// Raises at most one alert per call, for the newest waiting order. The ids now waiting are
// compared with those of the last pass: with A seen and A and B waiting, B is unseen and an alert
// is due. An order that stops waiting drops out of the list, so it counts as unseen if it returns.
void ShellChrome::keepAlert(bool anew) {
  // Leaves waitingSeen_ untouched, so orders that arrive while the shell is a waiter's are still
  // unseen if its kind turns to teller.
  if (shell_->kind() != ShellKind::teller) return;
  const IncomingState& queue = ref_.read(incomingProvider);
  std::optional<DeliveryOrderView> newest;
  QStringList waiting;
  bool unseen = false;
  for (const DeliveryOrderView& o : queue.deliveryOrders) {
    if (o.status() != DeliveryStatus::received || o.closed()) continue;
    waiting << o.id();
    unseen = unseen || !waitingSeen_.contains(o.id());
    // The comparison is strict, so of two orders placed at the same moment the one earlier in the
    // list is kept.
    if (!newest || newest->placedAt() < o.placedAt()) newest = o;
  }
  // Stored before the checks below, so an order counts as seen even when a held sticky toast keeps
  // its alert back; the next queue change alone does not raise it.
  waitingSeen_ = waiting;
  if (!newest || !(unseen || anew) || ref_.read(stickyToastHeldProvider)) return;
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  QPointer<ShellChrome> self(this);
  ref_.notifier(chromeProvider)
      .showAlert(alertMessage(trKey(*core, QStringLiteral("delivery.new_order")), onlineRowName(*newest)),
                 trKey(*core, QStringLiteral("chrome.view")), [self, tag = QStringLiteral("delivery:") + newest->id()] {
                   if (self) self->viewIncoming(tag);
                 });
}

void ShellChrome::chime() {
  // The player is kept after the first chime. If the factory gave an empty one, nothing sounds and
  // the factory is asked again next time.
  if (!chimePlayer_) chimePlayer_ = ref_.read(chimeFactoryProvider)();
  if (chimePlayer_) chimePlayer_();
}

void ShellChrome::viewIncoming(const std::optional<QString>& tag) {
  // Comes before the waiter's early return, so the incoming orders are marked seen even when only
  // a toast follows.
  ref_.notifier(chromeProvider).markIncomingSeen();
  const bool waiter = shell_->kind() == ShellKind::waiter;
  const std::optional<QString> onlineOrder = onlineOrderOfTag(tag);
  if (waiter && onlineOrder) {
    // Open bills cannot show it and a waiter cannot take it: say where it is taken.
    ref_.notifier(chromeProvider)
        .showToast(trKey(*ref_.read(bridgeProvider), QStringLiteral("chrome.online_at_counter")),
                   QStringLiteral("tray"), ChipTone::info);
    return;
  }
  shell_->select(waiter ? ShellTab::bills : ShellTab::queue);
  if (waiter) return;
  // The queue opens on its online orders, whether it was shown before or is made now, with the order
  // the alert named brought before the teller.
  IncomingNotifier& queue = ref_.notifier(incomingProvider);
  if (onlineOrder) queue.showOrder(*onlineOrder);
  else queue.setSegment(QueueSegment::online);
}

void ShellChrome::startNotifications() {
  const NotificationStarter start = ref_.read(notificationStarterProvider);
  // An empty starter means no OS notifications: notifications_ stays null, and the alert and
  // language paths skip it.
  if (!start) return;
  QPointer<ShellChrome> self(this);
  const QString channel = trKey(*ref_.read(bridgeProvider), QStringLiteral("notif.channel"));
  launch(
      [](QPointer<ShellChrome> self, QCoro::Task<std::unique_ptr<NotificationService>> starting) -> QCoro::Task<> {
        std::unique_ptr<NotificationService> service = co_await std::move(starting);
        // If the chrome went away during the start, the local pointer destroys the service at the
        // end of the coroutine.
        if (self) self->notifications_ = std::move(service);
      }(self, start(channel,
                    [self](const std::optional<QString>& payload) {
                      if (self) self->viewIncoming(payload);
                    })),
      "notifications");
}

QCoro::Task<> ShellChrome::openPerson() {
  QPointer<ShellChrome> self(this);
  if (shell_->kind() == ShellKind::waiter) {
    shell_->select(ShellTab::me);
    co_return;
  }
  const std::optional<PersonChoice> choice = co_await showPersonSheet(shell_);
  // The chrome may be destroyed while the sheet is open, so self is tested before a member is
  // used; a dismissed sheet does nothing.
  if (!self || !choice) co_return;
  if (*choice == PersonChoice::settings) {
    shell_->openOwned(OwnedPage::settings);
  } else {
    co_await confirmThenSignOut();
  }
}

QCoro::Task<> ShellChrome::confirmThenSignOut() {
  return acts_.confirmThenSignOut();
}

QCoro::Task<> ShellChrome::signOut() {
  return acts_.signOut();
}

QCoro::Task<> ShellChrome::onReauthRequest() {
  // The banner's action and the request listener both start this flow, and the flag keeps a second
  // sheet from opening over the first.
  if (reauthBusy_) co_return;
  // Offline the service cannot take a PIN: the banner stays until the device is back.
  if (!ref_.read(outboxProvider).online) co_return;
  QPointer<ShellChrome> self(this);
  reauthBusy_ = true;
  try {
    co_await handleAuthPaused();
  } catch (...) {
    // Cleared on failure too, or every later request would return at the busy test.
    if (self) self->reauthBusy_ = false;
    throw;
  }
  if (self) reauthBusy_ = false;
}

QCoro::Task<> ShellChrome::handleAuthPaused() {
  return acts_.handleAuthPaused();
}

// Called from the constructor's initialiser list, before the banners exist, so it may only store
// callbacks and not run them.
ShellChromeViews ShellChrome::views() {
  return {.confirmSignOut = [this] { return confirmSignOut(shell_); },
          .reauth = [this] { return showReauthSheet(shell_); },
          .openCloseTill = [this] { shell_->openOwned(OwnedPage::closeTill); }};
}

}  // namespace kavro
