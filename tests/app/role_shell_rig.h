/*
 * Builds a role shell in a window and keeps the switches a test turns. The core's handlers read
 * plain members such as `locked`, `route` and `teller` when they are asked, so a test changes a
 * member and then calls refreshShellState() to have the shell ask again. Hub facts take another
 * path: setFacts() writes testHubFacts, which the facts override watches. mount() has to come
 * before the shell, its rail or its stacks are used, because it creates them. Time moves on the
 * fake clock, through frames() or advance().
 */
#pragma once
// The role shell over a scripted core: a window with the root navigator the shell and its sheets
// share, the texts simcore serves, a session and a till lock the test sets, hubs that record the loads
// asked of them, a chime that counts and OS notifications on a bus the test gives (none by default).

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include "app/order_hub_seams.h"
#include "app/role_shell.h"
#include "app/shell_chrome.h"
#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "app_core/value_notifiers.h"
#include "core_bridge/generated/api/routes.h"
#include "core_bridge/generated/api/till.h"
#include "design_system/chrome.h"
#include "design_system/page.h"
#include "design_system/tab_stack.h"
#include "design_system/theme.h"
#include "platform/notification_service.h"
#include "test_support/fake_kavro_bridge.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace kavro::test {

// The texts simcore serves, so the screens read as they will.
inline QString demoText(const QString& language, const QString& key) {
  // Kept per language for the whole test process. If a file does not open, the lookup below
  // inserts an empty object for that language, so later calls do not try again and return the key
  // itself.
  static QHash<QString, QJsonObject> texts;
  if (!texts.contains(language)) {
    QFile file(QStringLiteral(":/simcore/data/texts.%1.json").arg(language));
    if (file.open(QIODevice::ReadOnly)) texts[language] = QJsonDocument::fromJson(file.readAll()).object();
  }
  return texts[language].value(key).toString(key);
}

inline NotifierProvider<SettableNotifier<ShellHubFacts>> testHubFacts;

// The calls are kept in the order they were made, and the tests compare the whole list, so order
// and repeats count.
struct RecordingHubs : ShellHubs {
  QStringList calls;
  void ensureInit() override { calls << QStringLiteral("ensureInit"); }
  void loadOrderTickets() override { calls << QStringLiteral("orderTickets"); }
  void loadQueueTickets() override { calls << QStringLiteral("queueTickets"); }
  void loadDeliveryOrders() override { calls << QStringLiteral("delivery"); }
};

inline SessionSnapshot sessionOf(const QString& name, const QString& role, bool requireTable) {
  return SessionSnapshot({.userId = QStringLiteral("u-") + role,
                          .displayName = name,
                          .role = role,
                          .currency = QStringLiteral("SAR"),
                          .taxRate = 0.15,
                          .taxInclusive = true,
                          .requireTableForOrders = requireTable,
                          .online = true});
}

inline TillLockView lockView(bool locked) {
  return TillLockView({.locked = locked, .title = QStringLiteral("Till locked"), .canOpen = !locked});
}

struct ShellRig {
  ScopedFakeClock clock;
  std::shared_ptr<test::FakeKavroBridge> fake = std::make_shared<test::FakeKavroBridge>();
  std::shared_ptr<RecordingHubs> hubs = std::make_shared<RecordingHubs>();
  // Over the scripted core, or over a started one (simcore) when given.
  const KavroCore* realCore;
  // The order hub's own seams instead of the recording hubs and the test's facts.
  bool boundHubs;
  // overrides() runs while the members are being initialised and reads `realCore`, `boundHubs`,
  // `fake` and `hubs`, so these must stay declared above the container.
  ProviderContainer container{overrides()};
  KavroThemeManager theme;
  std::unique_ptr<QWidget> window;
  RoleShell* shell = nullptr;

  QString notificationBus;  // set before mount
  int chimePlayers = 0;
  int chimes = 0;

  AppRoute route = AppRoute::order;
  bool locked = false;
  bool teller = true;
  bool requireTable = false;
  QString language = QStringLiteral("en");

  explicit ShellRig(const KavroCore* core = nullptr, bool orderHubSeams = false)
      : realCore(core), boundHubs(orderHubSeams) {
    fake->onAppRoute = [this] { return route; };
    fake->onCurrentSession = [this] {
      return teller ? sessionOf(QStringLiteral("Sara Nadim"), QStringLiteral("teller"), requireTable)
                    : sessionOf(QStringLiteral("Omar Haddad"), QStringLiteral("waiter"), requireTable);
    };
    fake->onTillLock = [this] { return lockView(locked); };
    fake->onOwnOpenTill = [] { return std::nullopt; };
    fake->onLocale = [this] { return language; };
    fake->onIsRtl = [this] { return language == QLatin1String("ar"); };
    fake->onTr = [this](const QString& key) { return demoText(language, key); };
    // The single permission granted. With `teller` false every key is refused, which makes the
    // shell a waiter's.
    fake->onCan = [this](const QString& key) { return teller && key == QLatin1String("payments.take"); };
  }
  // The widgets go before any member does. Without this, members declared after `window`, such as
  // `language` and `route`, would already be destroyed while the window is torn down.
  ~ShellRig() { window.reset(); }

  // Container, theme, direction and media are in place before the route is pushed, so the shell's
  // first build already sees them. `language`, `teller` and the like are therefore set before this
  // call.
  void mount(QSizeF size = QSizeF(1180, 800), bool dark = false) {
    window = std::make_unique<QWidget>();
    provideContainer(window.get(), container);
    theme.setChoice(dark ? ThemeChoice::dark : ThemeChoice::light);
    theme.attach(window.get());
    window->setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    overrideMedia(window.get(), {.size = size, .reducedMotion = true});
    window->resize(size.toSize());
    // Sheets and the shell share the root navigator, as in the application.
    root = new Navigator(window.get());
    root->setGeometry(window->rect());
    Route::Settings home;
    home.name = QStringLiteral("home");
    root->pushRoute(std::make_unique<PageRoute>([this] { return shell = new RoleShell(root); }, home));
    window->show();
    frames();
  }
  void frames(int n = 3) {
    for (int i = 0; i < n; ++i) clock.advance(Clock::kFrameInterval);
  }
  // Replaces the facts as a whole: a field left out goes back to its default. With boundHubs set
  // the shell does not watch these facts, so the call changes nothing there.
  void setFacts(ShellHubFacts facts) {
    container.notifier(testHubFacts).set(facts);
    frames();
  }
  void refreshShellState() {
    container.notifier(shellProvider).refresh();
    frames();
  }
  // Null when the shell has no stack for the tab.
  Navigator* stack(ShellTab tab) const {
    KavroTabStack* s = shell->stackOf(tab);
    return s ? s->navigator() : nullptr;
  }
  KavroRail* rail() const { return shell->scaffold()->rail(); }
  // -1 when no tab is selected, as on a teller's settings stack, which has no button.
  int selectedRailIndex() const {
    const auto& tabs = rail()->tabs();
    for (size_t i = 0; i < tabs.size(); ++i) {
      if (tabs[i]->isSelected()) return int(i);
    }
    return -1;
  }
  // The tab must already have a stack, as the result of stack() is used unchecked.
  void pushOn(ShellTab tab, const QString& name) {
    stack(tab)->pushRoute(KavroPages::pageRoute([] { return new QWidget; }, name));
    frames();
  }

  Navigator* root = nullptr;

 private:
  std::vector<Override> overrides() {
    std::vector<Override> all{
        realCore ? coreProvider.overrideWithValue(*realCore) : bridgeProvider.overrideWithValue(fake),
        // No bus unless a test gives one; the chime only counts.
        notificationStarterProvider.overrideWith([this](Ref&) -> NotificationStarter {
          return [this](QString channel, std::function<void(const std::optional<QString>&)> onTap) {
            return NotificationService::initialize(std::move(channel), std::move(onTap),
                                                   notificationBus.isEmpty() ? QStringLiteral("kavro-no-bus")
                                                                             : notificationBus);
          };
        }),
        chimeFactoryProvider.overrideWithValue(ChimeFactory([this] {
          // `chimePlayers` counts the players made and `chimes` the times one was played.
          ++chimePlayers;
          return std::function<void()>([this] { ++chimes; });
        }))};
    if (boundHubs) {
      all.push_back(orderShellHubs());
      all.push_back(orderShellHubFacts());
    } else {
      // Watched and not read once, so that a later setFacts() reaches the mounted shell.
      all.push_back(shellHubFactsProvider.overrideWith([](Ref& ref) { return ref.watch(testHubFacts); }));
      all.push_back(shellHubsProvider.overrideWithValue(std::shared_ptr<ShellHubs>(hubs)));
    }
    return all;
  }
};

}  // namespace kavro::test
