/*
 * Loads the device kit module once per process and answers barcode reading and camera scanning
 * through it. The first call to kit() runs load(), and its result is kept for good, null included,
 * so a failed load is not tried again. The two functions at the end turn a null kit into an empty
 * list or a scanner without a camera, so their callers get a usable answer either way.
 */
#include "platform/device_kit.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

#include <QWidget>

#include <atomic>

namespace kavro::device_kit {
namespace {

Q_LOGGING_CATEGORY(lcDeviceKit, "kavro.device_kit")

const Kit* load() {
  // Beside the application where it ships; else where the build put it (tests, benchmarks).
  QStringList places;
  // Without an application object applicationDirPath() is empty, and the module would be looked
  // for in the root directory.
  if (QCoreApplication::instance() != nullptr)
    places << QCoreApplication::applicationDirPath() + QStringLiteral("/" KAVRO_DEVICE_KIT_FILE);
  places << QStringLiteral(KAVRO_DEVICE_KIT_BUILT);
  QStringList failures;
  // Never unloaded: what it made may live until the process ends.
  static QLibrary library;
  library.setLoadHints(QLibrary::PreventUnloadHint);
  for (const QString& place : places) {
    // A path with no file is passed over without an entry in failures, so the warning says
    // "missing" only when no candidate gave a load error.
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

// Kept apart from kit(), so that loaded() can be asked without setting off the load.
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

namespace kavro {

namespace {

// Without the device kit there is no camera to read: said so, with a preview that stays empty.
class NoCameraScanner final : public CameraScanner {
 public:
  void start() override {}
  void dispose() override {}
  bool hasCamera() const override { return false; }
  void setOnAvailability(std::function<void(bool)>) override {}
  QWidget* createPreview(BarcodeDetection, QWidget* parent) override {
    auto* preview = new QWidget(parent);
    preview->setObjectName(QStringLiteral("camera-preview"));
    return preview;
  }
};

}  // namespace

QList<ScannedBarcode> readBarcodes(const QImage& picture, const QList<BarcodeFormat>& formats) {
  const device_kit::Kit* kit = device_kit::kit();
  return kit != nullptr ? kit->readBarcodes(picture, formats) : QList<ScannedBarcode>();
}

std::unique_ptr<CameraScanner> makeCameraScanner(const QList<BarcodeFormat>& formats, CameraFacing facing) {
  const device_kit::Kit* kit = device_kit::kit();
  if (kit == nullptr) return std::make_unique<NoCameraScanner>();
  return kit->cameraScanner(formats, facing);
}

}  // namespace kavro
