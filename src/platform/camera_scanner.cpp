#include "platform/camera_scanner.h"

#include "platform/device_kit.h"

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

CameraScanner::Factory& installedFactory() {
  static CameraScanner::Factory factory;
  return factory;
}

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

std::unique_ptr<CameraScanner> CameraScanner::create(const QList<BarcodeFormat>& formats, CameraFacing facing) {
  const Factory& factory = installedFactory();
  return factory ? factory(formats, facing) : makeCameraScanner(formats, facing);
}

CameraScanner::Factory CameraScanner::setFactory(Factory factory) {
  return std::exchange(installedFactory(), std::move(factory));
}

}  // namespace kavro
