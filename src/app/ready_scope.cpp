#include "app/ready_scope.h"

#include <algorithm>
#include <utility>

#include "app/feature_screens.h"
#include "app/login_screen.h"
#include "app/order_hub_seams.h"
#include "app/realtime_armer.h"
#include "app_core/appearance_state.h"
#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/device_reset.h"
#include "app_core/language.h"
#include "app_core/realtime_signals.h"
#include "app_core/seams.h"
#include "design_system/theme.h"
#include "feature_settings/printer_sheet.h"
#include "platform/app_lifecycle.h"
#include "platform/network_monitor.h"
#include "state/provider.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"
#include "toolkit/failure.h"

namespace kavro {

namespace {

// The longest an arming waits for the scope's first paint: a window that is covered or off never
// paints, and the device still goes online.
constexpr Millis kArmAtTheLatest{500};

// Runs its callback once, when the event loop is back from the next paint of its widget (so after
// that frame has been drawn), or after `latest` if no paint comes; it then goes.
class AfterPaint : public QObject {
 public:
  AfterPaint(QWidget* widget, Millis latest, std::function<void()> then)
      : QObject(widget), then_(std::move(then)) {
    widget->installEventFilter(this);
    latest_ = clock().after(latest, [this] { run(); });
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !queued_) {
      queued_ = true;
      QMetaObject::invokeMethod(
          this, [this] { run(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void run() {
    if (!then_) return;
    latest_.cancel();
    const std::function<void()> then = std::exchange(then_, {});
    deleteLater();
    then();
  }

  std::function<void()> then_;
  Timer latest_;
  bool queued_ = false;
};

}  // namespace

QString themeChoiceName(ThemeChoice choice) {
  switch (choice) {
    case ThemeChoice::dark:
      return QStringLiteral("dark");
    case ThemeChoice::system:
      return QStringLiteral("system");
    case ThemeChoice::light:
      break;
  }
  return QStringLiteral("light");
}

ThemeChoice parseThemeChoice(const QString& text) {
  if (text == QLatin1String("dark")) return ThemeChoice::dark;
  if (text == QLatin1String("system")) return ThemeChoice::system;
  return ThemeChoice::light;
}

QString motionChoiceName(MotionChoice choice) {
  switch (choice) {
    case MotionChoice::reduced:
      return QStringLiteral("reduced");
    case MotionChoice::system:
      return QStringLiteral("system");
    case MotionChoice::full:
      break;
  }
  return QStringLiteral("full");
}

MotionChoice parseMotionChoice(const QString& text) {
  if (text == QLatin1String("system")) return MotionChoice::system;
  if (text == QLatin1String("reduced")) return MotionChoice::reduced;
  return MotionChoice::full;
}

std::vector<Override> readyScopeOverrides(const BootData& boot, RealtimeArmerFactory armer) {
  const KavroCore core = boot.core;
  HostVault vault = boot.vault;
  // The setters write through a shared store; the copies only need to be mutable.
  return {
      coreProvider.overrideWithValue(core),
      themeChoiceProvider.overrideWith(
          [vault] { return std::make_unique<ThemeChoiceNotifier>(parseThemeChoice(vault.themeMode())); }),
      motionChoiceProvider.overrideWith(
          [vault] { return std::make_unique<MotionChoiceNotifier>(parseMotionChoice(vault.motion())); }),
      motionChoicePersisterProvider.overrideWithValue(
          [vault](MotionChoice choice) mutable { vault.setMotion(motionChoiceName(choice)); }),
      sellLayoutProvider.overrideWith(
          [vault] { return std::make_unique<SellLayoutNotifier>(SellLayout::parse(vault.sellLayout())); }),
      sellLayoutPersisterProvider.overrideWithValue([vault](SellLayout layout) mutable {
        vault.setSellLayout(layout == SellLayout::fast ? QStringLiteral("fast") : QStringLiteral("standard"));
      }),
      signedInHereProvider.overrideWith([vault] {
        return std::make_unique<SignedInHereNotifier>(vault.signedInHere(), [vault]() mutable { vault.setSignedInHere(); });
      }),
      localePersisterProvider.overrideWithValue([vault](const QString& code) mutable { vault.setLocale(code); }),
      themeChoicePersisterProvider.overrideWithValue(
          [vault](ThemeChoice choice) mutable { vault.setThemeMode(themeChoiceName(choice)); }),
      realtimeArmerProvider.overrideWith([core, armer](Ref& ref) { return armer(core, ref); }),
      reconfigureSheetProvider.overrideWithValue(&openReconfigureSheet),
      printerSettingsProvider.overrideWithValue(
          [](QWidget* context) { launch(showPrinterSheet(context), "printer settings"); }),
      orderShellHubs(),
      orderShellHubFacts(),
      orderTablePicker(),
      orderTableScreen(),
      shellScreensProvider.overrideWithValue(featureShellScreens()),
  };
}

ReadyScopeServices ReadyScopeServices::platform() {
  ReadyScopeServices services;
  services.armer = [](const KavroCore& core, Ref& ref) { return realtimeArmerFor(core, ref); };
  services.connectivity = [](std::shared_ptr<KavroBridge> core, ConnectivityCallbacks callbacks) {
    return std::make_unique<ConnectivityService>(std::move(core), std::move(callbacks),
                                                 std::make_unique<QtNetworkMonitor>(),
                                                 std::make_unique<QtAppLifecycle>());
  };
  return services;
}

ReadyScope::ReadyScope(BootData boot, ReadyScopeServices services, ShellBuilder shell, QWidget* parent)
    : QWidget(parent), boot_(std::move(boot)), services_(std::move(services)), buildShell_(std::move(shell)) {
  setObjectName(QStringLiteral("readyScope"));
  createContainer();
  buildShell();
}

ReadyScope::~ReadyScope() {
  mounted_.kill();
  stopConnectivity();
  // The shell's widgets watch the container: they go first.
  delete shell_;
  shell_ = nullptr;
  container_.reset();
  retiring_.clear();
}

void ReadyScope::createContainer() {
  container_ = std::make_unique<ProviderContainer>(readyScopeOverrides(boot_, services_.armer));
  provideContainer(this, *container_);
  const quint64 serial = ++serial_;
  const AliveToken mounted = mounted_.token();
  clock().postFrame([this, mounted, serial] {
    if (mounted) armAfterPaint(serial);
  });
}

// Arming loads the network backends and starts realtime: a scope on screen arms once the frame that
// shows it has been drawn, so that this frame does not wait for it.
void ReadyScope::armAfterPaint(quint64 serial) {
  if (!isVisible()) {
    arm(serial);
    return;
  }
  const AliveToken mounted = mounted_.token();
  new AfterPaint(this, kArmAtTheLatest, [this, mounted, serial] {
    if (mounted) arm(serial);
  });
}

void ReadyScope::arm(quint64 serial) {
  if (serial != serial_) return;
  ProviderContainer& container = *container_;
  // Reads the arming function each time: it belongs to the container, not to the service.
  auto armRealtime = [&container] {
    try {
      container.read(realtimeArmerProvider)();
    } catch (...) {
      reportUnhandled(std::current_exception(), "realtime arming");
    }
  };
  armRealtime();
  stopConnectivity();
  ConnectivityCallbacks callbacks{
      armRealtime,
      [&container] {
        try {
          container.notifier(connectivityPulseProvider).bump();
        } catch (...) {
          reportUnhandled(std::current_exception(), "connectivity pulse");
        }
      },
      armRealtime,
  };
  connectivity_ = services_.connectivity(boot_.core.bridge(), std::move(callbacks));
  connectivity_->start();
  // Features may keep the refresh longer than the service lives (an old container between a reset
  // and its disposal): it then does nothing.
  std::weak_ptr<ConnectivityService> service = connectivity_;
  container.notifier(connectivityRefreshProvider).set(std::function<void()>([service] {
    if (auto running = service.lock()) running->refresh();
  }));
  const AliveToken mounted = mounted_.token();
  container.notifier(deviceResetProvider).set(std::function<void()>([this, mounted] {
    if (mounted) resetDevice();
  }));
}

void ReadyScope::resetDevice() {
  const AliveToken mounted = mounted_.token();
  if (!mounted) return;
  clock().postFrame([this, mounted] {
    if (!mounted) return;
    stopConnectivity();
    retiring_.push_back(std::move(container_));
    const ProviderContainer* old = retiring_.back().get();
    ++generation_;
    createContainer();
    buildShell();
    // After the frame that shows the new shell: the new container's arming (scheduled above) runs
    // first, this disposal second.
    clock().postFrame([this, mounted, old] {
      if (!mounted) return;
      std::erase_if(retiring_, [old](const std::unique_ptr<ProviderContainer>& c) { return c.get() == old; });
    });
  });
}

void ReadyScope::setBoot(BootData boot) {
  stopConnectivity();
  // Widgets bind to the container they first found, so the shell is rebuilt with it.
  delete shell_;
  shell_ = nullptr;
  container_.reset();
  boot_ = std::move(boot);
  createContainer();
  buildShell();
}

void ReadyScope::buildShell() {
  delete shell_;
  shell_ = buildShell_(this, generation_);
  shell_->setGeometry(rect());
  shell_->show();
}

void ReadyScope::stopConnectivity() {
  if (!connectivity_) return;
  connectivity_->dispose();
  connectivity_.reset();
}

void ReadyScope::resizeEvent(QResizeEvent*) {
  if (shell_) shell_->setGeometry(rect());
}

}  // namespace kavro
