#pragma once
// What the role shell shows and does around its tabs: the top bar (branch, device code, outbox pill),
// the banners for a paused sign-in, a wrong device clock and stale data, the person and their sheet,
// re-authentication, and the reaction to the core's realtime alerts (toast, chime, haptic pulse and
// OS notification).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "app/shell_chrome_controller.h"
#include "state/provider.h"
#include "state/widget_ref.h"
#include "toolkit/clock.h"

namespace kavro {

class AlertCommand;
class FreshnessBanner;
class KavroBridge;
class NoticeBanner;
class NotificationService;
class ShellFrame;

// What an alert sets off.
struct AlertEffects {
  bool pulse = false;  // rings the ring tab and shows the sticky toast
  bool chime = false;
  bool haptic = false;
  bool notification = false;
  bool operator==(const AlertEffects&) const = default;
};
AlertEffects alertEffectsOf(const AlertCommand& command);

// Starts the OS notifications; the application's connects to the session bus.
using NotificationStarter = std::function<QCoro::Task<std::unique_ptr<NotificationService>>(
    QString channelName, std::function<void(const std::optional<QString>& payload)> onTap)>;
extern Provider<NotificationStarter> notificationStarterProvider;

// Makes the chime's player; the shell makes one on its first chime and plays it every time after.
using ChimeFactory = std::function<std::function<void()>()>;
extern Provider<ChimeFactory> chimeFactoryProvider;

// The online order an alert's tag names ("delivery:" and the order's id), or none.
std::optional<QString> onlineOrderOfTag(const std::optional<QString>& tag);

// The branch name from the device's settings, trimmed; "login.branch" when it has none or the read
// fails.
QString branchNameOf(KavroBridge& core);

class ShellChrome : public QObject {
 public:
  static constexpr Millis refreshPeriod{10000};

  // Owned by `shell`, which it dresses at once.
  explicit ShellChrome(ShellFrame* shell);
  ~ShellChrome() override;

  void onAlert(const AlertCommand& command);
  // The incoming orders, with the one an alert's tag names ("delivery:" and its id) brought before a
  // teller; a waiter, who cannot take it, is told where it is handled.
  void viewIncoming(const std::optional<QString>& tag = std::nullopt);
  QCoro::Task<> openPerson();
  QCoro::Task<> confirmThenSignOut();
  QCoro::Task<> signOut();
  QCoro::Task<> onReauthRequest();

  NotificationService* notifications() const { return notifications_.get(); }
  bool reauthBusy() const { return reauthBusy_; }
  NoticeBanner* authBanner() const { return authBanner_; }
  NoticeBanner* clockBanner() const { return clockBanner_; }
  FreshnessBanner* freshnessBanner() const { return freshnessBanner_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void placeBanners();
  void chime();
  void startNotifications();
  QCoro::Task<> handleAuthPaused();
  ShellChromeViews views();
  // The new-order alert follows the queue's unanswered orders: while one waits, a person who can take
  // it sees the alert, in the language of the moment, also after a restart, a sign-in or a language
  // switch dropped the one the core raised. It is raised again for an order this shell has not seen
  // waiting before, or on `anew` (the language changed).
  void keepAlert(bool anew);

  ShellFrame* shell_;
  WidgetRef ref_;
  ShellChromeController acts_;
  NoticeBanner* authBanner_;
  NoticeBanner* clockBanner_;
  FreshnessBanner* freshnessBanner_;
  std::function<void()> chimePlayer_;
  std::unique_ptr<NotificationService> notifications_;
  bool reauthBusy_ = false;
  Timer periodic_;
  Timer firstFrame_;
  QStringList waitingSeen_;  // the unanswered orders' ids as last read
};

}  // namespace kavro
