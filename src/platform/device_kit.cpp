#include "platform/device_kit.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

#include <atomic>

namespace kavro::device_kit {
namespace {

Q_LOGGING_CATEGORY(lcDeviceKit, "kavro.device_kit")

const Kit* load() {
  // Beside the application where it ships; else where the build put it (tests, benchmarks).
  QStringList places;
  if (QCoreApplication::instance() != nullptr)
    places << QCoreApplication::applicationDirPath() + QStringLiteral("/" KAVRO_DEVICE_KIT_FILE);
  places << QStringLiteral(KAVRO_DEVICE_KIT_BUILT);
  QStringList failures;
  // Never unloaded: what it made may live until the process ends.
  static QLibrary library;
  library.setLoadHints(QLibrary::PreventUnloadHint);
  for (const QString& place : places) {
    if (!QFileInfo::exists(place)) continue;
    library.setFileName(place);
    const auto entry = reinterpret_cast<const Kit* (*)()>(library.resolve("kavro_device_kit"));
    if (entry != nullptr) return entry();
    failures << library.errorString();
  }
  qCWarning(lcDeviceKit) << "the device kit cannot be loaded; no sound, animation, camera or Bluetooth:"
                         << (failures.isEmpty() ? places.join(QStringLiteral(", ")) + QStringLiteral(" missing")
                                                : failures.join(QStringLiteral("; ")));
  return nullptr;
}

std::atomic<bool>& loadedFlag() {
  static std::atomic<bool> flag = false;
  return flag;
}

}  // namespace

const Kit* kit() {
  static const Kit* const loaded = [] {
    const Kit* k = load();
    loadedFlag() = k != nullptr;
    return k;
  }();
  return loaded;
}

bool loaded() {
  return loadedFlag();
}

}  // namespace kavro::device_kit
