#pragma once
// The booted application: owns the application-wide state container for as long as the boot's core
// runs, binds the core and the stored preferences into it, arms realtime and starts the connectivity
// service after the container's first frame, and on a device reset rebuilds everything on a fresh
// container.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app/boot.h"
#include "app/connectivity_service.h"
#include "toolkit/alive.h"

namespace kavro {

class Override;
class ProviderContainer;
class Ref;
enum class MotionChoice;
enum class ThemeChoice;

// Stored names of the appearance choices; the parsers fall back to the first value for any other text.
QString themeChoiceName(ThemeChoice choice);
ThemeChoice parseThemeChoice(const QString& text);
QString motionChoiceName(MotionChoice choice);
MotionChoice parseMotionChoice(const QString& text);

// Builds the realtime armer of a container inside the provider of its arming function (disposing it
// with that provider) and returns the arming function.
using RealtimeArmerFactory = std::function<std::function<void()>(const KavroCore& core, Ref& ref)>;

// The container's bindings, in order: the core, the theme, motion choice and its persister, the sell
// layout and its persister, the locale persister, the theme persister, the realtime armer. The vault is
// read when a notifier is first built, not here.
std::vector<Override> readyScopeOverrides(const BootData& boot, RealtimeArmerFactory armer);

// The device services the scope starts; tests give fakes.
struct ReadyScopeServices {
  RealtimeArmerFactory armer;
  std::function<std::unique_ptr<ConnectivityService>(std::shared_ptr<KavroBridge> core,
                                                     ConnectivityCallbacks callbacks)>
      connectivity;

  // The armer over the platform's lifecycle and DNS-SD, the service over Qt's network and lifecycle.
  static ReadyScopeServices platform();
};

class ReadyScope : public QWidget {
 public:
  // `shell` builds what lives below the scope, once per generation, with the container provided.
  using ShellBuilder = std::function<QWidget*(QWidget* parent, int generation)>;

  ReadyScope(BootData boot, ReadyScopeServices services, ShellBuilder shell, QWidget* parent = nullptr);
  ~ReadyScope() override;

  // A new boot for a live scope: a fresh container at once, the generation unchanged.
  void setBoot(BootData boot);
  // The device reset, also published through deviceResetProvider: after the current frame a new
  // generation on a fresh container; the old container is disposed after the frame that replaced it.
  void resetDevice();

  ProviderContainer& container() const { return *container_; }
  int generation() const { return generation_; }
  QWidget* shell() const { return shell_; }
  ConnectivityService* connectivity() const { return connectivity_.get(); }
  const BootData& boot() const { return boot_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createContainer();
  void armAfterPaint(quint64 serial);
  void arm(quint64 serial);
  void buildShell();
  void stopConnectivity();

  BootData boot_;
  ReadyScopeServices services_;
  ShellBuilder buildShell_;
  std::unique_ptr<ProviderContainer> container_;
  quint64 serial_ = 0;  // of the current container: an arming for an older one does nothing
  // Replaced containers, each disposed after the frame that replaced it (or with the scope).
  std::vector<std::unique_ptr<ProviderContainer>> retiring_;
  int generation_ = 0;
  QWidget* shell_ = nullptr;
  std::shared_ptr<ConnectivityService> connectivity_;
  AliveGuard mounted_;
};

}  // namespace kavro
