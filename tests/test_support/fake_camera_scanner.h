#pragma once
// A camera scanner for tests: installed for the life of a FakeCameraRig, it writes down what it was
// made for and started with, and a test makes it "see" codes.

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

#include "platform/camera_scanner.h"

namespace kavro::test {

class FakeCameraScanner : public CameraScanner {
 public:
  FakeCameraScanner(QList<BarcodeFormat> formats, CameraFacing facing, bool camera)
      : formats(std::move(formats)), facing(facing), camera(camera) {}
  void start() override { started = true; }
  void dispose() override {
    if (!disposed && disposals) ++*disposals;
    disposed = true;
  }
  bool hasCamera() const override { return camera && !disposed; }
  void setOnAvailability(std::function<void(bool)> fn) override { onAvailability = std::move(fn); }
  QWidget* createPreview(BarcodeDetection fn, QWidget* parent) override {
    onDetect = std::move(fn);
    return new QWidget(parent);
  }

  // One detection of `codes` (none: a code without text).
  void see(const QList<std::optional<QString>>& codes) {
    QList<ScannedBarcode> seen;
    for (const std::optional<QString>& c : codes) seen.append(ScannedBarcode{c});
    if (onDetect && started && !disposed) onDetect(seen);
  }
  void see(const QString& code) { see(QList<std::optional<QString>>{code}); }

  QList<BarcodeFormat> formats;
  CameraFacing facing;
  bool camera;
  bool started = false;
  bool disposed = false;
  int* disposals = nullptr;
  BarcodeDetection onDetect;
  std::function<void(bool)> onAvailability;
};

// Installs the fake for its life; `last` is the scanner made most recently (owned by its control).
class FakeCameraRig {
 public:
  explicit FakeCameraRig(bool camera = false) {
    previous_ = CameraScanner::setFactory([this, camera](const QList<BarcodeFormat>& formats, CameraFacing facing) {
      auto made = std::make_unique<FakeCameraScanner>(formats, facing, camera);
      last = made.get();
      made->disposals = &disposals;
      ++made_;
      return made;
    });
  }
  ~FakeCameraRig() { CameraScanner::setFactory(std::move(previous_)); }
  FakeCameraRig(const FakeCameraRig&) = delete;
  FakeCameraRig& operator=(const FakeCameraRig&) = delete;
  int made() const { return made_; }

  FakeCameraScanner* last = nullptr;
  int disposals = 0;  // scanners disposed so far

 private:
  CameraScanner::Factory previous_;
  int made_ = 0;
};

}  // namespace kavro::test
