#pragma once
// The boot: opens the device preferences, starts the core and restores the cached session and the
// orientation settings. Nothing touches the core before it has produced a BootData.

#include <QLocale>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

#include "app/host_vault.h"
#include "core_bridge/kavro_core.h"
#include "state/async_provider.h"

namespace kavro {

class KavroBridge;
class OrientationController;

// What a successful boot hands on: the started core and the opened vault.
struct BootData {
  KavroCore core;
  HostVault vault;
};

// The boot's error as the boot-failed page shows it, in the language its texts are in.
class BootFailure : public std::exception {
 public:
  BootFailure(QString message, QString retryLabel, bool rightToLeft = false);
  const QString& message() const noexcept { return message_; }
  const QString& retryLabel() const noexcept { return retryLabel_; }
  bool rightToLeft() const noexcept { return rightToLeft_; }
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  QString message_;
  QString retryLabel_;
  bool rightToLeft_ = false;
  QByteArray utf8_;
};

// The platform services the boot calls; tests replace them.
struct BootEnvironment {
  std::function<QCoro::Task<HostVault>()> openVault;
  // The application-support folder, created when missing; throws when it cannot be had.
  std::function<QString()> appSupportDir;
  // The version text of the application's package information.
  std::function<QString()> packageVersion;
  std::function<QCoro::Task<KavroCore>(const KavroConfig&)> startCore;
  OrientationController* orientation = nullptr;
  QLocale platformLocale;
  // The cloud service's base address, fixed at build time.
  QString baseUrl;

  static BootEnvironment platform();
};

// The version text, or none when it is empty or cannot be read.
QCoro::Task<std::optional<QString>> appVersion(std::function<QString()> packageVersion);
QCoro::Task<std::optional<QString>> appVersion();

// "Retry" in the platform's language, for when the core cannot translate.
QString bootRetryFallback(const QLocale& platform = QLocale::system());
// The core's "sync.retry" text when there is a bridge that has one, else `fallback`.
QString trOr(KavroBridge* bridge, const QString& fallback);
// The sentence for a core that could not start because of the device's storage (full, or not
// writable), in `language` ("ar", else English): the core's own sentence for it in service, which
// cannot be asked of a core that is not up. None for any other failure.
std::optional<QString> storageFailureText(const QString& coreMessage, const QString& language);
// The failure shown for what a boot step threw; `bridge` is the started core's, or null before it.
// `savedLocale` is the language the person chose on this device (empty when none is known yet): a
// failure before the core is up speaks it, else the platform's.
BootFailure bootFailureFor(std::exception_ptr error, KavroBridge* bridge, const QLocale& platform,
                           const QString& savedLocale = QString());

// Installs the orientation persisters over the vault and restores the stored settings.
void restoreOrientation(OrientationController& orientation, HostVault vault);

class BootNotifier : public AsyncNotifier<BootData> {
 public:
  BootNotifier();
  explicit BootNotifier(BootEnvironment environment);
  QCoro::Task<BootData> build(Ref& ref) override;

 private:
  BootEnvironment environment_;
};

// Never disposed automatically; invalidating it boots again from the first step.
extern AsyncNotifierProvider<BootNotifier> bootProvider;

}  // namespace kavro
