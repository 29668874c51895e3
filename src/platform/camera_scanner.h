#pragma once
// The camera barcode scanner: a controller made for a list of formats and a camera facing, started
// and disposed by its owner, and a preview bound to it that fills its box and reports every
// detection as the raw texts of the codes it saw. The real one reads a camera through Qt Multimedia
// and decodes frames off the UI thread at a throttled rate; without a usable camera it says so and
// its preview stays empty, so the owner can show something in its place. Tests install a fake.

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace kavro {

enum class BarcodeFormat { qrCode };
enum class CameraFacing { front, back };

// One code of a detection; its raw text may be absent (a code of bytes only).
struct ScannedBarcode {
  std::optional<QString> rawValue;
  friend bool operator==(const ScannedBarcode&, const ScannedBarcode&) = default;
};
using BarcodeDetection = std::function<void(const QList<ScannedBarcode>&)>;

class CameraScanner {
 public:
  virtual ~CameraScanner() = default;

  virtual void start() = 0;
  // Stops the camera for good; the preview shows nothing from then on.
  virtual void dispose() = 0;
  // Whether a camera is there and working; `onAvailability` hears every change.
  virtual bool hasCamera() const = 0;
  virtual void setOnAvailability(std::function<void(bool)> onAvailability) = 0;
  // A view that paints the camera's picture covering its box and calls `onDetect` for each
  // detection. Owned by `parent`; one per controller.
  virtual QWidget* createPreview(BarcodeDetection onDetect, QWidget* parent) = 0;

  using Factory = std::function<std::unique_ptr<CameraScanner>(const QList<BarcodeFormat>& formats, CameraFacing facing)>;
  // Makes a controller through the installed factory (the camera one unless replaced).
  static std::unique_ptr<CameraScanner> create(const QList<BarcodeFormat>& formats, CameraFacing facing);
  // Installs the factory `create` uses (none: the camera one); returns the one it replaces.
  static Factory setFactory(Factory factory);
};

// The codes of `formats` in one picture, as the camera one reads each frame it decodes.
QList<ScannedBarcode> readBarcodes(const QImage& picture, const QList<BarcodeFormat>& formats);

// The camera one, whatever factory is installed.
std::unique_ptr<CameraScanner> makeCameraScanner(const QList<BarcodeFormat>& formats, CameraFacing facing);

}  // namespace kavro
