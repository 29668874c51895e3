#include "app/boot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>
#include <stdexcept>

#include "app_core/orientation.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/bridge.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/uitext.h"
#include "platform/local_image.h"
#include "platform/owner_only.h"
#include "toolkit/failure.h"

#ifndef KAVRO_SERVICE_BASE_URL
#error "KAVRO_SERVICE_BASE_URL is a build setting"
#endif

namespace kavro {

AsyncNotifierProvider<BootNotifier> bootProvider;

namespace {

QString platformAppSupportDir() {
  const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (path.isEmpty()) throw std::runtime_error("The platform has no application-support folder.");
  // The branch's database and media live here: owner-only, and narrowed if an older build left it open.
  if (!makeOwnerOnlyFolder(path)) {
    if (std::optional<QString> refusal = storageRefusal(path)) {
      qWarning("the application-support folder %s could not be created: %s", qPrintable(path), qPrintable(*refusal));
      throw KavroError::internal(*refusal);
    }
    throw std::runtime_error("The application-support folder could not be created: " + path.toStdString());
  }
  return path;
}

QString packageVersionText() {
  return QCoreApplication::applicationVersion();
}

}  // namespace

BootFailure::BootFailure(QString message, QString retryLabel, bool rightToLeft)
    : message_(std::move(message)),
      retryLabel_(std::move(retryLabel)),
      rightToLeft_(rightToLeft),
      utf8_(message_.toUtf8()) {}

BootEnvironment BootEnvironment::platform() {
  BootEnvironment env;
  env.openVault = [] { return HostVault::open(); };
  env.appSupportDir = platformAppSupportDir;
  env.packageVersion = packageVersionText;
  env.startCore = [](const KavroConfig& config) { return KavroCore::start(config); };
  env.orientation = &OrientationController::instance();
  env.platformLocale = QLocale::system();
  env.baseUrl = QStringLiteral(KAVRO_SERVICE_BASE_URL);
  return env;
}

QCoro::Task<std::optional<QString>> appVersion(std::function<QString()> packageVersion) {
  try {
    const QString version = packageVersion ? packageVersion() : QString();
    if (!version.isEmpty()) co_return version;
  } catch (...) {
    // An unreadable version is simply none; the log says why.
    qWarning("app version unreadable: %s", qPrintable(describeException(std::current_exception())));
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> appVersion() {
  return appVersion(packageVersionText);
}

QString bootRetryFallback(const QLocale& platform) {
  if (platform.language() == QLocale::Arabic) return QStringLiteral("إعادة المحاولة");
  return QStringLiteral("Retry");
}

QString trOr(KavroBridge* bridge, const QString& fallback) {
  if (bridge == nullptr) return fallback;
  const QString key = QStringLiteral("sync.retry");
  // A core that cannot translate falls back like a missing one.
  const QString text = readOr(QString(), [&] { return trKey(*bridge, key); }, "boot retry text");
  return text.isEmpty() || text == key ? fallback : text;
}

std::optional<QString> storageFailureText(const QString& coreMessage, const QString& language) {
  const std::optional<QString> key = KavroErrorMessage::mappedKey(coreMessage);
  const bool arabic = language == QLatin1String("ar");
  // The core's "boot.storage_full" and "boot.storage_read_only", word for word: at start nobody has done
  // anything yet, so nothing "was not saved".
  if (key == QLatin1String("err.disk_full")) {
    return arabic ? QStringLiteral("مساحة التخزين في هذا الجهاز ممتلئة، لذلك لا يمكن تشغيل التطبيق. أفرغ بعض "
                                   "المساحة على الجهاز (أو اطلب المساعدة من المدير)، ثم حاول مرة أخرى.")
                  : QStringLiteral("This device's storage is full, so the app cannot start. Free up space on the "
                                   "device (or ask your manager for help), then try again.");
  }
  if (key == QLatin1String("err.storage_read_only")) {
    return arabic ? QStringLiteral("لا يمكن الكتابة في مساحة التخزين على هذا الجهاز، لذلك لا يمكن تشغيل التطبيق. "
                                   "اطلب المساعدة من المدير، ثم حاول مرة أخرى.")
                  : QStringLiteral("This device's storage can't be written to, so the app cannot start. Ask your "
                                   "manager for help, then try again.");
  }
  return std::nullopt;
}

BootFailure bootFailureFor(std::exception_ptr error, KavroBridge* bridge, const QLocale& platform,
                           const QString& savedLocale) {
  QString message;
  try {
    std::rethrow_exception(error);
  } catch (const KavroError& e) {
    if (bridge != nullptr) {
      try {
        // Starting, nothing was asked of the storage by anyone: its start-up sentence, not the one of a
        // refused save.
        const KavroError::Internal* internal = e.asInternal();
        const std::optional<QString> key = internal ? KavroErrorMessage::mappedKey(internal->detail) : std::nullopt;
        if (key == QLatin1String("err.disk_full")) message = trKey(*bridge, QStringLiteral("boot.storage_full"));
        else if (key == QLatin1String("err.storage_read_only"))
          message = trKey(*bridge, QStringLiteral("boot.storage_read_only"));
        else message = KavroErrorMessage::humanMessage(*bridge, e);
      } catch (...) {
        // Keep the error's own text below.
      }
    } else if (const KavroError::Internal* internal = e.asInternal()) {
      // Before the core is up nothing can translate; a full or read-only storage is still told apart
      // from damage, in the person's language, never with the core's words or the database's path.
      const QString language = !savedLocale.isEmpty() ? savedLocale
                               : platform.language() == QLocale::Arabic ? QStringLiteral("ar")
                                                                         : QStringLiteral("en");
      if (std::optional<QString> text = storageFailureText(internal->detail, language)) {
        const QLocale spoken(language);
        return BootFailure(*text, bootRetryFallback(spoken), spoken.textDirection() == Qt::RightToLeft);
      }
    }
  } catch (...) {
  }
  if (message.isEmpty()) message = describeException(error);
  return BootFailure(message, trOr(bridge, bootRetryFallback(platform)));
}

void restoreOrientation(OrientationController& orientation, HostVault vault) {
  orientation.onLandscapeRightChanged = [vault](bool landscapeRight) mutable {
    vault.setLandscapeRight(landscapeRight);
  };
  orientation.restoreFlip(vault.landscapeRight());
  orientation.onTabletThresholdChanged = [vault](double inches) mutable {
    vault.setTabletThresholdInches(inches);
  };
  orientation.restoreTabletThresholdInches(vault.tabletThresholdInches());
  orientation.onModeChanged = [vault](OrientationMode mode) mutable {
    vault.setOrientationMode(orientationModeName(mode));
  };
  orientation.restoreMode(parseOrientationMode(vault.orientationMode()));
}

BootNotifier::BootNotifier() : BootNotifier(BootEnvironment::platform()) {}

BootNotifier::BootNotifier(BootEnvironment environment) : environment_(std::move(environment)) {}

QCoro::Task<BootData> BootNotifier::build(Ref&) {
  // The frame keeps its own copy: a retry may dispose this notifier while a step waits.
  const BootEnvironment env = environment_;
  const AliveToken alive = this->alive();
  std::shared_ptr<KavroBridge> bridge;  // known to the failure path once the core is up
  QString savedLocale;                   // the person's language, once the vault has said it
  std::exception_ptr failure;
  try {
    QCoro::Task<HostVault> opening = env.openVault();
    HostVault vault = co_await std::move(opening);
    savedLocale = vault.locale();
    const QString dbPath = env.appSupportDir() + QStringLiteral("/kavro.db");
    // The core keeps its media beside its database; pictures are read from nowhere else.
    LocalImages::setMediaFolder(QFileInfo(dbPath).absolutePath());
    const QString locale = savedLocale.isEmpty() ? QStringLiteral("en") : savedLocale;
    QCoro::Task<std::optional<QString>> reading = appVersion(env.packageVersion);
    std::optional<QString> version = co_await std::move(reading);
    const KavroConfig config({.baseUrl = env.baseUrl,
                              .environment = QStringLiteral("prod"),
                              .dbPath = dbPath,
                              .locale = locale,
                              .appVersion = std::move(version)});
    QCoro::Task<KavroCore> starting = env.startCore(config);
    KavroCore core = co_await std::move(starting);
    bridge = core.bridge();
    // The core says its own version through its entry points, like any other answer.
    qInfo("core %s", qPrintable(readOr(QString(), [&] { return bridge->version(); }, "core version")));
    // A superseded boot stops here, before it touches the process-wide orientation settings.
    if (!alive) throw std::runtime_error("boot superseded");
    bridge->restoreSessionCached();
    if (env.orientation != nullptr) restoreOrientation(*env.orientation, vault);
    co_return BootData{std::move(core), std::move(vault)};
  } catch (...) {
    failure = std::current_exception();
  }
  throw bootFailureFor(failure, bridge.get(), env.platformLocale, savedLocale);
}

}  // namespace kavro
