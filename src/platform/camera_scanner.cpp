#include "platform/camera_scanner.h"

#include <utility>

// The camera one (`makeCameraScanner`, `readBarcodes`) comes from the device kit.

namespace kavro {

namespace {

CameraScanner::Factory& installedFactory() {
  static CameraScanner::Factory factory;
  return factory;
}

}  // namespace

std::unique_ptr<CameraScanner> CameraScanner::create(const QList<BarcodeFormat>& formats, CameraFacing facing) {
  const Factory& factory = installedFactory();
  return factory ? factory(formats, facing) : makeCameraScanner(formats, facing);
}

CameraScanner::Factory CameraScanner::setFactory(Factory factory) {
  return std::exchange(installedFactory(), std::move(factory));
}

}  // namespace kavro
